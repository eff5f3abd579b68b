// The one way the program turns a picture file into pixels: thumbnails, previews
// and the wizards' pictures all come through here, so the decoders' limits and
// error handling live in one place.
#pragma once

#include <QImage>
#include <QSize>
#include <QString>

namespace orv {

// Above this many decoded pixels a picture is refused: a small file can claim a
// huge canvas, and one such file must not take the program's memory.
inline constexpr qint64 kPictureMaxPixels = 50'000'000;
// A JPEG reduced for a thumbnail still costs the work of every block of its full
// size: one whose smallest decode (an eighth each way) would pass this many
// pixels is refused before decoding. A 100-megapixel photo gives 1.6 million.
inline constexpr qint64 kJpegThumbnailMaxEighthPixels = 16'000'000;
// A progressive or multi-scan JPEG keeps every DCT coefficient of its full size
// in memory (128 bytes per 8 x 8 block of each component) whatever the output
// scale: one whose coefficients would pass this is refused, thumbnail or not.
inline constexpr qint64 kJpegMaxCoefficientBytes = qint64(256) << 20;
// What libjpeg may allocate for one picture: the coefficients and its row buffers.
inline constexpr qint64 kJpegMaxMemory = kJpegMaxCoefficientBytes + (qint64(64) << 20);

struct TLoadedPicture {
    // Null when the file is missing, damaged, of a kind not handled, or too big.
    QImage Picture;
    // The size the file's header gives, when its header could be read; else empty.
    QSize OriginalSize;
};

// JPEG, PNG and GIF by extension (case ignored); a GIF gives its first frame. With
// `wanted` set, a JPEG is decoded at the smallest scale that still covers it (the
// caller scales the rest of the way); other kinds and an empty `wanted` give the
// full size. Never shows a message.
TLoadedPicture LoadPicture(const QString &path, QSize wanted = QSize());

} // namespace orv
