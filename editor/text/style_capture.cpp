#include "editor/text/style_capture.h"

#include "editor/text/row_blocks.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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
    // Sums of products of pairs of 32-bit words, each plus a key of its own (NH
    // hashing): the products wait on nothing but their loads, so a row's
    // characters are hashed about as fast as they are read.
    static constexpr quint32 kKeys[8] = {0x7F4A7C15u, 0x9E3779B9u, 0x6659FD93u, 0xD6E8FEB8u,
                                         0x78BD642Fu, 0xA0761D64u, 0xA0B428DBu, 0xE7037ED1u};
    const char16_t *p = text.utf16();
    const qsizetype n = text.size();
    quint64 sums[4] = {};
    qsizetype i = 0;
#if defined(__SSE2__)
    {
        const __m128i k0 = _mm_loadu_si128(reinterpret_cast<const __m128i *>(kKeys));
        const __m128i k1 = _mm_loadu_si128(reinterpret_cast<const __m128i *>(kKeys + 4));
        __m128i a0 = _mm_setzero_si128(), a1 = _mm_setzero_si128();
        for (; i + 16 <= n; i += 16) {
            const __m128i x0 = _mm_add_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i *>(p + i)), k0);
            const __m128i x1 = _mm_add_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i *>(p + i + 8)), k1);
            // Words 0 and 2 times words 1 and 3.
            a0 = _mm_add_epi64(a0, _mm_mul_epu32(x0, _mm_shuffle_epi32(x0, _MM_SHUFFLE(2, 3, 0, 1))));
            a1 = _mm_add_epi64(a1, _mm_mul_epu32(x1, _mm_shuffle_epi32(x1, _MM_SHUFFLE(2, 3, 0, 1))));
        }
        _mm_storeu_si128(reinterpret_cast<__m128i *>(sums), a0);
        _mm_storeu_si128(reinterpret_cast<__m128i *>(sums + 2), a1);
    }
#else
    for (; i + 16 <= n; i += 16) {
        quint32 w[8];
        std::memcpy(w, p + i, sizeof w);
        for (int k = 0; k < 8; k += 2)
            sums[k / 2] += quint64(quint32(w[k] + kKeys[k])) * quint32(w[k + 1] + kKeys[k + 1]);
    }
#endif
    quint64 h = Mix(0x9E3779B97F4A7C15ull, quint64(n));
    for (; i < n; ++i)
        h = Mix(h, quint64(p[i]) | (quint64(i) << 16));
    for (const quint64 sum : sums)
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
    const int first = std::max(row - 1, 0);
    const auto read = [&](int r, const TRowRecord &record, QStringView text) {
        if (r < row) {
            probe.Before = quint16(record.EndState);
        } else if (r == row) {
            probe.Length = record.Length;
            probe.EndState = quint16(record.EndState);
            probe.Holds = BytesHold(record);
            probe.Text = Hash(text);
            head = int(std::min<qsizetype>(text.size(), kAfterChars));
            std::copy_n(text.utf16(), head, probe.Head);
        } else if (got < kAfterChars) {
            probe.AfterHolds = probe.AfterHolds && BytesHold(record);
            const int n = int(std::min<qsizetype>(text.size(), kAfterChars - got));
            std::copy_n(text.utf16(), n, after + got);
            got += n;
        }
    };
    // Mostly the row after holds all the characters looked at; short rows need more.
    rows.ForEachRow(first, row - first + 2, read);
    if (got < kAfterChars && row + 2 < rows.RowCount())
        rows.ForEachRow(row + 2, kAfterChars, [&](int r, const TRowRecord &record, QStringView text) {
            if (got < kAfterChars)
                read(r, record, text);
        });
    probe.After = Hash(QStringView(after, got));
    const int more = std::min(got, kAfterChars - head);
    std::copy_n(after, more, probe.Head + head);
    probe.HeadLength = head + more;
    probe.HeadHolds = probe.Holds && (more == 0 || probe.AfterHolds);
    return probe;
}

quint64 TStyleCapture::KeyOf(const TRead &read)
{
    return Mix(Mix(Mix(read.Text, read.After), read.Before), quint64(read.Length));
}

void TStyleCapture::Take(const TRowBlocks &rows, int row)
{
    if (FBroken || row < 0 || row >= rows.RowCount() || !rows.RowBytesHold(row))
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
    const quint64 key = KeyOf(probe);
    if (FEntries.contains(key))
        return;
    quint8 *to = room(probe.Length);
    if (!to)
        return;
    std::copy_n(rows.RowStyles(row), probe.Length, to);
    FEntries.insert(key, TEntry{probe, to});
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
        if (!rows.RowBytesHold(r))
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

const TStyleCapture::TEntry *TStyleCapture::Find(const TRead &read) const
{
    if (FBroken || read.Before == 0)
        return nullptr;
    const auto found = FEntries.constFind(KeyOf(read));
    if (found == FEntries.cend())
        return nullptr;
    const TEntry &entry = found.value();
    if (entry.Text != read.Text || entry.After != read.After || entry.Before != read.Before
        || entry.Length != read.Length)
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
