// The control's 48 editor commands: caret moves, deletions, the clipboard, block
// indent, bookmarks, undo and scrolling, as the key map selects them.
#include "editor/scheme/editor_commands.h"
#include "editor/control/syntax_editor.h"
#include "editor/text/syntax_editor_error.h"
#include "platform/message_dlg.h"

#include <algorithm>

namespace {

// The widest column a caret may stand at beyond the end of its row.
constexpr int MaxVirtualColumn = 2047;

constexpr quint8 cfEdit = cfUserInput | cfText | cfSelection;

// Pairs BeginUpdate with EndUpdate on every way out of a scope, exceptions included. It cannot be
// copied, since each copy would call EndUpdate once more.
class TLinesUpdate {
public:
    explicit TLinesUpdate(TSyntaxEditorStrings &lines) : FLines(lines) { FLines.BeginUpdate(); }
    ~TLinesUpdate() { FLines.EndUpdate(); }
    TLinesUpdate(const TLinesUpdate &) = delete;
    TLinesUpdate &operator=(const TLinesUpdate &) = delete;

private:
    TSyntaxEditorStrings &FLines;
};

// Lists the commands that ExecuteCommand drops outright in a read-only control. caDELPREVWORD and
// caDELNEXTWORD are left out on purpose: there they still extend the selection.
bool ReadOnlyBlocks(int command)
{
    switch (command) {
    case caCUT:
    case caPASTE:
    case caDELETE:
    case caBACKSPACE:
    case caBLOCKIND:
    case caBLOCKUND:
    case caDELETELINE:
    case caUNDO:
    case caREDO:
        return true;
    default:
        return false;
    }
}

} // namespace

// An offset outside the text gives a null QChar, so callers may ask for the position just past the
// end.
QChar TCustomSyntaxEditor::CharAt(qint64 offset) const
{
    const TTextStore &store = FCore->Store();
    if (offset < 0 || offset >= store.CharCount())
        return QChar();
    // RowText is indexed from the row's own start: offset 125 in a row that starts at 120 is its
    // character 5.
    const TRowPos pos = store.LocateOffset(offset);
    return store.RowText(pos.Row)[qsizetype(offset - pos.Start)];
}

// With letters as word characters, "foo bar" gives 4 from caret 7 or 5, and 0 from caret 4,
// because a caret already at the start of a word goes on to the word before it.
qint64 TCustomSyntaxEditor::WordLeftOffset(qint64 caret)
{
    const qint64 size = FCore->Store().CharCount();
    qint64 p = std::clamp<qint64>(caret, 0, size);
    if (p == 0)
        return 0;
    // The range test comes first, so p at the end of the text and p - 1 below zero both count as
    // outside a word.
    const auto inWord = [&](qint64 at) { return at >= 0 && at < size && CharIsInWord(CharAt(at)); };
    // The start of the run of in-word characters that ends at p; a character that
    // cannot start a word is left out.
    const auto runStart = [&](qint64 q) {
        while (q > 0 && inWord(q - 1))
            --q;
        // At most one character is dropped, and q < p keeps the result from passing the place
        // where the search began.
        if (q < size && !CharStartsWord(CharAt(q)) && q < p)
            ++q;
        return q;
    };
    // Both neighbours are word characters, so the caret stands inside a word and that word's own
    // start is the target.
    if (inWord(p) && inWord(p - 1))
        return runStart(p);
    // Back over what is no word, then over the word before it.
    qint64 q = p;
    while (q > 0 && !inWord(q - 1))
        --q;
    if (q == 0)
        return 0; // no word before the caret
    return runStart(q);
}

// Passes the rest of the current word and then the gap after it, so the result is the start of the
// next word or the end of the text. In "foo bar" both caret 0 and caret 3 give 4.
qint64 TCustomSyntaxEditor::WordRightOffset(qint64 caret)
{
    const qint64 size = FCore->Store().CharCount();
    qint64 p = std::clamp<qint64>(caret, 0, size);
    // This step also passes a character that may start a word without counting as one inside it.
    if (p < size && CharStartsWord(CharAt(p)))
        ++p;
    while (p < size && CharIsInWord(CharAt(p)))
        ++p;
    while (p < size && !CharIsInWord(CharAt(p)))
        ++p;
    return p;
}

// The common end of the caret moves. The caller takes startRow, startInWord and startRowLength
// before the move, so that they can be compared here with the state after it. Without extend both
// ends of the selection go to caret, which drops any old selection.
void TCustomSyntaxEditor::FinishMove(qint64 anchor, qint64 caret, bool extend, int startRow, bool startInWord,
                                     int startRowLength)
{
    TTextStore &store = FCore->Store();
    ScrollCaretIntoView(caret);
    FCore->ChangeFlags |= cfSelection;
    // A row left with its spelling unchecked is checked now.
    if (startRow >= 0 && startRow < store.RowCount() && (store.RowFlags(startRow) & rfSpellPending)) {
        // Spelling is rechecked once the caret has left the row, has left the word it was in, or
        // the row's length has changed; while a word is still being passed through, the check
        // waits. The highlighting is updated in either case.
        const TRowPos now = LocateOffset(caret);
        const bool afterWord = caret > 0 && CharIsInWord(CharAt(caret - 1));
        if (now.Row != startRow || (startInWord && !afterWord) || store.RowLength(startRow) != startRowLength)
            SpellingRecheck();
        UpdateHighlighting(startRow);
    }
    SetSelection(extend ? anchor : caret, caret);
}

// Moves the caret by one row. The target column comes from one of three sources: the exact column
// in virtual space, the kept column when tracking, or otherwise the caret's column or its x
// position. The results of SetBeyondEnd and FKeptColumn must be in place before FinishMove sets
// the selection.
void TCustomSyntaxEditor::VerticalMove(int command, bool extend)
{
    TTextStore &store = FCore->Store();
    const qint64 anchor = FCore->SelAnchor();
    const qint64 caret = FCore->SelCaret();
    const TRowPos pos = LocateOffset(caret);
    if (pos.Row < 0)
        return;
    const int count = store.RowCount();
    const bool up = command == caUP;
    // On the empty line after a final CR, Index no longer matches Row.
    const bool onEmptyLast = pos.Index != pos.Row;
    const bool inWord = caret > 0 && CharIsInWord(CharAt(caret - 1));
    const int startLength = store.RowLength(pos.Row);
    const bool virtualMode = VirtualSpaceAllowed();

    if (up && onEmptyLast) {
        FCore->SetBeyondEnd(false, 0);
        FKeptColumn = -1;
        FinishMove(anchor, pos.Start, extend, pos.Row, inWord, startLength);
        return;
    }
    if (onEmptyLast || (up && pos.Row == 0))
        return;
    // Below the last row there is a place to go just when that row ends in a CR: the empty line
    // after it, at offset CharCount.
    if (!up && pos.Row == count - 1) {
        if (!store.RowEndsInCR(pos.Row))
            return;
        FCore->SetBeyondEnd(false, 0);
        FKeptColumn = -1;
        FinishMove(anchor, store.CharCount(), extend, pos.Row, inWord, startLength);
        return;
    }
    const int target = up ? pos.Row - 1 : pos.Row + 1;
    const qint64 targetStart = store.RowStartOffset(target);
    const TDisplayRowRef ref = TDisplayRowRef::FromStore(store, target);
    // Beyond the end of a row the offset still names the end of its text, so the true column has
    // to come from the core.
    const int caretColumn =
        FCore->BeyondEnd() ? FCore->CaretColumn() : CharToColumn(pos.Row, int(caret - pos.Start));
    const bool columnTrack = (FSettings->Options & smoColumnTrack) != 0;
    const bool track = columnTrack && !extend && !virtualMode;
    // The kept column is taken anew when the caret is not where the last vertical move left it.
    // Going down from column 20 through a row of 5 characters puts the caret at 5, but FKeptColumn
    // stays 20, and the next long row gets the caret back at 20.
    if (track && (FKeptOffset != caret || FKeptColumn < 0))
        FKeptColumn = caretColumn;

    qint64 offset = targetStart;
    if (virtualMode) {
        if (RowReachesColumn(caretColumn, target)) {
            offset = targetStart + TDisplayMetrics::ColumnToChar(caretColumn, &ref, *FSettings);
            FCore->SetBeyondEnd(false, caretColumn);
        } else {
            // The CR is not part of the text a caret can follow. A row of length 6 that ends in a
            // CR puts the offset 5 past its start, while the column stays at, say, 12.
            const int text = store.RowLength(target) - (store.RowEndsInCR(target) ? 1 : 0);
            offset = targetStart + text;
            FCore->SetBeyondEnd(true, caretColumn);
        }
    } else {
        int column = caretColumn;
        if (track) {
            column = FKeptColumn;
        } else if (!(columnTrack && FMetrics.FixedPitch)) {
            // Without a fixed pitch equal columns need not lie under each other, so the column is
            // looked up from the x position. A negative x leaves the caret's own column in use.
            const int x = ColumnToX(caretColumn, pos.Row);
            if (x >= 0)
                column = XToColumn(x, target);
        }
        offset = targetStart + TDisplayMetrics::ColumnToChar(column, &ref, *FSettings);
        FCore->SetBeyondEnd(false, CharToColumn(target, int(offset - targetStart)));
    }
    if (!track)
        FKeptColumn = -1;
    FinishMove(anchor, offset, extend, pos.Row, inWord, startLength);
    // Read back after FinishMove, so the next move compares against the offset the core really
    // holds.
    FKeptOffset = FCore->SelCaret();
}

// Moves the caret and the top row by one page. Without virtual space the caret keeps its column
// just when tracking is on; otherwise it goes to the start of the target row.
void TCustomSyntaxEditor::PageMove(int command, bool extend)
{
    TTextStore &store = FCore->Store();
    const qint64 anchor = FCore->SelAnchor();
    const qint64 caret = FCore->SelCaret();
    const TRowPos pos = LocateOffset(caret);
    if (pos.Row < 0)
        return;
    const int count = store.RowCount();
    const bool up = command == caPAGEUP;
    const int row = pos.Index; // the empty line after a final CR counts as a row
    if (up ? row <= 0 : row >= count - 1)
        return;
    const bool inWord = caret > 0 && CharIsInWord(CharAt(caret - 1));
    const int startLength = store.RowLength(pos.Row);
    // At least one row, so the command still moves when the view is lower than a row.
    const int page = std::max(1, VisibleRows());
    const bool virtualMode = VirtualSpaceAllowed();
    const bool onRow = pos.Index == pos.Row;
    const int caretColumn = FCore->BeyondEnd() ? FCore->CaretColumn()
                                               : (onRow ? CharToColumn(pos.Row, int(caret - pos.Start)) : 0);
    const bool track = (FSettings->Options & smoColumnTrack) && !extend && !virtualMode;
    if (track && (FKeptOffset != caret || FKeptColumn < 0))
        FKeptColumn = caretColumn;

    // From row 3 a page of 20 up stops at row 0. From row 95 of 100 a page down gives 115, which
    // is past the last row and so becomes the end of the text.
    const int target = up ? std::max(0, row - page) : row + page;
    qint64 offset = 0;
    if (!up && target >= count) {
        offset = store.CharCount();
        FCore->SetBeyondEnd(false, DisplayColumnAt(offset));
    } else {
        const qint64 targetStart = store.RowStartOffset(target);
        const TDisplayRowRef ref = TDisplayRowRef::FromStore(store, target);
        offset = targetStart;
        if (virtualMode) {
            if (RowReachesColumn(caretColumn, target)) {
                offset = targetStart + TDisplayMetrics::ColumnToChar(caretColumn, &ref, *FSettings);
                FCore->SetBeyondEnd(false, caretColumn);
            } else {
                offset = targetStart + store.RowLength(target) - (store.RowEndsInCR(target) ? 1 : 0);
                FCore->SetBeyondEnd(true, caretColumn);
            }
        } else {
            if (track)
                offset = targetStart + TDisplayMetrics::ColumnToChar(FKeptColumn, &ref, *FSettings);
            FCore->SetBeyondEnd(false, CharToColumn(target, int(offset - targetStart)));
        }
    }
    if (!track)
        FKeptColumn = -1;
    // The view moves first, so that the scrolling in FinishMove starts from the new top row.
    SetTopRow(up ? FTopRow - page : FTopRow + page, true);
    FinishMove(anchor, offset, extend, pos.Row, inWord, startLength);
    FKeptOffset = FCore->SelCaret();
}

// Deletes the selection if there is one, or else selects one character before or after the caret
// and deletes that. The caller sets fill for a caret that stands beyond the end of its row.
void TCustomSyntaxEditor::DeleteCharacter(bool before, bool fill)
{
    // Nothing to delete: no group either, so no empty undo step is left behind.
    if (!fill && FCore->SelAnchor() == FCore->SelCaret()
        && (before ? FCore->SelCaret() == 0 : FCore->SelCaret() >= FCore->Store().CharCount()))
        return;
    TUndoGroupScope group(*FCore, ugDelete);
    // Beyond the end of its row the caret's blanks go in first, so the next row
    // joins at the caret.
    if (fill)
        FCore->InsertText(u"");
    const auto [start, end] = FCore->SelRange();
    const qint64 caret = FCore->SelCaret();
    // The ends of the text are tested again because fill skips the test at the top.
    if (start == end) {
        if (before ? caret == 0 : caret >= FCore->Store().CharCount())
            return;
        if (before)
            FCore->SetSelection(caret - 1, caret, true);
        else
            FCore->SetSelection(caret, caret + 1, true);
    }
    // Read after the selection may have grown: with the caret at 10, Backspace selects 9 to 10 and
    // from is 9, while Delete selects 10 to 11 and from is 10.
    const qint64 from = FCore->SelRange().first;
    FCore->SetBeyondEnd(false, DisplayColumnAt(from));
    FCore->ChangeFlags |= cfEdit;
    ScrollCaretIntoView(from);
    FKeptColumn = -1;
    FCore->InsertTextMessage(u"", false);
    // The column is worked out again from the caret as the deletion has left it.
    FCore->SetBeyondEnd(false, DisplayColumnAt(FCore->SelCaret()));
}

// Runs one command, with the caret's row, offsets and word state read once before the switch. Code
// that edits or moves and then needs positions must read them again, as the block indent does; a
// nested call reads its own.
void TCustomSyntaxEditor::ExecuteCommand(int command, int value, bool extend)
{
    Q_UNUSED(value);
    if (command < 0 || command >= EditorCommandCount)
        return;
    if (ReadOnly && ReadOnlyBlocks(command))
        return;
    TTextStore &store = FCore->Store();
    const qint64 anchor = FCore->SelAnchor();
    const qint64 caret = FCore->SelCaret();
    const TRowPos pos = LocateOffset(caret);
    const bool onRow = pos.Row >= 0 && pos.Index == pos.Row;
    const int rowLength = pos.Row >= 0 ? store.RowLength(pos.Row) : 0;
    const bool inWord = caret > 0 && CharIsInWord(CharAt(caret - 1));
    const bool virtualMode = VirtualSpaceAllowed();
    const auto finish = [&](qint64 to) { FinishMove(anchor, to, extend, pos.Row, inWord, rowLength); };
    // The end of the row's text: before its CR, or the end of the text.
    const qint64 rowTextEnd = pos.Row < 0 ? 0 : pos.Start + rowLength - (store.RowEndsInCR(pos.Row) ? 1 : 0);
    // Any other command ends a run of vertical moves, so its column is forgotten.
    if (command != caUP && command != caDOWN && command != caPAGEUP && command != caPAGEDOWN)
        FKeptColumn = -1;

    switch (command) {
    case caLEFT: {
        if (virtualMode) {
            // Here the column shrinks while the offset stays at the end of the row's text. With
            // text up to column 5, a caret at 7 goes to 6 and is still beyond the end; from 6 it
            // goes to 5 and is back on the text.
            if (FCore->BeyondEnd()) {
                const int column = FCore->CaretColumn() - 1;
                const int endColumn = onRow ? CharToColumn(pos.Row, int(rowTextEnd - pos.Start)) : 0;
                FCore->SetBeyondEnd(column > endColumn, column);
                finish(rowTextEnd);
                return;
            }
            // In virtual space column 0 is a stop; the caret does not wrap to the row above.
            if (DisplayColumnAt(caret) == 0)
                return;
        }
        const qint64 to = std::max<qint64>(0, caret - 1);
        FCore->SetBeyondEnd(false, DisplayColumnAt(to));
        finish(to);
        return;
    }
    case caRIGHT: {
        if (virtualMode) {
            if (FCore->BeyondEnd()) {
                FCore->SetBeyondEnd(true, std::min(MaxVirtualColumn, FCore->CaretColumn() + 1));
                finish(caret);
                return;
            }
            // At the end of the text of a row the offset stays put and the column grows, so in
            // virtual space the caret does not run on into the next row.
            if (pos.Row < 0 || !onRow || caret >= rowTextEnd) {
                const int endColumn = onRow ? CharToColumn(pos.Row, int(rowTextEnd - pos.Start)) : 0;
                FCore->SetBeyondEnd(true, std::min(MaxVirtualColumn, endColumn + 1));
                finish(caret);
                return;
            }
            const qint64 to = std::min(store.CharCount(), caret + 1);
            FCore->SetBeyondEnd(false, std::min(MaxVirtualColumn, DisplayColumnAt(caret) + 1));
            finish(to);
            return;
        }
        finish(std::min(store.CharCount(), caret + 1));
        return;
    }
    case caLINEHOME:
        if (!onRow)
            return;
        FCore->SetBeyondEnd(false, 0);
        finish(pos.Start);
        return;
    case caLINEEND: {
        if (pos.Row < 0)
            return;
        qint64 to = rowTextEnd;
        // The offset after the last character of a wrapped row is already the start of the next
        // one. For a row at 100 with 40 characters, 140 belongs to the next row, so the caret goes
        // to 139.
        if (onRow && !store.RowEndsInCR(pos.Row) && pos.Row + 1 < store.RowCount())
            to = pos.Start + std::max(0, rowLength - 1); // a wrapped row: before its last character
        if (!onRow)
            to = caret;
        // Blanks and TABs at the end are passed over: in "abc" with two blanks after it the caret
        // lands behind the c, and in a row of blanks alone at its start.
        while (to > pos.Start && onRow && (CharAt(to - 1) == u' ' || CharAt(to - 1) == u'\t'))
            --to;
        FCore->SetBeyondEnd(false, DisplayColumnAt(to));
        finish(to);
        return;
    }
    case caUP:
    case caDOWN:
        VerticalMove(command, extend);
        return;
    case caPAGEUP:
    case caPAGEDOWN:
        PageMove(command, extend);
        return;
    case caWORDLEFT: {
        const qint64 to = WordLeftOffset(caret);
        FCore->SetBeyondEnd(false, DisplayColumnAt(to));
        finish(to);
        return;
    }
    case caWORDRIGHT: {
        const qint64 to = WordRightOffset(caret);
        FCore->SetBeyondEnd(false, DisplayColumnAt(to));
        finish(to);
        return;
    }
    case caDOCSTART:
        FCore->SetBeyondEnd(false, 0);
        finish(0);
        return;
    case caDOCEND: {
        const qint64 size = store.CharCount();
        if (caret == size)
            return;
        FCore->SetBeyondEnd(false, DisplayColumnAt(size));
        finish(size);
        return;
    }
    case caCUT:
        FCore->ChangeFlags |= cfEdit;
        SpellingRecheck();
        // Set before the cut, while the selection still tells where the caret will end up.
        FCore->SetBeyondEnd(false, DisplayColumnAt(FCore->SelRange().first));
        ClipboardCut();
        return;
    case caCOPY:
        ClipboardCopy();
        return;
    case caPASTE:
        FCore->ChangeFlags |= cfEdit;
        SpellingRecheck();
        ClipboardPaste();
        FCore->SetBeyondEnd(false, DisplayColumnAt(FCore->SelCaret()));
        return;
    case caDELETE:
        // Blanks are filled in just for a caret beyond the end without a selection; a selection is
        // deleted as it stands.
        DeleteCharacter(false, virtualMode && FCore->BeyondEnd() && anchor == caret);
        return;
    case caBACKSPACE:
        // Beyond the end there is no character to delete, so Backspace steps one column to the
        // left.
        if (virtualMode && FCore->BeyondEnd()) {
            ExecuteCommand(caLEFT, 0, extend);
            return;
        }
        DeleteCharacter(true, false);
        return;
    case caBLOCKIND:
    case caBLOCKUND: {
        FCore->ChangeFlags |= cfEdit;
        if (command == caBLOCKIND)
            IndentBlock(0, false);
        else
            UnindentBlock(0);
        // Read again, because the anchor taken at the top dates from before the rows were changed.
        const qint64 at = FCore->SelAnchor();
        const TRowPos p = LocateOffset(at);
        const int column = DisplayColumnAt(at);
        FCore->SetBeyondEnd(p.Row >= 0 && p.Index == p.Row && !RowReachesColumn(column, p.Row), column);
        return;
    }
    case caINSTOGGLE:
        FInsertMode = !FInsertMode;
        FCore->ChangeFlags |= cfInsertMode;
        Changed();
        Redraw();
        return;
    // Needs an empty selection and a real row. The row length counts the CR, so a row at 50 with
    // 11 characters and a CR is deleted from 50 to 62 and the next row moves up.
    case caDELETELINE: {
        if (anchor != caret || !onRow)
            return;
        FCore->SetSelection(pos.Start, pos.Start + rowLength, true);
        FCore->SetBeyondEnd(false, 0);
        FCore->ChangeFlags |= cfEdit;
        ScrollCaretIntoView(pos.Start);
        FCore->InsertTextMessage(u"", false);
        return;
    }
    case caUNDO:
        FCore->Undo();
        return;
    case caREDO:
        FCore->Redo();
        return;
    case caDELPREVWORD:
    case caDELNEXTWORD: {
        const bool previous = command == caDELPREVWORD;
        const qint64 to = previous ? WordLeftOffset(caret) : WordRightOffset(caret);
        // Leaves before the undo group is opened, as there is no word to delete on that side.
        if (to == caret)
            return;
        if (ReadOnly) {
            // Nothing is deleted: the selection only reaches the word.
            ExecuteCommand(previous ? caWORDLEFT : caWORDRIGHT, 0, true);
            return;
        }
        TUndoGroupScope group(*FCore, previous ? ugDeletePrevWord : ugDeleteNextWord);
        // Declared after the group, so the lines' update ends before the group closes.
        TLinesUpdate lock(*FLines);
        FCore->ChangeFlags |= cfEdit;
        // The move extends the selection over the word, and caDELETE then finds a selection and
        // removes it whole. With the caret at the end of "foo bar", 4 to 7 is selected and "bar"
        // goes.
        ExecuteCommand(previous ? caWORDLEFT : caWORDRIGHT, 0, true);
        ExecuteCommand(caDELETE, 0, false);
        return;
    }
    case caPRINTSEL:
        // An ESyntaxEditor is shown to the user here; other exceptions pass on to the caller.
        try {
            PrintSelection();
        } catch (const ESyntaxEditor &error) {
            orv::ShowMessageDlg(error.Message(), orv::mtError, orv::mbOK);
        }
        return;
    case caSCROLLUP: {
        if (FTopRow <= 0)
            return;
        SetTopRow(FTopRow - 1);
        // The caret has not moved yet, so its old Index is measured against the new top row. With
        // rows of 16 in a view of 320, Index 20 under top row 1 gives y 304; its lower edge
        // reaches 320, and the caret goes up a row to stay in view.
        const int y = (pos.Index - FTopRow) * LineHeight();
        if (y + LineHeight() >= GetViewHeight())
            ExecuteCommand(caUP, 0, false);
        return;
    }
    case caSCROLLDOWN: {
        if (FTopRow >= store.RowCount() - 1)
            return;
        // A caret on the top row moves down before the view scrolls, or it would be left above the
        // view.
        if (pos.Index <= FTopRow)
            ExecuteCommand(caDOWN, 0, false);
        SetTopRow(FTopRow + 1);
        return;
    }
    // Every command number in range without a case of its own ends up here, so a new command needs
    // its case above.
    default:
        BookmarkCommand(command);
        return;
    }
}
