/*
 * Tests the coding of a tag database between a list of lines and its stored bytes, which are the
 * complement of the UTF-8 text with CR LF after each line. Some tests check the exact bytes and
 * the decoding of varied input, and the last sends lists both ways and expects them back
 * unchanged.
 */
#include "platform/tag_file_codec.h"

#include <gtest/gtest.h>

using namespace orv;

namespace {

// Complementing twice gives the original, so one function serves for making stored bytes and for
// reading them.
QByteArray stored(const QByteArray &text)
{
    return ComplementBytes(text);
}

} // namespace

TEST(TagFileCodec, StoredBytesAreTheComplementOfTheUtf8Lines)
{
    const QStringList lines{QStringLiteral("\ta~7"), QStringLiteral("\t\tcaf\u00E9=~7~~~0~-1")};
    const QByteArray bytes = EncodeTagDatabase(lines);
    EXPECT_EQ(ComplementBytes(bytes), QByteArray("\ta~7\r\n\t\tcaf\xC3\xA9=~7~~~0~-1\r\n"));
    // Tab, a and ~ are 09, 61 and 7E, and their complements F6, 9E and 81.
    EXPECT_EQ(bytes.left(3), QByteArray("\xF6\x9E\x81"));
    // A stored 0 could only come from the byte FF, which UTF-8 does not use.
    EXPECT_FALSE(bytes.contains(char(0))) << "a stored 0 would end the text";
    EXPECT_EQ(DecodeTagDatabase(bytes), lines);
}

TEST(TagFileCodec, DecodingTable)
{
    struct Case {
        const char *name;
        QByteArray storedBytes;
        QStringList lines;
    };
    // The NUL case passes its length, 11, because a plain literal would end at the NUL.
    const Case cases[] = {
        {"empty file", QByteArray(), {}},
        {"LF", stored("\ta~7\n\t\tb~7\n"), {"\ta~7", "\t\tb~7"}},
        {"CR", stored("\ta~7\r\t\tb~7\r"), {"\ta~7", "\t\tb~7"}},
        {"CR LF", stored("\ta~7\r\n\t\tb~7\r\n"), {"\ta~7", "\t\tb~7"}},
        {"mixed, no end at the end", stored("a\rb\nc\r\nd"), {"a", "b", "c", "d"}},
        {"LF CR is two line ends", stored("a\n\rb"), {"a", "", "b"}},
        {"empty lines inside stay", stored("a\r\n\r\nb\r\n"), {"a", "", "b"}},
        {"a stored 0 ends the text", stored("\ta~7\r\n") + QByteArray(1, '\0') + stored("\tb~7\r\n"), {"\ta~7"}},
        {"a NUL ends the text", stored(QByteArray("\ta~7\r\n\0\tb~7", 11)), {"\ta~7"}},
        {"UTF-8", stored("\t\tcaf\xC3\xA9~7"), {QStringLiteral("\t\tcaf\u00E9~7")}},
        {"Windows-1252 when not UTF-8", stored("\t\tcaf\xE9~7"), {QStringLiteral("\t\tcaf\u00E9~7")}},
        {"a UTF-8 BOM is no text", stored("\xEF\xBB\xBF\ta~7"), {"\ta~7"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DecodeTagDatabase(c.storedBytes), c.lines);
    }
    // A tag.dat written as plain text reads as one line of no tag at all.
    const QStringList plain = DecodeTagDatabase("\ta~7\r\n\tb~7\r\n");
    // Complementing turns the plain tabs, CRs and LFs into other bytes, so nothing is left to
    // split at.
    ASSERT_EQ(plain.size(), 1);
    EXPECT_FALSE(plain[0].contains(u'\t'));
}

TEST(TagFileCodec, EncodeThenDecodeGivesTheLinesBack)
{
    // An empty list and a list of one empty line must stay distinct. A line may also begin with
    // U+FEFF, which must survive although decoding drops a leading byte order mark.
    const QList<QStringList> cases{
        {},
        {""},
        {"\t!--~7~~~~~0"},
        {"HTML 4.01", "\ta~7~~~~~1", "\t\thref=~7~~Where the link leads~0~-1", "\t\t\t!LINKS~7"},
        {QStringLiteral("\t\t!HINTUmlaute \u00E4\u00F6\u00FC, \u20AC and \U0001F600~7"), "", "\tb~6"},
        {QString(10000, u'x')},
        {QStringLiteral("\uFEFF\ta~7"), QStringLiteral("\uFEFF")},
    };
    for (const QStringList &lines : cases) {
        SCOPED_TRACE(lines.join(u'|').left(60).toStdString());
        EXPECT_EQ(DecodeTagDatabase(EncodeTagDatabase(lines)), lines);
        EXPECT_EQ(SplitTagLines(QString::fromUtf8(JoinTagLines(lines))), lines);
    }
}
