#include "editor/text/text_store.h"

#include "editor/text/char_width.h"
#include "editor/text/text_routines.h"
#include "editor/text/undo_log.h"

#include <algorithm>

namespace {

// Cuts text into rows that end at a CR or after MaxRowLength characters.
void CutRows(const char16_t *text, qsizetype n, quint16 firstBits, quint16 flags, std::vector<TRowRecord> &rows)
{
    rows.clear();
    qsizetype pos = 0;
    bool previousEndsInCR = true;
    while (pos < n) {
        const qsizetype limit = std::min<qsizetype>(n - pos, MaxRowLength);
        qsizetype len = limit;
        bool tab = false;
        char16_t high = 0;
        for (qsizetype k = 0; k < limit; ++k) {
            const char16_t c = text[pos + k];
            if (c == CR) {
                len = k + 1;
                break;
            }
            if (c == TAB)
                tab = true;
            high = std::max(high, c);
        }
        const bool wide = high >= FirstWideCodePoint && HasWideChar(QStringView(text + pos, len));
        TRowRecord r;
        r.Length = quint16(len);
        r.BookmarkBits = rows.empty() ? firstBits : (previousEndsInCR ? 0 : bbContinuation);
        r.Flags = quint16(flags | (tab ? rfHasTab : 0) | (wide ? rfHasWide : 0));
        rows.push_back(r);
        previousEndsInCR = text[pos + len - 1] == CR;
        pos += len;
    }
}

// The flags that say how a row's text expands for display: TABs, wide characters.
quint16 DisplayFlags(QStringView text)
{
    return quint16((text.contains(QChar(TAB)) ? rfHasTab : 0) | (HasWideChar(text) ? rfHasWide : 0));
}

quint16 DisplayFlags(char16_t c)
{
    return quint16((c == TAB ? rfHasTab : 0) | (CharColumns(c) == 2 ? rfHasWide : 0));
}

} // namespace

TTextStore::TTextStore()
    : FUndoLog(std::make_unique<TUndoStack>()), FAnnotations(std::make_unique<TTextAnnotations>())
{
    AddAnchor(&TopRowCache);
}

TTextStore::~TTextStore() = default;

// ---- counts ------------------------------------------------------------------

void TTextStore::CountRemoved(int length)
{
    if (length >= FLongestRow)
        FRecountLongest = true;
    if (--FLengthCount[size_t(length)] == 0 && length == FLengthMax) {
        while (FLengthMax > 0 && FLengthCount[size_t(FLengthMax)] == 0)
            --FLengthMax;
    }
}

void TTextStore::CountAdded(int length)
{
    ++FLengthCount[size_t(length)];
    FLengthMax = std::max(FLengthMax, length);
    FLongestRow = std::max(FLongestRow, length);
}

int TTextStore::ComputeLongestRow() const
{
    return FLengthMax;
}

// ---- lookups -----------------------------------------------------------------

qint64 TTextStore::RowStartOffset(int row) const
{
    return row < 0 ? 0 : FRows.RowStart(row);
}

TRowPos TTextStore::LocateOffset(qint64 offset) const
{
    TRowPos pos;
    if (RowCount() == 0)
        return pos;
    pos.Row = FRows.RowAtOffset(offset, &pos.Start);
    pos.Index = pos.Row;
    if (offset >= CharCount() && FRows.RowEndsInCR(pos.Row))
        ++pos.Index;
    return pos;
}

TRowPos TTextStore::RowAt(int index) const
{
    TRowPos pos;
    if (RowCount() == 0)
        return pos;
    pos.Row = std::clamp(index, 0, RowCount() - 1);
    pos.Index = pos.Row;
    pos.Start = FRows.RowStart(pos.Row);
    return pos;
}

// ---- row changes -------------------------------------------------------------

void TTextStore::ReplaceRows(int first, int count, const char16_t *text, const TRowRecord *records,
                             int newCount, TNewRowMarks *marks)
{
    FRows.ForEachRow(first, count, [this](int, const TRowRecord &r, QStringView rowText) {
        CountRemoved(r.Length);
        FLineEnds -= !rowText.isEmpty() && rowText.back() == QChar(CR);
    });
    qsizetype pos = 0;
    for (int k = 0; k < newCount; ++k) {
        CountAdded(records[k].Length);
        pos += records[k].Length;
        FLineEnds += text[pos - 1] == CR;
    }
    FRows.ReplaceRows(first, count, text, records, newCount, marks);
    if (FRecountLongest) {
        FLongestRow = FLengthMax;
        FRecountLongest = false;
    }
    const int delta = newCount - count;
    for (TRowAnchor *a : FAnchors) {
        if (a->Row < first)
            continue;
        if (a->Row >= first + count) {
            a->Row += delta;
        } else if (a->Policy == TRowAnchor::apDrop) {
            a->Row = -1;
        } else {
            a->Row = first < RowCount() ? first : RowCount() - 1;
        }
    }
}

TStoreEdit TTextStore::PutRows(int first, int count, quint16 firstBits,
                               std::unique_ptr<TLineMarks> marks, bool joinNext, qsizetype cutAfter)
{
    // FScratch holds the text of the new rows.
    CutRows(FScratch.data(), qsizetype(FScratch.size()), firstBits, NewRowFlags(), FScratchRows);
    const qsizetype total = qsizetype(FScratch.size());
    if (cutAfter > 0 && FScratchRows.size() == 2 && FScratchRows[0].Length == MaxRowLength
        && cutAfter < total && cutAfter <= MaxRowLength && total - cutAfter <= MaxRowLength
        && FScratch[size_t(MaxRowLength) - 1] != CR) {
        // Broken after the piece, the rest keeps the room the piece took: the
        // next pieces put into it (a batch going forwards) fit in place.
        const QStringView all(FScratch.data(), total);
        FScratchRows[0].Length = quint16(cutAfter);
        FScratchRows[1].Length = quint16(total - cutAfter);
        const quint16 flags = quint16(FScratchRows[0].Flags & ~(rfHasTab | rfHasWide));
        FScratchRows[0].Flags = quint16(flags | DisplayFlags(all.first(cutAfter)));
        FScratchRows[1].Flags = quint16(flags | DisplayFlags(all.sliced(cutAfter)));
    }
    TNewRowMarks newMarks;
    if (marks && !marks->Empty())
        newMarks.emplace_back(0, std::move(marks));
    int replace = count;
    // A row over the cap was broken there: when the rest continues into the next
    // row and both fit in one row, they become one, so typing into a full row
    // does not leave a trail of one-character rows.
    const int next = first + count;
    const qsizetype lastStart = qsizetype(FScratch.size()) - FScratchRows.back().Length;
    const bool cutAtCap = FScratchRows.size() > 1 && FScratch[size_t(lastStart) - 1] != CR;
    if (joinNext && cutAtCap && next < RowCount()
        && (FRows.Record(next).BookmarkBits & bbContinuation)) {
        TRowRecord &last = FScratchRows.back();
        const QStringView nextText = FRows.RowText(next);
        if (FScratch.back() != CR && last.Length + nextText.size() <= MaxRowLength) {
            const int lastIndex = int(FScratchRows.size()) - 1;
            const qint32 shift = last.Length;
            FScratch.insert(FScratch.end(), nextText.utf16(), nextText.utf16() + nextText.size());
            last.Length = quint16(last.Length + nextText.size());
            last.BookmarkBits |= FRows.Record(next).BookmarkBits & bbBookmarkMask;
            last.Flags |= DisplayFlags(nextText);
            if (const TLineMarks *nextMarks = FRows.RowMarks(next)) {
                auto joined = std::make_unique<TLineMarks>();
                joined->Append(*nextMarks);
                joined->Offset(shift);
                newMarks.emplace_back(lastIndex, std::move(joined));
            }
            ++replace;
        }
    }
    // The last new row ends where the last row it replaces ended: it keeps the
    // state that row ended in, as a row changed in place does.
    const quint16 endState = replace > 0 ? quint16(FRows.Record(first + replace - 1).EndState) : quint16(0);
    ReplaceRows(first, replace, FScratch.data(), FScratchRows.data(), int(FScratchRows.size()),
                &newMarks);
    if (endState)
        FRows.WalkRows(first + int(FScratchRows.size()) - 1).SetEndState(endState);
    TStoreEdit edit;
    edit.FirstRow = first;
    edit.LastRow = first + int(FScratchRows.size()) - 1;
    edit.RemovedRows = replace;
    return edit;
}

TStoreEdit TTextStore::DeleteRange(qint64 start, qint64 end)
{
    if (start > end)
        std::swap(start, end);
    start = std::clamp<qint64>(start, 0, CharCount());
    end = std::clamp<qint64>(end, 0, CharCount());
    TStoreEdit edit;
    if (start == end || RowCount() == 0)
        return edit;
    if (start == 0 && end == CharCount()) {
        edit.RemovedRows = RowCount();
        edit.SpannedRows = RowCount() > 1;
        edit.Emptied = true;
        FreeRows(0);
        FLongestRow = 0;
        return edit;
    }
    qint64 firstStart = 0;
    const int first = FRows.RowAtOffset(start, &firstStart);
    const int keep = int(start - firstStart);
    int last = RowCount() - 1;
    int suffixFrom = FRows.RowLength(last);
    if (end < CharCount()) {
        qint64 lastStart = 0;
        last = FRows.RowAtOffset(end, &lastStart);
        suffixFrom = int(end - lastStart);
    }
    // The row left behind takes the first row's place. Its bookmark is the first
    // row's while some of that row stays, else that of the row whose rest it holds:
    // a row deleted whole takes its bookmark with it.
    const quint16 bookmark = FRows.Record(keep > 0 ? first : last).BookmarkBits & bbBookmarkMask;
    const quint16 bits = quint16((FRows.Record(first).BookmarkBits & ~bbBookmarkMask) | bookmark);
    std::unique_ptr<TLineMarks> marks;
    if (keep > 0) {
        marks = FRows.TakeRowMarks(first);
        if (marks) {
            marks->ShiftForDelete(keep, first == last ? int(end - start) : FRows.RowLength(first) - keep);
            if (marks->Empty())
                marks.reset();
        }
    }
    const int count = last - first + 1;
    if (first == last && FRows.RowLength(first) > end - start) {
        // Inside one row: the row keeps its place and is edited where it stands.
        edit.KeptColumn = keep;
        edit.KeptStyled = StylesHold(first);
        const int oldLength = FRows.RowLength(first);
        CountRemoved(oldLength);
        // Only the text's very last CR can go with a deletion inside one row.
        FLineEnds -= end == CharCount() && FRows.RowEndsInCR(first);
        FRows.SpliceRow(first, keep, int(end - start), nullptr, 0);
        CountAdded(oldLength - int(end - start));
        if (FRecountLongest) {
            FLongestRow = FLengthMax;
            FRecountLongest = false;
        }
        FRows.SetRowMarks(first, std::move(marks));
        FRows.DropRowStyles(first);
        FRows.SetRowFlags(first, quint16(NewRowFlags() | DisplayFlags(FRows.RowText(first))));
        edit.FirstRow = edit.LastRow = first;
        edit.RemovedRows = 1;
        return edit;
    }
    const QStringView firstText = FRows.RowText(first);
    FScratch.assign(firstText.utf16(), firstText.utf16() + keep);
    const QStringView lastText = FRows.RowText(last);
    FScratch.insert(FScratch.end(), lastText.utf16() + suffixFrom, lastText.utf16() + lastText.size());
    if (FScratch.empty()) {
        // The range ran to the end of the text: the row before it has no successor.
        ReplaceRows(first, count, nullptr, nullptr, 0, nullptr);
        edit.RemovedRows = count;
        edit.SpannedRows = count > 1;
        return edit;
    }
    edit = PutRows(first, count, bits, std::move(marks), true);
    edit.SpannedRows = count > 1;
    return edit;
}

TStoreEdit TTextStore::PlacePiece(qint64 at, const char16_t *text, qsizetype count, int visibleRows)
{
    TStoreEdit edit;
    if (count <= 0)
        return edit;
    at = std::clamp<qint64>(at, 0, CharCount());
    if (RowCount() == 0) {
        FScratch.assign(text, text + count);
        edit = PutRows(0, 0, 0, nullptr, false);
    } else {
        qint64 rowStart = 0;
        const int row = FRows.RowAtOffset(at, &rowStart);
        const int length = FRows.RowLength(row);
        const int pos = int(std::clamp<qint64>(at - rowStart, 0, length));
        if (count == 1 && text[0] != CR && pos < length && length < MaxRowLength) {
            edit.KeptColumn = pos;
            edit.KeptStyled = StylesHold(row);
            CountRemoved(length);
            FRows.SpliceRow(row, pos, 0, text, 1);
            CountAdded(length + 1);
            if (FRecountLongest) {
                FLongestRow = FLengthMax;
                FRecountLongest = false;
            }
            if (TLineMarks *marks = FRows.RowMarks(row))
                marks->ShiftForInsert(pos, 1);
            FRows.DropRowStyles(row);
            FRows.SetRowFlags(row, quint16(FRows.RowFlags(row) | NewRowFlags()
                                           | DisplayFlags(text[0])));
            edit.FirstRow = edit.LastRow = row;
            edit.InPlace = true;
            return edit;
        }
        if (pos < length && length + count <= MaxRowLength
            && std::find(text, text + count, char16_t(CR)) == text + count) {
            edit = PlaceInRow(row, pos, text, count);
        } else {
            edit = PlaceCut(row, pos, text, count);
        }
    }
    // The walker steps from row to row without a look-up for each.
    int flagRows = visibleRows == EditedRowsOnly
                       ? 0
                       : std::min(RowCount(), edit.FirstRow + std::max(visibleRows, 0) + 2) - edit.FirstRow;
    if (flagRows > 0) {
        TRowBlocks::TRowWalker walker = FRows.WalkRows(edit.FirstRow);
        do
            walker.SetFlags(quint16(walker.Flags() | rfRescan));
        while (--flagRows > 0 && walker.Next());
    }
    return edit;
}

TStoreEdit TTextStore::PlaceInRow(int row, int pos, const char16_t *text, qsizetype count)
{
    // What cutting the row anew would leave, without the copy: one row with the
    // row's bookmark bits and marks, the new row flags and no styles or end state.
    const bool styled = StylesHold(row);
    const int length = FRows.RowLength(row);
    CountRemoved(length);
    FRows.SpliceRow(row, pos, 0, text, int(count));
    CountAdded(length + int(count));
    if (FRecountLongest) {
        FLongestRow = FLengthMax;
        FRecountLongest = false;
    }
    if (std::unique_ptr<TLineMarks> marks = FRows.TakeRowMarks(row)) {
        marks->ShiftForInsert(pos, int(count));
        FRows.SetRowMarks(row, std::move(marks));
    }
    FRows.DropRowStyles(row);
    FRows.SetRowFlags(row, quint16(NewRowFlags() | DisplayFlags(FRows.RowText(row))));
    // The row counts as replaced: references that drop with their row do.
    for (TRowAnchor *a : FAnchors)
        if (a->Row == row && a->Policy == TRowAnchor::apDrop)
            a->Row = -1;
    TStoreEdit edit;
    edit.FirstRow = edit.LastRow = row;
    edit.RemovedRows = 1;
    edit.KeptColumn = pos;
    edit.KeptStyled = styled;
    return edit;
}

TStoreEdit TTextStore::PlaceCut(int row, int pos, const char16_t *text, qsizetype count)
{
    const int length = FRows.RowLength(row);
    const QStringView rowText = FRows.RowText(row);
    FScratch.assign(rowText.utf16(), rowText.utf16() + pos);
    FScratch.insert(FScratch.end(), text, text + count);
    FScratch.insert(FScratch.end(), rowText.utf16() + pos, rowText.utf16() + length);
    std::unique_ptr<TLineMarks> marks = FRows.TakeRowMarks(row);
    if (marks)
        marks->ShiftForInsert(pos, int(count));
    const quint16 bits = FRows.Record(row).BookmarkBits;
    // A piece without a line end, in a row without marks, breaks the row after
    // itself rather than at the cap, so that what comes after it has room: the
    // next keys typed, or the next pieces of a batch going forwards, go in place.
    // A single character that overfills its row is the one case where a cut row
    // may join the next, so that typing leaves no trail of short rows.
    const bool plain = (!marks || marks->Empty()) && std::find(text, text + count, char16_t(CR)) == text + count;
    TStoreEdit edit = PutRows(row, 1, bits, std::move(marks), count == 1, plain ? pos + count : -1);
    // The row's characters before the piece are as they were (their bytes are
    // not): a scan may restart at the row's start when the piece lies far enough in.
    edit.KeptColumn = pos;
    return edit;
}

bool TTextStore::StylesHold(int row) const
{
    const TRowRecord &r = FRows.Record(row);
    return (r.Flags & rfStyled) && !(r.Flags & rfScanPending);
}

int TTextStore::EditInRows(const TInRowEdit *edits, int count, int visibleRows, QString *old, TInRowPlace *places)
{
    if (count <= 0 || RowCount() == 0)
        return 0;
    // The block of the first edit, in offsets of the text as it stands.
    const char16_t *blockChars = nullptr;
    qint64 blockStart = 0, blockLength = 0;
    if (!FRows.TextWindow(edits[0].Start, blockChars, blockStart, blockLength))
        return 0;
    // The places far apart in a large text are fetched together, not one by one
    // as each edit reads what it removes.
    for (int k = 0; k < count && edits[k].Start >= blockStart && edits[k].Start < blockStart + blockLength; ++k)
        __builtin_prefetch(blockChars + (edits[k].Start - blockStart));
    FSplices.clear();
    FEditedRows.clear();
    int direction = 0; // 1 forwards, -1 backwards
    qint64 shift = 0;  // what the edits before moved offsets after them by
    qint64 previousStart = 0, previousEnd = 0;
    int simRow = -1, simLength = 0;
    qint64 simRowStart = 0;
    bool simStyled = false; // the row's bytes held before the run
    int made = 0;
    for (; made < count; ++made) {
        const TInRowEdit &e = edits[made];
        if (e.Remove < 0 || (e.Remove == 0 && e.Count == 0) || std::find(e.Text, e.Text + e.Count, char16_t(CR)) != e.Text + e.Count
            || std::find(e.Text, e.Text + e.Count, char16_t(LF)) != e.Text + e.Count)
            break;
        qint64 start = e.Start;
        if (made > 0) {
            const TInRowEdit &p = edits[made - 1];
            const int way = e.Start >= p.Start + p.Count ? 1 : e.Start + e.Remove <= p.Start ? -1 : 0;
            if (way == 0 || (direction != 0 && way != direction))
                break;
            direction = way;
            if (direction > 0)
                start = e.Start - shift;
            if (direction > 0 ? start < previousEnd : start + e.Remove > previousStart)
                break;
        }
        if (start < blockStart || start >= blockStart + blockLength)
            break;
        qint64 rowStart = 0;
        const int row = FRows.RowAtOffset(start, &rowStart);
        if (row != simRow) {
            if (FRows.Record(row).Flags & rfMarked)
                break;
            simRow = row;
            simRowStart = rowStart;
            simLength = FRows.RowLength(row);
            simStyled = StylesHold(row);
        }
        const int pos = int(start - simRowStart);
        // The row as the edits before left it: they lie before this one going
        // forwards, after it going backwards.
        const int before = direction > 0 ? pos + int(simLength - FRows.RowLength(row)) : pos;
        const int length = simLength;
        // A row's line end stays. A row cut inside its line has none: its last
        // characters are replaced in place by as many, which leaves it cut
        // where it was (other lengths there join the rows and cut them anew).
        const int reach = before + e.Remove;
        const bool inPlace = e.Remove == e.Count && !FRows.RowEndsInCR(row) && row + 1 < RowCount();
        if (reach > length || (reach == length && !inPlace) || length - e.Remove + e.Count > MaxRowLength)
            break;
        if (old) {
            // A replace-all removes the same characters over and over: one copy serves.
            const QStringView removed(blockChars + (start - blockStart), e.Remove);
            if (made > 0 && old[made - 1] == removed)
                old[made] = old[made - 1];
            else
                old[made] = removed.toString();
        }
        // The counts as the two primitives keep them.
        const int afterDelete = length - e.Remove;
        if (e.Remove > 0) {
            CountRemoved(length);
            CountAdded(afterDelete);
            if (FRecountLongest) {
                FLongestRow = FLengthMax;
                FRecountLongest = false;
            }
        }
        bool cut = false;
        if (e.Count > 0) {
            CountRemoved(afterDelete);
            CountAdded(afterDelete + e.Count);
            if (FRecountLongest) {
                FLongestRow = FLengthMax;
                FRecountLongest = false;
            }
            // One character inside a row goes in place; more are cut anew with it.
            cut = !(e.Count == 1 && before < afterDelete && afterDelete < MaxRowLength);
        }
        const bool replaced = e.Remove > 0 || cut;
        if (!FEditedRows.empty() && FEditedRows.back().Row == row) {
            FEditedRows.back().Replaced |= replaced;
            FEditedRows.back().Cut |= cut;
        } else {
            FEditedRows.push_back({row, replaced, cut});
        }
        FSplices.push_back({row, pos, e.Remove, e.Text, e.Count});
        simLength = afterDelete + e.Count;
        shift += e.Count - e.Remove;
        previousStart = start;
        previousEnd = start + e.Remove;
        if (places)
            places[made] = {row, before, simStyled, e.Remove, e.Count};
    }
    if (made == 0)
        return 0;
    // The splice takes the places in text order, in the rows as they stood.
    if (direction < 0)
        std::reverse(FSplices.begin(), FSplices.end());
    FRows.SpliceRows(FSplices.data(), int(FSplices.size()));
    // In row order from here on: one walk through the block reaches every row edited.
    if (direction < 0)
        std::reverse(FEditedRows.begin(), FEditedRows.end());
    const quint16 fresh = NewRowFlags();
    TRowBlocks::TRowWalker walker = FRows.WalkRows(FEditedRows.front().Row);
    for (const TEditedRow &r : FEditedRows) {
        while (walker.Row() < r.Row && walker.Next()) {
        }
        walker.DropStyles();
        const quint16 tab = DisplayFlags(walker.Text());
        walker.SetFlags(quint16((r.Replaced ? 0 : walker.Flags()) | fresh | tab));
        if (r.Cut)
            for (TRowAnchor *a : FAnchors)
                if (a->Row == r.Row && a->Policy == TRowAnchor::apDrop)
                    a->Row = -1;
    }
    // The rescan flags each cut row spreads over the rows after it, in row order.
    int flaggedTo = -1;
    for (const TEditedRow &r : FEditedRows) {
        if (!r.Cut || visibleRows == EditedRowsOnly)
            continue;
        const int end = std::min(RowCount(), r.Row + std::max(visibleRows, 0) + 2);
        const int from = std::max(r.Row, flaggedTo);
        if (from < end) {
            TRowBlocks::TRowWalker walker = FRows.WalkRows(from);
            for (int n = end - from; n > 0; --n) {
                walker.SetFlags(quint16(walker.Flags() | rfRescan));
                if (n > 1 && !walker.Next())
                    break;
            }
        }
        flaggedTo = std::max(flaggedTo, end);
    }
    return made;
}

void TTextStore::FreeRows(int first)
{
    first = std::max(first, 0);
    if (first < RowCount())
        ReplaceRows(first, RowCount() - first, nullptr, nullptr, 0, nullptr);
}

void TTextStore::AdoptRows(TBuiltRows &built)
{
    const bool hadRows = RowCount() > 0;
    FRows.Swap(*built.Rows);
    std::swap(FLengthCount, built.LengthCount);
    std::swap(FLengthMax, built.LengthMax);
    std::swap(FLineEnds, built.LineEnds);
    // An emptied text has no longest row; the new rows raise it.
    if (hadRows)
        FLongestRow = 0;
    if (RowCount() > 0)
        FLongestRow = std::max(FLongestRow, FLengthMax);
    FRecountLongest = false;
    for (TRowAnchor *a : FAnchors) {
        if (hadRows)
            a->Row = -1;
        else if (a->Row >= 0)
            a->Row += RowCount();
    }
}

void TTextStore::RecutRows(int first, int count, const TRowRecord *records, int newCount,
                           TNewRowMarks *marks, const quint8 *styles)
{
    Q_ASSERT(first >= 0 && count > 0 && first + count <= RowCount() && newCount > 0);
    FScratch.clear();
    FRows.ForEachRow(first, count, [this](int, const TRowRecord &, QStringView text) {
        FScratch.insert(FScratch.end(), text.utf16(), text.utf16() + text.size());
    });
    qsizetype lengths = 0;
    for (int k = 0; k < newCount; ++k)
        lengths += records[k].Length;
    Q_ASSERT(lengths == qsizetype(FScratch.size()));
    Q_UNUSED(lengths);
    ReplaceRows(first, count, FScratch.data(), records, newCount, marks);
    if (!styles)
        return;
    for (int k = 0; k < newCount; ++k) {
        FRows.SetRowStyles(first + k, styles);
        styles += records[k].Length;
    }
}

// ---- the rest ----------------------------------------------------------------

void TTextStore::AddAnchor(TRowAnchor *anchor)
{
    if (std::find(FAnchors.begin(), FAnchors.end(), anchor) == FAnchors.end())
        FAnchors.push_back(anchor);
}

void TTextStore::RemoveAnchor(TRowAnchor *anchor)
{
    std::erase(FAnchors, anchor);
}

std::unique_ptr<TUndoStack> TTextStore::SetUndoLog(std::unique_ptr<TUndoStack> log)
{
    std::swap(log, FUndoLog);
    return log;
}

void TTextStore::SetAnnotations(std::unique_ptr<TTextAnnotations> annotations)
{
    FAnnotations = annotations ? std::move(annotations) : std::make_unique<TTextAnnotations>();
}

void TTextStore::SetBookmarkColumn(int index, quint16 column)
{
    if (index >= 0 && index < int(FBookmarkColumns.size()))
        FBookmarkColumns[size_t(index)] = column;
}

quint16 TTextStore::GetBookmarkColumn(int index) const
{
    return index >= 0 && index < int(FBookmarkColumns.size()) ? FBookmarkColumns[size_t(index)] : 0;
}

void TTextStore::AttachControl(TSyntaxEditorCore *control)
{
    if (std::find(FControls.begin(), FControls.end(), control) == FControls.end())
        FControls.push_back(control);
}

TStoreMemory TTextStore::Memory() const
{
    TStoreMemory m;
    m.Rows = FRows.Memory();
    m.OtherBytes = sizeof(*this) + FScratch.capacity() * sizeof(char16_t)
                   + FScratchRows.capacity() * sizeof(TRowRecord)
                   + FAnchors.capacity() * sizeof(void *);
    return m;
}

bool TTextStore::CheckConsistency() const
{
    if (!FRows.CheckConsistency())
        return false;
    std::array<int, MaxRowLength + 1> counts{};
    bool ok = true;
    bool previousEndsInCR = true;
    FRows.ForEachRow(0, RowCount(), [&](int, const TRowRecord &r, QStringView text) {
        if (r.Length == 0 || r.Length > MaxRowLength)
            ok = false;
        else
            ++counts[r.Length];
        // Only a row's last character may be its CR.
        if (text.left(text.size() - 1).contains(QChar(CR)))
            ok = false;
        if (bool(r.BookmarkBits & bbContinuation) != !previousEndsInCR)
            ok = false;
        if (bool(r.Flags & rfHasTab) && !text.contains(QChar(TAB)))
            ok = false;
        // A row without the flag is measured a column a character.
        if (!(r.Flags & rfHasWide) && HasWideChar(text))
            ok = false;
        previousEndsInCR = !text.isEmpty() && text.back() == QChar(CR);
    });
    if (counts != FLengthCount)
        return false;
    qint64 lineEnds = 0;
    FRows.ForEachRow(0, RowCount(), [&](int, const TRowRecord &, QStringView text) {
        lineEnds += text.back() == QChar(CR);
    });
    if (lineEnds != FLineEnds)
        return false;
    int max = MaxRowLength;
    while (max > 0 && counts[size_t(max)] == 0)
        --max;
    return ok && max == FLengthMax;
}
