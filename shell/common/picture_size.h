// Pixel sizes of JPEG, PNG and GIF pictures, read from their headers without decoding.
//
// Each reader stops at the end of the file: a damaged or cut file gives no size.
// Sizes are 16-bit, as the headers' callers store them (a PNG keeps the low 16
// bits of its 32-bit size).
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
bool GetJpegSize(const QString &fileName, quint16 &width, quint16 &height);

// The low 16 bits of the IHDR width and height. Outputs as for GetJpegSize;
// throws EFOpenError when the file cannot be opened.
bool GetPngSize(const QString &fileName, quint16 &width, quint16 &height);

// The size of the first image, found by walking the extension blocks to the
// first image descriptor. Both outputs are 0 unless a size is found, also for
// an empty name or a file that cannot be opened; nothing is thrown.
bool GetGifSize(const QString &fileName, quint16 &width, quint16 &height);

} // namespace orv
