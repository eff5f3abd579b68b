// What the checker knows of today's HTML beyond tidy: the elements and
// attributes the program's tag data marks current (a list the build writes),
// the options that declare those elements to tidy, and the tidy messages that
// only say tidy does not know them.
#pragma once

#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace orv {

struct TCurrentElement {
    std::string_view Name;
    // Its attributes besides those every current element has, each between blanks.
    std::string_view Attributes;
};

struct TCurrentValues {
    std::string_view Key; // "element attribute", "*" for every element
    std::string_view Values;
};

bool IsCurrentElement(std::string_view element);
bool IsCurrentAttribute(std::string_view element, std::string_view attribute);
// Whether the tag data marks the value of the element's attribute current.
bool IsCurrentValue(std::string_view element, std::string_view attribute, std::string_view value);
// Every current element, in the order of their names.
std::vector<std::string_view> CurrentElements();

// The custom elements of a page (a name with a hyphen), as tidy must be told
// of them: the standard lets one stand in flow and in phrasing content, tidy
// knows only blocks and inline elements. A block when one of them directly
// holds what tidy takes for a block (a <div>, a declarative shadow root's
// <template>), else inline; names in the order of their first use.
struct TCustomElements {
    std::vector<std::string> Inline, Block;
};
TCustomElements CustomElements(std::string_view page);

// tidy's options declaring every current element, inline or block as the
// standard has it, the void ones also empty, and the page's custom elements
// (as many as an argument holds, 100,000 bytes of names); tidy keeps its own
// definition of an element it knows, so only those it lacks are added.
std::vector<std::string> TidyElementOptions(const TCustomElements &custom = {});

// The lines of the page (counted as tidy counts them) where a <menu> start tag
// is followed, with only blanks, comments, scripts and templates between, by an
// <li> start tag:
// tidy, which knows no list in <menu>, reports that pair with three messages.
struct TMenuItem {
    int MenuLine = 0;
    int ItemLine = 0;
};
std::vector<TMenuItem> MenuItems(std::string_view page);

// The paragraphs of the page that hold a <canvas> or one of the blocks (custom
// elements tidy is told are blocks) directly, in no other element, and end with
// </p>: tidy takes canvas for a block, ends the paragraph before it
// and reports the </p> with "inserting implicit <p>" and "trimming empty <p>",
// and a paragraph whose canvas comes first with one more "trimming empty <p>"
// on the paragraph's line. Lines as tidy counts them.
struct TCanvasParagraph {
    int StartLine = 0;
    int EndLine = 0;
    bool CanvasFirst = false;
};
std::vector<TCanvasParagraph> CanvasParagraphs(std::string_view page, const std::vector<std::string> &blocks = {});

// Takes tidy's report lines ("line L column C - Kind: text") one by one and
// tells those that only say tidy does not know today's HTML: a "proprietary
// attribute" an element has, "is not recognized" or "is not approved by W3C"
// for a current element (with the "discarding unexpected" lines of one it did
// not recognize), the three lines of an <li> directly in a <menu>, the lines of
// a paragraph tidy ends at its <canvas>, a value the tag data marks current,
// tidy's clean-up notice "trimming empty" for an element that may be empty (all
// but <option>), an empty link target of <a> and <area>, and a script or
// template in a table, list or select, where tidy allows none, and the lines of
// an inline element left open that tidy opens again further on. In the page of
// separately checked parts (SeparateParts) a <style> is no fault either.
class TCurrentHtmlFilter {
public:
    explicit TCurrentHtmlFilter(std::vector<TMenuItem> menuItems = {},
                                std::vector<TCanvasParagraph> canvasParagraphs = {}, bool partsPage = false);
    bool Drops(std::string_view tidyLine);

private:
    bool dropsMenuLine(int line, std::string_view text);
    bool dropsCanvasLine(int line, std::string_view text);

    std::vector<TMenuItem> FMenuItems;
    // How many of each menu message were dropped for each item.
    std::vector<int> FMenuDropped, FListInserted, FListEnded;
    std::vector<TCanvasParagraph> FCanvasParagraphs;
    // Whether each paragraph's messages were dropped.
    std::vector<bool> FParagraphInserted, FEndTrimmed, FStartTrimmed;
    std::vector<std::string> FUnrecognized;
    std::vector<std::string> FUnclosed; // inline elements tidy said were left open
    struct TReopened {
        std::string Name;
        int Line, Column;
        auto operator<=>(const TReopened &) const = default;
    };
    std::multiset<TReopened> FReopened; // where tidy opened one of them again
    int FTemplatesDiscarded = 0;
    bool FPartsPage;
};

} // namespace orv
