#include "editor/text/style_capture.h"

#include "editor/text/row_blocks.h"

#include <algorithm>
#include <cstring>

namespace {

quint64 Mix(quint64 h, quint64 w)
{
    h = (h ^ w) * 0xBF58476D1CE4E5B9ull;
    return h ^ (h >> 31);
}

} // namespace

std::unique_ptr<quint8[]> TStyleChunkPool::Take()
{
    if (FFree.empty())
        return std::make_unique_for_overwrite<quint8[]>(kChunk);
    std::unique_ptr<quint8[]> chunk = std::move(FFree.back());
    FFree.pop_back();
    return chunk;
}

void TStyleChunkPool::Give(std::unique_ptr<quint8[]> chunk)
{
    if ((FFree.size() + 1) * kChunk <= Limit)
        FFree.push_back(std::move(chunk));
}

TStyleCapture::TStyleCapture(quint64 epoch, size_t budget, TStyleChunkPool *pool)
    : FPool(pool), FEpoch(epoch), FBudget(budget)
{
}

TStyleCapture::~TStyleCapture()
{
    giveBack();
}

void TStyleCapture::giveBack()
{
    if (FPool)
        for (auto &chunk : FChunks)
            FPool->Give(std::move(chunk));
    FChunks.clear();
    FChunkUsed = kChunk;
}

quint64 TStyleCapture::Hash(QStringView text)
{
    // Four sums of products of each word's halves with keys of their own (as
    // NH hashing does): the sums wait on nothing but their additions, so a
    // row's characters are hashed about as fast as they are read.
    static constexpr quint64 kKeys[4] = {0x9E3779B97F4A7C15ull, 0xD6E8FEB86659FD93ull, 0xA0761D6478BD642Full,
                                         0xE7037ED1A0B428DBull};
    const char16_t *p = text.utf16();
    const qsizetype n = text.size();
    quint64 s0 = 0, s1 = 0, s2 = 0, s3 = 0;
    const auto nh = [](quint64 w, quint64 key) {
        return (quint64(quint32(w)) + quint32(key)) * (quint64(w >> 32) + quint32(key >> 32));
    };
    qsizetype i = 0;
    for (; i + 16 <= n; i += 16) {
        quint64 w0, w1, w2, w3;
        std::memcpy(&w0, p + i, 8);
        std::memcpy(&w1, p + i + 4, 8);
        std::memcpy(&w2, p + i + 8, 8);
        std::memcpy(&w3, p + i + 12, 8);
        s0 += nh(w0, kKeys[0]);
        s1 += nh(w1, kKeys[1]);
        s2 += nh(w2, kKeys[2]);
        s3 += nh(w3, kKeys[3]);
    }
    quint64 h = Mix(0x9E3779B97F4A7C15ull, quint64(n));
    for (; i < n; ++i)
        h = Mix(h, quint64(p[i]) | (quint64(i) << 16));
    for (const quint64 sum : {s0, s1, s2, s3})
        h = Mix(h, sum);
    return h;
}

TStyleCapture::TProbe TStyleCapture::Probe(const TRowBlocks &rows, int row)
{
    TProbe probe;
    if (row == 0)
        probe.Before = kTextStart;
    char16_t after[kAfterChars];
    int got = 0;
    int head = 0;
    const auto holds = [](const TRowRecord &record) {
        return (record.Flags & rfStyled) && !(record.Flags & rfScanPending);
    };
    const int first = std::max(row - 1, 0);
    rows.ForEachRow(first, row - first + 1 + kAfterChars, [&](int r, const TRowRecord &record, QStringView text) {
        if (r < row) {
            probe.Before = quint16(record.EndState);
        } else if (r == row) {
            probe.Length = record.Length;
            probe.EndState = quint16(record.EndState);
            probe.Holds = holds(record);
            probe.Text = Hash(text);
            head = int(std::min<qsizetype>(text.size(), kAfterChars));
            std::copy_n(text.utf16(), head, probe.Head);
        } else if (got < kAfterChars) {
            probe.AfterHolds = probe.AfterHolds && holds(record);
            const int n = int(std::min<qsizetype>(text.size(), kAfterChars - got));
            std::copy_n(text.utf16(), n, after + got);
            got += n;
        }
    });
    probe.After = Hash(QStringView(after, got));
    const int more = std::min(got, kAfterChars - head);
    std::copy_n(after, more, probe.Head + head);
    probe.HeadLength = head + more;
    probe.HeadHolds = probe.Holds && (more == 0 || probe.AfterHolds);
    return probe;
}

quint64 TStyleCapture::KeyOf(quint64 text, quint64 after, quint16 before, int length)
{
    return Mix(Mix(Mix(text, after), before), quint64(length));
}

void TStyleCapture::Take(const TRowBlocks &rows, int row)
{
    if (FBroken || row < 0 || row >= rows.RowCount() || !rows.RowStyles(row) || (rows.RowFlags(row) & rfScanPending))
        return;
    // Rewritten since the batch began: its bytes are the new ones, read after
    // the row before as it now ends, not as noted.
    if (FEndsBefore.contains(row))
        return;
    TProbe probe = Probe(rows, row);
    // Going downwards (changes from the text's end back), heads further on than
    // a scan of this row reads serve no row to come, and would only be moved
    // along by each change of the row count.
    if (row < FLastTaken)
        FHeads.erase(FHeads.upper_bound(row + kAfterChars + 1), FHeads.end());
    FLastTaken = row;
    if (probe.HeadHolds && !FHeads.contains(row)) {
        THead &head = FHeads[row];
        std::copy_n(probe.Head, probe.HeadLength, head.Chars);
        head.Length = probe.HeadLength;
    }
    if (!probe.AfterHolds)
        probe.AfterHolds = afterAsRead(rows, row, probe.After);
    if (row > 0)
        if (const auto noted = FEndsBefore.constFind(row - 1); noted != FEndsBefore.cend())
            probe.Before = noted.value();
    // The characters a scan of the row may have looked at after it: their rows
    // hold their bytes, so they have not changed since it was read.
    if (!probe.Holds || !probe.AfterHolds || probe.Before == 0)
        return;
    const quint64 key = KeyOf(probe.Text, probe.After, probe.Before, probe.Length);
    if (FEntries.contains(key))
        return;
    quint8 *to = room(probe.Length);
    if (!to)
        return;
    std::copy_n(rows.RowStyles(row), probe.Length, to);
    TEntry entry;
    entry.TextHash = probe.Text;
    entry.AfterHash = probe.After;
    entry.Before = probe.Before;
    entry.EndState = probe.EndState;
    entry.Length = probe.Length;
    entry.Bytes = to;
    FEntries.insert(key, entry);
}

quint8 *TStyleCapture::room(int length)
{
    if (FChunkUsed + size_t(length) > kChunk) {
        if ((FChunks.size() + 1) * kChunk > std::max(FBudget, kChunk)) {
            Break();
            return nullptr;
        }
        FChunks.push_back(FPool ? FPool->Take() : std::make_unique_for_overwrite<quint8[]>(kChunk));
        FChunkUsed = 0;
    }
    quint8 *at = FChunks.back().get() + FChunkUsed;
    FChunkUsed += size_t(length);
    return at;
}

bool TStyleCapture::afterAsRead(const TRowBlocks &rows, int row, quint64 &hash) const
{
    char16_t after[kAfterChars];
    int got = 0;
    for (int r = row + 1; r < rows.RowCount() && got < kAfterChars; ++r) {
        if (const auto head = FHeads.find(r); head != FHeads.end()) {
            // Its characters before it changed, and the rows after as they were.
            const int n = std::min(head->second.Length, kAfterChars - got);
            std::copy_n(head->second.Chars, n, after + got);
            got += n;
            break;
        }
        if (!rows.RowStyles(r) || (rows.RowFlags(r) & rfScanPending))
            return false;
        const QStringView text = rows.RowText(r);
        const int n = int(std::min<qsizetype>(text.size(), kAfterChars - got));
        std::copy_n(text.utf16(), n, after + got);
        got += n;
    }
    hash = Hash(QStringView(after, got));
    return true;
}

void TStyleCapture::RowsMoved(int first, int count, int newCount)
{
    // The first row still starts where it did; the rows replaced after it are
    // gone, and those after them moved.
    std::vector<std::pair<int, THead>> moved;
    for (auto at = FHeads.upper_bound(first); at != FHeads.end();) {
        if (at->first >= first + count)
            moved.emplace_back(at->first + newCount - count, at->second);
        at = FHeads.erase(at);
    }
    for (auto &[row, head] : moved)
        FHeads.emplace(row, head);
}

void TStyleCapture::NoteEndBefore(int row, quint16 state)
{
    if (!FBroken && !FEndsBefore.contains(row))
        FEndsBefore.insert(row, state);
}

const TStyleCapture::TEntry *TStyleCapture::Find(quint64 text, quint64 after, quint16 before, int length) const
{
    if (FBroken || before == 0)
        return nullptr;
    const auto found = FEntries.constFind(KeyOf(text, after, before, length));
    if (found == FEntries.cend())
        return nullptr;
    const TEntry &entry = found.value();
    if (entry.TextHash != text || entry.AfterHash != after || entry.Before != before || entry.Length != length)
        return nullptr;
    return &entry;
}

void TStyleCapture::Break()
{
    FBroken = true;
    FEntries.clear();
    giveBack();
    FEndsBefore.clear();
    FHeads.clear();
}

void TStyleCapture::Seal(quint64 epoch)
{
    FEndsBefore.clear();
    FHeads.clear();
    if (epoch != FEpoch)
        Break();
}
