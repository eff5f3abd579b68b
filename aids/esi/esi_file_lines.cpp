#include "aids/esi/esi_file_lines.h"

#include "aids/esi/esi_cells.h"
#include "platform/spreadsheet_link.h"
#include "platform/text_codec.h"
#include "platform/whole_file.h"

#include <QFile>

#include <algorithm>
#include <bit>
#include <climits>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace orv {

namespace {

constexpr qsizetype kChunk = qsizetype(1) << 20;
constexpr int kCheckpointLines = 1024;

bool startsWith(const QByteArray &bytes, std::initializer_list<unsigned char> prefix)
{
    if (bytes.size() < qsizetype(prefix.size()))
        return false;
    qsizetype i = 0;
    for (const unsigned char c : prefix)
        if (static_cast<unsigned char>(bytes[i++]) != c)
            return false;
    return true;
}

// Where the bytes stop being whole UTF-8 sequences: a lead byte near the end
// whose sequence goes on in the next chunk is held back for it.
qsizetype completeSequencesEnd(const char *data, qsizetype size)
{
    for (qsizetype back = 1; back <= 4 && back <= size; ++back) {
        const auto c = static_cast<unsigned char>(data[size - back]);
        if ((c & 0xC0) == 0x80)
            continue;
        const qsizetype length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
        return length > back ? size - back : size;
    }
    return size;
}

// Reads the next chunk after the held bytes; -1 on an error.
qsizetype readChunk(QFile &file, QByteArray &buffer, qsizetype held)
{
    const qint64 got = file.read(buffer.data() + held, kChunk);
    return got < 0 ? -1 : qsizetype(got);
}

// The bytes one look at a file's text takes: 64 8-bit or 32 16-bit units.
constexpr qsizetype kBlockBytes = 64;

// Which units of a block are CR and which LF: bit k for unit k.
struct TLineEndMasks {
    quint64 Cr = 0, Lf = 0;
};

char16_t unitOf(const char *data, qsizetype i, qsizetype unit, bool bigEndian)
{
    if (unit == 1)
        return static_cast<unsigned char>(data[i]);
    const auto a = static_cast<unsigned char>(data[2 * i]), b = static_cast<unsigned char>(data[2 * i + 1]);
    return char16_t(bigEndian ? (a << 8 | b) : (b << 8 | a));
}

// The masks of the first count (at most 64 / Unit) units at data, one unit at a time.
template <int Unit, bool BigEndian>
TLineEndMasks unitMasks(const char *data, qsizetype count)
{
    TLineEndMasks masks;
    for (qsizetype i = 0; i < count; ++i) {
        const char16_t c = unitOf(data, i, Unit, BigEndian);
        masks.Cr |= quint64(c == u'\r') << i;
        masks.Lf |= quint64(c == u'\n') << i;
    }
    return masks;
}

// The masks of a whole block; the line ends are few, so each block is compared
// all at once where the processor can.
template <int Unit, bool BigEndian>
TLineEndMasks blockMasks(const char *data)
{
#if defined(__SSE2__)
    TLineEndMasks masks;
    if constexpr (Unit == 1) {
        const __m128i cr = _mm_set1_epi8('\r'), lf = _mm_set1_epi8('\n');
        for (int k = 0; k < 4; ++k) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(data + 16 * k));
            masks.Cr |= quint64(unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(v, cr)))) << (16 * k);
            masks.Lf |= quint64(unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(v, lf)))) << (16 * k);
        }
    } else {
        // A unit read as little-endian: a big-endian CR is 0x0D00.
        const __m128i cr = _mm_set1_epi16(short(BigEndian ? 0x0D00 : 0x000D));
        const __m128i lf = _mm_set1_epi16(short(BigEndian ? 0x0A00 : 0x000A));
        for (int k = 0; k < 2; ++k) {
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i *>(data + 32 * k));
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i *>(data + 32 * k + 16));
            // Each unit's all-ones or zero, packed to one byte per unit.
            const __m128i crs = _mm_packs_epi16(_mm_cmpeq_epi16(a, cr), _mm_cmpeq_epi16(b, cr));
            const __m128i lfs = _mm_packs_epi16(_mm_cmpeq_epi16(a, lf), _mm_cmpeq_epi16(b, lf));
            masks.Cr |= quint64(unsigned(_mm_movemask_epi8(crs))) << (16 * k);
            masks.Lf |= quint64(unsigned(_mm_movemask_epi8(lfs))) << (16 * k);
        }
    }
    return masks;
#else
    return unitMasks<Unit, BigEndian>(data, kBlockBytes / Unit);
#endif
}

// What the first pass learns of the line ends, chunk by chunk. A CR ends a
// line, and so does an LF that no CR comes before.
struct TLineEndCount {
    explicit TLineEndCount(std::vector<qint64> &checkpoints) : Checkpoints(checkpoints) {}
    std::vector<qint64> &Checkpoints;
    qint64 LineEnds = 0;
    // Where the text after the last CR or LF starts; 0 before the first.
    qint64 AfterLastEnd = 0;
    bool LastWasCr = false;
    // The last checkpoint follows a CR that ended the last chunk: an LF next moves it past.
    bool CheckpointAfterCr = false;
    int UntilCheckpoint = kCheckpointLines;
};

// Counts the line ends of units at data, which start at offset in the file.
template <int Unit, bool BigEndian>
void countLineEnds(const char *data, qsizetype units, qint64 offset, TLineEndCount &count)
{
    constexpr qsizetype blockUnits = kBlockBytes / Unit;
    if (count.CheckpointAfterCr && units > 0 && unitOf(data, 0, Unit, BigEndian) == u'\n')
        count.Checkpoints.back() += Unit;
    count.CheckpointAfterCr = false;
    quint64 lastAny = 0;
    qint64 lastAnyStart = 0;
    // Kept out of count while counting, so that they stay in registers.
    qint64 lineEnds = count.LineEnds;
    int untilCheckpoint = count.UntilCheckpoint;
    bool lastWasCr = count.LastWasCr;
    for (qsizetype b = 0; b < units; b += blockUnits) {
        const qsizetype n = std::min(blockUnits, units - b);
        const char *block = data + b * Unit;
        const TLineEndMasks masks =
            n == blockUnits ? blockMasks<Unit, BigEndian>(block) : unitMasks<Unit, BigEndian>(block, n);
        const bool carry = lastWasCr;
        lastWasCr = (masks.Cr >> (n - 1)) & 1;
        const quint64 any = masks.Cr | masks.Lf;
        if (any == 0)
            continue;
        const qint64 blockStart = offset + b * Unit;
        lastAny = any;
        lastAnyStart = blockStart;
        for (quint64 ends = masks.Cr | (masks.Lf & ~(masks.Cr << 1 | quint64(carry))); ends != 0; ends &= ends - 1) {
            ++lineEnds;
            if (--untilCheckpoint != 0)
                continue;
            untilCheckpoint = kCheckpointLines;
            const int k = std::countr_zero(ends);
            qint64 next = blockStart + (k + 1) * Unit;
            if ((masks.Cr >> k) & 1) {
                // The next line starts after the LF of a CR LF.
                if (b + k + 1 < units) {
                    if (unitOf(data, b + k + 1, Unit, BigEndian) == u'\n')
                        next += Unit;
                } else {
                    count.CheckpointAfterCr = true;
                }
            }
            count.Checkpoints.push_back(next);
        }
    }
    count.LineEnds = lineEnds;
    count.UntilCheckpoint = untilCheckpoint;
    count.LastWasCr = lastWasCr;
    if (lastAny != 0)
        count.AfterLastEnd = lastAnyStart + (64 - std::countl_zero(lastAny)) * Unit;
}

} // namespace

void EsiTakenRange(int count, int first, int last, int &from, int &to)
{
    from = first == 0 ? count : first;
    to = last == 0 ? count : std::min(last, count);
    if (from < 1)
        from = 1;
}

TEsiLines EsiRangeOfText(const QString &text, int first, int last)
{
    const QStringList all = EsiTextLines(text);
    TEsiLines lines;
    lines.Count = int(all.size());
    int to = 0;
    EsiTakenRange(lines.Count, first, last, lines.First, to);
    if (lines.First <= to)
        lines.Lines = all.mid(lines.First - 1, to - lines.First + 1);
    return lines;
}

bool TEsiFileLines::Open(const QString &fileName)
{
    FFileName = fileName;
    FCount = 0;
    FUnit = 1;
    FBigEndian = false;
    FUtf8 = true;
    FTextStart = 0;
    FTooLongLine = 0;
    FCheckpoints.assign(1, 0);
    QFile file;
    if (!OpenRegularFile(fileName, kDocumentReadLimit, file).isEmpty())
        return false;

    QByteArray buffer(kChunk + 4, Qt::Uninitialized);
    const QByteArray head = file.peek(3);
    const bool utf8Bom = startsWith(head, {0xEF, 0xBB, 0xBF});
    if (!utf8Bom && file.size() % 2 == 0 && (startsWith(head, {0xFF, 0xFE}) || startsWith(head, {0xFE, 0xFF}))) {
        // UTF-16: line ends are counted in 16-bit units after the mark.
        FUnit = 2;
        FBigEndian = startsWith(head, {0xFE, 0xFF});
        FUtf8 = false;
        FTextStart = 2;
        if (!file.seek(2))
            return false;
    }
    // Validity is checked from after the mark; line ends are counted over every unit.
    qint64 offset = FTextStart;
    qsizetype held = 0;
    TLineEndCount count(FCheckpoints);
    bool valid = FUnit == 1, skipBom = utf8Bom;
    const auto countIn = FUnit == 1 ? countLineEnds<1, false>
                         : FBigEndian ? countLineEnds<2, true>
                                      : countLineEnds<2, false>;
    for (;;) {
        const qsizetype got = readChunk(file, buffer, held);
        if (got < 0)
            return false;
        countIn(buffer.constData() + held, got / FUnit, offset, count);
        offset += got;
        if (valid) {
            const char *data = buffer.constData();
            qsizetype size = held + got;
            if (skipBom && size >= 3) {
                data += 3;
                size -= 3;
                skipBom = false;
            }
            const qsizetype whole = got == 0 ? size : completeSequencesEnd(data, size);
            valid = IsValidUtf8(data, whole);
            held = valid ? size - whole : 0;
            std::copy(data + whole, data + whole + held, buffer.data());
        }
        if (got == 0)
            break;
    }
    if (FUnit == 1) {
        FUtf8 = valid;
        FTextStart = utf8Bom && valid ? 3 : 0;
    }
    FCheckpoints[0] = FTextStart;
    const qint64 lines = count.LineEnds + (offset > std::max(count.AfterLastEnd, FTextStart) ? 1 : 0);
    if (lines > INT_MAX)
        return false;
    FCount = int(lines);
    return true;
}

char16_t TEsiFileLines::unitAt(const char *data, qsizetype i) const
{
    return unitOf(data, i, FUnit, FBigEndian);
}

// The characters (UTF-16 units) the bytes decode to.
qsizetype TEsiFileLines::unitsOf(const char *data, qsizetype size) const
{
    if (FUnit == 2)
        return size / 2;
    if (!FUtf8)
        return size;
    qsizetype n = 0;
    for (qsizetype i = 0; i < size; ++i) {
        const auto c = static_cast<unsigned char>(data[i]);
        n += (c & 0xC0) == 0x80 ? 0 : c >= 0xF0 ? 2 : 1;
    }
    return n;
}

QString TEsiFileLines::decode(const QByteArray &bytes) const
{
    if (FUnit == 2) {
        QString text(bytes.size() / 2, Qt::Uninitialized);
        char16_t *out = reinterpret_cast<char16_t *>(text.data());
        for (qsizetype i = 0; i < text.size(); ++i)
            out[i] = unitAt(bytes.constData(), i);
        return text;
    }
    if (FUtf8)
        return DecodeUtf8(bytes.constData(), bytes.size());
    QString text(bytes.size(), Qt::Uninitialized);
    char16_t *out = reinterpret_cast<char16_t *>(text.data());
    for (const char c : bytes)
        *out++ = Windows1252Char(static_cast<unsigned char>(c));
    return text;
}

bool TEsiFileLines::Read(int first, int last, TEsiLines &lines)
{
    FTooLongLine = 0;
    lines = TEsiLines();
    lines.Count = FCount;
    int to = 0;
    EsiTakenRange(FCount, first, last, lines.First, to);
    if (lines.First > to)
        return true;
    QFile file;
    if (!OpenRegularFile(FFileName, kDocumentReadLimit, file).isEmpty())
        return false;
    const size_t checkpoint = std::min(size_t(lines.First - 1) / kCheckpointLines, FCheckpoints.size() - 1);
    int line = int(checkpoint) * kCheckpointLines + 1;
    if (!file.seek(FCheckpoints[checkpoint]))
        return false;

    QByteArray buffer(kChunk, Qt::Uninitialized);
    QByteArray current;
    qsizetype currentUnits = 0;
    bool lastWasCr = false, inLine = false;
    const auto take = [&] {
        if (line >= lines.First && line <= to)
            lines.Lines << decode(current);
        current.clear();
        currentUnits = 0;
        inLine = false;
        ++line;
    };
    // A line is gathered only up to the cell limit.
    const auto gather = [&](const char *from, qsizetype size) {
        currentUnits += unitsOf(from, size);
        if (currentUnits > MaxCellText) {
            FTooLongLine = line;
            return false;
        }
        current.append(from, size);
        return true;
    };
    while (line <= to) {
        const qsizetype got = readChunk(file, buffer, 0);
        if (got < 0)
            return false;
        const qsizetype units = got / FUnit;
        if (units == 0) {
            if (inLine)
                take();
            break;
        }
        const char *data = buffer.constData();
        qsizetype start = 0;
        for (qsizetype i = 0; i < units && line <= to; ++i) {
            const char16_t c = unitAt(data, i);
            if (c > u'\r' || (c != u'\r' && c != u'\n')) {
                inLine = true;
                continue;
            }
            if (c == u'\n' && (i > 0 ? unitAt(data, i - 1) == u'\r' : lastWasCr)) {
                start = i + 1;
                continue;
            }
            if (line >= lines.First && !gather(data + start * FUnit, (i - start) * FUnit))
                return false;
            take();
            start = i + 1;
        }
        if (line >= lines.First && line <= to && start < units &&
            !gather(data + start * FUnit, (units - start) * FUnit))
            return false;
        lastWasCr = unitAt(data, units - 1) == u'\r';
    }
    return true;
}

} // namespace orv
