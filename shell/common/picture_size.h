// Pixel sizes of JPEG, PNG and GIF pictures, read from their headers without decoding.
//
// Each reader stops at the end of the file: a damaged or cut file gives no size.
// JPEG and GIF headers hold 16-bit sizes, a PNG header 32-bit ones.
#pragma once

#include <QIODevice>
#include <QString>

#include <optional>

namespace orv {

// The next two bytes, the first as the high byte; nothing at the end of the stream.
std::optional<quint16> ReadWordBE(QIODevice &stream);

// The size of the first baseline, extended or progressive frame (markers C0 to C2);
// lossless and arithmetic-coded frames are passed over like any segment. The
// outputs are written only when a size is found, and the result says whether.
// Throws EFOpenError when the file cannot be opened.
bool GetJpegSize(const QString &fileName, quint32 &width, quint32 &height);

// The IHDR width and height, all 32 bits. Outputs as for GetJpegSize;
// throws EFOpenError when the file cannot be opened.
bool GetPngSize(const QString &fileName, quint32 &width, quint32 &height);

// The size of the first image, found by walking the extension blocks to the
// first image descriptor. Both outputs are 0 unless a size is found, also for
// an empty name or a file that cannot be opened; nothing is thrown.
bool GetGifSize(const QString &fileName, quint32 &width, quint32 &height);

} // namespace orv
