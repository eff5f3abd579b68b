// The little-endian binary primitives that every scheme stream form is built from:
// u8, u16, i32, short and long strings, and 256-bit sets.
#pragma once

#include "editor/scheme/byte_set.h"
#include "editor/text/ed_stream.h"

#include <QByteArray>
#include <QIODevice>
#include <QString>

// A stream that ended inside a primitive.
class EReadError : public EStreamError {
public:
    using EStreamError::EStreamError;
};

// A stream that took fewer bytes than were written to it.
class EWriteError : public EStreamError {
public:
    using EStreamError::EStreamError;
};

// Strings are stored as UTF-8 and their lengths count bytes. A short string holds
// at most 255 bytes; a longer text is cut there on a character boundary.
constexpr int ShortStringMax = 255;

void WriteBytes(QIODevice &stream, const char *data, qint64 size);
void WriteU8(QIODevice &stream, quint8 value);
void WriteU16(QIODevice &stream, quint16 value);
void WriteI32(QIODevice &stream, qint32 value);
void WriteShortString(QIODevice &stream, const QString &text);
void WriteLongString(QIODevice &stream, const QString &text);
void WriteSet(QIODevice &stream, const TByteSet &set);

// Every reader takes exactly the bytes of its primitive, or raises EReadError.
void ReadBytes(QIODevice &stream, char *data, qint64 size);
quint8 ReadU8(QIODevice &stream);
quint16 ReadU16(QIODevice &stream);
qint32 ReadI32(QIODevice &stream);
QString ReadShortString(QIODevice &stream);
QString ReadLongString(QIODevice &stream);
TByteSet ReadSet(QIODevice &stream);

// The bytes a short string of the text holds.
QByteArray ShortStringBytes(const QString &text);
// The text as a short string reads it back.
QString CutToShortString(const QString &text);
// Stored string bytes as text: UTF-8 when they are valid UTF-8, else Windows-1252,
// so that no byte of an older or damaged stream is lost.
QString DecodeStreamString(const QByteArray &bytes);

// True when a count read from the stream could still be followed by count items
// of itemSize bytes; on a stream of unknown size always true.
bool StreamCanHold(QIODevice &stream, qint64 count, qint64 itemSize);
