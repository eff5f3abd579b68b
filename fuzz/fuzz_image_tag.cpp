// Any bytes as the inside of an image tag. A tag read whole keeps every
// character but tag white space in its entries; rebuilt with a size it starts
// "<img" and ends ">", reads back whole, and differs from the entries read only
// in its width and height (a value ending in "=" may gain a pair of quotes,
// around it or after it).
// A tag with no quotes or angle brackets to run away with is always read whole.
#include "platform/tag_attributes.h"
#include "platform/text_codec.h"
#include "tools/textconv/image_tags.h"

#include <cstdint>

namespace {

QString withoutTagWhite(const QString &text)
{
    QString kept;
    for (QChar c : text)
        if (!orv::IsTagWhite(c))
            kept += c;
    return kept;
}

// The entries other than the size ones, trimmed, empty ones left out.
QStringList otherEntries(const orv::TImageTag &tag)
{
    QStringList kept;
    const QStringList &entries = tag.Parts.Attributes;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const QString entry = orv::TrimTagWhite(entries[i]);
        if (i != tag.Width && i != tag.Height && !entry.isEmpty())
            kept << entry;
    }
    return kept;
}

bool sameOrQuoted(const QString &read, const QString &rebuilt)
{
    if (read == rebuilt || (read.endsWith(u'=') && rebuilt == read + QStringLiteral("\"\"")))
        return true;
    const qsizetype at = read.indexOf(u'=');
    if (at < 0 || !read.endsWith(u'=') || rebuilt.size() != read.size() + 2)
        return false;
    const QChar quote = rebuilt[at + 1];
    return (quote == u'"' || quote == u'\'') && rebuilt.endsWith(quote) &&
           rebuilt == read.left(at + 1) + quote + read.mid(at + 1) + quote;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString inner = orv::DecodeText(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size))).text;
    const orv::TImageTag tag = orv::ReadImageTag(QStringLiteral("<img ") + inner + u'>');
    bool plain = true;
    for (QChar c : {QChar(u'"'), QChar(u'\''), QChar(u'<'), QChar(u'>')})
        plain = plain && !inner.contains(c);
    if (plain && !tag.Rebuildable)
        __builtin_trap();
    if (!tag.Rebuildable)
        return 0;
    if (withoutTagWhite(tag.Parts.Attributes.join(QString())) != withoutTagWhite(inner))
        __builtin_trap();

    const QString sized = orv::SizedImageTag(tag, 32, 16);
    if (!sized.startsWith(QLatin1StringView("<img")) || !sized.endsWith(u'>'))
        __builtin_trap();
    const orv::TImageTag again = orv::ReadImageTag(sized);
    if (!again.Rebuildable || again.Width < 0 || again.Height < 0 ||
        again.Parts.Attributes[again.Width] != QLatin1StringView("width=\"32\"") ||
        again.Parts.Attributes[again.Height] != QLatin1StringView("height=\"16\""))
        __builtin_trap();
    const QStringList read = otherEntries(tag), rebuilt = otherEntries(again);
    if (read.size() != rebuilt.size())
        __builtin_trap();
    for (qsizetype i = 0; i < read.size(); ++i)
        if (!sameOrQuoted(read[i], rebuilt[i]))
            __builtin_trap();
    return 0;
}
