/*
 * Holds the checker's text functions, which work on std::string bytes, to the program's Qt-based
 * codec. The same bytes go through both, and asPageEncoding turns the codec's verdict into the
 * checker's enum so that the two can be compared. Tables cover byte order marks, cut characters
 * and UTF-16 markup; loops then cover short byte sequences and the single bytes of Windows-1252.
 */
#include "tools/checker/checker_text.h"

#include "platform/text_codec.h"

#include <gtest/gtest.h>

using namespace orv;

namespace {

// The switch has no default, so a compiler can warn when TextEncoding gains a value; Windows1252
// leaves the switch and takes the final return.
TPageEncoding asPageEncoding(TextEncoding encoding)
{
    switch (encoding) {
    case TextEncoding::Utf8:
        return TPageEncoding::Utf8;
    case TextEncoding::Utf16LE:
        return TPageEncoding::Utf16LE;
    case TextEncoding::Utf16BE:
        return TPageEncoding::Utf16BE;
    case TextEncoding::Windows1252:
        break;
    }
    return TPageEncoding::Windows1252;
}

// Makes bytes that do not print readable when a comparison fails.
std::string hex(const std::string &bytes)
{
    return QByteArray::fromStdString(bytes).toHex(' ').toStdString();
}

// The checker picks tidy's input encoding from what the program would load the page as.
TEST(CheckerText, APageReadsInTheEncodingTheProgramLoadsItIn)
{
    // Rows with NUL bytes give their length, as the literal alone would end at the first one. Five
    // bytes with a UTF-16 mark leave half a unit over, and the page then counts as Windows-1252.
    const struct {
        const char *row;
        std::string bytes;
        TPageEncoding expected;
    } cases[] = {
        {"empty", "", TPageEncoding::Utf8},
        {"plain ASCII", "<p>text</p>\n", TPageEncoding::Utf8},
        {"UTF-8", "<p>caf\xc3\xa9</p>", TPageEncoding::Utf8},
        {"UTF-8 with BOM", "\xef\xbb\xbf<p>caf\xc3\xa9</p>", TPageEncoding::Utf8},
        {"UTF-8 BOM before Latin-1", "\xef\xbb\xbf<p>caf\xe9</p>", TPageEncoding::Windows1252},
        {"Latin-1", "<p>caf\xe9</p>", TPageEncoding::Windows1252},
        {"UTF-8 cut inside its last character", "caf\xc3", TPageEncoding::Windows1252},
        {"UTF-16LE with BOM", std::string("\xff\xfe<\0p\0", 6), TPageEncoding::Utf16LE},
        {"UTF-16BE with BOM", std::string("\xfe\xff\0<\0p", 6), TPageEncoding::Utf16BE},
        {"a UTF-16 BOM and an odd byte count", std::string("\xff\xfe<\0p", 5), TPageEncoding::Windows1252},
        {"a BOM alone", "\xfe\xff", TPageEncoding::Utf16BE},
        {"NUL bytes without BOM", std::string("<\0p\0", 4), TPageEncoding::Utf8},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(PageEncoding(c.bytes), c.expected) << c.row;
        EXPECT_EQ(PageEncoding(c.bytes), asPageEncoding(DecodeText(QByteArray::fromStdString(c.bytes)).encoding))
            << c.row;
    }
}

// An ASCII character in UTF-16 becomes its one byte, and the other units here become the byte 80.
// The unit 013c has 3c, the code of <, as its low byte, and 0a0a is made of two line feed codes,
// yet both come out as 80 and cannot be taken for a tag or a line end.
TEST(CheckerText, AUtf16PageIsScannedAsItsCharacters)
{
    const struct {
        const char *row;
        std::string bytes;
        std::string markup;
    } cases[] = {
        {"UTF-8 stays as it is", "<p>caf\xc3\xa9</p>\r\n", "<p>caf\xc3\xa9</p>\r\n"},
        {"Windows-1252 stays as it is", "<p>caf\xe9</p>", "<p>caf\xe9</p>"},
        {"UTF-16LE", std::string("\xff\xfe<\0p\0\xe9\0<\x01\r\0\n\0", 14), "<p\x80\x80\r\n"},
        {"UTF-16BE", std::string("\xfe\xff\0<\0p\x01<\0\r\x0a\x0a", 12), "<p\x80\r\x80"},
        {"a BOM alone", "\xfe\xff", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(hex(PageMarkup(c.bytes, PageEncoding(c.bytes))), hex(c.markup)) << c.row;
}

// Every short sequence of bytes that matter to UTF-8 (leads, followers at the
// edges of their ranges, BOM bytes): the verdict is the program's.
TEST(CheckerText, TheUtf8VerdictIsThePrograms)
{
    const unsigned char some[] = {0x00, 0x41, 0x80, 0x8f, 0x90, 0x9f, 0xa0, 0xbb, 0xbf, 0xc0, 0xc1, 0xc2,
                                  0xdf, 0xe0, 0xed, 0xef, 0xf0, 0xf4, 0xf5, 0xf8, 0xfe, 0xff};
    // 22 values in four places make 234256 rounds of two strings, so 468512 checks; the count at
    // the end shows that the loops really ran.
    int checked = 0;
    for (unsigned char a : some)
        for (unsigned char b : some)
            for (unsigned char c : some)
                for (unsigned char d : some) {
                    // The three-byte string leaves d out, so it also tries sequences that end one
                    // byte early.
                    for (const std::string &bytes :
                         {std::string{char(a), char(b), char(c), char(d)}, std::string{char(a), char(b), char(c)}}) {
                        const QByteArray q = QByteArray::fromStdString(bytes);
                        ASSERT_EQ(IsUtf8(bytes), IsValidUtf8(q.constData(), q.size())) << hex(bytes);
                        ASSERT_EQ(PageEncoding(bytes), asPageEncoding(DecodeText(q).encoding)) << hex(bytes);
                        ++checked;
                    }
                }
    EXPECT_GT(checked, 200000);
}

// All 256 byte values are tried and compared as UTF-8: 80, for one, has to give the euro sign's
// three bytes, e2 82 ac.
TEST(CheckerText, OtherBytesDecodeAsWindows1252)
{
    for (int byte = 0; byte < 256; ++byte) {
        std::string got;
        AppendWindows1252(static_cast<unsigned char>(byte), got);
        EXPECT_EQ(got, QString(QChar(Windows1252Char(static_cast<unsigned char>(byte)))).toStdString()) << byte;
    }
}

} // namespace
