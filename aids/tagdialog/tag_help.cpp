// Help on tags: the key at the caret and its page in a help map.
#include "aids/tagdialog/tag_help.h"

#include "platform/tag_attributes.h"
#include "shell/common/tag_tree.h"

#include <algorithm>

namespace orv {

namespace {

qsizetype firstWhite(QStringView text)
{
    for (qsizetype i = 0; i < text.size(); ++i)
        if (IsTagWhite(text[i]))
            return i;
    return -1;
}

// The line's key with its "~", or empty for none.
QStringView lineKey(const QString &line)
{
    // The first "~" ends the key, so the page after it may hold another.
    const qsizetype tilde = line.indexOf(u'~');
    return tilde < 0 ? QStringView() : QStringView(line).left(tilde + 1);
}

} // namespace

TTagHelpMap ParseTagHelpMap(const QString &text)
{
    TTagHelpMap map;
    QStringList lines = text.split(u'\n');
    for (QString &line : lines)
        if (line.endsWith(u'\r'))
            line.chop(1);
    if (lines.isEmpty())
        return map;
    // Taken off before the sort, which could move it among the other lines; it is the default page
    // even when it holds a "~".
    map.DefaultPage = lines.takeFirst().trimmed();
    for (const QString &line : std::as_const(lines))
        if (line.contains(u'~'))
            map.Lines << line;
    // FindTagHelpPage looks the lines up with TagLowerBound, which relies on this order.
    std::stable_sort(map.Lines.begin(), map.Lines.end(),
                     [](const QString &a, const QString &b) { return CompareTagText(a, b) < 0; });
    return map;
}

// For img src="a b.gif" alt=x with the caret at 12, the blank inside the quotes is passed over,
// the one at 3 starts the attribute, and the cuts at the next blank and at "=" leave "img src~".
QString TagHelpKey(const QString &inner, qsizetype caret)
{
    QString text = inner;
    caret = std::clamp<qsizetype>(caret, 0, text.size());
    if (text.startsWith(u'/')) {
        text.remove(0, 1);
        // The caret moves with the text it stands in; one before the slash stays at 0.
        caret = std::max<qsizetype>(caret - 1, 0);
    }
    const qsizetype nameEnd = firstWhite(text);
    QString key = (nameEnd < 0 ? text : text.left(nameEnd)).trimmed();
    const QStringView before = QStringView(text).left(caret);
    // A caret still in the name asks for the tag alone: in "img src" caret 3 gives "img~" and
    // caret 4 gives "img src~".
    if (firstWhite(before) >= 0) {
        // The last blank outside double quotes starts the attribute the caret is in.
        qsizetype blank = -1;
        bool quoted = false;
        for (qsizetype i = 0; i < before.size(); ++i) {
            if (before[i] == u'"')
                quoted = !quoted;
            else if (!quoted && IsTagWhite(before[i]))
                blank = i;
        }
        if (blank >= 0) {
            // Cut from the whole text, not from the part before the caret, so a caret in the
            // middle of a word still gives the full attribute name.
            QStringView attribute = QStringView(text).mid(blank + 1);
            if (const qsizetype end = firstWhite(attribute); end >= 0)
                attribute = attribute.left(end);
            if (const qsizetype equals = attribute.indexOf(u'='); equals >= 0)
                attribute = attribute.left(equals);
            // The trim drops the joining blank when no attribute follows, so "br " gives "br~".
            key = (key + u' ' + attribute.toString()).trimmed();
        }
    }
    if (key.isEmpty())
        return QString();
    return (key + u'~').toLower();
}

// Keys are compared with case, and TagHelpKey gives them in lower case.
QString FindTagHelpPage(const TTagHelpMap &map, const QString &key)
{
    const auto pageOf = [](const QString &line) { return line.mid(line.indexOf(u'~') + 1).trimmed(); };
    const auto exact = [&map](const QString &wanted) -> const QString * {
        // The index can be the size of the list, or a line with another key, so both are checked
        // before the line is used.
        const qsizetype at = TagLowerBound(map.Lines, wanted);
        if (at < map.Lines.size() && lineKey(map.Lines[at]) == wanted)
            return &map.Lines[at];
        return nullptr;
    };
    if (key.isEmpty())
        return map.DefaultPage;
    if (const QString *line = exact(key))
        return pageOf(*line);
    const qsizetype blank = key.indexOf(u' ');
    // Tries the attribute for any tag: "img align~" becomes "* align~".
    if (blank >= 0)
        if (const QString *line = exact(QStringLiteral("* ") + key.mid(blank + 1)))
            return pageOf(*line);
    // The tag's first line in sorted order, whatever attribute it is for.
    QString tag = blank >= 0 ? key.left(blank) : key;
    if (tag.endsWith(u'~'))
        tag.chop(1);
    const qsizetype at = TagLowerBound(map.Lines, tag);
    if (at < map.Lines.size()) {
        // Lines holds only lines with a "~", so there is a character to chop. Cutting at the blank
        // turns "img align" into "img", while "imgx" stays different from the tag and leads to the
        // default page.
        QStringView found = lineKey(map.Lines[at]);
        found.chop(1);
        if (const qsizetype cut = found.indexOf(u' '); cut >= 0)
            found = found.left(cut);
        if (found == tag)
            return pageOf(map.Lines[at]);
    }
    return map.DefaultPage;
}

} // namespace orv
