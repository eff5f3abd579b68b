// The rows of a text: their characters, style bytes, flags and marks, kept in
// blocks of whole rows with a counted index over the blocks.
//
// A block holds a run of rows: one array of row records, one of characters and,
// once any row of the block has been highlighted, one of style bytes parallel to
// the characters. A row's characters are therefore contiguous and never heap
// objects of their own. The block index is a Fenwick tree over the blocks' row
// and character counts, so that the row holding an offset, the start of a row and
// the row with an index are found in O(log blocks) plus a walk inside one block;
// the last place found is remembered, so sequential access costs O(1).
#pragma once

#include "editor/text/block_arena.h"
#include "editor/text/line_marks.h"

#include <QString>
#include <QStringView>
#include <QtGlobal>

#include <memory>
#include <new>
#include <utility>
#include <vector>

// Row flags (the low five bits and the wide flag are the row's public flag set).
enum : quint16 {
    rfRepaint = 0x01,
    rfRescan = 0x02,
    rfHasTab = 0x04,
    rfSpellPending = 0x08,
    rfScanPending = 0x10,
    rfStyled = 0x20, // the row's style bytes are valid
    rfMarked = 0x40, // the row has marks in its block's side list
    rfHasWide = 0x80, // the row holds a character of two display columns
    rfPublicMask = 0x9F,
};

// Bookmark bits 0 to 9 are the numbered bookmarks; bit 12 marks a continuation
// row (the row before it does not end in a line end). The other bits of the
// word are kept for whoever sets them.
constexpr quint16 bbBookmarkMask = 0x03FF;
constexpr quint16 bbContinuation = 0x1000;

// The highlighting scan's numbers for the tokenizer state at a row's end run
// from 1 to this; 0 is unknown.
constexpr quint16 kEndStateLimit = 0x1FFF;
// The longest row a record holds: the row cap of the store.
constexpr int kRecordLengthLimit = 0x7FF;

// Six bytes a row, each field packed to the range it holds: a text of short
// rows has a record for every few dozen characters.
struct __attribute__((packed)) TRowRecord {
    quint64 Length : 11 = 0;
    quint64 BookmarkBits : 16 = 0;
    quint64 Flags : 8 = 0;
    // The highlighting scan's number for the tokenizer state at the row's end;
    // 0 when unknown. A row cut anew loses it; a change inside the row keeps it
    // as the state the row ended in before, beside the row's lost styles.
    quint64 EndState : 13 = 0;
};
static_assert(sizeof(TRowRecord) == 6);
static_assert(rfHasWide < (1 << 8) && kEndStateLimit < (1 << 13));

// A number past the limit is stored as unknown.
constexpr quint16 StoredEndState(quint16 state) { return state <= kEndStateLimit ? state : 0; }
// Whether the row's style bytes hold: it has them and no scan is under way over it.
inline bool BytesHold(const TRowRecord &record)
{
    return (record.Flags & rfStyled) && !(record.Flags & rfScanPending);
}

using TStyleBytes = std::vector<quint8, TUninitAllocator<quint8>>;
using TBlockText = std::vector<char16_t, TBlockAllocator<char16_t>>;
using TBlockRecords = std::vector<TRowRecord, TBlockAllocator<TRowRecord>>;

// Marks for rows being inserted: (row index relative to the first new row, marks).
using TNewRowMarks = std::vector<std::pair<int, std::unique_ptr<TLineMarks>>>;

struct TRowBlocksMemory {
    size_t TextBytes = 0;
    size_t StyleBytes = 0;
    size_t RowBytes = 0;   // row records
    size_t IndexBytes = 0; // blocks, their headers and the block index
    size_t MarkBytes = 0;
};

class TStyleCapture;

class TRowBlocks {
public:
    TRowBlocks();
    ~TRowBlocks();
    TRowBlocks(const TRowBlocks &) = delete;
    TRowBlocks &operator=(const TRowBlocks &) = delete;

    int RowCount() const { return FRowCount; }
    qint64 CharCount() const { return FCharCount; }
    // Grows with every change of characters or rows; row views taken earlier are
    // stale once it has moved.
    quint64 Version() const { return FVersion; }

    // The row holding offset: the first row whose end lies after it, or the last
    // row when the offset is at or past the end. -1 without rows.
    int RowAtOffset(qint64 offset, qint64 *rowStart = nullptr) const;
    qint64 RowStart(int row) const;

    // The characters of the block holding offset: a run of whole rows lying one
    // after the other, valid until the text changes. False outside the text.
    bool TextWindow(qint64 offset, const char16_t *&chars, qint64 &start, qint64 &length) const;

    const TRowRecord &Record(int row) const;
    int RowLength(int row) const { return Record(row).Length; }
    QStringView RowText(int row) const;
    bool RowEndsInCR(int row) const;

    quint16 RowFlags(int row) const { return Record(row).Flags & rfPublicMask; }
    bool RowBytesHold(int row) const { return BytesHold(Record(row)); }
    void SetRowFlags(int row, quint16 flags);
    void SetRowBookmarkBits(int row, quint16 bits);

    // The row's style bytes, or null when the row has none.
    const quint8 *RowStyles(int row) const;
    // The bytes that lie beside the row's characters whether or not they hold (a
    // change inside a row keeps them in place, new characters taking 0); null
    // when the row's block has no style bytes.
    const quint8 *KeptRowStyles(int row) const;
    void SetRowStyles(int row, const quint8 *bytes);
    void DropRowStyles(int row);
    // Forgets every row's end state.
    void ClearEndStates();
    void SetRowEndState(int row, quint16 state);

    // While set, a row's style bytes and end state are kept in the capture
    // before anything changes them.
    void SetCapture(TStyleCapture *capture) { FCapture = capture; }
    TStyleCapture *Capture() const { return FCapture; }

    TLineMarks *RowMarks(int row);
    const TLineMarks *RowMarks(int row) const;
    void SetRowMarks(int row, std::unique_ptr<TLineMarks> marks);
    std::unique_ptr<TLineMarks> TakeRowMarks(int row);

    // Changes characters inside one row: removes removeCount characters at pos
    // and puts insertCount characters there. Style bytes follow (new ones are 0);
    // marks and flags are left to the caller. The row must stay within kRecordLengthLimit.
    void SpliceRow(int row, int pos, int removeCount, const char16_t *insert, int insertCount);

    // SpliceRow at many places of one block in one pass over its arrays: the
    // places ascend and do not overlap, lie in rows of the block that holds the
    // first one's row, and count their positions in the rows as they stood.
    struct TRowSplice {
        int Row;
        int Pos;
        int Remove;
        const char16_t *Insert;
        int InsertCount;
    };
    void SpliceRows(const TRowSplice *splices, int count);

    // Replaces count rows from first with newCount rows, whose characters lie one
    // after the other in text. The records' internal flags are ignored; marks are
    // given for the new rows that have any.
    void ReplaceRows(int first, int count, const char16_t *text, const TRowRecord *records,
                     int newCount, TNewRowMarks *marks = nullptr);
    void Clear();
    // Appends one block of whole rows at the end, for a text built aside; the
    // block keeps to the fill sizes and its records carry public flags only.
    // With styleRoom its style array has its room already, for a scan to come.
    void AppendBlock(const TRowRecord *rows, int rowCount, const char16_t *text, bool styleRoom);
    // Exchanges the rows with other's; both count as changed.
    void Swap(TRowBlocks &other);

    // The characters from start to end (clamped).
    QString Text(qint64 start, qint64 end) const;
    void CopyText(qint64 start, qint64 end, char16_t *dest) const;

    // Calls fn(row, record, text) for each row from first, count rows.
    template <class Fn>
    void ForEachRow(int first, int count, Fn &&fn) const;

    class TRowWalker;
    // A walker placed at row, which must exist.
    TRowWalker WalkRows(int row);

    TRowBlocksMemory Memory() const;
    int BlockCount() const { return int(FBlocks.size()); }
    // Checks the internal sums; for tests.
    bool CheckConsistency() const;

    // Block sizes: a block is split when it passes the maximum, into blocks of at
    // most the fill size; neighbours whose sum fits the fill size are merged after
    // a removal.
    static constexpr int kMaxChars = 8192;
    static constexpr int kFillChars = 6144;
    static constexpr int kMaxRows = 512;
    static constexpr int kFillRows = 384;

private:
    struct TMarkSlot {
        int Row; // within the block
        std::unique_ptr<TLineMarks> Marks;
    };
    struct TBlock {
        TBlockRecords Rows;
        TBlockText Text;
        TStyleBytes Styles; // empty, or parallel to Text
        std::vector<TMarkSlot> Marks; // sorted by Row
        int CharCount() const { return int(Text.size()); }
        int RowCount() const { return int(Rows.size()); }
    };
    // A row found: its block, its place in the block and where the block starts.
    struct TSpot {
        int Block = -1;
        int InBlock = 0;
        int CharInBlock = 0;
        int BlockFirstRow = 0;
        qint64 BlockFirstChar = 0;
    };
    // A Fenwick tree over the blocks' (rows, characters); one descent finds a
    // block and the sums before it.
    class TBlockIndex {
    public:
        struct TSums {
            qint64 Rows = 0;
            qint64 Chars = 0;
        };
        void Rebuild(const std::vector<std::unique_ptr<TBlock>> &blocks);
        void Add(int block, qint64 rows, qint64 chars);
        void PushBack(qint64 rows, qint64 chars);
        TSums Prefix(int blocks) const;
        // The block holding row (or offset), and the sums of the blocks before it.
        int FindByRow(qint64 row, TSums &before) const;
        int FindByChar(qint64 offset, TSums &before) const;
        size_t MemoryBytes() const { return FTree.capacity() * sizeof(TSums); }

    private:
        std::vector<TSums> FTree{TSums()};
        int FCount = 0;
        int FTopBit = 0;
    };

    TSpot FindRow(int row) const;
    TSpot FindOffset(qint64 offset) const;
    static void StepTo(const TBlock &block, TSpot &spot, int inBlock);
    TBlock &BlockOf(int row, int &inBlock, int &charInBlock);
    void Invalidate() { FLast.Block = -1; }
    // The index is rebuilt only when a lookup needs it: a run of edits in one
    // place, which the remembered place serves, reshapes blocks without it.
    const TBlockIndex &Index() const;
    void IndexAdd(int block, qint64 rows, qint64 chars);
    void IndexPushBack(qint64 rows, qint64 chars);
    void IndexReshaped() { FIndexDirty = true; }
    // Remembers the start of a block whose start is known; blocks before a change
    // keep their starts.
    void RememberBlockStart(int block, int firstRow, qint64 firstChar) const;
    // The remembered place moved to the block holding row (or offset), walking
    // a few neighbouring blocks; false when it is not near.
    bool NearRow(int row, TSpot &spot) const;
    bool NearOffset(qint64 offset, TSpot &spot) const;
    template <typename Side>
    bool NearSpot(TSpot &spot, Side side) const;

    void InsertRowsAt(int at, const char16_t *text, const TRowRecord *records, int newCount,
                      TNewRowMarks *marks);
    void RemoveRowsAt(int first, int count);
    void SplitBlock(int block);
    void MergeAround(int block);
    void MergeInto(int left);
    static void ShiftMarkSlots(TBlock &block, int fromRow, int delta);
    static TLineMarks *FindMarks(const TBlock &block, int inBlock);

    std::vector<std::unique_ptr<TBlock>> FBlocks;
    // The arrays SpliceRows builds a block's new ones in; they keep the old ones.
    TBlockText FSpliceText;
    TStyleBytes FSpliceStyles;
    // Where SpliceRows' places lie in their block.
    std::vector<size_t> FSpliceAt;
    mutable TBlockIndex FIndex;
    mutable bool FIndexDirty = false;
    int FRowCount = 0;
    qint64 FCharCount = 0;
    quint64 FVersion = 0;
    TStyleCapture *FCapture = nullptr;
    mutable TSpot FLast;
};

// Steps through the rows in order, one look-up for the first row and a pointer
// step for each next one, for a scan that rewrites style bytes and flags row by
// row. Valid while the rows keep their shape: once Version has moved it is stale.
class TRowBlocks::TRowWalker {
public:
    int Row() const { return FRow; }
    int Length() const { return FBlock->Rows[size_t(FInBlock)].Length; }
    QStringView Text() const { return QStringView(FBlock->Text.data() + FCharInBlock, Length()); }
    quint16 Flags() const { return FBlock->Rows[size_t(FInBlock)].Flags & rfPublicMask; }
    void SetFlags(quint16 flags)
    {
        TRowRecord &r = FBlock->Rows[size_t(FInBlock)];
        r.Flags = quint16((r.Flags & ~rfPublicMask) | (flags & rfPublicMask));
    }
    bool Styled() const { return FBlock->Rows[size_t(FInBlock)].Flags & rfStyled; }
    // The row's style bytes, or null when the row has none.
    const quint8 *Styles() const { return Styled() ? FBlock->Styles.data() + FCharInBlock : nullptr; }
    // The row's style bytes for writing; the block gets its style array. A row
    // without styles holds whatever the memory held until it is written and
    // marked.
    quint8 *WritableStyles()
    {
        if (FBlock->Styles.empty())
            AddStyleArray();
        return FBlock->Styles.data() + FCharInBlock;
    }
    void MarkStyled() { FBlock->Rows[size_t(FInBlock)].Flags |= rfStyled; }
    void DropStyles() { FBlock->Rows[size_t(FInBlock)].Flags &= quint16(~rfStyled); }
    quint16 EndState() const { return FBlock->Rows[size_t(FInBlock)].EndState; }
    // The rows' capture (TRowBlocks::SetCapture), for a scan about to rewrite a row.
    TStyleCapture *Capture() const { return FRows->FCapture; }
    const TRowBlocks &Rows() const { return *FRows; }
    void SetEndState(quint16 state)
    {
        FBlock->Rows[size_t(FInBlock)].EndState = StoredEndState(state);
    }
    // To the next row; false (staying) at the last one.
    bool Next()
    {
        if (FInBlock + 1 >= FBlock->RowCount())
            return NextBlock();
        FCharInBlock += FBlock->Rows[size_t(FInBlock)].Length;
        ++FInBlock;
        ++FRow;
        return true;
    }

private:
    friend class TRowBlocks;
    TRowWalker(TRowBlocks &rows, const TSpot &spot);
    void AddStyleArray();
    bool NextBlock();
    TRowBlocks *FRows;
    TBlock *FBlock;
    int FBlockIndex;
    int FInBlock;
    int FCharInBlock;
    int FRow;
};

template <class Fn>
void TRowBlocks::ForEachRow(int first, int count, Fn &&fn) const
{
    if (count <= 0)
        return;
    TSpot spot = FindRow(first);
    int row = first;
    for (int b = spot.Block; b < int(FBlocks.size()) && count > 0; ++b) {
        const TBlock &block = *FBlocks[size_t(b)];
        int i = b == spot.Block ? spot.InBlock : 0;
        int c = b == spot.Block ? spot.CharInBlock : 0;
        for (; i < block.RowCount() && count > 0; ++i, --count, ++row) {
            const TRowRecord &r = block.Rows[size_t(i)];
            fn(row, r, QStringView(block.Text.data() + c, r.Length));
            c += r.Length;
        }
    }
}
