/*
 * Keeps a text's rows in a list of blocks, each with its own arrays of row records, characters,
 * style bytes and marks, so that a small edit moves one block's data and not the whole text. A
 * lookup turns a row or an offset into a spot, trying the last place found, then the blocks near
 * it, then a binary indexed tree over the block sizes. An edit finds its spot, changes the block's
 * arrays together, brings the tree, the totals and the remembered place up to date, and only then
 * splits or merges blocks, because those steps rely on all three.
 */
#include "editor/text/row_blocks.h"

#include "editor/text/style_capture.h"
#include "editor/text/text_routines.h"

#include <QString>

#include <algorithm>
#include <bit>
#include <cstdlib>

namespace {

// Grows a vector with a small margin, so that typing into a block does not
// reallocate at every character and a block's spare room stays below an eighth.
template <class V>
void Grow(V &v, size_t need)
{
    // Reserving here keeps the vector's own growth policy, which may double the array, from
    // deciding the size. A need of 800 elements reserves 800 + 100 + 16 = 916.
    if (need > v.capacity())
        v.reserve(need + need / 8 + 16);
}

// Gives back spare room that a block no longer needs after it was split.
template <class V>
void Compact(V &v)
{
    // The copy is made only when the room freed is worth it: an array of 800 elements is left
    // alone up to a capacity of 800 + 200 + 64 = 1064. The swap hands the old array to the
    // temporary, which frees it at the end of the statement.
    if (v.capacity() > v.size() + v.size() / 4 + 64)
        V(v.begin(), v.end()).swap(v);
}

// Replaces remove elements at pos with insert elements from src (zeros without src).
template <class T, class A>
void Splice(std::vector<T, A> &v, size_t pos, size_t remove, const T *src, size_t insert)
{
    // The part that both sides share is overwritten where it stands, so a splice of equal lengths
    // moves nothing behind it. With remove 5 and insert 3, three elements are overwritten and two
    // erased. src must not point into v, since growing may move the array.
    const size_t common = std::min(remove, insert);
    if (src)
        std::copy(src, src + common, v.begin() + qsizetype(pos));
    else
        std::fill(v.begin() + qsizetype(pos), v.begin() + qsizetype(pos + common), T());
    if (insert > remove) {
        Grow(v, v.size() + insert - remove);
        const auto at = v.begin() + qsizetype(pos + remove);
        if (src)
            v.insert(at, src + remove, src + insert);
        else
            v.insert(at, insert - remove, T());
    } else if (insert < remove) {
        v.erase(v.begin() + qsizetype(pos + insert), v.begin() + qsizetype(pos + remove));
    }
}

int SumLengths(const TRowRecord *records, int count)
{
    int sum = 0;
    for (int i = 0; i < count; ++i)
        sum += records[i].Length;
    return sum;
}

} // namespace

// ---- block index -------------------------------------------------------------

void TRowBlocks::TBlockIndex::Rebuild(const std::vector<std::unique_ptr<TBlock>> &blocks)
{
    // Builds the tree in one pass over the blocks. Node i, counted from 1, sums the i & -i blocks
    // that end with block i, and hands its finished sum to its parent i + (i & -i). Node 6 covers
    // blocks 5 and 6 and adds to node 8. Going upwards through i means that a node is complete
    // before it is passed on.
    FCount = int(blocks.size());
    FTree.assign(size_t(FCount) + 1, TSums());
    for (int i = 1; i <= FCount; ++i) {
        FTree[size_t(i)].Rows += blocks[size_t(i) - 1]->RowCount();
        FTree[size_t(i)].Chars += blocks[size_t(i) - 1]->CharCount();
        const int parent = i + (i & -i);
        if (parent <= FCount) {
            FTree[size_t(parent)].Rows += FTree[size_t(i)].Rows;
            FTree[size_t(parent)].Chars += FTree[size_t(i)].Chars;
        }
    }
    // The largest power of two not above the count is the first step of the descents in FindByRow
    // and FindByChar; with no blocks it is 0 and they return at once.
    FTopBit = FCount ? int(std::bit_floor(unsigned(FCount))) : 0;
}

// Takes differences, not new sizes, and adds them to each node whose range covers the block. Block
// 4 of 8 is node 5, so nodes 5, 6 and 8 change.
void TRowBlocks::TBlockIndex::Add(int block, qint64 rows, qint64 chars)
{
    for (int i = block + 1; i <= FCount; i += i & -i) {
        FTree[size_t(i)].Rows += rows;
        FTree[size_t(i)].Chars += chars;
    }
}

// Appends a block without a rebuild. The new node must also cover the i & -i - 1 blocks before it,
// whose sum is the difference of two prefixes. For i = 6 the range is blocks 5 and 6, so the node
// gets the new size plus Prefix(5) - Prefix(4). Both prefixes have to be read before the node is
// pushed and FCount changes.
void TRowBlocks::TBlockIndex::PushBack(qint64 rows, qint64 chars)
{
    const int i = FCount + 1;
    const int low = i & -i;
    const TSums upTo = Prefix(i - 1);
    const TSums below = Prefix(i - low);
    FTree.push_back({rows + upTo.Rows - below.Rows, chars + upTo.Chars - below.Chars});
    FCount = i;
    FTopBit = int(std::bit_floor(unsigned(FCount)));
}

// Sums the first `blocks` blocks by dropping the lowest set bit each time: Prefix(6) adds node 6
// and node 4. A count of 0 gives zero sums.
TRowBlocks::TBlockIndex::TSums TRowBlocks::TBlockIndex::Prefix(int blocks) const
{
    TSums sum;
    for (int i = blocks; i > 0; i -= i & -i) {
        sum.Rows += FTree[size_t(i)].Rows;
        sum.Chars += FTree[size_t(i)].Chars;
    }
    return sum;
}

// Descends by halving steps, taking a node whenever its rows still fit at or before row. The count
// returned is also the zero-based number of the block that holds the row, and before receives the
// sums of all blocks ahead of it. With blocks of 10, 20 and 30 rows, row 30 takes node 2 (30 <=
// 30) and refuses node 3, giving block 2 with 30 rows before it. A row at or past the total gives
// FCount, which names no block.
int TRowBlocks::TBlockIndex::FindByRow(qint64 row, TSums &before) const
{
    // The number of leading blocks whose rows do not pass row.
    int pos = 0;
    before = TSums();
    for (int step = FTopBit; step > 0; step >>= 1) {
        if (pos + step <= FCount && before.Rows + FTree[size_t(pos + step)].Rows <= row) {
            pos += step;
            before.Rows += FTree[size_t(pos)].Rows;
            before.Chars += FTree[size_t(pos)].Chars;
        }
    }
    return pos;
}

// The same descent, steered by characters. An offset that equals a sum belongs to the next block,
// since that is where its character stands.
int TRowBlocks::TBlockIndex::FindByChar(qint64 offset, TSums &before) const
{
    int pos = 0;
    before = TSums();
    for (int step = FTopBit; step > 0; step >>= 1) {
        if (pos + step <= FCount && before.Chars + FTree[size_t(pos + step)].Chars <= offset) {
            pos += step;
            before.Rows += FTree[size_t(pos)].Rows;
            before.Chars += FTree[size_t(pos)].Chars;
        }
    }
    return pos;
}

// ---- lookups -----------------------------------------------------------------

TRowBlocks::TRowBlocks()
{
    FIndex.Rebuild(FBlocks);
}

TRowBlocks::~TRowBlocks() = default;

// Moves a spot to row inBlock of the same block and keeps CharInBlock in step by adding or taking
// away the lengths passed. In a block of 1000 rows, going from row 0 to row 990 starts at the end
// and walks back 10 rows. The spot given must already be right for this block, as its place may be
// the one the walk starts from.
void TRowBlocks::StepTo(const TBlock &block, TSpot &spot, int inBlock)
{
    // Walk from whichever is nearest: the block's start, its end or the place given.
    const int fromHere = std::abs(inBlock - spot.InBlock);
    if (inBlock < fromHere) {
        spot.InBlock = 0;
        spot.CharInBlock = 0;
    } else if (block.RowCount() - inBlock < fromHere) {
        spot.InBlock = block.RowCount();
        spot.CharInBlock = block.CharCount();
    }
    while (spot.InBlock < inBlock)
        spot.CharInBlock += block.Rows[size_t(spot.InBlock++)].Length;
    while (spot.InBlock > inBlock)
        spot.CharInBlock -= block.Rows[size_t(--spot.InBlock)].Length;
}

// Lookups get the tree through here, so a tree made stale by renumbered blocks is rebuilt at the
// first use. However many changes mark it dirty between two lookups, they cost one rebuild.
const TRowBlocks::TBlockIndex &TRowBlocks::Index() const
{
    if (FIndexDirty) {
        FIndex.Rebuild(FBlocks);
        FIndexDirty = false;
    }
    return FIndex;
}

void TRowBlocks::IndexAdd(int block, qint64 rows, qint64 chars)
{
    // A dirty tree takes no point updates: its nodes may stand for other block numbers, and the
    // rebuild reads the sizes from the blocks themselves.
    if (!FIndexDirty)
        FIndex.Add(block, rows, chars);
}

void TRowBlocks::IndexPushBack(qint64 rows, qint64 chars)
{
    if (!FIndexDirty)
        FIndex.PushBack(rows, chars);
}

// Points the remembered place at the first row of a block, for use after an edit has made places
// further inside it wrong. A number outside the list, as after the last block was removed, leaves
// no place remembered.
void TRowBlocks::RememberBlockStart(int block, int firstRow, qint64 firstChar) const
{
    if (block < 0 || block >= int(FBlocks.size())) {
        FLast.Block = -1;
        return;
    }
    FLast = TSpot{block, 0, 0, firstRow, firstChar};
}

namespace {
constexpr int kNearBlocks = 8;
}

// Walks a few blocks from the last place found; `side` tells whether the target
// lies before (-1), in (0) or after (1) the block the spot names.
template <typename Side>
bool TRowBlocks::NearSpot(TSpot &spot, Side side) const
{
    // Without a remembered place there is nothing to walk from, and the caller falls back on the
    // tree.
    if (FLast.Block < 0)
        return false;
    spot = FLast;
    // Tests the remembered block and at most eight steps away from it. The block starts are
    // carried along by adding or subtracting the sizes of the blocks passed, so the tree is not
    // read and need not be rebuilt. On failure spot holds wherever the walk stopped, so callers
    // have to reset it.
    for (int steps = 0; steps <= kNearBlocks; ++steps) {
        const TBlock &block = *FBlocks[size_t(spot.Block)];
        const int where = side(spot, block);
        if (where < 0) {
            if (spot.Block == 0)
                return false;
            const TBlock &prev = *FBlocks[size_t(spot.Block) - 1];
            // Going back, the start of the previous block is this block's start less the previous
            // block's size: from row 500 over a block of 200 rows it is row 300.
            spot = TSpot{spot.Block - 1, 0, 0, spot.BlockFirstRow - prev.RowCount(),
                         spot.BlockFirstChar - prev.CharCount()};
        } else if (where > 0) {
            if (spot.Block + 1 >= int(FBlocks.size()))
                return false;
            spot = TSpot{spot.Block + 1, 0, 0, spot.BlockFirstRow + block.RowCount(),
                         spot.BlockFirstChar + block.CharCount()};
        } else {
            return true;
        }
    }
    return false;
}

bool TRowBlocks::NearRow(int row, TSpot &spot) const
{
    return NearSpot(spot, [row](const TSpot &at, const TBlock &block) {
        return row < at.BlockFirstRow ? -1 : row >= at.BlockFirstRow + block.RowCount() ? 1 : 0;
    });
}

bool TRowBlocks::NearOffset(qint64 offset, TSpot &spot) const
{
    return NearSpot(spot, [offset](const TSpot &at, const TBlock &block) {
        return offset < at.BlockFirstChar ? -1 : offset >= at.BlockFirstChar + block.CharCount() ? 1 : 0;
    });
}

// Finds the spot of a row that must exist, and remembers it for the next call. The result names
// the block, the row's place in it and the sums before the block, so absolute positions come from
// adding the two parts.
TRowBlocks::TSpot TRowBlocks::FindRow(int row) const
{
    Q_ASSERT(row >= 0 && row < FRowCount);
    // A scan asks for the same row, or the next, many times over: no walk then.
    if (FLast.Block >= 0) {
        const int inBlock = row - FLast.BlockFirstRow;
        const TBlock &block = *FBlocks[size_t(FLast.Block)];
        if (inBlock == FLast.InBlock)
            return FLast;
        // The step to the next row adds one length, but only inside the block. Past its last row
        // the search goes through NearRow, which crosses to the next block.
        if (inBlock == FLast.InBlock + 1 && inBlock < block.RowCount()) {
            FLast.CharInBlock += block.Rows[size_t(FLast.InBlock)].Length;
            FLast.InBlock = inBlock;
            return FLast;
        }
    }
    TSpot spot;
    if (!NearRow(row, spot)) {
        TBlockIndex::TSums before;
        // NearRow may have left a half-walked place in spot. InBlock and CharInBlock must start
        // from 0, or StepTo would count from a row of another block.
        spot = TSpot();
        spot.Block = Index().FindByRow(row, before);
        spot.BlockFirstRow = int(before.Rows);
        spot.BlockFirstChar = before.Chars;
    }
    StepTo(*FBlocks[size_t(spot.Block)], spot, row - spot.BlockFirstRow);
    FLast = spot;
    return spot;
}

// Finds the row that contains an offset. Offsets at or past the end give the last row and negative
// ones count as 0, but the text must have at least one row.
TRowBlocks::TSpot TRowBlocks::FindOffset(qint64 offset) const
{
    Q_ASSERT(FRowCount > 0);
    if (offset >= FCharCount)
        return FindRow(FRowCount - 1);
    offset = std::max<qint64>(offset, 0);
    TSpot spot;
    if (!NearOffset(offset, spot)) {
        TBlockIndex::TSums before;
        spot = TSpot();
        spot.Block = Index().FindByChar(offset, before);
        spot.BlockFirstRow = int(before.Rows);
        spot.BlockFirstChar = before.Chars;
    }
    const TBlock &block = *FBlocks[size_t(spot.Block)];
    const qint64 rel = offset - spot.BlockFirstChar;
    const qint64 fromHere = std::abs(rel - spot.CharInBlock);
    // The walk starts at the nearest of the block's start, its end and the place given, measured
    // here in characters and not in rows.
    if (rel < fromHere) {
        spot.InBlock = 0;
        spot.CharInBlock = 0;
    } else if (block.CharCount() - rel < fromHere) {
        spot.InBlock = block.RowCount();
        spot.CharInBlock = block.CharCount();
    }
    // Steps back until the row starts at or before rel. A start at the block's end always takes at
    // least one step, as rel lies inside the block, so the loop below never reads past the last
    // record.
    while (spot.CharInBlock > rel)
        spot.CharInBlock -= block.Rows[size_t(--spot.InBlock)].Length;
    // The <= moves over rows that end at rel, and over empty ones: with lengths 3, 0 and 2, rel 3
    // lands on the third row. The loop ends inside the block because rel is less than its
    // character count.
    while (spot.CharInBlock + block.Rows[size_t(spot.InBlock)].Length <= rel)
        spot.CharInBlock += block.Rows[size_t(spot.InBlock++)].Length;
    FLast = spot;
    return spot;
}

// An empty text has no row to name, so the result is -1 and the row start, if asked for, is 0.
int TRowBlocks::RowAtOffset(qint64 offset, qint64 *rowStart) const
{
    if (FRowCount == 0) {
        if (rowStart)
            *rowStart = 0;
        return -1;
    }
    const TSpot spot = FindOffset(offset);
    if (rowStart)
        *rowStart = spot.BlockFirstChar + spot.CharInBlock;
    return spot.BlockFirstRow + spot.InBlock;
}

// Row numbers outside the text are clamped: at or past the end gives the character count, so
// RowStart(row + 1) is also the end of the last row. The end is tested first, which covers row 0
// of an empty text.
qint64 TRowBlocks::RowStart(int row) const
{
    if (row >= FRowCount)
        return FCharCount;
    if (row <= 0)
        return 0;
    const TSpot spot = FindRow(row);
    return spot.BlockFirstChar + spot.CharInBlock;
}

// Gives the characters of the whole block around offset, with the text position of the first one,
// so that a reader can go on through the window without a lookup per character. The pointer leads
// into the block's own array and holds only until the text is next changed.
bool TRowBlocks::TextWindow(qint64 offset, const char16_t *&chars, qint64 &start, qint64 &length) const
{
    if (offset < 0 || offset >= FCharCount)
        return false;
    const TSpot spot = FindOffset(offset);
    const TBlock &block = *FBlocks[size_t(spot.Block)];
    chars = block.Text.data();
    start = spot.BlockFirstChar;
    length = block.CharCount();
    return true;
}

// The reference points into a block's array, so an edit that moves or frees that array ends its
// use.
const TRowRecord &TRowBlocks::Record(int row) const
{
    const TSpot spot = FindRow(row);
    return FBlocks[size_t(spot.Block)]->Rows[size_t(spot.InBlock)];
}

QStringView TRowBlocks::RowText(int row) const
{
    const TSpot spot = FindRow(row);
    const TBlock &block = *FBlocks[size_t(spot.Block)];
    return QStringView(block.Text.data() + spot.CharInBlock,
                       block.Rows[size_t(spot.InBlock)].Length);
}

bool TRowBlocks::RowEndsInCR(int row) const
{
    const QStringView text = RowText(row);
    return !text.isEmpty() && text.back() == QChar(CR);
}

// The row lookup for the setters: it returns the block for writing, with the row's place in it and
// the place of the row's first character, which serves the text and the style array alike.
TRowBlocks::TBlock &TRowBlocks::BlockOf(int row, int &inBlock, int &charInBlock)
{
    const TSpot spot = FindRow(row);
    inBlock = spot.InBlock;
    charInBlock = spot.CharInBlock;
    return *FBlocks[size_t(spot.Block)];
}

void TRowBlocks::SetRowFlags(int row, quint16 flags)
{
    int i, c;
    TRowRecord &r = BlockOf(row, i, c).Rows[size_t(i)];
    // Only the bits of rfPublicMask come from the caller. The others, which say what the block
    // stores for the row, keep their value even if flags has them set.
    r.Flags = quint16((r.Flags & ~rfPublicMask) | (flags & rfPublicMask));
}

void TRowBlocks::SetRowBookmarkBits(int row, quint16 bits)
{
    int i, c;
    BlockOf(row, i, c).Rows[size_t(i)].BookmarkBits = bits;
}

// The bytes count only while the row is flagged rfStyled. The block's array may exist for the sake
// of other rows, and null tells the caller that this row has to be styled first.
const quint8 *TRowBlocks::RowStyles(int row) const
{
    const TSpot spot = FindRow(row);
    const TBlock &block = *FBlocks[size_t(spot.Block)];
    if (!(block.Rows[size_t(spot.InBlock)].Flags & rfStyled))
        return nullptr;
    return block.Styles.data() + spot.CharInBlock;
}

void TRowBlocks::SetRowStyles(int row, const quint8 *bytes)
{
    // The capture has to see the row before the copy below overwrites its old bytes.
    if (FCapture)
        FCapture->Take(*this, row);
    int i, c;
    TBlock &block = BlockOf(row, i, c);
    if (block.Styles.empty()) {
        // The other rows stay without styles: their bytes need no value yet.
        block.Styles.reserve(block.Text.capacity());
        block.Styles.resize(block.Text.size());
    }
    TRowRecord &r = block.Rows[size_t(i)];
    // bytes must hold one style per character of the row. The style array runs parallel to the
    // text, so the row's place in the text is its place here too.
    std::copy(bytes, bytes + r.Length, block.Styles.begin() + c);
    r.Flags |= rfStyled;
}

// ---- walking rows --------------------------------------------------------------

TRowBlocks::TRowWalker::TRowWalker(TRowBlocks &rows, const TSpot &spot)
    : FRows(&rows), FBlock(rows.FBlocks[size_t(spot.Block)].get()), FBlockIndex(spot.Block),
      FInBlock(spot.InBlock), FCharInBlock(spot.CharInBlock), FRow(spot.BlockFirstRow + spot.InBlock)
{
}

// The walker holds a raw pointer to its block. It must not be kept across an edit that could
// split, merge or remove blocks.
TRowBlocks::TRowWalker TRowBlocks::WalkRows(int row)
{
    return TRowWalker(*this, FindRow(row));
}

void TRowBlocks::TRowWalker::AddStyleArray()
{
    // As SetRowStyles does: room for the block's text to grow, and no value for
    // bytes that the scan writes before their rows count as styled.
    FBlock->Styles.reserve(FBlock->Text.capacity());
    FBlock->Styles.resize(FBlock->Text.size());
}

// Enters the next block at its first row. FRow goes up by one, so the walker has to stand on the
// last row of its block when this is called. At the last block it returns false and leaves the
// walker where it is.
bool TRowBlocks::TRowWalker::NextBlock()
{
    if (FBlockIndex + 1 >= int(FRows->FBlocks.size()))
        return false;
    FBlock = FRows->FBlocks[size_t(++FBlockIndex)].get();
    FInBlock = 0;
    FCharInBlock = 0;
    ++FRow;
    return true;
}

void TRowBlocks::ClearEndStates()
{
    if (FCapture)
        FCapture->Break();
    for (auto &block : FBlocks)
        for (TRowRecord &r : block->Rows)
            r.EndState = 0;
}

// Unlike RowStyles, this ignores rfStyled: it also gives the bytes of a row whose styles were
// dropped, as DropRowStyles clears the flag and leaves the bytes. They need not match the row's
// present text. Null means that the block has no style array.
const quint8 *TRowBlocks::KeptRowStyles(int row) const
{
    const TSpot spot = FindRow(row);
    const TBlock &block = *FBlocks[size_t(spot.Block)];
    return block.Styles.empty() ? nullptr : block.Styles.data() + spot.CharInBlock;
}

void TRowBlocks::DropRowStyles(int row)
{
    // Not taken into a capture: an edit drops a row's styles after its splice,
    // when the bytes no longer fit the characters.
    int i, c;
    BlockOf(row, i, c).Rows[size_t(i)].Flags &= quint16(~rfStyled);
}

void TRowBlocks::SetRowEndState(int row, quint16 state)
{
    int i, c;
    BlockOf(row, i, c).Rows[size_t(i)].EndState = StoredEndState(state);
}

// Slots are sorted by their row within the block, which the binary search depends on. The marks
// stay owned by the slot, and a row without a slot gives null.
TLineMarks *TRowBlocks::FindMarks(const TBlock &block, int inBlock)
{
    auto at = std::lower_bound(block.Marks.begin(), block.Marks.end(), inBlock,
                               [](const TMarkSlot &s, int row) { return s.Row < row; });
    return at != block.Marks.end() && at->Row == inBlock ? at->Marks.get() : nullptr;
}

TLineMarks *TRowBlocks::RowMarks(int row)
{
    int i, c;
    TBlock &block = BlockOf(row, i, c);
    return block.Rows[size_t(i)].Flags & rfMarked ? FindMarks(block, i) : nullptr;
}

const TLineMarks *TRowBlocks::RowMarks(int row) const
{
    const TSpot spot = FindRow(row);
    const TBlock &block = *FBlocks[size_t(spot.Block)];
    return block.Rows[size_t(spot.InBlock)].Flags & rfMarked ? FindMarks(block, spot.InBlock)
                                                              : nullptr;
}

// Keeps the rfMarked flag and the slot in step: a row has the flag exactly when the block has a
// slot for it. Null or empty marks take both away, and marks already there are replaced and freed.
// Inserting at the place found keeps the slots sorted.
void TRowBlocks::SetRowMarks(int row, std::unique_ptr<TLineMarks> marks)
{
    int i, c;
    TBlock &block = BlockOf(row, i, c);
    auto at = std::lower_bound(block.Marks.begin(), block.Marks.end(), i,
                               [](const TMarkSlot &s, int r) { return s.Row < r; });
    const bool present = at != block.Marks.end() && at->Row == i;
    TRowRecord &r = block.Rows[size_t(i)];
    if (!marks || marks->Empty()) {
        if (present)
            block.Marks.erase(at);
        r.Flags &= quint16(~rfMarked);
        return;
    }
    if (present)
        at->Marks = std::move(marks);
    else
        block.Marks.insert(at, TMarkSlot{i, std::move(marks)});
    r.Flags |= rfMarked;
}

// Hands the marks over to the caller and leaves the row unmarked, for moving them to another row.
// The flag is tested first, so an unmarked row costs no search.
std::unique_ptr<TLineMarks> TRowBlocks::TakeRowMarks(int row)
{
    int i, c;
    TBlock &block = BlockOf(row, i, c);
    TRowRecord &r = block.Rows[size_t(i)];
    if (!(r.Flags & rfMarked))
        return nullptr;
    r.Flags &= quint16(~rfMarked);
    auto at = std::lower_bound(block.Marks.begin(), block.Marks.end(), i,
                               [](const TMarkSlot &s, int rr) { return s.Row < rr; });
    if (at == block.Marks.end() || at->Row != i)
        return nullptr;
    std::unique_ptr<TLineMarks> marks = std::move(at->Marks);
    block.Marks.erase(at);
    return marks;
}

QString TRowBlocks::Text(qint64 start, qint64 end) const
{
    start = std::clamp<qint64>(start, 0, FCharCount);
    // Clamping end to start turns a reversed range into an empty one, so the length below is never
    // negative.
    end = std::clamp<qint64>(end, start, FCharCount);
    QString result(end - start, Qt::Uninitialized);
    CopyText(start, end, reinterpret_cast<char16_t *>(result.data()));
    return result;
}

void TRowBlocks::CopyText(qint64 start, qint64 end, char16_t *dest) const
{
    start = std::clamp<qint64>(start, 0, FCharCount);
    end = std::clamp<qint64>(end, start, FCharCount);
    if (start == end)
        return;
    const TSpot spot = FindOffset(start);
    qint64 rel = start - spot.BlockFirstChar;
    qint64 left = end - start;
    // Copies block by block; only the first one starts inside. With blocks of 100 and 50
    // characters, the range 90 to 120 takes 10 characters from place 90 and then 20 from place 0.
    // The clamping above ensures that the blocks hold enough characters to bring left to 0.
    for (size_t b = size_t(spot.Block); left > 0; ++b, rel = 0) {
        const TBlock &block = *FBlocks[b];
        const qint64 n = std::min<qint64>(left, block.CharCount() - rel);
        std::copy(block.Text.data() + rel, block.Text.data() + rel + n, dest);
        dest += n;
        left -= n;
    }
}

// ---- edits -------------------------------------------------------------------

void TRowBlocks::ShiftMarkSlots(TBlock &block, int fromRow, int delta)
{
    for (TMarkSlot &s : block.Marks)
        if (s.Row >= fromRow)
            s.Row += delta;
}

// Replaces characters inside one row, which must hold the whole removed range. The number of rows
// stays the same, so the tree gets a change in characters only. Styles of the new characters are
// zero and rfStyled is left as it was; DropRowStyles clears it.
void TRowBlocks::SpliceRow(int row, int pos, int removeCount, const char16_t *insert, int insertCount)
{
    if (FCapture)
        FCapture->Take(*this, row);
    ++FVersion;
    const TSpot spot = FindRow(row);
    TBlock &block = *FBlocks[size_t(spot.Block)];
    TRowRecord &r = block.Rows[size_t(spot.InBlock)];
    Q_ASSERT(pos >= 0 && pos + removeCount <= r.Length);
    Q_ASSERT(r.Length - removeCount + insertCount <= kRecordLengthLimit);
    const size_t at = size_t(spot.CharInBlock + pos);
    Splice(block.Text, at, size_t(removeCount), insert, size_t(insertCount));
    if (!block.Styles.empty())
        Splice<quint8>(block.Styles, at, size_t(removeCount), nullptr, size_t(insertCount));
    r.Length = quint16(r.Length - removeCount + insertCount);
    const int delta = insertCount - removeCount;
    IndexAdd(spot.Block, 0, delta);
    FCharCount += delta;
    // The spot of this row itself is still right; any other remembered place is not.
    FLast = spot;
    // Splitting comes last, as it reads the remembered place and updates the tree from the sizes
    // recorded just above. Rows did not change, so only the characters can pass the limit. A block
    // that shrinks here is not merged with its neighbours.
    if (block.CharCount() > kMaxChars)
        SplitBlock(spot.Block);
}

namespace {

// Applies the splices to one array where it stands, each at its place in the
// array as it was: growing, the stretches between the places move right from the
// last one back; shrinking, left from the first one on. put(k, dest) writes
// splice k's new elements.
template <class V, class Put>
void SpliceInPlace(V &v, const TRowBlocks::TRowSplice *splices, const size_t *at, int count, qsizetype delta,
                   Put put)
{
    const size_t oldSize = v.size();
    auto *data = v.data();
    if (delta > 0) {
        // Exactly what is needed, as a block built whole has: a margin here would
        // keep the freed arrays of a large replace from serving the next blocks.
        v.reserve(oldSize + size_t(delta));
        v.resize(oldSize + size_t(delta));
        data = v.data();
        qsizetype shift = delta;
        size_t end = oldSize;
        // shift is how far the stretch behind splice k moves. In "abcdef", with b becoming XY and
        // e becoming ZW, f moves by 2, ZW goes to place 5, cd moves by 1 and XY goes to place 1,
        // giving "aXYcdZWf". Working from the back means that each stretch lands on room that is
        // already vacated.
        for (int k = count - 1; k >= 0; --k) {
            const TRowBlocks::TRowSplice &s = splices[k];
            const size_t from = at[k] + size_t(s.Remove);
            std::move_backward(data + from, data + end, data + qsizetype(end) + shift);
            shift -= s.InsertCount - s.Remove;
            put(k, data + qsizetype(at[k]) + shift);
            end = at[k];
        }
        return;
    }
    qsizetype shift = 0;
    size_t from = 0;
    // Here shift is zero or negative. Removing b and e from "abcdef" moves cd one place left and f
    // two, giving "acdf". Splices that keep the length leave shift at 0, so only their own
    // elements are written.
    for (int k = 0; k < count; ++k) {
        const TRowBlocks::TRowSplice &s = splices[k];
        if (shift != 0)
            std::move(data + from, data + at[k], data + qsizetype(from) + shift);
        put(k, data + qsizetype(at[k]) + shift);
        shift += s.InsertCount - s.Remove;
        from = at[k] + size_t(s.Remove);
    }
    if (shift != 0) {
        std::move(data + from, data + oldSize, data + qsizetype(from) + shift);
        v.resize(oldSize + size_t(delta));
    }
}

} // namespace

// Applies many splices in one pass over one block. They must be sorted in text order, must not
// overlap, and must all lie in the block of the first one. Pos counts from the start of the row as
// it was before any of them, so earlier splices do not shift later ones.
void TRowBlocks::SpliceRows(const TRowSplice *splices, int count)
{
    if (count <= 0)
        return;
    if (FCapture)
        for (int k = 0; k < count; ++k)
            if (k == 0 || splices[k].Row != splices[k - 1].Row)
                FCapture->Take(*this, splices[k].Row);
    ++FVersion;
    const TSpot spot = FindRow(splices[0].Row);
    TBlock &block = *FBlocks[size_t(spot.Block)];
    const bool styled = !block.Styles.empty();
    int delta = 0;
    bool grows = false, shrinks = false;
    FSpliceAt.resize(size_t(count));
    int inBlock = spot.InBlock;
    int rowStart = spot.CharInBlock;
    // Turns row and Pos into places in the block's old text. The row start is carried on from
    // splice to splice, so the rows between are passed once however many splices there are.
    for (int k = 0; k < count; ++k) {
        const TRowSplice &s = splices[k];
        delta += s.InsertCount - s.Remove;
        grows = grows || s.InsertCount > s.Remove;
        shrinks = shrinks || s.InsertCount < s.Remove;
        const int target = s.Row - spot.BlockFirstRow;
        Q_ASSERT(target >= inBlock && target < block.RowCount());
        while (inBlock < target)
            rowStart += block.Rows[size_t(inBlock++)].Length;
        FSpliceAt[size_t(k)] = size_t(rowStart + s.Pos);
        Q_ASSERT((k == 0 || FSpliceAt[size_t(k)] >= FSpliceAt[size_t(k) - 1] + size_t(splices[k - 1].Remove))
                 && s.Pos + s.Remove <= block.Rows[size_t(inBlock)].Length);
    }
    const size_t *at = FSpliceAt.data();
    // Moving in place works only when the stretches all go one way. With growing and shrinking
    // splices mixed, a stretch could be written over one that has not been moved yet, so that case
    // builds new arrays.
    if (!(grows && shrinks)) {
        // A replace-all and its undo change every place by the same amount: the
        // arrays are moved where they stand, not copied whole.
        SpliceInPlace(block.Text, splices, at, count, delta, [splices](int k, char16_t *dest) {
            std::copy(splices[k].Insert, splices[k].Insert + splices[k].InsertCount, dest);
        });
        if (styled)
            SpliceInPlace(block.Styles, splices, at, count, delta, [splices](int k, quint8 *dest) {
                std::fill(dest, dest + splices[k].InsertCount, quint8(0));
            });
    } else {
        const size_t size = size_t(block.CharCount() + delta);
        FSpliceText.clear();
        // At least the block's present capacity is reserved, so the block keeps its spare room
        // after the swap. The swap leaves the old array in FSpliceText, where the next mixed
        // splice can use it again.
        FSpliceText.reserve(std::max(size, block.Text.capacity()));
        if (styled) {
            FSpliceStyles.clear();
            FSpliceStyles.reserve(FSpliceText.capacity());
        }
        size_t from = 0;
        for (int k = 0; k < count; ++k) {
            const TRowSplice &s = splices[k];
            FSpliceText.insert(FSpliceText.end(), block.Text.begin() + qsizetype(from),
                               block.Text.begin() + qsizetype(at[k]));
            FSpliceText.insert(FSpliceText.end(), s.Insert, s.Insert + s.InsertCount);
            if (styled) {
                FSpliceStyles.insert(FSpliceStyles.end(), block.Styles.begin() + qsizetype(from),
                                     block.Styles.begin() + qsizetype(at[k]));
                FSpliceStyles.insert(FSpliceStyles.end(), size_t(s.InsertCount), quint8(0));
            }
            from = at[k] + size_t(s.Remove);
        }
        // What follows the last splice is copied too, before the swap puts the new text in the
        // block's place.
        FSpliceText.insert(FSpliceText.end(), block.Text.begin() + qsizetype(from), block.Text.end());
        if (styled) {
            FSpliceStyles.insert(FSpliceStyles.end(), block.Styles.begin() + qsizetype(from), block.Styles.end());
            block.Styles.swap(FSpliceStyles);
        }
        block.Text.swap(FSpliceText);
    }
    // The lengths change once every place is found: the walk above needs the old ones.
    // A row's places are summed first: edits made backwards through a row come in
    // text order here, and the row may pass the cap between two of them.
    for (int k = 0; k < count;) {
        const int row = splices[k].Row;
        TRowRecord &r = block.Rows[size_t(row - spot.BlockFirstRow)];
        int length = r.Length;
        for (; k < count && splices[k].Row == row; ++k)
            length += splices[k].InsertCount - splices[k].Remove;
        Q_ASSERT(length >= 0 && length <= kRecordLengthLimit);
        r.Length = quint16(length);
    }
    IndexAdd(spot.Block, 0, delta);
    FCharCount += delta;
    RememberBlockStart(spot.Block, spot.BlockFirstRow, spot.BlockFirstChar);
    if (block.CharCount() > kMaxChars)
        SplitBlock(spot.Block);
}

// Replaces whole rows. A pure insertion, a pure removal and a range that crosses blocks go to
// InsertRowsAt and RemoveRowsAt; a range within one block is spliced directly. text must hold as
// many characters as the lengths in records add up to. marks names rows relative to the first new
// one, at most once each, and the entries used are moved out of it.
void TRowBlocks::ReplaceRows(int first, int count, const char16_t *text, const TRowRecord *records,
                             int newCount, TNewRowMarks *marks)
{
    Q_ASSERT(first >= 0 && count >= 0 && first + count <= FRowCount);
    ++FVersion;
    if (FCapture) {
        for (int k = 0; k < count; ++k)
            FCapture->Take(*this, first + k);
        if (newCount != count)
            FCapture->RowsMoved(first, count, newCount);
    }
    if (count == 0) {
        InsertRowsAt(first, text, records, newCount, marks);
        return;
    }
    if (newCount == 0) {
        RemoveRowsAt(first, count);
        return;
    }
    const TSpot spot = FindRow(first);
    TBlock &block = *FBlocks[size_t(spot.Block)];
    if (spot.InBlock + count > block.RowCount()) {
        // After the removal, first may be the end of the text, or no block may be left.
        // InsertRowsAt handles both.
        RemoveRowsAt(first, count);
        InsertRowsAt(first, text, records, newCount, marks);
        return;
    }
    // Within one block: one splice of each array.
    const int i = spot.InBlock;
    // The old lengths must be summed before the records are overwritten, as they tell how many
    // characters to take out.
    const int oldChars = SumLengths(block.Rows.data() + i, count);
    const int newChars = SumLengths(records, newCount);
    Splice(block.Rows, size_t(i), size_t(count), records, size_t(newCount));
    for (int k = 0; k < newCount; ++k) {
        // Private flags in the caller's records would claim styles or marks that this block does
        // not hold for the new rows. They are cleared here, and rfMarked is set again below for
        // rows that get marks.
        block.Rows[size_t(i + k)].Flags &= rfPublicMask;
        block.Rows[size_t(i + k)].EndState = 0;
    }
    Splice(block.Text, size_t(spot.CharInBlock), size_t(oldChars), text, size_t(newChars));
    if (!block.Styles.empty())
        Splice<quint8>(block.Styles, size_t(spot.CharInBlock), size_t(oldChars), nullptr,
                       size_t(newChars));
    // Marks of the replaced rows go first, then those behind them move. With i = 4, count 3 and
    // newCount 1, a slot at row 5 is erased and one at row 9 becomes row 7.
    std::erase_if(block.Marks, [&](const TMarkSlot &s) { return s.Row >= i && s.Row < i + count; });
    ShiftMarkSlots(block, i + count, newCount - count);
    if (marks) {
        for (auto &[rel, m] : *marks) {
            if (m && !m->Empty() && rel >= 0 && rel < newCount) {
                auto at = std::lower_bound(block.Marks.begin(), block.Marks.end(), i + rel,
                                           [](const TMarkSlot &s, int r) { return s.Row < r; });
                block.Marks.insert(at, TMarkSlot{i + rel, std::move(m)});
                block.Rows[size_t(i + rel)].Flags |= rfMarked;
            }
        }
    }
    IndexAdd(spot.Block, newCount - count, newChars - oldChars);
    FRowCount += newCount - count;
    FCharCount += newChars - oldChars;
    RememberBlockStart(spot.Block, spot.BlockFirstRow, spot.BlockFirstChar);
    // A block over either limit is split. Otherwise, one that lost characters may now fit together
    // with a neighbour.
    if (block.CharCount() > kMaxChars || block.RowCount() > kMaxRows)
        SplitBlock(spot.Block);
    else if (newChars < oldChars)
        MergeAround(spot.Block);
}

// Puts rows in front of row `at`, or at the end when `at` is not below the row count. A row that
// starts a block takes the new rows into that block, not into the one before it.
void TRowBlocks::InsertRowsAt(int at, const char16_t *text, const TRowRecord *records, int newCount,
                              TNewRowMarks *marks)
{
    if (newCount <= 0)
        return;
    int b, i, c, firstRow;
    qint64 firstChar;
    if (FBlocks.empty()) {
        // The block is empty only for a moment: newCount is above 0, so it has rows before any
        // lookup can meet it. The tree gets a node of size zero now, so that the IndexAdd below
        // has one to add to.
        FBlocks.push_back(std::make_unique<TBlock>());
        IndexPushBack(0, 0);
        b = i = c = firstRow = 0;
        firstChar = 0;
    } else if (at >= FRowCount) {
        // FindRow accepts existing rows only, so the place past the last row is worked out from
        // the totals and the size of the last block.
        b = int(FBlocks.size()) - 1;
        i = FBlocks[size_t(b)]->RowCount();
        c = FBlocks[size_t(b)]->CharCount();
        firstRow = FRowCount - i;
        firstChar = FCharCount - c;
    } else {
        const TSpot spot = FindRow(at);
        b = spot.Block;
        i = spot.InBlock;
        c = spot.CharInBlock;
        firstRow = spot.BlockFirstRow;
        firstChar = spot.BlockFirstChar;
    }
    TBlock &block = *FBlocks[size_t(b)];
    const int newChars = SumLengths(records, newCount);
    Splice(block.Rows, size_t(i), 0, records, size_t(newCount));
    for (int k = 0; k < newCount; ++k) {
        block.Rows[size_t(i + k)].Flags &= rfPublicMask;
        block.Rows[size_t(i + k)].EndState = 0;
    }
    Splice(block.Text, size_t(c), 0, text, size_t(newChars));
    if (!block.Styles.empty())
        Splice<quint8>(block.Styles, size_t(c), 0, nullptr, size_t(newChars));
    ShiftMarkSlots(block, i, newCount);
    if (marks) {
        for (auto &[rel, m] : *marks) {
            if (m && !m->Empty() && rel >= 0 && rel < newCount) {
                auto pos = std::lower_bound(block.Marks.begin(), block.Marks.end(), i + rel,
                                            [](const TMarkSlot &s, int r) { return s.Row < r; });
                block.Marks.insert(pos, TMarkSlot{i + rel, std::move(m)});
                block.Rows[size_t(i + rel)].Flags |= rfMarked;
            }
        }
    }
    IndexAdd(b, newCount, newChars);
    FRowCount += newCount;
    FCharCount += newChars;
    RememberBlockStart(b, firstRow, firstChar);
    if (block.CharCount() > kMaxChars || block.RowCount() > kMaxRows)
        SplitBlock(b);
}

// Removes rows in three steps: the tail of the first block, then blocks that go whole, then the
// head of the block where the range ends. Only the two partly cut blocks move any data. A block
// left without rows is erased, since lookups and CheckConsistency expect each block to have some.
void TRowBlocks::RemoveRowsAt(int first, int count)
{
    if (count <= 0)
        return;
    Q_ASSERT(first >= 0 && first + count <= FRowCount);
    const TSpot spot = FindRow(first);
    int b = spot.Block;
    int i = spot.InBlock;
    int c = spot.CharInBlock;
    int left = count;
    bool blocksRemoved = false;
    struct TTouched {
        int Block;
        int Rows;
        int Chars;
    };
    TTouched touched[2];
    int touchedCount = 0;

    auto removeInBlock = [&](TBlock &block, int from, int charFrom, int n) {
        const int chars = SumLengths(block.Rows.data() + from, n);
        block.Rows.erase(block.Rows.begin() + from, block.Rows.begin() + from + n);
        block.Text.erase(block.Text.begin() + charFrom, block.Text.begin() + charFrom + chars);
        if (!block.Styles.empty())
            block.Styles.erase(block.Styles.begin() + charFrom,
                               block.Styles.begin() + charFrom + chars);
        std::erase_if(block.Marks, [&](const TMarkSlot &s) { return s.Row >= from && s.Row < from + n; });
        ShiftMarkSlots(block, from + n, -n);
        FRowCount -= n;
        FCharCount -= chars;
        // The character count goes back to the caller for the tree, because the lengths it was
        // summed from are erased by now.
        return chars;
    };

    // The first block, from the row on.
    {
        TBlock &block = *FBlocks[size_t(b)];
        const int n = std::min(left, block.RowCount() - i);
        const int chars = removeInBlock(block, i, c, n);
        left -= n;
        if (block.RowCount() == 0) {
            // b is not moved on here: after the erase it already names the block that followed.
            FBlocks.erase(FBlocks.begin() + b);
            blocksRemoved = true;
        } else {
            touched[touchedCount++] = {b, n, chars};
            ++b;
        }
    }
    // Whole blocks.
    int e = b;
    // Whole blocks are only counted here and erased together below, so the list of blocks is
    // closed up once.
    while (left > 0 && e < int(FBlocks.size()) && FBlocks[size_t(e)]->RowCount() <= left) {
        left -= FBlocks[size_t(e)]->RowCount();
        FRowCount -= FBlocks[size_t(e)]->RowCount();
        FCharCount -= FBlocks[size_t(e)]->CharCount();
        ++e;
    }
    if (e > b) {
        FBlocks.erase(FBlocks.begin() + b, FBlocks.begin() + e);
        blocksRemoved = true;
    }
    // The start of the last block.
    if (left > 0) {
        TBlock &block = *FBlocks[size_t(b)];
        const int chars = removeInBlock(block, 0, 0, left);
        touched[touchedCount++] = {b, left, chars};
    }
    // Erasing blocks renumbers the ones after them, so point updates by number would reach the
    // wrong nodes. Without such an erase at most two blocks changed, and their differences are
    // enough.
    if (blocksRemoved) {
        IndexReshaped();
    } else {
        for (int k = 0; k < touchedCount; ++k)
            IndexAdd(touched[k].Block, -touched[k].Rows, -touched[k].Chars);
    }
    // Whichever block now stands where the first one stood starts where it started.
    RememberBlockStart(spot.Block, spot.BlockFirstRow, spot.BlockFirstChar);
    if (!FBlocks.empty())
        MergeAround(std::min(b, int(FBlocks.size()) - 1));
}

void TRowBlocks::SplitBlock(int b)
{
    TBlock &block = *FBlocks[size_t(b)];
    // Greedy cuts: each piece takes rows while it stays within the fill sizes, so a
    // text that grows at its end leaves full blocks behind.
    std::vector<std::pair<int, int>> cuts; // (first row, first char) of each new piece
    int rows = 0, chars = 0, charPos = 0;
    for (int i = 0; i < block.RowCount(); ++i) {
        const int len = block.Rows[size_t(i)].Length;
        // With a fill size of 100 characters, rows of 60, 30 and 20 are cut before the third, as
        // 90 + 20 passes it. The test for rows > 0 lets a row longer than the fill size have a
        // piece of its own, where it would otherwise cut an empty one.
        if (rows > 0 && (rows + 1 > kFillRows || chars + len > kFillChars)) {
            cuts.emplace_back(i, charPos);
            rows = 0;
            chars = 0;
        }
        ++rows;
        chars += len;
        charPos += len;
    }
    if (cuts.empty())
        return;
    const bool styled = !block.Styles.empty();
    std::vector<std::unique_ptr<TBlock>> pieces;
    for (size_t k = 0; k < cuts.size(); ++k) {
        const int r0 = cuts[k].first;
        const int c0 = cuts[k].second;
        const int r1 = k + 1 < cuts.size() ? cuts[k + 1].first : block.RowCount();
        const int c1 = k + 1 < cuts.size() ? cuts[k + 1].second : block.CharCount();
        auto piece = std::make_unique<TBlock>();
        piece->Rows.assign(block.Rows.begin() + r0, block.Rows.begin() + r1);
        piece->Text.assign(block.Text.begin() + c0, block.Text.begin() + c1);
        if (styled)
            piece->Styles.assign(block.Styles.begin() + c0, block.Styles.begin() + c1);
        // The marks are moved out and leave null slots in the old block; the erase further down
        // removes them. Rows become relative to the piece, and the order of the slots carries
        // over.
        for (TMarkSlot &s : block.Marks)
            if (s.Row >= r0 && s.Row < r1)
                piece->Marks.push_back(TMarkSlot{s.Row - r0, std::move(s.Marks)});
        pieces.push_back(std::move(piece));
    }
    const int keepRows = cuts[0].first;
    const int keepChars = cuts[0].second;
    const int movedRows = block.RowCount() - keepRows;
    const int movedChars = block.CharCount() - keepChars;
    // The first piece stays in the old block, which is cut only after the others were copied out
    // of it.
    block.Rows.resize(size_t(keepRows));
    block.Text.resize(size_t(keepChars));
    if (styled)
        block.Styles.resize(size_t(keepChars));
    std::erase_if(block.Marks, [&](const TMarkSlot &s) { return s.Row >= keepRows; });
    Compact(block.Rows);
    Compact(block.Text);
    Compact(block.Styles);
    // This and the sizes are taken before the insertion, which lengthens the list and empties the
    // pointers in pieces.
    const bool atEnd = b + 1 == int(FBlocks.size());
    std::vector<qint64> sizes;
    for (auto &p : pieces)
        sizes.push_back(p->RowCount()), sizes.push_back(p->CharCount());
    FBlocks.insert(FBlocks.begin() + b + 1, std::make_move_iterator(pieces.begin()),
                   std::make_move_iterator(pieces.end()));
    // New blocks at the end renumber nothing, so the tree is corrected and appended to. This keeps
    // a text that grows at its end from needing a rebuild at each split.
    if (atEnd) {
        IndexAdd(b, -movedRows, -movedChars);
        for (size_t k = 0; k < sizes.size(); k += 2)
            IndexPushBack(sizes[k], sizes[k + 1]);
    } else {
        IndexReshaped();
    }
    // The start of block b is unchanged, but a row further inside may now lie in one of the
    // pieces. Later blocks keep their first row and character, and only their number goes up.
    if (FLast.Block == b)
        RememberBlockStart(b, FLast.BlockFirstRow, FLast.BlockFirstChar);
    else if (FLast.Block > b)
        FLast.Block += int(sizes.size() / 2);
}

// Tries block b with the one before it, then with the one after, and joins the first pair that
// fits the fill sizes together. One call makes at most one merge.
void TRowBlocks::MergeAround(int b)
{
    for (int left : {b - 1, b}) {
        if (left < 0 || left + 1 >= int(FBlocks.size()))
            continue;
        const TBlock &l = *FBlocks[size_t(left)];
        const TBlock &r = *FBlocks[size_t(left) + 1];
        if (l.RowCount() + r.RowCount() <= kFillRows && l.CharCount() + r.CharCount() <= kFillChars) {
            MergeInto(left);
            return;
        }
    }
}

void TRowBlocks::MergeInto(int left)
{
    TBlock &l = *FBlocks[size_t(left)];
    TBlock &r = *FBlocks[size_t(left) + 1];
    // A style array is either empty or as long as the text. If only one side has styles, the other
    // gets zeros, or the joined bytes would not line up with the characters.
    if (l.Styles.empty() != r.Styles.empty()) {
        if (l.Styles.empty())
            l.Styles.assign(l.Text.size(), 0);
        else
            r.Styles.assign(r.Text.size(), 0);
    }
    const int rowBase = l.RowCount();
    Grow(l.Rows, l.Rows.size() + r.Rows.size());
    l.Rows.insert(l.Rows.end(), r.Rows.begin(), r.Rows.end());
    Grow(l.Text, l.Text.size() + r.Text.size());
    l.Text.insert(l.Text.end(), r.Text.begin(), r.Text.end());
    if (!r.Styles.empty()) {
        Grow(l.Styles, l.Styles.size() + r.Styles.size());
        l.Styles.insert(l.Styles.end(), r.Styles.begin(), r.Styles.end());
    }
    // All of these rows come after those of the left block, so appending keeps the slots sorted.
    for (TMarkSlot &s : r.Marks)
        l.Marks.push_back(TMarkSlot{s.Row + rowBase, std::move(s.Marks)});
    // The left block already holds both texts, so its old size is the difference: 500 - 200 = 300.
    // It has to be read before the erase, which destroys the right block.
    const int leftChars = l.CharCount() - r.CharCount();
    FBlocks.erase(FBlocks.begin() + left + 1);
    IndexReshaped();
    if (FLast.Block == left)
        RememberBlockStart(left, FLast.BlockFirstRow, FLast.BlockFirstChar);
    else if (FLast.Block == left + 1)
        RememberBlockStart(left, FLast.BlockFirstRow - rowBase, FLast.BlockFirstChar - leftChars);
    else if (FLast.Block > left + 1)
        --FLast.Block;
}

void TRowBlocks::Clear()
{
    if (FCapture)
        FCapture->Break();
    ++FVersion;
    FBlocks.clear();
    FBlocks.shrink_to_fit();
    FIndex.Rebuild(FBlocks);
    FIndexDirty = false;
    FRowCount = 0;
    FCharCount = 0;
    Invalidate();
}

// Adds a ready block at the end, for building a text from its start. The caller chooses the size:
// the block is neither split nor merged here. At least one row is needed, as an empty block would
// break the lookups.
void TRowBlocks::AppendBlock(const TRowRecord *rows, int rowCount, const char16_t *text, bool styleRoom)
{
    const int chars = SumLengths(rows, rowCount);
    Q_ASSERT(rowCount > 0);
    if (FCapture)
        FCapture->Break();
    ++FVersion;
    auto block = std::make_unique<TBlock>();
    // Exactly the size it needs: a built text keeps no spare room.
    block->Rows.reserve(size_t(rowCount));
    block->Rows.assign(rows, rows + rowCount);
    for (TRowRecord &r : block->Rows)
        r.EndState = 0;
    block->Text.reserve(size_t(chars));
    block->Text.assign(text, text + chars);
    // Only capacity is set aside. The style array stays empty, so the block still counts as having
    // no styles.
    if (styleRoom)
        block->Styles.reserve(size_t(chars));
    FRowCount += rowCount;
    FCharCount += chars;
    FBlocks.push_back(std::move(block));
    IndexReshaped();
    Invalidate();
}

// Exchanges the contents of two texts. The captures stay with their objects and are broken on both
// sides, since the rows they followed are now in the other one.
void TRowBlocks::Swap(TRowBlocks &other)
{
    for (TStyleCapture *capture : {FCapture, other.FCapture})
        if (capture)
            capture->Break();
    std::swap(FBlocks, other.FBlocks);
    std::swap(FIndex, other.FIndex);
    std::swap(FIndexDirty, other.FIndexDirty);
    std::swap(FRowCount, other.FRowCount);
    std::swap(FCharCount, other.FCharCount);
    // Both versions become higher than either was: 5 and 9 both give 10. Whoever kept an old
    // number from either object sees a change.
    FVersion = other.FVersion = std::max(FVersion, other.FVersion) + 1;
    // The remembered places were not exchanged, and they name blocks that now belong to the other
    // object.
    Invalidate();
    other.Invalidate();
}

// ---- accounting --------------------------------------------------------------

TRowBlocksMemory TRowBlocks::Memory() const
{
    // Each heap block costs its size plus the allocator's header (16 bytes here);
    // arrays in an arena cost their size, and style room not written yet nothing.
    constexpr size_t kHeapHeader = 16;
    auto arrayBytes = [](const auto &v) -> size_t {
        // An array without capacity has no heap block, so no header is counted. A text array of
        // 1000 UTF-16 units outside an arena counts as 2000 + 16 = 2016 bytes.
        if (!v.capacity())
            return 0;
        return v.capacity() * sizeof(v[0]) + (InBlockArena(v.data()) ? 0 : kHeapHeader);
    };
    TRowBlocksMemory m;
    m.IndexBytes = FBlocks.capacity() * sizeof(void *) + FIndex.MemoryBytes() + 2 * kHeapHeader;
    for (const auto &bp : FBlocks) {
        const TBlock &b = *bp;
        m.IndexBytes += sizeof(TBlock) + kHeapHeader;
        m.TextBytes += arrayBytes(b.Text);
        if (!b.Styles.empty())
            m.StyleBytes += arrayBytes(b.Styles);
        m.RowBytes += arrayBytes(b.Rows);
        m.MarkBytes += b.Marks.capacity() * sizeof(TMarkSlot);
        for (const TMarkSlot &s : b.Marks)
            m.MarkBytes += s.Marks ? s.Marks->MemoryBytes() + kHeapHeader : 0;
    }
    return m;
}

// Checks the rules that the edits have to keep: no block without rows, the tree agreeing with the
// sizes, lengths adding up to the text, styles absent or as long as the text, and one slot per
// marked row in strictly rising order. A dirty tree is rebuilt by Index() before it is compared,
// so a mismatch points to a point update that went wrong.
bool TRowBlocks::CheckConsistency() const
{
    qint64 rows = 0, chars = 0;
    for (size_t b = 0; b < FBlocks.size(); ++b) {
        const TBlock &block = *FBlocks[b];
        if (block.RowCount() == 0)
            return false;
        const TBlockIndex::TSums before = Index().Prefix(int(b));
        if (before.Rows != rows || before.Chars != chars)
            return false;
        if (SumLengths(block.Rows.data(), block.RowCount()) != block.CharCount())
            return false;
        if (!block.Styles.empty() && block.Styles.size() != block.Text.size())
            return false;
        int marked = 0;
        for (const TRowRecord &r : block.Rows)
            marked += (r.Flags & rfMarked) ? 1 : 0;
        if (marked != int(block.Marks.size()))
            return false;
        for (size_t k = 0; k < block.Marks.size(); ++k) {
            const TMarkSlot &s = block.Marks[k];
            if (s.Row < 0 || s.Row >= block.RowCount() || !(block.Rows[size_t(s.Row)].Flags & rfMarked))
                return false;
            if (k > 0 && block.Marks[k - 1].Row >= s.Row)
                return false;
        }
        rows += block.RowCount();
        chars += block.CharCount();
    }
    return rows == FRowCount && chars == FCharCount;
}
