// Run-time translation of user-visible texts from the program's dictionary file.
#include "platform/translation.h"

#include "platform/text_codec.h"
#include "platform/whole_file.h"

#include <QFile>

namespace orv {

namespace {

const TTranslationDictionary *gActive = nullptr;

bool isBlank(QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); }

// Runs before the escapes are resolved, so a blank written as "\s" at either end survives.
QString trimBlanks(QStringView s)
{
    qsizetype b = 0, e = s.size();
    while (b < e && isBlank(s[b]))
        ++b;
    while (e > b && isBlank(s[e - 1]))
        --e;
    return s.mid(b, e - b).toString();
}

// Resolves the escapes of one side of an entry; false for an unknown escape.
bool unescape(const QString &raw, QString &out)
{
    out.clear();
    out.reserve(raw.size());
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const QChar c = raw[i];
        if (c != QLatin1Char('\\')) {
            out.append(c);
            continue;
        }
        // Steps onto the character after the backslash; a backslash at the very end has none and
        // makes the text invalid.
        if (++i == raw.size())
            return false;
        switch (raw[i].unicode()) {
        case 's': out.append(QLatin1Char(' ')); break;
        case '=': out.append(QLatin1Char('=')); break;
        case 'n': out.append(QLatin1Char('\n')); break;
        case 't': out.append(QLatin1Char('\t')); break;
        case '\\': out.append(QLatin1Char('\\')); break;
        default: return false;
        }
    }
    return true;
}

// The first "=" not escaped by a backslash, or -1.
qsizetype separator(const QString &line)
{
    for (qsizetype i = 0; i < line.size(); ++i) {
        // Skips the escaped character too: in "a\=b=c" the result is 4, and in "\\=x" it is 2,
        // because the first backslash escapes the second.
        if (line[i] == QLatin1Char('\\'))
            ++i;
        else if (line[i] == QLatin1Char('='))
            return i;
    }
    return -1;
}

} // namespace

// FLanguage stays, so a language chosen before a load still applies after it.
void TTranslationDictionary::Clear()
{
    FEntries.clear();
    FNames.clear();
    FSkipped.clear();
}

bool TTranslationDictionary::LoadFromFile(const QString &fileName)
{
    const TWholeFile file = ReadWholeFile(fileName, kOwnFileReadLimit);
    if (!file.ok()) {
        // Entries of an earlier load must not outlive a failed one.
        Clear();
        return false;
    }
    LoadFromText(DecodeText(file.Bytes).text);
    return true;
}

void TTranslationDictionary::LoadFromText(const QString &text)
{
    Clear();
    int language = 0; // none before the first section
    int lineNo = 0;
    qsizetype pos = 0;
    // The end position is let in once, so an unfinished or empty last line is still handled; pos
    // then passes the size and the loop ends.
    while (pos <= text.size()) {
        qsizetype end = pos;
        while (end < text.size() && text[end] != QLatin1Char('\n') && text[end] != QLatin1Char('\r'))
            ++end;
        const QString line = trimBlanks(QStringView(text).mid(pos, end - pos));
        ++lineNo;
        // CR LF counts as one line break, which keeps the numbers in FSkipped right; a lone CR or
        // LF ends a line as well.
        if (end < text.size() && text[end] == QLatin1Char('\r') && end + 1 < text.size()
            && text[end + 1] == QLatin1Char('\n'))
            ++end;
        pos = end + 1;

        if (line.isEmpty() || line.startsWith(QLatin1Char(';')))
            continue;
        // "[2 German]" gives number 2 and name "German"; "[2]" gives number 2 and an empty name.
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            const QString head = line.mid(1, line.size() - 2).trimmed();
            const qsizetype blank = head.indexOf(QLatin1Char(' '));
            bool ok = false;
            const int number = head.left(blank < 0 ? head.size() : blank).toInt(&ok);
            if (!ok || number < 1) {
                // Entries below a bad section line are skipped as well, rather than added to the
                // language before it.
                language = 0;
                FSkipped.append(lineNo);
                continue;
            }
            language = number;
            // A section may occur again and adds to the same language; its first name that is not
            // empty stays. A nameless section is recorded too, so Languages() lists it.
            if (!FNames.contains(number) || FNames.value(number).isEmpty())
                FNames.insert(number, blank < 0 ? QString() : head.mid(blank + 1).trimmed());
            continue;
        }
        const qsizetype eq = separator(line);
        QString english, translated;
        // A result of -1 means no separator and 0 an empty English side. An empty right side is
        // accepted and becomes an empty translation.
        if (language == 0 || eq <= 0 || !unescape(trimBlanks(QStringView(line).left(eq)), english)
            || !unescape(trimBlanks(QStringView(line).mid(eq + 1)), translated) || english.isEmpty()) {
            FSkipped.append(lineNo);
            continue;
        }
        QHash<QString, QString> &entries = FEntries[language];
        if (!entries.contains(english))
            entries.insert(english, translated);
    }
}

QString TTranslationDictionary::Lookup(const QString &text) const
{
    // Searched with constFind so that a language without entries is not added by the lookup.
    const auto lang = FEntries.constFind(FLanguage);
    if (lang == FEntries.constEnd())
        return text;
    const auto it = lang->constFind(text);
    return it == lang->constEnd() ? text : *it;
}

void SetActiveDictionary(const TTranslationDictionary *dictionary) { gActive = dictionary; }

const TTranslationDictionary *ActiveDictionary() { return gActive; }

QString Translate(const QString &text)
{
    return gActive ? gActive->Lookup(text) : text;
}

QString TranslateFormat(const QString &pattern, std::initializer_list<FormatArg> args)
{
    const QString translated = Translate(pattern);
    // An unchanged pattern goes straight to the last line, as trying it here first would only
    // format it twice.
    if (translated != pattern) {
        try {
            return Format(translated, args);
        } catch (const EFormatError &) {
            // A dictionary entry whose placeholders do not fit: show the English text.
        }
    }
    // Outside the try block, so an English pattern that does not fit its arguments still throws to
    // the caller.
    return Format(pattern, args);
}

} // namespace orv
