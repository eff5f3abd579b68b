#include "tools/textconv/image_tags.h"

#include "platform/enclosing_chars.h"
#include "platform/tag_attributes.h"

namespace orv {

namespace {

// Trimmed of what parts a tag's attributes, and nothing else.
QString trimTagWhite(const QString &text)
{
    qsizetype first = 0, last = text.size();
    while (first < last && IsTagWhite(text[first]))
        ++first;
    while (last > first && IsTagWhite(text[last - 1]))
        --last;
    return text.mid(first, last - first);
}

} // namespace

TImageTag ReadImageTag(const QString &tagText)
{
    TImageTag tag;
    tag.Parts = SplitTagParts(tagText);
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
        const QString trimmed = trimTagWhite(entry);
        // An empty value written bare would take the next attribute as its value.
        if (trimmed.endsWith(u'='))
            rebuilt.Attributes << trimmed + QStringLiteral("\"\"");
        else if (!trimmed.isEmpty())
            rebuilt.Attributes << trimmed;
    }
    return JoinTagParts(rebuilt);
}

} // namespace orv
