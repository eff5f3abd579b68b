// Small text routines shared by the editor: the load normaliser that turns any
// incoming text into the stored form, and a few helpers on pairs and strings.
#pragma once

#include <QString>
#include <QStringView>
#include <QtGlobal>

#include <bitset>
#include <utility>

class QIODevice;

// The only line end the store holds.
constexpr char16_t CR = 13;
constexpr char16_t LF = 10;
constexpr char16_t TAB = 9;

// Copies count characters into dest in the stored form: CR LF, LF CR and a
// lone LF become one CR; everything else, NUL and other control characters
// included, is copied as it is. A pair is joined only when both characters lie
// in the span. Appends a NUL that the result does not count; dest must hold
// count + 1 characters, and the result is never larger than count.
qsizetype NormalizeText(char16_t *dest, const char16_t *source, qsizetype count);
QString NormalizeText(QStringView source);

// True when the characters at s[0] and s[1] are a line-end pair (CR LF or LF CR)
// that the normaliser joins into one CR.
inline bool IsLineEndPair(char16_t a, char16_t b)
{
    return (a == CR && b == LF) || (a == LF && b == CR);
}

// The length of the longest first piece of text, at most limit characters, that
// ends where normalising it alone gives the same result as normalising the whole
// text: a CR LF or LF CR pair is never cut. When the limit falls on a CR, the
// piece also ends before that CR. The whole text when it fits in the limit.
qsizetype NormalizedChunkLength(const char16_t *text, qsizetype available, qsizetype limit);

// Both integers of a pair in ascending order ({anchor, caret} to {start, end}).
template <class T>
std::pair<T, T> OrderRange(std::pair<T, T> range)
{
    return range.first <= range.second ? range : std::pair<T, T>(range.second, range.first);
}

template <class T>
constexpr T Min(T a, T b)
{
    return b < a ? b : a;
}

// The characters of s in reverse order (code templates and auto-replace words
// are kept reversed).
QString ReverseString(QStringView s);

// A set of 256 characters; a character above U+00FF counts as U+00FF.
using TCharSet = std::bitset<256>;
inline unsigned CharSetIndex(char16_t c)
{
    return c > 0xFF ? 0xFFu : unsigned(c);
}
TCharSet CharSetFromString(QStringView s);

// Writes one byte; false when the device took nothing.
bool StreamWriteChar(QIODevice &stream, char c);
