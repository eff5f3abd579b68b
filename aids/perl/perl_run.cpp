/*
 * Turns stored options into a script text and an argument list, and turns the bytes a run printed
 * into message lines. The functions start no process, and only TPerlOutputBuffer keeps data
 * between calls. One rule links both halves: the setup code goes in without adding a line before
 * the document's own lines, so a line number in a Perl message can be used for the document
 * unchanged.
 */
#include "aids/perl/perl_run.h"

#include "platform/ini_file.h"
#include "platform/ini_lists.h"
#include "platform/text_codec.h"
#include "platform/translation.h"

#include <QProcess>

#include <algorithm>

namespace orv {

// Each name serves as an ini key, as a row of the dialog and as a key of %ENV in the setup line,
// so a name added here appears in all three. QUERY_STRING is absent because its value comes from
// the history.
const QStringList &PerlCgiVariables()
{
    static const QStringList names{
        QStringLiteral("ANNOTATION_SERVER"), QStringLiteral("AUTH_TYPE"),       QStringLiteral("CONTENT_LENGTH"),
        QStringLiteral("CONTENT_TYPE"),      QStringLiteral("GATEWAY_INTERFACE"), QStringLiteral("HTTP_ACCEPT"),
        QStringLiteral("HTTP_REFERER"),      QStringLiteral("HTTP_USER_AGENT"), QStringLiteral("PATH_INFO"),
        QStringLiteral("PATH_TRANSLATED"),   QStringLiteral("REMOTE_ADDR"),     QStringLiteral("REMOTE_HOST"),
        QStringLiteral("REMOTE_USER"),       QStringLiteral("REQUEST_METHOD"),  QStringLiteral("SCRIPT_NAME"),
        QStringLiteral("SERVER_NAME"),       QStringLiteral("SERVER_PORT"),     QStringLiteral("SERVER_PROTOCOL"),
        QStringLiteral("SERVER_SOFTWARE"),
    };
    return names;
}

// Reads the options so that callers can rely on their ranges: a stored PassedThrough of 7 becomes
// 0, and a RedirectTo outside the known targets becomes ptMessages.
TPerlOptions ReadPerlOptions(const TIniFile &ini)
{
    TPerlOptions o;
    o.PerlPath = ini.ReadString(kPerlSection, QStringLiteral("PerlPath"), o.PerlPath);
    o.PassedThrough = ini.ReadInteger(kPerlSection, QStringLiteral("PassedThrough"), 0) == 1 ? 1 : 0;
    o.RedirectTo = ini.ReadInteger(kPerlSection, QStringLiteral("RedirectTo"), ptMessages);
    if (o.RedirectTo < ptMessages || o.RedirectTo > ptOpera)
        o.RedirectTo = ptMessages;
    o.AbortRedirect = ini.ReadBool(kPerlSection, QStringLiteral("AbortRedirect"), true);
    o.CMDLine = ini.ReadString(kPerlSection, QStringLiteral("CMDLine"), QString());
    o.SSwitch = ini.ReadBool(kPerlSection, QStringLiteral("SSwitch"), true);
    QStringList history;
    LoadStringList(history, ini, kPerlSection, kPerlQueryHistory);
    // The newest history entry is the current query string; value(0) gives an empty string when
    // the history is empty.
    o.QueryString = history.value(0);
    for (const QString &name : PerlCgiVariables())
        o.Variables.append({name, ini.ReadString(kPerlSection, name, QString())});
    return o;
}

// Leaves out the query string and the variables, which the dialog saves by itself.
void WritePerlOptions(TIniFile &ini, const TPerlOptions &o)
{
    auto flag = [](bool on) { return on ? QStringLiteral("1") : QStringLiteral("0"); };
    ini.WriteValues(kPerlSection, {
        {QStringLiteral("PerlPath"), o.PerlPath},
        {QStringLiteral("PassedThrough"), QString::number(o.PassedThrough)},
        {QStringLiteral("RedirectTo"), QString::number(o.RedirectTo)},
        {QStringLiteral("AbortRedirect"), flag(o.AbortRedirect)},
        {QStringLiteral("CMDLine"), o.CMDLine},
        {QStringLiteral("SSwitch"), flag(o.SSwitch)},
    });
}

// Puts the text first and drops its older copies, so the list stays free of repeats of it: a, b, c
// with c pushed gives c, a, b. Past the limit the oldest entries go.
QStringList PushQueryString(QStringList history, const QString &text)
{
    if (text.isEmpty())
        return history;
    history.removeAll(text);
    history.prepend(text);
    while (history.size() > kPerlQueryHistorySize)
        history.removeLast();
    return history;
}

// In a single-quoted Perl string only the backslash and the quote need escaping, so $ and @ in a
// value stay plain text: it's becomes 'it\'s'.
QString PerlSingleQuoted(const QString &text)
{
    QString out = QStringLiteral("'");
    for (const QChar c : text) {
        if (c == u'\\' || c == u'\'')
            out += u'\\';
        out += c;
    }
    return out + u'\'';
}

// Builds one line that defines a sub setting %ENV and calls it at once. A variable without a value
// is set to an empty string, so one inherited from the environment does not show through.
QString PerlSetupLine(const TPerlOptions &options)
{
    QString line = QStringLiteral("sub zelvaone_init {");
    auto add = [&line](const QString &name, const QString &value) {
        line += QStringLiteral("$ENV{") + PerlSingleQuoted(name) + QStringLiteral("}=") + PerlSingleQuoted(value) +
                QStringLiteral(";");
    };
    for (const QString &name : PerlCgiVariables()) {
        QString value;
        for (const auto &[n, v] : options.Variables)
            if (n == name)
                value = v;
        add(name, value);
    }
    add(QStringLiteral("QUERY_STRING"), options.QueryString);
    // A line end inside a value would shift every line number after it.
    line.replace(u'\r', u' ').replace(u'\n', u' ');
    return line + QStringLiteral("} &zelvaone_init; ");
}

// Puts the setup in front of the first line of code, on that same line, so the lines below keep
// their numbers. All line ends become \n first, which keeps the count the same for CRLF and CR
// texts.
QString PerlScriptText(const QString &documentText, const QString &setupLine)
{
    QString text = documentText;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    if (setupLine.isEmpty())
        return text;
    qsizetype at = 0;
    if (text.startsWith(QStringLiteral("#!"))) {
        const qsizetype end = text.indexOf(u'\n');
        if (end < 0)
            return text + u'\n' + setupLine;
        at = end + 1;
    }
    return text.insert(at, setupLine);
}

// The order matters: -s is a switch for the interpreter and must stand before the script path,
// while what follows the path goes to the script.
QStringList PerlArguments(const TPerlOptions &options, const QString &scriptPath)
{
    QStringList arguments;
    const bool commandLine = options.PassedThrough == 1;
    if (commandLine && options.SSwitch)
        arguments << QStringLiteral("-s");
    arguments << scriptPath;
    // With -s the first parameter gets its dash here: x=1 name gives -x=1 and name. The test for
    // blank text avoids passing a lone dash.
    if (commandLine && !options.CMDLine.trimmed().isEmpty())
        arguments << QProcess::splitCommand(options.SSwitch ? u'-' + options.CMDLine : options.CMDLine);
    return arguments;
}

// Decides for the output as a whole: one invalid UTF-8 sequence makes all of it read as
// Windows-1252, one character per byte.
QString DecodePerlOutput(const QByteArray &bytes)
{
    if (IsValidUtf8(bytes.constData(), bytes.size()))
        return DecodeUtf8(bytes.constData(), bytes.size());
    QString text(bytes.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < bytes.size(); ++i)
        text[i] = QChar(Windows1252Char(static_cast<unsigned char>(bytes[i])));
    return text;
}

// Keeps what still fits and marks the output as cut only when something was dropped; a chunk that
// fills the room exactly does not count as cut.
void TPerlOutputBuffer::Append(const QByteArray &chunk)
{
    const qsizetype room = Room();
    if (chunk.size() > room) {
        FBytes.append(chunk.constData(), room);
        FCut = true;
    } else {
        FBytes.append(chunk);
    }
}

// Cut output ends at its last full line, so no half message is shown.
QByteArray TPerlOutputBuffer::Bytes() const
{
    if (!FCut)
        return FBytes;
    const qsizetype lastEnd = FBytes.lastIndexOf('\n');
    if (lastEnd >= 0)
        return FBytes.left(lastEnd + 1);
    // No line end to cut at: the cut goes before a UTF-8 sequence the cap split.
    qsizetype lead = FBytes.size();
    while (lead > 0 && FBytes.size() - lead < 3 && (static_cast<unsigned char>(FBytes[lead - 1]) & 0xC0) == 0x80)
        --lead;
    if (lead == 0)
        return FBytes;
    const auto c = static_cast<unsigned char>(FBytes[lead - 1]);
    // The lead byte tells how long the sequence should be. If 10 bytes end in E2 82, lead stops at
    // 9, the length is 3 but only 2 bytes are there, and the result is the first 8. A split
    // sequence left in would turn the whole text to Windows-1252 in DecodePerlOutput.
    const qsizetype length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    return length > FBytes.size() - (lead - 1) ? FBytes.left(lead - 1) : FBytes;
}

QString PerlOutputCutLine()
{
    return TranslateFormat(QStringLiteral("The rest of the output was cut: it passed %s MB."),
                           {QString::number(kPerlOutputCap / (1024 * 1024))});
}

// Removes one tab from the start of each line; the first line needs its own test as no \n precedes
// it. Emptiness is tested last, so output of a single tab also gives the notice.
QString CleanPerlOutput(const QString &output)
{
    QString text = output;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    if (text.startsWith(u'\t'))
        text.remove(0, 1);
    text.replace(QStringLiteral("\n\t"), QStringLiteral("\n"));
    if (text.isEmpty())
        return Translate(QStringLiteral("No output received"));
    return text;
}

// The three words may stand anywhere, in this case only, as in "Execution of x.pl aborted due to
// compilation errors."
bool IsPerlAbort(const QString &output)
{
    return output.contains(QStringLiteral("aborted")) && output.contains(QStringLiteral("error")) &&
           output.contains(QStringLiteral("due"));
}

QString MapScriptName(QString output, const QString &scriptPath, const QString &documentName)
{
    // Replacing an empty string would insert the document name between all characters.
    if (!scriptPath.isEmpty())
        output.replace(scriptPath, documentName, Qt::CaseInsensitive);
    return output;
}

int PerlMessageLine(const QString &line)
{
    const QString marker = QStringLiteral(" line ");
    const qsizetype at = line.indexOf(marker);
    if (at < 0)
        return -1;
    QString number = line.mid(at + marker.size());
    for (const QChar stop : {u' ', u',', u'.', u';', u':'}) {
        const qsizetype cut = number.indexOf(stop);
        if (cut >= 0)
            number.truncate(cut);
    }
    number = number.trimmed();
    // Digits only: a sign or a line 0 names no line of the document.
    if (number.isEmpty() || !std::all_of(number.cbegin(), number.cend(), [](QChar c) { return c.isDigit() && c.unicode() < 0x80; }))
        return -1;
    bool ok = false;
    const int n = number.toInt(&ok, 10);
    return ok && n >= 1 ? n : -1;
}

QStringList PerlMessageLines(const QString &output, const QString &documentName, QList<int> *lineNumbers)
{
    QStringList messages;
    for (const QString &line : output.split(u'\n')) {
        if (line.isEmpty())
            continue;
        const int n = PerlMessageLine(line);
        if (n >= 0)
            messages << QStringLiteral("2~") + documentName + u'(' + QString::number(n) + QStringLiteral("): ") + line;
        else
            messages << QStringLiteral("2~") + documentName + QStringLiteral(": ") + line;
        // Appended for each message, with -1 where no line is named, so a list passed in empty has
        // the same indexes as the messages.
        if (lineNumbers)
            lineNumbers->append(n);
    }
    return messages;
}

} // namespace orv
