// tidy's report turned into the checker's lines, one message a line, in UTF-8.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orv {

// "line L column C - Kind: text" becomes "<file>(L): Kind: text (column C)",
// any other line "<file>: text"; a blank line gives nothing (nothing to report).
// tidyLine is UTF-8 without its line end.
std::optional<std::string> ReportLine(std::string_view fileName, std::string_view tidyLine);

// Reads tidy's report as it arrives: UTF-8 where the bytes form it, other bytes as
// their Windows-1252 characters, a CR dropped, a line only reported once its line
// feed came (or the report ended).
class TCurrentHtmlFilter;

class TTidyReport {
public:
    // With a filter, the lines it drops are not reported; with a line map, the
    // line L of tidy's report is the page's line lineMap[L] (tidy checked a page
    // of the page's parts).
    explicit TTidyReport(std::string fileName, TCurrentHtmlFilter *filter = nullptr, std::vector<int> lineMap = {});

    // The report lines that the bytes complete.
    std::vector<std::string> Add(std::string_view bytes);
    // The last line, when the report ended without a line feed.
    std::vector<std::string> Finish();

private:
    bool report(std::string_view tidyLine, std::vector<std::string> &lines);
    void takeText(std::string_view bytes, bool final, std::vector<std::string> &lines);

    std::string FFileName;
    TCurrentHtmlFilter *FFilter;
    std::vector<int> FLineMap;
    std::string FHeld;    // the start of a UTF-8 sequence the next bytes may end
    std::string FPending; // decoded text after the last line feed
};

} // namespace orv
