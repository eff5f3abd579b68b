/*
 * Checks TCompressor against fixed containers, round trips, damaged input, failing streams and
 * files. The helpers build repeatable input and run one Compress or Decompress through QBuffers,
 * so most checks compare plain byte arrays and error texts. Two formats appear: block containers
 * starting with WRZL, which Compress writes, and LZHUF containers starting with !HZL, which
 * Decompress reads as well. The LZHUF streams come from fixed bytes or from TLzhTestWriter, whose
 * adaptive tree has to change in step with the decoder's, symbol by symbol.
 */
#include "editor/scheme/scheme_compressor.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <random>
#include <set>
#include <vector>

namespace {

// QByteArray::fromHex skips characters that are not hex digits, so the spaces that group the
// fields in the test data vanish: "0100 80" gives the three bytes 01 00 80.
QByteArray hex(const char *text) { return QByteArray::fromHex(QByteArray(text)); }

QByteArray repeated(const QByteArray &piece, int count)
{
    QByteArray out;
    for (int i = 0; i < count; ++i)
        out += piece;
    return out;
}

// Keeps the low byte of each generator value. The generator restarts from the seed on each call,
// so equal arguments give equal bytes.
QByteArray randomBytes(int count, unsigned seed)
{
    std::mt19937 rng(seed);
    QByteArray out(count, '\0');
    for (auto &c : out)
        c = char(rng());
    return out;
}

// Text with runs, near and far repeats and a little noise.
QByteArray mixedBytes(int count, unsigned seed)
{
    std::mt19937 rng(seed);
    QByteArray out;
    // The loop goes by size, not by rounds, because a round can add nothing: a repeat is skipped
    // while there are 20 bytes or fewer, and a run or noise piece may have length 0. The last
    // piece can overshoot, which the truncation cuts off.
    while (out.size() < count) {
        switch (rng() % 4) {
        case 0:
            out += QByteArray(int(rng() % 40), char('a' + rng() % 26));
            break;
        case 1:
            if (out.size() > 20) {
                // The source starts at least 11 bytes before the end, and mid stops at the end, so
                // a request for 29 bytes may yield as few as 11.
                const int from = int(rng() % (out.size() - 10));
                out += out.mid(from, int(rng() % 30));
            }
            break;
        case 2:
            out += "<tag attr=\"value\">text</tag>\r";
            break;
        default:
            out += randomBytes(int(rng() % 12), rng());
        }
    }
    out.truncate(count);
    return out;
}

// Needs at least 8 bytes. The size follows the 4 magic bytes, lowest byte first: 14 00 00 00 is
// 20. Without the quint8 casts, a byte from 0x80 up would be sign-extended where char is signed
// and spoil the upper bits.
quint32 headerSize(const QByteArray &container)
{
    return quint32(quint8(container[4])) | quint32(quint8(container[5])) << 8
           | quint32(quint8(container[6])) << 16 | quint32(quint8(container[7])) << 24;
}

QByteArray compress(const QByteArray &input)
{
    QBuffer in;
    in.setData(input);
    in.open(QIODevice::ReadOnly);
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    TCompressor compressor;
    compressor.StreamMode = 1;
    compressor.InputStream = &in;
    compressor.OutputStream = &out;
    const qint64 written = compressor.Compress();
    // The returned count covers the header as well as the blocks.
    EXPECT_EQ(written, out.data().size());
    return out.data();
}

// Error is empty after a successful call. Output holds whatever had been written by then, so
// partial output can be checked after a failure too.
struct TDecoded {
    std::optional<QString> Error;
    QByteArray Output;
};

TDecoded decompress(const QByteArray &container)
{
    QBuffer in;
    in.setData(container);
    in.open(QIODevice::ReadOnly);
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    TCompressor compressor;
    compressor.StreamMode = 1;
    compressor.InputStream = &in;
    compressor.OutputStream = &out;
    TDecoded result;
    // When Decompress throws, the count check is skipped and the output is still collected below.
    // Any other exception type escapes and fails the test.
    try {
        const qint64 written = compressor.Decompress();
        EXPECT_EQ(written, out.data().size());
    } catch (const ECompressorException &e) {
        result.Error = e.Message();
    }
    result.Output = out.data();
    return result;
}

// A read failing in the magic or size gives the plain text; one failing in the data adds a suffix
// for the format. The mismatch texts are split by format too, so comparing texts also shows how
// far decoding got.
const QString ReadError = QStringLiteral("Compressor : Error reading from input stream !");
const QString BlockReadError = QStringLiteral("Compressor : Error reading from input stream ! (Compressor/KH)");
const QString LzhReadError = QStringLiteral("Compressor : Error reading from input stream ! (LZH)");
const QString BlockMismatch = QStringLiteral(
    "Compressor (decompression Compressor/KH) : Original and compressed sizes do not match !");
const QString LzhMismatch =
    QStringLiteral("Compressor (LZH decompression) : Original and compressed sizes do not match !");
const QString NoHeader = QStringLiteral("Compressor decompression : input stream contains no valid header !");
const QString WriteError = QStringLiteral("Compressor : Error writing to output stream !");

// A random-access device over bytes that fails reads from one offset on and writes past a limit.
class TFaultyDevice : public QIODevice {
public:
    TFaultyDevice(QByteArray data, qint64 failReadsAt, qint64 writeLimit)
        : FData(std::move(data)), FFailReadsAt(failReadsAt), FWriteLimit(writeLimit)
    {
        // Unbuffered passes reads straight to readData. With QIODevice's own buffer a read could
        // fetch ahead, and the failure would strike before the caller reached FFailReadsAt.
        open(QIODevice::ReadWrite | QIODevice::Unbuffered);
    }
    bool isSequential() const override { return false; }
    qint64 size() const override { return FData.size(); }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        const qint64 at = pos();
        if (at >= FFailReadsAt)
            return -1;
        // A read that crosses the failing offset is served in part first: with FFailReadsAt 6, a
        // read of 4 bytes at offset 4 gets 2, and the next read gets -1. At the end of the data
        // the count is 0.
        const qint64 count = std::min({maxSize, qint64(FData.size()) - at, FFailReadsAt - at});
        std::memcpy(data, FData.constData() + at, std::size_t(count));
        return count;
    }
    qint64 writeData(const char *, qint64 maxSize) override
    {
        // A write is taken or refused as a whole, and a refused one leaves FWritten unchanged. A
        // limit of 8 lets an 8-byte header through and refuses the next non-empty write. Accepted
        // bytes are counted and dropped.
        if (FWritten + maxSize > FWriteLimit)
            return -1;
        FWritten += maxSize;
        return maxSize;
    }

private:
    QByteArray FData;
    qint64 FFailReadsAt;
    qint64 FWriteLimit;
    qint64 FWritten = 0;
};

// Test-only LZHUF writer: a greedy parse over the decoder's ring (4036 blanks, then the
// data) coded with the adaptive tree, written most significant bit first. The system
// writes no LZHUF; this makes streams for the decoder.
class TLzhTestWriter {
public:
    // Describes the latest Encode only, as each call resets it. ShortestMatch starts above the
    // longest possible match, 60, so the first match replaces it; a value still at 1000 means
    // there was no match.
    struct TStats {
        int Symbols = 0;
        int Matches = 0;
        int MatchesIntoBlanks = 0;
        int ShortestMatch = 1000;
        int LongestMatch = 0;
        std::set<int> PositionCodeLengths;
    };

    // At each place the longest copy found, up to 60 bytes, goes out as a length symbol and a
    // position if it has at least 3 bytes; otherwise one literal goes out. Bits, statistics and
    // tree are reset first, so a writer can be reused and every container begins with the starting
    // tree.
    QByteArray Encode(const QByteArray &data)
    {
        Stats = {};
        FBits.clear();
        initTree();

        const int n = int(data.size());
        // The blanks lie in the same array as the data, so the search treats them as ordinary
        // earlier text and input that begins with spaces can start with a match. Data byte q sits
        // at Start + q.
        std::vector<quint8> history(Start + n, ' ');
        std::memcpy(history.data() + Start, data.constData(), std::size_t(n));
        std::vector<int> head(1 << 16, -1);
        std::vector<int> previous(history.size(), -1);
        // Mixes three bytes into a 16-bit table index. Different triples can share an index, so a
        // chain only proposes candidates and the search compares them from their first byte.
        const auto key = [&](int x) {
            return (history[x] << 8 ^ history[x + 1] << 4 ^ history[x + 2]) & 0xFFFF;
        };
        const auto insert = [&](int x) {
            // The last two positions have no three bytes left to hash, and key would read past the
            // end of history. For the others, head holds the newest position with that key and
            // previous leads to the next older one.
            if (x + 2 < int(history.size())) {
                previous[x] = head[key(x)];
                head[key(x)] = x;
            }
        };
        for (int x = 0; x < Start; ++x)
            insert(x);

        for (int q = 0; q < n;) {
            const int p = Start + q;
            const int limit = std::min(MaxMatch, n - q);
            int best = 0;
            int bestFrom = 0;
            // With fewer than 3 bytes left no match is possible, and hashing here would read past
            // the end.
            if (limit >= 3) {
                int walked = 0;
                // Candidates come newest first. The walk ends beyond distance 4096, the farthest
                // that a 12-bit position can express, or after 64 candidates, so a longer match
                // further down the chain may be missed. Positions are inserted only after they are
                // coded, which keeps s below p.
                for (int s = head[key(p)]; s >= 0 && p - s <= Ring && walked < 64; s = previous[s], ++walked) {
                    int length = 0;
                    // The source may run into the bytes being coded. In 100 equal bytes, the
                    // second position matches 60 bytes from one byte back, which a copy made byte
                    // by byte reproduces.
                    while (length < limit && history[s + length] == history[p + length])
                        ++length;
                    // The strict comparison keeps the nearest of equally long candidates, whose
                    // position code is never the longer one.
                    if (length > best) {
                        best = length;
                        bestFrom = s;
                    }
                }
            }
            if (best >= 3) {
                // Lengths 3 to 60 become symbols 256 to 313, directly after the 256 literal
                // values. Position 0 means the byte just before the current one.
                putSymbol(best + 253);
                putPosition(p - bestFrom - 1);
                ++Stats.Matches;
                Stats.MatchesIntoBlanks += bestFrom < Start;
                Stats.ShortestMatch = std::min(Stats.ShortestMatch, best);
                Stats.LongestMatch = std::max(Stats.LongestMatch, best);
            } else {
                best = 1;
                putSymbol(quint8(data[q]));
            }
            // Positions inside a match are inserted too, so that a later match can start in the
            // middle of it.
            for (int k = 0; k < best; ++k)
                insert(p + k);
            q += best;
        }

        QByteArray out("!HZL");
        for (int shift = 0; shift < 32; shift += 8)
            out += char(quint32(n) >> shift);
        // Rounds up to whole bytes: 9 bits take 2 bytes, and the 7 unused low bits stay 0. The
        // last byte thus holds at least one code bit, so cutting it off leaves the stream too
        // short, as EveryTruncationRaises expects.
        QByteArray packed((int(FBits.size()) + 7) / 8, '\0');
        for (std::size_t i = 0; i < FBits.size(); ++i)
            if (FBits[i])
                packed[int(i / 8)] = char(packed[int(i / 8)] | 0x80 >> (i % 8));
        return out + packed;
    }

    TStats Stats;

private:
    static constexpr int Ring = 4096;
    static constexpr int Start = 4036;
    static constexpr int MaxMatch = 60;
    // 256 literals and 58 match lengths make 314 leaves. A binary tree in which each inner node
    // has two children then has 2 * 314 - 1 = 627 nodes, the root being number 626.
    static constexpr int Leaves = 314;
    static constexpr int Tree = 2 * Leaves - 1;
    static constexpr int Top = Tree - 1;

    void putBits(quint32 value, int count)
    {
        for (int i = count - 1; i >= 0; --i)
            FBits.push_back((value >> i & 1) != 0);
    }

    // Upper six bits: a canonical prefix code with 1, 3, 8, 12, 24 and 16 values of 3 to 8 bits.
    void putPosition(int position)
    {
        // Each group's first code is the code after the previous group's last, shifted left by
        // one. The groups start at 0, 2, 10, 36, 96 and 240 and cover 64 values. Position 1000 has
        // upper bits 15, the fourth value of the 6-bit group that begins at 12: 36 + 3 = 39,
        // written 100111. Its lower bits are 40, written as plain 101000.
        const int upper = position >> 6;
        constexpr int groupSizes[] = {1, 3, 8, 12, 24, 16};
        int code = 0;
        int first = 0;
        for (int group = 0; group < 6; ++group) {
            if (upper < first + groupSizes[group]) {
                putBits(quint32(code + upper - first), group + 3);
                Stats.PositionCodeLengths.insert(group + 3);
                break;
            }
            code = (code + groupSizes[group]) << 1;
            first += groupSizes[group];
        }
        putBits(quint32(position & 0x3F), 6);
    }

    void putSymbol(int symbol)
    {
        // Walks from the leaf up to the root and notes 1 for each second child and 0 for each
        // first child. The decoder goes from the root down, so the bits are appended in reverse.
        std::vector<bool> path;
        for (int node = FUp[symbol + Tree]; node != Top; node = FUp[node])
            path.push_back(node != FDown[FUp[node]]);
        FBits.insert(FBits.end(), path.rbegin(), path.rend());
        ++Stats.Symbols;
        // The tree may change only after the symbol's bits are out. The decoder learns the symbol
        // from those bits, so it can make the same update only afterwards.
        count(symbol);
    }

    // Gives each symbol the count 1 and joins neighbouring nodes in pairs, so the counts never
    // fall from one node to the next. Nodes 0 and 1 go under node 314, nodes 2 and 3 under 315, up
    // to the root with count 314.
    void initTree()
    {
        for (int i = 0; i < Leaves; ++i) {
            FCount[i] = 1;
            FDown[i] = i + Tree;
            FUp[i + Tree] = i;
        }
        for (int child = 0, node = Leaves; node < Tree; child += 2, ++node) {
            FCount[node] = FCount[child] + FCount[child + 1];
            FDown[node] = child;
            FUp[child] = FUp[child + 1] = node;
        }
        // An extra entry above any count the root can reach. It stops the scans in count at the
        // end of the array without a bounds check.
        FCount[Tree] = 0xFFFF;
        // A parent of 0 ends the climb in count. Node 0 cannot be a real parent, since it is a
        // leaf in the starting tree and after each rebuild, and count exchanges only nodes of
        // equal count.
        FUp[Top] = 0;
    }

    // Halves the leaf counts and builds the inner nodes anew from them, keeping all nodes sorted
    // by count. Both sides of a stream have to do this at the same symbol, or their codes part
    // from there on.
    void rebuild()
    {
        int leaf = 0;
        for (int i = 0; i < Tree; ++i)
            if (FDown[i] >= Tree) {
                // Rounding up keeps counts at 1 or more: 1 stays 1 and 5 becomes 3. Writing in
                // place works because leaf never overtakes i.
                FCount[leaf] = (FCount[i] + 1) / 2;
                FDown[leaf] = FDown[i];
                ++leaf;
            }
        for (int child = 0, node = Leaves; node < Tree; child += 2, ++node) {
            const quint32 sum = FCount[child] + FCount[child + 1];
            int at = node;
            // Finds the slot after the last node whose count is not above sum. Sum is larger than
            // either child's count, so the new node lands behind its own children and the child
            // pairs already joined are not moved.
            while (sum < FCount[at - 1])
                --at;
            // The ranges overlap and move up by one, so they have to be copied from the back. For
            // the last node the copy ends just below the extra entry in FCount, which stays
            // intact.
            std::copy_backward(FCount.begin() + at, FCount.begin() + node, FCount.begin() + node + 1);
            std::copy_backward(FDown.begin() + at, FDown.begin() + node, FDown.begin() + node + 1);
            FCount[at] = sum;
            FDown[at] = child;
        }
        // Parents are filled in last because each insertion above may have moved inner nodes. An
        // inner node owns two neighbouring children and a leaf only one entry. No node has the
        // root as a child, so its parent stays 0.
        for (int i = 0; i < Tree; ++i) {
            FUp[FDown[i]] = i;
            if (FDown[i] < Tree)
                FUp[FDown[i] + 1] = i;
        }
    }

    // Raises the counts from the symbol's leaf up to the root, moving nodes where needed to keep
    // them sorted. The root starts at 314 and gains 1 per symbol, so it stands at 0x8000 after
    // 32454 symbols, and the next one triggers the first rebuild.
    void count(int symbol)
    {
        if (FCount[Top] == 0x8000)
            rebuild();
        int node = FUp[symbol + Tree];
        do {
            const quint32 value = ++FCount[node];
            if (value > FCount[node + 1]) {
                // Moves to the last node that still has the old count. On the first symbol 0, node
                // 0 rises to 2 while nodes 1 to 313 hold 1, so it changes places with node 313.
                // The scan cannot reach the node's own parent, whose count includes the sibling's
                // and is therefore at least value.
                int swap = node + 1;
                while (value > FCount[swap + 1])
                    ++swap;
                FCount[node] = FCount[swap];
                FCount[swap] = value;
                // The two nodes exchange their whole subtrees, so the children have to learn their
                // new parent: two entries for an inner node, one for a leaf.
                const int mine = FDown[node];
                const int theirs = FDown[swap];
                FDown[swap] = mine;
                FDown[node] = theirs;
                FUp[mine] = swap;
                if (mine < Tree)
                    FUp[mine + 1] = swap;
                FUp[theirs] = node;
                if (theirs < Tree)
                    FUp[theirs + 1] = node;
                // The raised count now sits at swap, so the climb goes on from that node's parent.
                node = swap;
            }
            node = FUp[node];
        } while (node != 0);
    }

    std::vector<bool> FBits;
    // Counts by node number, never falling from one node to the next. count and rebuild depend on
    // this order.
    std::array<quint32, Tree + 1> FCount{};
    // Parent of each node, followed from index Tree on by the node that holds each symbol's leaf.
    std::array<int, Tree + Leaves> FUp{};
    // For an inner node, the first of its two neighbouring children; for a leaf, Tree plus its
    // symbol. Comparing with Tree tells the two apart.
    std::array<int, Tree> FDown{};
};

} // namespace

// A container is the magic, the input size in 4 bytes and then blocks. A block's 2-byte length,
// lowest byte first, counts what follows it: a byte 0x40 for coded or 0x80 for stored, then the
// data. Coded data has a 2-byte flag word before each 16 items, its highest bit for the first
// item: 0 is a literal, 1 a copy or run.
TEST(SchemeCompressor, BlockEncoderWritesTheExactBytes)
{
    // A copy item holds the distance in 12 bits and the length minus 3 in 4 bits: 0045 goes back 4
    // and copies 8, and 003F copies 18, the largest length. A run item is twelve zero bits, the
    // count minus 16 in 12 bits and the byte: 00 0F EF 61 is 4079 + 16 = 4095 times 'a'.
    struct Case {
        const char *name;
        QByteArray input;
        const char *container;
    };
    // In the hash entry case the second "abqaca" still costs two literals, since its "abq" and
    // "bqa" find only the later "aca" and "caa". "qac" then matches from 6 back for 10 bytes,
    // giving 8 + 10 = 18. A tie goes to storing: "ababab" would take 7 bytes either way, 1 + 2 + 2
    // + 2 coded or 1 + 6 stored.
    const Case cases[] = {
        {"empty input: one block of length 1", "", "57525A4C 00000000 0100 80"},
        {"20 equal bytes: one run item", QByteArray(20, 'a'), "57525A4C 14000000 0700 40 8000 00000461"},
        {"16 equal bytes: the shortest run", QByteArray(16, 'a'), "57525A4C 10000000 0700 40 8000 00000061"},
        // A literal, then a copy of 14 from one byte back; position 0 is a valid candidate.
        {"15 equal bytes: no run", QByteArray(15, 'a'), "57525A4C 0F000000 0600 40 4000 61 001B"},
        {"5000 equal bytes: runs of 4095 and 905", QByteArray(5000, 'a'),
         "57525A4C 88130000 0B00 40 C000 000FEF61 00037961"},
        {"copy overlapping its source", "abcdabcdabcd", "57525A4C 0C000000 0900 40 0800 61626364 0045"},
        {"copy of 18 and one of the rest", repeated("xyz", 7), "57525A4C 15000000 0800 40 1000 78797A 003F"},
        {"17 items: a second flag word", repeated(hex("000102030405060708090A0B0C0D0E0F"), 2),
         "57525A4C 20000000 1700 40 0000 000102030405060708090A0B0C0D0E0F 8000 010D"},
        // "abq"/"aca" and "bqa"/"caa" share hash entries: the later position replaces the earlier.
        {"one position per hash entry", repeated("abqaca", 3),
         "57525A4C 12000000 0D00 40 0080 6162716163616162 0067"},
        {"coded output longer than its input is stored", "abc", "57525A4C 03000000 0400 80 616263"},
        {"no gain: stored", repeated("ab", 3), "57525A4C 06000000 0700 80 616261626162"},
        {"a full block is followed by an empty one", QByteArray(32768, '\0'),
         "57525A4C 00800000 2600 40 FF40 000FEF00 000FEF00 000FEF00 000FEF00 000FEF00 000FEF00 "
         "000FEF00 000FEF00 00 0014 0100 80"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Both sides are turned into spaced hex so that a failure prints readable bytes.
        EXPECT_EQ(compress(c.input).toHex(' '), hex(c.container).toHex(' '));
    }
}

TEST(SchemeCompressor, RandomDataGoesIntoStoredBlocks)
{
    const QByteArray input = randomBytes(70000, 7);
    const QByteArray container = compress(input);
    // 32768 + 32768 + 4464 bytes, each stored after its 0x80.
    qsizetype at = 8;
    for (const int piece : {32768, 32768, 4464}) {
        // Stops the test before the lines below index past the end of a container that is too
        // short.
        ASSERT_LE(at + 3, container.size());
        EXPECT_EQ(quint8(container[at]) | quint8(container[at + 1]) << 8, piece + 1);
        EXPECT_EQ(quint8(container[at + 2]), 0x80);
        // Skips the 2 length bytes, the 0x80 and the data. The last block is shorter than 32768,
        // so no empty block follows it and the walk has to end exactly at the container's end.
        at += 2 + piece + 1;
    }
    EXPECT_EQ(at, container.size());
}

TEST(SchemeCompressor, RoundTripsKeepEveryByte)
{
    struct Case {
        const char *name;
        QByteArray input;
    };
    const QByteArray chunk4095 = randomBytes(4095, 3);
    const QByteArray chunk4096 = randomBytes(4096, 4);
    // The sizes sit on the coder's limits. 4111 is a run of 4095 with 16 left, just enough for a
    // second run. 32767, 32768 and 32769 lie around the block size, and 65536 fills two blocks.
    // The chunk repeats stand on either side of the farthest copy distance.
    const Case cases[] = {
        {"empty", ""},
        {"one byte", "x"},
        {"two bytes", "xy"},
        {"three equal bytes", "zzz"},
        {"run of 4095", QByteArray(4095, 'r')},
        {"run of 4096", QByteArray(4096, 'r')},
        {"run of 4111", QByteArray(4111, 'r')},
        {"run of 4112", QByteArray(4112, 'r')},
        {"32767 bytes", mixedBytes(32767, 1)},
        {"32768 bytes", mixedBytes(32768, 2)},
        {"32769 bytes", mixedBytes(32769, 3)},
        {"65536 bytes", mixedBytes(65536, 4)},
        {"repetitive text", repeated("<p class=\"note\">Orvane</p>\r", 5000)},
        {"mixed", mixedBytes(200000, 5)},
        {"random", randomBytes(100000, 6)},
        {"repeats 4095 bytes apart", repeated(chunk4095, 8)},
        {"repeats 4096 bytes apart", repeated(chunk4096, 8)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray container = compress(c.input);
        EXPECT_TRUE(container.startsWith("WRZL"));
        EXPECT_EQ(headerSize(container), quint32(c.input.size()));
        const TDecoded decoded = decompress(container);
        // The text after << is evaluated only when the check fails, so an empty Error is not
        // dereferenced here.
        EXPECT_FALSE(decoded.Error) << decoded.Error->toStdString();
        EXPECT_EQ(decoded.Output, c.input);
        // No block grows beyond its input plus one byte.
        const qsizetype blocks = c.input.size() / 32768 + 1;
        // A block adds at most 3 bytes, its length and first byte, to the data. An input of
        // exactly 32768 bytes counts as 2 blocks because of the empty one that follows.
        EXPECT_LE(container.size(), 8 + c.input.size() + 3 * blocks);
    }
    // Copies reach back at most 4095 bytes: a repeat at 4096 finds nothing.
    EXPECT_LT(compress(repeated(chunk4095, 8)).size(), 4095 * 4);
    // Eight chunks of 4096 fill one block exactly, so the size is 8 header bytes, 32768 stored
    // bytes with 3 around them, and the 3 bytes of the empty block.
    EXPECT_EQ(compress(repeated(chunk4096, 8)).size(), 8 + 32768 + 3 + 3);
}

TEST(SchemeCompressor, StreamsAreReadAndWrittenFromTheirPositions)
{
    const QByteArray payload = mixedBytes(40000, 9);
    QBuffer in;
    in.setData("skip!" + payload);
    in.open(QIODevice::ReadOnly);
    in.seek(5);
    QBuffer out;
    out.setData("head");
    out.open(QIODevice::ReadWrite);
    out.seek(4);
    TCompressor compressor;
    compressor.StreamMode = 1;
    compressor.InputStream = &in;
    compressor.OutputStream = &out;
    const qint64 written = compressor.Compress();
    EXPECT_EQ(out.data().left(4), "head");
    // The returned count leaves out the 4 bytes that were in the stream before the call.
    EXPECT_EQ(written, out.data().size() - 4);
    EXPECT_TRUE(in.atEnd());

    // The container sits between other data; the decoder stops right after it.
    const QByteArray container = out.data().mid(4);
    for (const QByteArray &stored : {container, TLzhTestWriter().Encode(payload)}) {
        QBuffer source;
        source.setData("head" + stored + "tail");
        source.open(QIODevice::ReadOnly);
        source.seek(4);
        QBuffer target;
        target.setData("x");
        target.open(QIODevice::ReadWrite);
        target.seek(1);
        TCompressor decoder;
        decoder.StreamMode = 1;
        decoder.InputStream = &source;
        decoder.OutputStream = &target;
        EXPECT_EQ(decoder.Decompress(), payload.size());
        EXPECT_EQ(target.data(), "x" + payload);
        // Reading exactly "tail" shows that the decoder took no byte beyond its container, so data
        // placed behind it can be read from the same stream.
        EXPECT_EQ(source.readAll(), "tail");
    }
}

TEST(SchemeCompressor, MalformedContainersRaise)
{
    const QByteArray fullStored = hex("57525A4C 01800000 0180") + QByteArray(32768, 'q');
    // The block length 0x27 is 39: the first byte, a 2-byte flag word and nine runs of 4 bytes.
    // Nine runs of 4095 would make 36855 bytes, more than the 32768 a block may yield, while eight
    // leave room for 8 more.
    QByteArray nineRuns = hex("57525A4C 00900000 2700 40 FF80");
    QByteArray exactRuns = hex("57525A4C 00800000 2500 40 FF80");
    for (int i = 0; i < 8; ++i) {
        nineRuns += hex("000FEF61");
        exactRuns += hex("000FEF61");
    }
    nineRuns += hex("000FEF61");
    exactRuns += hex("0015 0100 80"); // 8 x 4095 + a copy of 8 = 32768, then the empty block

    struct Case {
        const char *name;
        QByteArray container;
        QString error; // empty: decodes
    };
    // Damage inside a block gives the block read error; sound blocks whose total differs from the
    // header give the mismatch. Copy 0010 goes back 1 for 3 bytes and is fine after one literal,
    // but 0021 goes back 2 when only one byte exists. LZHUF data 8C00 has 16 bits, while an 8-bit
    // length symbol and a 9-bit position need 17.
    const Case cases[] = {
        {"no bytes", "", ReadError},
        {"magic cut short", "WRZ", ReadError},
        {"wrong magic", hex("57525A58 00000000 0100 80"), NoHeader},
        {"magic in lower case", hex("77727A6C 00000000 0100 80"), NoHeader},
        {"size cut short", hex("57525A4C 0000"), ReadError},
        {"no block", hex("57525A4C 00000000"), BlockReadError},
        {"block length cut short", hex("57525A4C 00000000 01"), BlockReadError},
        {"block of length 0", hex("57525A4C 00000000 0000"), BlockReadError},
        {"block longer than the data", hex("57525A4C 02000000 0500 80 6162"), BlockReadError},
        {"first byte 0x41", hex("57525A4C 00000000 0100 41"), BlockReadError},
        {"first byte 0x00", hex("57525A4C 00000000 0100 00"), BlockReadError},
        {"first byte 0xC0", hex("57525A4C 01000000 0200 C0 61"), BlockReadError},
        {"coded block without its flag word", hex("57525A4C 00000000 0200 40 00"), BlockReadError},
        {"coded block without items", hex("57525A4C 00000000 0300 40 0000"), ""},
        {"copy from the first byte", hex("57525A4C 04000000 0600 40 4000 61 0010"), ""},
        {"copy from before the block", hex("57525A4C 05000000 0600 40 4000 61 0021"), BlockReadError},
        {"copy as the first item", hex("57525A4C 03000000 0500 40 8000 0010"), BlockReadError},
        {"copy into the previous block", fullStored + hex("0500 40 8000 0010"), BlockReadError},
        {"copy item cut by the block's end", hex("57525A4C 03000000 0400 40 8000 00"), BlockReadError},
        {"run item cut by the block's end", hex("57525A4C 14000000 0600 40 8000 000004"),
         BlockReadError},
        {"flag word cut by the block's end",
         hex("57525A4C 11000000 1400 40 0000 000102030405060708090A0B0C0D0E0F 00"), BlockReadError},
        {"runs up to 32768", exactRuns, ""},
        {"runs past 32768", nineRuns, BlockReadError},
        {"stored block past 32768", hex("57525A4C 02800000 0280 80") + QByteArray(32769, 'q'),
         BlockReadError},
        {"more bytes than the size", hex("57525A4C 00000000 0200 80 61"), BlockMismatch},
        {"fewer bytes than the size", hex("57525A4C 02000000 0200 80 61"), BlockMismatch},
        {"LZHUF without data", hex("21485A4C 01000000"), LzhReadError},
        {"LZHUF one bit short", hex("21485A4C 03000000 8C00"), LzhReadError},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const TDecoded decoded = decompress(c.container);
        if (c.error.isEmpty()) {
            EXPECT_FALSE(decoded.Error) << decoded.Error->toStdString();
            EXPECT_EQ(quint32(decoded.Output.size()), headerSize(c.container));
        } else {
            EXPECT_EQ(decoded.Error.value_or("decoded"), c.error);
            // Nothing beyond the header's size is ever written.
            if (c.container.size() >= 8) {
                EXPECT_LE(quint32(decoded.Output.size()), headerSize(c.container));
            }
        }
    }
}

TEST(SchemeCompressor, SizeOffByOneRaises)
{
    // The inputs give a coded block, a stored block and several blocks. Only the size field is
    // changed, so the blocks still decode and the total alone has to reveal the error.
    for (const QByteArray &input : {QByteArray(20, 'a'), QByteArray("abc"), mixedBytes(70000, 11)}) {
        const QByteArray container = compress(input);
        for (const int delta : {-1, 1}) {
            QByteArray changed = container;
            const quint32 size = quint32(input.size() + delta);
            for (int i = 0; i < 4; ++i)
                changed[4 + i] = char(size >> (8 * i));
            EXPECT_EQ(decompress(changed).Error.value_or("decoded"), BlockMismatch)
                << input.size() << " " << delta;
        }
    }
    // LZHUF: a last match that runs past the size.
    QByteArray lzh = TLzhTestWriter().Encode(QByteArray(100, 'a'));
    ASSERT_EQ(decompress(lzh).Output, QByteArray(100, 'a'));
    // The 100 bytes are coded as one literal and matches of 60 and 39, so with the size set to 99
    // the last match ends one byte too far.
    lzh[4] = char(99);
    EXPECT_EQ(decompress(lzh).Error.value_or("decoded"), LzhMismatch);
}

TEST(SchemeCompressor, EveryTruncationRaises)
{
    // The 32768 equal bytes matter for their closing empty block: cutting it has to raise although
    // the data before it is already complete.
    const QByteArray inputs[] = {"", QByteArray(20, 'a'), "abc", mixedBytes(40000, 12),
                                 QByteArray(32768, 'z')};
    std::vector<QByteArray> containers;
    for (const auto &input : inputs)
        containers.push_back(compress(input));
    containers.push_back(TLzhTestWriter().Encode("x"));
    containers.push_back(TLzhTestWriter().Encode(mixedBytes(3000, 13)));

    for (const auto &container : containers) {
        const bool lzh = container.startsWith("!HZL");
        for (qsizetype length = 0; length < container.size(); ++length) {
            SCOPED_TRACE(testing::Message() << container.size() << " cut to " << length);
            // The header takes 8 bytes, so shorter cuts fail there with the plain text, and longer
            // ones fail in the data with the text of their format.
            const QString expected = length < 8 ? ReadError : lzh ? LzhReadError : BlockReadError;
            EXPECT_EQ(decompress(container.left(length)).Error.value_or("decoded"), expected);
        }
    }
}

TEST(SchemeCompressor, RandomByteFlipsRaiseOrDecodeToTheHeaderSize)
{
    const QByteArray containers[] = {compress(mixedBytes(40000, 14)), compress(QByteArray(5000, 'a')),
                                     compress(randomBytes(300, 15)),
                                     TLzhTestWriter().Encode(mixedBytes(6000, 16))};
    std::mt19937 rng(17);
    int decodedCount = 0;
    for (const auto &original : containers) {
        for (int round = 0; round < 1500; ++round) {
            QByteArray changed = original;
            const int flips = 1 + int(rng() % 4);
            for (int f = 0; f < flips; ++f) {
                // Mostly past the magic, so the data itself gets damaged.
                const int at = int(4 + rng() % (changed.size() - 4));
                // The mask is 1 to 255, never 0, so each step really changes the byte it picks.
                changed[at] = char(changed[at] ^ (1 + rng() % 255));
            }
            const TDecoded decoded = decompress(changed);
            if (!decoded.Error) {
                ++decodedCount;
                EXPECT_EQ(quint32(decoded.Output.size()), headerSize(changed));
            }
        }
    }
    // Guards the test itself: if no damaged container decoded, the size check above would never
    // have run.
    EXPECT_GT(decodedCount, 0);
}

TEST(SchemeCompressor, LzhufStreamsBuiltByHand)
{
    struct Case {
        const char *name;
        const char *container;
        QByteArray output;
    };
    const Case cases[] = {
        {"empty", "21485A4C 00000000", ""},
        // 'A' is leaf 65 of the starting tree: 9 bits 111001101.
        {"one literal", "21485A4C 01000000 E680", "A"},
        // Length 3 is symbol 256 (8 bits 10001100); position 0 is 000 000000: a copy from the
        // blank just before the first byte, overlapping itself.
        {"match into the blanks", "21485A4C 03000000 8C0000", "   "},
        // Position 64: upper bits 1 as 0010, lower bits 000000.
        {"match with a 4-bit position code", "21485A4C 03000000 8C2000", "   "},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const TDecoded decoded = decompress(hex(c.container));
        EXPECT_FALSE(decoded.Error) << decoded.Error->toStdString();
        EXPECT_EQ(decoded.Output, c.output);
    }
}

TEST(SchemeCompressor, LzhufRoundTripsThroughTheTestWriter)
{
    struct Case {
        const char *name;
        QByteArray input;
    };
    const Case cases[] = {
        {"empty", ""},
        {"one byte", "q"},
        {"leading blanks", "      <html>   \r      </html>"},
        {"long run", QByteArray(1000, 'a')},
        {"repetitive text", repeated("<td align=\"left\">cell</td>\r", 400)},
        {"mixed, with a tree rebuild", mixedBytes(300000, 18)},
        {"random, with a tree rebuild", randomBytes(40000, 19)},
    };
    // One writer serves all cases, which also shows that Encode starts afresh. Its Stats cover one
    // call only, so they are merged into the totals below before the next case.
    TLzhTestWriter writer;
    std::set<int> codeLengths;
    int blanks = 0;
    int shortest = 1000;
    int longest = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray container = writer.Encode(c.input);
        const TDecoded decoded = decompress(container);
        EXPECT_FALSE(decoded.Error) << decoded.Error->toStdString();
        EXPECT_EQ(decoded.Output, c.input);
        codeLengths.insert(writer.Stats.PositionCodeLengths.begin(), writer.Stats.PositionCodeLengths.end());
        blanks += writer.Stats.MatchesIntoBlanks;
        shortest = std::min(shortest, writer.Stats.ShortestMatch);
        longest = std::max(longest, writer.Stats.LongestMatch);
        if (QByteArray(c.name).contains("rebuild")) {
            // The root starts at 314 and rises by 1 per symbol. More than 32454 symbols therefore
            // include one that is counted with the root at 0x8000, which rebuilds the tree.
            EXPECT_GT(writer.Stats.Symbols, 32768 - 314); // the root reaches 0x8000 at least once
        }
    }
    // The streams cover every position code length, both match length bounds and the blanks.
    EXPECT_EQ(codeLengths, (std::set<int>{3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(shortest, 3);
    EXPECT_EQ(longest, 60);
    EXPECT_GT(blanks, 0);
}

TEST(SchemeCompressor, AdviseSamplesTwoWindows)
{
    // Pieces of 32768 bytes match the window starts given below, so four of them place noise or
    // zeros exactly inside or outside the sampled parts. Opposite answers for the two arrangements
    // show that the outer pieces are not sampled.
    const QByteArray zeros(32768, '\0');
    const auto noise = [](unsigned seed) { return randomBytes(32768, seed); };
    struct Case {
        const char *name;
        QByteArray input;
        qint32 threshold;
        bool answer;
        quint8 methodAfter;
    };
    // 131072 bytes: the windows start at 32768 and 65536.
    const Case cases[] = {
        {"98303 bytes: LZHUF without a look", QByteArray(98303, '\0'), 40, false, TCompressor::MethodLzhuf},
        {"98304 equal bytes", QByteArray(98304, '\0'), 40, true, TCompressor::MethodAdvise},
        {"98304 random bytes", randomBytes(98304, 20), 40, false, TCompressor::MethodAdvise},
        {"windows compressible", noise(21) + zeros + zeros + noise(22), 40, true, TCompressor::MethodAdvise},
        {"windows random", zeros + noise(23) + noise(24) + zeros, 40, false, TCompressor::MethodAdvise},
        {"threshold 0 never advises", QByteArray(200000, '\0'), 0, false, TCompressor::MethodAdvise},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QBuffer in;
        in.setData(c.input);
        in.open(QIODevice::ReadOnly);
        in.seek(0);
        TCompressor compressor;
        compressor.StreamMode = 1;
        compressor.Method = TCompressor::MethodAdvise;
        compressor.AdviseThreshold = c.threshold;
        compressor.InputStream = &in;
        EXPECT_EQ(compressor.Advise(), c.answer);
        EXPECT_EQ(compressor.Method, c.methodAfter);
        // Advise has to leave the stream where it stood, so that a compression that follows still
        // reads the whole input.
        EXPECT_EQ(in.pos(), 0);
    }
}

TEST(SchemeCompressor, CompressWithAdviceStillWritesTheBlockMethod)
{
    const QByteArray input = mixedBytes(5000, 25);
    QBuffer in;
    in.setData(input);
    in.open(QIODevice::ReadOnly);
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    TCompressor compressor;
    compressor.StreamMode = 1;
    compressor.Method = TCompressor::MethodAdvise;
    compressor.InputStream = &in;
    compressor.OutputStream = &out;
    compressor.Compress();
    // 5000 bytes are below the size from which Advise samples, so Method changes to MethodLzhuf.
    // The container is in the block format all the same, so Method does not tell which format was
    // written.
    EXPECT_EQ(compressor.Method, TCompressor::MethodLzhuf);
    EXPECT_TRUE(out.data().startsWith("WRZL"));
    EXPECT_EQ(decompress(out.data()).Output, input);
}

TEST(SchemeCompressor, StreamFailuresUseTheStreamTexts)
{
    const QByteArray container = compress(mixedBytes(50000, 26));
    QBuffer good;
    good.setData(container);
    good.open(QIODevice::ReadOnly);
    QBuffer closed;
    QBuffer readOnly;
    readOnly.open(QIODevice::ReadOnly);
    QBuffer sink;
    sink.open(QIODevice::WriteOnly);

    struct Case {
        const char *name;
        QIODevice *in;
        QIODevice *out;
        bool compress;
        QString error;
    };
    TFaultyDevice failsAtOnce(container, 0, 1 << 30);
    TFaultyDevice failsInHeader(container, 6, 1 << 30);
    TFaultyDevice failsInBlock(container, 300, 1 << 30);
    // The first 32768 bytes can be read, and the failure comes in the second piece. It has to be
    // reported, not taken for the end of the input.
    TFaultyDevice failsInLastPiece(mixedBytes(50000, 26), 40000, 1 << 30);
    TFaultyDevice refusesWrites(QByteArray(), 0, 0);
    TFaultyDevice refusesAfterHeader(QByteArray(), 0, 8);
    const Case cases[] = {
        {"no input stream", nullptr, &sink, false, "Compressor (de)compression : Failed to initialize input stream !"},
        {"closed input stream", &closed, &sink, true, "Compressor (de)compression : Failed to initialize input stream !"},
        {"no output stream", &good, nullptr, false, "Compressor (de)compression : Failed to initialize output stream !"},
        {"read-only output", &good, &readOnly, true, "Compressor (de)compression : Failed to initialize output stream !"},
        {"compress: read error", &failsInLastPiece, &sink, true, ReadError},
        {"decompress: read error at the magic", &failsAtOnce, &sink, false, ReadError},
        {"decompress: read error in the size", &failsInHeader, &sink, false, ReadError},
        {"decompress: read error in a block", &failsInBlock, &sink, false, BlockReadError},
        {"compress: write refused", &good, &refusesWrites, true, WriteError},
        {"decompress: write refused", &good, &refusesWrites, false, WriteError},
        {"compress: write refused after the header", &good, &refusesAfterHeader, true, WriteError},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Several cases share this stream and leave it at different positions. The faulty input
        // devices are not rewound, so each of them serves a single case.
        good.seek(0);
        TCompressor compressor;
        compressor.StreamMode = 1;
        compressor.InputStream = c.in;
        compressor.OutputStream = c.out;
        try {
            c.compress ? compressor.Compress() : compressor.Decompress();
            ADD_FAILURE() << "no error";
        } catch (const ECompressorException &e) {
            EXPECT_EQ(e.Message(), c.error);
        }
    }

    TCompressor adviser;
    adviser.StreamMode = 1;
    try {
        adviser.Advise();
        ADD_FAILURE() << "no error";
    } catch (const ECompressorException &e) {
        EXPECT_EQ(e.Message(), "Compressor edvise : can not initialize the input stream!");
    }
}

TEST(SchemeCompressor, FileModeRoundTripAndFailures)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const auto path = [&](const char *name) { return dir.filePath(QString::fromLatin1(name)); };
    // ASSERT_TRUE needs a function returning void and leaves only this lambda when it fails. The
    // file is closed on return, so the data is on disk before the compressor opens it.
    const auto write = [&](const QString &name, const QByteArray &data) {
        QFile file(name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(data);
    };
    const auto read = [&](const QString &name) {
        QFile file(name);
        // The marker text keeps a file that cannot be opened apart from an empty one.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
    };
    // StreamMode is not set here, so the file names are used. Success returns a null string, which
    // compares equal to "".
    const auto run = [&](bool compress, const QString &from, const QString &to) -> QString {
        TCompressor compressor;
        compressor.InputFileName = from;
        compressor.OutputFileName = to;
        try {
            compress ? compressor.Compress() : compressor.Decompress();
        } catch (const ECompressorException &e) {
            return e.Message();
        }
        return {};
    };

    const QByteArray input = mixedBytes(70000, 27);
    write(path("plain"), input);
    EXPECT_EQ(run(true, path("plain"), path("packed")), "");
    // File mode has to produce the same bytes as stream mode.
    EXPECT_EQ(read(path("packed")), compress(input));
    EXPECT_EQ(run(false, path("packed"), path("unpacked")), "");
    EXPECT_EQ(read(path("unpacked")), input);
    write(path("lzh"), TLzhTestWriter().Encode(input));
    EXPECT_EQ(run(false, path("lzh"), path("unlzh")), "");
    EXPECT_EQ(read(path("unlzh")), input);

    // A failed call leaves an earlier output file whole.
    write(path("kept"), "earlier");
    write(path("noheader"), "not a container");
    write(path("cut"), compress(input).left(1000));
    write(path("cutlzh"), TLzhTestWriter().Encode(input).left(1000));
    struct Case {
        bool compress;
        const char *from;
        QString error;
    };
    // The cut containers keep their whole header, so decoding starts and fails in the data. A
    // missing input gives different texts in the two directions: compression fails when it asks
    // for the file's size, decompression when it opens the file.
    const Case cases[] = {
        {false, "noheader", path("noheader") + " : Compressor decompression : this file has no valid header !"},
        {false, "cut", "Compressor : Error reading from input file : " + path("cut") + " (Compressor/KH)"},
        {false, "cutlzh", "Compressor : Error reading from input file : " + path("cutlzh") + " (LZH)"},
        {false, "missing", "Compressor (de)compression : Failed to open input file : " + path("missing")},
        {true, "missing", "Compressor compression : Failed to obtain the size of : " + path("missing")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.from);
        EXPECT_EQ(run(c.compress, path(c.from), path("kept")), c.error);
        EXPECT_EQ(read(path("kept")), "earlier");
    }

    const QString nowhere = path("no/such/folder/out");
    EXPECT_EQ(run(true, path("plain"), nowhere),
              "Compressor (de)compression : Failed to open output file : " + nowhere);
    // The folder does not exist, and the failed call must not have created it together with the
    // file.
    EXPECT_EQ(read(nowhere), "(missing)");

    TCompressor adviser;
    adviser.InputFileName = path("missing");
    try {
        adviser.Advise();
        ADD_FAILURE() << "no error";
    } catch (const ECompressorException &e) {
        EXPECT_EQ(e.Message(), "Compressor advise : can not get the size of : " + path("missing"));
    }
    // The same object is used again, so the failed call must not keep it from working with a new
    // file name.
    adviser.InputFileName = path("plain");
    EXPECT_FALSE(adviser.Advise()); // 70000 bytes
    EXPECT_EQ(adviser.Method, TCompressor::MethodLzhuf);
}
