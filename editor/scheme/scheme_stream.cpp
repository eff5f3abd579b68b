// The little-endian binary primitives of the scheme stream forms.
#include "editor/scheme/scheme_stream.h"

#include "editor/scheme/scheme_strings.h"
#include "platform/text_codec.h"

#include <limits>

namespace {

[[noreturn]] void raiseReadError()
{
    throw EReadError(QString::fromUtf8(SStreamReadError));
}

QByteArray readStringBytes(QIODevice &stream, qint64 length)
{
    // A negative length, possible from the i32 prefix of a long string, is refused here because
    // StreamCanHold lets counts of zero or less pass. On a seekable stream a length beyond the
    // remaining bytes also fails before any buffer is allocated.
    if (length < 0 || !StreamCanHold(stream, length, 1))
        raiseReadError();
    QByteArray bytes;
    // Read in pieces so that a damaged length on a stream of unknown size
    // cannot claim a huge buffer before the data runs out.
    constexpr qint64 piece = 1 << 16;
    while (bytes.size() < length) {
        qint64 n = qMin(piece, length - bytes.size());
        qsizetype at = bytes.size();
        bytes.resize(at + n);
        ReadBytes(stream, bytes.data() + at, n);
    }
    return bytes;
}

} // namespace

bool StreamCanHold(QIODevice &stream, qint64 count, qint64 itemSize)
{
    // Negative counts pass as well, so a caller that reads a signed count must test its sign
    // itself, as readStringBytes does.
    if (count <= 0)
        return true;
    if (stream.isSequential())
        return true;
    qint64 left = stream.size() - stream.pos();
    // Dividing the remaining bytes avoids the overflow that count * itemSize could cause. With 10
    // bytes left and 4-byte items, 10 / 4 = 2, so a count of 2 passes and 3 fails. itemSize must
    // not be zero.
    return left >= 0 && count <= left / itemSize;
}

void WriteBytes(QIODevice &stream, const char *data, qint64 size)
{
    if (size > 0 && stream.write(data, size) != size)
        throw EWriteError(QString::fromUtf8(SStreamWriteError));
}

void WriteU8(QIODevice &stream, quint8 value)
{
    char b = char(value);
    WriteBytes(stream, &b, 1);
}

void WriteU16(QIODevice &stream, quint16 value)
{
    // Low byte first: 0x1234 is stored as 34 12.
    const char b[2] = {char(value & 0xFF), char(value >> 8)};
    WriteBytes(stream, b, 2);
}

void WriteI32(QIODevice &stream, qint32 value)
{
    // The shifts work on the unsigned form, so a negative value keeps its two's complement bits:
    // -2 is stored as FE FF FF FF.
    quint32 v = quint32(value);
    const char b[4] = {char(v & 0xFF), char((v >> 8) & 0xFF), char((v >> 16) & 0xFF), char(v >> 24)};
    WriteBytes(stream, b, 4);
}

QByteArray ShortStringBytes(const QString &text)
{
    QByteArray bytes = text.toUtf8();
    if (bytes.size() <= ShortStringMax)
        return bytes;
    // bytes[n] is the first byte to be dropped. While it is a UTF-8 continuation byte the cut
    // would split a character, so n moves back to that character's lead byte. A three-byte
    // character at 254 to 256 moves the cut from 255 to 254.
    qsizetype n = ShortStringMax;
    while (n > 0 && (quint8(bytes[n]) & 0xC0) == 0x80)
        --n;
    bytes.truncate(n);
    return bytes;
}

QString CutToShortString(const QString &text)
{
    // Most texts are short: only a text whose UTF-8 form can pass the limit is cut.
    if (text.size() * 3 <= ShortStringMax)
        return text;
    // Reached from 86 UTF-16 units on (86 * 3 = 258), where the real byte count has to decide.
    QByteArray bytes = text.toUtf8();
    if (bytes.size() <= ShortStringMax)
        return text;
    return QString::fromUtf8(ShortStringBytes(text));
}

void WriteShortString(QIODevice &stream, const QString &text)
{
    QByteArray bytes = ShortStringBytes(text);
    WriteU8(stream, quint8(bytes.size()));
    WriteBytes(stream, bytes.constData(), bytes.size());
}

void WriteLongString(QIODevice &stream, const QString &text)
{
    QByteArray bytes = text.toUtf8();
    if (bytes.size() > std::numeric_limits<qint32>::max())
        throw EWriteError(QString::fromUtf8(SStreamWriteError));
    // The prefix counts bytes, not characters. The size test comes before it, so a text that is
    // too long raises with nothing written.
    WriteI32(stream, qint32(bytes.size()));
    WriteBytes(stream, bytes.constData(), bytes.size());
}

void WriteSet(QIODevice &stream, const TByteSet &set)
{
    WriteBytes(stream, reinterpret_cast<const char *>(set.ToBytes().data()), 32);
}

void ReadBytes(QIODevice &stream, char *data, qint64 size)
{
    if (size > 0 && stream.read(data, size) != size)
        raiseReadError();
}

quint8 ReadU8(QIODevice &stream)
{
    char b;
    ReadBytes(stream, &b, 1);
    return quint8(b);
}

quint16 ReadU16(QIODevice &stream)
{
    char b[2];
    ReadBytes(stream, b, 2);
    // The quint8 casts stop a byte of 0x80 or more from sign-extending over the other byte.
    return quint16(quint8(b[0]) | quint8(b[1]) << 8);
}

qint32 ReadI32(QIODevice &stream)
{
    char b[4];
    ReadBytes(stream, b, 4);
    quint32 v = quint32(quint8(b[0])) | quint32(quint8(b[1])) << 8 | quint32(quint8(b[2])) << 16
                | quint32(quint8(b[3])) << 24;
    return qint32(v);
}

QString DecodeStreamString(const QByteArray &bytes)
{
    if (orv::IsValidUtf8(bytes.constData(), bytes.size()))
        return QString::fromUtf8(bytes);
    // In the fallback each byte becomes one character, so the text is exactly as long as the byte
    // array.
    QString text(bytes.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < bytes.size(); ++i)
        text[i] = QChar(orv::Windows1252Char(quint8(bytes[i])));
    return text;
}

QString ReadShortString(QIODevice &stream)
{
    quint8 length = ReadU8(stream);
    return DecodeStreamString(readStringBytes(stream, length));
}

QString ReadLongString(QIODevice &stream)
{
    qint32 length = ReadI32(stream);
    return DecodeStreamString(readStringBytes(stream, length));
}

TByteSet ReadSet(QIODevice &stream)
{
    TByteSet::Bytes bytes;
    ReadBytes(stream, reinterpret_cast<char *>(bytes.data()), 32);
    return TByteSet::FromBytes(bytes);
}
