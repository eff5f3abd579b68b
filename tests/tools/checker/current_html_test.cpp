#include "tools/checker/current_html.h"

#include <gtest/gtest.h>

using namespace orv;

namespace {

TEST(CurrentHtml, TheListHoldsWhatTheTagDataMarksCurrent)
{
    for (const char *element : {"search", "data", "slot", "menu", "img", "p", "template", "dialog"})
        EXPECT_TRUE(IsCurrentElement(element)) << element;
    for (const char *element : {"font", "center", "frame", "foo", "", "!--"})
        EXPECT_FALSE(IsCurrentElement(element)) << element;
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
    ASSERT_EQ(options.size(), 6u);
    EXPECT_EQ(options[0], "--new-inline-tags");
    EXPECT_NE(options[1].find("data"), std::string::npos);
    EXPECT_EQ(options[2], "--new-blocklevel-tags");
    EXPECT_NE(options[3].find("search"), std::string::npos);
    EXPECT_EQ(options[1].find("search"), std::string::npos);
    EXPECT_EQ(options[4], "--new-empty-tags");
}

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
    };
    for (const auto &c : cases) {
        std::vector<std::pair<int, int>> found;
        for (const TMenuItem &item : MenuItems(c.page))
            found.emplace_back(item.MenuLine, item.ItemLine);
        EXPECT_EQ(found, c.items) << c.what;
    }
}

TEST(CurrentHtml, OnlyMessagesAboutTodaysHtmlAreDropped)
{
    TCurrentHtmlFilter filter({{3, 4}});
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
        {"This document has errors that must be fixed before", false},
        {"line x column 1 - Warning: <img> proprietary attribute \"loading\"", false},
    };
    for (const auto &l : lines)
        EXPECT_EQ(filter.Drops(l.line), l.dropped) << l.line;
}

} // namespace
