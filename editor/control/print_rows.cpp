// Print rows: the cutting of long rows at blanks for the paper's width.
#include "editor/control/print_rows.h"

#include "editor/control/display_metrics.h"
#include "editor/scheme/scheme_settings.h"
#include "editor/text/char_width.h"

#include <algorithm>

namespace {

bool IsBlank(QChar c)
{
    return c.unicode() <= 32;
}

// A piece of a row without TABs: at most `columns` characters, ending after the
// last blank before that limit together with the blanks that follow it.
int PlainPieceEnd(QStringView text, int start, int end, int columns)
{
    const int limit = start + columns;
    if (end <= limit)
        return end;
    int blank = -1;
    for (int i = limit - 1; i >= start; --i) {
        if (IsBlank(text[i])) {
            blank = i;
            break;
        }
    }
    if (blank < 0)
        return limit;
    int stop = blank + 1;
    while (stop < end && IsBlank(text[stop]))
        ++stop;
    return stop;
}

// A piece of a row with TABs or wide characters: columns are counted through the
// tab stops and the wide characters' two columns until they
// reach the width less one tab; the piece ends after the last blank before that
// point, or at the point when there is none.
int TabPieceEnd(QStringView text, int start, int end, int columns, const TSM_Settings &settings)
{
    const int limit = std::max(1, columns - int(settings.TabDefault));
    int column = 0;
    int i = start;
    while (i < end && column < limit) {
        column = text[i] == u'\t' ? TDisplayMetrics::NextTabStop(column, settings)
                                    : column + CharColumns(text[i].unicode());
        ++i;
    }
    if (i >= end)
        return end;
    for (int j = i - 1; j >= start; --j) {
        if (IsBlank(text[j]))
            return j + 1;
    }
    return i;
}

} // namespace

int PrintColumns(int textLeft, int right, int charWidth)
{
    return std::max(1, (right - textLeft) / std::max(1, charWidth) - 1);
}

std::vector<TPrintPiece> SplitPrintRow(QStringView text, bool expands, int columns, const TSM_Settings &settings)
{
    columns = std::max(1, columns);
    const int length = int(text.size());
    const int end = length > 0 && text.back() == u'\r' ? length - 1 : length;
    std::vector<TPrintPiece> pieces;
    int start = 0;
    do {
        const int stop = end <= start ? end
                         : expands    ? TabPieceEnd(text, start, end, columns, settings)
                                      : PlainPieceEnd(text, start, end, columns);
        pieces.push_back({start, std::max(stop, start + (end > start ? 1 : 0)) - start});
        start += pieces.back().Length;
    } while (start < end);
    // The line end belongs to the row's last piece.
    pieces.back().Length += length - end;
    return pieces;
}
