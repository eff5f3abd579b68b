// Tag attributes split out of a tag's text, HTML colour texts read, and the
// last-occurrence search the tag routines share.
#include "platform/tag_attributes.h"

#include "platform/colour_text.h"
#include "platform/hex_digit.h"

namespace orv {

namespace {

bool isQuote(char16_t c) { return c == u'"' || c == u'\''; }

QStringView trimmedTagWhite(QStringView text)
{
    qsizetype first = 0, last = text.size();
    while (first < last && IsTagWhite(text[first]))
        ++first;
    while (last > first && IsTagWhite(text[last - 1]))
        --last;
    return text.mid(first, last - first);
}

} // namespace

bool IsTagWhite(QChar c)
{
    const char16_t u = c.unicode();
    return u == u' ' || u == u'\t' || u == u'\r' || u == u'\n' || u == u'\f' || u == u'\v';
}

QString TrimTagWhite(const QString &text)
{
    const QStringView trimmed = trimmedTagWhite(text);
    return trimmed.size() == text.size() ? text : trimmed.toString();
}

bool SplitTagAttributes(const QString &tagText, QStringList &list)
{
    const QStringView text(tagText);
    const qsizetype n = text.size();
    int depth = 0;
    char16_t quote = 0;
    bool inValue = false, inItem = false;
    qsizetype valueChars = 0; // characters of the value after its "="
    qsizetype whiteRunEnd = 0; // where the white space run at hand ends
    // Where the text stuck to a closing quote or a nested tag's end starts in
    // the entry at hand; -1 when none.
    qsizetype stuckFrom = -1;
    qsizetype end = n; // where the tag's closing ">" was met
    QString item;
    // A "/" stuck to a closing quote or nested tag closes the tag (<img src="a.gif"/>): an entry of its own.
    // Each entry is copied out at its size and item keeps its buffer: a tag of
    // many attributes would otherwise grow a new one character by character.
    auto add = [&list, &item, &stuckFrom](bool trim) {
        const auto finished = [trim](QStringView entry) { return (trim ? trimmedTagWhite(entry) : entry).toString(); };
        if (stuckFrom > 0 && trimmedTagWhite(QStringView(item).mid(stuckFrom)) == u"/")
            list << finished(QStringView(item).left(stuckFrom)) << QStringLiteral("/");
        else
            list << finished(item);
        item.resize(0);
        stuckFrom = -1;
    };
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = text[i].unicode();
        const bool white = IsTagWhite(text[i]);
        if (depth == 1 && quote == 0 && white) {
            // A CR LF pair is one line break.
            if (c == u'\r' && i + 1 < n && text[i + 1] == u'\n')
                ++i;
            if (inItem && inValue && valueChars == 0)
                continue; // blanks after "="
            // Only a bare name takes an "=" after blanks: after a quote, a nested
            // tag or a closing "/" it starts an entry.
            if (inItem && !inValue && stuckFrom < 0 && trimmedTagWhite(item) != u"/") {
                if (whiteRunEnd <= i) {
                    whiteRunEnd = i + 1;
                    while (whiteRunEnd < n && IsTagWhite(text[whiteRunEnd]))
                        ++whiteRunEnd;
                }
                const qsizetype j = whiteRunEnd;
                if (j < n && text[j] == u'=' && !item.trimmed().isEmpty()) {
                    i = j - 1; // blanks before "="
                    continue;
                }
            }
        }
        if (inValue || inItem) {
            item += QChar(c);
            if (inValue && !white)
                ++valueChars;
        }
        if (quote) {
            if (c == quote && depth == 1) {
                quote = 0;
                inValue = false;
                // What follows the quote up to the next white space stays in the entry.
                if (inItem)
                    stuckFrom = item.size();
                else
                    add(false);
            }
            continue;
        }
        if (depth == 1 && isQuote(c) && (!inValue || valueChars <= 1)) {
            quote = c;
            continue;
        }
        if (depth == 1 && white) {
            if (inItem) {
                inValue = false;
                add(true);
            } else {
                inItem = true;
            }
        } else if (depth == 1 && c == u'=') {
            inValue = true;
            valueChars = 0;
        } else if (c == u'<') {
            ++depth;
            if (i > 0)
                inItem = true;
        } else if (c == u'>') {
            --depth;
            if (depth == 1 && inItem) {
                // A nested tag's end: what follows it stays in the entry too.
                inValue = false;
                stuckFrom = item.size();
            } else if (depth == 0 && inItem) {
                inValue = inItem = false;
                item.chop(1);
                add(false);
            }
        }
        if (depth <= 0) {
            end = i;
            break;
        }
    }
    return quote == 0 && depth == 0 && end == n - 1;
}

qint32 HtmlColorToColor(const QString &text)
{
    constexpr qint32 clWindow = clSystemColor | 5;
    const QString t = text.trimmed();
    if (t.startsWith(QLatin1Char('#'))) {
        if (t.size() != 7)
            return clWindow;
        uint rgb = 0;
        for (qsizetype i = 1; i < 7; ++i) {
            const int digit = HexDigitValue(t[i].unicode());
            if (digit < 0)
                return clWindow;
            rgb = rgb << 4 | uint(digit);
        }
        return qint32(((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF));
    }
    qint32 color = 0;
    if (!t.isEmpty() && IdentToColor(QLatin1String("cl") + t, color))
        return color;
    return clWindow;
}

int LastPos(const QString &part, const QString &text)
{
    if (part.isEmpty())
        return 0;
    qsizetype last = -1;
    for (qsizetype at = text.indexOf(part); at >= 0; at = text.indexOf(part, at + 1))
        last = at;
    return int(last + 1);
}

} // namespace orv
