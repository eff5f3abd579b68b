/*
 * Translates between the text offset that holds the caret and the 1-based columns and lines that
 * callers use. Reads locate the caret in the text store on each call, so no position is cached
 * here. Writes go the other way: OffsetOf turns a place into an offset, which the editor receives
 * as an empty selection.
 */
#include "editor/control/caret_control.h"

#include "editor/control/syntax_editor.h"

#include <algorithm>

int TSM_CaretControl::GetColumn() const
{
    const TTextStore &store = FEditor.Core().Store();
    const qint64 caret = FEditor.Core().SelCaret();
    const TRowPos pos = store.LocateOffset(caret);
    // Without a row whose number matches the line index the column is 1, though GetLine still
    // counts that index as a line.
    if (pos.Row < 0 || pos.Index != pos.Row)
        return 1;
    return int(caret - pos.Start) + 1;
}

int TSM_CaretControl::GetLine() const
{
    return FEditor.Core().Store().LocateOffset(FEditor.Core().SelCaret()).Index + 1;
}

void TSM_CaretControl::GetPos(int &column, int &line) const
{
    column = GetColumn();
    line = GetLine();
}

int TSM_CaretControl::CaretDisplayColumn() const
{
    const TTextStore &store = FEditor.Core().Store();
    const qint64 caret = FEditor.Core().SelCaret();
    const TRowPos pos = store.LocateOffset(caret);
    if (pos.Row < 0 || pos.Index != pos.Row)
        return 1;
    return FEditor.Core().Hooks().CharToColumn(pos.Row, int(caret - pos.Start)) + 1;
}

int TSM_CaretControl::GetDisplayColumn() const
{
    if (FEditor.Core().BeyondEnd())
        return FEditor.Core().CaretColumn() + 1;
    return CaretDisplayColumn();
}

qint64 TSM_CaretControl::OffsetOf(int column, int line) const
{
    if (column > 0)
        --column;
    if (line > 0)
        --line;
    column = std::max(column, 0);
    line = std::max(line, 0);
    const TTextStore &store = FEditor.Core().Store();
    if (store.RowCount() == 0)
        return 0;
    if (line < store.RowCount()) {
        const TRowPos pos = store.RowAt(line);
        // The last row without a line end has a place after its last character.
        const int length = store.RowLength(pos.Row);
        // "abc" plus CR has length 4, so column 10 is cut to index 3, before the CR; an open last
        // row "abc" allows 3, after the c.
        const bool open = pos.Row == store.RowCount() - 1 && !store.RowEndsInCR(pos.Row);
        return pos.Start + std::min(column, std::max(0, open ? length : length - 1));
    }
    // Below the last row the column no longer counts: the place is the end of the text after a
    // closing CR, else the start of the last row.
    const int last = store.RowCount() - 1;
    if (store.RowEndsInCR(last))
        return store.CharCount();
    return store.RowStartOffset(last);
}

void TSM_CaretControl::SetPos(int column, int line)
{
    const qint64 target = OffsetOf(column, line);
    FEditor.SetSelection(target, target);
}

int TSM_CaretControl::GetTopLine() const
{
    return FEditor.TopRow() + 1;
}

void TSM_CaretControl::SetTopLine(int line)
{
    FEditor.SetTopRow(line - 1);
}

void TSM_CaretControl::SetLeftColumn(int column)
{
    FEditor.SetLeftColumn(column - 1);
}
