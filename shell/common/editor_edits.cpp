/*
 * Finds the bounds of a text line by walking outward from the offset's row to the nearest rows
 * that end in a CR.
 */
#include "shell/common/editor_edits.h"

#include "editor/text/text_store.h"

namespace orv {

std::pair<qint64, qint64> FileLineAround(const TTextStore &store, qint64 offset)
{
    const TRowPos pos = store.LocateOffset(offset);
    if (pos.Row < 0 || pos.Index != pos.Row)
        return {offset, offset}; // the empty line after a final CR
    int first = pos.Row;
    while (first > 0 && !store.RowEndsInCR(first - 1))
        --first;
    int last = pos.Row;
    while (!store.RowEndsInCR(last) && last + 1 < store.RowCount())
        ++last;
    const qint64 start = store.RowStartOffset(first);
    qint64 end = store.RowStartOffset(last) + store.RowLength(last);
    // The row length counts the CR; a last line without one keeps its full length.
    if (store.RowEndsInCR(last))
        --end;
    return {start, end};
}

} // namespace orv
