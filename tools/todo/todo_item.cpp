/*
 * Reads to-do comments into items and finds, checks and replaces their text in documents and to-do
 * files. MayHoldTodoComments is a quick test before a full scan, ScanTodoComments cuts out each
 * comment with its offset, and ParseTodoComment splits such a text into fields while keeping it
 * whole as Raw. Raw is then the key for a change: CommentAt compares it with a span of a document,
 * ReplaceTdoLine with the lines of a to-do file. ReadTdoFile and WriteTdoFile move those lines
 * from and to disk.
 */
#include "tools/todo/todo_item.h"

#include "editor/text/ascii_case.h"
#include "platform/file_replacement.h"
#include "platform/text_codec.h"
#include "platform/whole_file.h"
#include "platform/write_failure.h"
#include "shell/common/site_tools_services.h"
#include "shell/common/tool_and_style_texts.h"

#include <QFileInfo>

#include <cerrno>

namespace orv {

namespace {

// Both start markers are 10 characters long. ScanTodoComments steps on by that number and
// ParseTodoComment cuts 5 and 5, so a marker of another length needs changes there too.
const QString kTodoStart = QStringLiteral("<!-- TODO ");
const QString kDoneStart = QStringLiteral("<!-- DONE ");
const QString kCommentEnd = QStringLiteral("-->");

bool isLineEnd(QChar c)
{
    return c == u'\r' || c == u'\n';
}

} // namespace

QString TrimBlanks(QStringView s)
{
    // Tabs, line ends and other controls up to U+0020 go, but a no-break space (U+00A0) stays.
    // Text made only of blanks moves b up to e and gives an empty string.
    qsizetype b = 0, e = s.size();
    while (b < e && s[b].unicode() <= u' ')
        ++b;
    while (e > b && s[e - 1].unicode() <= u' ')
        --e;
    return s.mid(b, e - b).toString();
}

namespace {

bool sameNoCase(QStringView a, QStringView b)
{
    // Folding works unit by unit, so unequal lengths cannot match; the check also keeps b[i] in
    // range.
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (LowerCaseAZ(a[i].unicode()) != LowerCaseAZ(b[i].unicode()))
            return false;
    return true;
}

// The earliest of the markers' offsets in s, or s's length when none occurs.
qsizetype fieldEnd(const QString &s, QLatin1StringView a, QLatin1StringView b)
{
    // In "Ann -cweb : Fix" the markers " -c" and " : " lie at 3 and 9, so 3 is returned.
    qsizetype end = s.size();
    for (QLatin1StringView marker : {a, b}) {
        const qsizetype at = s.indexOf(marker);
        if (at >= 0 && at < end)
            end = at;
    }
    return end;
}

} // namespace

TTodoItem TodoFields(const Item &item)
{
    TTodoItem fields;
    fields.Priority = item.Priority;
    fields.Owner = item.Owner;
    fields.Category = item.Category;
    fields.Text = item.Text;
    fields.Done = item.Done;
    return fields;
}

QString TodoCommentOf(const Item &item)
{
    return TodoComment(TodoFields(item));
}

std::optional<Item> ParseTodoComment(const QString &text, bool fromFile, int track, qint64 position,
                                     const QString &origin)
{
    Item item;
    item.Track = track;
    item.FromTdo = fromFile;
    item.Position = position;
    item.Origin = origin;
    item.Raw = text;

    QString s = text.mid(5);
    item.Done = UpperCaseAZ(s.left(4)) == QLatin1StringView("DONE");
    s.remove(0, 5);
    if (s.size() >= 4)
        s.chop(4);
    s = TrimBlanks(s);
    if (s.isEmpty())
        return std::nullopt;
    if (s[0] >= u'0' && s[0] <= u'9') {
        // Only the first digit counts: "12 " gives priority 1. The blank stays for the loop to
        // strip; without one s becomes empty and no item is returned.
        item.Priority = quint16(s[0].unicode() - u'0');
        const qsizetype blank = s.indexOf(u' ');
        s = blank < 0 ? QString() : s.mid(blank);
    }
    // Options may come in either order before the colon. A pass that continues has removed at
    // least the option's two characters, so the loop ends.
    for (;;) {
        qsizetype lead = 0;
        while (lead < s.size() && s[lead] == u' ')
            ++lead;
        s.remove(0, lead);
        // The text ran out before the colon: nothing to list.
        if (s.isEmpty())
            return std::nullopt;
        const QChar next = s.size() > 1 ? s[1] : QChar();
        if (s[0] == u'-' && (next == u'o' || next == u'c')) {
            s.remove(0, 2);
            // From "Ann -cweb : Fix it" the owner is "Ann", and removing end + 1 = 4 characters
            // takes the blank too, leaving "-cweb : Fix it" for the next pass. With no marker the
            // field takes the whole rest, and the next pass returns no item.
            const qsizetype end = next == u'o' ? fieldEnd(s, QLatin1StringView(" -c"), QLatin1StringView(" : "))
                                               : fieldEnd(s, QLatin1StringView(" -o"), QLatin1StringView(" : "));
            (next == u'o' ? item.Owner : item.Category) = TrimBlanks(QStringView(s).left(end));
            s.remove(0, end + 1);
            continue;
        }
        if (s[0] == u':')
            item.Text = TrimBlanks(QStringView(s).mid(1));
        break;
    }
    return item;
}

qsizetype FindNoCase(QStringView text, QStringView pattern, qsizetype from)
{
    if (pattern.isEmpty() || from < 0)
        return -1;
    const QChar first = pattern[0];
    const bool letter = LowerCaseAZ(first.unicode()) != UpperCaseAZ(first.unicode());
    // The last offset at which the whole pattern still fits, which keeps text[i + k] in range. It
    // is negative for a pattern longer than the text, and the loop is then skipped.
    const qsizetype last = text.size() - pattern.size();
    for (qsizetype i = from; i <= last; ++i) {
        if (!letter) {
            // The patterns begin with "<": a fast search finds each candidate.
            i = text.indexOf(first, i);
            if (i < 0 || i > last)
                return -1;
        } else if (LowerCaseAZ(text[i].unicode()) != LowerCaseAZ(first.unicode())) {
            continue;
        }
        qsizetype k = 1;
        while (k < pattern.size() && LowerCaseAZ(text[i + k].unicode()) == LowerCaseAZ(pattern[k].unicode()))
            ++k;
        if (k == pattern.size())
            return i;
    }
    return -1;
}

bool MayHoldTodoComments(QStringView text)
{
    // "!" is rare in a page beside "<", and a one-character search is the fast one.
    for (qsizetype p = text.indexOf(u'!', 1); p >= 0; p = text.indexOf(u'!', p + 1)) {
        // The search starts at 1 so that text[p - 1] exists. Near the end mid gives a shorter
        // view, which fails the comparison.
        if (text[p - 1] != u'<' || text.mid(p + 1, 3) != u"-- ")
            continue;
        const QStringView word = text.mid(p + 4, 5);
        if (sameNoCase(word, u"todo ") || sameNoCase(word, u"done "))
            return true;
    }
    return false;
}

std::vector<TTodoHit> ScanTodoComments(QStringView text)
{
    std::vector<TTodoHit> hits;
    for (const QString &start : {kTodoStart, kDoneStart}) {
        for (qsizetype p = FindNoCase(text, start, 0); p >= 0; p = FindNoCase(text, start, p + 10)) {
            // "-->" must close it on its own line; only that line is looked at.
            qsizetype lineEnd = p;
            while (lineEnd < text.size() && !isLineEnd(text[lineEnd]))
                ++lineEnd;
            // Cutting the view at lineEnd stops the search from reaching a later line's closing
            // mark. The copy includes that mark: p = 20 and q = 40 give 23 characters.
            const qsizetype q = text.left(lineEnd).indexOf(kCommentEnd, p);
            if (q >= 0)
                hits.push_back({p, text.mid(p, q + 3 - p).toString()});
        }
    }
    return hits;
}

QStringList SplitTdoLines(QStringView text)
{
    return SplitTextLines(text);
}

std::optional<QStringList> ReplaceTdoLine(const QStringList &lines, const QString &raw, const QString &newText)
{
    QStringList out = lines;
    if (raw.isEmpty()) {
        if (!newText.isEmpty())
            out << newText;
        return out;
    }
    // Lines are trimmed for the comparison but raw is not, so raw must come without outer blanks.
    // Of equal lines only the first changes, and newText replaces its indentation as well.
    for (qsizetype i = 0; i < out.size(); ++i) {
        if (!sameNoCase(TrimBlanks(out[i]), raw))
            continue;
        if (newText.isEmpty())
            out.removeAt(i);
        else
            out[i] = newText;
        return out;
    }
    return std::nullopt;
}

bool CommentAt(QStringView text, qsizetype trackStart, const QString &raw)
{
    // An empty raw fails the ending test, and the length test rejects a span that would run past
    // the text.
    if (trackStart < 0 || !raw.endsWith(kCommentEnd) || trackStart + raw.size() > text.size())
        return false;
    return sameNoCase(text.mid(trackStart, raw.size()), raw);
}

bool ReadTdoFile(const QString &fileName, QStringList &lines, QString &error)
{
    // A missing file and a failed read both leave the list empty, so only the return value tells
    // them apart. A caller must stop on false before writing lines back.
    lines.clear();
    if (!QFileInfo::exists(fileName))
        return true;
    const TWholeFile file = ReadWholeFile(fileName, kOwnFileReadLimit);
    if (!file.ok()) {
        error = file.Error;
        return false;
    }
    // Older installations appended 8-bit lines, so each line is decoded on its own.
    lines = DecodeLineFile(file.Bytes);
    return true;
}

bool WriteTdoFile(const QString &fileName, const QStringList &lines, QString &error)
{
    // The whole content is built before the file is touched; an empty list hands over zero bytes.
    QByteArray bytes;
    for (const QString &line : lines)
        bytes += line.toUtf8() + "\r\n";
    TReplaceFailure failure;
    if (ReplaceFileBytes(fileName, bytes, failure))
        return true;
    error = WithWriteFailureCause(fileName, failure.Cause());
    return false;
}

} // namespace orv
