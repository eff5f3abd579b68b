/*
 * Tests the code that keeps tidy's messages in step with newer HTML. Scanners find items directly
 * in a menu, paragraphs holding a canvas, and custom elements, the first two with line numbers.
 * TCurrentHtmlFilter takes those lines and decides message by message which to drop, while
 * TidyElementOptions names newer and custom elements to tidy as tags. The scanners are tried on
 * small pages and the filter on messages written out by hand, so tidy itself is not run. One
 * filter serves a whole table of messages, and its answers depend on their order.
 */
#include "tools/checker/current_html.h"

#include <gtest/gtest.h>

using namespace orv;

namespace {

// Obsolete elements such as font are refused just like names that are no element at all, the empty
// one included.
TEST(CurrentHtml, TheListHoldsWhatTheTagDataMarksCurrent)
{
    for (const char *element : {"search", "data", "slot", "menu", "img", "p", "template", "dialog"})
        EXPECT_TRUE(IsCurrentElement(element)) << element;
    for (const char *element : {"font", "center", "frame", "foo", "", "!--"})
        EXPECT_FALSE(IsCurrentElement(element)) << element;
    // An attribute is judged together with its element: loading is current on img but not on div,
    // and id, which p may have, is refused on the unknown foo. Case does not matter, as the IMG
    // row shows.
    const struct {
        const char *element, *attribute;
        bool current;
    } attributes[] = {
        {"img", "loading", true},        {"img", "decoding", true},      {"img", "fetchpriority", true},
        {"div", "popover", true},        {"button", "popovertarget", true}, {"div", "inert", true},
        {"input", "enterkeyhint", true}, {"input", "inputmode", true},   {"IMG", "Loading", true},
        {"p", "align", false},           {"img", "srcx", false},         {"div", "loading", false},
        {"foo", "id", false},            {"p", "id", true},
    };
    for (const auto &a : attributes)
        EXPECT_EQ(IsCurrentAttribute(a.element, a.attribute), a.current) << a.element << " " << a.attribute;
    const std::vector<std::string> options = TidyElementOptions();
    // Three option names, each followed by its list of tags, so the lists are at 1, 3 and 5. data
    // has to be in the inline list, and search in the block list but not in the inline one as
    // well.
    ASSERT_EQ(options.size(), 6u);
    EXPECT_EQ(options[0], "--new-inline-tags");
    EXPECT_NE(options[1].find("data"), std::string::npos);
    EXPECT_EQ(options[2], "--new-blocklevel-tags");
    EXPECT_NE(options[3].find("search"), std::string::npos);
    EXPECT_EQ(options[1].find("search"), std::string::npos);
    EXPECT_EQ(options[4], "--new-empty-tags");
}

// A pair is the line of the menu tag and the line of the li tag, counted from 1. The filter
// matches messages by line, so counting in another way than tidy would make it miss them.
TEST(CurrentHtml, AnItemDirectlyInAMenuIsFoundWithTheLinesTidyCounts)
{
    const struct {
        const char *what;
        std::string_view page;
        std::vector<std::pair<int, int>> items;
    } cases[] = {
        {"one line", "<menu><li>a</menu>", {{1, 1}}},
        {"blanks and a comment between", "x\r\n<MENU class=\"a>b\">\r\n <!-- <li> -->\n\t<Li>a</li></menu>", {{2, 4}}},
        {"a lone CR ends a line", "\r\r<menu>\r<li>", {{3, 4}}},
        {"text first", "<menu>a<li>b</li></menu>", {}},
        {"another element first", "<menu><p>a</p><li>b</li></menu>", {}},
        {"menuitem is no menu", "<menuitem><li>", {}},
        {"in a script", "<script>x = '<menu><li>';</script><menu>\n<li>", {{1, 2}}},
        {"in a comment", "<!-- <menu><li> -->", {}},
        {"nested", "<menu><li><menu>\n<li>", {{1, 1}, {1, 2}}},
        {"after an upper-case script", "<SCRIPT>x = 1;</SCRIPT>\n<menu><li>", {{2, 2}}},
        {"a script and a template before the item",
         "<menu>\n<script>x('<p>')</script><template><li><template></template></li></template>\n<li>", {{1, 3}}},
        {"a style before the item", "<menu><style>li {}</style><li>", {}},
    };
    for (const auto &c : cases) {
        std::vector<std::pair<int, int>> found;
        // Pairs compare member by member, so the whole list is checked at once, its order
        // included.
        for (const TMenuItem &item : MenuItems(c.page))
            found.emplace_back(item.MenuLine, item.ItemLine);
        EXPECT_EQ(found, c.items) << c.what;
    }
}

TEST(CurrentHtml, AParagraphHoldingACanvasIsFoundWithTheLinesTidyCounts)
{
    // Carries a defaulted ==, so that the found paragraphs can be compared with the table as whole
    // vectors.
    struct Paragraph {
        int start, end;
        bool canvasFirst;
        bool operator==(const Paragraph &) const = default;
    };
    const struct {
        const char *what;
        std::string_view page;
        std::vector<Paragraph> paragraphs;
    } cases[] = {
        {"text first", "<p>a <canvas></canvas> b</p>", {{1, 1, false}}},
        {"canvas first, over lines", "x\r\n<P class=\"a>b\">\r\n <Canvas width=1>\n<b>no</b></canvas>\r</p >",
         {{2, 5, true}}},
        {"phrasing and void elements around it", "<p><b>a</b><br><img src=a><canvas></canvas><i/>x</p>",
         {{1, 1, false}}},
        {"two in one, two paragraphs", "<p>a<canvas></canvas>b<canvas></canvas></p>\n<p>c<canvas></canvas></p>",
         {{1, 1, false}, {2, 2, false}}},
        {"in another element", "<p>a <span><canvas></canvas></span></p>", {}},
        {"no end tag", "<p>a <canvas></canvas>\n<p>b</p>", {}},
        {"a block between", "<p>a <canvas></canvas><div>b</div></p>", {}},
        {"a paragraph in it", "<p>a <canvas><p>x</p></canvas></p>", {}},
        {"misnested", "<p>a <b><canvas></canvas></i></p>", {}},
        {"ended by its parent", "<div><p>a <canvas></canvas></div></p>", {}},
        {"no canvas", "<p>a <b>b</b></p>", {}},
        {"in a comment or a script", "<!-- <p><canvas></p> --><script>'<p><canvas></p>'</script>", {}},
        {"a script in the paragraph", "<p>a<script>x('</p>')</script><canvas></canvas></p>", {{1, 1, false}}},
        {"a canvas outside paragraphs", "<div><canvas></canvas></div></p>", {}},
        {"after an upper-case script", "<SCRIPT>x('</p>')</Script>\n<p>a <canvas></canvas></p>", {{2, 2, false}}},
    };
    for (const auto &c : cases) {
        std::vector<Paragraph> found;
        for (const TCanvasParagraph &p : CanvasParagraphs(c.page))
            found.push_back({p.StartLine, p.EndLine, p.CanvasFirst});
        EXPECT_EQ(found, c.paragraphs) << c.what;
    }
}

TEST(CurrentHtml, OnlyMessagesAboutTodaysHtmlAreDropped)
{
    TCurrentHtmlFilter filter({{3, 4}}, {{7, 8, false}, {9, 9, true}});
    // The rows form one run and cannot be reordered freely. <search> is first reported as not
    // recognized, and its later discarding is dropped; <data> was not, so its discarding stays.
    // Menu and canvas messages are used up: the same text on the same line is dropped the first
    // time and kept the second. Among the template rows an end tag is dropped only after a
    // discarded start tag was, and one start tag covers one end tag.
    const struct {
        const char *line;
        bool dropped;
    } lines[] = {
        {"line 1 column 1 - Warning: <img> proprietary attribute \"loading\"", true},
        {"line 1 column 1 - Warning: <img> proprietary attribute \"srcx\"", false},
        {"line 1 column 1 - Error: <search> is not recognized!", true},
        {"line 1 column 1 - Warning: discarding unexpected <search>", true},
        {"line 1 column 9 - Warning: discarding unexpected </search>", true},
        {"line 1 column 1 - Error: <foo> is not recognized!", false},
        {"line 1 column 1 - Warning: discarding unexpected <foo>", false},
        {"line 1 column 1 - Warning: discarding unexpected <data>", false}, // data was not the unrecognized one
        {"line 2 column 1 - Warning: <data> is not approved by W3C", true},
        {"line 2 column 1 - Warning: <foo> is not approved by W3C", false},
        // The menu's three lines, once each for the item on its lines.
        {"line 3 column 1 - Warning: missing </menu> before <li>", true},
        {"line 4 column 3 - Warning: inserting implicit <ul>", true},
        {"line 4 column 3 - Warning: missing </ul> before </menu>", true},
        {"line 4 column 9 - Warning: inserting implicit <ul>", false},
        {"line 3 column 1 - Warning: missing </menu> before <li>", false},
        {"line 5 column 1 - Warning: missing </div> before <li>", false},
        {"line 6 column 6 - Warning: missing </b> before </p>", false},
        // Once each for a paragraph with a canvas, at its end; on its start too
        // when the canvas came first.
        {"line 8 column 20 - Warning: inserting implicit <p>", true},
        {"line 8 column 20 - Warning: inserting implicit <p>", false},
        {"line 9 column 21 - Warning: inserting implicit <p>", true},
        {"line 9 column 30 - Warning: inserting implicit <p>", false},
        {"line 8 column 20 - Warning: inserting implicit <div>", false},
        // tidy's clean-up of what may be empty; an option must not be.
        {"line 7 column 1 - Warning: trimming empty <p>", true},
        {"line 7 column 1 - Warning: trimming empty <SPAN>", true},
        {"line 7 column 1 - Warning: trimming empty <summary>", true},
        {"line 7 column 1 - Warning: trimming empty <option>", false},
        {"line 7 column 1 - Warning: trimming empty <p> x", false},
        // Values and empty links.
        {"line 10 column 1 - Warning: <form> attribute \"method\" has invalid value \"dialog\"", true},
        {"line 10 column 1 - Warning: <form> attribute \"method\" has invalid value \"DIALOG\"", true},
        {"line 10 column 1 - Warning: <form> attribute \"method\" has invalid value \"fancy\"", false},
        {"line 10 column 1 - Warning: <div> attribute \"method\" has invalid value \"dialog\"", false},
        {"line 10 column 1 - Warning: <input> attribute \"type\" has invalid value \"fancy\"", false},
        {"line 10 column 1 - Warning: <a> attribute \"href\" lacks value", true},
        {"line 10 column 1 - Warning: <area> attribute \"href\" lacks value", true},
        {"line 10 column 1 - Warning: <img> attribute \"src\" lacks value", false},
        {"line 10 column 1 - Warning: <link> attribute \"href\" lacks value", false},
        // Scripts and templates where the standard allows them.
        {"line 11 column 1 - Warning: <template> isn't allowed in <tbody> elements", true},
        {"line 11 column 1 - Warning: <script> isn't allowed in <tr> elements", true},
        {"line 11 column 1 - Warning: <template> isn't allowed in <title> elements", false},
        {"line 11 column 1 - Warning: <div> isn't allowed in <tr> elements", false},
        {"line 11 column 1 - Warning: discarding unexpected </template>", false},
        {"line 11 column 9 - Warning: discarding unexpected <template>", true},
        {"line 11 column 30 - Warning: discarding unexpected </template>", true},
        {"line 11 column 40 - Warning: discarding unexpected </template>", false},
        // An inline element left open is told once, not in each block tidy opens it in again.
        {"line 13 column 1 - Warning: inserting implicit <em>", false},
        {"line 13 column 4 - Warning: missing </EM> before </p>", false},
        {"line 14 column 1 - Warning: inserting implicit <em>", true},
        {"line 14 column 1 - Warning: missing </em> before <form>", true},
        {"line 14 column 1 - Warning: missing </em> before <form>", false},
        {"line 14 column 9 - Warning: inserting implicit <em>", true},
        {"line 14 column 9 - Warning: missing </em> before </p>", false},
        {"line 15 column 1 - Warning: inserting implicit <i>", false},
        {"line 15 column 1 - Warning: missing </div> before </p>", false},
        {"line 16 column 1 - Warning: inserting implicit <div>", false},
        // A style is moved only out of the page itself.
        {"line 12 column 1 - Warning: moved <style> tag to <head>! fix-style-tags: no to avoid.", false},
        {"This document has errors that must be fixed before", false},
        {"line x column 1 - Warning: <img> proprietary attribute \"loading\"", false},
    };
    for (const auto &l : lines)
        EXPECT_EQ(filter.Drops(l.line), l.dropped) << l.line;
    // With the third argument true, both messages about a misplaced style are dropped; the first
    // of them was kept by the filter above. Other messages still stay, as the last check shows.
    TCurrentHtmlFilter parts({}, {}, true);
    EXPECT_TRUE(parts.Drops("line 12 column 1 - Warning: moved <style> tag to <head>! fix-style-tags: no to avoid."));
    EXPECT_TRUE(parts.Drops("line 12 column 1 - Warning: found <style> tag in <body>! fix-style-tags: yes to move."));
    EXPECT_FALSE(parts.Drops("line 12 column 1 - Warning: missing </b> before </p>"));
}

// Inline unless one of them holds a block directly, through custom elements too.
TEST(CurrentHtml, ACustomElementIsABlockOnlyWhenItHoldsOne)
{
    // The verdict is given per lower-cased name, not per occurrence. In the fourth row my-b holds
    // a p and is a block, my-a becomes one through my-b, and my-c through my-a, although that
    // second my-a is empty. A template with shadowrootmode makes its parent a block even when it
    // holds only a b. br and img have no end tag and must not be taken as left open, or what
    // follows would seem to be inside them.
    const struct {
        const char *what;
        std::string_view page;
        std::vector<std::string> inlines, blocks;
    } cases[] = {
        {"text and phrasing", "<my-icon>a <b>b</b></my-icon><p>a <x-y></x-y></p>", {"my-icon", "x-y"}, {}},
        {"a div", "<My-Card class=\"a>b\"><div>x</div></my-card>", {}, {"my-card"}},
        {"a shadow root", "<my-card><template shadowrootmode=\"open\"><b>x</b></template></my-card>", {}, {"my-card"}},
        {"through another", "<my-a><my-b><p>x</p></my-b></my-a><my-c><my-a></my-a></my-c>", {}, {"my-a", "my-b", "my-c"}},
        {"a sibling after its end", "<my-a>x</my-a><div>y</div>", {"my-a"}, {}},
        {"void and unknown children", "<my-a><br><img src=a><foo></foo></my-a>", {"my-a"}, {}},
        {"in a comment or a script", "<!-- <my-a><div> --><script>'<my-b><div>'</script>", {}, {}},
        {"no hyphen", "<foo><div>x</div></foo>", {}, {}},
    };
    for (const auto &c : cases) {
        const TCustomElements found = CustomElements(c.page);
        EXPECT_EQ(found.Inline, c.inlines) << c.what;
        EXPECT_EQ(found.Block, c.blocks) << c.what;
    }
    // The first list is the inline one and the second the block one. The comma before each name
    // shows that it is added to the names already there and does not replace them.
    const std::vector<std::string> options = TidyElementOptions({{"my-icon"}, {"my-card"}});
    EXPECT_NE(options[1].find(", my-icon"), std::string::npos);
    EXPECT_NE(options[3].find(", my-card"), std::string::npos);
    // No argument too long to start tidy with.
    TCustomElements many;
    // Joined with commas these names would take more than 500000 characters, while Linux refuses
    // to start a program with a single argument longer than 128 KiB.
    for (int i = 0; i < 30000; ++i)
        many.Block.push_back("my-element-" + std::to_string(i));
    const std::vector<std::string> capped = TidyElementOptions(many);
    EXPECT_LT(capped[3].size(), 100000u);
    // The comma after the 0 shows that more names follow the first: the list is cut short, not
    // left out as a whole.
    EXPECT_NE(capped[3].find(", my-element-0,"), std::string::npos);
}

} // namespace
