#include "tools/textconv/image_tags.h"

#include <gtest/gtest.h>

using namespace orv;

namespace {

// The entries found, and the tag rebuilt with a picture of 32 x 16.
TEST(ImageTags, SizesGoInPlaceOrBeforeTheClosingSlash)
{
    struct Case {
        const char *tag;
        const char *src; // the value, quotes taken off
        const char *rebuilt;
    };
    const Case cases[] = {
        {"<IMG SRC=\"a.gif\" WIDTH=10>", "a.gif", "<img SRC=\"a.gif\" width=\"32\" height=\"16\">"},
        {"<img src=\"a.gif\" />", "a.gif", "<img src=\"a.gif\" width=\"32\" height=\"16\" />"},
        {"<img src=\"a.gif\"/>", "a.gif", "<img src=\"a.gif\" width=\"32\" height=\"16\" />"},
        {"<img src='b.png'>", "b.png", "<img src='b.png' width=\"32\" height=\"16\">"},
        {"<img src=c.jpg height=1 alt=x>", "c.jpg", "<img src=c.jpg height=\"16\" alt=x width=\"32\">"},
        // The last of two width entries is the one replaced.
        {"<img width=1 src=a.gif width=2>", "a.gif", "<img width=1 src=a.gif width=\"32\" height=\"16\">"},
        // Extra white space leaves no empty entries behind.
        {"<img  src=\"a.gif\"\r\n  alt=\"x y\">", "a.gif", "<img src=\"a.gif\" alt=\"x y\" width=\"32\" height=\"16\">"},
        {"<img src=\"my%20pic.gif\">", "my%20pic.gif", "<img src=\"my%20pic.gif\" width=\"32\" height=\"16\">"},
        // An empty value gets its quotes, so that the size after it stays an attribute.
        {"<img src=x.gif alt=>", "x.gif", "<img src=x.gif alt=\"\" width=\"32\" height=\"16\">"},
        // So does a value ending in "=", which keeps its text.
        {"<img alt=x src=count.cgi?id=>", "count.cgi?id=", "<img alt=x src=\"count.cgi?id=\" width=\"32\" height=\"16\">"},
        {"<img alt=x src=a\"b?c=>", "a\"b?c=", "<img alt=x src='a\"b?c=' width=\"32\" height=\"16\">"},
        // Text stuck to a closing quote stays where it was.
        {"<img src=x.gif alt=\"a\"b>", "x.gif", "<img src=x.gif alt=\"a\"b width=\"32\" height=\"16\">"},
        {"<img src=\"x.gif\" WIDTH=\"1\"px alt=\"a\"b>", "x.gif",
         "<img src=\"x.gif\" width=\"32\" alt=\"a\"b height=\"16\">"},
    };
    for (const Case &c : cases) {
        const TImageTag tag = ReadImageTag(QString::fromLatin1(c.tag));
        EXPECT_TRUE(tag.Rebuildable) << c.tag;
        ASSERT_GE(tag.Src, 0) << c.tag;
        EXPECT_EQ(ImageSourceValue(tag.Parts.Attributes[tag.Src]), QString::fromLatin1(c.src)) << c.tag;
        const QString sized = SizedImageTag(tag, 32, 16);
        EXPECT_EQ(sized, QString::fromLatin1(c.rebuilt)) << c.tag;
        const TImageTag again = ReadImageTag(sized);
        ASSERT_GE(again.Width, 0) << c.tag;
        EXPECT_EQ(again.Parts.Attributes[again.Width], QStringLiteral("width=\"32\"")) << c.tag;
    }
}

// A tag whose entries miss part of it is not rebuilt: a quote running past its
// end, text after its ">", or a name that is not "img" alone.
TEST(ImageTags, ATagNotReadWholeIsNotRebuilt)
{
    for (const char *text : {"<img src=\"x.gif\" alt=\"logo>\n<p class=\"intro\">", "<img src=\"x.gif>",
                             "<img src=x.gif>b>", "<img\"a b\" src=x.gif>", "<imgx src=x.gif>"})
        EXPECT_FALSE(ReadImageTag(QString::fromLatin1(text)).Rebuildable) << text;
}

TEST(ImageTags, ATagWithoutSourceHasNone)
{
    EXPECT_LT(ReadImageTag(QStringLiteral("<img alt=x>")).Src, 0);
    EXPECT_LT(ReadImageTag(QStringLiteral("<img srcset=\"a.gif 2x\">")).Src, 0);
}

TEST(ImageTags, OnlyAPairOfQuotesIsTakenOff)
{
    EXPECT_EQ(ImageSourceValue(QStringLiteral("src=\"a.gif")), QStringLiteral("a.gif"));
    EXPECT_EQ(ImageSourceValue(QStringLiteral("src='a.gif")), QStringLiteral("'a.gif"));
    EXPECT_EQ(ImageSourceValue(QStringLiteral("src=''")), QString());
}

} // namespace
