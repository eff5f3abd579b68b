/*
 * Checks how a page is split for tidy: the contents of outermost templates and a select's first
 * button are taken out and looked at apart. SeparateParts finds them and gives for each its byte
 * range, its line and the tags that open a fitting context. BlankParts then puts blanks in their
 * place, and PartsPage gathers them into a page of their own with a map back to the page's lines.
 * Both take the list SeparateParts made, so that list must come from the same page's markup.
 */
#include "tools/checker/page_parts.h"

#include <gtest/gtest.h>

using namespace orv;

namespace {

TEST(PageParts, TemplateContentsAndASelectsButtonAreFoundInTheirContexts)
{
    // Holds a part's text instead of its offsets, so a row can spell out what it expects. The
    // views stay valid because the pages are string literals.
    struct Part {
        std::string_view text;
        int line;
        std::string open;
        bool operator==(const Part &) const = default;
    };
    const struct {
        const char *what;
        std::string_view page;
        std::vector<Part> parts;
    } cases[] = {
        {"rows", "<template id=a>\n <tr><td>x</td></tr></template>", {{"\n <tr><td>x</td></tr>", 1, "<table><tbody>"}}},
        {"a cell, an option, an item, anything else",
         "<TEMPLATE><td>a</td></Template><template><!-- c --><option>b</template>\r\n<template><li>c</template>"
         "<template>d <b>e</b></template>",
         {{"<td>a</td>", 1, "<table><tbody><tr>"},
          {"<!-- c --><option>b", 1, "<select>"},
          {"<li>c", 2, "<ul>"},
          {"d <b>e</b>", 2, "<div>"}}},
        {"a script, a style, a link, text and an end tag before the first element",
         "<template><script>x('<p>')</script><style>p {}</style><link rel=x href=a.css>a </b><tr></template>",
         {{"<script>x('<p>')</script><style>p {}</style><link rel=x href=a.css>a </b><tr>", 1, "<table><tbody>"}}},
        {"the outermost only, an end tag in a script or comment no end",
         "<template><template><tr></template><!-- </template> --><script>'</template>'</script></template>",
         {{"<template><tr></template><!-- </template> --><script>'</template>'</script>", 1, "<div>"}}},
        {"blank content is no part", "<template> \n </template><template></template>", {}},
        {"no end tag: to the page's end", "<template>\r<p>a", {{"\r<p>a", 1, "<div>"}}},
        {"in a script or a comment", "<script>'<template><p>'</script><!-- <template><p> -->", {}},
        {"a select's first button", "<select>\n <button><selectedcontent></selectedcontent></button><option>a</select>",
         {{"<button><selectedcontent></selectedcontent></button>", 2, "<div>"}}},
        {"a button after an option is none", "<select><option>a</option><button>b</button></select>", {}},
    };
    for (const auto &c : cases) {
        std::vector<Part> found;
        // Begin and End are byte offsets into the page, with End one past the part, so their
        // difference is the length substr takes.
        for (const TPagePart &p : SeparateParts(c.page))
            found.push_back({c.page.substr(p.Begin, p.End - p.Begin), p.Line, p.Open});
        EXPECT_EQ(found, c.parts) << c.what;
    }
}

// tidy counts lines and columns past a part as before, and each line of the
// page of parts maps to the page's line it came from, at the same column.
TEST(PageParts, ThePageKeepsItsLinesAndThePartsTheirColumns)
{
    // The é is two bytes but one column: the first template's é, tab and tr tag must become one
    // blank, the same tab and four blanks.
    const std::string page = "<p>\t\xc3\xa9</p><template>\xc3\xa9\t<tr>\r\n<td>a</td></tr></template><b>x</b>\n"
                             "<template><li>y</template>";
    const std::vector<TPagePart> parts = SeparateParts(page);
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(BlankParts(page, TPageEncoding::Utf8, parts),
              "<p>\t\xc3\xa9</p><template> \t    \r\n               </template><b>x</b>\n<template>     </template>");
    const TPartsPage parted = PartsPage(page, page, TPageEncoding::Utf8, parts);
    // Before the first part stand 15 blanks and a tab, one blank for each other character ahead of
    // it on its line: 3, then the tab, then 1, 4 and 10.
    EXPECT_EQ(parted.Bytes, "<!DOCTYPE html><html><head><title>t</title></head><body>\n"
                            "<table><tbody>\n"
                            "   \t               \xc3\xa9\t<tr>\r\n<td>a</td></tr></tbody></table>\n"
                            "<ul>\n"
                            "          <li>y</ul>\n"
                            "</body></html>\n");
    EXPECT_EQ(parted.PageLine, (std::vector<int>{0, 1, 1, 1, 2, 3, 3, 3}));

    // UTF-16 with a character of two units: one blank.
    std::string utf16 = "\xff\xfe";
    // A u16string leaves out the literal's closing zero, which a loop over the bare literal would
    // append as one more unit.
    for (const char16_t unit : std::u16string(u"<template>\U0001F600<p>a</template>\n<b>"))
        utf16.append({char(unit & 0xff), char(unit >> 8)});
    const std::string markup = PageMarkup(utf16, TPageEncoding::Utf16LE);
    const std::vector<TPagePart> wide = SeparateParts(markup);
    ASSERT_EQ(wide.size(), 1u);
    std::string expected = "\xff\xfe";
    for (const char c : std::string_view("<template>     </template>\n<b>"))
        expected.append({c, '\0'});
    // The content is six UTF-16 units but five characters, hence five blanks.
    EXPECT_EQ(BlankParts(utf16, TPageEncoding::Utf16LE, wide), expected);
    std::string body;
    for (const char16_t unit : std::u16string(u"          \U0001F600<p>a</div>\n"))
        body.append({char(unit & 0xff), char(unit >> 8)});
    EXPECT_NE(PartsPage(utf16, markup, TPageEncoding::Utf16LE, wide).Bytes.find(body), std::string::npos);
}

} // namespace
