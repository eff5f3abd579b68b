#include "editor/text/edit_core.h"

#include "editor/text/ed_stream.h"
#include "editor/text/text_routines.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace {

constexpr qsizetype kPieceLength = 8192;

// Opens an undo group for the scope, and closes it on every path, but only when
// this scope was the one that opened it.
class TGroupScope {
public:
    TGroupScope(TSyntaxEditorCore &core, int id) : FCore(core), FId(id)
    {
        TUndoStack *log = core.GetUndoStack();
        FOpened = log && !log->GroupOpen && !core.UndoSuspended();
        core.UndoGroupBegin(id);
        FOpened = FOpened && log->GroupOpen;
    }
    ~TGroupScope()
    {
        if (FOpened && FCore.GetUndoStack() && FCore.GetUndoStack()->GroupOpen)
            FCore.UndoGroupEnd(FId);
    }
    TGroupScope(const TGroupScope &) = delete;
    TGroupScope &operator=(const TGroupScope &) = delete;

private:
    TSyntaxEditorCore &FCore;
    int FId;
    bool FOpened = false;
};

void CheckKind(const TUndoEntry &entry, qint32 kind)
{
    if (entry.Kind != kind)
        throw ESyntaxEditor(QString::fromLatin1(SBadUndoStackState));
}

// Whether the entry the next step back (or forward) takes opens a text change.
bool NextIsChange(const TUndoStack &log, bool back)
{
    const TUndoStack::TNode node = back ? log.Cursor() : log.Cursor() + 1;
    if (node < 0 || node > log.Top())
        return false;
    const TUndoEntry &entry = log.Item(node);
    return entry.IsMarker() && entry.Value == umChange && entry.P2 == ucTextChange;
}

void CheckMarker(const TUndoEntry &entry, qint32 value, qint64 code)
{
    if (!entry.IsMarker() || entry.Value != value || entry.P2 != code)
        throw ESyntaxEditor(QString::fromLatin1(SBadUndoStackState));
}

} // namespace

TSyntaxEditorCore::TSyntaxEditorCore()
    : FStore(std::make_unique<TTextStore>()), FPiece(size_t(kPieceLength) + 1),
      FStreamBuffer(size_t(kPieceLength) + 1)
{
    FStore->AttachControl(this);
    FStore->AddAnchor(&RescanStart);
    FStore->AddAnchor(&FBatchFirst);
    FStore->AddAnchor(&FBatchLast);
    UndoBracket(ubRecordingOn);
    UndoBracket(ubEmptyLog);
}

TSyntaxEditorCore::~TSyntaxEditorCore()
{
    FStore->SetStyleCapture(nullptr);
    FStore->RemoveAnchor(&FBatchLast);
    FStore->RemoveAnchor(&FBatchFirst);
    FStore->RemoveAnchor(&RescanStart);
}

void TSyntaxEditorCore::SetHooks(TEditCoreHooks *hooks)
{
    FHooks = hooks ? hooks : &FNoHooks;
}

// ---- selection ---------------------------------------------------------------

std::pair<qint64, qint64> TSyntaxEditorCore::SelRange() const
{
    return OrderRange(std::pair<qint64, qint64>(FSelAnchor, FSelCaret));
}

int TSyntaxEditorCore::DisplayColumnOf(qint64 offset)
{
    const TRowPos p = FStore->LocateOffset(offset);
    if (p.Row < 0 || p.Index != p.Row)
        return 0; // no rows, or the empty line after a final CR
    return FHooks->CharToColumn(p.Row, int(offset - p.Start));
}

int TSyntaxEditorCore::TrackedColumn()
{
    if (FTrackedStale) {
        FTrackedStale = false;
        FTrackedColumn = DisplayColumnOf(FSelCaret);
    }
    return FTrackedColumn;
}

void TSyntaxEditorCore::BeginBatch()
{
    if (FBatchDepth++ > 0)
        return;
    FBatchChanges.clear();
    FBatchRecent.clear();
    FBatchRows.clear();
    FBatchRowsHold = RescanStart.Row < 0 && !FHooks->WordWrap();
    FBatchRowCount = FStore->RowCount();
    FBatchShift = 0;
    FBatchMin = std::numeric_limits<int>::max();
    FBatchMax = -1;
    BeginStyleCapture();
}

// ---- style bytes kept across batches ---------------------------------------------

void TSyntaxEditorCore::BeginStyleCapture()
{
    if (FStyleCapture) {
        // A batch begun while the last one's colouring runs (a handler's edit):
        // that capture cannot tell what it saw.
        FStyleCapture->Break();
        return;
    }
    const quint64 epoch = FHooks->StyleEpoch();
    if (!epoch || FStore->RowCount() == 0)
        return;
    const size_t budget = styleCaptureBudget();
    // Spare memory up to what one more capture may take.
    FStyleChunks.Limit = budget;
    FStyleCapture = std::make_unique<TStyleCapture>(epoch, budget, &FStyleChunks);
    FStore->SetStyleCapture(FStyleCapture.get());
}

size_t TSyntaxEditorCore::styleCaptureBudget() const
{
    return size_t(std::max<qint64>(FStore->CharCount(), 1 << 20));
}

void TSyntaxEditorCore::EndStyleCapture()
{
    FStore->SetStyleCapture(nullptr);
    std::unique_ptr<TStyleCapture> capture = std::move(FStyleCapture);
    if (!capture)
        return;
    capture->Seal(FHooks->StyleEpoch());
    if (capture->Broken() || capture->Empty())
        return;
    FStyleCaptures.insert(FStyleCaptures.begin(), std::move(capture));
    // The oldest go first, beyond a few or beyond the text's own style bytes.
    const size_t budget = styleCaptureBudget();
    size_t held = 0;
    for (size_t k = 0; k < FStyleCaptures.size(); ++k) {
        held += FStyleCaptures[k]->MemoryBytes();
        if (k >= kStyleCaptures || (k > 0 && held > budget)) {
            FStyleCaptures.resize(k);
            break;
        }
    }
}

void TSyntaxEditorCore::DropStyleCaptures()
{
    FStyleCaptures.clear();
    if (FStyleCapture)
        FStyleCapture->Break();
}

void TSyntaxEditorCore::AddBatchSpan(TBatchRow &row, const TInRowPlace &change)
{
    // The row's spans so far, in the columns before this change: those after
    // what it took out move with it, those it reached join its own. They are in
    // column order, the row's the last in the list.
    const int from = change.Column, to = change.Column + change.Removed, delta = change.Added - change.Removed;
    std::pair<int, int> made{from, from + change.Added};
    const auto first = FBatchSpans.begin() + row.SpanFirst;
    const auto lo = std::find_if(first, FBatchSpans.end(), [from](const auto &s) { return s.second >= from; });
    auto hi = lo;
    for (; hi != FBatchSpans.end() && hi->first <= to; ++hi) {
        made.first = std::min(made.first, hi->first);
        made.second = std::max(made.second, hi->second > to ? hi->second + delta : made.second);
    }
    for (auto at = hi; at != FBatchSpans.end(); ++at)
        *at = {at->first + delta, at->second + delta};
    if (lo == hi) {
        FBatchSpans.insert(lo, made);
    } else {
        *lo = made;
        FBatchSpans.erase(lo + 1, hi);
    }
    row.SpanCount = int(FBatchSpans.size()) - row.SpanFirst;
}

void TSyntaxEditorCore::CloseBatchSpans(TBatchRow &row, bool hold)
{
    // One span says no more than Kept and Tail.
    if (!hold || row.SpanCount < 2) {
        FBatchSpans.resize(size_t(row.SpanFirst));
        row.SpanCount = 0;
    }
}

bool TSyntaxEditorCore::ShiftBatchChanges(int first, int last, int removed)
{
    const int added = FStore->RowCount() - FBatchRowCount;
    if (added != 0) {
        // Rows put in or taken out where the store says, or the list cannot follow.
        if (first < 0 || removed <= 0 || last - first + 1 - removed != added)
            return false;
        // The old rows from here on moved by added; those from first were built anew.
        const int after = first + removed;
        for (TInRowPlace &change : FBatchRecent) {
            if (change.Row >= after)
                change.Row += added;
            else if (change.Row >= first)
                change.Row = first;
        }
        // The rest lie all before the rows built anew (going forwards) or all
        // after them (going backwards), or on those rows where they stay on rows
        // built anew as they stay or move.
        if (!FBatchChanges.empty()) {
            const bool before = FBatchMax <= last;
            const bool beyond = FBatchMin >= std::max(first, first - added);
            if (!before && !beyond)
                return false;
            if (!before) {
                FBatchShift += added;
                FBatchMin += added;
                FBatchMax += added;
            }
        }
    }
    KeepBatchRecent();
    return true;
}

void TSyntaxEditorCore::KeepBatchRecent()
{
    for (const TInRowPlace &change : FBatchRecent) {
        FBatchChanges.push_back(change);
        FBatchChanges.back().Row -= FBatchShift;
        FBatchMin = std::min(FBatchMin, change.Row);
        FBatchMax = std::max(FBatchMax, change.Row);
    }
    FBatchRecent.clear();
}

void TSyntaxEditorCore::NoteBatchRows(int first, int last, int removed)
{
    if (FBatchDepth == 0)
        return;
    if (last < first)
        last = first;
    // A list of a few rows a change: a change over many rows walks them anyway.
    constexpr int kListedRows = 16;
    if (FBatchRowsHold) {
        FBatchRowsHold = last - first < kListedRows && ShiftBatchChanges(first, last, removed);
        if (!FBatchRowsHold) {
            FBatchChanges.clear();
            FBatchRecent.clear();
        } else if (first >= 0) {
            FBatchRowCount = FStore->RowCount();
            for (int row = first; row <= last; ++row)
                FBatchRecent.push_back({row, 0, false});
        }
    }
    if (first < 0)
        return;
    if (FBatchFirst.Row < 0 || first < FBatchFirst.Row)
        FBatchFirst.Row = first;
    if (FBatchLast.Row < last)
        FBatchLast.Row = last;
}

void TSyntaxEditorCore::NoteBatchChange(const TInRowPlace &place)
{
    if (FBatchDepth == 0 || place.Row < 0)
        return;
    NoteBatchRows(place.Row, place.Row, 1);
    if (FBatchRowsHold)
        FBatchRecent.back() = place;
}

void TSyntaxEditorCore::NoteBatchEdit(const TStoreEdit &edit, int removed, int added)
{
    if (edit.FirstRow >= 0 && edit.LastRow == edit.FirstRow && edit.KeptColumn > 0)
        NoteBatchChange({edit.FirstRow, edit.KeptColumn, edit.KeptStyled, removed, added});
    else
        NoteBatchRows(edit.FirstRow, edit.LastRow, edit.RemovedRows);
}

void TSyntaxEditorCore::RequestHighlighting()
{
    if (FBatchDepth == 0)
        FHooks->UpdateHighlighting(RescanStart.Row);
}

void TSyntaxEditorCore::RewrapChanged(int first, int last)
{
    if (FBatchWrapsAtEnd && FBatchDepth > 0) {
        // The batch notes the rows; its end wraps them.
        FBatchRewrapPending = true;
        return;
    }
    FHooks->Rewrap(first, last);
}

void TSyntaxEditorCore::RewrapBatchLines()
{
    FBatchRewrapPending = false;
    const int rows = FStore->RowCount();
    if (rows == 0 || !FHooks->WordWrap())
        return;
    // As each change would have: its rows and one row either side, and the last
    // row when the rows the batch changed went with the text's end.
    int first = FBatchFirst.Row >= 0 && FBatchFirst.Row < rows ? FBatchFirst.Row : rows - 1;
    int last = FBatchLast.Row >= first && FBatchLast.Row < rows ? FBatchLast.Row : rows - 1;
    first = std::max(0, first - 1);
    last = std::min(rows - 1, last + 1);
    // The last row changed is where the end of that row's text lands.
    const qint64 lastEnd = FStore->RowStartOffset(last) + FStore->RowLength(last);
    FHooks->Rewrap(first, last);
    if (FBatchLast.Row >= 0 && FStore->RowCount() > 0)
        FBatchLast.Row = FStore->LocateOffset(std::min(lastEnd, FStore->CharCount()) - 1).Row;
}

void TSyntaxEditorCore::EndBatch(bool rescan)
{
    if (FBatchDepth == 0)
        return;
    // Wrapped while the batch still stands, so that the scan waits for its end.
    if (FBatchDepth == 1 && FBatchRewrapPending)
        RewrapBatchLines();
    if (--FBatchDepth > 0)
        return;
    // The batch's capture ends with it, whichever way it ends.
    struct TCaptureEnd {
        TSyntaxEditorCore &Core;
        bool Kept = false;
        ~TCaptureEnd()
        {
            if (!Kept) {
                Core.FStore->SetStyleCapture(nullptr);
                Core.FStyleCapture.reset();
            }
        }
    } captureEnd{*this};
    if (FCaretColumnAt >= 0) {
        FCaretColumn = AppendMode ? 0 : DisplayColumnOf(std::min(FCaretColumnAt, FStore->CharCount()));
        FCaretColumnAt = -1;
    }
    int first = FBatchFirst.Row;
    if (RescanStart.Row >= 0 && (first < 0 || RescanStart.Row < first))
        first = RescanStart.Row;
    // A last row lost with the rows around it leaves the rest of the text.
    const int last = FBatchLast.Row >= first ? FBatchLast.Row : FStore->RowCount() - 1;
    FBatchFirst.Row = FBatchLast.Row = -1;
    if (FBatchPaintsWhole) {
        FBatchPaintsWhole = false;
        FullRepaint = true;
    }
    if (first < 0)
        return;
    // Every change of the row count was noted where it was made.
    const bool listed = FBatchRowsHold && FStore->RowCount() == FBatchRowCount && !FHooks->WordWrap();
    FBatchRowsHold = false;
    if (!rescan) {
        FBatchChanges.clear();
        FBatchRecent.clear();
        RescanStart.Row = first;
        return;
    }
    if (listed) {
        // A row's bytes hold up to its first change where they held before it,
        // and only up to the earliest column any change of the batch reached.
        KeepBatchRecent();
        const auto byRow = [](const TInRowPlace &a, const TInRowPlace &b) { return a.Row < b.Row; };
        if (std::is_sorted(FBatchChanges.begin(), FBatchChanges.end(), byRow)) {
            // Made from the first row down, as a replace-all makes them.
        } else if (std::is_sorted(FBatchChanges.rbegin(), FBatchChanges.rend(), byRow)) {
            // An undo makes its changes from the last row up: turned round, with
            // each row's own still in the order they were made.
            std::reverse(FBatchChanges.begin(), FBatchChanges.end());
            for (auto run = FBatchChanges.begin(); run != FBatchChanges.end();) {
                auto next = std::find_if(run, FBatchChanges.end(),
                                         [row = run->Row](const TInRowPlace &c) { return c.Row != row; });
                std::reverse(run, next);
                run = next;
            }
        } else {
            std::stable_sort(FBatchChanges.begin(), FBatchChanges.end(), byRow);
        }
        FBatchRows.clear();
        FBatchSpans.clear();
        // The old bytes after a row's changes hold from the end of its last one,
        // and between its changes.
        bool spansHold = false;
        for (const TInRowPlace &change : FBatchChanges) {
            const int row = change.Row + FBatchShift;
            const int end = change.Column + change.Added;
            if (!FBatchRows.empty() && FBatchRows.back().Row == row) {
                TBatchRow &r = FBatchRows.back();
                r.Kept = std::min(r.Kept, change.Column);
                if (change.Removed < 0)
                    r.Tail = -1;
                else if (r.Tail >= 0)
                    r.Tail = change.Column >= r.Tail ? end : std::max(end, r.Tail + change.Added - change.Removed);
                // The row's bytes were dropped at its first change, and kept.
                spansHold = spansHold && change.Removed >= 0 && r.Tail >= 0;
            } else {
                if (!FBatchRows.empty())
                    CloseBatchSpans(FBatchRows.back(), spansHold);
                FBatchRows.push_back({row, change.Styled ? change.Column : 0,
                                      change.Styled && change.Removed >= 0 ? end : -1, int(FBatchSpans.size()), 0});
                spansHold = change.Styled && change.Removed >= 0;
            }
            if (spansHold)
                AddBatchSpan(FBatchRows.back(), change);
        }
        if (!FBatchRows.empty())
            CloseBatchSpans(FBatchRows.back(), spansHold);
    }
    FBatchChanges.clear();
    FBatchRecent.clear();
    struct TListedScope {
        TSyntaxEditorCore &Core;
        ~TListedScope()
        {
            Core.FBatchRowsReady = false;
            Core.FBatchRows.clear();
            Core.FBatchSpans.clear();
        }
    } listedScope{*this};
    FBatchRowsReady = listed;
    FHooks->RescanRows(first, last);
    EndStyleCapture();
    captureEnd.Kept = true;
}

void TSyntaxEditorCore::SetSelection(qint64 anchor, qint64 caret, bool quiet)
{
    const auto old = SelRange();
    if (anchor == -1) {
        anchor = 0;
        caret = FStore->CharCount();
    }
    FSelAnchor = std::clamp<qint64>(anchor, 0, FStore->CharCount());
    FSelCaret = std::clamp<qint64>(caret, 0, FStore->CharCount());
    FHooks->ReestablishTopRow();
    // Nothing reads the column before the caret moves on, mostly: a find hit
    // or a batch's item is not measured for it.
    FTrackedStale = true;
    if (quiet || !FPainting)
        return;
    if (SelRange() == old)
        FHooks->UpdateHighlighting(RescanStart.Row);
    else
        ChangeFlags |= cfSelection;
    if (!FBeyondEnd)
        FHooks->ScrollCaretIntoView(FSelCaret);
    Changed();
    FHooks->Repaint();
}

qint64 TSyntaxEditorCore::GetSelLength() const
{
    // Named copies, not structured bindings: clang before 16 cannot capture those in a lambda.
    const auto range = SelRange();
    const qint64 start = range.first, end = range.second;
    qint64 length = end - start;
    if (FStore->SelLineStyle != lsCRLF || length == 0)
        return length;
    const TRowPos first = FStore->LocateOffset(start);
    const TRowPos last = FStore->LocateOffset(end - 1);
    qint64 rowStart = first.Start;
    FStore->Rows().ForEachRow(first.Row, last.Row - first.Row + 1,
                              [&](int, const TRowRecord &r, QStringView text) {
                                  const qint64 cr = rowStart + r.Length - 1;
                                  if (text.back() == QChar(CR) && cr >= start && cr < end)
                                      ++length;
                                  rowStart += r.Length;
                              });
    return length;
}

void TSyntaxEditorCore::SetSelLength(qint64 value)
{
    const qint64 start = GetSelStart();
    SetSelection(start, start + value);
}

QString TSyntaxEditorCore::WriteSelection(int format) const
{
    // The RTF and HTML forms (2, 4) belong to the export and are not made here.
    if (format & (2 | 4))
        return QString();
    const auto [start, end] = SelRange();
    return WriteRange(start, end, format);
}

QString TSyntaxEditorCore::WriteRange(qint64 start, qint64 end, int format) const
{
    QString stored = FStore->Text(start, end);
    if (format & wfLF) {
        // In place: the copy is ours alone.
        stored.replace(QChar(CR), QChar(LF));
        return stored;
    }
    const bool lfFirst = format & wfLFCR;
    if (!(format & wfCRLF) && !lfFirst)
        return stored;
    const qsizetype crs = stored.count(QChar(CR));
    if (crs == 0)
        return stored;
    QString text(stored.size() + crs, Qt::Uninitialized);
    char16_t *out = reinterpret_cast<char16_t *>(text.data());
    for (const QChar c : stored) {
        if (c != QChar(CR)) {
            *out++ = c.unicode();
            continue;
        }
        *out++ = lfFirst ? LF : CR;
        *out++ = lfFirst ? CR : LF;
    }
    return text;
}

QString TSyntaxEditorCore::GetSelText() const
{
    return WriteSelection(SentFormat());
}

qsizetype TSyntaxEditorCore::GetSelTextBuf(char16_t *buffer, qsizetype size) const
{
    if (!buffer || size <= 0)
        return 0;
    const QString text = GetSelText();
    qsizetype n = std::min(text.size(), size - 1);
    if (n > 0 && n < text.size() && text[n - 1] == QChar(CR) && text[n] == QChar(LF))
        --n;
    if (n > 0)
        std::memcpy(buffer, text.utf16(), size_t(n) * sizeof(char16_t));
    buffer[n] = 0;
    return n;
}

void TSyntaxEditorCore::SetSelText(QStringView text)
{
    FHooks->SpellingRecheck();
    InsertTextMessage(text, false);
}

void TSyntaxEditorCore::ReplaceSelection(QStringView text)
{
    FHooks->SpellingRecheck();
    InsertTextMessage(text, false);
}

void TSyntaxEditorCore::SelectAll()
{
    SetSelection(-1, 0);
}

qint64 TSyntaxEditorCore::GetTextLength() const
{
    return FStore->CharCount() + (FStore->SelLineStyle == lsCRLF ? FStore->LineEndCount() : 0);
}

void TSyntaxEditorCore::Clear()
{
    const bool painting = FPainting;
    if (painting)
        SetPainting(false);
    SetSelection(-1, 0);
    InsertTextMessage({}, false);
    if (painting)
        SetPainting(true);
    UndoBracket(ubEmptyLog);
    DropStyleCaptures();
    FHooks->SpellingRecheck();
}

void TSyntaxEditorCore::SetPainting(bool on)
{
    FPainting = on;
    if (!on)
        return;
    FullRepaint = true;
    ChangeFlags |= cfDisplay;
    Changed();
    FHooks->Repaint();
    FHooks->UpdateScrollBars();
}

void TSyntaxEditorCore::SetUpdateLock(bool lock, bool quiet)
{
    FUpdateLock = lock;
    if (lock || quiet)
        return;
    FullRepaint = true;
    FHooks->ScrollCaretIntoView(FSelCaret);
    ChangeFlags |= cfDisplay;
    Changed();
    FHooks->Repaint();
}

void TSyntaxEditorCore::Changed()
{
    if (FUpdateLock || !FPainting)
        return;
    if (RescanStart.Row >= 0 && FBatchDepth == 0)
        FHooks->UpdateHighlighting(RescanStart.Row);
    if (ChangeFlags)
        FHooks->Changed(ChangeFlags);
    ChangeFlags = 0;
    if (FBatchDepth == 0)
        RescanStart.Row = -1;
}

void TSyntaxEditorCore::SetBeyondEnd(bool beyond, int caretColumn)
{
    FBeyondEnd = beyond;
    FCaretColumn = caretColumn;
}

// ---- text changes ------------------------------------------------------------

void TSyntaxEditorCore::DeleteRange(qint64 start, qint64 end)
{
    if (start >= end || FStore->RowCount() == 0)
        return;
    const qint64 length = end - start;
    FStore->Annotations().TextDeleted(start, end);
    TRowAnchor &top = FStore->TopRowCache;
    if (top.Row >= 0 && FStore->LocateOffset(start).Row != top.Row
        && start < FStore->RowStartOffset(top.Row))
        top.Row = -1;
    const quint64 before = FStore->Version();
    const TStoreEdit edit = FStore->DeleteRange(start, end);
    if (edit.Emptied) {
        FSelAnchor = FSelCaret = 0;
        top.Row = -1;
        FullRepaint = true;
        if (OnTextChange)
            OnTextChange(0, 0);
        FStore->AdjustBreakpoints(0, -length);
        SetSelection(0, 0);
        FStore->Annotations().TextEmptied();
        return;
    }
    if (edit.SpannedRows)
        FullRepaint = true;
    NoteRescanChange(edit.FirstRow, edit.KeptColumn, before);
    NoteBatchEdit(edit, int(length), 0);
    if (FHooks->WordWrap()) {
        const int first = edit.FirstRow >= 0 ? edit.FirstRow : FStore->RowCount() - 1;
        RewrapChanged(std::max(0, first - 1), std::min(FStore->RowCount() - 1, std::max(first, edit.LastRow) + 1));
    }
    if (OnTextChange)
        OnTextChange(start, -length);
    FStore->AdjustBreakpoints(start, -length);
}

void TSyntaxEditorCore::NoteRescanChange(int row, int column, quint64 before)
{
    if (row < 0)
        return;
    const quint64 now = FStore->Version();
    if (RescanStart.Row < 0) {
        RescanStart.Row = row;
        FRescanKept = {row, column, now};
        return;
    }
    // The start row keeps what no change since reached; a change before it, or
    // one the notes missed, leaves nothing known.
    if (FRescanKept.Row != RescanStart.Row || FRescanKept.Version != before || row < FRescanKept.Row) {
        FRescanKept.Row = -1;
        return;
    }
    if (row == FRescanKept.Row)
        FRescanKept.Column = std::min(FRescanKept.Column, column);
    FRescanKept.Version = now;
}

void TSyntaxEditorCore::PlacePiece(const char16_t *text, qsizetype count)
{
    const qint64 at = AppendMode ? FStore->CharCount() : FSelAnchor;
    FStore->Annotations().TextInserted(at, count);
    // Inside a batch (the find window's replace-all makes its changes one by
    // one) only the edited rows are flagged, and the batch's end paints whole.
    const bool rowsOnly = FEditedRowsOnly || FBatchDepth > 0;
    FBatchPaintsWhole = FBatchPaintsWhole || rowsOnly;
    const quint64 before = FStore->Version();
    const TStoreEdit edit =
        FStore->PlacePiece(at, text, count, rowsOnly ? TTextStore::EditedRowsOnly : FHooks->VisibleRows());
    NoteRescanChange(edit.FirstRow, edit.KeptColumn, before);
    NoteBatchEdit(edit, 0, int(count));
    if (FHooks->WordWrap())
        RewrapChanged(edit.FirstRow, edit.LastRow);
    FHooks->ReestablishTopRow();
    if (OnTextChange)
        OnTextChange(at, count);
    FStore->AdjustBreakpoints(at, count);
    FSelAnchor = FSelCaret = at + count;
}

void TSyntaxEditorCore::InsertAtAnchor(QStringView text)
{
    const qsizetype n = text.size();
    if (n == 0)
        return;
    if (n == 1) {
        const char16_t c = text[0] == QChar(LF) ? CR : text[0].unicode();
        PlacePiece(&c, 1);
        return;
    }
    // Pieces of at most 8192 characters, never cut inside a CR LF or LF CR pair,
    // so the text comes out as normalising it whole would give.
    for (qsizetype pos = 0; pos < n;) {
        const qsizetype len = NormalizedChunkLength(text.utf16() + pos, n - pos, kPieceLength);
        const qsizetype m = NormalizeText(FPiece.data(), text.utf16() + pos, len);
        PlacePiece(FPiece.data(), m);
        pos += len;
    }
}

void TSyntaxEditorCore::InsertText(QStringView text)
{
    TGroupScope group(*this, ugInsertText);
    const auto [start, end] = SelRange();
    QString filled;
    if (!AppendMode && FBeyondEnd && start == end) {
        // The caret stands right of its row's end: the blanks (or TABs) up to it go
        // in with the text, as one change.
        FBeyondEnd = false;
        const TRowPos p = FStore->LocateOffset(FSelCaret);
        int from = 0;
        if (p.Row >= 0 && p.Index == p.Row) {
            const int last = FStore->RowLength(p.Row) - (FStore->RowEndsInCR(p.Row) ? 1 : 0);
            from = FHooks->CharToColumn(p.Row, last);
        }
        filled = FHooks->FillText(from, FCaretColumn);
        filled.append(text);
        text = filled;
    }
    if (!FChange.Open && !FUndoSuspended)
        UndoBracket(ubTextChange, 1, text);
    if (start != end || AppendMode) {
        DeleteRange(start, end);
        if (AppendMode)
            FullRepaint = true;
    }
    FHooks->ReestablishTopRow();
    FSelAnchor = FSelCaret = std::min(start, FStore->CharCount());
    InsertAtAnchor(text);
    if (FBatchDepth > 0) {
        FTrackedStale = true;
        FCaretColumnAt = FSelCaret;
    } else {
        FTrackedColumn = AppendMode ? 0 : DisplayColumnOf(FSelCaret);
        FTrackedStale = false;
    }
    if (FChange.Open && FChange.Code == ubTextChange)
        UndoBracket(ubTextChange, 2);
    RequestHighlighting();
    if (FBatchDepth == 0)
        FCaretColumn = FTrackedColumn;
    FBeyondEnd = false;
}

void TSyntaxEditorCore::InsertTextMessage(QStringView text, bool quiet)
{
    InsertText(text);
    if (quiet || !FPainting)
        return;
    ChangeFlags |= cfText | cfSelection;
    Changed();
    FHooks->ScrollCaretIntoView(FSelCaret);
    FHooks->Repaint();
    FHooks->UpdateScrollBars();
}

void TSyntaxEditorCore::InsertStream(TCustomEdStream &stream)
{
    TGroupScope group(*this, ugInsertText);
    char16_t *buffer = FStreamBuffer.data();
    const qsizetype capacity = qsizetype(FStreamBuffer.size()); // a piece and one more
    qsizetype have = 0;
    bool inserted = false;
    for (;;) {
        // Fill the buffer whatever the source delivers per read; the one character
        // beyond a piece tells whether a line-end pair straddles its end.
        bool atEnd = false;
        while (have < capacity) {
            const qint64 got = stream.Read(buffer + have, capacity - have);
            if (got <= 0) {
                atEnd = true;
                break;
            }
            have += qsizetype(got);
        }
        if (atEnd) {
            if (have > 0 || !inserted)
                InsertText(QStringView(buffer, have));
            break;
        }
        const qsizetype cut = NormalizedChunkLength(buffer, have, kPieceLength);
        InsertText(QStringView(buffer, cut));
        inserted = true;
        FSelAnchor = FSelCaret;
        if (have > cut)
            std::memmove(buffer, buffer + cut, size_t(have - cut) * sizeof(char16_t));
        have -= cut;
    }
    ChangeFlags |= cfSelection;
    FHooks->SpellingRecheck();
    Changed();
    FHooks->UpdateScrollBars();
}

void TSyntaxEditorCore::ReplaceRanges(qsizetype count, const std::function<TRangeReplacement(qsizetype)> &at)
{
    // Changes made together must not be seen one at a time: by a word wrap that
    // re-cuts lines, by annotations that look at rows, by an open change, or by
    // undo entries that would each open a group of their own.
    TUndoStack *log = GetUndoStack();
    const bool record = log && FUndoRecording && !FUndoSuspended;
    const bool together = FBatchDepth > 0 && !AppendMode && !FChange.Open && !FHooks->WordWrap()
                          && !FStore->Annotations().ReadsRows() && (!record || log->GroupOpen);
    const bool rowsOnly = FBatchDepth > 0;
    const int visible = rowsOnly ? TTextStore::EditedRowsOnly : FHooks->VisibleRows();
    struct TRowsOnlyScope {
        bool &On;
        const bool Was;
        TRowsOnlyScope(bool &on, bool now) : On(on), Was(on) { On = On || now; }
        ~TRowsOnlyScope() { On = Was; }
    } rowsOnlyScope{FEditedRowsOnly, rowsOnly}, wrapScope{FBatchWrapsAtEnd, rowsOnly && FHooks->WordWrap()};
    FBatchPaintsWhole = FBatchPaintsWhole || rowsOnly;
    // Each replacement records six entries: room for all of them at once spares
    // the log's growth a copy of what it holds.
    if (record)
        log->Reserve(6 * count);
    // Gathered this many at a time; a run ends at its block's end anyway.
    constexpr size_t kGather = 256;
    FRun.clear();
    FRunEdits.clear();
    size_t used = 0; // of FRun, made already
    qsizetype next = 0;
    while (used < FRun.size() || next < count) {
        if (together && !FBeyondEnd) {
            if (used > 0 && used * 2 >= FRun.size()) {
                FRun.erase(FRun.begin(), FRun.begin() + qsizetype(used));
                FRunEdits.erase(FRunEdits.begin(), FRunEdits.begin() + qsizetype(used));
                used = 0;
            }
            while (next < count && FRun.size() - used < kGather) {
                const TRangeReplacement r = at(next++);
                FRun.push_back(r);
                FRunEdits.push_back({r.Start, int(r.End - r.Start), reinterpret_cast<const char16_t *>(r.Text->constData()),
                                     int(r.Text->size())});
            }
            const size_t waiting = FRun.size() - used;
            FRunOld.resize(waiting);
            FRunPlaces.resize(waiting);
            const int made = FStore->EditInRows(FRunEdits.data() + used, int(waiting), visible,
                                                record ? FRunOld.data() : nullptr, FRunPlaces.data());
            if (made > 0) {
                FinishInRowRun(FRun.data() + used, FRunOld.data(), FRunPlaces.data(), made);
                used += size_t(made);
                continue;
            }
        }
        const TRangeReplacement r = used < FRun.size() ? FRun[used++] : at(next++);
        if (together && !FBeyondEnd && ReplaceAcrossRows(r, visible, record))
            continue;
        SetSelection(r.Start, r.End, true);
        InsertText(*r.Text);
    }
    FRun.clear();
    FRunEdits.clear();
    FRunOld.clear();
}

bool TSyntaxEditorCore::ReplaceAcrossRows(const TRangeReplacement &r, int visible, bool record)
{
    // A replacement as long as what it replaces, over the cut between two rows
    // of one line: made as two edits, one in each row, the rows stay as they
    // are cut rather than be joined and cut anew.
    const qint64 length = r.End - r.Start;
    if (length < 2 || r.Text->size() != length)
        return false;
    qint64 rowStart = 0;
    const int row = FStore->Rows().RowAtOffset(r.Start, &rowStart);
    if (row < 0 || row + 1 >= FStore->RowCount() || FStore->RowEndsInCR(row))
        return false;
    const qint64 cut = rowStart + FStore->RowLength(row);
    const qint64 nextEnd = cut + FStore->RowLength(row + 1) - (FStore->RowEndsInCR(row + 1) ? 1 : 0);
    if (cut <= r.Start || cut >= r.End || r.End > nextEnd)
        return false;
    const qsizetype k = qsizetype(cut - r.Start);
    const QString head = r.Text->left(k);
    const QString tail = r.Text->mid(k);
    const TRangeReplacement pieces[2] = {{r.Start, cut, &head}, {cut, r.End, &tail}};
    const TTextStore::TInRowEdit edits[2] = {
        {r.Start, int(k), reinterpret_cast<const char16_t *>(head.constData()), int(head.size())},
        {cut, int(r.End - cut), reinterpret_cast<const char16_t *>(tail.constData()), int(tail.size())}};
    QString old[2];
    TInRowPlace places[2];
    int made = FStore->EditInRows(edits, 2, visible, record ? old : nullptr, places);
    // The second row begins another block, which one run of edits does not
    // reach: its piece is a run of its own.
    if (made == 1)
        made += FStore->EditInRows(edits + 1, 1, visible, record ? old + 1 : nullptr, places + 1);
    if (made > 0)
        FinishInRowRun(pieces, old, places, made);
    if (made == 1) {
        // The second row would not take its piece: made as any other change.
        SetSelection(cut, r.End, true);
        InsertText(tail);
    }
    return made > 0;
}

void TSyntaxEditorCore::FinishInRowRun(const TRangeReplacement *run, const QString *old, const TInRowPlace *places,
                                       int made)
{
    TUndoStack *log = GetUndoStack();
    const bool record = log && FUndoRecording && !FUndoSuspended;
    TRowAnchor &top = FStore->TopRowCache;
    for (int k = 0; k < made; ++k) {
        const TRangeReplacement &r = run[k];
        const qint64 n = r.Text->size();
        if (r.Start != r.End) {
            FStore->Annotations().TextDeleted(r.Start, r.End);
            // A deletion above the top row drops the row the view keeps.
            if (top.Row >= 0 && places[k].Row < top.Row)
                top.Row = -1;
            if (OnTextChange)
                OnTextChange(r.Start, r.Start - r.End);
            FStore->AdjustBreakpoints(r.Start, r.Start - r.End);
        }
        if (n > 0) {
            FStore->Annotations().TextInserted(r.Start, n);
            if (OnTextChange)
                OnTextChange(r.Start, n);
            FStore->AdjustBreakpoints(r.Start, n);
        }
        if (RescanStart.Row < 0)
            RescanStart.Row = places[k].Row;
        NoteBatchChange(places[k]);
        if (record)
            log->PushChange(r.Start, r.End, old[k], *r.Text, r.Start + n, r.Start + n);
    }
    FHooks->ReestablishTopRow();
    const TRangeReplacement &last = run[made - 1];
    FSelAnchor = FSelCaret = last.Start + last.Text->size();
    FTrackedStale = true;
    FCaretColumnAt = FSelCaret;
    FBeyondEnd = false;
}

// ---- undo recording ----------------------------------------------------------

void TSyntaxEditorCore::FailTransaction()
{
    if (TUndoStack *log = GetUndoStack())
        log->Clear();
    FHooks->Beep();
    throw ESyntaxEditor(QString::fromLatin1(SBadTransactionLogEntry));
}

void TSyntaxEditorCore::UndoBracket(int code, qint64 phase, QStringView data, qint64 count)
{
    TUndoStack *log = GetUndoStack();
    if (!log || (!FUndoRecording && code != ubRecordingOn))
        return;
    switch (code) {
    case ubTextChange:
        if (phase == 1) {
            if (FChange.Open)
                FailTransaction();
            const auto [start, end] = SelRange();
            FChange.Open = true;
            FChange.Code = ubTextChange;
            FChange.Anchor = FSelAnchor;
            FChange.Caret = FSelCaret;
            FChange.OldText = FStore->Text(start, end);
            FChange.NewText = data.toString();
        } else if (phase == 2) {
            if (!FChange.Open || FChange.Code != ubTextChange)
                FailTransaction();
            log->PushChange(FChange.Anchor, FChange.Caret, FChange.OldText, FChange.NewText,
                            FSelAnchor, FSelCaret);
            FChange = TOpenChange();
        } else {
            FailTransaction();
        }
        break;
    case ubGroupBegin:
        log->PushGroupRun(umGroupBegin, int(phase), FSelAnchor, FSelCaret);
        break;
    case ubGroupEnd:
        log->PushGroupRun(umGroupEnd, int(phase), FSelAnchor, FSelCaret);
        break;
    case ubRecordingOn:
        FUndoRecording = true;
        break;
    case ubRecordingOff:
        FUndoRecording = false;
        break;
    case ubEmptyLog:
        log->Clear();
        break;
    case ubBlanksRemoved:
        log->PushChange(phase, phase + count, data.toString(), QString(), phase, phase);
        break;
    case ubIndentInserted:
        log->PushChange(phase, phase, QString(), data.toString(), phase + count, phase + count);
        break;
    default:
        break;
    }
}

void TSyntaxEditorCore::UndoGroupBegin(int id)
{
    TUndoStack *log = GetUndoStack();
    if (!log || log->GroupOpen || FUndoSuspended)
        return;
    log->GroupOpen = true;
    log->GroupId = id;
    UndoBracket(ubGroupBegin, id);
}

void TSyntaxEditorCore::UndoGroupEnd(int id)
{
    TUndoStack *log = GetUndoStack();
    if (!log || !log->GroupOpen || log->GroupId != id)
        return;
    UndoBracket(ubGroupEnd, id);
    log->GroupOpen = false;
    log->GroupId = 0;
}

bool TSyntaxEditorCore::CanUndo() const
{
    return GetUndoStack() && GetUndoStack()->Depth() > 0;
}

bool TSyntaxEditorCore::CanRedo() const
{
    return GetUndoStack() && GetUndoStack()->CanRedo();
}

bool TSyntaxEditorCore::Modified() const
{
    return CanUndo();
}

void TSyntaxEditorCore::SetModified(bool value)
{
    if (!value)
        UndoBracket(ubEmptyLog);
}

std::unique_ptr<TUndoStack> TSyntaxEditorCore::SetUndoStack(std::unique_ptr<TUndoStack> log)
{
    std::unique_ptr<TUndoStack> previous = FStore->SetUndoLog(std::move(log));
    Changed();
    return previous;
}

// ---- undo and redo -----------------------------------------------------------

TUndoEntry TSyntaxEditorCore::Take(bool back)
{
    return back ? GetUndoStack()->StepBack() : GetUndoStack()->StepForward();
}

void TSyntaxEditorCore::SelectQuiet(const TUndoEntry &selection)
{
    CheckKind(selection, ukSelection);
    SetSelection(selection.P2, selection.P3, true);
}

void TSyntaxEditorCore::FinishReplay(bool rescan, bool locked)
{
    FUndoSuspended = false;
    FUndoRecording = true;
    if (rescan)
        FHooks->UpdateHighlighting(RescanStart.Row);
    FHooks->ScrollCaretIntoView(FSelCaret);
    if (locked)
        FUpdateLock = false;
    ChangeFlags |= cfText | cfSelection;
    Changed();
}

void TSyntaxEditorCore::FlushReplays(std::vector<TReplay> &replays)
{
    if (replays.empty())
        return;
    // As one by one: each change's range selected, its text put in, its
    // selection set; only the last selection stays.
    const TUndoStack &log = *GetUndoStack();
    ReplaceRanges(qsizetype(replays.size()), [&replays, &log](qsizetype k) {
        const TReplay &r = replays[size_t(k)];
        return TRangeReplacement{r.Start, r.End, &log.Item(r.Text).Text};
    });
    SelectQuiet(log.Item(replays.back().Selection));
    replays.clear();
}

void TSyntaxEditorCore::FlushAfterFault(std::vector<TReplay> &replays)
{
    // The changes before a damaged entry were made, as one by one they would be.
    try {
        FlushReplays(replays);
    } catch (const ESyntaxEditor &) {
    }
    replays.clear();
}

void TSyntaxEditorCore::Undo()
{
    TUndoStack *log = GetUndoStack();
    if (!log || log->Depth() == 0)
        return;
    const bool locked = FPainting;
    if (locked)
        FUpdateLock = true;
    // The parts of a step are coloured together once the step is undone.
    TEditBatchScope batch(*this);
    std::vector<TReplay> replays;
    try {
        bool inGroup = false;
        qint64 groupCode = 0;
        do {
            const TUndoEntry marker = Take(true);
            if (!marker.IsMarker())
                throw ESyntaxEditor(QString::fromLatin1(SBadUndoStackState));
            const qint64 code = marker.P2;
            if (code >= ucFirstGroupId && marker.Value == umGroupEnd) {
                inGroup = true;
                groupCode = code;
                CheckKind(Take(true), ukSelection);
                CheckMarker(Take(true), umGroupEnd, code);
            } else if (code >= ucFirstGroupId && marker.Value == umGroupBegin) {
                inGroup = false;
                const TUndoEntry selection = Take(true);
                CheckMarker(Take(true), umGroupBegin, code);
                SelectQuiet(selection);
            } else if (code == ucTextChange && marker.Value == umChange) {
                const TUndoEntry after = Take(true);
                const TUndoEntry newText = Take(true);
                const TUndoEntry oldText = Take(true);
                const TUndoEntry before = Take(true);
                CheckMarker(Take(true), umChange, ucTextChange);
                CheckKind(after, ukSelection);
                CheckKind(newText, ukText);
                CheckKind(oldText, ukText);
                CheckKind(before, ukSelection);
                FUndoRecording = false;
                FUndoSuspended = true;
                FBeyondEnd = false;
                // The inserted text runs from the start of the selection before to
                // the end of the selection after.
                const qint64 start = std::min(before.P2, before.P3);
                const qint64 end = std::max(after.P2, after.P3);
                if (inGroup && groupCode != ugIndent && groupCode != ugUnindent) {
                    // The changes of a group one after the other are made as one run.
                    // Its entries from the oldest: marker, before, old text.
                    replays.push_back({start, end, log->Cursor() + 3, log->Cursor() + 2});
                    if (NextIsChange(*log, true))
                        continue;
                    FlushReplays(replays);
                } else {
                    SetSelection(start, end, true);
                    if (groupCode == ugIndent || groupCode == ugUnindent)
                        RescanStart.Row = -1;
                    InsertTextMessage(oldText.Text, true);
                    SelectQuiet(before);
                }
            } else if (marker.Value == umGroupBegin || marker.Value == umGroupEnd) {
                // A group run of an identifier that is not a group's: stepped over whole.
                Take(true);
                Take(true);
            }
            if (inGroup)
                RequestHighlighting();
        } while (inGroup);
    } catch (const ESyntaxEditor &) {
        FlushAfterFault(replays);
        log->Clear();
        FHooks->Beep();
    }
    batch.End();
    FinishReplay(true, locked);
}

void TSyntaxEditorCore::Redo()
{
    TUndoStack *log = GetUndoStack();
    if (!log || !log->CanRedo())
        return;
    const bool locked = FPainting;
    if (locked)
        FUpdateLock = true;
    TEditBatchScope batch(*this);
    std::vector<TReplay> replays;
    try {
        bool inGroup = false;
        do {
            const TUndoEntry marker = Take(false);
            if (!marker.IsMarker())
                throw ESyntaxEditor(QString::fromLatin1(SBadUndoStackState));
            const qint64 code = marker.P2;
            if (code >= ucFirstGroupId && marker.Value == umGroupBegin) {
                inGroup = true;
                CheckKind(Take(false), ukSelection);
                CheckMarker(Take(false), umGroupBegin, code);
            } else if (code >= ucFirstGroupId && marker.Value == umGroupEnd) {
                inGroup = false;
                const TUndoEntry selection = Take(false);
                CheckMarker(Take(false), umGroupEnd, code);
                SelectQuiet(selection);
            } else if (code == ucTextChange && marker.Value == umChange) {
                const TUndoEntry before = Take(false);
                const TUndoEntry oldText = Take(false);
                const TUndoEntry newText = Take(false);
                const TUndoEntry after = Take(false);
                CheckMarker(Take(false), umChange, ucTextChange);
                CheckKind(before, ukSelection);
                CheckKind(oldText, ukText);
                CheckKind(newText, ukText);
                CheckKind(after, ukSelection);
                FUndoRecording = false;
                FUndoSuspended = true;
                FBeyondEnd = false;
                if (inGroup) {
                    // Its entries to the newest: new text, after, marker.
                    replays.push_back({std::min(before.P2, before.P3), std::max(before.P2, before.P3),
                                       log->Cursor() - 2, log->Cursor() - 1});
                    if (NextIsChange(*log, false))
                        continue;
                    FlushReplays(replays);
                } else {
                    SelectQuiet(before);
                    InsertTextMessage(newText.Text, true);
                    SelectQuiet(after);
                }
            } else if (marker.Value == umGroupBegin || marker.Value == umGroupEnd) {
                Take(false);
                Take(false);
            }
        } while (inGroup);
    } catch (const ESyntaxEditor &) {
        FlushAfterFault(replays);
        log->Clear();
        FHooks->Beep();
    }
    batch.End();
    FinishReplay(false, locked);
}

int TSyntaxEditorCore::UndoHistoryStep(TUndoStack *log, int operation, int &id)
{
    return log ? log->HistoryStep(operation, id) : uhBadOperation;
}

void TSyntaxEditorCore::UndoRedoTo(TUndoStack *log, int node)
{
    if (!log || log != GetUndoStack())
        return;
    bool found = false;
    bool redo = false;
    for (TUndoStack::TNode n = 0; n <= log->Top(); ++n) {
        if (n == node) {
            found = true;
            break;
        }
        if (n == log->Cursor())
            redo = true; // the target lies among undone entries
    }
    if (!found)
        return;
    if (log->Cursor() == TUndoStack::None && !log->Empty())
        redo = true;
    const bool painting = FPainting;
    if (painting)
        SetPainting(false);
    if (redo) {
        while (log->Cursor() != log->Top() && log->Cursor() != node)
            Redo();
    } else {
        while (log->Depth() > 0 && log->Cursor() != node)
            Undo();
        Undo();
    }
    if (painting)
        SetPainting(true);
}

// ---- rows as the edit-control messages see them --------------------------------

int TSyntaxEditorCore::LineCount() const
{
    return std::max(1, FStore->RowCount());
}

qint64 TSyntaxEditorCore::LineIndex(int row) const
{
    if (row == -1) {
        const TRowPos p = FStore->LocateOffset(FSelCaret);
        return p.Index != p.Row ? FStore->CharCount() : p.Start;
    }
    return FStore->RowStartOffset(std::clamp(row, 0, FStore->RowCount()));
}

int TSyntaxEditorCore::LineLength(qint64 offset) const
{
    const TRowPos p = FStore->LocateOffset(offset);
    if (p.Row < 0)
        return 0;
    return FStore->RowLength(p.Row) - (FStore->RowEndsInCR(p.Row) ? 1 : 0);
}

int TSyntaxEditorCore::LineFromChar(qint64 offset) const
{
    return FStore->LocateOffset(offset == -1 ? FSelCaret : offset).Index;
}

QString TSyntaxEditorCore::GetLine(int row, int size) const
{
    if (row < 0 || row >= FStore->RowCount() || size <= 0)
        return QString();
    QStringView text = FStore->RowText(row);
    if (text.back() == QChar(CR))
        text.chop(1);
    return text.left(size).toString();
}
