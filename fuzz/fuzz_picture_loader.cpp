// The picture decoders on any bytes: the first byte picks the kind, the second
// the size asked for. Nothing may crash or end the process, and a picture that
// comes back stays within the pixel cap and, for a JPEG asked to shrink, within
// the header's size.
#include "platform/picture_decoders.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using namespace orv::picture_decoders;
    if (size < 2)
        return 0;
    const TKind kinds[] = {TKind::Jpeg, TKind::Png, TKind::Gif};
    const TKind kind = kinds[data[0] % 3];
    const int side = data[1] == 0 ? 0 : 1 + data[1] * 4;
    const QSize wanted = side == 0 ? QSize() : QSize(side, side);
    const QByteArray bytes(reinterpret_cast<const char *>(data + 2), qsizetype(size - 2));
    const orv::TLoadedPicture loaded = Decode(kind, bytes, wanted);
    if (loaded.Picture.isNull())
        return 0;
    const QImage &p = loaded.Picture;
    if (qint64(p.width()) * p.height() > orv::kPictureMaxPixels)
        std::abort();
    if (kind == TKind::Jpeg && (p.width() > loaded.OriginalSize.width() || p.height() > loaded.OriginalSize.height()))
        std::abort();
    return 0;
}
