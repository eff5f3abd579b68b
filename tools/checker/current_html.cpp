#include "tools/checker/current_html.h"

#include "tools/checker/page_scan.h"

#include <algorithm>
#include <map>
#include <set>

namespace orv {

using namespace page_scan;

namespace {

#include "current_html_data.inc"

// Phrasing content of the standard: what tidy must take as inline. Everything
// else current is block-level.
constexpr std::string_view kPhrasing =
    " a abbr area audio b bdi bdo br button canvas cite code data datalist del dfn em embed i iframe img input ins"
    " kbd label link map mark math meta meter noscript object output picture progress q ruby s samp script select"
    " selectedcontent slot small span strong sub sup svg template textarea time u var video wbr ";
// Of those, what tidy knows as a block all the same.
constexpr std::string_view kTidyBlocks = " area canvas link template ";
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

bool hasValue(std::string_view key, std::string_view value)
{
    const auto end = std::end(kCurrentValues);
    const auto found = std::lower_bound(std::begin(kCurrentValues), end, key,
                                        [](const TCurrentValues &v, std::string_view k) { return v.Key < k; });
    return found != end && found->Key == key && listed(found->Values, value);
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

bool IsCurrentValue(std::string_view element, std::string_view attribute, std::string_view value)
{
    if (!IsCurrentAttribute(element, attribute))
        return false;
    const std::string name = lower(attribute), text = lower(value);
    return hasValue(lower(element) + " " + name, text) || hasValue("* " + name, text);
}

std::vector<std::string_view> CurrentElements()
{
    std::vector<std::string_view> names;
    for (const TCurrentElement &e : kCurrentElements)
        names.push_back(e.Name);
    return names;
}

TCustomElements CustomElements(std::string_view page)
{
    // Each custom element, in the order of its first use, and the names of the
    // elements it holds directly.
    std::vector<std::string> names;
    std::vector<std::set<std::string>> children;
    std::map<std::string, size_t, std::less<>> index;
    const auto entry = [&](const std::string &name) {
        const auto [at, added] = index.try_emplace(name, names.size());
        if (added) {
            names.push_back(name);
            children.emplace_back();
        }
        return at->second;
    };
    const auto custom = [](std::string_view name) { return name.find('-') != std::string_view::npos; };
    std::vector<std::string> open; // innermost last
    TPageScan scan(page);
    while (!scan.AtEnd()) {
        const std::string_view rest = scan.Rest();
        if (rest.substr(0, 4) == "<!--") {
            scan.PastNext("-->");
            continue;
        }
        const bool end = rest.substr(0, 2) == "</";
        const std::string name = rest[0] == '<' ? TagName(rest.substr(end ? 2 : 1)) : std::string();
        if (name.empty()) {
            const size_t next = rest.find('<', 1);
            scan.Advance(next == std::string_view::npos ? rest.size() : next);
            continue;
        }
        if (end) {
            scan.PastTag();
            // An end tag closes what it matches and all opened since; one that matches nothing, nothing.
            // Looked for among the innermost only, so that a page of unclosed elements takes no square time.
            const auto last = open.rbegin() + std::min<std::ptrdiff_t>(std::ptrdiff_t(open.size()), 256);
            const auto match = std::find(open.rbegin(), last, name);
            if (match != last)
                open.erase(std::next(match).base(), open.end());
            continue;
        }
        if (custom(name))
            entry(name);
        if (!open.empty() && custom(open.back()))
            children[entry(open.back())].insert(name);
        if (name == "script" || name == "style" || name == "template") {
            scan.PastElement(); // nothing in it is a child of ours
        } else if (!scan.PastTag() && !listed(kVoid, name)) {
            open.push_back(name);
        }
    }
    // A block holds what tidy takes for a block (what it knows not, <foo>, it
    // drops, inline or not), or a custom element that is a block.
    std::vector<bool> block(names.size());
    std::vector<std::vector<size_t>> holders(names.size());
    std::vector<size_t> found;
    for (size_t i = 0; i < names.size(); ++i)
        for (const std::string &child : children[i]) {
            if (custom(child))
                holders[index.find(child)->second].push_back(i);
            else if ((!listed(kPhrasing, child) || listed(kTidyBlocks, child)) && IsCurrentElement(child) && !block[i])
                found.push_back(i), block[i] = true;
        }
    while (!found.empty()) {
        const size_t i = found.back();
        found.pop_back();
        for (const size_t holder : holders[i])
            if (!block[holder])
                found.push_back(holder), block[holder] = true;
    }
    TCustomElements out;
    for (size_t i = 0; i < names.size(); ++i)
        (block[i] ? out.Block : out.Inline).push_back(names[i]);
    return out;
}

std::vector<std::string> TidyElementOptions(const TCustomElements &custom)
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
    // One argument holds at most 128 KB: past that, custom elements stay unknown to tidy.
    constexpr size_t kMostArgument = 100000;
    for (const std::string &name : custom.Inline)
        if (inlineTags.size() + name.size() < kMostArgument)
            add(inlineTags, name);
    for (const std::string &name : custom.Block)
        if (blockTags.size() + name.size() < kMostArgument)
            add(blockTags, name);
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
            scan.PastElement();
        } else if (scan.AtStartTag("menu")) {
            TMenuItem item;
            item.MenuLine = scan.Line();
            scan.PastTag();
            scan.PastSpaceAndComments(true);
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

std::vector<TCanvasParagraph> CanvasParagraphs(std::string_view page, const std::vector<std::string> &blocks)
{
    const auto isBlock = [&](const std::string &name) {
        return name == "canvas" || std::find(blocks.begin(), blocks.end(), name) != blocks.end();
    };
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
        if (script) {
            scan.ToEndTag(name);
            scan.PastTag();
        }
        if (name == "p") {
            open = true;
            paragraph = TCanvasParagraph{line, 0, false};
            canvas = content = false;
            elements.clear();
        } else if (open && !listed(kPhrasing, name) && !isBlock(name)) {
            open = false; // a block ends the paragraph, or is a fault in it
        } else if (open) {
            if (isBlock(name) && elements.empty())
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
                                       std::vector<TCanvasParagraph> canvasParagraphs, bool partsPage)
    : FMenuItems(std::move(menuItems)), FMenuDropped(FMenuItems.size()), FListInserted(FMenuItems.size()),
      FListEnded(FMenuItems.size()), FCanvasParagraphs(std::move(canvasParagraphs)),
      FParagraphInserted(FCanvasParagraphs.size()), FEndTrimmed(FCanvasParagraphs.size()),
      FStartTrimmed(FCanvasParagraphs.size()), FPartsPage(partsPage)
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
    int line = -1, column = -1;
    if (!skip(rest, "line ") || (line = number(rest)) < 0 || !skip(rest, " column ") || (column = number(rest)) < 0 ||
        !skip(rest, " - "))
        return false;
    const size_t colon = rest.find(": ");
    if (colon == std::string_view::npos)
        return false;
    rest.remove_prefix(colon + 2);
    if (dropsMenuLine(line, rest) || dropsCanvasLine(line, rest))
        return true;

    std::string_view text = rest;
    // A template's <style>, when its content is checked apart.
    if (FPartsPage && (skip(text, "moved <style> tag to <head>!") || skip(text, "found <style> tag in <body>!")))
        return true;
    std::string name;
    // An inline element left open: tidy opens a copy of it again in each block that
    // follows and tells every one, and where a block starts in a copy, that the
    // copy is left open (at the place it was opened); the first line names the fault.
    if (std::string_view open = text; skip(open, "missing </")) {
        const size_t end = open.find('>');
        const std::string unclosed = lower(open.substr(0, end));
        if (end == std::string_view::npos || open.substr(end, 9) != "> before " || !listed(kPhrasing, unclosed) ||
            listed(kTidyBlocks, unclosed))
            return false;
        // A copy ends quietly at its block's end; one a block starts in is told where it began, once.
        const auto copy = FReopened.find(TReopened{unclosed, line, column});
        if (copy != FReopened.end() && open.substr(end + 9, 2) != "</") {
            FReopened.erase(copy);
            return true;
        }
        if (std::find(FUnclosed.begin(), FUnclosed.end(), unclosed) == FUnclosed.end())
            FUnclosed.push_back(unclosed);
        return false;
    }
    if (std::string_view again = text; skip(again, "inserting implicit ") && element(again, name) && again.empty() &&
                                       std::find(FUnclosed.begin(), FUnclosed.end(), name) != FUnclosed.end()) {
        FReopened.insert({name, line, column});
        return true;
    }
    // tidy's clean-up, no fault: only an <option> must not be empty (tidy keeps one with a label).
    if (skip(text, "trimming empty "))
        return element(text, name) && text.empty() && name != "option";
    if (skip(text, "discarding unexpected ")) {
        // tidy knows no template in a select: its end goes with the start dropped.
        if (text == "<template>") {
            ++FTemplatesDiscarded;
            return true;
        }
        if (text == "</template>" && FTemplatesDiscarded > 0) {
            --FTemplatesDiscarded;
            return true;
        }
        skip(text, "</") || skip(text, "<");
        const size_t end = text.find('>');
        const std::string name = lower(text.substr(0, end));
        return end != std::string_view::npos && end + 1 == text.size() &&
               std::find(FUnrecognized.begin(), FUnrecognized.end(), name) != FUnrecognized.end();
    }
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
    // Scripts and templates may stand in tables, lists and selects.
    std::string parent;
    if ((name == "script" || name == "template") && skip(text, " isn't allowed in ") && element(text, parent) &&
        text == " elements")
        return listed(" colgroup dl menu ol optgroup select table tbody tfoot thead tr ul ", parent);
    if (skip(text, " proprietary attribute \"") && !text.empty() && text.back() == '"') {
        text.remove_suffix(1);
        return IsCurrentAttribute(name, text);
    }
    if (!skip(text, " attribute \""))
        return false;
    const size_t quote = text.find('"');
    if (quote == std::string_view::npos)
        return false;
    const std::string_view attribute = text.substr(0, quote);
    text.remove_prefix(quote + 1);
    // An empty URL is a link to the page itself.
    if (text == " lacks value")
        return (name == "a" || name == "area") && lower(attribute) == "href";
    if (skip(text, " has invalid value \"") && !text.empty() && text.back() == '"') {
        text.remove_suffix(1);
        return IsCurrentValue(name, attribute, text);
    }
    return false;
}

} // namespace orv
