// Byte <-> text conversion for user files and the program's own data files.
#include "platform/text_codec.h"

#include "platform/windows1252.h"

#include <QStringDecoder>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace orv {

namespace {

// Comparing as unsigned char matters where char is signed: the byte 0xEF would read as -17 and
// never equal the listed value. Bytes shorter than the prefix do not match.
bool startsWith(const QByteArray &b, std::initializer_list<unsigned char> prefix)
{
    if (b.size() < qsizetype(prefix.size()))
        return false;
    qsizetype i = 0;
    for (unsigned char c : prefix)
        if (static_cast<unsigned char>(b[i++]) != c)
            return false;
    return true;
}

// Each unit is put together with shifts, so the result does not depend on the machine's byte
// order: the bytes 41 00 give U+0041 as little endian and U+4100 as big endian. Unpaired
// surrogates pass through unchanged. An odd last byte would be left out, which is why DecodeText
// calls this only for even sizes.
QString decodeUtf16(const char *data, qsizetype size, bool bigEndian)
{
    QString s(size / 2, Qt::Uninitialized);
    char16_t *out = reinterpret_cast<char16_t *>(s.data());
    const auto *in = reinterpret_cast<const unsigned char *>(data);
    for (qsizetype i = 0; i < size / 2; ++i) {
        unsigned a = in[2 * i], b = in[2 * i + 1];
        out[i] = char16_t(bigEndian ? (a << 8 | b) : (b << 8 | a));
    }
    return s;
}

QString decodeWindows1252(const QByteArray &bytes)
{
    // One byte gives exactly one unit, so the text can be sized once and filled in place.
    QString s(bytes.size(), Qt::Uninitialized);
    char16_t *out = reinterpret_cast<char16_t *>(s.data());
    for (qsizetype i = 0; i < bytes.size(); ++i)
        out[i] = Windows1252Char(static_cast<unsigned char>(bytes[i]));
    return s;
}

constexpr char16_t kCR = 0x0D;
constexpr char16_t kLF = 0x0A;

bool isHighSurrogate(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool isLowSurrogate(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

// A code point from U+0080 up in UTF-8.
char *putUtf8(char32_t cp, char *out)
{
    // The lead byte carries the top bits and each further byte six more: U+20AC gives E2 82 AC.
    // Callers join surrogate pairs first, since a lone surrogate would come out as three bytes
    // that IsValidUtf8 rejects.
    if (cp < 0x800) {
        *out++ = char(0xC0 | cp >> 6);
        *out++ = char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        *out++ = char(0xE0 | cp >> 12);
        *out++ = char(0x80 | (cp >> 6 & 0x3F));
        *out++ = char(0x80 | (cp & 0x3F));
    } else {
        *out++ = char(0xF0 | cp >> 18);
        *out++ = char(0x80 | (cp >> 12 & 0x3F));
        *out++ = char(0x80 | (cp >> 6 & 0x3F));
        *out++ = char(0x80 | (cp & 0x3F));
    }
    return out;
}

// Copies the ASCII characters at the start of s as bytes, eight at a time, and
// returns how many it copied; with stopAtCr a CR ends the run too. The rest
// (fewer than eight, or from the first character that ended the run) is left
// to the caller.
qsizetype copyAsciiRun(const char16_t *s, qsizetype n, char *out, bool stopAtCr)
{
    qsizetype i = 0;
#if defined(__SSE2__)
    // 0xFF80 covers the bits that no ASCII unit has set, so a lane that is zero under this mask is
    // below 0x80.
    const __m128i nonAscii = _mm_set1_epi16(short(0xFF80));
    const __m128i cr = _mm_set1_epi16(short(kCR));
    const __m128i zero = _mm_setzero_si128();
    for (; i + 8 <= n; i += 8) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s + i));
        __m128i plain = _mm_cmpeq_epi16(_mm_and_si128(v, nonAscii), zero);
        // Clearing the CR lanes makes a CR end the run just as a non-ASCII unit does.
        if (stopAtCr)
            plain = _mm_andnot_si128(_mm_cmpeq_epi16(v, cr), plain);
        // Blocks are copied whole or not at all: a single unit that does not fit leaves all eight
        // to the caller, which writes one itself and then calls again.
        if (_mm_movemask_epi8(plain) != 0xFFFF)
            break;
        // Each lane is below 0x80 here, so packing loses nothing, and storing the low half writes
        // exactly eight bytes.
        _mm_storel_epi64(reinterpret_cast<__m128i *>(out + i), _mm_packus_epi16(v, v));
    }
#else
    for (; i + 4 <= n; i += 4) {
        std::uint64_t w;
        std::memcpy(&w, s + i, 8);
        if (w & 0xFF80FF80FF80FF80ull)
            break;
        if (stopAtCr) {
            // The XOR turns a CR unit into zero, and the subtraction then borrows into that unit's
            // top bit. The borrow may flag the unit above as well, but only when a CR has been
            // found already, so the break is right either way.
            const std::uint64_t x = w ^ 0x000D000D000D000Dull;
            if ((x - 0x0001000100010001ull) & ~x & 0x8000800080008000ull)
                break;
        }
        for (int k = 0; k < 4; ++k)
            out[i + k] = char(s[i + k]);
    }
#endif
    return i;
}

} // namespace

char16_t Windows1252Char(unsigned char byte)
{
    // Outside 0x80 to 0x9F the byte is the code point itself: 0xE9 gives U+00E9, while 0x85 takes
    // entry 5 of the table.
    if (byte >= 0x80 && byte <= 0x9F)
        return Windows1252HighControls[byte - 0x80];
    return byte;
}

int Windows1252Byte(char16_t ch)
{
    // U+0080 to U+009F are left out here on purpose: those byte values belong to the table's
    // characters, so such a control character has a byte only if the table lists it.
    if (ch < 0x80 || (ch >= 0xA0 && ch <= 0xFF))
        return ch;
    for (int i = 0; i < 32; ++i)
        if (Windows1252HighControls[i] == ch)
            return 0x80 + i;
    return -1;
}

// Accepts only the strict form: no overlong sequence, no surrogate, nothing above U+10FFFF and no
// sequence cut off at the end. Zero bytes are valid, so DecodeText reads an empty file as UTF-8.
bool IsValidUtf8(const char *data, qsizetype size)
{
    const auto *p = reinterpret_cast<const unsigned char *>(data);
    qsizetype i = 0;
    while (i < size) {
        // Text is mostly ASCII: skip it sixty-four or sixteen bytes at a time, up to the first other byte.
#if defined(__SSE2__)
        if (i + 64 <= size) {
            const auto at = [&](int k) { return _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + i + 16 * k)); };
            // movemask gathers the top bit of each byte, and joining the four blocks with OR first
            // lets one test cover all 64 bytes.
            if (_mm_movemask_epi8(_mm_or_si128(_mm_or_si128(at(0), at(1)), _mm_or_si128(at(2), at(3)))) == 0) {
                i += 64;
                continue;
            }
        }
        if (i + 16 <= size) {
            const int mask = _mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i *>(p + i)));
            if (mask == 0) {
                i += 16;
                continue;
            }
            // The lowest set bit marks the first non-ASCII byte: a mask of 0x0008 moves i on by 3,
            // straight to the byte that must be checked.
            i += std::countr_zero(unsigned(mask));
        }
#else
        if (i + 8 <= size) {
            std::uint64_t w;
            std::memcpy(&w, p + i, 8);
            if ((w & 0x8080808080808080ull) == 0) {
                i += 8;
                continue;
            }
        }
#endif
        unsigned c = p[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        int extra;
        // The smallest code point that needs this length. C0 80 decodes to 0, which is below 0x80,
        // and is refused further down as overlong.
        unsigned min;
        unsigned cp;
        if ((c & 0xE0) == 0xC0) {
            extra = 1; min = 0x80; cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2; min = 0x800; cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3; min = 0x10000; cp = c & 0x07;
        } else {
            // A continuation byte without a lead (0x80 to 0xBF) or a byte from 0xF8 up cannot
            // start a sequence.
            return false;
        }
        // Testing the length before the loop keeps p[i + k] inside the data: E2 82 at the very end
        // leaves 2 bytes where extra is 2, so it fails.
        if (size - i <= extra)
            return false;
        for (int k = 1; k <= extra; ++k) {
            unsigned cc = p[i + k];
            if ((cc & 0xC0) != 0x80)
                return false;
            cp = cp << 6 | (cc & 0x3F);
        }
        // ED A0 80 would give the surrogate U+D800 and F4 90 80 80 would give 0x110000; both have
        // well-formed bytes and are caught only here.
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += extra + 1;
    }
    return true;
}

namespace {

// Decodes the character at p[i] to out: returns the bytes it took and sets
// written to the units it wrote, or returns 0 when the bytes end inside a
// sequence that is valid so far.
inline int decodeOne(const unsigned char *p, qsizetype size, qsizetype i, char16_t *out, int &written)
{
    const unsigned c = p[i];
    written = 1;
    if (c < 0x80) {
        *out = char16_t(c);
        return 1;
    }
    int extra;
    unsigned cp;
    // Narrowing this range refuses overlong forms, surrogates and values above U+10FFFF at the
    // second byte, so a sequence that is held for more input can still become valid. E0 80 fails
    // at once, because 0x80 is below 0xA0.
    unsigned lo = 0x80, hi = 0xBF; // the range of the second byte
    // C0 and C1 could only start overlong forms, and F5 and up would pass U+10FFFF. They drop to
    // the last branch with the stray continuation bytes and become single Windows-1252 characters.
    if (c >= 0xC2 && c <= 0xDF) {
        extra = 1; cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
        extra = 2; cp = c & 0x0F;
        if (c == 0xE0) lo = 0xA0;
        if (c == 0xED) hi = 0x9F; // no surrogates
    } else if (c >= 0xF0 && c <= 0xF4) {
        extra = 3; cp = c & 0x07;
        if (c == 0xF0) lo = 0x90;
        if (c == 0xF4) hi = 0x8F;
    } else {
        *out = Windows1252Char(static_cast<unsigned char>(c));
        return 1;
    }
    for (int k = 1; k <= extra; ++k) {
        // The bytes are checked in order, so 0 is returned only when every byte present fits. E2
        // 41 is settled without waiting for a third byte.
        if (i + k >= size)
            return 0;
        const unsigned cc = p[i + k];
        const bool fits = k == 1 ? cc >= lo && cc <= hi : (cc & 0xC0) == 0x80;
        if (!fits) {
            *out = Windows1252Char(static_cast<unsigned char>(c));
            // Only the lead byte is used up, and the bytes after it are decoded afresh: E2 41
            // gives U+00E2 and then the letter A.
            return 1;
        }
        cp = cp << 6 | (cc & 0x3F);
    }
    if (cp >= 0x10000) {
        out[0] = QChar::highSurrogate(cp);
        out[1] = QChar::lowSurrogate(cp);
        written = 2;
    } else {
        *out = char16_t(cp);
    }
    return extra + 1;
}

} // namespace

qsizetype Utf8StreamDecoder::Add(const char *data, qsizetype size, char16_t *out)
{
    const auto *p = reinterpret_cast<const unsigned char *>(data);
    char16_t *const begin = out;
    qsizetype i = 0;
    int written = 0;
    if (FHeldCount > 0) {
        // The held bytes and enough of the new ones to end any sequence they start.
        unsigned char joined[8];
        // A sequence has at most four bytes and is held only while incomplete, so held is 3 at
        // most and joined has room for at least five new bytes.
        const int held = FHeldCount;
        std::memcpy(joined, FHeld, held);
        const int taken = int(std::min<qsizetype>(size, qsizetype(sizeof joined) - held));
        std::memcpy(joined + held, p, taken);
        FHeldCount = 0;
        int j = 0;
        // The held bytes may fall apart into several characters. With E2 82 held and 41 arriving,
        // E2 and 82 come out as two Windows-1252 characters, and 41 is left to the main loop.
        while (j < held) {
            const int used = decodeOne(joined, held + taken, j, out, written);
            if (used == 0) { // all of the new bytes are in joined
                // A sequence starting among the held bytes begins at index 2 at the latest and
                // ends by index 5, so joined runs out only when the new bytes did, never because
                // of its own size.
                FHeldCount = held + taken - j;
                std::memcpy(FHeld, joined + j, FHeldCount);
                return out - begin;
            }
            out += written;
            j += used;
        }
        // j counts from the start of joined, so this is the number of new bytes already used: with
        // E2 82 held and AC 41 arriving, j ends at 3 and decoding goes on at i = 1.
        i = j - held;
    }
    while (i < size) {
        if (p[i] < 0x80) {
            *out++ = p[i++];
            continue;
        }
        const int used = decodeOne(p, size, i, out, written);
        if (used == 0) {
            // The bytes from i on are the valid start of a sequence, three at most, and wait for
            // the next Add or for Finish.
            FHeldCount = int(size - i);
            std::memcpy(FHeld, p + i, FHeldCount);
            break;
        }
        out += written;
        i += used;
    }
    return out - begin;
}

void Utf8StreamDecoder::Add(const char *data, qsizetype size, QString &out)
{
    const qsizetype at = out.size();
    // Each byte, held ones included, makes at most one unit, so this is room enough; the second
    // resize cuts off what was not written. The data pointer must be taken after this call, which
    // may move the text.
    out.resize(at + MaxUnits(size));
    const qsizetype n = Add(data, size, reinterpret_cast<char16_t *>(out.data()) + at);
    out.resize(at + n);
}

qsizetype Utf8StreamDecoder::Finish(char16_t *out)
{
    // Each held byte becomes a character of its own, since the sequence it began will not be
    // completed. Clearing the count below leaves the decoder ready for another stream.
    for (int k = 0; k < FHeldCount; ++k)
        out[k] = Windows1252Char(FHeld[k]);
    const int n = FHeldCount;
    FHeldCount = 0;
    return n;
}

void Utf8StreamDecoder::Finish(QString &out)
{
    char16_t units[4];
    const qsizetype n = Finish(units);
    out.append(QStringView(units, n));
}

// The callers in this file pass only bytes that IsValidUtf8 has accepted, so no replacement
// character can take the place of a bad byte, and the text encodes back to the same bytes.
QString DecodeUtf8(const char *data, qsizetype size)
{
    // QString::fromUtf8 drops a leading U+FEFF: after a BOM that would lose a
    // second one, and inside a settings value its first character.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless
                                                     | QStringDecoder::Flag::ConvertInitialBom);
    return decoder.decode(QByteArrayView(data, size));
}

DecodedText DecodeText(const QByteArray &bytes)
{
    DecodedText r;
    // The BOM counts only when the rest is valid UTF-8. Otherwise its three bytes stay in the text
    // as Windows-1252 characters and bom stays false, so that encoding the text gives them back.
    if (startsWith(bytes, {0xEF, 0xBB, 0xBF})
        && IsValidUtf8(bytes.constData() + 3, bytes.size() - 3)) {
        r.text = DecodeUtf8(bytes.constData() + 3, bytes.size() - 3);
        r.encoding = TextEncoding::Utf8;
        r.bom = true;
        return r;
    }
    // An odd byte count cannot be UTF-16; such a file falls through so its bytes survive.
    if (bytes.size() % 2 == 0) {
        // A file holding nothing but this BOM decodes to an empty text with bom set, which keeps
        // the two bytes when it is encoded again.
        if (startsWith(bytes, {0xFF, 0xFE})) {
            r.text = decodeUtf16(bytes.constData() + 2, bytes.size() - 2, false);
            r.encoding = TextEncoding::Utf16LE;
            r.bom = true;
            return r;
        }
        if (startsWith(bytes, {0xFE, 0xFF})) {
            r.text = decodeUtf16(bytes.constData() + 2, bytes.size() - 2, true);
            r.encoding = TextEncoding::Utf16BE;
            r.bom = true;
            return r;
        }
    }
    if (IsValidUtf8(bytes.constData(), bytes.size())) {
        r.text = DecodeUtf8(bytes.constData(), bytes.size());
        r.encoding = TextEncoding::Utf8;
        return r;
    }
    r.text = decodeWindows1252(bytes);
    r.encoding = TextEncoding::Windows1252;
    return r;
}

EncodedText EncodeText(const QString &text, TextEncoding encoding, bool bom)
{
    // Each form measures first and then writes through a raw pointer: appending
    // byte by byte costs several times the memory traffic on large documents.
    EncodedText r;
    const char16_t *s = reinterpret_cast<const char16_t *>(text.constData());
    const qsizetype n = text.size();
    switch (encoding) {
    case TextEncoding::Utf8: {
        auto isHigh = [](char16_t u) { return u >= 0xD800 && u <= 0xDBFF; };
        auto isLow = [](char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; };
        qsizetype size = bom ? 3 : 0;
        // This loop and the writing loop below must sort the units alike, because the writing does
        // not check for room. An unpaired surrogate is recorded here and skipped there, and takes
        // no bytes in either.
        for (qsizetype i = 0; i < n; ++i) {
            const char16_t u = s[i];
            if (u < 0x80) {
                ++size;
            } else if (u < 0x800) {
                size += 2;
            } else if (isHigh(u) && i + 1 < n && isLow(s[i + 1])) {
                size += 4;
                ++i;
            } else if (isHigh(u) || isLow(u)) {
                r.unencodable.append(i);
            } else {
                size += 3;
            }
        }
        r.bytes.resize(size);
        char *out = r.bytes.data();
        if (bom) {
            *out++ = char(0xEF);
            *out++ = char(0xBB);
            *out++ = char(0xBF);
        }
        for (qsizetype i = 0; i < n; ++i) {
            char32_t cp = s[i];
            if (cp < 0x80) {
                *out++ = char(cp);
                continue;
            }
            if (isHigh(char16_t(cp)) && i + 1 < n && isLow(s[i + 1])) {
                // Each half carries ten bits: D83D DE00 gives 0x10000 + 0xF400 + 0x200, which is
                // U+1F600.
                cp = 0x10000 + ((cp - 0xD800) << 10) + (s[i + 1] - 0xDC00);
                ++i;
            } else if (cp >= 0xD800 && cp <= 0xDFFF) {
                continue;
            }
            if (cp < 0x800) {
                *out++ = char(0xC0 | cp >> 6);
                *out++ = char(0x80 | (cp & 0x3F));
            } else if (cp < 0x10000) {
                *out++ = char(0xE0 | cp >> 12);
                *out++ = char(0x80 | (cp >> 6 & 0x3F));
                *out++ = char(0x80 | (cp & 0x3F));
            } else {
                *out++ = char(0xF0 | cp >> 18);
                *out++ = char(0x80 | (cp >> 12 & 0x3F));
                *out++ = char(0x80 | (cp >> 6 & 0x3F));
                *out++ = char(0x80 | (cp & 0x3F));
            }
        }
        break;
    }
    case TextEncoding::Utf16LE:
    case TextEncoding::Utf16BE: {
        const bool be = encoding == TextEncoding::Utf16BE;
        // Two bytes for each unit and for the BOM is the exact size, so nothing is cut off
        // afterwards.
        r.bytes.resize(2 * (n + (bom ? 1 : 0)));
        char *out = r.bytes.data();
        auto put = [&](char16_t u) {
            if (be) {
                *out++ = char(u >> 8);
                *out++ = char(u & 0xFF);
            } else {
                *out++ = char(u & 0xFF);
                *out++ = char(u >> 8);
            }
        };
        if (bom)
            put(0xFEFF);
        // Unpaired surrogates are written as they are: a UTF-16 file read with
        // them gives them back unchanged.
        for (qsizetype i = 0; i < n; ++i)
            put(s[i]);
        break;
    }
    case TextEncoding::Windows1252: {
        // One byte per unit is the upper limit; the truncate below gives back the room of
        // characters that have no byte.
        r.bytes.resize(n);
        char *out = r.bytes.data();
        for (qsizetype i = 0; i < n; ++i) {
            const int b = s[i] < 0x80 ? int(s[i]) : Windows1252Byte(s[i]);
            if (b < 0)
                r.unencodable.append(i);
            else
                *out++ = char(b);
        }
        r.bytes.truncate(out - r.bytes.constData());
        break;
    }
    }
    return r;
}

// The BOM is only marked as due here, as there is no output yet; the first Add or, failing that,
// Finish writes it.
PieceEncoder::PieceEncoder(TextEncoding encoding, bool bom, CrForm cr)
    : FEncoding(encoding), FCr(cr), FBomDue(bom)
{
}

char *PieceEncoder::writeBom(char *out)
{
    // Cleared for Windows-1252 too, which has no BOM and writes nothing.
    FBomDue = false;
    switch (FEncoding) {
    case TextEncoding::Utf8:
        *out++ = char(0xEF);
        *out++ = char(0xBB);
        *out++ = char(0xBF);
        break;
    case TextEncoding::Utf16LE:
        *out++ = char(0xFF);
        *out++ = char(0xFE);
        break;
    case TextEncoding::Utf16BE:
        *out++ = char(0xFE);
        *out++ = char(0xFF);
        break;
    case TextEncoding::Windows1252:
        break;
    }
    return out;
}

char *PieceEncoder::Add(QStringView piece, char *out)
{
    // This stands before the test for an empty piece, so an empty first piece still puts out the
    // BOM.
    if (FBomDue)
        out = writeBom(out);
    const char16_t *s = piece.utf16();
    const qsizetype n = piece.size();
    if (n == 0)
        return out;
    switch (FEncoding) {
    case TextEncoding::Utf8: return addUtf8(s, n, out);
    case TextEncoding::Utf16LE:
    case TextEncoding::Utf16BE: return addUtf16(s, n, out);
    case TextEncoding::Windows1252: return addWindows1252(s, n, out);
    }
    return out;
}

char *PieceEncoder::Finish(char *out)
{
    // Still due when Add was never called: an empty text in UTF-8 with a BOM gives EF BB BF, as
    // EncodeText does.
    if (FBomDue)
        out = writeBom(out);
    // No partner can follow any more. FPosition already counts the held surrogate, so its offset
    // is one less.
    if (FHeldHigh) {
        FUnencodable.append(FPosition - 1);
        FHeldHigh = 0;
    }
    return out;
}

char *PieceEncoder::addUtf8(const char16_t *s, qsizetype n, char *out)
{
    // Offsets are base + i + extra, which counts characters as written. In a first piece with one
    // CR written as CR LF, a lone surrogate at index 2 after it gets offset 3.
    const qsizetype base = FPosition;
    qsizetype extra = 0; // LFs added after CRs so far
    qsizetype i = 0;
    if (FHeldHigh) {
        // A low surrogate completes the pair and is used up by setting i to 1. With any other unit
        // the held one is reported, and s[0] is then handled as usual by the loop.
        if (isLowSurrogate(s[0])) {
            out = putUtf8(0x10000 + ((char32_t(FHeldHigh) - 0xD800) << 10) + (s[0] - 0xDC00), out);
            i = 1;
        } else {
            FUnencodable.append(base - 1);
        }
        FHeldHigh = 0;
    }
    const bool convertCr = FCr != CrForm::Keep;
    while (i < n) {
        // CRs stop the run only when they have to be converted; with Keep they go through the
        // block copy like other ASCII.
        const qsizetype run = copyAsciiRun(s + i, n - i, out, convertCr);
        i += run;
        out += run;
        if (i == n)
            break;
        const char16_t u = s[i];
        if (u < 0x80) {
            // ASCII also arrives here one unit at a time when it is too short for a block or
            // shares a block with a unit that stopped the run.
            if (u != kCR || !convertCr) {
                *out++ = char(u);
            } else if (FCr == CrForm::Lf) {
                *out++ = char(kLF);
            } else {
                const bool lfFirst = FCr == CrForm::LfCr;
                *out++ = char(lfFirst ? kLF : kCR);
                *out++ = char(lfFirst ? kCR : kLF);
                ++extra;
            }
        } else if (isHighSurrogate(u)) {
            if (i + 1 == n) {
                // Neither written nor reported yet, but n counts it, so the next piece finds its
                // offset at base - 1.
                FHeldHigh = u; // its partner may open the next piece
            } else if (isLowSurrogate(s[i + 1])) {
                out = putUtf8(0x10000 + ((char32_t(u) - 0xD800) << 10) + (s[i + 1] - 0xDC00), out);
                ++i;
            } else {
                FUnencodable.append(base + i + extra);
            }
        } else if (isLowSurrogate(u)) {
            FUnencodable.append(base + i + extra);
        } else {
            out = putUtf8(u, out);
        }
        ++i;
    }
    FPosition = base + n + extra;
    return out;
}

// A pair split between pieces needs no holding here: its halves are written one after the other
// anyway, so FHeldHigh stays 0 and no offset is recorded.
char *PieceEncoder::addUtf16(const char16_t *s, qsizetype n, char *out)
{
    // Unpaired surrogates are written as they are, as EncodeText writes them.
    const bool be = FEncoding == TextEncoding::Utf16BE;
    auto put = [&](char16_t u) {
        if (be) {
            *out++ = char(u >> 8);
            *out++ = char(u & 0xFF);
        } else {
            *out++ = char(u & 0xFF);
            *out++ = char(u >> 8);
        }
    };
    qsizetype extra = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = s[i];
        // The test looks at whole units, so a character such as U+0D41, which has a 0D byte, is
        // left alone.
        if (u != kCR || FCr == CrForm::Keep) {
            put(u);
        } else if (FCr == CrForm::Lf) {
            put(kLF);
        } else {
            const bool lfFirst = FCr == CrForm::LfCr;
            put(lfFirst ? kLF : kCR);
            put(lfFirst ? kCR : kLF);
            ++extra;
        }
    }
    FPosition += n + extra;
    return out;
}

// Surrogates have no byte in Windows-1252, so nothing waits for the next piece, and a pair is
// reported as two offsets, as EncodeText reports it.
char *PieceEncoder::addWindows1252(const char16_t *s, qsizetype n, char *out)
{
    const qsizetype base = FPosition;
    qsizetype extra = 0;
    const bool convertCr = FCr != CrForm::Keep;
    for (qsizetype i = 0; i < n; ++i) {
        const qsizetype run = copyAsciiRun(s + i, n - i, out, convertCr);
        i += run;
        out += run;
        if (i == n)
            break;
        const char16_t u = s[i];
        if (u == kCR && convertCr) {
            // Both two-character forms share the LF in the middle and differ in the side on which
            // the CR goes. Each adds one to extra, while Lf swaps one character for one and leaves
            // the offsets as they are.
            if (FCr == CrForm::CrLf) {
                *out++ = char(kCR);
                ++extra;
            }
            *out++ = char(kLF);
            if (FCr == CrForm::LfCr) {
                *out++ = char(kCR);
                ++extra;
            }
            continue;
        }
        const int b = u < 0x80 ? int(u) : Windows1252Byte(u);
        if (b < 0)
            FUnencodable.append(base + i + extra);
        else
            *out++ = char(b);
    }
    FPosition = base + n + extra;
    return out;
}

QString EncodingName(TextEncoding encoding)
{
    switch (encoding) {
    case TextEncoding::Utf8: return QStringLiteral("UTF-8");
    case TextEncoding::Utf16LE: return QStringLiteral("UTF-16LE");
    case TextEncoding::Utf16BE: return QStringLiteral("UTF-16BE");
    case TextEncoding::Windows1252: return QStringLiteral("Windows-1252");
    }
    return {};
}

QStringList SplitTextLines(QStringView text)
{
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != u'\r' && text[i] != u'\n')
            continue;
        lines << text.mid(start, i - start).toString();
        // Skipping the LF makes CR LF a single line end. LF CR still counts as two, so a text with
        // LF CR between a and b gives an empty line between them.
        if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    if (start < text.size())
        lines << text.mid(start).toString();
    return lines;
}

QStringList DecodeLineFile(const QByteArray &bytes)
{
    // UTF-16 has to be decoded before it is split, because a 0A or 0D byte may be half of another
    // character, such as U+0A41.
    if (bytes.size() % 2 == 0 && (startsWith(bytes, {0xFF, 0xFE}) || startsWith(bytes, {0xFE, 0xFF})))
        return SplitTextLines(DecodeText(bytes).text);
    QStringList lines;
    // Unlike in DecodeText, the BOM is dropped without a look at the rest, since each line is
    // judged on its own.
    const qsizetype from = startsWith(bytes, {0xEF, 0xBB, 0xBF}) ? 3 : 0;
    const char *data = bytes.constData();
    const auto decodeLine = [&](qsizetype start, qsizetype end) {
        // A line that is not valid UTF-8 affects only itself: a lone E9 reads as U+00E9 in one
        // line, while C3 A9 gives the same character in the next.
        if (IsValidUtf8(data + start, end - start))
            return DecodeUtf8(data + start, end - start);
        QString line(end - start, Qt::Uninitialized);
        char16_t *out = reinterpret_cast<char16_t *>(line.data());
        for (qsizetype i = start; i < end; ++i)
            *out++ = Windows1252Char(static_cast<unsigned char>(data[i]));
        return line;
    };
    qsizetype start = from;
    // Splitting the bytes before decoding cannot cut a character in two, because UTF-8 has no byte
    // below 0x80 inside a longer sequence and Windows-1252 uses one byte for each character.
    for (qsizetype i = from; i < bytes.size(); ++i) {
        if (data[i] != '\r' && data[i] != '\n')
            continue;
        lines << decodeLine(start, i);
        if (data[i] == '\r' && i + 1 < bytes.size() && data[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    if (start < bytes.size())
        lines << decodeLine(start, bytes.size());
    return lines;
}

} // namespace orv
