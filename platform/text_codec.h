// Byte <-> text conversion for user files and the program's own data files.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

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

// How a piece encoder writes each CR of the text.
enum class CrForm { Keep, Lf, CrLf, LfCr };

// Encodes a text handed over in pieces (a document's rows, say) to the bytes
// EncodeText gives for the pieces joined, with each CR written in the chosen
// form first. A surrogate pair may be split between two pieces. Unencodable
// offsets count the characters of the text as written: a CR written as CR LF
// counts two. Nothing is substituted for such a character either.
class PieceEncoder {
public:
    PieceEncoder(TextEncoding encoding, bool bom, CrForm cr = CrForm::Keep);

    // The room Add needs for a piece of n characters, and Finish for n = 0.
    static constexpr qsizetype MaxBytes(qsizetype n) { return 4 * n + 4; }
    // Encodes piece to out, which has room for MaxBytes(piece.size()); returns
    // the end of what it wrote. A high surrogate at the piece's end waits for
    // the next piece.
    char *Add(QStringView piece, char *out);
    // Ends the text; returns the end of what it wrote.
    char *Finish(char *out);

    const QList<qsizetype> &Unencodable() const { return FUnencodable; }
    bool ok() const { return FUnencodable.isEmpty(); }

private:
    char *writeBom(char *out);
    char *addUtf8(const char16_t *s, qsizetype n, char *out);
    char *addUtf16(const char16_t *s, qsizetype n, char *out);
    char *addWindows1252(const char16_t *s, qsizetype n, char *out);

    TextEncoding FEncoding;
    CrForm FCr;
    bool FBomDue;
    char16_t FHeldHigh = 0;
    qsizetype FPosition = 0; // characters written so far, a held surrogate included
    QList<qsizetype> FUnencodable;
};

bool IsValidUtf8(const char *data, qsizetype size);
// UTF-8 to text with every U+FEFF kept, a leading one too.
QString DecodeUtf8(const char *data, qsizetype size);

// Decodes bytes that arrive in pieces, such as a program's output: UTF-8 where
// the bytes form it, every other byte as its Windows-1252 character. A
// sequence split between two pieces is held until the rest arrives.
class Utf8StreamDecoder {
public:
    // Writes the characters of the bytes to out, which has room for
    // MaxUnits(size); returns how many it wrote.
    qsizetype Add(const char *data, qsizetype size, char16_t *out);
    void Add(const char *data, qsizetype size, QString &out);
    static constexpr qsizetype MaxUnits(qsizetype size) { return size + 4; }
    // Ends the stream: held bytes that never got their rest, as Windows-1252.
    // out has room for MaxUnits(0).
    qsizetype Finish(char16_t *out);
    void Finish(QString &out);
    void Reset() { FHeldCount = 0; }

private:
    unsigned char FHeld[4] = {};
    int FHeldCount = 0;
};

// The lines of a text: CR LF, CR and LF end a line, and no empty line follows
// the last line end.
QStringList SplitTextLines(QStringView text);

// The lines of a file that older installations appended to in 8-bit text, so
// that one file may mix encodings: each line is UTF-8 where it is valid, else
// Windows-1252. CR LF, CR and LF end a line, and no empty line follows the last
// line end. A leading UTF-8 BOM is dropped; a file in UTF-16 decodes whole.
QStringList DecodeLineFile(const QByteArray &bytes);

// The Windows-1252 byte for a character, or -1 when it has none.
int Windows1252Byte(char16_t ch);
char16_t Windows1252Char(unsigned char byte);

QString EncodingName(TextEncoding encoding);

} // namespace orv
