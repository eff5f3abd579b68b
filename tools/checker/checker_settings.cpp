/*
 * Looks up one key of a settings file in two separate steps: ReadSettingsBytes turns a path into
 * bytes, and ReadSettingsValue searches those bytes. The search settles the encoding first,
 * because names are compared on the bytes while valueText has to know how to turn a value into
 * UTF-8. It then walks the lines in order, tracking whether the section asked for is open, and
 * stops at the first matching key. Nothing is kept between calls, so a caller can read the file
 * once and look up several keys.
 */
#include "tools/checker/checker_settings.h"

#include "tools/checker/checker_text.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orv {

namespace {

constexpr size_t kMaxValueLength = 2047; // in UTF-16 characters, as the program cuts values

bool isBlank(char c) { return c == ' ' || c == '\t'; }

char lowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? char(c + 32) : c; }

std::string_view trimBlanks(std::string_view s)
{
    while (!s.empty() && isBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

bool sameName(std::string_view text, std::string_view asciiName)
{
    if (text.size() != asciiName.size())
        return false;
    for (size_t i = 0; i < text.size(); ++i)
        if (static_cast<unsigned char>(text[i]) >= 0x80 || lowerAscii(text[i]) != lowerAscii(asciiName[i]))
            return false;
    return true;
}

// cp must be no surrogate and at most 0x10FFFF, which utf8FromUtf16 ensures. The shifts bind
// tighter than "|": 0x20AC gives E2 82 AC.
void appendCodePoint(char32_t cp, std::string &out)
{
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | cp >> 6);
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | cp >> 12);
        out += char(0x80 | (cp >> 6 & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | cp >> 18);
        out += char(0x80 | (cp >> 12 & 0x3F));
        out += char(0x80 | (cp >> 6 & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

// UTF-16 after its BOM as UTF-8; an unpaired surrogate becomes "?".
std::string utf8FromUtf16(std::string_view bytes, bool bigEndian)
{
    const auto unit = [&](size_t i) {
        // Through unsigned char, since a plain char may be signed and a byte such as 0xE9 would
        // then spread its sign over the other half.
        const unsigned a = static_cast<unsigned char>(bytes[2 * i]), b = static_cast<unsigned char>(bytes[2 * i + 1]);
        return char16_t(bigEndian ? (a << 8 | b) : (b << 8 | a));
    };
    const size_t n = bytes.size() / 2;
    std::string out;
    out.reserve(bytes.size());
    for (size_t i = 0; i < n; ++i) {
        const char16_t u = unit(i);
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < n && unit(i + 1) >= 0xDC00 && unit(i + 1) <= 0xDFFF) {
            // D83D DE00, for example, gives 0x10000 + 0xF400 + 0x200 = 0x1F600. The extra step of
            // i below passes the low half.
            appendCodePoint(0x10000 + ((char32_t(u) - 0xD800) << 10) + (unit(i + 1) - 0xDC00), out);
            ++i;
        } else if (u >= 0xD800 && u <= 0xDFFF) {
            out += '?';
        } else {
            appendCodePoint(u, out);
        }
    }
    return out;
}

// The value's characters in UTF-8, cut after kMaxValueLength UTF-16 characters
// (a pair that does not fit whole is left out).
std::string valueText(std::string_view raw, bool utf8)
{
    std::string text;
    if (utf8) {
        text = raw;
    } else {
        for (const char c : raw)
            AppendWindows1252(static_cast<unsigned char>(c), text);
    }
    // The text is valid UTF-8: each lead byte gives its character's length.
    size_t units = 0, end = 0;
    // end moves only past whole characters that fit. After 2046 ASCII characters a four-byte one
    // would make 2048 units, so the loop stops and the text keeps 2046.
    while (end < text.size()) {
        const unsigned lead = static_cast<unsigned char>(text[end]);
        const size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        units += length == 4 ? 2 : 1;
        if (units > kMaxValueLength)
            break;
        end += length;
    }
    text.resize(end);
    return text;
}

} // namespace

std::string ReadSettingsBytes(const std::string &path)
{
    struct stat st;
    // As much as the program reads of its own settings.
    constexpr size_t kSettingsLimit = size_t(64) << 20;
    // Checked before the open, because opening a device or FIFO can itself have effects or block.
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= 0 || size_t(st.st_size) > kSettingsLimit)
        return {};
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return {};
    std::string bytes;
    // The path may name something else by now, so the opened file is checked again; O_NONBLOCK
    // keeps the open from waiting on a FIFO.
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    char buffer[65536];
    while (ok) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        bytes.append(buffer, size_t(n));
        // The file can grow while it is read, so the limit holds for the bytes received too. Past
        // it, or on a read error, the result is empty rather than a part of the file.
        ok = bytes.size() <= kSettingsLimit;
    }
    ::close(fd);
    return ok ? bytes : std::string();
}

std::optional<std::string> ReadSettingsValue(std::string_view fileBytes, std::string_view section,
                                             std::string_view key)
{
    std::string converted;
    std::string_view text = fileBytes;
    bool utf8;
    if (text.substr(0, 3) == "\xEF\xBB\xBF") {
        text.remove_prefix(3);
        utf8 = IsUtf8(text);
    } else if (text.size() % 2 == 0 && (text.substr(0, 2) == "\xFF\xFE" || text.substr(0, 2) == "\xFE\xFF")) {
        // The byte order is taken from text before text is pointed at converted, which is declared
        // outside the branches because the view needs it until the return.
        converted = utf8FromUtf16(text.substr(2), text[0] == '\xFE');
        text = converted;
        utf8 = true;
    } else {
        utf8 = IsUtf8(text);
    }

    // Keys above the first section header match nothing.
    bool inSection = false;
    for (size_t pos = 0; pos < text.size();) {
        // CR LF, LF and a lone CR each end a line.
        size_t end = text.find_first_of("\r\n", pos);
        size_t next;
        if (end == std::string_view::npos) {
            end = next = text.size();
        } else {
            next = end + (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1);
        }
        const std::string_view line = trimBlanks(text.substr(pos, end - pos));
        pos = next;
        if (line.empty() || line.front() == ';')
            continue;
        if (line.front() == '[') {
            const size_t close = line.find(']');
            // A header without "]" leaves the current section as it was; whatever follows the "]"
            // is ignored.
            if (close != std::string_view::npos)
                inSection = sameName(trimBlanks(line.substr(1, close - 1)), section);
            continue;
        }
        // The first "=" splits the line, so a value may itself contain "=" or ";".
        const size_t eq = line.find('=');
        if (!inSection || eq == std::string_view::npos || !sameName(trimBlanks(line.substr(0, eq)), key))
            continue;
        std::string_view value = trimBlanks(line.substr(eq + 1));
        // The size test keeps a lone quote from counting as both ends. Blanks inside the quotes
        // stay, and "" gives an empty value, not nullopt.
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
            value = value.substr(1, value.size() - 2);
        return valueText(value, utf8);
    }
    return std::nullopt;
}

} // namespace orv
