// The edit core's side of a load: a whole text built aside goes in at once.
#include "editor/text/edit_core.h"

void TSyntaxEditorCore::LoadRows(TBuiltRows &built, const std::vector<qint32> &pieces)
{
    // The steps of deleting everything and appending the pieces one by one, and
    // their reports in the same order, with the rows placed in one go.
    DropStyleCaptures();
    const qint64 oldLength = FStore->CharCount();
    const bool hadRows = FStore->RowCount() > 0;
    if (hadRows)
        FStore->Annotations().TextDeleted(0, oldLength);
    FStore->AdoptRows(built);
    // Every row is new: a batch's list of changed rows no longer holds.
    FBatchRowsHold = false;
    FullRepaint = true;
    if (hadRows) {
        FSelAnchor = FSelCaret = 0;
        FStore->TopRowCache.Row = -1;
        if (OnTextChange)
            OnTextChange(0, 0);
        FStore->AdjustBreakpoints(0, -oldLength);
        SetSelection(0, 0);
        FStore->Annotations().TextEmptied();
    }
    qint64 at = 0;
    for (const qint32 count : pieces) {
        FStore->Annotations().TextInserted(at, count);
        if (OnTextChange)
            OnTextChange(at, count);
        FStore->AdjustBreakpoints(at, count);
        at += count;
    }
    if (FStore->RowCount() > 0) {
        if (RescanStart.Row < 0)
            RescanStart.Row = 0;
        if (FHooks->WordWrap())
            FHooks->Rewrap(0, FStore->RowCount() - 1);
    }
    FHooks->ReestablishTopRow();
    FSelAnchor = FSelCaret = FStore->CharCount();
    FTrackedColumn = 0;
    FTrackedStale = false;
    FHooks->UpdateHighlighting(RescanStart.Row);
    FCaretColumn = FTrackedColumn;
    FBeyondEnd = false;
    ChangeFlags |= cfSelection;
    FHooks->SpellingRecheck();
    Changed();
    FHooks->UpdateScrollBars();
}
