// The display width of characters: most take one column, East Asian Wide and
// Fullwidth characters two. A UTF-16 unit is a character; each half of a
// surrogate pair takes one column, so a pair takes two in all.
#pragma once

#include <QStringView>
#include <QtGlobal>

struct TCodeRange {
    char32_t First;
    char32_t Last;
};

namespace char_width_table {
// Generated from Unicode's EastAsianWidth data (scripts/make_char_width_table).
extern const TCodeRange WideRanges[];
extern const int WideRangeCount;
} // namespace char_width_table

// The first wide code point: everything below takes one column.
constexpr char32_t FirstWideCodePoint = 0x1100;

// East Asian Wide or Fullwidth, in any plane.
bool IsWideCodePoint(char32_t code);

// The display columns of one UTF-16 unit, TAB aside: 2 for a wide character of
// the BMP, else 1.
inline int CharColumns(char16_t c)
{
    return c < FirstWideCodePoint ? 1 : (IsWideCodePoint(c) ? 2 : 1);
}

// Whether the text holds a unit that takes two columns.
bool HasWideChar(QStringView text);
