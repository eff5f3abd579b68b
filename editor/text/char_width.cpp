#include "editor/text/char_width.h"

#include <algorithm>

bool IsWideCodePoint(char32_t code)
{
    if (code < FirstWideCodePoint)
        return false;
    const TCodeRange *begin = char_width_table::WideRanges;
    const TCodeRange *end = begin + char_width_table::WideRangeCount;
    const TCodeRange *after =
        std::upper_bound(begin, end, code, [](char32_t c, const TCodeRange &r) { return c < r.First; });
    return after != begin && code <= (after - 1)->Last;
}

bool HasWideChar(QStringView text)
{
    const char16_t *p = text.utf16();
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n;) {
        // Blocks of units below the first wide code point are passed without a
        // branch per unit, so the compiler may take them many at a time.
        constexpr qsizetype Block = 32;
        if (i + Block <= n) {
            char16_t high = 0;
            for (qsizetype k = 0; k < Block; ++k)
                high = std::max(high, p[i + k]);
            if (high < FirstWideCodePoint) {
                i += Block;
                continue;
            }
        }
        const qsizetype stop = std::min(n, i + Block);
        for (; i < stop; ++i)
            if (CharColumns(p[i]) == 2)
                return true;
    }
    return false;
}
