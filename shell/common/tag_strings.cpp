// Tag text as plain strings.
#include "shell/common/tag_strings.h"

#include "platform/entity_names.h"
#include "platform/ini_file.h"

#include <array>

namespace orv {

namespace {

bool isWhite(QChar c) { return IsTagWhite(c); }

bool isAsciiLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }

bool isQuote(char16_t c) { return c == u'"' || c == u'\''; }

// "<" opens a tag only before a letter, "/" or "!"; "a < b" in page text is text.
bool opensTag(QStringView text, qsizetype i)
{
    if (i + 1 >= text.size())
        return false;
    const char16_t next = text[i + 1].unicode();
    return isAsciiLetter(next) || next == u'/' || next == u'!';
}

// Index just past the end marker found from `from`, or the text's end.
qsizetype pastMarker(QStringView text, qsizetype from, QStringView marker)
{
    const qsizetype at = text.indexOf(marker, from);
    return at < 0 ? text.size() : at + marker.size();
}

// The element whose content the tag case leaves alone, for the opening tag at i.
QStringView rawContentElement(QStringView text, qsizetype i)
{
    for (QStringView name : {QStringView(u"script"), QStringView(u"style")}) {
        // The character at end must finish the name, so "<scripts>" is no script element, while a
        // text that stops right after "<script" counts as one.
        const qsizetype end = i + 1 + name.size();
        if (end > text.size() || text.mid(i + 1, name.size()).compare(name, Qt::CaseInsensitive) != 0)
            continue;
        if (end == text.size() || isWhite(text[end]) || text[end] == u'>' || text[end] == u'/')
            return name;
    }
    return {};
}

// Where the content of a script or style element ends: at its closing tag's "<".
qsizetype endOfRawContent(QStringView text, qsizetype from, QStringView element)
{
    // A "</" before another name is passed over, so "</b>" in a script's string does not end the
    // content. With no closing tag, the rest of the text is content.
    for (qsizetype at = text.indexOf(u"</", from); at >= 0; at = text.indexOf(u"</", at + 2)) {
        if (at + 2 + element.size() <= text.size()
            && text.mid(at + 2, element.size()).compare(element, Qt::CaseInsensitive) == 0)
            return at;
    }
    return text.size();
}

} // namespace

// One pass over the text: depth counts the tags open at the moment, part tells where inside a tag
// the scan stands, and only ASCII letters at depth 1 in kName change. They change in place, so the
// result is as long as the text, which CaseTagName relies on.
QString ApplyTagCaseEx(const QString &text, bool upper)
{
    QString result = text;
    const QStringView view(text);
    const qsizetype n = view.size();
    // The call to data() detaches result from text, so view goes on reading the unchanged input
    // while out writes at the same index.
    char16_t *out = reinterpret_cast<char16_t *>(result.data());
    const char16_t from = upper ? u'a' : u'A';
    const char16_t to = upper ? u'z' : u'Z';
    const int shift = upper ? -32 : 32;

    enum { kName, kValueStart, kValue } part = kName;
    int depth = 0;
    QStringView rawElement; // script or style whose tag is open
    qsizetype i = 0;
    while (i < n) {
        const char16_t c = view[i].unicode();
        if (c == u'<') {
            if (view.mid(i, 4) == u"<!--") {
                i = pastMarker(view, i + 4, u"-->");
                continue;
            }
            if (view.mid(i, 2) == u"<?") {
                i = pastMarker(view, i + 2, u"?>");
                // A block straight after "=" begins the value: in href=<?x?>Abc the letters of Abc
                // still belong to it and keep their case.
                if (part == kValueStart)
                    part = kValue;
                continue;
            }
            if (opensTag(view, i)) {
                if (depth == 0)
                    rawElement = rawContentElement(view, i);
                ++depth;
                part = kName;
                if (depth == 1) {
                    out[i] = c;
                    ++i;
                    continue;
                }
            }
        }
        if (depth == 0) {
            // The search has to start one past a "<" that opens no tag; started on it, "a < b"
            // would find the same "<" forever.
            const qsizetype next = view.indexOf(u'<', i + (c == u'<' ? 1 : 0));
            i = next < 0 ? n : next;
            continue;
        }
        if (c == u'>') {
            --depth;
            part = kName;
            ++i;
            if (depth == 0 && !rawElement.isEmpty()) {
                i = endOfRawContent(view, i, rawElement);
                rawElement = {};
            }
            continue;
        }
        // A quoted run is jumped over whole, so a ">" in it does not close the tag; if the quote
        // is never closed, the rest stays as it is. Within an unquoted value, as in title=it's, a
        // quote is an ordinary character.
        if (isQuote(c) && part != kValue) {
            const qsizetype close = view.indexOf(QChar(c), i + 1);
            i = close < 0 ? n : close + 1;
            part = kName;
            continue;
        }
        if (isWhite(view[i])) {
            // White space ends a value but not the wait for one: in "ALIGN = Left" kValueStart
            // lasts across the space, and Left keeps its letters.
            if (part == kValue)
                part = kName;
        } else if (part == kName && c == u'=') {
            part = kValueStart;
        } else if (part != kName) {
            part = kValue;
        } else if (depth == 1 && c >= from && c <= to) {
            out[i] = char16_t(c + shift);
        }
        ++i;
    }
    return result;
}

QString ApplyTagCase(const TIniFile &ini, const QString &text)
{
    return ApplyTagCaseEx(text, ini.ReadBool(QStringLiteral("General"), QStringLiteral("UppercaseTags"), false));
}

QString CaseTagName(const TIniFile &ini, const QString &name)
{
    // The brackets make the scan see a tag; as casing keeps the length, cutting one character off
    // each end gives the name back.
    const QString cased = ApplyTagCase(ini, QLatin1Char('<') + name + QLatin1Char('>'));
    return cased.mid(1, cased.size() - 2);
}

QString CaseInsensitivePattern(const QString &word)
{
    QString pattern;
    pattern.reserve(word.size() * 4);
    for (const QChar c : word) {
        const char16_t u = c.unicode();
        if (isAsciiLetter(u)) {
            // Bit 0x20 alone tells the two cases of an ASCII letter apart: "h" (0x68) gives 0x48
            // and 0x68, hence "[Hh]".
            pattern += QLatin1Char('[') + QChar(char16_t(u & ~0x20)) + QChar(char16_t(u | 0x20)) + QLatin1Char(']');
        } else if (u >= u'0' && u <= u'9') {
            // No backslash here, since one before a digit can be read as a character code; "h1"
            // becomes "[Hh][1]".
            pattern += QLatin1Char('[') + c + QLatin1Char(']');
        } else if (u < 0xFF) {
            // Escaped, so "]", "\" and "^" stand for themselves in both engines.
            pattern += QLatin1String("[\\") + c + QLatin1Char(']');
        } else {
            // In a class ÿ would stand for every character from U+00FF up.
            pattern += c;
        }
    }
    return pattern;
}

QString ProperCase(const QString &text)
{
    QString result = text;
    bool inRun = false;
    for (QChar &c : result) {
        c = c.toLower();
        const bool part = c.isLetterOrNumber();
        // Any character but a letter or number ends a run, so "don't STOP" becomes "Don'T Stop".
        if (part && !inRun)
            c = c.toUpper();
        inRun = part;
    }
    return result;
}

int CountChar(const QString &text, QChar c) { return int(text.count(c)); }

QChar LastChar(const QString &text) { return text.isEmpty() ? QChar(0) : text.back(); }

QChar LowerAsciiChar(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'A' && u <= u'Z') ? QChar(char16_t(u + 32)) : c;
}

// The length stays the same: "h-2 x" becomes "h111x".
QString NonLettersToOnes(const QString &text)
{
    QString result = text;
    for (QChar &c : result)
        if (!isAsciiLetter(c.unicode()))
            c = QLatin1Char('1');
    return result;
}

// No true inverse of NonLettersToOnes: "h111x" becomes "h---x", whatever characters the ones
// replaced.
QString OnesToDashes(const QString &text)
{
    QString result = text;
    return result.replace(QLatin1Char('1'), QLatin1Char('-'));
}

// 5 gives "101" and then 27 zeros; bits 30 and 31 are dropped.
QString IntToBitString(int value)
{
    QString bits(30, QLatin1Char('0'));
    for (int i = 0; i < 30; ++i)
        if (value & (1 << i))
            bits[i] = QLatin1Char('1');
    return bits;
}

std::vector<TCharReplacement> SpecialCharReplacements(QStringView text, bool toEntities, qint64 rangeStart,
                                                      qint64 rangeEnd, const TSkipTest &skip)
{
    // Built on the first call and kept for later ones. The table's names lack the semicolon, so it
    // is added here, and CharOfEntity is asked without it below.
    static const std::array<QString, LastEntityChar - FirstEntityChar + 1> entities = [] {
        std::array<QString, LastEntityChar - FirstEntityChar + 1> forms;
        for (size_t i = 0; i < forms.size(); ++i)
            forms[i] = QLatin1String(SpecialCharEntities()[i]) + QLatin1Char(';');
        return forms;
    }();
    std::vector<TCharReplacement> found;
    const qint64 start = qMax<qint64>(0, rangeStart);
    const qint64 end = qMin<qint64>(rangeEnd, text.size());
    if (toEntities) {
        for (qint64 i = start; i < end; ++i) {
            const char16_t c = text[i].unicode();
            if (c < FirstEntityChar || c > LastEntityChar || (skip && skip(i)))
                continue;
            found.push_back({i, 1, entities[c - FirstEntityChar]});
        }
        return found;
    }
    // The longest entity, "&curren;", has eight characters.
    constexpr qint64 kLongestEntity = 8;
    for (qint64 i = text.indexOf(u'&', start); i >= 0 && i < end; i = text.indexOf(u'&', i + 1)) {
        const QStringView head = text.mid(i, qMin(kLongestEntity, text.size() - i));
        const qsizetype semicolon = head.indexOf(u';');
        // Below 2 means no semicolon among the eight characters (-1) or a bare "&;" (1).
        if (semicolon < 2)
            continue;
        if (const char16_t c = CharOfEntity(head.first(semicolon))) {
            found.push_back({i, semicolon + 1, QString(QChar(c))});
            // For "&copy;" semicolon is 5: six characters give way and the search resumes after
            // them. After a miss it resumes one past the "&", so "&&copy;" still yields its
            // entity.
            i += semicolon;
        }
    }
    return found;
}

} // namespace orv
