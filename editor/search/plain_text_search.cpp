#include "editor/search/plain_text_search.h"

#include "editor/scheme/byte_set.h"
#include "editor/text/ascii_case.h"
#include "editor/text/edit_core_hooks.h"
#include "editor/text/edit_streams.h"

#include <algorithm>
#include <bit>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__GNUC__) && defined(__x86_64__)
#define ORV_FIND_AVX2 1
#include <immintrin.h>
#endif

namespace {

void refreshCache(TSearchCache &cache, const QString &text, bool matchCase)
{
    // A replace-all asks once per item: the folded copy only when it is needed.
    if (matchCase && text == cache.Pattern)
        return;
    const QString upper = UpperCaseAZ(text);
    if (!matchCase && upper == cache.UpperPattern)
        return;
    cache.UpperPattern = upper;
    cache.Pattern = text;
    const qsizetype n = text.size();
    const quint8 none = quint8(n);
    cache.Forward.fill(none);
    cache.Backward.fill(none);
    cache.ForwardFolded.fill(none);
    cache.BackwardFolded.fill(none);
    // Forward: the distance from the last occurrence to the end; backward: the
    // index of the first occurrence.
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = text[i].unicode();
        cache.Forward[CharByte(c)] = quint8(n - 1 - i);
        cache.ForwardFolded[CharByte(UpperCaseAZ(c))] = quint8(n - 1 - i);
    }
    for (qsizetype i = n - 1; i >= 0; --i) {
        const char16_t c = text[i].unicode();
        cache.Backward[CharByte(c)] = quint8(i);
        cache.BackwardFolded[CharByte(UpperCaseAZ(c))] = quint8(i);
    }
    ++cache.Builds;
}

// Reads one character by position through the cursor, folded when asked; false
// past the text.
bool charAt(TStreamCursor &cursor, qint64 position, char16_t &c, bool fold = false)
{
    cursor.SetCharPos(position);
    if (!cursor.ReadCurrent(c))
        return false;
    if (fold)
        c = UpperCaseAZ(c);
    return true;
}

qint64 scanForward(TStreamCursor &cursor, qint64 lastIndex, const char16_t *pattern, qsizetype n,
                   const std::array<quint8, 256> &table, bool fold, qint64 start)
{
    qint64 pos = start + n - 1;
    qsizetype q = n;
    while (pos <= lastIndex) {
        char16_t c;
        if (!charAt(cursor, pos, c, fold))
            break;
        if (pattern[q - 1] == c) {
            if (--q == 0)
                return pos;
            --pos;
        } else {
            pos += std::max<qint64>(table[CharByte(c)], n - q + 1);
            q = n;
        }
    }
    return -1;
}

// Whether the characters from hay on read as the pattern, A to Z folded when asked
// (the pattern is then upper case).
bool SameAt(const char16_t *hay, const char16_t *pattern, qsizetype n, bool fold)
{
    if (!fold)
        return std::equal(pattern, pattern + n, hay);
    for (qsizetype k = 0; k < n; ++k)
        if (UpperCaseAZ(hay[k]) != pattern[k])
            return false;
    return true;
}

// Of the starts a compare mask marks (two bits a character, from hay on), the
// first where the whole pattern stands, or -1.
inline qsizetype FirstInMask(unsigned mask, const char16_t *hay, const char16_t *pattern, qsizetype n, bool fold)
{
    while (mask) {
        const int bit = std::countr_zero(mask);
        if (SameAt(hay + bit / 2 + 1, pattern + 1, n - 2, fold))
            return bit / 2;
        mask &= ~(3u << bit);
    }
    return -1;
}

} // namespace

#if defined(ORV_FIND_AVX2)
namespace {

// Sixteen starts at a time, where the processor has the wider registers; the
// starts checked end at i, past which the caller goes on.
__attribute__((target("avx2"))) qsizetype findWide(const char16_t *hay, qsizetype lastStart, const char16_t *pattern,
                                                  qsizetype n, bool fold, qsizetype &i)
{
    const char16_t first = pattern[0], last = pattern[n - 1];
    const __m256i firstA = _mm256_set1_epi16(short(first));
    const __m256i lastA = _mm256_set1_epi16(short(last));
    const __m256i firstB = _mm256_set1_epi16(short(fold ? LowerCaseAZ(first) : first));
    const __m256i lastB = _mm256_set1_epi16(short(fold ? LowerCaseAZ(last) : last));
    for (; i + 16 <= lastStart + 1; i += 16) {
        const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(hay + i));
        const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(hay + i + n - 1));
        __m256i heads = _mm256_cmpeq_epi16(a, firstA);
        __m256i tails = _mm256_cmpeq_epi16(b, lastA);
        if (fold) {
            heads = _mm256_or_si256(heads, _mm256_cmpeq_epi16(a, firstB));
            tails = _mm256_or_si256(tails, _mm256_cmpeq_epi16(b, lastB));
        }
        const unsigned mask = unsigned(_mm256_movemask_epi8(_mm256_and_si256(heads, tails)));
        if (const qsizetype at = mask ? FirstInMask(mask, hay + i, pattern, n, fold) : -1; at >= 0)
            return i + at;
    }
    return -1;
}

const bool kHasAvx2 = __builtin_cpu_supports("avx2");

} // namespace
#endif

qsizetype FindInChars(const char16_t *hay, qsizetype length, const char16_t *pattern, qsizetype n, bool fold)
{
    if (n <= 0 || n > length)
        return n <= 0 ? 0 : -1;
    const qsizetype lastStart = length - n;
    qsizetype i = 0;
#if defined(ORV_FIND_AVX2)
    if (n >= 2 && kHasAvx2) {
        const qsizetype at = findWide(hay, lastStart, pattern, n, fold, i);
        if (at >= 0)
            return at;
    }
#endif
#if defined(__SSE2__)
    // Eight starts at a time: only where the pattern's first and last characters
    // both stand is the rest compared.
    if (n >= 2) {
        const char16_t first = pattern[0], last = pattern[n - 1];
        const __m128i firstA = _mm_set1_epi16(short(first));
        const __m128i firstB = _mm_set1_epi16(short(fold ? LowerCaseAZ(first) : first));
        const __m128i lastA = _mm_set1_epi16(short(last));
        const __m128i lastB = _mm_set1_epi16(short(fold ? LowerCaseAZ(last) : last));
        for (; i + 8 <= lastStart + 1; i += 8) {
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i *>(hay + i));
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i *>(hay + i + n - 1));
            const __m128i heads = _mm_or_si128(_mm_cmpeq_epi16(a, firstA), _mm_cmpeq_epi16(a, firstB));
            const __m128i tails = _mm_or_si128(_mm_cmpeq_epi16(b, lastA), _mm_cmpeq_epi16(b, lastB));
            const unsigned mask = unsigned(_mm_movemask_epi8(_mm_and_si128(heads, tails)));
            if (const qsizetype at = mask ? FirstInMask(mask, hay + i, pattern, n, fold) : -1; at >= 0)
                return i + at;
        }
    }
#endif
    for (; i <= lastStart; ++i)
        if (SameAt(hay + i, pattern, n, fold))
            return i;
    return -1;
}

namespace {

// scanForward a window of the stream at a time: the text's own characters
// searched by pointer, and the places that straddle a window's end compared one
// by one. The same first occurrence.
qint64 scanForwardInWindows(TStreamCursor &cursor, qint64 lastIndex, const char16_t *pattern, qsizetype n,
                            const std::array<quint8, 256> &table, bool fold, qint64 start)
{
    while (start + n - 1 <= lastIndex) {
        cursor.SetCharPos(start);
        qint64 count = 0;
        const char16_t *chars = cursor.WindowChars(count);
        if (!chars)
            return scanForward(cursor, lastIndex, pattern, n, table, fold, start);
        const qint64 limit = std::min<qint64>(count, lastIndex + 1 - start);
        if (limit >= n) {
            const qsizetype at = FindInChars(chars, limit, pattern, n, fold);
            if (at >= 0)
                return start + at;
        }
        const qint64 end = start + limit;
        // Starts whose occurrence would run past this window's end.
        for (qint64 p = std::max(start, end - n + 1); p < end && p + n - 1 <= lastIndex; ++p) {
            qsizetype k = 0;
            char16_t c;
            while (k < n && charAt(cursor, p + k, c, fold) && c == pattern[k])
                ++k;
            if (k == n)
                return p;
        }
        start = end;
    }
    return -1;
}

qint64 scanBackward(TStreamCursor &cursor, qint64 lastIndex, const char16_t *pattern, qsizetype n,
                    const std::array<quint8, 256> &table, bool fold, qint64 start)
{
    if (start < n)
        return -1;
    qint64 pos = start - n;
    qsizetype q = n;
    while (pos <= lastIndex) {
        char16_t c;
        if (!charAt(cursor, pos, c, fold))
            break;
        if (pattern[n - q] == c) {
            ++pos;
            if (--q == 0)
                return pos - n;
        } else {
            const qint64 step = std::max<qint64>(table[CharByte(c)], n - q + 1);
            if (pos < step)
                return -1;
            pos -= step;
            q = n;
        }
    }
    return -1;
}

} // namespace

qint64 FindPlainText(const TEditCoreHooks &memo, TCustomEdStream &stream, qint64 lastIndex, TSearchCache &cache,
                     bool wholeWord, bool matchCase, bool backward, qint64 start, const QString &text)
{
    const qint64 notFound = lastIndex + 1;
    const qsizetype n = text.size();
    if (n == 0)
        return notFound;
    refreshCache(cache, text, matchCase);
    const char16_t *pattern = reinterpret_cast<const char16_t *>((matchCase ? cache.Pattern : cache.UpperPattern).utf16());
    const std::array<quint8, 256> &table = backward ? (matchCase ? cache.Backward : cache.BackwardFolded)
                                                    : (matchCase ? cache.Forward : cache.ForwardFolded);
    TSyncedCursor cursor(stream);
    const auto isWordChar = [&](qint64 at) {
        char16_t c;
        if (!charAt(cursor, at, c))
            return false;
        return memo.CharIsInWord(QChar(c)) || memo.CharStartsWord(QChar(c));
    };
    start = backward ? std::min(start, notFound) : std::max<qint64>(start, 0);
    for (;;) {
        const qint64 p = backward ? scanBackward(cursor, lastIndex, pattern, n, table, !matchCase, start)
                                  : scanForwardInWindows(cursor, lastIndex, pattern, n, table, !matchCase, start);
        if (p < 0)
            return notFound;
        if (!wholeWord)
            return p;
        if ((p > 0 && isWordChar(p - 1)) || (p + n <= lastIndex && isWordChar(p + n))) {
            // Go on one place further, so that an occurrence overlapping this one
            // can still be the whole word.
            start = backward ? p + n - 1 : p + 1;
            continue;
        }
        cursor.SetCharPos(p);
        return p;
    }
}
