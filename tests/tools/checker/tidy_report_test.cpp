/*
 * Checks how tidy's raw report becomes the checker's lines. ReportLine turns one decoded line into
 * the file's name, the line number in brackets, the text and the column, or into nothing when the
 * line is blank. TTidyReport works on the byte stream before that: Add takes a piece and gives the
 * lines completed by it, and Finish gives a last line that had no line feed, so it must be called
 * once the bytes are all in. Bytes that form no valid UTF-8 are read as Windows-1252, and the last
 * test holds this decoding against Utf8StreamDecoder.
 */
#include "tools/checker/tidy_report.h"

#include "platform/text_codec.h"

#include <gtest/gtest.h>

using namespace orv;

namespace {

using Lines = std::vector<std::string>;

// The numbers are copied as text, so 007 stays 007. A line that does not match the whole located
// form is kept unchanged, leading blanks included, after the file's name and a colon.
TEST(TidyReport, EachLineTakesTheCheckersForm)
{
    const std::string file = "/site/my page.htm";
    struct Case {
        const char *tidy;
        const char *expected; // nullptr: nothing reported
    } cases[] = {
        {"line 3 column 4 - Warning: missing </b> before </p>",
         "/site/my page.htm(3): Warning: missing </b> before </p> (column 4)"},
        {"line 120 column 17 - Error: <foo> is not recognized!",
         "/site/my page.htm(120): Error: <foo> is not recognized! (column 17)"},
        // A text that itself holds the located form is not read twice.
        {"line 1 column 1 - Info: line 2 column 3 - x", "/site/my page.htm(1): Info: line 2 column 3 - x (column 1)"},
        {"line 5 column 6 - ", "/site/my page.htm(5):  (column 6)"},
        {"line 007 column 0 - x\x0b\x0c\xc2\x85\xe2\x80\xa8y", "/site/my page.htm(007): x\x0b\x0c\xc2\x85\xe2\x80\xa8y (column 0)"},
        {"This document has errors that must be fixed before",
         "/site/my page.htm: This document has errors that must be fixed before"},
        {"Document: Can't open configuration file \"x\"", "/site/my page.htm: Document: Can't open configuration file \"x\""},
        // Only the whole located form counts: these are other lines.
        {"line 3 - Warning: x", "/site/my page.htm: line 3 - Warning: x"},
        {"  line 3 column 4 - Warning: x", "/site/my page.htm:   line 3 column 4 - Warning: x"},
        {"line x column 4 - Warning: x", "/site/my page.htm: line x column 4 - Warning: x"},
        {"line 3 column 4 -Warning: x", "/site/my page.htm: line 3 column 4 -Warning: x"},
        {"line \xd9\xa1 column 4 - x", "/site/my page.htm: line \xd9\xa1 column 4 - x"}, // an Arabic-Indic digit
        {"Line 3 column 4 - x", "/site/my page.htm: Line 3 column 4 - x"},
        // Blank lines, Unicode spaces included, report nothing; other controls do.
        {"", nullptr},
        {"   \t", nullptr},
        {"\x0b\x0c\r", nullptr},
        {"\xc2\xa0\xc2\x85\xe1\x9a\x80\xe2\x80\x80\xe2\x80\x8a\xe2\x80\xa8\xe2\x80\xa9\xe2\x80\xaf\xe2\x81\x9f\xe3\x80\x80", nullptr},
        {"\x1c", "/site/my page.htm: \x1c"},
        {"\xe2\x80\x8b", "/site/my page.htm: \xe2\x80\x8b"}, // a zero-width space is no white space
        {"\xef\xbb\xbf", "/site/my page.htm: \xef\xbb\xbf"},
    };
    for (const Case &c : cases) {
        const std::optional<std::string> got = ReportLine(file, c.tidy);
        if (c.expected) {
            // An assertion that ends the test, since the next line reads the optional and may not
            // do so when it is empty.
            ASSERT_TRUE(got) << c.tidy;
            EXPECT_EQ(*got, c.expected) << c.tidy;
        } else {
            EXPECT_FALSE(got) << c.tidy << " gave " << got.value_or("");
        }
    }
}

// The report reaches us in pieces that may split a line, a CR LF or a UTF-8 sequence.
TEST(TidyReport, LinesAreReportedWhenTheirLineFeedComes)
{
    // Four lines: one with an é and a CR LF, a blank one that must give nothing, one with no
    // location, and one without a line feed.
    const std::string report = "line 2 column 5 - Warning: value \"caf\xc3\xa9\"\r\n"
                               "\r\n"
                               "Info: done\n"
                               "line 9 column 1 - Warning: last";
    const Lines expected = {
        "p.htm(2): Warning: value \"caf\xc3\xa9\" (column 5)",
        "p.htm: Info: done",
        "p.htm(9): Warning: last (column 1)",
    };
    // One byte at a time splits both the é and the CR LF. Pieces of two split the é again, as its
    // bytes are at offsets 37 and 38.
    for (size_t piece : {size_t(1), size_t(2), size_t(7), report.size()}) {
        TTidyReport reader("p.htm");
        Lines got;
        std::vector<size_t> countAfter;
        for (size_t at = 0; at < report.size(); at += piece) {
            for (std::string &line : reader.Add(std::string_view(report).substr(at, piece)))
                got.push_back(std::move(line));
            countAfter.push_back(got.size());
        }
        // The warning and the Info line are out; the blank line gave none and the last one waits
        // for Finish.
        EXPECT_EQ(got.size(), 2u) << "the last line has no line feed yet, piece " << piece;
        for (std::string &line : reader.Finish())
            got.push_back(std::move(line));
        EXPECT_EQ(got, expected) << piece;
        // Nothing is reported before its line feed: the first line only once its LF is in.
        const size_t firstLf = report.find('\n');
        // After piece i the reader has had end bytes. The first line feed is at offset 41, so with
        // pieces of seven the fifth ends at 35 and must have given nothing, while the sixth ends
        // at 42 and may give the line.
        for (size_t i = 0; i < countAfter.size(); ++i) {
            const size_t end = std::min((i + 1) * piece, report.size());
            if (end <= firstLf) {
                EXPECT_EQ(countAfter[i], 0u) << piece << " at " << end;
            }
        }
    }
}

// Add alone would lose a last line without a line feed, so the lines of Finish are appended, in
// that order.
Lines readWhole(const std::string &bytes)
{
    TTidyReport reader("p.htm");
    Lines got = reader.Add(bytes);
    for (std::string &line : reader.Finish())
        got.push_back(std::move(line));
    return got;
}

TEST(TidyReport, BytesThatAreNoUtf8ReadAsWindows1252)
{
    // The fallback goes byte by byte and not by report: the surrogate ED A0 80 reads as í, a
    // no-break space and the euro sign, while the four-byte character in a later row stays whole
    // although the line before it was cut. A line feed ends an unfinished sequence and is never
    // taken as part of it.
    const struct {
        const char *row;
        std::string report;
        Lines expected;
    } cases[] = {
        {"Latin-1 byte and a cut sequence at the end", "value \"caf\xe9\"\n\xc3",
         {"p.htm: value \"caf\xc3\xa9\"", "p.htm: \xc3\x83"}},
        {"the undefined bytes", "\x81\x8d\x8f\x90\x9d\x80\x9f", {"p.htm: \xc2\x81\xc2\x8d\xc2\x8f\xc2\x90\xc2\x9d\xe2\x82\xac\xc5\xb8"}},
        {"overlong form and surrogate", "\xc0\xaf \xed\xa0\x80", {"p.htm: \xc3\x80\xc2\xaf \xc3\xad\xc2\xa0\xe2\x82\xac"}},
        {"a four-byte sequence cut by a line feed", "\xf0\x9f\x98\nx\xf0\x9f\x98\x80",
         {"p.htm: \xc3\xb0\xc5\xb8\xcb\x9c", "p.htm: x\xf0\x9f\x98\x80"}},
        {"a Windows-1252 no-break space is a blank line", "\xa0\t\n", {}},
        {"CR alone inside a line is dropped", "a\rb\r", {"p.htm: ab"}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(readWhole(c.report), c.expected) << c.row;
}

// The bytes decode as the platform's stream decoder reads a program's output,
// piece by piece or whole.
TEST(TidyReport, DecodingAgreesWithTheProgramsStreamDecoder)
{
    // Sequences at the edges of what UTF-8 allows: cut short, above U+10FFFF, the last code point
    // before the surrogates and the first surrogate, overlong forms beside the shortest valid
    // ones, and bytes that can start nothing.
    std::vector<std::string> reports = {
        "\xe2\x82", "\xe2\x82\xac", "\xf4\x90\x80\x80", "\xf0\x90\x80", "\xed\x9f\xbf\xed\xa0\x80", "\xe0\x9f\xbf\xe0\xa0\x80",
        "\xc1\xbf\xc2\x80", "\xff\xfe\xfd", "caf\xc3\xa9 caf\xe9 \xe2\x80\x9cq\xe2\x80\x9d",
    };
    // Every pair of bytes from a set that holds each kind of lead and follower.
    const unsigned char some[] = {0x41, 0x7f, 0x80, 0x9f, 0xa0, 0xbf, 0xc2, 0xdf, 0xe0, 0xed, 0xef, 0xf0, 0xf4, 0xf5};
    // Each report is a, b, c and b again, which makes 14 * 14 * 14 = 2744 of them. None of the
    // bytes is a CR or a line feed, so a report is a single line.
    for (unsigned char a : some)
        for (unsigned char b : some)
            for (unsigned char c : some)
                reports.push_back(std::string{char(a), char(b), char(c), char(b)});
    for (const std::string &report : reports) {
        Utf8StreamDecoder decoder;
        QString text;
        decoder.Add(report.data(), qsizetype(report.size()), text);
        decoder.Finish(text);
        // Trimming only decides whether the line is blank; the expected text itself keeps its
        // outer white space.
        const Lines expected = text.trimmed().isEmpty() ? Lines() : Lines{"p.htm: " + text.toStdString()};
        for (size_t piece : {size_t(1), size_t(3), report.size()}) {
            TTidyReport reader("p.htm");
            Lines got;
            for (size_t at = 0; at < report.size(); at += piece)
                for (std::string &line : reader.Add(std::string_view(report).substr(at, piece)))
                    got.push_back(std::move(line));
            for (std::string &line : reader.Finish())
                got.push_back(std::move(line));
            // Shown in hex, since many of these bytes cannot be printed.
            EXPECT_EQ(got, expected) << QByteArray::fromStdString(report).toHex().constData() << " piece " << piece;
        }
    }
}

} // namespace
