/*
 * Converts between texts and small values for the project timer, to-do comments, style elements
 * and tags. A tag is taken apart by SplitTagParts, its style attribute is found or added by
 * UseStyleAttribute, and JoinTagParts writes it back as text. StyleAttributeValue and LinkHref
 * share one way of removing quotes from a value. The functions keep no state between calls, and an
 * answer that cannot be parsed or a missing href comes back as nullopt, not as zero or an empty
 * text.
 */
#include "shell/common/tool_and_style_texts.h"

#include "shell/common/site_tools_services.h"
#include "shell/common/tag_strings.h"

#include <limits>

namespace orv {

namespace {

constexpr qint64 kTicksPerMinute = 6, kTicksPerHour = 360;
// Ticks travel as quint32 but are held to the signed 32-bit maximum.
constexpr qint64 kMostTicks = std::numeric_limits<qint32>::max();
constexpr qsizetype kMinuteDigits = 10;

// The number the digits give; nullopt once it passes the limit, however long the text.
std::optional<qint64> countOf(QStringView digits, qint64 limit)
{
    // Testing the limit after each digit keeps value far from overflow. The caller must pass
    // digits only; no digits at all give 0.
    qint64 value = 0;
    for (const QChar c : digits) {
        value = value * 10 + (c.unicode() - u'0');
        if (value > limit)
            return std::nullopt;
    }
    return value;
}

// An attribute's value after its name and "=": the content of single quotes as
// written (it may hold double quotes), else the text without double quotes.
QString unquotedValue(const QString &attribute, qsizetype nameLength)
{
    QString value = attribute.mid(nameLength);
    if (value.size() >= 2 && value.startsWith(u'\'') && value.endsWith(u'\''))
        return value.mid(1, value.size() - 2);
    value.remove(u'"');
    return value;
}

bool hasNamePrefix(const QString &attribute, QLatin1StringView prefix)
{
    return attribute.left(prefix.size()).compare(prefix, Qt::CaseInsensitive) == 0;
}

} // namespace

// Ticks short of a full minute are dropped and minutes are not padded: 500 ticks give "1:23", 390
// give "1:5".
QString ProjectTimerAnswer(quint32 ticks)
{
    return QString::number(ticks / kTicksPerHour) + u':' + QString::number((ticks % kTicksPerHour) / kTicksPerMinute);
}

std::optional<quint32> ParseProjectTimerAnswer(const QString &answer)
{
    const QString text = answer.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    // Only ASCII digits pass, because countOf subtracts "0" from the character code.
    for (const QChar c : text)
        if (c != u':' && (c < u'0' || c > u'9'))
            return std::nullopt;
    const qsizetype colon = text.indexOf(u':');
    // Without a colon the whole number is minutes: "90" gives 540 ticks.
    if (colon < 0) {
        const auto minutes = countOf(text, kMostTicks / kTicksPerMinute);
        if (!minutes)
            return std::nullopt;
        return quint32(*minutes * kTicksPerMinute);
    }
    if (text.indexOf(u':', colon + 1) >= 0)
        return std::nullopt;
    // Either side of the colon may be empty and counts as 0, and minutes may exceed 59: ":30"
    // gives 180 ticks, "1:90" gives 900.
    const auto hours = countOf(QStringView(text).left(colon), kMostTicks / kTicksPerHour);
    const auto minutes = countOf(QStringView(text).mid(colon + 1, kMinuteDigits), kMostTicks / kTicksPerMinute);
    if (!hours || !minutes)
        return std::nullopt;
    const qint64 ticks = *hours * kTicksPerHour + *minutes * kTicksPerMinute;
    // Each part can be within its own limit while the sum is not, so the sum is tested again
    // before it is narrowed.
    if (ticks > kMostTicks)
        return std::nullopt;
    return quint32(ticks);
}

QString TodoComment(const TTodoItem &item)
{
    QString comment = item.Done ? QStringLiteral("<!-- DONE ") : QStringLiteral("<!-- TODO ");
    if (item.Priority != 0)
        comment += QString::number(item.Priority) + u' ';
    if (!item.Owner.isEmpty())
        comment += QStringLiteral("-o") + item.Owner + u' ';
    if (!item.Category.isEmpty())
        comment += QStringLiteral("-c") + item.Category + u' ';
    return comment + QStringLiteral(": ") + item.Text + QStringLiteral(" -->");
}

// The three parts joined give the element again. "<style>\r\na{}\r\n</style>" splits into
// "<style>\r\n", "a{}" and "\r\n</style>"; without an end tag the rest is all content and the last
// part is empty.
TStyleElementParts SplitStyleElement(const QString &element)
{
    const QLatin1StringView lineBreak("\r\n");
    const qsizetype gt = element.indexOf(u'>');
    if (gt < 0)
        return {element, QString(), QString()};
    qsizetype openingEnd = gt + 1;
    while (QStringView(element).mid(openingEnd, 2) == lineBreak)
        openingEnd += 2;
    const qsizetype close = element.indexOf(QLatin1StringView("</style"), openingEnd, Qt::CaseInsensitive);
    qsizetype closingStart = element.size();
    if (close >= 0) {
        closingStart = close;
        // The bound at openingEnd keeps line breaks already given to the opening part from being
        // counted twice when the content is empty.
        while (closingStart - 2 >= openingEnd && QStringView(element).mid(closingStart - 2, 2) == lineBreak)
            closingStart -= 2;
    }
    return {element.left(openingEnd), element.mid(openingEnd, closingStart - openingEnd), element.mid(closingStart)};
}

// A text that begins with a blank or ">" has an empty name.
QString TagNameOf(const QString &innerText)
{
    qsizetype end = 0;
    while (end < innerText.size() && !IsTagWhite(innerText[end]) && innerText[end] != u'>')
        ++end;
    return innerText.left(end);
}

TTagParts SplitTagParts(const QString &tagText)
{
    TTagParts tag;
    const QString inner = tagText.startsWith(u'<') ? tagText.mid(1) : tagText;
    tag.Name = TagNameOf(inner);
    tag.Whole = SplitTagAttributes(tagText, tag.Attributes);
    // In "<br/>" the name is read as "br/", so the slash is moved into the attributes. The size
    // test keeps a name that is only "/" whole.
    if (tag.Name.size() > 1 && tag.Name.endsWith(u'/') && tag.Attributes.isEmpty()) {
        tag.Name.chop(1);
        tag.Attributes << QStringLiteral("/");
    } else {
        // A "/" right after a quoted value closes the tag too (<img src="a.gif"/>);
        // the split leaves it out.
        QString body = tagText;
        if (body.endsWith(u'>'))
            body.chop(1);
        const QChar before = body.size() > 2 ? body[body.size() - 2] : QChar();
        const bool closing = body.endsWith(u'/') && (before == u'"' || before == u'\'');
        // The last attribute is checked so that a slash the split did keep is not added a second
        // time.
        if (closing && (tag.Attributes.isEmpty() || !tag.Attributes.last().endsWith(u'/')))
            tag.Attributes << QStringLiteral("/");
    }
    return tag;
}

// One blank goes before each attribute, so the original spacing is not kept and "<br/>" comes back
// as "<br />".
QString JoinTagParts(const TTagParts &tag)
{
    QString text = u'<' + tag.Name;
    for (const QString &attribute : tag.Attributes)
        text += u' ' + attribute;
    return text + u'>';
}

// Returns the index of the first style attribute, inserting emptyStyle when there is none. It goes
// before a final "/", which must stay last: with src and "/" the new index is 1.
qsizetype UseStyleAttribute(TTagParts &tag, const QString &emptyStyle)
{
    for (qsizetype i = 0; i < tag.Attributes.size(); ++i)
        if (hasNamePrefix(tag.Attributes[i], QLatin1StringView("style=")))
            return i;
    qsizetype at = tag.Attributes.size();
    if (at > 0 && tag.Attributes.last() == QLatin1String("/"))
        --at;
    tag.Attributes.insert(at, emptyStyle);
    return at;
}

// The 6 is the length of "style=", which the attribute must begin with, as the one
// UseStyleAttribute finds does.
QString StyleAttributeValue(const QString &attribute)
{
    return unquotedValue(attribute, 6);
}

bool IsStyleSheetLink(const QString &innerText)
{
    const QString lower = innerText.toLower();
    // The quoted form is searched without its closing quote, so further words may follow inside
    // the value.
    return lower.contains(QLatin1StringView("rel=stylesheet")) || lower.contains(QLatin1StringView("rel=\"stylesheet"));
}

// The first href wins. An empty one gives an empty text, which differs from nullopt for none.
std::optional<QString> LinkHref(const QStringList &attributes)
{
    for (const QString &attribute : attributes)
        if (hasNamePrefix(attribute, QLatin1StringView("href=")))
            return unquotedValue(attribute, 5);
    return std::nullopt;
}

} // namespace orv
