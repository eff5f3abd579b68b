// Byte <-> text conversion for user files and the program's own data files.
#include "platform/text_codec.h"

#include <cstdint>
#include <cstring>

namespace orv {

namespace {

// 0x80..0x9F. The five bytes Windows leaves undefined map to the C1 control of
// the same value, so that every byte survives a load and a save.
constexpr char16_t kHighControls[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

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
    QString s(bytes.size(), Qt::Uninitialized);
    char16_t *out = reinterpret_cast<char16_t *>(s.data());
    for (qsizetype i = 0; i < bytes.size(); ++i)
        out[i] = Windows1252Char(static_cast<unsigned char>(bytes[i]));
    return s;
}

} // namespace

char16_t Windows1252Char(unsigned char byte)
{
    if (byte >= 0x80 && byte <= 0x9F)
        return kHighControls[byte - 0x80];
    return byte;
}

int Windows1252Byte(char16_t ch)
{
    if (ch < 0x80 || (ch >= 0xA0 && ch <= 0xFF))
        return ch;
    for (int i = 0; i < 32; ++i)
        if (kHighControls[i] == ch)
            return 0x80 + i;
    return -1;
}

bool IsValidUtf8(const char *data, qsizetype size)
{
    const auto *p = reinterpret_cast<const unsigned char *>(data);
    qsizetype i = 0;
    while (i < size) {
        // Text is mostly ASCII: skip it a word at a time.
        if (i + 8 <= size) {
            std::uint64_t w;
            std::memcpy(&w, p + i, 8);
            if ((w & 0x8080808080808080ull) == 0) {
                i += 8;
                continue;
            }
        }
        unsigned c = p[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        int extra;
        unsigned min;
        unsigned cp;
        if ((c & 0xE0) == 0xC0) {
            extra = 1; min = 0x80; cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2; min = 0x800; cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3; min = 0x10000; cp = c & 0x07;
        } else {
            return false;
        }
        if (size - i <= extra)
            return false;
        for (int k = 1; k <= extra; ++k) {
            unsigned cc = p[i + k];
            if ((cc & 0xC0) != 0x80)
                return false;
            cp = cp << 6 | (cc & 0x3F);
        }
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += extra + 1;
    }
    return true;
}

DecodedText DecodeText(const QByteArray &bytes)
{
    DecodedText r;
    if (startsWith(bytes, {0xEF, 0xBB, 0xBF})
        && IsValidUtf8(bytes.constData() + 3, bytes.size() - 3)) {
        r.text = QString::fromUtf8(bytes.constData() + 3, bytes.size() - 3);
        r.encoding = TextEncoding::Utf8;
        r.bom = true;
        return r;
    }
    // An odd byte count cannot be UTF-16; such a file falls through so its bytes survive.
    if (bytes.size() % 2 == 0) {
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
        r.text = QString::fromUtf8(bytes);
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

} // namespace orv
