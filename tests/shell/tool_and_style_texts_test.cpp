// The texts of the tool and style-sheet commands: the project timer's answer,
// the to-do comment, style elements, tags around their style attribute, links.
#include "shell/common/tool_and_style_texts.h"

#include "shell/common/site_tools_services.h"

#include <gtest/gtest.h>

using namespace orv;

static void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace {

TEST(ProjectTimerAnswer, ParsesMinutesOrHoursAndMinutesAndRefusesTheRest)
{
    struct Case {
        const char *answer;
        std::optional<quint32> ticks; // nullopt: asked again
    };
    const Case cases[] = {
        {"90", 540},
        {"1:30", 540},
        {" 1:30 ", 540},
        {"1:75", 810}, // minutes past 59 carry into hours
        {"0", 0},
        {"0:0", 0},
        {":30", 180}, // an empty part counts 0
        {"1:", 360},
        {":", 0},
        {"007:05", 2550},
        // Ten characters after the colon are read, the rest not.
        {"0:00000000011", 6},
        {"0:0000000009", 54},
        {"1:2:3", std::nullopt},
        {"9a", std::nullopt},
        {"1.5", std::nullopt},
        {"-5", std::nullopt},
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"\xd9\xa3", std::nullopt}, // an Arabic-Indic digit is no digit here
        // Ticks past a signed 32-bit integer.
        {"99999999999", std::nullopt},
        {"1:9999999999", std::nullopt},
        {"357913941", 2147483646},
        {"357913942", std::nullopt},
        {"5965232:0", 2147483520},
        {"5965233:0", std::nullopt},
        {"5965232:21", 2147483646},
        {"5965232:22", std::nullopt},
        {"99999999999999999999999999:0", std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ParseProjectTimerAnswer(QString::fromUtf8(c.answer)), c.ticks) << c.answer;
}

TEST(ProjectTimerAnswer, StartsFromHoursAndMinutesWithoutLeadingZeros)
{
    EXPECT_EQ(ProjectTimerAnswer(0), "0:0");
    EXPECT_EQ(ProjectTimerAnswer(540), "1:30");
    EXPECT_EQ(ProjectTimerAnswer(365), "1:0"); // the seconds of a started minute are not shown
    EXPECT_EQ(ProjectTimerAnswer(4294967295u), "11930464:42");
}

TEST(TodoComment, EachFieldOnlyWhenSet)
{
    struct Case {
        TTodoItem item;
        const char *comment;
    };
    const Case cases[] = {
        {{0, "", "web", "fix links"}, "<!-- TODO -cweb : fix links -->"},
        {{0, "", "", ""}, "<!-- TODO :  -->"},
        {{2, "ann", "css", "fix"}, "<!-- TODO 2 -oann -ccss : fix -->"},
        {{5, "bob", "", "a\r\nb"}, "<!-- TODO 5 -obob : a\r\nb -->"},
        {{-1, "", "", "x"}, "<!-- TODO -1 : x -->"},
        {{3, "ann", "web", "fix menu", true}, "<!-- DONE 3 -oann -cweb : fix menu -->"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TodoComment(c.item), QString::fromLatin1(c.comment)) << c.comment;
}

TEST(SplitStyleElement, LineBreaksNextToTheTagsStayOutside)
{
    struct Case {
        const char *element, *opening, *sheet, *closing;
    };
    const Case cases[] = {
        {"<style>p{}</style>", "<style>", "p{}", "</style>"},
        {"<style type=\"text/css\">\r\n\r\np{}\r\n\r\n</STYLE>", "<style type=\"text/css\">\r\n\r\n", "p{}",
         "\r\n\r\n</STYLE>"},
        // Blanks break the run of line breaks.
        {"<style>\r\n p{}\r\n </style>", "<style>\r\n", " p{}\r\n ", "</style>"},
        // Only line breaks between the tags: they all go with the opening tag.
        {"<style>\r\n\r\n</style>", "<style>\r\n\r\n", "", "</style>"},
        // Left open: no closing part, so nothing of the text comes twice.
        {"<style>\r\np{}\r\n", "<style>\r\n", "p{}\r\n", ""},
        {"<style>", "<style>", "", ""},
        // A lone CR is no line break pair.
        {"<style>\rp{}</style>", "<style>", "\rp{}", "</style>"},
    };
    for (const Case &c : cases) {
        const TStyleElementParts parts = SplitStyleElement(QString::fromLatin1(c.element));
        EXPECT_EQ(parts.Opening, QString::fromLatin1(c.opening)) << c.element;
        EXPECT_EQ(parts.Sheet, QString::fromLatin1(c.sheet)) << c.element;
        EXPECT_EQ(parts.Closing, QString::fromLatin1(c.closing)) << c.element;
        EXPECT_EQ(parts.Opening + parts.Sheet + parts.Closing, QString::fromLatin1(c.element)) << c.element;
    }
}

TEST(StyleAttribute, TheTagIsRebuiltAroundItsStyleAttribute)
{
    struct Case {
        const char *tag;
        const char *name;
        const char *value;   // offered to the editor
        const char *rebuilt; // with the value "color:red" written back
    };
    const Case cases[] = {
        {"<p>", "p", "", "<p style=\"color:red\">"},
        {"<p class=x id=\"a\">", "p", "", "<p class=x id=\"a\" style=\"color:red\">"},
        {"<p style=\"margin: 0\" class=x>", "p", "margin: 0", "<p style=\"color:red\" class=x>"},
        {"<P STYLE=margin:0>", "P", "margin:0", "<P style=\"color:red\">"},
        // The first one counts; duplicates stay.
        {"<p style=a style=b>", "p", "a", "<p style=\"color:red\" style=b>"},
        // A self-closing tag keeps its "/" last.
        {"<br />", "br", "", "<br style=\"color:red\" />"},
        {"<br/>", "br", "", "<br style=\"color:red\" />"},
        {"<img src=a.gif />", "img", "", "<img src=a.gif style=\"color:red\" />"},
        {"<img src=\"a.gif\"/>", "img", "", "<img src=\"a.gif\" style=\"color:red\" />"},
        {"<img src='a.gif'/>", "img", "", "<img src='a.gif' style=\"color:red\" />"},
        // Unquoted, the slash belongs to the value.
        {"<a href=dir/>", "a", "", "<a href=dir/ style=\"color:red\">"},
        // The name ends at any white space.
        {"<p\tclass=x>", "p", "", "<p class=x style=\"color:red\">"},
        {"<p\r\nclass=x>", "p", "", "<p class=x style=\"color:red\">"},
        // In single quotes the value keeps its double quotes.
        {"<p style='font-family: \"A B\"'>", "p", "font-family: \"A B\"", "<p style=\"color:red\">"},
    };
    for (const Case &c : cases) {
        TTagParts tag = SplitTagParts(QString::fromLatin1(c.tag));
        EXPECT_EQ(tag.Name, QString::fromLatin1(c.name)) << c.tag;
        const qsizetype style = UseStyleAttribute(tag, QStringLiteral("style=\"\""));
        ASSERT_GE(style, 0);
        EXPECT_EQ(StyleAttributeValue(tag.Attributes[style]), QString::fromLatin1(c.value)) << c.tag;
        tag.Attributes[style] = QStringLiteral("style=\"color:red\"");
        EXPECT_EQ(JoinTagParts(tag), QString::fromLatin1(c.rebuilt)) << c.tag;
    }
}

TEST(StyleAttribute, TagNamesEndAtWhiteSpaceOrTheEndOfTheTag)
{
    EXPECT_EQ(TagNameOf(QStringLiteral("link\r\nrel=stylesheet href=a.css")), "link");
    EXPECT_EQ(TagNameOf(QStringLiteral("style>\r\np{}\r\n</style")), "style");
    EXPECT_EQ(TagNameOf(QStringLiteral("STYLE type=text/css")), "STYLE");
    EXPECT_EQ(TagNameOf(QString()), "");
}

TEST(LinkedStyleSheet, RelAndHrefAsTheLinkWritesThem)
{
    EXPECT_TRUE(IsStyleSheetLink(QStringLiteral("link rel=stylesheet href=a.css")));
    EXPECT_TRUE(IsStyleSheetLink(QStringLiteral("LINK REL=\"StyleSheet\" HREF=\"a.css\"")));
    EXPECT_FALSE(IsStyleSheetLink(QStringLiteral("link rel=icon href=a.ico")));
    EXPECT_FALSE(IsStyleSheetLink(QStringLiteral("link href=a.css")));

    struct Case {
        QStringList attributes;
        std::optional<QString> file;
    };
    const Case cases[] = {
        {{"rel=stylesheet", "href=a.css"}, QStringLiteral("a.css")},
        {{"rel=\"stylesheet\"", "HREF=\"css/a b.css\""}, QStringLiteral("css/a b.css")},
        {{"href='a.css'"}, QStringLiteral("a.css")},
        {{"href=a.css", "href=b.css"}, QStringLiteral("a.css")},
        {{"rel=stylesheet", "type=text/css"}, std::nullopt},
        {{}, std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(LinkHref(c.attributes), c.file) << c.attributes.join(u' ').toStdString();
}

} // namespace
