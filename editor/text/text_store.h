// The text of an editor control with what moves with it: its rows and counts,
// the undo log, and the per-text settings. Offsets count characters from 0, a
// CR (the only stored line end) counting one; rows are 0-based indexes.
//
// The two row-level primitives, deleting a range and placing one normalised
// piece, are the only ways the rows change shape. Neither records undo: the edit
// core above them does.
#pragma once

#include "editor/text/row_blocks.h"

#include <QString>
#include <QStringView>
#include <QtGlobal>

#include <array>
#include <memory>
#include <vector>

class TUndoStack;
class TSyntaxEditorCore;

// A row holds at most this many characters, its line end included.
constexpr int MaxRowLength = 2047;
static_assert(MaxRowLength <= kRecordLengthLimit);

// The rows of a whole new text built aside, with the counts the store keeps.
struct TBuiltRows {
    std::unique_ptr<TRowBlocks> Rows = std::make_unique<TRowBlocks>();
    std::array<int, MaxRowLength + 1> LengthCount{};
    int LengthMax = 0;
    qint64 LineEnds = 0;
};

// The line end that text leaving the control carries.
enum TSelLineStyle : quint8 { lsCRLF = 0, lsLF = 1 };

// A row lookup: the row (-1 for none), the index reported for the offset, and
// the row's start offset.
struct TRowPos {
    int Row = -1;
    int Index = 0;
    qint64 Start = 0;
};

// A row reference that follows edits: rows inserted before it move it down,
// rows removed before it move it up. When its own row is removed it either
// takes the first row put in its place (or the next row), or becomes none.
class TRowAnchor {
public:
    enum TPolicy { apFollow, apDrop };
    explicit TRowAnchor(TPolicy policy = apFollow) : Policy(policy) {}
    int Row = -1;
    TPolicy Policy;
};

// What a primitive did to the rows.
struct TStoreEdit {
    int FirstRow = -1;        // the first row built anew, -1 for none
    int LastRow = -1;         // the last row built anew
    int RemovedRows = 0;      // rows taken out (those rebuilt included)
    bool InPlace = false;     // one character went into its row in place
    bool Emptied = false;     // the deletion removed every row
    bool SpannedRows = false; // the deleted range reached into a second row
    // A change inside FirstRow that left it in place: its characters before this
    // column stay where they were, with their style bytes; 0 for a row cut anew.
    int KeptColumn = 0;
    // FirstRow had style bytes that held (no scan was asked for at it) before the change.
    bool KeptStyled = false;
};

// Where an edit made inside a row lies: its row, the column it begins at in the
// row as the edits before left it (the characters before stay in place with
// their style bytes), and whether the row's style bytes held before.
struct TInRowPlace {
    int Row = -1;
    int Column = 0;
    bool Styled = false;
    // The characters the edit took out there and put in; Removed is -1 for a
    // row built anew, whose characters all count as new.
    int Removed = -1;
    int Added = 0;
};

// The per-text objects that follow edits but belong to later parts of the
// component (named bookmarks, text tracks, breakpoints). This base follows
// nothing.
class TTextAnnotations {
public:
    virtual ~TTextAnnotations() = default;
    virtual void TextDeleted(qint64 from, qint64 to) { Q_UNUSED(from); Q_UNUSED(to); }
    virtual void TextInserted(qint64 at, qint64 count) { Q_UNUSED(at); Q_UNUSED(count); }
    virtual void TextEmptied() {}
    // extent characters inserted at start, or removed there when negative.
    virtual void AdjustBreakpoints(qint64 start, qint64 extent) { Q_UNUSED(start); Q_UNUSED(extent); }
    // Whether following an edit looks at the rows, so that edits must be made
    // one at a time around the calls.
    virtual bool ReadsRows() { return false; }
};

struct TStoreMemory {
    TRowBlocksMemory Rows;
    size_t OtherBytes = 0; // counts per row length, scratch buffers
    size_t Total() const
    {
        return Rows.TextBytes + Rows.StyleBytes + Rows.RowBytes + Rows.IndexBytes + Rows.MarkBytes
               + OtherBytes;
    }
};

class TTextStore {
public:
    TTextStore();
    ~TTextStore();
    TTextStore(const TTextStore &) = delete;
    TTextStore &operator=(const TTextStore &) = delete;

    // ---- counts
    int RowCount() const { return FRows.RowCount(); }
    qint64 CharCount() const { return FRows.CharCount(); }
    // The longest row: 1 for a new store; an edit that makes a longer row raises
    // it, one that changes or removes a row at least as long recounts it.
    int LongestRow() const { return FLongestRow; }
    void SetLongestRow(int value) { FLongestRow = value; }
    // The greatest row length now (0 without rows), without a walk over the rows.
    int ComputeLongestRow() const;
    // The number of CRs in the text.
    qint64 LineEndCount() const { return FLineEnds; }
    quint64 Version() const { return FRows.Version(); }

    // ---- rows
    const TRowBlocks &Rows() const { return FRows; }
    qint64 RowStartOffset(int row) const;
    // The row holding offset. At the end of the text the last row, reported with
    // the index after it when it ends in CR; without rows none, index and start 0.
    TRowPos LocateOffset(qint64 offset) const;
    TRowPos NodeAtOffset(qint64 offset) const { return LocateOffset(offset); }
    // The row with that index, or the last row when there are fewer; Index is the
    // index reached.
    TRowPos RowAt(int index) const;
    int RowLength(int row) const { return FRows.RowLength(row); }
    QStringView RowText(int row) const { return FRows.RowText(row); }
    bool RowEndsInCR(int row) const { return FRows.RowEndsInCR(row); }
    quint16 RowFlags(int row) const { return FRows.RowFlags(row); }
    void SetRowFlags(int row, quint16 flags) { FRows.SetRowFlags(row, flags); }
    quint16 RowBookmarkBits(int row) const { return FRows.Record(row).BookmarkBits; }
    void SetRowBookmarkBits(int row, quint16 bits) { FRows.SetRowBookmarkBits(row, bits); }
    const quint8 *RowStyles(int row) const { return FRows.RowStyles(row); }
    const quint8 *KeptRowStyles(int row) const { return FRows.KeptRowStyles(row); }
    void SetRowStyles(int row, const quint8 *bytes) { FRows.SetRowStyles(row, bytes); }
    void DropRowStyles(int row) { FRows.DropRowStyles(row); }
    void ClearEndStates() { FRows.ClearEndStates(); }
    void SetRowEndState(int row, quint16 state) { FRows.SetRowEndState(row, state); }
    // See TRowBlocks::SetCapture.
    void SetStyleCapture(TStyleCapture *capture) { FRows.SetCapture(capture); }
    // Rows in order for a scan that rewrites their styles and flags; see TRowWalker.
    TRowBlocks::TRowWalker WalkRows(int row) { return FRows.WalkRows(row); }
    TLineMarks *RowMarks(int row) { return FRows.RowMarks(row); }
    void SetRowMarks(int row, std::unique_ptr<TLineMarks> marks) { FRows.SetRowMarks(row, std::move(marks)); }

    QString Text() const { return FRows.Text(0, CharCount()); }
    QString Text(qint64 start, qint64 end) const { return FRows.Text(start, end); }

    // ---- primitives
    // For a batch whose rows are scanned and painted whole once it ends: the
    // primitives flag only the rows they edit, not the view's rows after them.
    static constexpr int EditedRowsOnly = -1000;
    // Deletes the characters from start to end. The rows the range touches are
    // replaced by one row of what is left of them (flags repaint, rescan and
    // spelling, plus TAB when it holds one; the first row's bookmark bits; the
    // first row's marks when some of its characters stay). A row that would pass
    // the row cap is broken there into continuation rows.
    TStoreEdit DeleteRange(qint64 start, qint64 end);
    // Places count normalised characters at offset at. One character other than
    // CR inside a row goes in place; otherwise the row and the characters are cut
    // anew into rows that end at a CR or after MaxRowLength characters, the first
    // keeping the row's bookmark bits and marks, the others marked as
    // continuations where the row before does not end in CR. The rescan flag is
    // set on visibleRows + 2 rows from the first new one; with EditedRowsOnly on
    // the new rows alone.
    TStoreEdit PlacePiece(qint64 at, const char16_t *text, qsizetype count, int visibleRows = 1);
    // Edits one after the other, as DeleteRange then PlacePiece of each would
    // leave the rows, the counts and the references, made together in one pass
    // for as long as each stays inside its row: its Remove characters at Start
    // leave a character of the row after them, its Count characters hold no line
    // end, the row keeps within the cap and has no marks, and the edits lie in
    // the block of the first one, running forwards or backwards through the text
    // without overlapping. Offsets count in the text as the edits before left it.
    // Returns how many it made (none when the first cannot be made so); old gets
    // the characters each removed and places where each lies, when given.
    struct TInRowEdit {
        qint64 Start = 0;
        int Remove = 0;
        const char16_t *Text = nullptr;
        int Count = 0;
    };
    // With EditedRowsOnly for visibleRows the rescan flags stay on the edited rows.
    int EditInRows(const TInRowEdit *edits, int count, int visibleRows, QString *old, TInRowPlace *places);
    // Removes the row first and every row after it.
    void FreeRows(int first);
    // Replaces every row with rows built aside, as deleting the whole text and
    // placing the new one would leave them; built gets the old rows back.
    void AdoptRows(TBuiltRows &built);
    // Cuts the count rows from first anew at the lengths of the records, which
    // must add up to theirs: the characters stay, the rows take the records' bits
    // and flags, the marks given and, when styles is given, one style byte per
    // character from it.
    void RecutRows(int first, int count, const TRowRecord *records, int newCount, TNewRowMarks *marks,
                   const quint8 *styles);

    // ---- references that follow the rows
    void AddAnchor(TRowAnchor *anchor);
    void RemoveAnchor(TRowAnchor *anchor);
    // The row shown at the top of the view, or none when it must be looked up again.
    TRowAnchor TopRowCache{TRowAnchor::apDrop};

    // ---- what moves with the text
    TUndoStack *UndoLog() const { return FUndoLog.get(); }
    // Puts another log (or none) in; the previous one goes back to the caller.
    std::unique_ptr<TUndoStack> SetUndoLog(std::unique_ptr<TUndoStack> log);

    TTextAnnotations &Annotations() { return *FAnnotations; }
    void SetAnnotations(std::unique_ptr<TTextAnnotations> annotations);
    void AdjustBreakpoints(qint64 start, qint64 extent) { FAnnotations->AdjustBreakpoints(start, extent); }

    TSelLineStyle SelLineStyle = lsCRLF;
    // Rows built by the primitives wait for the spelling check; off, no row does.
    bool SpellMarking = true;
    quint16 NewRowFlags() const
    {
        return quint16(rfRepaint | rfRescan | (SpellMarking ? rfSpellPending : 0));
    }
    void SetBookmarkColumn(int index, quint16 column);
    quint16 GetBookmarkColumn(int index) const;

    // The controls attached to the store; the one that creates it adds itself.
    void AttachControl(TSyntaxEditorCore *control);
    const std::vector<TSyntaxEditorCore *> &Controls() const { return FControls; }

    TStoreMemory Memory() const;
    // Checks the row structure and the counts; for tests.
    bool CheckConsistency() const;

private:
    // cutAfter: where a row over the cap is to break instead of at the cap, when
    // both parts fit; -1 for the cap.
    TStoreEdit PutRows(int first, int count, quint16 firstBits, std::unique_ptr<TLineMarks> marks,
                       bool joinNext, qsizetype cutAfter = -1);
    // A piece without CR that fits its row: into the row where it stands.
    TStoreEdit PlaceInRow(int row, int pos, const char16_t *text, qsizetype count);
    // Otherwise the row and the piece are cut anew into rows.
    TStoreEdit PlaceCut(int row, int pos, const char16_t *text, qsizetype count);
    void ReplaceRows(int first, int count, const char16_t *text, const TRowRecord *records,
                     int newCount, TNewRowMarks *marks);
    void CountRemoved(int length);
    void CountAdded(int length);

    TRowBlocks FRows;
    int FLongestRow = 1;
    bool FRecountLongest = false;
    // Rows per length, for the longest row without a walk; lengths up to MaxRowLength.
    std::array<int, MaxRowLength + 1> FLengthCount{};
    int FLengthMax = 0;
    qint64 FLineEnds = 0;

    std::unique_ptr<TUndoStack> FUndoLog;
    std::unique_ptr<TTextAnnotations> FAnnotations;
    std::vector<TRowAnchor *> FAnchors;
    std::vector<TSyntaxEditorCore *> FControls;
    std::array<quint16, 10> FBookmarkColumns{};

    std::vector<char16_t> FScratch;
    std::vector<TRowRecord> FScratchRows;
    std::vector<TRowBlocks::TRowSplice> FSplices;
    struct TEditedRow {
        int Row;
        bool Replaced; // its flags were set anew rather than added to
        bool Cut;      // counts as cut anew: rescan flags follow, dropping references go
    };
    std::vector<TEditedRow> FEditedRows;
    // Whether a row's style bytes hold for a change about to be made in it.
    bool StylesHold(int row) const;
};
