// The parts of a page that tidy must check apart, each in the elements it stands
// for: a template's content is the fragment it is (rows, cells, options, items
// alone are valid there), and the <button> that begins a customizable <select>
// is no option. tidy checks the page with the parts blanked, then a page of the
// parts whose lines it reports are turned back into the page's.
#pragma once

#include "tools/checker/checker_text.h"

#include <string>
#include <string_view>
#include <vector>

namespace orv {

struct TPagePart {
    size_t Begin = 0, End = 0; // in the page's markup (PageMarkup)
    int Line = 0;              // of Begin, as tidy counts lines
    std::string Open, Close;   // the elements it is checked in
};

// The outermost parts of the page's markup; parts in a part are found in the page of parts.
std::vector<TPagePart> SeparateParts(std::string_view markup);

// The page's bytes with every character of the parts a blank, their line ends
// and tabs kept, so that tidy counts the lines and columns of the rest as before.
std::string BlankParts(std::string_view bytes, TPageEncoding encoding, const std::vector<TPagePart> &parts);

// A page in the page's encoding where each part stands in its elements, from the
// line after their start tags, at its own columns. PageLine[l] is the page's line
// for the line l of this page (from 1).
struct TPartsPage {
    std::string Bytes;
    std::vector<int> PageLine;
};
TPartsPage PartsPage(std::string_view bytes, std::string_view markup, TPageEncoding encoding,
                     const std::vector<TPagePart> &parts);

} // namespace orv
