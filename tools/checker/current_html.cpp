#include "tools/checker/current_html.h"

#include <algorithm>

namespace orv {

namespace {

#include "current_html_data.inc"

// Phrasing content of the standard: what tidy must take as inline. Everything
// else current is block-level.
constexpr std::string_view kPhrasing =
    " a abbr area audio b bdi bdo br button canvas cite code data datalist del dfn em embed i iframe img input ins"
    " kbd label link map mark math meta meter noscript object output picture progress q ruby s samp script select"
    " slot small span strong sub sup svg template textarea time u var video wbr ";
// Void elements: no content, no end tag.
constexpr std::string_view kVoid = " area base br col embed hr img input link meta source track wbr ";

bool listed(std::string_view list, std::string_view name)
{
    if (name.empty() || name.find(' ') != std::string_view::npos)
        return false;
    for (size_t at = list.find(name); at != std::string_view::npos; at = list.find(name, at + 1))
        if (at > 0 && list[at - 1] == ' ' && at + name.size() < list.size() && list[at + name.size()] == ' ')
            return true;
    return false;
}

const TCurrentElement *findElement(std::string_view name)
{
    const auto end = std::end(kCurrentElements);
    const auto found = std::lower_bound(std::begin(kCurrentElements), end, name,
                                        [](const TCurrentElement &e, std::string_view n) { return e.Name < n; });
    return found != end && found->Name == name ? found : nullptr;
}

char lowerAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

std::string lower(std::string_view text)
{
    std::string out(text);
    for (char &c : out)
        c = lowerAscii(c);
    return out;
}

bool skip(std::string_view &text, std::string_view word)
{
    if (text.substr(0, word.size()) != word)
        return false;
    text.remove_prefix(word.size());
    return true;
}

// The number at the start of text, taken off it; -1 when there is none.
int number(std::string_view &text)
{
    int value = 0;
    size_t n = 0;
    while (n < text.size() && text[n] >= '0' && text[n] <= '9' && value < 100000000)
        value = value * 10 + (text[n++] - '0');
    text.remove_prefix(n);
    return n > 0 ? value : -1;
}

// "<name>" at the start of text: the name, lower-cased, taken off it with its brackets.
bool element(std::string_view &text, std::string &name)
{
    if (!skip(text, "<"))
        return false;
    const size_t end = text.find('>');
    if (end == std::string_view::npos || end == 0)
        return false;
    name = lower(text.substr(0, end));
    text.remove_prefix(end + 1);
    return true;
}

// The element name at the start of text (after "<" or "</"), lower-cased, when a
// blank, "/" or ">" follows it; empty when text begins no tag.
std::string TagName(std::string_view text)
{
    size_t n = 0;
    while (n < text.size() && ((text[n] >= 'a' && text[n] <= 'z') || (text[n] >= 'A' && text[n] <= 'Z') ||
                               (n > 0 && ((text[n] >= '0' && text[n] <= '9') || text[n] == '-'))))
        ++n;
    if (n == 0 || n >= text.size())
        return {};
    const char after = text[n];
    if (after != ' ' && after != '\t' && after != '\n' && after != '\r' && after != '\f' && after != '/' &&
        after != '>')
        return {};
    return lower(text.substr(0, n));
}

// Reads a page's bytes as tidy counts its lines: LF, CR LF and a lone CR each end one.
class TPageScan {
public:
    explicit TPageScan(std::string_view page) : FPage(page) {}
    bool AtEnd() const { return FAt >= FPage.size(); }
    int Line() const { return FLine; }
    std::string_view Rest() const { return FPage.substr(FAt); }
    void Advance(size_t n)
    {
        for (; n > 0 && FAt < FPage.size(); --n) {
            const char c = FPage[FAt++];
            if (c == '\n' || (c == '\r' && (FAt >= FPage.size() || FPage[FAt] != '\n')))
                ++FLine;
        }
    }
    // To just after what, or to the end.
    void PastNext(std::string_view what)
    {
        const size_t found = Rest().find(what);
        Advance(found == std::string_view::npos ? Rest().size() : found + what.size());
    }
    // Past the tag whose "<" is here, its quoted values included; true when it
    // ended with "/>".
    bool PastTag()
    {
        char quote = 0;
        char last = 0;
        Advance(1);
        while (!AtEnd()) {
            const char c = FPage[FAt];
            Advance(1);
            if (quote) {
                if (c == quote)
                    quote = 0;
            } else if (c == '"' || c == '\'') {
                quote = c;
            } else if (c == '>') {
                return last == '/';
            }
            last = c;
        }
        return false;
    }
    // Past blanks and comments.
    void PastSpaceAndComments()
    {
        while (!AtEnd()) {
            const char c = FPage[FAt];
            if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f')
                Advance(1);
            else if (Rest().substr(0, 4) == "<!--")
                PastNext("-->");
            else
                return;
        }
    }
    // A start tag of name here ("<name" then a blank, "/" or ">"), in any letter case.
    bool AtStartTag(std::string_view name) const
    {
        const std::string_view rest = Rest();
        if (rest.size() < name.size() + 2 || rest[0] != '<')
            return false;
        for (size_t i = 0; i < name.size(); ++i)
            if (lowerAscii(rest[i + 1]) != name[i])
                return false;
        const char after = rest[name.size() + 1];
        return after == ' ' || after == '\t' || after == '\n' || after == '\r' || after == '\f' || after == '/' ||
               after == '>';
    }

private:
    std::string_view FPage;
    size_t FAt = 0;
    int FLine = 1;
};

} // namespace

bool IsCurrentElement(std::string_view element)
{
    return findElement(lower(element)) != nullptr;
}

bool IsCurrentAttribute(std::string_view element, std::string_view attribute)
{
    const TCurrentElement *found = findElement(lower(element));
    const std::string name = lower(attribute);
    return found && (listed(kCommonAttributes, name) || listed(found->Attributes, name));
}

std::vector<std::string_view> CurrentElements()
{
    std::vector<std::string_view> names;
    for (const TCurrentElement &e : kCurrentElements)
        names.push_back(e.Name);
    return names;
}

std::vector<std::string> TidyElementOptions()
{
    std::string inlineTags, blockTags, emptyTags;
    const auto add = [](std::string &list, std::string_view name) {
        if (!list.empty())
            list += ", ";
        list.append(name);
    };
    for (const TCurrentElement &e : kCurrentElements) {
        add(listed(kPhrasing, e.Name) ? inlineTags : blockTags, e.Name);
        if (listed(kVoid, e.Name))
            add(emptyTags, e.Name);
    }
    std::vector<std::string> options;
    for (const auto &[option, list] : {std::pair<const char *, const std::string &>{"--new-inline-tags", inlineTags},
                                       {"--new-blocklevel-tags", blockTags},
                                       {"--new-empty-tags", emptyTags}})
        if (!list.empty())
            options.insert(options.end(), {option, list});
    return options;
}

std::vector<TMenuItem> MenuItems(std::string_view page)
{
    std::vector<TMenuItem> items;
    TPageScan scan(page);
    while (!scan.AtEnd()) {
        const std::string_view rest = scan.Rest();
        if (rest.substr(0, 4) == "<!--") {
            scan.PastNext("-->");
        } else if (scan.AtStartTag("script") || scan.AtStartTag("style")) {
            // Their text holds no tags.
            const bool script = scan.AtStartTag("script");
            scan.PastTag();
            scan.PastNext(script ? "</script" : "</style");
        } else if (scan.AtStartTag("menu")) {
            TMenuItem item;
            item.MenuLine = scan.Line();
            scan.PastTag();
            scan.PastSpaceAndComments();
            if (scan.AtStartTag("li")) {
                item.ItemLine = scan.Line();
                items.push_back(item);
            }
        } else {
            const size_t next = rest.find('<', 1);
            scan.Advance(next == std::string_view::npos ? rest.size() : next);
        }
    }
    return items;
}

std::vector<TCanvasParagraph> CanvasParagraphs(std::string_view page)
{
    std::vector<TCanvasParagraph> paragraphs;
    TPageScan scan(page);
    bool open = false;         // in a paragraph that may still qualify
    TCanvasParagraph paragraph;
    bool canvas = false;       // it holds a canvas directly
    bool content = false;      // something came before its first canvas
    std::vector<std::string> elements; // open inside it, innermost last
    while (!scan.AtEnd()) {
        const std::string_view rest = scan.Rest();
        if (rest.substr(0, 4) == "<!--") {
            scan.PastNext("-->");
            content = content || !canvas;
            continue;
        }
        std::string name;
        const bool end = rest.substr(0, 2) == "</";
        if (rest[0] == '<')
            name = TagName(rest.substr(end ? 2 : 1));
        if (name.empty()) {
            // Text, or a "<" that begins no tag.
            const size_t next = rest.find('<', 1);
            const std::string_view text = rest.substr(0, next);
            if (!canvas && text.find_first_not_of(" \t\n\r\f") != std::string_view::npos)
                content = true;
            scan.Advance(text.size());
            continue;
        }
        const int line = scan.Line();
        if (end) {
            scan.PastTag();
            if (!open)
                continue;
            if (name == "p") {
                if (canvas && elements.empty()) {
                    paragraph.EndLine = line;
                    paragraph.CanvasFirst = !content;
                    paragraphs.push_back(paragraph);
                }
                open = false;
            } else if (!elements.empty() && elements.back() == name) {
                elements.pop_back();
            } else {
                // An end that closes the paragraph or matches nothing: no longer a case for us.
                open = false;
            }
            continue;
        }
        const bool script = name == "script" || name == "style";
        const bool selfClosing = scan.PastTag();
        if (script)
            scan.PastNext(name == "script" ? "</script" : "</style");
        if (name == "p") {
            open = true;
            paragraph = TCanvasParagraph{line, 0, false};
            canvas = content = false;
            elements.clear();
        } else if (open && !listed(kPhrasing, name)) {
            open = false; // a block ends the paragraph, or is a fault in it
        } else if (open) {
            if (name == "canvas" && elements.empty())
                canvas = true;
            else if (!canvas)
                content = true;
            if (!script && !selfClosing && !listed(kVoid, name))
                elements.push_back(name);
        }
    }
    return paragraphs;
}

TCurrentHtmlFilter::TCurrentHtmlFilter(std::vector<TMenuItem> menuItems,
                                       std::vector<TCanvasParagraph> canvasParagraphs)
    : FMenuItems(std::move(menuItems)), FMenuDropped(FMenuItems.size()), FListInserted(FMenuItems.size()),
      FListEnded(FMenuItems.size()), FCanvasParagraphs(std::move(canvasParagraphs)),
      FParagraphInserted(FCanvasParagraphs.size()), FEndTrimmed(FCanvasParagraphs.size()),
      FStartTrimmed(FCanvasParagraphs.size())
{
}

bool TCurrentHtmlFilter::dropsCanvasLine(int line, std::string_view text)
{
    const bool inserted = text == "inserting implicit <p>";
    if (!inserted && text != "trimming empty <p>")
        return false;
    for (size_t i = 0; i < FCanvasParagraphs.size(); ++i) {
        const TCanvasParagraph &p = FCanvasParagraphs[i];
        std::vector<bool>::reference done = inserted ? FParagraphInserted[i] : FEndTrimmed[i];
        if (p.EndLine == line && !done) {
            done = true;
            return true;
        }
        // The paragraph tidy ended at its first canvas, left empty.
        if (!inserted && p.CanvasFirst && p.StartLine == line && !FStartTrimmed[i]) {
            FStartTrimmed[i] = true;
            return true;
        }
    }
    return false;
}

bool TCurrentHtmlFilter::dropsMenuLine(int line, std::string_view text)
{
    const bool menu = text == "missing </menu> before <li>";
    const bool inserted = text == "inserting implicit <ul>";
    const bool ended = text == "missing </ul> before </menu>";
    if (!menu && !inserted && !ended)
        return false;
    for (size_t i = 0; i < FMenuItems.size(); ++i) {
        const TMenuItem &item = FMenuItems[i];
        int &count = menu ? FMenuDropped[i] : inserted ? FListInserted[i] : FListEnded[i];
        if ((menu ? item.MenuLine : item.ItemLine) == line && count == 0) {
            ++count;
            return true;
        }
    }
    return false;
}

bool TCurrentHtmlFilter::Drops(std::string_view tidyLine)
{
    std::string_view rest = tidyLine;
    int line = -1;
    if (!skip(rest, "line ") || (line = number(rest)) < 0 || !skip(rest, " column ") || number(rest) < 0 ||
        !skip(rest, " - "))
        return false;
    const size_t colon = rest.find(": ");
    if (colon == std::string_view::npos)
        return false;
    rest.remove_prefix(colon + 2);
    if (dropsMenuLine(line, rest) || dropsCanvasLine(line, rest))
        return true;

    std::string_view text = rest;
    if (skip(text, "discarding unexpected ")) {
        skip(text, "</") || skip(text, "<");
        const size_t end = text.find('>');
        const std::string name = lower(text.substr(0, end));
        return end != std::string_view::npos && end + 1 == text.size() &&
               std::find(FUnrecognized.begin(), FUnrecognized.end(), name) != FUnrecognized.end();
    }
    std::string name;
    if (!element(text, name))
        return false;
    if (text == " is not recognized!") {
        if (!IsCurrentElement(name))
            return false;
        FUnrecognized.push_back(name);
        return true;
    }
    if (text == " is not approved by W3C")
        return IsCurrentElement(name);
    if (skip(text, " proprietary attribute \"") && !text.empty() && text.back() == '"') {
        text.remove_suffix(1);
        return IsCurrentAttribute(name, text);
    }
    return false;
}

} // namespace orv
