#include "tools/textconv/image_tags.h"

#include "platform/enclosing_chars.h"
#include "platform/tag_attributes.h"

namespace orv {

namespace {

// A bare value that is empty or ends in "=" would take the attribute after it
// as part of it: such a value is written in quotes, its text kept. Where the
// name holds a quote, the entry a nested tag or the value both kinds of quote,
// an empty value in quotes follows the last "=" instead.
QString quotedWhereEndingInEquals(const QString &entry)
{
    if (!entry.endsWith(u'='))
        return entry;
    const qsizetype at = entry.indexOf(u'=');
    const QStringView name = QStringView(entry).left(at);
    const QString value = entry.mid(at + 1);
    const bool nested = entry.contains(u'<') || entry.contains(u'>');
    const QChar quote = nested || name.contains(u'"') || name.contains(u'\'') ? QChar()
                        : !value.contains(u'"')                     ? QChar(u'"')
                        : !value.contains(u'\'')                    ? QChar(u'\'')
                                                                    : QChar();
    if (quote.isNull())
        return entry + QStringLiteral("\"\"");
    return entry.left(at + 1) + quote + value + quote;
}

} // namespace

TImageTag ReadImageTag(const QString &tagText)
{
    TImageTag tag;
    tag.Parts = SplitTagParts(tagText);
    tag.Rebuildable = tag.Parts.Whole && tag.Parts.Name.compare(QLatin1StringView("img"), Qt::CaseInsensitive) == 0;
    const QStringList &entries = tag.Parts.Attributes;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const QString lower = entries[i].toLower();
        if (lower.startsWith(QLatin1StringView("src=")))
            tag.Src = i;
        else if (lower.startsWith(QLatin1StringView("width=")))
            tag.Width = i;
        else if (lower.startsWith(QLatin1StringView("height=")))
            tag.Height = i;
    }
    return tag;
}

QString ImageSourceValue(const QString &srcEntry)
{
    const QString value = srcEntry.mid(4);
    if (value.size() >= 2 && value.startsWith(u'\'') && value.endsWith(u'\''))
        return value.mid(1, value.size() - 2);
    return StripEnclosingChar(value, u'"');
}

QString SizedImageTag(TImageTag tag, int width, int height)
{
    QStringList &entries = tag.Parts.Attributes;
    const bool closed = !entries.isEmpty() && entries.last() == QLatin1String("/");
    if (closed)
        entries.removeLast();
    const auto place = [&entries](qsizetype at, const QString &entry) {
        if (at >= 0 && at < entries.size())
            entries[at] = entry;
        else
            entries << entry;
    };
    place(tag.Width, QStringLiteral("width=\"%1\"").arg(width));
    place(tag.Height, QStringLiteral("height=\"%1\"").arg(height));
    if (closed)
        entries << QStringLiteral("/");
    TTagParts rebuilt{QStringLiteral("img"), {}};
    for (const QString &entry : entries) {
        const QString trimmed = TrimTagWhite(entry);
        if (!trimmed.isEmpty())
            rebuilt.Attributes << quotedWhereEndingInEquals(trimmed);
    }
    return JoinTagParts(rebuilt);
}

} // namespace orv
