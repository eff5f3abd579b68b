// The decoders behind LoadPicture, on bytes in memory, so the fuzz target can
// reach them without files. Everything else calls LoadPicture.
#pragma once

#include "platform/picture_loader.h"

#include <QByteArray>

namespace orv::picture_decoders {

enum class TKind { Unknown, Jpeg, Png, Gif };

TKind KindOfFileName(const QString &path);

TLoadedPicture DecodeJpeg(const QByteArray &bytes, QSize wanted);
TLoadedPicture DecodePng(const QByteArray &bytes);
TLoadedPicture DecodeGif(const QByteArray &bytes);
TLoadedPicture Decode(TKind kind, const QByteArray &bytes, QSize wanted);

// The libjpeg scale denominator (1, 2, 4 or 8) that keeps a picture of `original`
// at least as large as `wanted`, or as the original where that is smaller.
int JpegScaleDenominator(QSize original, QSize wanted);

} // namespace orv::picture_decoders
