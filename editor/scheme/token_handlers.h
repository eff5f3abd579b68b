// The tokenizer's built-in token handlers: small readers of common token shapes
// (identifiers, numbers, strings, comments, addresses) over a character stream.
#pragma once

#include "editor/text/ed_stream.h"

#include <bit>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

class TStreamCursor;

// Scheme scripts call these _PASCAL_CHAR, __STD_IDENTIFIER and so on. C++ reserves
// names with leading underscores, so the names here drop them.
enum TBuiltInHandler : int {
    PASCAL_CHAR = 0,
    WEB_CHAR = 1,
    ORIGINAL_CHAR = 2,
    STD_IDENTIFIER = 10,
    STD_NUMBER_OR_FP = 11,
    STD_PASCALSTRING = 12,
    STD_C_STRING = 13,
    STD_C_CHAR = 14,
    STD_C_NUMBER_OR_FP_SIGNED = 15,
    STD_NUMBER = 16,
    STD_MAIL_URL = 17,
    STD_HTML_STRING = 18,
    STD_JS_LINE_COMMENT = 19,
    STD_C_STRING_SQ = 20,
};

// The handler table that body parts, end parts and keyword-handler start parts
// name by position: 0 to 2 the first three built-ins, 3 to 13 the built-ins 10 to 20.
constexpr int HandlerTableSize = 14;

// The built-in at a handler-table position; -1 for a position outside the table.
constexpr int BuiltInAtPosition(int position)
{
    if (position < 0 || position >= HandlerTableSize)
        return -1;
    return position < 3 ? position : position + 7;
}

// The built-ins that a token's start part names by number.
constexpr bool IsStartBuiltIn(int number)
{
    return number >= STD_IDENTIFIER && number <= STD_C_STRING_SQ;
}

// What STD_IDENTIFIER reads: a letter or "_", then letters, digits and "_".
constexpr bool IsIdentifierStartChar(char16_t c)
{
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_';
}
// One test per character of the longest runs: a bit mask over ASCII.
constexpr bool IsIdentifierChar(char16_t c)
{
    constexpr quint64 low = 0x03FF000000000000ull, high = 0x07FFFFFE87FFFFFEull;
    return c < 128 && (((c < 64 ? low : high) >> (c & 63)) & 1);
}

// Runs built-in handler number with the stream at the character where it starts.
// Every character stepped over adds 1 to length; tokenStart is where the token
// began, which the line-start handler looks before. A handler that fails, and any
// number that names no built-in, leaves stream and length as they were.
bool RunBuiltInHandler(int number, TCustomEdStream &stream, qint64 tokenStart, qint64 &length);
// The same, for a scan reading through a cursor.
bool RunBuiltInHandler(int number, TStreamCursor &stream, qint64 tokenStart, qint64 &length);

// The same reads by pointer over the characters from a token's first one to the
// end of a cursor's window, for the scans that colour a row as they read: where
// the token ends, or null where the read would look at or past the window's end,
// which a cursor, knowing about the text's end, reads instead.

#if defined(__SSE2__)
// Eight characters at a time: a token's body ends after a few, and a loop
// that tests one at a time pays a branch it mostly cannot foresee where it
// stops. Each gives two bits per character of the eight at q, set where
// the character ends the body.
namespace token_scan_detail {

inline unsigned NotIdentifierBits(const char16_t *q)
{
    const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i *>(q));
    // c within [low, low + span]: c - low, wrapping, saturates to 0 less span.
    auto within = [](__m128i x, short low, short span) {
        const __m128i off = _mm_sub_epi16(x, _mm_set1_epi16(low));
        return _mm_cmpeq_epi16(_mm_subs_epu16(off, _mm_set1_epi16(span)), _mm_setzero_si128());
    };
    // Letters of either case as lower case: no other character lands on them.
    const __m128i letter = within(_mm_or_si128(c, _mm_set1_epi16(0x20)), 'a', 'z' - 'a');
    const __m128i digit = within(c, '0', 9);
    const __m128i under = _mm_cmpeq_epi16(c, _mm_set1_epi16('_'));
    const __m128i in = _mm_or_si128(_mm_or_si128(letter, digit), under);
    return ~unsigned(_mm_movemask_epi8(in)) & 0xFFFFu;
}

inline unsigned QuoteOrLineEndBits(const char16_t *q)
{
    const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i *>(q));
    const __m128i hit = _mm_or_si128(_mm_cmpeq_epi16(c, _mm_set1_epi16('"')), _mm_cmpeq_epi16(c, _mm_set1_epi16('\r')));
    return unsigned(_mm_movemask_epi8(hit));
}

// The first character at or after q that Bits sets a bit for, found, or,
// not found, where fewer than eight characters are left before end.
template <unsigned (*Bits)(const char16_t *)>
inline const char16_t *FirstInBlocks(const char16_t *q, const char16_t *end, bool &found)
{
    found = true;
    // Sixteen at a time: most tokens are shorter, so one step finds their end.
    for (; end - q >= 16; q += 16)
        if (const unsigned bits = Bits(q) | Bits(q + 8) << 16)
            return q + (std::countr_zero(bits) >> 1);
    for (; end - q >= 8; q += 8)
        if (const unsigned bits = Bits(q))
            return q + (std::countr_zero(bits) >> 1);
    found = false;
    return q;
}

} // namespace token_scan_detail
#endif

// Where the identifier characters from q on end, one at a time: what a read
// of one token at a time takes, whose loop the processor foresees better when
// the same words come again and again.
inline const char16_t *IdentifierCharsEnd(const char16_t *q, const char16_t *end)
{
    while (q < end && IsIdentifierChar(*q))
        ++q;
    return q < end ? q : nullptr;
}

// The rest of an identifier whose first character is at p: where it ends.
inline const char16_t *IdentifierEnd(const char16_t *p, const char16_t *end)
{
    const char16_t *q = p + 1;
#if defined(__SSE2__)
    bool found = false;
    q = token_scan_detail::FirstInBlocks<token_scan_detail::NotIdentifierBits>(q, end, found);
    if (found)
        return q;
#endif
    return IdentifierCharsEnd(q, end);
}

// STD_HTML_STRING: the first character, up to a '"' or a line end, which it takes.
inline const char16_t *HtmlStringEnd(const char16_t *p, const char16_t *end)
{
    const char16_t *q = p + 1;
#if defined(__SSE2__)
    bool found = false;
    q = token_scan_detail::FirstInBlocks<token_scan_detail::QuoteOrLineEndBits>(q, end, found);
    if (found)
        return q + 1;
#endif
    while (q < end && *q != u'"' && *q != u'\r')
        ++q;
    return q < end ? q + 1 : nullptr;
}

// STD_NUMBER_OR_FP: digits, a fraction, an exponent; failed, with the first
// character as its end, when the first character is not a digit.
inline const char16_t *NumberOrFloatEnd(const char16_t *p, const char16_t *end, bool &failed)
{
    auto digit = [](char16_t c) { return c >= u'0' && c <= u'9'; };
    failed = !digit(*p);
    if (failed)
        return p + 1;
    const char16_t *q = p + 1;
    while (q < end && digit(*q))
        ++q;
    if (q == end)
        return nullptr;
    if (*q == u'.') {
        if (q + 1 == end)
            return nullptr;
        // A point without a digit after it is not the number's.
        if (!digit(q[1]))
            return q;
        q += 2;
        while (q < end && digit(*q))
            ++q;
        if (q == end)
            return nullptr;
    }
    if (*q == u'e' || *q == u'E') {
        if (++q == end)
            return nullptr;
        if ((*q == u'+' || *q == u'-') && ++q == end)
            return nullptr;
        while (q < end && digit(*q))
            ++q;
        if (q == end)
            return nullptr;
    }
    return q;
}
