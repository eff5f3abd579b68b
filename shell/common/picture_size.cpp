// Pixel sizes of JPEG, PNG and GIF pictures, read from their headers without decoding.
#include "shell/common/picture_size.h"

#include "platform/file_open_error.h"
#include "platform/whole_file.h"

#include <QByteArray>
#include <QFile>

namespace orv {

namespace {

std::optional<quint8> readByte(QIODevice &stream)
{
    char c;
    if (!stream.getChar(&c))
        return std::nullopt;
    return static_cast<quint8>(c);
}

// Moves on by count bytes; false when that would pass the end of the file.
bool skipBytes(QIODevice &stream, qint64 count)
{
    if (stream.isSequential())
        return stream.skip(count) == count;
    if (stream.pos() + count > stream.size())
        return false;
    return stream.seek(stream.pos() + count);
}

// Walked as a stream: the frame may lie past large blocks of other data.
void openOrThrow(const QString &fileName, QFile &file)
{
    // Only a regular file holds a picture; a pipe is never waited on.
    const QString problem = OpenRegularFile(fileName, kDocumentReadLimit, file);
    if (!problem.isEmpty())
        throw EFOpenError(fileName, problem);
}

quint16 wordBE(const QByteArray &bytes, qsizetype at)
{
    return quint16((quint8(bytes[at]) << 8) | quint8(bytes[at + 1]));
}

quint32 longBE(const QByteArray &bytes, qsizetype at)
{
    return quint32(wordBE(bytes, at)) << 16 | wordBE(bytes, at + 2);
}

quint16 wordLE(const QByteArray &bytes, qsizetype at)
{
    return quint16(quint8(bytes[at]) | (quint8(bytes[at + 1]) << 8));
}

bool isStartOfFrame(quint8 code)
{
    return code == 0xC0 || code == 0xC1 || code == 0xC2;
}

// Markers that stand alone, without a length: TEM and the restart markers.
bool isStandalone(quint8 code)
{
    return code == 0x01 || (code >= 0xD0 && code <= 0xD7);
}

} // namespace

std::optional<quint16> ReadWordBE(QIODevice &stream)
{
    const auto high = readByte(stream);
    if (!high)
        return std::nullopt;
    const auto low = readByte(stream);
    if (!low)
        return std::nullopt;
    return quint16((*high << 8) | *low);
}

bool GetJpegSize(const QString &fileName, quint32 &width, quint32 &height)
{
    QFile file;
    openOrThrow(fileName, file);
    if (file.read(2) != QByteArray("\xFF\xD8", 2))
        return false;
    auto lead = readByte(file);
    while (lead && *lead == 0xFF) {
        const auto code = readByte(file);
        if (!code)
            return false;
        if (*code == 0xFF)
            continue; // fill before the marker code
        if (isStartOfFrame(*code)) {
            if (!skipBytes(file, 3))
                return false;
            const auto h = ReadWordBE(file);
            const auto w = h ? ReadWordBE(file) : std::nullopt;
            if (!w)
                return false;
            width = *w;
            height = *h;
            return true;
        }
        if (!isStandalone(*code)) {
            const auto length = ReadWordBE(file);
            // The length counts its own two bytes; less is a damaged segment.
            if (!length || *length < 2 || !skipBytes(file, *length - 2))
                return false;
        }
        lead = readByte(file);
    }
    return false;
}

bool GetPngSize(const QString &fileName, quint32 &width, quint32 &height)
{
    const TFileHead start = ReadFileHead(fileName, 24);
    if (!start.ok())
        throw EFOpenError(fileName, start.Error);
    const QByteArray &head = start.Bytes;
    if (!head.startsWith(QByteArray("\x89PNG\r\n\x1A\n", 8)) || head.size() < 24)
        return false;
    const quint32 w = longBE(head, 16), h = longBE(head, 20);
    // The format allows no more than 2^31 - 1 either way.
    if (w > 0x7FFFFFFFu || h > 0x7FFFFFFFu)
        return false;
    width = w;
    height = h;
    return true;
}

bool GetGifSize(const QString &fileName, quint32 &width, quint32 &height)
{
    width = 0;
    height = 0;
    if (fileName.isEmpty())
        return false;
    QFile file;
    if (!OpenRegularFile(fileName, kDocumentReadLimit, file).isEmpty())
        return false;
    const QByteArray screen = file.read(13);
    if (screen.size() < 13 || !screen.startsWith("GIF"))
        return false;
    const quint8 flags = quint8(screen[10]);
    if ((flags & 0x80) && !skipBytes(file, 3 * (qint64(1) << ((flags & 7) + 1))))
        return false;
    for (;;) {
        const auto introducer = readByte(file);
        if (!introducer)
            return false;
        if (*introducer == 0x2C) { // image descriptor
            const QByteArray descriptor = file.read(9);
            if (descriptor.size() < 9)
                return false;
            width = wordLE(descriptor, 4);
            height = wordLE(descriptor, 6);
            return true;
        }
        if (*introducer != 0x21) // the trailer, or not a block at all
            return false;
        if (!readByte(file)) // the extension's label
            return false;
        for (;;) { // its data sub-blocks, up to the empty one
            const auto size = readByte(file);
            if (!size)
                return false;
            if (*size == 0)
                break;
            if (!skipBytes(file, *size))
                return false;
        }
    }
}

} // namespace orv
