/*
 * Tests the splitting of an HTML tag into its attributes, the reading of HTML colour texts and a
 * search for the last occurrence of a string. The tag tests pass their text through a small helper
 * that starts with an empty list, and compare the entries exactly, empty ones included. Two tests
 * call SplitTagAttributes directly, because the helper hides its return value and the fact that it
 * appends to the list it is given.
 */
#include "platform/tag_attributes.h"

#include "platform/colour_text.h"

#include <gtest/gtest.h>

using namespace orv;

// In the global namespace, where GoogleTest's lookup for a QString argument finds it.
static void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace {

QStringList split(const QString &tag)
{
    QStringList list;
    SplitTagAttributes(tag, list);
    return list;
}

} // namespace

TEST(SplitTagAttributes, EntriesAsWritten)
{
    // The first white space parts two attributes and each further one adds an empty entry, so two
    // spaces give one "". In \r\n\t the CR LF counts once and the tab once, which also makes one.
    // Space around "=" is dropped, while space inside quotes stays, and so does a ">" there.
    struct Case {
        QString tag;
        QStringList entries;
    } cases[] = {
        {"<a href=\"x\" target=_blank>", {"href=\"x\"", "target=_blank"}},
        {"<a href=\"x.htm\" target=_top nowrap>", {"href=\"x.htm\"", "target=_top", "nowrap"}},
        {"<br>", {}},
        {"<br />", {"/"}},
        {"<img src=\"a.gif\"  width=\"10\">", {"src=\"a.gif\"", "", "width=\"10\""}},
        {"<img alt=\"my  photo\">", {"alt=\"my  photo\""}},
        {"<a title=\"a<b>c\" x=1>", {"title=\"a<b>c\"", "x=1"}},
        // Any white space parts attributes; a CR LF pair is one line break.
        {"<img src=\"a.gif\"\r\n\twidth=\"10\">", {"src=\"a.gif\"", "", "width=\"10\""}},
        {"<img\r\nsrc=a.gif\twidth=10>", {"src=a.gif", "width=10"}},
        {"<img alt='my photo' border=0>", {"alt='my photo'", "border=0"}},
        {"<img alt='say \"hi\"'>", {"alt='say \"hi\"'"}},
        {"<td width = \"10\" height =5 align= left>", {"width=\"10\"", "height=5", "align=left"}},
        {"<p title=O'Brien class=x>", {"title=O'Brien", "class=x"}},
        // Only tag white space parts attributes: a no-break space is part of a value.
        {QStringLiteral("<img src=a.gif\u00a0 alt=x>"), {QStringLiteral("src=a.gif\u00a0"), "alt=x"}},
        // Text stuck to a closing quote or a nested tag's end stays in its entry;
        // a "/" stuck to the last quote closes the tag.
        {"<img src=x.gif alt=\"a\"b>", {"src=x.gif", "alt=\"a\"b"}},
        {"<img alt=\"a\"'b c'd e>", {"alt=\"a\"'b c'd", "e"}},
        {"<a x=<?php echo 1 ?>y z>", {"x=<?php echo 1 ?>y", "z"}},
        {"<img src=\"a.gif\"/>", {"src=\"a.gif\"", "/"}},
        {"<img alt=\"a\"/ src=b>", {"alt=\"a\"", "/", "src=b"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(split(c.tag), c.entries) << c.tag.toStdString();

    // Entries are appended; what the list held before stays in front.
    QStringList list{"kept"};
    SplitTagAttributes("<b class=x>", list);
    EXPECT_EQ(list, QStringList({"kept", "class=x"}));
}

TEST(SplitTagAttributes, HostExamples)
{
    struct Case {
        QString tag;
        QStringList entries;
    } cases[] = {
        {"<a href=\"x.htm\" target=_top nowrap>", {"href=\"x.htm\"", "target=_top", "nowrap"}},
        {"a href=x", {}}, // no ">" at all
        {"<td nowrap>", {"nowrap"}},
        {"<a target=_top href=x>", {"target=_top", "href=x"}},
        {"<a href = \"x\">", {"href=\"x\""}},
        {"<a title='a b'>", {"title='a b'"}},
        {"<a title='a b' href = \"x\">", {"title='a b'", "href=\"x\""}},
        {"<a\r\nhref=\"x\"\r\ntitle='a b'\r\nnowrap>", {"href=\"x\"", "title='a b'", "nowrap"}},
        {"<a href=x\r\n\r\ntarget=_top>", {"href=x", "", "target=_top"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(split(c.tag), c.entries) << c.tag.toStdString();
}

// The entries are the whole tag only when its ">" ends the text with every quote closed.
TEST(SplitTagAttributes, SaysWhetherTheEntriesAreTheWholeTag)
{
    // In the fourth case the quote opened before logo closes at class=", and the one after intro
    // opens another that never ends, so the last ">" lies inside a quote. In <a x=<b> the nested
    // tag uses up the only ">", and in <img src=a.gif>b> text follows the end of the tag.
    struct Case {
        QString tag;
        bool whole;
    } cases[] = {
        {"<img src=\"a.gif\" alt='x'>", true},
        {"<a title=\"a<b>c\" x=1>", true},
        {"<br>", true},
        {"<img src=\"x.gif\" alt=\"logo>\n<p class=\"intro\">", false},
        {"<img alt=\"open>", false},
        {"<img src=a.gif>b>", false},
        {"<a x=<b>", false},
        {"<a href=x", false},
    };
    for (const Case &c : cases) {
        QStringList list;
        EXPECT_EQ(SplitTagAttributes(c.tag, list), c.whole) << c.tag.toStdString();
    }
}

TEST(SplitTagAttributes, BadInputEndsQuietly)
{
    EXPECT_TRUE(split("").isEmpty());
    EXPECT_TRUE(split("no tag").isEmpty());
    EXPECT_EQ(split("<a href=\"open"), QStringList());
    EXPECT_EQ(split("<a href=x"), QStringList());
    QString binary;
    // The values are spread over the range below 0xD000, so no surrogates occur. Here and for the
    // 65536 spaces below, the test asks only that the call returns.
    for (int i = 0; i < 4096; ++i)
        binary += QChar(char16_t((i * 7919) % 0xD000));
    split(binary);
    split(QLatin1Char('<') + QString(1 << 16, QLatin1Char(' ')) + QLatin1Char('>'));
}

TEST(HtmlColorToColor, HexNamesAndFallback)
{
    constexpr qint32 clWindow = clSystemColor | 5;
    struct Case {
        QString text;
        // The result has red in the lowest byte, so the pairs swap ends: #123456 becomes 0x563412.
        // Unknown text falls back to clWindow. "#0x1234" and "#+12345" have the right length, but
        // a lenient number parser would accept their prefix or sign, so they must be refused.
        qint32 color;
    } colors[] = {
        {"#FF0000", 0x0000FF},   {"red", 0x0000FF},        {" #00ff80 ", 0x80FF00}, {"#123456", 0x563412},
        {"Navy", 0x800000},      {"WindowText", qint32(0x80000008u)},
        {"3DDkShadow", qint32(0x80000015u)}, {"None", clNone},
        {"#FF00", clWindow},     {"#GG0000", clWindow},    {"#0x1234", clWindow}, {"#+12345", clWindow},
        {"#FF00001", clWindow},  {"banana", clWindow},     {"", clWindow},        {"clRed", clWindow},
        {"MoneyGreen", clWindow},
    };
    for (const Case &c : colors)
        EXPECT_EQ(HtmlColorToColor(c.text), c.color) << c.text.toStdString();
}

TEST(LastPos, LastOccurrenceOneBased)
{
    // The result counts from 1, and 0 means not found. In "aaa" the last "aa" starts at 2,
    // overlapping the first one; an empty search text is never found.
    EXPECT_EQ(LastPos("aa", "aaa"), 2);
    EXPECT_EQ(LastPos("/", "a/b/c"), 4);
    EXPECT_EQ(LastPos("x", "abc"), 0);
    EXPECT_EQ(LastPos("", "abc"), 0);
}
