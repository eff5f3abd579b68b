// The style bytes and end states of rows as a batch of changes found them, kept
// so that a later batch that brings the same text back (undoing the batch,
// redoing it) puts them back rather than colour the rows again.
//
// A row is kept by what its bytes were read from: its characters, the state the
// row before ended in, and the characters after it that a scan may look at. A
// scan given the same three writes the same bytes and ends in the same state,
// wherever the row stands and however the rows around it were cut; so a row is
// put back only where all three are found again.
#pragma once

#include <QHash>
#include <QStringView>
#include <QtGlobal>

#include <map>
#include <memory>
#include <vector>

class TRowBlocks;

// Memory for captures, handed from one to the next: a batch's capture is about
// as large as the one it replaces, and fresh memory costs a page fault a page.
class TStyleChunkPool {
public:
    static constexpr size_t kChunk = size_t(1) << 20;
    std::unique_ptr<quint8[]> Take();
    void Give(std::unique_ptr<quint8[]> chunk);
    // Chunks beyond this many bytes are freed rather than kept.
    size_t Limit = 0;

private:
    std::vector<std::unique_ptr<quint8[]>> FFree;
};

class TStyleCapture {
public:
    // For bytes read with the scan's epoch (its scheme, tables and state
    // numbers); memory above budget bytes breaks the capture. Its memory comes
    // from pool, and goes back to it.
    TStyleCapture(quint64 epoch, size_t budget, TStyleChunkPool *pool = nullptr);
    ~TStyleCapture();
    TStyleCapture(const TStyleCapture &) = delete;
    TStyleCapture &operator=(const TStyleCapture &) = delete;

    // What a row's bytes were read from (the hashes of its characters and of
    // the kAfterChars characters after it, fewer at the text's end; the state
    // the row before ended in; its length), and the state it ended in.
    struct TRead {
        quint64 Text = 0;
        quint64 After = 0;
        quint16 Before = 0;
        quint16 EndState = 0;
        int Length = 0;
    };
    struct TEntry : TRead {
        const quint8 *Bytes = nullptr;
    };
    // The state before the text's first row.
    static constexpr quint16 kTextStart = 0xFFFF;
    // How many characters after a row a scan may look at: twice as many as it does.
    static constexpr int kAfterChars = 64;

    // Keeps row as it stands, before something changes it. Only a row whose
    // bytes hold, read after a known state and before characters whose rows
    // hold their bytes too (so that it was read before them as they are), is kept.
    void Take(const TRowBlocks &rows, int row);
    // For a scan or a put-back about to rewrite a row: its end state as it was,
    // so that the row after is kept as read after it. The row itself is not
    // taken after that.
    void NoteEndBefore(int row, quint16 state);
    // count rows from first were replaced by newCount rows: the rows after them
    // moved.
    void RowsMoved(int first, int count, int newCount);

    // What a row read from the same characters after the same state came out
    // as; null for nothing kept.
    const TEntry *Find(const TRead &read) const;

    // Something made the capture useless (the text replaced, the states renumbered).
    void Break();
    bool Broken() const { return FBroken; }
    // After the batch: the end states the scan noted no longer hold for rows.
    void Seal(quint64 epoch);
    quint64 Epoch() const { return FEpoch; }
    bool Empty() const { return FEntries.isEmpty(); }
    size_t MemoryBytes() const { return FChunks.size() * kChunk + size_t(FEntries.size()) * (sizeof(TEntry) + 16); }

    static quint64 Hash(QStringView text);
    // One step of the hashes: h with w mixed in.
    static quint64 Mix(quint64 h, quint64 w)
    {
        h = (h ^ w) * 0xBF58476D1CE4E5B9ull;
        return h ^ (h >> 31);
    }
    // What a row reads from, looked up in one walk, and whether the row's
    // bytes hold and so do those of the rows holding the characters after it.
    struct TProbe : TRead {
        bool Holds = false;
        bool AfterHolds = true;
        // The kAfterChars characters from the row's start (fewer at the text's
        // end), which the row before may read.
        char16_t Head[kAfterChars];
        int HeadLength = 0;
        bool HeadHolds = false;
    };
    static TProbe Probe(const TRowBlocks &rows, int row);

private:
    static quint64 KeyOf(const TRead &read);

    // The rows' bytes, in chunks that stay where they are as more come.
    static constexpr size_t kChunk = TStyleChunkPool::kChunk;
    quint8 *room(int length);
    void giveBack();
    TStyleChunkPool *FPool = nullptr;
    QHash<quint64, TEntry> FEntries;
    std::vector<std::unique_ptr<quint8[]>> FChunks;
    size_t FChunkUsed = kChunk;
    QHash<int, quint16> FEndsBefore;
    // By row, the Head of each row taken: a row taken after rows after it
    // changed (changes made from the text's end back) is kept as read before
    // the characters they had.
    struct THead {
        char16_t Chars[kAfterChars];
        int Length = 0;
    };
    std::map<int, THead> FHeads;
    int FLastTaken = -1;
    // The characters after row as the rows after it were read, from their heads
    // where they changed; false where that is not known.
    bool afterAsRead(const TRowBlocks &rows, int row, quint64 &hash) const;
    quint64 FEpoch = 0;
    size_t FBudget = 0;
    bool FBroken = false;
};
