// Byte <-> text conversion for user files and the program's own data files.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace orv {

enum class TextEncoding { Utf8, Utf16LE, Utf16BE, Windows1252 };

struct DecodedText {
    QString text;
    TextEncoding encoding = TextEncoding::Utf8;
    bool bom = false;
};

// A BOM selects UTF-8 or UTF-16; else valid UTF-8 is UTF-8; else Windows-1252.
// Every byte sequence decodes to a text that encodes back to the same bytes.
DecodedText DecodeText(const QByteArray &bytes);

struct EncodedText {
    QByteArray bytes;
    // Offsets of the characters the encoding cannot hold; nothing is substituted
    // for them, so bytes is only usable when this is empty.
    QList<qsizetype> unencodable;
    bool ok() const { return unencodable.isEmpty(); }
};

EncodedText EncodeText(const QString &text, TextEncoding encoding, bool bom);

bool IsValidUtf8(const char *data, qsizetype size);

// The Windows-1252 byte for a character, or -1 when it has none.
int Windows1252Byte(char16_t ch);
char16_t Windows1252Char(unsigned char byte);

QString EncodingName(TextEncoding encoding);

} // namespace orv
