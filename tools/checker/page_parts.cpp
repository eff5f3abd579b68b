/*
 * Splits off the pieces of a page that are checked apart, template contents and a button that
 * opens a select, and builds the texts tidy reads for them. SeparateParts finds the pieces in the
 * markup, BlankParts writes the page with them blanked, and PartsPage joins them into a page of
 * their own with a map back to the original lines. Both builders need the bytes and encoding the
 * markup came from, and the parts in the order found. A part inside another stays in the outer one
 * until SeparateParts runs over the page PartsPage made.
 */
#include "tools/checker/page_parts.h"

#include "tools/checker/page_scan.h"

namespace orv {

using namespace page_scan;

namespace {

// What a template's content is parsed as, by its first element: the standard's
// template contents modes, and the lists whose items stand alone there.
struct TContext {
    std::string_view First, Open, Close;
};
// A template that begins with <td> is written after <table><tbody><tr> and before the matching end
// tags, so the cell has the parents tidy expects.
constexpr TContext kContexts[] = {
    {"tr", "<table><tbody>", "</tbody></table>"},
    {"td", "<table><tbody><tr>", "</tr></tbody></table>"},
    {"th", "<table><tbody><tr>", "</tr></tbody></table>"},
    {"caption", "<table>", "</table>"},
    {"colgroup", "<table>", "</table>"},
    {"thead", "<table>", "</table>"},
    {"tbody", "<table>", "</table>"},
    {"tfoot", "<table>", "</table>"},
    {"col", "<table><colgroup>", "</colgroup></table>"},
    {"option", "<select>", "</select>"},
    {"optgroup", "<select>", "</select>"},
    {"li", "<ul>", "</ul>"},
    {"dt", "<dl>", "</dl>"},
    {"dd", "<dl>", "</dl>"},
    {"summary", "<details>", "</details>"},
    {"legend", "<fieldset>", "</fieldset>"},
    {"figcaption", "<figure>", "</figure>"},
    {"source", "<video>", "</video>"},
    {"track", "<video>", "</video>"},
};

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

// The first start tag decides, as the standard parses template contents: text,
// comments, end tags and what belongs in a head go before it and change nothing.
void setContext(std::string_view content, TPagePart &part)
{
    // Scripts, styles, titles and nested templates are passed whole, so a tag inside them cannot
    // decide the context.
    TPageScan scan(content);
    std::string first;
    while (!scan.AtEnd() && first.empty()) {
        const std::string_view rest = scan.Rest();
        if (rest.substr(0, 4) == "<!--") {
            scan.PastNext("-->");
            continue;
        }
        const std::string name = rest[0] == '<' ? TagName(rest.substr(1)) : std::string();
        if (name == "script" || name == "style" || name == "template" || name == "title") {
            scan.PastElement();
        } else if (!name.empty() && name != "base" && name != "link" && name != "meta") {
            first = name;
        } else {
            // The search starts at 1 because rest may itself begin with '<'; from 0 the scan would
            // stay in place and the loop would not end.
            const size_t next = rest.find('<', 1);
            scan.Advance(next == std::string_view::npos ? rest.size() : next);
        }
    }
    // These stay when no start tag decides or the deciding one has no entry in the table.
    part.Open = "<div>";
    part.Close = "</div>";
    for (const TContext &c : kContexts)
        if (c.First == first) {
            part.Open = c.Open;
            part.Close = c.Close;
        }
}

bool utf16(TPageEncoding encoding)
{
    return encoding == TPageEncoding::Utf16LE || encoding == TPageEncoding::Utf16BE;
}

// The byte where the markup's character at begins.
size_t byteAt(size_t at, TPageEncoding encoding)
{
    // A UTF-16 page opens with two bytes the markup has no character for, and each later unit
    // takes two: character 5 begins at byte 12.
    return utf16(encoding) ? 2 + 2 * at : at;
}

// The text must be ASCII: '<' becomes 3C 00 in little-endian UTF-16 and 00 3C in big-endian.
void appendAscii(std::string_view text, TPageEncoding encoding, std::string &out)
{
    for (const char c : text) {
        if (encoding == TPageEncoding::Utf16LE)
            out.append({c, '\0'});
        else if (encoding == TPageEncoding::Utf16BE)
            out.append({'\0', c});
        else
            out += c;
    }
}

// The characters of bytes [begin, end) as blanks, one a character, line ends,
// tabs and the like kept as they are.
void appendBlanked(std::string_view bytes, size_t begin, size_t end, TPageEncoding encoding, std::string &out)
{
    if (utf16(encoding)) {
        const size_t low = encoding == TPageEncoding::Utf16LE ? 0 : 1;
        for (size_t at = begin; at < end && at + 1 < bytes.size(); at += 2) {
            const unsigned unit = static_cast<unsigned char>(bytes[at + low]) |
                                  static_cast<unsigned char>(bytes[at + 1 - low]) << 8;
            if (unit >= 0xDC00 && unit <= 0xDFFF)
                continue; // the second half of a character
            // The range test comes first because char() keeps only the low byte: U+010A would pass
            // for a line feed and add a line.
            appendAscii(unit < 0x80 && isBlank(char(unit)) ? std::string_view(bytes.data() + at + low, 1) : " ",
                        encoding, out);
        }
        return;
    }
    for (size_t at = begin; at < end; ++at) {
        const char c = bytes[at];
        // Later bytes of a UTF-8 character have the form 10xxxxxx; skipping them turns a two-byte
        // é into one blank, so columns counted in characters stay although the text gets shorter.
        if (encoding == TPageEncoding::Utf8 && (static_cast<unsigned char>(c) & 0xC0) == 0x80)
            continue; // in a character begun before
        out += isBlank(c) ? c : ' ';
    }
}

// The lines the markup's [begin, end) ends, as tidy counts them.
int lineEnds(std::string_view markup, size_t begin, size_t end)
{
    int n = 0;
    // Of "\r\n" only the line feed counts, so "a\r\nb\rc" gives 2.
    for (size_t at = begin; at < end; ++at)
        if (markup[at] == '\n' || (markup[at] == '\r' && (at + 1 >= markup.size() || markup[at + 1] != '\n')))
            ++n;
    return n;
}

} // namespace

std::vector<TPagePart> SeparateParts(std::string_view markup)
{
    // The scan moves past each part before it looks for the next, so the parts are in page order
    // and do not overlap.
    std::vector<TPagePart> parts;
    const auto add = [&](TPagePart part) {
        // A blank part has nothing to check.
        for (size_t at = part.Begin; at < part.End; ++at)
            if (!isBlank(markup[at])) {
                parts.push_back(std::move(part));
                return;
            }
    };
    TPageScan scan(markup);
    while (!scan.AtEnd()) {
        const std::string_view rest = scan.Rest();
        if (rest.substr(0, 4) == "<!--") {
            scan.PastNext("-->");
        } else if (scan.AtStartTag("script") || scan.AtStartTag("style")) {
            scan.PastElement();
        } else if (scan.AtStartTag("template")) {
            scan.PastTag();
            TPagePart part;
            part.Begin = scan.At();
            part.Line = scan.Line();
            // The template's own tags stay outside the part, so the blanked page still has the
            // template. With no end tag the part runs to the end of the page.
            scan.ToElementEnd("template");
            part.End = scan.At();
            setContext(markup.substr(part.Begin, part.End - part.Begin), part);
            add(std::move(part));
            if (!scan.AtEnd())
                scan.PastTag();
        } else if (scan.AtStartTag("select")) {
            scan.PastTag();
            scan.PastSpaceAndComments();
            // Only a button that comes first in the select is a part, and its own tags belong to
            // it, so End is set after the end tag. The scan then goes on inside the select, where
            // templates are still found.
            if (scan.AtStartTag("button")) {
                TPagePart part{scan.At(), 0, scan.Line(), "<div>", "</div>"};
                scan.ToEndTag("button");
                if (!scan.AtEnd())
                    scan.PastTag();
                part.End = scan.At();
                add(std::move(part));
            }
        } else {
            const size_t next = rest.find('<', 1);
            scan.Advance(next == std::string_view::npos ? rest.size() : next);
        }
    }
    return parts;
}

std::string BlankParts(std::string_view bytes, TPageEncoding encoding, const std::vector<TPagePart> &parts)
{
    std::string out;
    out.reserve(bytes.size());
    size_t done = 0;
    for (const TPagePart &part : parts) {
        const size_t begin = byteAt(part.Begin, encoding), end = byteAt(part.End, encoding);
        // Overlapping or unsorted parts would make begin - done wrap around and copy too much.
        out.append(bytes.substr(done, begin - done));
        appendBlanked(bytes, begin, end, encoding, out);
        done = end;
    }
    // substr throws when the start lies beyond the end, hence the cap.
    out.append(bytes.substr(std::min(done, bytes.size())));
    return out;
}

TPartsPage PartsPage(std::string_view bytes, std::string_view markup, TPageEncoding encoding,
                     const std::vector<TPagePart> &parts)
{
    TPartsPage page;
    if (parts.empty())
        return page;
    // The opening bytes are copied so that byteAt also holds for the new page when its own parts
    // are sought.
    if (utf16(encoding))
        page.Bytes = bytes.substr(0, 2);
    else if (bytes.substr(0, 3) == "\xEF\xBB\xBF")
        page.Bytes = bytes.substr(0, 3);
    page.PageLine = {0, parts.front().Line};
    appendAscii("<!DOCTYPE html><html><head><title>t</title></head><body>\n", encoding, page.Bytes);
    for (const TPagePart &part : parts) {
        appendAscii(part.Open, encoding, page.Bytes);
        appendAscii("\n", encoding, page.Bytes);
        page.PageLine.push_back(part.Line);
        // Its line from its start, what comes before it blank: its columns stay.
        size_t lineStart = part.Begin;
        while (lineStart > 0 && markup[lineStart - 1] != '\n' && markup[lineStart - 1] != '\r')
            --lineStart;
        // A part that begins at column 9 gets eight blanks before it; Open has a line of its own
        // because it would shift them.
        appendBlanked(bytes, byteAt(lineStart, encoding), byteAt(part.Begin, encoding), encoding, page.Bytes);
        const size_t begin = byteAt(part.Begin, encoding), end = byteAt(part.End, encoding);
        page.Bytes.append(bytes.substr(begin, end - begin));
        const int lines = lineEnds(markup, part.Begin, part.End);
        // One entry more than there are line ends, since the part's last line is ended by the line
        // feed after Close.
        for (int n = 0; n <= lines; ++n)
            page.PageLine.push_back(part.Line + n);
        appendAscii(part.Close, encoding, page.Bytes);
        appendAscii("\n", encoding, page.Bytes);
    }
    appendAscii("</body></html>\n", encoding, page.Bytes);
    page.PageLine.push_back(page.PageLine.back());
    return page;
}

} // namespace orv
