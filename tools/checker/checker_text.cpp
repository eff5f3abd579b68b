/*
 * Tells what encoding bytes are in and converts them, with Utf8SequenceLength as the one judge of
 * well-formed UTF-8 under IsUtf8, PageEncoding and AppendAsUtf8. PageMarkup takes the encoding as
 * an argument and does not look for it itself. AppendAsUtf8 works piece by piece and keeps no
 * state, so its caller has to put the bytes it left in front of the next piece.
 */
#include "tools/checker/checker_text.h"

#include "platform/windows1252.h"

namespace orv {

namespace {

bool startsWith(std::string_view bytes, std::string_view prefix)
{
    return bytes.substr(0, prefix.size()) == prefix;
}

} // namespace

int Utf8SequenceLength(std::string_view bytes)
{
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(bytes[i]); };
    const unsigned c = byte(0);
    if (c < 0x80)
        return 1;
    int extra;
    unsigned lo = 0x80, hi = 0xBF; // the range of the second byte: no overlong form, surrogate or value past U+10FFFF
    // C0 and C1 could only begin overlong forms, and F5 upward only values past U+10FFFF, so they
    // give 0 like a stray continuation byte.
    if (c >= 0xC2 && c <= 0xDF) {
        extra = 1;
    } else if (c >= 0xE0 && c <= 0xEF) {
        extra = 2;
        if (c == 0xE0)
            lo = 0xA0;
        if (c == 0xED)
            hi = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        extra = 3;
        if (c == 0xF0)
            lo = 0x90;
        if (c == 0xF4)
            hi = 0x8F;
    } else {
        return 0;
    }
    for (int k = 1; k <= extra; ++k) {
        // Tested byte by byte, so a wrong byte outranks a short end: E2 82 gives -1, E2 41 gives
        // 0.
        if (size_t(k) >= bytes.size())
            return -1;
        const unsigned cc = byte(size_t(k));
        if (k == 1 ? cc < lo || cc > hi : (cc & 0xC0) != 0x80)
            return 0;
    }
    return extra + 1;
}

bool IsUtf8(std::string_view bytes)
{
    for (size_t i = 0; i < bytes.size();) {
        const int n = Utf8SequenceLength(bytes.substr(i));
        // A sequence cut off at the end also makes the whole not UTF-8.
        if (n <= 0)
            return false;
        i += size_t(n);
    }
    return true;
}

TPageEncoding PageEncoding(std::string_view bytes)
{
    if (startsWith(bytes, "\xEF\xBB\xBF") && IsUtf8(bytes.substr(3)))
        return TPageEncoding::Utf8;
    if (bytes.size() % 2 == 0) {
        if (startsWith(bytes, "\xFF\xFE"))
            return TPageEncoding::Utf16LE;
        if (startsWith(bytes, "\xFE\xFF"))
            return TPageEncoding::Utf16BE;
    }
    return IsUtf8(bytes) ? TPageEncoding::Utf8 : TPageEncoding::Windows1252;
}

std::string PageMarkup(std::string bytes, TPageEncoding encoding)
{
    if (encoding != TPageEncoding::Utf16LE && encoding != TPageEncoding::Utf16BE)
        return bytes;
    const size_t low = encoding == TPageEncoding::Utf16LE ? 0 : 1;
    std::string markup;
    markup.reserve(bytes.size() / 2);
    for (size_t at = 2; at + 1 < bytes.size(); at += 2) {
        const auto lowByte = static_cast<unsigned char>(bytes[at + low]);
        const auto highByte = static_cast<unsigned char>(bytes[at + 1 - low]);
        // Both halves count: in little endian 3C 00 gives "<", while 3C 01, another character with
        // the same low byte, gives 0x80.
        markup += highByte == 0 && lowByte < 0x80 ? char(lowByte) : '\x80';
    }
    return markup;
}

void AppendWindows1252(unsigned char byte, std::string &out)
{
    // The table covers 0x80 to 0x9F only; other bytes are their own code point, so 0xE9 gives C3
    // A9.
    const char16_t ch = byte >= 0x80 && byte <= 0x9F ? Windows1252HighControls[byte - 0x80] : byte;
    if (ch < 0x80) {
        out += char(ch);
    } else if (ch < 0x800) {
        out += char(0xC0 | ch >> 6);
        out += char(0x80 | (ch & 0x3F));
    } else {
        out += char(0xE0 | ch >> 12);
        out += char(0x80 | (ch >> 6 & 0x3F));
        out += char(0x80 | (ch & 0x3F));
    }
}

size_t AppendAsUtf8(std::string_view bytes, bool final, std::string &out)
{
    out.reserve(out.size() + bytes.size());
    for (size_t i = 0; i < bytes.size();) {
        const int n = Utf8SequenceLength(bytes.substr(i));
        if (n < 0 && !final)
            return bytes.size() - i;
        if (n > 0) {
            out.append(bytes.substr(i, size_t(n)));
            i += size_t(n);
        } else {
            // Only one byte is used up, so that a good sequence right after it is still found: E9
            // 41 becomes C3 A9 41. When final, a cut-off sequence ends here too.
            AppendWindows1252(static_cast<unsigned char>(bytes[i]), out);
            ++i;
        }
    }
    return 0;
}

} // namespace orv
