// A scan of a page's markup (PageMarkup) that counts lines as tidy does, for
// the checker's readings of tags: the checker's own, in no other part of the program.
#pragma once

#include <string>
#include <string_view>

namespace orv::page_scan {

inline char lowerAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

inline std::string lower(std::string_view text)
{
    std::string out(text);
    for (char &c : out)
        c = lowerAscii(c);
    return out;
}

// The element name at the start of text (after "<" or "</"), lower-cased, when a
// blank, "/" or ">" follows it; empty when text begins no tag.
inline std::string TagName(std::string_view text)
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
    size_t At() const { return FAt; }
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
    // Past blanks and comments, and with scripts also past script and template elements.
    void PastSpaceAndComments(bool scripts = false)
    {
        while (!AtEnd()) {
            const char c = FPage[FAt];
            if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f')
                Advance(1);
            else if (Rest().substr(0, 4) == "<!--")
                PastNext("-->");
            else if (scripts && (AtStartTag("script") || AtStartTag("template")))
                PastElement();
            else
                return;
        }
    }
    // A start tag of name here ("<name" then a blank, "/" or ">"), in any letter case.
    bool AtStartTag(std::string_view name) const { return atTag(Rest(), "<", name); }
    bool AtEndTag(std::string_view name) const { return atTag(Rest(), "</", name); }
    // To the next end tag of name (in any letter case), or to the end.
    void ToEndTag(std::string_view name)
    {
        const std::string_view rest = Rest();
        size_t at = rest.find("</");
        while (at != std::string_view::npos && !atTag(rest.substr(at), "</", name))
            at = rest.find("</", at + 2);
        Advance(at == std::string_view::npos ? rest.size() : at);
    }
    // To the end tag that ends the element whose content begins here: the raw
    // text of a script or style ends at its first end tag; in another element
    // comments, scripts and styles are passed over and the same element nests.
    void ToElementEnd(std::string_view name)
    {
        if (name == "script" || name == "style") {
            ToEndTag(name);
            return;
        }
        int depth = 0;
        while (!AtEnd()) {
            const std::string_view rest = Rest();
            if (rest.substr(0, 4) == "<!--") {
                PastNext("-->");
            } else if (AtStartTag("script") || AtStartTag("style")) {
                PastElement();
            } else if (AtStartTag(name)) {
                PastTag();
                ++depth;
            } else if (AtEndTag(name)) {
                if (depth-- == 0)
                    return;
                PastTag();
            } else {
                const size_t next = rest.find('<', 1);
                Advance(next == std::string_view::npos ? rest.size() : next);
            }
        }
    }
    // Past the element whose start tag is here, its end tag included.
    void PastElement()
    {
        const std::string name = TagName(Rest().substr(1));
        PastTag();
        ToElementEnd(name);
        if (!AtEnd())
            PastTag();
    }

private:
    static bool atTag(std::string_view rest, std::string_view open, std::string_view name)
    {
        if (rest.size() < open.size() + name.size() + 1 || rest.substr(0, open.size()) != open)
            return false;
        for (size_t i = 0; i < name.size(); ++i)
            if (lowerAscii(rest[open.size() + i]) != name[i])
                return false;
        const char after = rest[open.size() + name.size()];
        return after == ' ' || after == '\t' || after == '\n' || after == '\r' || after == '\f' || after == '/' ||
               after == '>';
    }

    std::string_view FPage;
    size_t FAt = 0;
    int FLine = 1;
};

} // namespace orv::page_scan
