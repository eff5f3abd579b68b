/*
 * Turns the raw bytes of tidy's report into finished report lines. Add and Finish pass bytes to
 * takeText, which decodes them, cuts them at line feeds and gives each full line to report; that
 * applies the filter and the line map and has ReportLine write the message. FHeld and FPending
 * carry an unfinished character and an unfinished line from one call to the next, so Finish must
 * come after the last Add.
 */
#include "tools/checker/tidy_report.h"

#include "tools/checker/checker_text.h"
#include "tools/checker/current_html.h"

#include <algorithm>

namespace orv {

namespace {

// White space as the program's strings know it: the C0 blanks, and the Unicode
// space, line and paragraph separators.
bool isSpace(char32_t cp)
{
    return cp == 0x20 || (cp >= 0x09 && cp <= 0x0D) || cp == 0x85 || cp == 0xA0 || cp == 0x1680
           || (cp >= 0x2000 && cp <= 0x200A) || cp == 0x2028 || cp == 0x2029 || cp == 0x202F || cp == 0x205F
           || cp == 0x3000;
}

bool isBlankText(std::string_view text)
{
    for (size_t i = 0; i < text.size();) {
        const int n = Utf8SequenceLength(text.substr(i));
        if (n <= 0)
            return false;
        const auto byte = [&](int k) { return char32_t(static_cast<unsigned char>(text[i + size_t(k)])); };
        char32_t cp = byte(0);
        if (n > 1) {
            // The first of n bytes keeps its low 7 - n bits: for C2 A0, 0x7F >> 2 is 0x1F, so C2
            // gives 2, and 2 << 6 | 0x20 is 0xA0, a blank.
            cp &= 0x7F >> n;
            for (int k = 1; k < n; ++k)
                cp = cp << 6 | (byte(k) & 0x3F);
        }
        if (!isSpace(cp))
            return false;
        i += size_t(n);
    }
    return true;
}

// The ASCII digits at the start of text; empty when there are none.
std::string_view digitsAt(std::string_view text)
{
    size_t n = 0;
    while (n < text.size() && text[n] >= '0' && text[n] <= '9')
        ++n;
    return text.substr(0, n);
}

bool skip(std::string_view &text, std::string_view word)
{
    if (text.substr(0, word.size()) != word)
        return false;
    text.remove_prefix(word.size());
    return true;
}

} // namespace

std::optional<std::string> ReportLine(std::string_view fileName, std::string_view tidyLine)
{
    if (isBlankText(tidyLine))
        return std::nullopt;
    std::string_view rest = tidyLine;
    std::string_view line, column;
    if (skip(rest, "line ") && !(line = digitsAt(rest)).empty() && skip(rest, line) && skip(rest, " column ")
        && !(column = digitsAt(rest)).empty() && skip(rest, column) && skip(rest, " - ")) {
        std::string out(fileName);
        out.append("(").append(line).append("): ").append(rest).append(" (column ").append(column).append(")");
        return out;
    }
    // The skips may have shortened rest before one of them failed, so the untouched tidyLine is
    // used here.
    std::string out(fileName);
    out.append(": ").append(tidyLine);
    return out;
}

TTidyReport::TTidyReport(std::string fileName, TCurrentHtmlFilter *filter, std::vector<int> lineMap)
    : FFileName(std::move(fileName)), FFilter(filter), FLineMap(std::move(lineMap))
{
}

bool TTidyReport::report(std::string_view tidyLine, std::vector<std::string> &lines)
{
    // The filter sees the line with tidy's own number, before the map changes it.
    if (FFilter && FFilter->Drops(tidyLine))
        return false;
    std::string mapped;
    std::string_view rest = tidyLine, number;
    // A number of fewer than 9 digits fits an int, so stoi cannot overflow.
    if (!FLineMap.empty() && skip(rest, "line ") && !(number = digitsAt(rest)).empty() && number.size() < 9) {
        const size_t at = size_t(std::stoi(std::string(number)));
        mapped.append("line ").append(std::to_string(FLineMap[std::min(at, FLineMap.size() - 1)]));
        mapped.append(rest.substr(number.size()));
        tidyLine = mapped;
    }
    std::optional<std::string> line = ReportLine(FFileName, tidyLine);
    if (line)
        lines.push_back(std::move(*line));
    return bool(line);
}

void TTidyReport::takeText(std::string_view bytes, bool final, std::vector<std::string> &lines)
{
    const size_t from = FPending.size();
    size_t held;
    // With nothing held, the bytes are decoded where they lie. Otherwise they must first join the
    // held ones, or a character split between two calls would be decoded in pieces.
    if (FHeld.empty()) {
        held = AppendAsUtf8(bytes, final, FPending);
        FHeld.assign(bytes.substr(bytes.size() - held));
    } else {
        FHeld.append(bytes);
        held = AppendAsUtf8(FHeld, final, FPending);
        FHeld.erase(0, FHeld.size() - held);
    }
    // Only the text just added is searched; what stood before from lost its CRs in earlier calls.
    FPending.erase(std::remove(FPending.begin() + std::string::difference_type(from), FPending.end(), '\r'),
                   FPending.end());
    size_t start = 0;
    for (size_t lf = FPending.find('\n'); lf != std::string::npos; lf = FPending.find('\n', start)) {
        report(std::string_view(FPending).substr(start, lf - start), lines);
        start = lf + 1;
    }
    FPending.erase(0, start);
}

std::vector<std::string> TTidyReport::Add(std::string_view bytes)
{
    std::vector<std::string> lines;
    takeText(bytes, false, lines);
    return lines;
}

std::vector<std::string> TTidyReport::Finish()
{
    std::vector<std::string> lines;
    takeText({}, true, lines);
    report(FPending, lines);
    FPending.clear();
    return lines;
}

} // namespace orv
