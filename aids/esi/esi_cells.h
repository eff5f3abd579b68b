// What the file elements read from a text: its lines, which of them a range
// takes, the cells of one CSV line, and the cell ranges written in "cells".
#pragma once

#include <QString>
#include <QStringList>

namespace orv {

// CR LF, LF and CR each end a line; a line end at the very end starts no line.
QStringList EsiTextLines(const QString &text);

// Line w (from 1) of count is taken: first 0 takes the last line alone, last 0
// runs to the end.
inline bool EsiLineTaken(int w, int count, int first, int last)
{
    return ((first == 0 && w == count) || (first != 0 && w >= first)) && (last == 0 || w <= last);
}

// The cells of one line. A cell in quote characters runs to the closing quote,
// two of them standing for one; any other runs to the next control character or
// separator. Control characters around cells and one separator after each go.
QStringList SplitCSVLine(const QString &line, QChar quote, QChar separator);

struct TEsiCellRange {
    int R1 = 1, C1 = 1, R2 = 0, C2 = 0;
};

// "R1,C1" or "R1,C1..R2,C2", each side with exactly one comma; expand is run on
// each number first. False on any other form or a negative number.
template <typename Expand>
bool ParseEsiCellRange(const QString &text, TEsiCellRange &range, Expand &&expand);

// "first..last" or one number for both; expand is run on each part first.
template <typename Expand>
bool ParseEsiLineRange(const QString &text, int &first, int &last, Expand &&expand);

namespace esi_detail {
bool ReadInteger(const QString &text, int &value);
}

template <typename Expand>
bool ParseEsiCellRange(const QString &text, TEsiCellRange &range, Expand &&expand)
{
    const qsizetype dots = text.indexOf(QLatin1String(".."));
    const QString left = dots < 0 ? text : text.left(dots);
    const QString right = dots < 0 ? text : text.mid(dots + 2);
    int numbers[4];
    const QString sides[2] = {left, right};
    for (int s = 0; s < 2; ++s) {
        if (sides[s].count(u',') != 1)
            return false;
        const qsizetype comma = sides[s].indexOf(u',');
        if (!esi_detail::ReadInteger(expand(sides[s].left(comma)), numbers[2 * s]) ||
            !esi_detail::ReadInteger(expand(sides[s].mid(comma + 1)), numbers[2 * s + 1]))
            return false;
    }
    for (const int n : numbers)
        if (n < 0)
            return false;
    range = {numbers[0], numbers[1], numbers[2], numbers[3]};
    return true;
}

template <typename Expand>
bool ParseEsiLineRange(const QString &text, int &first, int &last, Expand &&expand)
{
    const qsizetype dots = text.indexOf(QLatin1String(".."));
    const QString left = dots < 0 ? text : text.left(dots);
    const QString right = dots < 0 ? text : text.mid(dots + 2);
    return esi_detail::ReadInteger(expand(left), first) && esi_detail::ReadInteger(expand(right), last);
}

} // namespace orv
