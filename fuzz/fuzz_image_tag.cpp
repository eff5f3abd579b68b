// Any bytes as the inside of an image tag: the tag rebuilt with a size starts
// "<img" and ends ">", holds the size once, and, when the text has no quotes or
// angle brackets to run away with, reads back with the same source and that size.
#include "platform/text_codec.h"
#include "tools/textconv/image_tags.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString inner = orv::DecodeText(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size))).text;
    const orv::TImageTag tag = orv::ReadImageTag(QStringLiteral("<img ") + inner + u'>');
    const QString source = tag.Src >= 0 ? orv::ImageSourceValue(tag.Parts.Attributes[tag.Src]) : QString();
    const QString sized = orv::SizedImageTag(tag, 32, 16);
    if (!sized.startsWith(QLatin1StringView("<img")) || !sized.endsWith(u'>'))
        __builtin_trap();
    if (!sized.contains(QLatin1StringView("width=\"32\"")) || !sized.contains(QLatin1StringView("height=\"16\"")))
        __builtin_trap();
    for (QChar c : {QChar(u'"'), QChar(u'\''), QChar(u'<'), QChar(u'>')})
        if (inner.contains(c))
            return 0;
    const orv::TImageTag again = orv::ReadImageTag(sized);
    if (again.Width < 0 || again.Height < 0 || again.Parts.Attributes[again.Width] != QLatin1StringView("width=\"32\"") ||
        again.Parts.Attributes[again.Height] != QLatin1StringView("height=\"16\""))
        __builtin_trap();
    if ((again.Src >= 0) != (tag.Src >= 0) ||
        (tag.Src >= 0 && orv::ImageSourceValue(again.Parts.Attributes[again.Src]) != source))
        __builtin_trap();
    return 0;
}
