// The control's side of the highlighting scan: the scan reads the schemes of the
// control's slots and reports its tokens through the control's event; the edit
// core's requests, loading and the settings reach it here.
#include "editor/control/syntax_editor.h"

#include "editor/scheme/highlight_scan.h"

void TCustomSyntaxEditor::PrepareScan()
{
    for (size_t k = 0; k < FSlots.size(); ++k) {
        auto *scheme = qobject_cast<TSyntaxEditorParser *>(FSlots[k]);
        FScan->Parsers[k] = scheme ? &scheme->Tokenizer() : nullptr;
    }
    FScan->ActiveParser = FActiveSlot;
    FScan->Editor = this;
    if (OnTokenSeen)
        FScan->OnTokenSeen = [this](int &value, qint64 start, qint64 end) {
            if (OnTokenSeen)
                OnTokenSeen(*this, value, start, end);
        };
    else
        FScan->OnTokenSeen = nullptr;
    if (FLiveSpelling)
        FScan->SpellingPass = [this](int firstRow, int lastRow, int startIndex) {
            SpellRows(firstRow, lastRow, startIndex);
        };
    else
        FScan->SpellingPass = nullptr;
}

void TCustomSyntaxEditor::UpdateHighlighting(int rescanRow)
{
    // While text comes in the scan waits for all of it; the load scans every row.
    if (FDestroying || FNoHighlighting || !FScan)
        return;
    if (rescanRow >= 0 && (FCore->RescanStart.Row < 0 || rescanRow < FCore->RescanStart.Row))
        FCore->RescanStart.Row = rescanRow;
    PrepareScan();
    FScan->UpdateHighlighting();
}

void TCustomSyntaxEditor::RescanRows(int firstRow, int lastRow)
{
    if (FDestroying || FNoHighlighting || !FScan) {
        // The rows stay marked; a later scan starts at the first.
        if (firstRow >= 0 && (FCore->RescanStart.Row < 0 || firstRow < FCore->RescanStart.Row))
            FCore->RescanStart.Row = firstRow;
        return;
    }
    PrepareScan();
    FScan->RescanRows(firstRow, lastRow);
}

quint64 TCustomSyntaxEditor::StyleEpoch()
{
    if (FDestroying || FNoHighlighting || !FScan)
        return 0;
    PrepareScan();
    return FScan->Epoch();
}

void TCustomSyntaxEditor::RescanFrom(int row)
{
    if (FDestroying || FNoHighlighting || !FScan)
        return;
    PrepareScan();
    FScan->RescanFrom(row);
}

int TCustomSyntaxEditor::LastScannedRow() const
{
    return FScan ? FScan->Reached.Row : -1;
}
