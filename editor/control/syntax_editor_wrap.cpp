// The control's word wrap: the layout it cuts lines for, the re-wrap of a run of
// lines after edits and after changes of the width, the font or the settings, and
// the wrap properties.
#include "editor/control/syntax_editor.h"

#include "editor/scheme/highlight_scan.h"

#include <QFontMetrics>

#include <algorithm>

int TCustomSyntaxEditor::WrapWidth() const
{
    const int width = FSettings->WrapColumn != 0 ? FSettings->WrapColumn * CharWidth()
                                                 : this->width() - TextLeft() - 2 * ScrollBarWidth();
    return width < 1 ? 8 : width;
}

int TCustomSyntaxEditor::WordBreak(const char16_t *lpch, int ichCurrent, int cch, int code)
{
    if (OnWordBreakProc)
        return OnWordBreakProc(*this, lpch, ichCurrent, cch, code);
    return DefaultWordBreak(lpch, ichCurrent, cch, code);
}

TWrapLayout TCustomSyntaxEditor::WrapLayout()
{
    TWrapLayout layout;
    layout.WrapWidth = WrapWidth();
    layout.WordWrap = WordWrap();
    layout.WrapOverride = (FSettings->Options & smoWrapOverride) != 0;
    layout.OverrideChars = CharSetFromString(FSettings->WrapOverride);
    layout.FixedPitch = FMetrics.FixedPitch;
    layout.CharWidth = std::max(1, CharWidth());
    const QFont *styleFont = StyleFont(0);
    const QFontMetrics metrics(styleFont ? *styleFont : font());
    layout.BlankWidth = layout.FixedPitch ? layout.CharWidth : metrics.horizontalAdvance(QChar(u' '));
    if (!layout.FixedPitch) {
        layout.Measure = [metrics](QStringView run) {
            return metrics.horizontalAdvance(QString::fromRawData(run.data(), run.size()));
        };
    }
    const TSM_Settings *settings = FSettings;
    layout.NextTabStop = [settings](int column) { return TDisplayMetrics::NextTabStop(column, *settings); };
    if (OnWordBreakProc) {
        layout.WordBreak = [this](const char16_t *lpch, int ichCurrent, int cch, int code) {
            return WordBreak(lpch, ichCurrent, cch, code);
        };
    }
    return layout;
}

TCustomSyntaxEditor::TWrapKey TCustomSyntaxEditor::CurrentWrapKey() const
{
    TWrapKey key;
    key.WordWrap = WordWrap();
    key.Override = (FSettings->Options & smoWrapOverride) != 0;
    if (key.Override)
        key.OverrideChars = FSettings->WrapOverride;
    key.Width = WrapWidth();
    key.FixedPitch = FMetrics.FixedPitch;
    key.CharWidth = CharWidth();
    const QFont *styleFont = StyleFont(0);
    key.FontKey = (styleFont ? *styleFont : font()).key();
    for (int k = 0; k < int(key.TabColumns.size()); ++k)
        key.TabColumns[size_t(k)] = FSettings->GetTabColumn(k);
    key.TabDefault = FSettings->TabDefault;
    return key;
}

bool TCustomSyntaxEditor::WrapLayoutChanged() const
{
    const TWrapKey key = CurrentWrapKey();
    // With word wrap off only lines over the row cap are cut, and the edits cut those.
    return (key.WordWrap || FWrapKey.WordWrap) && !(key == FWrapKey);
}

void TCustomSyntaxEditor::Rewrap(int fromRow, int toRow)
{
    TTextStore &store = FCore->Store();
    if (store.RowCount() == 0)
        return;
    const bool whole = fromRow <= 0 && (toRow < 0 || toRow >= store.RowCount() - 1);
    const TWrapKey key = CurrentWrapKey();
    // The same text cut for the same layout comes out the same.
    if (whole && key == FWrapKey && store.Version() == FWrapVersion)
        return;
    // Style bytes are brought up to date first, so that they move with the rows;
    // inside a batch the rows cut anew keep their marks and are scanned after it.
    if (!FNoHighlighting && FCore->RescanStart.Row >= 0 && !FCore->InBatch())
        UpdateHighlighting(FCore->RescanStart.Row);
    // The line holding the last row the latest scan reached: when it is cut
    // anew, the report moves to its new last row.
    TRowAnchor &reached = FScan->Reached;
    qint64 reachedLineEnd = -1;
    if (reached.Row >= 0 && reached.Row < store.RowCount()) {
        int first = reached.Row;
        while (first > 0 && (store.RowBookmarkBits(first) & bbContinuation))
            --first;
        int last = reached.Row;
        while (last + 1 < store.RowCount() && (store.RowBookmarkBits(last + 1) & bbContinuation))
            ++last;
        if (first <= (toRow < 0 ? store.RowCount() - 1 : toRow) && last >= fromRow)
            reachedLineEnd = store.RowStartOffset(last) + store.RowLength(last);
    }
    const TRewrapStats stats = RewrapLines(store, fromRow, toRow, WrapLayout());
    if (reachedLineEnd > 0)
        reached.Row = store.LocateOffset(reachedLineEnd - 1).Row;
    FWrapStats += stats;
    const int markEnd = std::min(store.RowCount(), stats.EndRow + std::max(0, VisibleRows()));
    for (int row = std::max(0, stats.EndRow); row < markEnd; ++row)
        store.SetRowFlags(row, store.RowFlags(row) | rfRepaint);
    if (stats.ReachedLongest || store.LongestRow() < store.ComputeLongestRow())
        store.SetLongestRow(store.ComputeLongestRow());
    if (whole) {
        FWrapKey = key;
        FWrapVersion = store.Version();
    }
    ReestablishTopRow();
}

void TCustomSyntaxEditor::SetWrapAtColumn(int value)
{
    if (value == FSettings->WrapColumn || value < 0 || value > 0xFFFF)
        return;
    FSettings->WrapColumn = value;
    FLastWrapColumn = value;
    if (!WordWrap())
        return;
    Rewrap(0, FCore->Store().RowCount() - 1);
    ScrollCaretIntoView(FCore->SelCaret());
    FCore->ChangeFlags |= cfOptions;
    FCore->FullRepaint = true;
    // Other controls on the same settings re-wrap as their settings change.
    ApplySettingsChange(false);
    Changed();
    Repaint();
}

void TCustomSyntaxEditor::SetWrapOverride(const QString &value)
{
    if (value == FSettings->WrapOverride)
        return;
    FSettings->WrapOverride = value;
    if (!WordWrap())
        return;
    Rewrap(0, FCore->Store().RowCount() - 1);
    FCore->ChangeFlags |= cfOptions;
    FCore->FullRepaint = true;
    ApplySettingsChange(false);
    Changed();
    Repaint();
}
