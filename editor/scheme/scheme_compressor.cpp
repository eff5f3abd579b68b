// The scheme container: packs a compiled scheme's section stream with the block
// method ("WRZL") and unpacks block-method and LZHUF ("!HZL") containers.
#include "editor/scheme/scheme_compressor.h"

#include "platform/whole_file.h"

#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QSaveFile>

#include <array>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <vector>

namespace {

// Packs bytes into a container of independently coded 32768-byte blocks, and unpacks that
// container or an LZHUF one, between two streams or two files. Compress and Decompress each build
// a TEndpoints, which checks or opens the ends, supplies the error texts and commits the output
// last. Compress feeds the input through WriteBlocks and CodeBlock; Decompress reads magic and
// size, then goes on to ReadBlocks and DecodeBlock or to TLzhDecoder. Failures are thrown, so an
// output file is replaced only once the whole call has succeeded. Advise codes two sample blocks
// to judge how well the input packs.
const QString NoValidHeaderStream =
    QStringLiteral("Compressor decompression : input stream contains no valid header !");
const QString NoValidHeaderFile =
    QStringLiteral(" : Compressor decompression : this file has no valid header !");
const QString BlockSizeMismatch = QStringLiteral(
    "Compressor (decompression Compressor/KH) : Original and compressed sizes do not match !");
const QString LzhSizeMismatch =
    QStringLiteral("Compressor (LZH decompression) : Original and compressed sizes do not match !");
const QString WriteStream = QStringLiteral("Compressor : Error writing to output stream !");
const QString WriteFile = QStringLiteral("Compressor : Error writing to output file : ");
const QString ReadStream = QStringLiteral("Compressor : Error reading from input stream !");
const QString ReadFile = QStringLiteral("Compressor : Error reading from input file : ");
const QString LzhSuffix = QStringLiteral(" (LZH)");
const QString BlockSuffix = QStringLiteral(" (Compressor/KH)");
const QString NoBuffers =
    QStringLiteral("Compressor (de)compression : Failed to get memory for I/O buffers !");
const QString NoSizeStream =
    QStringLiteral("Compressor compression : Failed to obtain the size of the input stream !");
const QString NoSizeFile = QStringLiteral("Compressor compression : Failed to obtain the size of : ");
const QString InitInputStream =
    QStringLiteral("Compressor (de)compression : Failed to initialize input stream !");
const QString InitOutputStream =
    QStringLiteral("Compressor (de)compression : Failed to initialize output stream !");
const QString OpenInputFile = QStringLiteral("Compressor (de)compression : Failed to open input file : ");
const QString OpenOutputFile =
    QStringLiteral("Compressor (de)compression : Failed to open output file : ");
const QString AdviseNoBuffers = QStringLiteral("Compressor advise : Error getting I/O buffers");
const QString AdviseNoSizeStream = QStringLiteral("Compressor advise : can not get size of inputstream !");
const QString AdviseNoSizeFile = QStringLiteral("Compressor advise : can not get the size of : ");
const QString AdviseInitStream = QStringLiteral("Compressor edvise : can not initialize the input stream!");
const QString AdviseOpenFile = QStringLiteral("Compressor advise : can open input file : ");
const QString AdviseReadStream = QStringLiteral("Compressor advise : input stream read error !");
const QString AdviseReadFile = QStringLiteral("Compressor advise : read error on input file : ");
const QString LzhNoTables = QStringLiteral("LZH : Cannot get memory for dictionary tables");

constexpr char BlockMagic[4] = {'W', 'R', 'Z', 'L'};
constexpr char LzhMagic[4] = {'!', 'H', 'Z', 'L'};
// Both containers start with four magic bytes and the unpacked size as a little-endian 32-bit
// number.
constexpr int HeaderSize = 8;

constexpr int BlockSize = 32768;
// The coder stops once its output exceeds the input; one more item and a flag word fit here.
constexpr int CodedCapacity = BlockSize + 16;
constexpr int MaxBlockLength = BlockSize + 1; // a full stored block
constexpr quint8 StoredBlock = 0x80;
constexpr quint8 CodedBlock = 0x40;
constexpr int ItemsPerFlagWord = 16;
// A match item takes two bytes, so three is the shortest length that saves anything. Its low four
// bits hold length - 3, which caps the length at 3 + 15 = 18; its upper twelve hold the distance,
// where 0 is kept free to mark a run.
constexpr int MinMatch = 3;
constexpr int MaxMatch = 18;
constexpr int MaxDistance = 4095;
// A run item takes four bytes and holds run - 16 in twelve bits; the longest run gives 4095 - 16 =
// 4079, which fits.
constexpr int MinRun = 16;
constexpr int MaxRun = 4095;
constexpr int HashSize = 4096;

// Inputs up to this size get LZHUF advice without a sample.
constexpr qint64 AdviseSmallInput = 98303;

[[noreturn]] void fail(const QString &text) { throw ECompressorException(text); }

// The device must be open the right way and accept a seek to where it is.
bool usableStream(QIODevice *device, bool forWriting)
{
    return device && (forWriting ? device->isWritable() : device->isReadable())
           && !device->isSequential() && device->seek(device->pos());
}

// Up to count bytes; fewer only at the end of the input. -1 on a read error.
qint64 readUpTo(QIODevice *device, quint8 *buffer, qint64 count)
{
    // A device may return fewer bytes than asked before its end, so reading goes on until count is
    // reached or a read gives nothing.
    qint64 total = 0;
    while (total < count) {
        const qint64 got = device->read(reinterpret_cast<char *>(buffer) + total, count - total);
        if (got < 0)
            return -1;
        if (got == 0)
            break;
        total += got;
    }
    return total;
}

bool readExact(QIODevice *device, quint8 *buffer, qint64 count)
{
    return readUpTo(device, buffer, count) == count;
}

bool writeAll(QIODevice *device, const quint8 *data, qint64 count)
{
    return count == 0 || device->write(reinterpret_cast<const char *>(data), count) == count;
}

void putU16(quint8 *at, quint32 value)
{
    at[0] = quint8(value);
    at[1] = quint8(value >> 8);
}

// Turns a failed allocation into an ECompressorException with the caller's text; fail does not
// return, so the catch branch needs no value.
template <typename T> std::vector<T> allocate(std::size_t count, const QString &failure)
{
    try {
        return std::vector<T>(count);
    } catch (const std::bad_alloc &) {
        fail(failure);
    }
}

// Codes n (at most BlockSize) bytes into one block, first byte 0x40 or 0x80; returns its length.
// Output is at most n + 1 bytes long, so the block's u16 length never wraps.
int CodeBlock(const quint8 *in, int n, quint8 *out /* CodedCapacity */)
{
    constexpr qint32 Empty = -1;
    // Maps a hash of three bytes to the last position entered in its slot. It starts empty for
    // each block, so no match refers to an earlier block.
    std::array<qint32, HashSize> table;
    table.fill(Empty);

    int length = 0;
    // Tag and first flag word already make three bytes, so an input of fewer than three skips the
    // loop and is stored; n = 0 gives the single byte 0x80.
    out[length++] = CodedBlock;
    int flagAt = length;
    length += 2;
    quint32 flags = 0;
    int items = 0;
    const auto storeFlags = [&] {
        out[flagAt] = quint8(flags >> 8);
        out[flagAt + 1] = quint8(flags);
    };

    int p = 0;
    while (p < n && length <= n) {
        // The next flag word is reserved only when a seventeenth item follows, so a block that
        // ends on a full word has no empty one behind it.
        if (items == ItemsPerFlagWord) {
            storeFlags();
            flagAt = length;
            length += 2;
            flags = 0;
            items = 0;
        }
        ++items;

        int run = 1;
        while (run < MaxRun && p + run < n && in[p + run] == in[p])
            ++run;
        // Runs go before matches because one item can cover up to 4095 bytes. For 300 equal bytes
        // count is 284 = 0x11C, written as 00 01 1C and the byte; the twelve leading zero bits
        // read as distance 0, which no match has.
        if (run >= MinRun) {
            const int count = run - MinRun;
            out[length++] = 0;
            out[length++] = quint8(count >> 8);
            out[length++] = quint8(count);
            out[length++] = in[p];
            flags = flags << 1 | 1;
            p += run;
            continue;
        }

        // With fewer than three bytes left no match can reach MinMatch: a literal.
        if (n - p >= MinMatch) {
            const quint32 key = ((quint32(in[p]) << 4 ^ in[p + 1]) << 4 ^ in[p + 2]) * 40543u;
            const int slot = int(key >> 4 & (HashSize - 1));
            // Different triples can share a slot, so the candidate is only a hint and its bytes
            // are compared below. The slot takes p in any case, which keeps the nearest position;
            // positions inside a match or run are not entered.
            const qint32 candidate = table[slot];
            table[slot] = p;
            if (candidate != Empty && p - candidate <= MaxDistance) {
                // The comparison may run past p into the bytes being matched. For abcabcabc at p =
                // 3 the candidate is 0 and match reaches 6, so value is 3 << 4 | 3 = 0x33.
                int match = 0;
                while (match < MaxMatch && p + match < n && in[candidate + match] == in[p + match])
                    ++match;
                if (match >= MinMatch) {
                    const quint32 value = quint32(p - candidate) << 4 | quint32(match - MinMatch);
                    out[length++] = quint8(value >> 8);
                    out[length++] = quint8(value);
                    flags = flags << 1 | 1;
                    p += match;
                    continue;
                }
            }
        }
        out[length++] = in[p++];
        flags <<= 1;
    }
    // The decoder takes flags from the top bit, so a part-filled word is moved up: literal, match,
    // literal is 010, shifted by 13 to 0x4000.
    flags <<= ItemsPerFlagWord - items;
    storeFlags();

    // The loop can stop with input left over, but only when length has passed n; the stored form
    // then replaces all that was coded.
    if (length > n) {
        out[0] = StoredBlock;
        if (n > 0)
            std::memcpy(out + 1, in, std::size_t(n));
        length = n + 1;
    }
    return length;
}

// Decodes one block of n bytes into out (BlockSize bytes); -1 when the block is malformed.
// Copies reach back only into the bytes this block has produced.
int DecodeBlock(const quint8 *in, int n, quint8 *out)
{
    if (n < 1)
        return -1;
    if (in[0] == StoredBlock) {
        if (n - 1 > BlockSize)
            return -1;
        if (n > 1)
            std::memcpy(out, in + 1, std::size_t(n - 1));
        return n - 1;
    }
    if (in[0] != CodedBlock || n < 3)
        return -1;

    quint32 flags = quint32(in[1]) << 8 | in[2];
    int flagsLeft = ItemsPerFlagWord;
    int pos = 3;
    int produced = 0;
    while (pos < n) {
        // A refill goes back to the loop test, so an item's first byte is read only if the block
        // still has one.
        if (flagsLeft == 0) {
            if (n - pos < 2)
                return -1;
            flags = quint32(in[pos]) << 8 | in[pos + 1];
            pos += 2;
            flagsLeft = ItemsPerFlagWord;
            continue;
        }
        const bool literal = (flags & 0x8000) == 0;
        flags = (flags << 1) & 0xFFFF;
        --flagsLeft;

        if (literal) {
            if (produced == BlockSize)
                return -1;
            out[produced++] = in[pos++];
            continue;
        }
        if (n - pos < 2)
            return -1;
        const quint32 word = quint32(in[pos]) << 8 | in[pos + 1];
        const int distance = int(word >> 4);
        if (distance == 0) {
            if (n - pos < 4)
                return -1;
            // The count is the word's low four bits and the next byte: 00 01 1C gives 0x11C + 16 =
            // 300. The byte to repeat comes last.
            const int count = int((word & 0x0F) << 8 | in[pos + 2]) + MinRun;
            if (count > BlockSize - produced)
                return -1;
            std::memset(out + produced, in[pos + 3], std::size_t(count));
            produced += count;
            pos += 4;
        } else {
            const int length = int(word & 0x0F) + MinMatch;
            if (distance > produced || length > BlockSize - produced)
                return -1;
            // One byte at a time: an overlapping copy repeats what it has just written.
            for (int k = 0; k < length; ++k, ++produced)
                out[produced] = out[produced - distance];
            pos += 2;
        }
    }
    return produced;
}

// The ends of one call and the texts that name them.
class TEndpoints {
public:
    explicit TEndpoints(const TCompressor &owner)
        : FStreams(owner.StreamMode != 0), FInputName(owner.InputFileName),
          FOutputName(owner.OutputFileName)
    {
        // In file mode In and Out stay null until OpenInput and OpenOutput point them at this
        // object's own files.
        if (FStreams) {
            In = owner.InputStream;
            Out = owner.OutputStream;
        }
    }

    // Stream mode checks the streams; file mode opens the input file.
    void OpenInput()
    {
        if (FStreams) {
            if (!usableStream(In, false))
                fail(InitInputStream);
            return;
        }
        FInputFile.emplace();
        if (!orv::OpenRegularFile(FInputName, orv::kOwnFileReadLimit, *FInputFile).isEmpty())
            fail(OpenInputFile + FInputName);
        In = &*FInputFile;
    }

    // File mode writes a temporary file that replaces the output file only in Commit.
    void OpenOutput()
    {
        if (FStreams) {
            if (!usableStream(Out, true))
                fail(InitOutputStream);
            return;
        }
        // A QSaveFile destroyed without a commit drops its temporary file, so an exception on the
        // way leaves an existing output file as it was.
        FOutputFile.emplace(FOutputName);
        if (!FOutputFile->open(QIODevice::WriteOnly))
            fail(OpenOutputFile + FOutputName);
        Out = &*FOutputFile;
    }

    // Must follow the last write. In stream mode there is nothing to do, as the bytes have already
    // gone to the caller's stream.
    void Commit()
    {
        if (FOutputFile && !FOutputFile->commit())
            fail(WriteError());
    }

    // The bytes from the input's position to its end.
    qint64 InputSize() const
    {
        qint64 size = -1;
        if (FStreams) {
            // In is used here, so stream mode needs OpenInput first; file mode asks by name and
            // needs no open file.
            size = In->size() - In->pos();
        } else {
            const QFileInfo info(FInputName);
            if (info.isFile())
                size = info.size();
        }
        // The header has 32 bits for the size, so a larger input is refused.
        if (size < 0 || size > qint64(0xFFFFFFFF))
            fail(FStreams ? NoSizeStream : NoSizeFile + FInputName);
        return size;
    }

    bool Streams() const { return FStreams; }
    QString ReadError() const { return FStreams ? ReadStream : ReadFile + FInputName; }
    QString WriteError() const { return FStreams ? WriteStream : WriteFile + FOutputName; }
    QString BlockReadError() const
    {
        return (FStreams ? ReadStream : ReadFile + FInputName) + BlockSuffix;
    }
    QString LzhReadError() const { return (FStreams ? ReadStream : ReadFile + FInputName) + LzhSuffix; }
    QString NoHeaderError() const { return FStreams ? NoValidHeaderStream : FInputName + NoValidHeaderFile; }

    QIODevice *In = nullptr;
    QIODevice *Out = nullptr;

private:
    bool FStreams;
    QString FInputName;
    QString FOutputName;
    std::optional<QFile> FInputFile;
    std::optional<QSaveFile> FOutputFile;
};

// Writes the header, then blocks that each follow their own little-endian 16-bit length, and
// returns the bytes written. A block of fewer than 32768 input bytes ends the container, so an
// exact multiple gets an empty block on top: 65536 bytes give two full blocks and then 01 00 80.
// An empty input gives 8 + 3 = 11 bytes.
qint64 WriteBlocks(TEndpoints &ends, qint64 size)
{
    std::vector<quint8> piece = allocate<quint8>(BlockSize, NoBuffers);
    std::vector<quint8> block = allocate<quint8>(2 + CodedCapacity, NoBuffers);

    std::array<quint8, HeaderSize> header;
    std::memcpy(header.data(), BlockMagic, 4);
    putU16(header.data() + 4, quint32(size));
    putU16(header.data() + 6, quint32(size) >> 16);
    if (!writeAll(ends.Out, header.data(), HeaderSize))
        fail(ends.WriteError());
    qint64 written = HeaderSize;

    qint64 left = size;
    for (;;) {
        const int asked = int(std::min<qint64>(left, BlockSize));
        // The size already stands in the header, so an input that ends early is an error, not a
        // short last block.
        if (readUpTo(ends.In, piece.data(), asked) != asked)
            fail(ends.ReadError());
        left -= asked;
        // Coding starts two bytes into the buffer, which leaves room for the length and lets both
        // go out in one write.
        const int length = CodeBlock(piece.data(), asked, block.data() + 2);
        putU16(block.data(), quint32(length));
        if (!writeAll(ends.Out, block.data(), 2 + length))
            fail(ends.WriteError());
        written += 2 + length;
        if (asked < BlockSize)
            break;
    }
    return written;
}

// Reads blocks until one decodes to fewer than 32768 bytes, which is why even a full last block
// needs an empty one after it. The total must then equal the header's size.
qint64 ReadBlocks(TEndpoints &ends, quint32 size)
{
    std::vector<quint8> block = allocate<quint8>(MaxBlockLength, NoBuffers);
    std::vector<quint8> data = allocate<quint8>(BlockSize, NoBuffers);

    qint64 total = 0;
    for (;;) {
        quint8 lengthBytes[2];
        if (!readExact(ends.In, lengthBytes, 2))
            fail(ends.BlockReadError());
        const int length = lengthBytes[0] | lengthBytes[1] << 8;
        if (length == 0 || length > MaxBlockLength || !readExact(ends.In, block.data(), length))
            fail(ends.BlockReadError());
        const int produced = DecodeBlock(block.data(), length, data.data());
        if (produced < 0)
            fail(ends.BlockReadError());
        // Tested before the write, so the output never receives more bytes than the header
        // announced.
        if (total + produced > size)
            fail(BlockSizeMismatch);
        if (!writeAll(ends.Out, data.data(), produced))
            fail(ends.WriteError());
        total += produced;
        if (produced < BlockSize)
            break;
    }
    if (total != size)
        fail(BlockSizeMismatch);
    return total;
}

// Upper six bits of an LZHUF position: a prefix code of 3 to 8 bits, assigned in
// ascending order. The first 8 bits of the code index these tables.
struct TPositionCode {
    std::array<quint8, 256> Upper{};
    std::array<quint8, 256> Length{};
};

// Gives a code of b bits all the 8-bit indexes that begin with it, 1 << (8 - b) of them. Value 0
// with three bits fills 0 to 31, value 1 with four bits fills 32 to 47, and so on; the counts add
// up to 64 values and 256 indexes.
constexpr TPositionCode MakePositionCode()
{
    constexpr int counts[] = {1, 3, 8, 12, 24, 16}; // upper values with codes of 3, 4, ... 8 bits
    TPositionCode code;
    int index = 0;
    int upper = 0;
    for (int group = 0; group < 6; ++group) {
        const int bits = group + 3;
        for (int v = 0; v < counts[group]; ++v, ++upper)
            for (int e = 0; e < (1 << (8 - bits)); ++e, ++index) {
                code.Upper[index] = quint8(upper);
                code.Length[index] = quint8(bits);
            }
    }
    return code;
}

constexpr TPositionCode PositionCode = MakePositionCode();
static_assert(PositionCode.Upper[255] == 63 && PositionCode.Length[255] == 8);

// Adaptive-Huffman LZSS decoding: a 4096-byte ring, matches of 3 to 60 bytes.
class TLzhDecoder {
public:
    explicit TLzhDecoder(TEndpoints &ends) : FEnds(ends), FOutput(allocate<quint8>(BlockSize, NoBuffers)) {}

    // Puts each decoded byte both into the output and into the ring, from which later matches
    // copy. Symbols below 256 are literals; 256 to 313 stand for lengths 3 to 60 and are followed
    // by a position. A size of 0 reads no bits.
    qint64 Decode(quint32 size)
    {
        FRing.fill(0);
        // A match may reach back before the first output byte, so the ring's starting content can
        // appear in the output: spaces up to 4036, zeros in the last 60 places.
        std::fill(FRing.begin(), FRing.begin() + RingStart, quint8(' '));
        int r = RingStart;
        StartTree();

        qint64 count = 0;
        while (count < size) {
            const int symbol = DecodeSymbol();
            if (symbol < 256) {
                Emit(quint8(symbol));
                FRing[r] = quint8(symbol);
                r = (r + 1) & RingMask;
                ++count;
                continue;
            }
            // Position 0 means the byte written last, hence the - 1. The mask wraps a negative
            // result: r = 0 with position 0 gives 4095.
            const int start = (r - DecodePosition() - 1) & RingMask;
            const int length = symbol - 255 + Threshold;
            if (length > size - count)
                fail(LzhSizeMismatch);
            for (int k = 0; k < length; ++k) {
                const quint8 c = FRing[(start + k) & RingMask];
                Emit(c);
                FRing[r] = c;
                r = (r + 1) & RingMask;
                ++count;
            }
        }
        Flush();
        return count;
    }

private:
    static constexpr int RingSize = 4096;
    static constexpr int RingMask = RingSize - 1;
    static constexpr int LookAhead = 60;
    static constexpr int RingStart = RingSize - LookAhead;
    static constexpr int Threshold = 2;
    static constexpr int Symbols = 256 - Threshold + LookAhead; // 314
    static constexpr int Nodes = 2 * Symbols - 1;               // 627
    static constexpr int Root = Nodes - 1;
    // Limits the root's count, the largest in the tree, so that it stays below the 0xFFFF sentinel
    // behind it.
    static constexpr int RebuildAt = 0x8000;


    int Bit()
    {
        if (FBitsLeft == 0) {
            char c;
            if (!FEnds.In->getChar(&c))
                fail(FEnds.LzhReadError());
            FByte = quint8(c);
            FBitsLeft = 8;
        }
        --FBitsLeft;
        return (FByte >> FBitsLeft) & 1;
    }

    int Bits(int count)
    {
        int value = 0;
        while (count-- > 0)
            value = value << 1 | Bit();
        return value;
    }

    // The first eight bits hold the whole prefix code and the start of the low six bits; a code of
    // L bits leaves L - 2 of those to read. With first = 0x25 the code is 0010, upper is 1 and
    // extra is 2; if the next bits are 01, low is 0x15 and the position 64 + 21 = 85.
    int DecodePosition()
    {
        const int first = Bits(8);
        const int upper = PositionCode.Upper[first];
        const int extra = PositionCode.Length[first] - 2;
        const int low = (first << extra | Bits(extra)) & 0x3F;
        return upper << 6 | low;
    }

    // For an inner node FSon holds the index of its first child, with the second right after it;
    // for a leaf it holds symbol + 627. Each bit therefore picks one of a pair, and a value of 627
    // or more ends the walk. Update must run once per symbol, since the next code is read from the
    // changed tree.
    int DecodeSymbol()
    {
        int node = FSon[Root];
        while (node < Nodes)
            node = FSon[node + Bit()];
        const int symbol = node - Nodes;
        Update(symbol);
        return symbol;
    }

    // Leaves 0..Symbols-1 first, each with frequency 1; node Symbols + i joins nodes 2i and 2i+1.
    void StartTree()
    {
        for (int i = 0; i < Symbols; ++i) {
            FFreq[i] = 1;
            FSon[i] = i + Nodes;
            FParent[i + Nodes] = i;
        }
        for (int i = 0, j = Symbols; j <= Root; i += 2, ++j) {
            FFreq[j] = FFreq[i] + FFreq[i + 1];
            FSon[j] = i;
            FParent[i] = FParent[i + 1] = j;
        }
        FFreq[Nodes] = 0xFFFF; // stops the search for a swap partner
        // A parent of 0 ends the climb in Update. Rebuild leaves this entry alone, as the root is
        // no node's child.
        FParent[Root] = 0;
    }

    // Halves the frequencies and rebuilds the tree from the leaves.
    void Rebuild()
    {
        // Packs the leaves to the front in their existing order; j never passes i, so this works
        // in place. Rounding up keeps each frequency at least 1.
        int j = 0;
        for (int i = 0; i < Nodes; ++i)
            if (FSon[i] >= Nodes) {
                FFreq[j] = (FFreq[i] + 1) / 2;
                FSon[j] = FSon[i];
                ++j;
            }
        for (int i = 0, j = Symbols; j < Nodes; i += 2, ++j) {
            // Each inner node goes in after the last node whose frequency is not above its own,
            // and larger ones move up. The search stops at the node's own children at the latest,
            // since their sum is not below either of them.
            const quint32 f = FFreq[i] + FFreq[i + 1];
            int k = j - 1;
            while (f < FFreq[k])
                --k;
            ++k;
            for (int m = j; m > k; --m) {
                FFreq[m] = FFreq[m - 1];
                FSon[m] = FSon[m - 1];
            }
            FFreq[k] = f;
            FSon[k] = i;
        }
        // Nodes have moved, so the parents are derived again from FSon. An inner node is the
        // parent of two neighbours, a leaf of a single symbol entry.
        for (int i = 0; i < Nodes; ++i) {
            const int k = FSon[i];
            FParent[k] = i;
            if (k < Nodes)
                FParent[k + 1] = i;
        }
    }

    // Counts the symbol and restores the order of frequencies on its path to the root.
    void Update(int symbol)
    {
        // Comes before the leaf is looked up, because a rebuild moves leaves to other nodes.
        if (FFreq[Root] == RebuildAt)
            Rebuild();
        int c = FParent[symbol + Nodes];
        // The test stands at the end because a leaf can itself be node 0, as symbol 0 is in a
        // fresh tree.
        do {
            const quint32 k = ++FFreq[c];
            int l = c + 1;
            // Keeps frequencies ascending by swapping the node with the last one that is now
            // smaller. With 1, 1, 1, 2 and c = 0, k becomes 2, l stops at 2 and the order is 1, 1,
            // 2, 2. At the root the sentinel makes this test fail.
            if (k > FFreq[l]) {
                while (k > FFreq[++l]) {
                }
                --l;
                FFreq[c] = FFreq[l];
                FFreq[l] = k;

                // The two nodes trade subtrees, so the parent entries of both must follow, for an
                // inner child those of its pair. The climb then goes on from l, where the counted
                // node now stands.
                const int i = FSon[c];
                FParent[i] = l;
                if (i < Nodes)
                    FParent[i + 1] = l;
                const int j = FSon[l];
                FSon[l] = i;
                FParent[j] = c;
                if (j < Nodes)
                    FParent[j + 1] = c;
                FSon[c] = j;
                c = l;
            }
            c = FParent[c];
        } while (c != 0);
    }

    void Emit(quint8 c)
    {
        FOutput[FOutputUsed++] = c;
        if (FOutputUsed == BlockSize)
            Flush();
    }

    // Emit calls this on a full buffer; Decode must call it once more at the end, or the last
    // partial buffer would be lost.
    void Flush()
    {
        if (!writeAll(FEnds.Out, FOutput.data(), FOutputUsed))
            fail(FEnds.WriteError());
        FOutputUsed = 0;
    }

    TEndpoints &FEnds;
    std::vector<quint8> FOutput;
    int FOutputUsed = 0;
    quint8 FByte = 0;
    int FBitsLeft = 0;
    std::array<quint8, RingSize> FRing;
    std::array<quint32, Nodes + 1> FFreq;
    std::array<int, Nodes + Symbols> FParent; // leaves' parents at symbol + Nodes
    std::array<int, Nodes> FSon;
};

qint64 ReadLzh(TEndpoints &ends, quint32 size)
{
    // The decoder lives on the heap because its tables are large. Only a failure to get the object
    // itself ends in ElzhException; its output buffer reports through allocate.
    std::unique_ptr<TLzhDecoder> decoder;
    try {
        decoder = std::make_unique<TLzhDecoder>(ends);
    } catch (const std::bad_alloc &) {
        throw ElzhException(LzhNoTables);
    }
    return decoder->Decode(size);
}

} // namespace

qint64 TCompressor::Compress()
{
    // Nothing writes LZHUF: either advice gives a block-method container.
    if (Method == MethodAdvise)
        Advise();

    TEndpoints ends(*this);
    // A stream has to be checked before its size is asked. A file is sized first, so a missing one
    // is reported as having no size rather than as failing to open.
    if (ends.Streams())
        ends.OpenInput();
    const qint64 size = ends.InputSize();
    if (!ends.Streams())
        ends.OpenInput();
    ends.OpenOutput();
    const qint64 written = WriteBlocks(ends, size);
    ends.Commit();
    return written;
}

qint64 TCompressor::Decompress()
{
    TEndpoints ends(*this);
    ends.OpenInput();
    ends.OpenOutput();

    quint8 header[HeaderSize];
    // The magic is read apart from the size, so a short input with a foreign start is reported as
    // having no valid header. Fewer than four bytes count as a read error.
    if (!readExact(ends.In, header, 4))
        fail(ends.ReadError());
    const bool block = std::memcmp(header, BlockMagic, 4) == 0;
    if (!block && std::memcmp(header, LzhMagic, 4) != 0)
        fail(ends.NoHeaderError());
    if (!readExact(ends.In, header + 4, 4))
        fail(ends.ReadError());
    // Low byte first: 00 80 01 00 is 0x18000 = 98304. The casts keep the top byte's shift out of
    // signed arithmetic.
    const quint32 size = quint32(header[4]) | quint32(header[5]) << 8 | quint32(header[6]) << 16
                         | quint32(header[7]) << 24;

    const qint64 written = block ? ReadBlocks(ends, size) : ReadLzh(ends, size);
    ends.Commit();
    return written;
}

bool TCompressor::Advise()
{
    const bool streams = StreamMode != 0;
    std::optional<QFile> file;
    QIODevice *in = nullptr;
    qint64 base = 0;
    qint64 size = -1;
    if (streams) {
        if (!usableStream(InputStream, false))
            fail(AdviseInitStream);
        in = InputStream;
        base = in->pos();
        size = in->size() - base;
        if (size < 0)
            fail(AdviseNoSizeStream);
    } else {
        const QFileInfo info(InputFileName);
        if (!info.isFile())
            fail(AdviseNoSizeFile + InputFileName);
        size = info.size();
        file.emplace();
        if (!orv::OpenRegularFile(InputFileName, orv::kOwnFileReadLimit, *file).isEmpty())
            fail(AdviseOpenFile + InputFileName);
        in = &*file;
    }

    // Beyond this limit the input holds at least three blocks, so both samples below are full and
    // do not overlap.
    if (size <= AdviseSmallInput) {
        Method = MethodLzhuf;
        return false;
    }

    // Puts the caller's stream back on return and on an exception alike, since Compress then reads
    // from the stream's current position. A file needs none of this, being opened only for the
    // sample.
    struct TRestore {
        QIODevice *Device;
        qint64 Position;
        ~TRestore()
        {
            if (Device)
                Device->seek(Position);
        }
    } restore{streams ? in : nullptr, base};

    std::vector<quint8> window;
    std::vector<quint8> coded;
    try {
        window.resize(BlockSize);
        coded.resize(CodedCapacity);
    } catch (const std::bad_alloc &) {
        fail(AdviseNoBuffers);
    }

    const QString readError = streams ? AdviseReadStream : AdviseReadFile + InputFileName;
    qint64 read = 0;
    qint64 codedLength = 0;
    // Samples one block near each third of the input, with offsets rounded down to whole blocks:
    // for 98304 bytes, 32768 and 65536.
    for (const qint64 offset : {size / 3, size * 2 / 3}) {
        if (!in->seek(base + offset / BlockSize * BlockSize))
            fail(readError);
        const qint64 got = readUpTo(in, window.data(), BlockSize);
        if (got < 0)
            fail(readError);
        read += got;
        codedLength += CodeBlock(window.data(), int(got), coded.data());
    }
    // True when the samples code to less than AdviseThreshold percent of their size; at 50, for
    // instance, 65536 sampled bytes would have to code to fewer than 32768.
    return codedLength < read * AdviseThreshold / 100;
}
