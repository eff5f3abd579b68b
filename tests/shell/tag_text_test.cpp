/*
 * Checks the functions that read the tag at a position, select it, wrap a selection, find a tag's
 * partner, convert characters to entities and expand a replace template. Each test loads bytes
 * into its own THtmlEditor and uses h.At to turn a piece of stored text into a position, so
 * expected positions follow from the text. GetTagAt hands back a tag and its start, and
 * SelectTagAt and JumpToMatchingTag take both as input. Stored text holds a line break as one
 * "\r", while tags and selections come out with "\r\n".
 */
#include "shell/common/tag_text.h"

#include "editor/control/syntax_editor.h"
#include "platform/entity_names.h"
#include "tests/shell/fake_document_host.h"
#include "tests/shell/html_editor.h"

#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using namespace orv;
using orv::testing::THtmlEditor;

// googletest finds this overload by argument lookup, so a failed comparison shows the string as
// readable text in quotes.
static void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace {

// The img tag runs over a line break, which lets the tests reach one tag from two lines and
// compare the "\r\n" of the result with the shorter stored text.
const QByteArray kPage = "<html>\r\n<head><title>A page</title></head>\r\n"
                         "<body bgcolor=\"white\">\r\n"
                         "<!-- a comment -->\r\n"
                         "<p class=\"intro\">Some <b>bold</b> text.</p>\r\n"
                         "<img src=\"a.gif\"\r\n     width=\"10\">\r\n"
                         "<a href=\"x.html\">link</a>\r\n"
                         "</body>\r\n</html>\r\n";

} // namespace

// A position in a tag name, an attribute name, a quoted value or a comment must give the whole tag
// and its start. For "width" that start lies on the line before, at "<img".
TEST(GetTagAt, TagsFromTheSchemesOwnColouring)
{
    THtmlEditor h;
    h.Load(kPage);
    struct Case {
        QString at;   // stored text the position lies in
        int plus;     // offset into it
        QString tag;  // as the selection gives it
        QString from; // stored text the tag starts with
    } cases[] = {
        {"<body", 2, "<body bgcolor=\"white\">", "<body"},
        {"bgcolor", 3, "<body bgcolor=\"white\">", "<body"},
        {"\"white\"", 3, "<body bgcolor=\"white\">", "<body"},
        {"<!-- a", 6, "<!-- a comment -->", "<!-- a"},
        {"</p>", 2, "</p>", "</p>"},
        {"</b> text", 1, "</b>", "</b> text"},
        {"<p class", 4, "<p class=\"intro\">", "<p class"},
        {"width", 2, "<img src=\"a.gif\"\r\n     width=\"10\">", "<img"},
        {"<a href", 1, "<a href=\"x.html\">", "<a href"},
        {"</a>", 2, "</a>", "</a>"},
        {"x.html", 1, "<a href=\"x.html\">", "<a href"},
        {"src", 0, "<img src=\"a.gif\"\r\n     width=\"10\">", "<img"},
    };
    for (const Case &c : cases) {
        // No position is -1, so a call that leaves start unset fails the check below.
        qint64 start = -1;
        const QString tag = GetTagAt(h.Editor, h.At(c.at, c.plus), start);
        EXPECT_EQ(tag, c.tag) << c.at.toStdString();
        EXPECT_EQ(start, h.At(c.from)) << c.at.toStdString();
    }
}

// A tag ends at its first ">" outside a quoted value, read from the text: the
// colouring ends a quoted value at the line end, the tag does not.
TEST(GetTagAt, TheTagEndsAtItsOwnGreaterThanAcrossLineBreaks)
{
    THtmlEditor h;
    // Nearly every line holds a trap for a scan to the first ">": the comment runs on to "-->",
    // the div value has a break and a ">" inside its quotes, the apostrophe in don't opens no
    // quoted value, and the double quote in 'it"s' does not close the single-quoted one. The i tag
    // has no ">" of its own, so it ends just before "<b>".
    h.Load("<!-- a > b -->\r\n"
           "<div title=\"a\r\nb>c\">t</div>\r\n<p>keep</p>\r\n"
           "<img srcset=\"a.jpg 1x,\r\n    b.jpg 2x\" alt='x'>\r\n"
           "<p title=don't>u</p>\r\n"
           "<i class=\"q\"\r\nid=k\r\n<b>v</b>\r\n"
           "<em title = 'it\"s'>w</em>\r\n");
    struct Case {
        QString at;  // stored text the position lies in
        int plus;    // offset into it
        QString tag; // as the selection gives it; empty: no tag
        QString from;
    } cases[] = {
        {"<div", 2, "<div title=\"a\r\nb>c\">", "<div"},
        {"b>c", 0, "<div title=\"a\r\nb>c\">", "<div"},
        {"<img", 1, "<img srcset=\"a.jpg 1x,\r\n    b.jpg 2x\" alt='x'>", "<img"},
        {"b.jpg", 1, "<img srcset=\"a.jpg 1x,\r\n    b.jpg 2x\" alt='x'>", "<img"},
        {"alt=", 1, "<img srcset=\"a.jpg 1x,\r\n    b.jpg 2x\" alt='x'>", "<img"},
        {"<p title", 3, "<p title=don't>", "<p title"},
        {"<!-- a", 2, "<!-- a > b -->", "<!-- a"},
        {"b -->", 0, "<!-- a > b -->", "<!-- a"},
        {"<em", 1, "<em title = 'it\"s'>", "<em"},
        // A tag still being typed has no ">": a "<" after a line break outside quotes ends it.
        {"<i class", 1, "<i class=\"q\"\r\nid=k\r\n", "<i class"},
        {"id=k", 2, "<i class=\"q\"\r\nid=k\r\n", "<i class"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.at.toStdString());
        qint64 start = -1;
        const QString tag = GetTagAt(h.Editor, h.At(c.at, c.plus), start);
        EXPECT_EQ(tag, c.tag);
        EXPECT_EQ(start, c.tag.isEmpty() ? 0 : h.At(c.from));
    }
    // The text after a tag lies in no tag, whatever its colour.
    qint64 start = -1;
    EXPECT_FALSE(GetTagAt(h.Editor, h.At("t</div>"), start).startsWith(u'<'));
}

// Plain text may still give a non-empty result, so only a leading "<" counts as wrong here. A
// selection is made and the top line noted first, because the lookup must leave both as they were.
TEST(GetTagAt, TextIsNoTagAndStateStays)
{
    THtmlEditor h;
    h.Load(kPage);
    h.Editor.SetSelStart(h.At("Some"));
    h.Editor.SetSelLength(4);
    const int top = h.Editor.CaretControl().GetTopLine();
    for (const QString at : {"Some", "ld</b> te", "A page"}) {
        qint64 start = -1;
        const QString tag = GetTagAt(h.Editor, h.At(at, 1), start);
        EXPECT_FALSE(tag.startsWith(u'<')) << at.toStdString() << ": " << tag.toStdString();
    }
    // Positions outside the text are accepted: -5 gives an empty tag and start 0, and for one past
    // the end only the unchanged selection and scroll position are checked.
    qint64 start = -1;
    EXPECT_TRUE(GetTagAt(h.Editor, -5, start).isEmpty());
    EXPECT_EQ(start, 0);
    GetTagAt(h.Editor, h.Editor.Store().CharCount() + 10, start);
    EXPECT_EQ(h.Editor.SelStart(), h.At("Some"));
    EXPECT_EQ(h.Selected(), "Some");
    EXPECT_EQ(h.Editor.CaretControl().GetTopLine(), top);
}

TEST(GetTagAt, SelectedTagAndTagJustTyped)
{
    THtmlEditor h;
    h.Load(kPage);
    // A whole tag selected: the position before its "<" still finds it.
    qint64 start = -1;
    QString tag = GetTagAt(h.Editor, h.At("<p class"), start);
    ASSERT_TRUE(SelectTagAt(h.Editor, tag, start, false));
    EXPECT_EQ(h.Selected(), "<p class=\"intro\">");
    // SelectTagAt has taken the angle brackets off its argument, so tag can no longer be passed on
    // as a whole tag and the next line looks it up again.
    EXPECT_EQ(tag, "p class=\"intro\"");
    EXPECT_EQ(GetTagAt(h.Editor, h.At("<p class") - 1, start), "<p class=\"intro\">");

    h.Editor.SetSelStart(h.At("Some "));
    h.Editor.setFocus();
    QTest::keyClicks(&h.Editor, "<em class=\"x\">");
    const qint64 caret = h.Editor.SelStart();
    // Typed text need not be coloured yet when keyClicks returns. The wait ends once the ">" at
    // caret - 1 has a non-zero style, or fails after five seconds.
    ASSERT_TRUE(QTest::qWaitFor([&] { return h.Editor.GetStyleAt(caret - 1) != 0; }, 5000));
    tag = GetTagAt(h.Editor, caret - 2, start);
    EXPECT_EQ(tag, "<em class=\"x\">");
    // This sum works only for a tag on one line; with a break inside, tag.size() would be larger
    // than the stored length.
    EXPECT_EQ(start, caret - tag.size());
}

TEST(SelectTagAt, ClosingTagsAndLineEnds)
{
    THtmlEditor h;
    h.Load(kPage);
    qint64 start = -1;
    QString tag = GetTagAt(h.Editor, h.At("</p>", 1), start);
    // A successful call strips the brackets from its argument, so the call expected to refuse gets
    // a copy and tag is still complete for the second one. The last argument decides whether a
    // closing tag may be selected.
    QString copy = tag;
    EXPECT_FALSE(SelectTagAt(h.Editor, copy, start, false));
    EXPECT_TRUE(SelectTagAt(h.Editor, tag, start, true));
    EXPECT_EQ(tag, "/p");
    EXPECT_EQ(h.Selected(), "</p>");

    // The tag has 34 characters with its "\r\n" but only 33 in the stored text, so selecting by
    // the plain string length would take in one character too many.
    tag = GetTagAt(h.Editor, h.At("width"), start);
    ASSERT_TRUE(SelectTagAt(h.Editor, tag, start, false));
    EXPECT_EQ(h.Selected(), "<img src=\"a.gif\"\r\n     width=\"10\">");

    // Refused even with closing tags allowed: an empty string, a tag without a name, a missing
    // ">", a missing "<", and text in front of the "<".
    for (QString bad : {"", "<>", "<b", "b>", "x<b>"}) {
        EXPECT_FALSE(SelectTagAt(h.Editor, bad, 0, true)) << bad.toStdString();
    }
}

TEST(WrapSelection, SelectionStaysBetweenTheTexts)
{
    THtmlEditor h;
    h.Load(kPage);
    QString lastBefore, lastAfter;
    h.Editor.SetSelStart(h.At("Some"));
    h.Editor.SetSelLength(4);
    // The breaks in both texts are stored as "\r", yet lastBefore and lastAfter keep the texts as
    // they were passed.
    WrapSelection(h.Editor, "<i>\r\n", "\r\n</i>", lastBefore, lastAfter);
    EXPECT_EQ(lastBefore, "<i>\r\n");
    EXPECT_EQ(lastAfter, "\r\n</i>");
    EXPECT_EQ(h.Selected(), "Some");
    EXPECT_TRUE(h.Text().contains("<i>\rSome\r</i> <b>"));

    // With nothing selected the two texts are inserted side by side and the caret ends up between
    // them, right before "</u>".
    h.Editor.SetSelStart(h.At("text."));
    WrapSelection(h.Editor, "<u>", "</u>", lastBefore, lastAfter);
    EXPECT_EQ(h.Editor.SelLength(), 0);
    EXPECT_EQ(h.Editor.SelStart(), h.At("</u>text."));

    // Read-only stops the edit but not the remembering: lastBefore still becomes "<s>".
    h.Editor.ReadOnly = true;
    const QString before = h.Text();
    WrapSelection(h.Editor, "<s>", "</s>", lastBefore, lastAfter);
    EXPECT_EQ(h.Text(), before);
    EXPECT_EQ(lastBefore, "<s>");
}

TEST(JumpToMatchingTag, NestedPairsBothWays)
{
    THtmlEditor h;
    // Taking the nearest partner would fail here: from the outer "<b>x" the first "</b>" belongs
    // to y, so nesting must be counted. Names also match in any letter case, as "<div id" and
    // "</DIV>" show, and the inner div has a line break right after its name.
    h.Load("<div id=\"o\">\r\n<b>x<b>y</b>z</b>\r\n<div\r\nclass=\"in\">w</div>\r\n</DIV>\r\n");
    struct Case {
        QString from;    // the tag to start from (stored text)
        QString partner; // where its partner starts
    } cases[] = {
        {"<b>x", "</b>\r"}, {"<b>y", "</b>z"}, {"</b>z", "<b>y"}, {"</b>\r", "<b>x"},
        {"<div id", "</DIV>"}, {"</DIV>", "<div id"}, {"<div\r", "</div>\r</DIV>"}, {"</div>", "<div\r"},
    };
    for (const Case &c : cases) {
        qint64 start = -1, caret = -1;
        h.Editor.SetSelStart(0);
        const QString tag = GetTagAt(h.Editor, h.At(c.from, 1), start);
        ASSERT_EQ(start, h.At(c.from)) << c.from.toStdString();
        EXPECT_TRUE(JumpToMatchingTag(h.Editor, h.Host, caret, tag, start, false)) << c.from.toStdString();
        EXPECT_EQ(h.Editor.SelStart(), h.At(c.partner)) << c.from.toStdString();
    }
    EXPECT_TRUE(h.Host.Status.isEmpty());
}

// With the last argument true both tags of the pair are deleted, whether the search starts from
// the opening or the closing one; the nested pair inside stays.
TEST(JumpToMatchingTag, StripRemovesBothOrNothing)
{
    THtmlEditor h;
    h.Load("<p>one <b>two <b>three</b> four</b> five</p>\r\n<i>no end\r\n");
    qint64 start = -1, caret = -1;
    QString tag = GetTagAt(h.Editor, h.At("<b>two", 1), start);
    EXPECT_TRUE(JumpToMatchingTag(h.Editor, h.Host, caret, tag, start, true));
    EXPECT_EQ(h.Text(), "<p>one two <b>three</b> four five</p>\r<i>no end\r");

    tag = GetTagAt(h.Editor, h.At("</p>", 2), start);
    EXPECT_TRUE(JumpToMatchingTag(h.Editor, h.Host, caret, tag, start, true));
    EXPECT_EQ(h.Text(), "one two <b>three</b> four five\r<i>no end\r");

    const QString before = h.Text();
    // Without a partner nothing is deleted. The message goes to the host, and caret reports the
    // position set here, which the editor keeps too.
    h.Editor.SetSelStart(h.At("no end"));
    tag = GetTagAt(h.Editor, h.At("<i>", 1), start);
    EXPECT_FALSE(JumpToMatchingTag(h.Editor, h.Host, caret, tag, start, true));
    EXPECT_EQ(h.Text(), before);
    EXPECT_EQ(h.Host.Status, QStringList{"No closing tag found."});
    EXPECT_EQ(caret, h.At("no end"));
    EXPECT_EQ(h.Editor.SelStart(), h.At("no end"));

    // The host collects its messages, so the old one is dropped before the opposite case, a
    // closing tag without an opening one.
    h.Host.Status.clear();
    h.Load("text</em>\r\n");
    tag = GetTagAt(h.Editor, h.At("</em>", 2), start);
    EXPECT_FALSE(JumpToMatchingTag(h.Editor, h.Host, caret, tag, start, false));
    EXPECT_EQ(h.Host.Status, QStringList{"No opening tag found."});
    EXPECT_EQ(h.Text(), "text</em>\r");
}

TEST(ConvertSpecialChars, AllEntitiesWithRangeAndCounter)
{
    THtmlEditor h;
    QByteArray chars, entities;
    // The table starts at FirstEntityChar and its entries carry no ";", hence the subtraction and
    // the added semicolon.
    for (int c = FirstEntityChar; c <= LastEntityChar; ++c) {
        chars += QString(QChar(char16_t(c))).toUtf8() + "\r\n";
        entities += QByteArray(SpecialCharEntities()[c - FirstEntityChar]) + ";\r\n";
    }
    h.Load(chars);
    // The counter is added to, not reset: 3 plus 95 converted characters gives 98.
    int counter = 3;
    ConvertSpecialChars(h.Editor, true, 0, counter, h.Editor.Store().CharCount());
    EXPECT_EQ(counter, 98);
    EXPECT_EQ(h.Text(), QString::fromUtf8(entities).replace("\r\n", "\r"));
    EXPECT_EQ(h.Editor.SelStart(), 0);
    EXPECT_EQ(h.Editor.SelLength(), 0);

    counter = 0;
    ConvertSpecialChars(h.Editor, false, 0, counter, h.Editor.Store().CharCount());
    EXPECT_EQ(counter, 95);
    EXPECT_EQ(h.Text(), QString::fromUtf8(chars).replace("\r\n", "\r"));

    // A range in the middle: only matches that begin in it; the caret goes to its start.
    h.Load("&eacute;&Eacute; &eacute &eacute;&eacute;");
    // The entities begin at 0, 8, 25 and 33, and the one at 17 lacks its ";". From 1 with limit 26
    // those at 8 and 25 are converted, the latter whole although it runs past the limit. The next
    // call, from 0 with limit 1, takes just the first.
    counter = 0;
    ConvertSpecialChars(h.Editor, false, 1, counter, 26);
    EXPECT_EQ(counter, 2);
    EXPECT_EQ(h.Text(), QString::fromUtf8("&eacute;É &eacute é&eacute;"));
    EXPECT_EQ(h.Editor.SelStart(), 1);
    counter = 0;
    ConvertSpecialChars(h.Editor, false, 0, counter, 1);
    EXPECT_EQ(counter, 1);
    EXPECT_EQ(h.Text(), QString::fromUtf8("éÉ &eacute é&eacute;"));

    h.Load(QString::fromUtf8("ébé©").toUtf8());
    counter = 0;
    // The limit of 99 may exceed the text. The callback skips a match by its offset in the
    // unconverted text, so the second é, at 2, stays although the first one grows to eight
    // characters.
    ConvertSpecialChars(h.Editor, true, 0, counter, 99, [](qint64 offset) { return offset == 2; });
    EXPECT_EQ(counter, 2);
    EXPECT_EQ(h.Text(), QString::fromUtf8("&eacute;bé&copy;"));
    h.Editor.Core().Undo();
    EXPECT_NE(h.Text(), QString::fromUtf8("&eacute;bé&copy;"));
}

TEST(ExpandReplaceTemplate, PartsAndEscapesOfTheLastMatch)
{
    THtmlEditor h;
    h.Load("<p>abc\r\ndef</p>\r\n");
    int found = -1;
    ASSERT_TRUE(h.Editor.SearchText("bc\\nd", found, 8 | 32));
    EXPECT_EQ(found, h.At("bc"));
    const qint64 anchor = h.Editor.Core().SelAnchor(), caret = h.Editor.Core().SelCaret();
    // "%1" to "%4" give the parts of the match: b, c, the line break and d. A part number takes
    // all its digits, so "%256" is one missing part and gives nothing. "\n" becomes "\r" and "\r"
    // becomes "\n"; "\x41" and "\101" are both 65, the letter A, while octal 400 is 256 and too
    // large for a byte. A lone "%" or "\" at the end stays.
    struct Case {
        QString templ, expanded;
    } cases[] = {
        {"a\\nb", "a\rb"},         {"100%%", "100%"},      {"\\x41\\x4a", "AJ"},  {"\\101", "A"},
        {"x\\400x", "x"},          {"\\xg", ""},           {"%1-%2%3%4", "b-c\r\nd"}, {"%9%0%256|", "|"},
        {"\\r\\t\\s\\q\\\\", "\n\t q\\"}, {"50%", "50%"},   {"%x", "x"},           {"\\", "\\"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ExpandReplaceTemplate(h.Editor, c.templ), c.expanded) << c.templ.toStdString();
    EXPECT_EQ(h.Editor.Core().SelAnchor(), anchor);
    EXPECT_EQ(h.Editor.Core().SelCaret(), caret);
}
