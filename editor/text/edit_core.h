// The editing core of the editor control, without a window: the text store, the
// selection, the one operation that replaces the selection with a text, undo
// recording, undo and redo, and the selection operations built on them.
//
// Every change goes through InsertText, which records undo and reports each
// piece through OnTextChange. Offsets are character offsets; CR is the only
// stored line end.
#pragma once

#include "editor/text/edit_core_hooks.h"
#include "editor/text/style_capture.h"
#include "editor/text/text_store.h"
#include "editor/text/undo_log.h"

#include <QString>
#include <QStringView>

#include <functional>
#include <memory>
#include <vector>

class TCustomEdStream;

// Why the next change notification fires.
enum : quint8 {
    cfSelection = 0x01,
    cfText = 0x02,
    cfDisplay = 0x04,
    cfSettings = 0x08,
    cfInsertMode = 0x20,
    cfOptions = 0x40,
    cfUserInput = 0x80,
};

// Writer formats for the text forms of the selection.
enum : int { wfStored = 0, wfCRLF = 1, wfLF = 8, wfLFCR = 16 };

// UndoBracket codes.
enum : int {
    ubTextChange = 1,
    ubGroupBegin = 2,
    ubGroupEnd = 3,
    ubRecordingOn = 6,
    ubRecordingOff = 7,
    ubEmptyLog = 8,
    ubBlanksRemoved = 9,
    ubIndentInserted = 10,
};

class TSyntaxEditorCore {
public:
    TSyntaxEditorCore();
    virtual ~TSyntaxEditorCore();
    TSyntaxEditorCore(const TSyntaxEditorCore &) = delete;
    TSyntaxEditorCore &operator=(const TSyntaxEditorCore &) = delete;

    TTextStore &Store() { return *FStore; }
    const TTextStore &Store() const { return *FStore; }
    // The hooks stay owned by the caller; none restores the do-nothing ones.
    void SetHooks(TEditCoreHooks *hooks);
    TEditCoreHooks &Hooks() { return *FHooks; }

    // Fired for each piece of a change: after a deletion with its start and minus
    // its length, after each inserted piece with its place and length, after a
    // deletion that emptied the text with 0 and 0.
    std::function<void(qint64 start, qint64 extent)> OnTextChange;

    // ---- selection
    qint64 SelAnchor() const { return FSelAnchor; }
    qint64 SelCaret() const { return FSelCaret; }
    std::pair<qint64, qint64> SelRange() const;
    // Sets the selection as the selection message does: anchor -1 selects all,
    // both ends are clamped to the text; quiet sets it without notification.
    void SetSelection(qint64 anchor, qint64 caret, bool quiet = false);
    qint64 GetSelStart() const { return SelRange().first; }
    void SetSelStart(qint64 value) { SetSelection(value, value); }
    // end - start, plus one for each CR inside when text leaves with CR LF.
    qint64 GetSelLength() const;
    void SetSelLength(qint64 value);
    QString GetSelText() const;
    // Copies at most size - 1 characters of the selected text, as GetSelText
    // gives it, and a NUL; a CR LF pair is not cut. Returns the count copied.
    qsizetype GetSelTextBuf(char16_t *buffer, qsizetype size) const;
    void SetSelText(QStringView text);
    void ReplaceSelection(QStringView text);
    void SelectAll();
    // The text's length as it leaves the control with SelLineStyle.
    qint64 GetTextLength() const;
    virtual void Clear();
    // The selection in a text form: wfStored, wfCRLF or wfLF.
    QString WriteSelection(int format) const;
    // The stored text between two offsets in a text form: wfStored, wfCRLF, wfLF or wfLFCR.
    QString WriteRange(qint64 start, qint64 end, int format) const;
    // The form SelLineStyle gives text leaving the control.
    int SentFormat() const { return FStore->SelLineStyle == lsCRLF ? wfCRLF : wfStored; }
    // The stored text, a line end as one CR.
    QString Text() const { return FStore->Text(); }

    // ---- text changes
    // Replaces the selection with text (empty: deletes it); anchor and caret end
    // up after the inserted text. Every character counts, NUL included.
    void InsertText(QStringView text);
    // Inserts the stream's characters from its position to its end at the
    // selection, in pieces, as one undo step.
    void InsertStream(TCustomEdStream &stream);
    // Replaces the whole text with rows built aside, reporting what inserting
    // the pieces (normalised lengths, in order) after the selection of all
    // would; records no undo, as a load empties the log. built gets the old rows.
    void LoadRows(TBuiltRows &built, const std::vector<qint32> &pieces);
    // One replacement of ReplaceRanges: the characters from Start to End, in the
    // text as the replacements before it left it, replaced by Text.
    struct TRangeReplacement {
        qint64 Start = 0;
        qint64 End = 0;
        const QString *Text = nullptr;
    };
    // Inside a batch, the replacements one after the other as selecting each
    // range quietly and InsertText of its text would make them: the same text,
    // rows, references, notifications and undo entries. Runs of them that stay
    // inside their rows are made together.
    void ReplaceRanges(qsizetype count, const std::function<TRangeReplacement(qsizetype)> &at);
    // InsertText with the notification steps of the insert-text message.
    void InsertTextMessage(QStringView text, bool quiet);

    // ---- batches of changes
    // Inside a batch, changes ask for no highlighting and measure no display
    // column. When the outermost batch ends, the rows it changed are coloured
    // again in one pass in row order, and the caret's columns are measured once.
    // Without rescan, the changed rows stay marked and the next scan starts at
    // the first of them.
    void BeginBatch();
    void EndBatch(bool rescan = true);
    bool InBatch() const { return FBatchDepth > 0; }
    // While the pass after a batch runs: the rows the batch changed, ascending,
    // when the changes that added or removed rows came in text order (or in
    // reverse) after the others; else null, and the pass looks
    // at every row from the first changed one to the last. Kept counts the
    // characters at the row's start whose style bytes still hold: the row had
    // them before the batch, and every change the batch made in it began after
    // them and left them in place.
    // Tail is the column from which on the row's characters and their style
    // bytes are the ones it had before the batch, in place after its last
    // change; -1 when not known.
    // Where a row was changed more than once, apart, SpanCount spans from
    // SpanFirst in BatchSpans(): the columns (from, to) of its changed
    // characters, in order; between them its characters and their style bytes
    // are the ones it had before the batch.
    struct TBatchRow {
        int Row = 0;
        int Kept = 0;
        int Tail = -1;
        int SpanFirst = 0;
        int SpanCount = 0;
    };
    const std::vector<TBatchRow> *BatchRows() const { return FBatchRowsReady ? &FBatchRows : nullptr; }
    const std::vector<std::pair<int, int>> &BatchSpans() const { return FBatchSpans; }
    // The style bytes the latest batches found, newest first, for the pass after
    // a batch to put back where the rows read as they did (TStyleCapture).
    const std::vector<std::unique_ptr<TStyleCapture>> &StyleCaptures() const { return FStyleCaptures; }
    // Forgets them: the scheme changed.
    void DropStyleCaptures();

    // ---- undo
    // The one entry point of recording. Codes 1 (phase 1 with the new text in
    // data, phase 2), 2 and 3 (phase: the group id), 6, 7, 8, and 9 and 10
    // (phase: the position, data: the characters removed or inserted there,
    // count: their number).
    void UndoBracket(int code, qint64 phase = 0, QStringView data = {}, qint64 count = 0);
    // The block shifts: text put in front of a line's first row at `at`, or count
    // characters taken from there, each recorded as its own undo entry (10, 9).
    // The selection is left to the caller, who sets it afterwards.
    void InsertAtLineStart(qint64 at, QStringView text);
    void RemoveAtLineStart(qint64 at, qint64 count);
    void UndoGroupBegin(int id);
    void UndoGroupEnd(int id);
    void Undo();
    void Redo();
    bool CanUndo() const;
    bool CanRedo() const;
    bool Modified() const;
    void SetModified(bool value);
    TUndoStack *GetUndoStack() const { return FStore->UndoLog(); }
    // Puts another log (or none) in; the one that was there goes back to the caller.
    std::unique_ptr<TUndoStack> SetUndoStack(std::unique_ptr<TUndoStack> log);
    int UndoHistoryStep(TUndoStack *log, int operation, int &id);
    void UndoRedoTo(TUndoStack *log, int node);
    bool UndoRecording() const { return FUndoRecording; }
    bool UndoSuspended() const { return FUndoSuspended; }

    // ---- rows as the edit-control messages see them
    int LineCount() const;                 // rows, at least 1
    qint64 LineIndex(int row) const;       // -1: the caret's row; past the end: CharCount
    int LineLength(qint64 offset) const;   // the row holding offset, less its CR
    int LineFromChar(qint64 offset) const; // -1: the caret
    QString GetLine(int row, int size) const;

    // ---- state other parts set
    // The caret stands beyond the end of its row, at a display column.
    void SetBeyondEnd(bool beyond, int caretColumn);
    bool BeyondEnd() const { return FBeyondEnd; }
    int CaretColumn() const { return FCaretColumn; }
    // Measured when first asked for after the caret moved.
    int TrackedColumn();
    // On only while a load is under way: text goes after the last row.
    bool AppendMode = false;
    bool FullRepaint = false;
    TRowAnchor RescanStart;
    // How many characters at the start of RescanStart's row every change since
    // the last scan left as they were; 0 when not known (a change made some other
    // way, or the start set by hand).
    int RescanKeptColumn() const
    {
        return FRescanKept.Row == RescanStart.Row && FRescanKept.Version == FStore->Version() ? FRescanKept.Column : 0;
    }
    quint8 ChangeFlags = 0;
    bool Painting() const { return FPainting; }
    void SetPainting(bool on);
    bool UpdateLock() const { return FUpdateLock; }
    void SetUpdateLock(bool lock, bool quiet = false);
    // Runs the change notification unless painting is held back.
    virtual void Changed();

private:
    // The rows from first to last built anew in place of removed rows.
    void NoteBatchRows(int first, int last, int removed);
    // Follows a change of the row count, which the rows from first to last
    // built anew in place of removed rows made, in the changes noted, and keeps
    // those of the change before; false when they cannot follow it.
    bool ShiftBatchChanges(int first, int last, int removed);
    void KeepBatchRecent();
    // Word wrap at a batch's end of the lines its changes left unwrapped.
    void RewrapBatchLines();
    // After a change, the lines holding the rows from first to last.
    void RewrapChanged(int first, int last);
    // A change that left its row in place (column and styled as TInRowPlace has them).
    void NoteBatchChange(const TInRowPlace &place);
    // A change the store made: removed characters taken out and added put in.
    void NoteBatchEdit(const TStoreEdit &edit, int removed, int added);
    // The highlighting request of a change, held back inside a batch.
    void RequestHighlighting();
    void DeleteRange(qint64 start, qint64 end);
    void InsertAtAnchor(QStringView text);
    void PlacePiece(const char16_t *text, qsizetype count);
    int DisplayColumnOf(qint64 offset);
    void FailTransaction();
    // ReplaceRanges' run made together: what the edits one by one would have
    // reported and recorded, in their order.
    void FinishInRowRun(const TRangeReplacement *run, const QString *old, const TInRowPlace *places, int made);
    // Undo and redo: replays of changes of one group gathered, made as one run.
    // The text and the selection stay in the log, which the replays leave as it
    // is, and are named by their nodes.
    struct TReplay {
        qint64 Start;
        qint64 End;
        TUndoStack::TNode Text;
        TUndoStack::TNode Selection;
    };
    void FlushReplays(std::vector<TReplay> &replays);
    void FlushAfterFault(std::vector<TReplay> &replays);
    void FinishReplay(bool rescan, bool locked);
    void SelectQuiet(const TUndoEntry &selection);
    TUndoEntry Take(bool back);

    std::unique_ptr<TTextStore> FStore;
    TEditCoreHooks FNoHooks;
    TEditCoreHooks *FHooks = &FNoHooks;

    qint64 FSelAnchor = 0;
    qint64 FSelCaret = 0;
    bool FBeyondEnd = false;
    int FCaretColumn = 0;
    int FTrackedColumn = 0;
    bool FPainting = true;
    bool FUpdateLock = false;

    int FBatchDepth = 0;
    // The rows a batch changed, from first to last.
    TRowAnchor FBatchFirst;
    TRowAnchor FBatchLast;
    // Inside a batch (a replace-all, an undo, a redo) the store flags only the
    // rows the changes edit, and the batch's end paints the view whole, so that
    // the scan after it meets one run of flagged rows per changed span.
    bool FEditedRowsOnly = false;
    bool FBatchPaintsWhole = false;
    // With word wrap on, the changes a batch makes together leave their lines to
    // be wrapped once at its end, not once a change: a change of a long line
    // would re-cut the whole line each time.
    bool FBatchWrapsAtEnd = false;
    bool FBatchRewrapPending = false;
    // The rows each change of the batch noted, in the order of the changes, kept
    // while the batch began with no scan pending, without word wrap, and every
    // change of the row count came where the list can follow it: after the rows
    // noted before the last change (going forwards) or before them all (going
    // backwards), whose numbers then move together, FBatchShift counting how
    // far; the last change's rows move one by one. Its end makes them the rows
    // list, one entry a row.
    std::vector<TInRowPlace> FBatchChanges;
    std::vector<TInRowPlace> FBatchRecent;
    std::vector<TBatchRow> FBatchRows;
    std::vector<std::pair<int, int>> FBatchSpans;
    void AddBatchSpan(TBatchRow &row, const TInRowPlace &change);
    void CloseBatchSpans(TBatchRow &row, bool hold);
    bool FBatchRowsHold = false;
    bool FBatchRowsReady = false;
    // The row count as the last change noted left it.
    int FBatchRowCount = 0;
    int FBatchShift = 0;
    // The least and the greatest row in FBatchChanges, as the rows stand.
    int FBatchMin = 0;
    int FBatchMax = -1;
    // The style bytes of the rows the running batch and its colouring changed,
    // as they found them; and those of the latest batches, newest first, which
    // a batch that brings their text back (an undo, a redo) puts back rather
    // than colour the rows again. All of them together stay within the size of
    // the text's own style bytes.
    TStyleChunkPool FStyleChunks;
    std::unique_ptr<TStyleCapture> FStyleCapture;
    std::vector<std::unique_ptr<TStyleCapture>> FStyleCaptures;
    static constexpr size_t kStyleCaptures = 4;
    void BeginStyleCapture();
    void EndStyleCapture();
    // The bytes all captures together may take: those of the text's own style bytes.
    size_t styleCaptureBudget() const;
    // What RescanKeptColumn answers from: the row and column the changes since
    // the last scan left in place before them, good while the text is at Version.
    struct TRescanKept {
        int Row = -1;
        int Column = 0;
        quint64 Version = 0;
    } FRescanKept;
    // After a change of the text at row, column (its characters before column
    // unchanged) that moved the text from version `before`: the start row of the
    // next scan and what it kept.
    void NoteRescanChange(int row, int column, quint64 before);
    bool FTrackedStale = false;
    // Where the caret stood after the batch's last insertion, -1 for none.
    qint64 FCaretColumnAt = -1;

    bool FUndoRecording = false;
    bool FUndoSuspended = false;
    struct TOpenChange {
        bool Open = false;
        int Code = 0;
        qint64 Anchor = 0;
        qint64 Caret = 0;
        QString OldText;
        QString NewText;
    } FChange;

    std::vector<char16_t> FPiece;  // one normalised piece
    std::vector<TRangeReplacement> FRun;
    std::vector<TTextStore::TInRowEdit> FRunEdits;
    std::vector<QString> FRunOld;
    std::vector<TInRowPlace> FRunPlaces;
    bool ReplaceAcrossRows(const TRangeReplacement &r, int visible, bool record);
    std::vector<char16_t> FStreamBuffer;
};

// A batch of changes for the length of a scope. Left by an exception, it ends
// without the re-colouring pass, whose rows stay marked for the next scan.
class TEditBatchScope {
public:
    explicit TEditBatchScope(TSyntaxEditorCore &core) : FCore(core) { FCore.BeginBatch(); }
    ~TEditBatchScope()
    {
        if (!FEnded)
            FCore.EndBatch(false);
    }
    // Ends the batch here, so that what its end raises reaches the caller.
    void End()
    {
        FEnded = true;
        FCore.EndBatch();
    }
    TEditBatchScope(const TEditBatchScope &) = delete;
    TEditBatchScope &operator=(const TEditBatchScope &) = delete;

private:
    TSyntaxEditorCore &FCore;
    bool FEnded = false;
};

// Opens an undo group and closes it on every path out.
class TUndoGroupScope {
public:
    TUndoGroupScope(TSyntaxEditorCore &core, int id) : FCore(core), FId(id) { FCore.UndoGroupBegin(FId); }
    ~TUndoGroupScope() { FCore.UndoGroupEnd(FId); }
    TUndoGroupScope(const TUndoGroupScope &) = delete;
    TUndoGroupScope &operator=(const TUndoGroupScope &) = delete;

private:
    TSyntaxEditorCore &FCore;
    int FId;
};
