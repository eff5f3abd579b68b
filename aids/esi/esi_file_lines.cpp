#include "aids/esi/esi_file_lines.h"

#include "aids/esi/esi_cells.h"
#include "platform/spreadsheet_link.h"
#include "platform/text_codec.h"
#include "platform/whole_file.h"

#include <QFile>

#include <algorithm>
#include <climits>
#include <cstring>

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
    if (!WholeFileProblem(fileName, kDocumentReadLimit).isEmpty())
        return false;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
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
    qint64 lineEnds = 0, afterLastEnd = 0;
    bool lastWasCr = false;
    bool valid = FUnit == 1, skipBom = utf8Bom;
    for (;;) {
        const qsizetype got = readChunk(file, buffer, held);
        if (got < 0)
            return false;
        const char *fresh = buffer.constData() + held;
        const qsizetype units = got / FUnit;
        for (qsizetype i = 0; i < units; ++i) {
            if (FUnit == 2 && (i & 3) == 0 && i + 4 <= units && !mayHoldLineEnd(fresh + 2 * i)) {
                i += 3;
                continue;
            }
            const char16_t c = unitAt(fresh, i);
            if (c > u'\r' || (c != u'\r' && c != u'\n'))
                continue;
            const qint64 next = offset + (i + 1) * FUnit;
            if (c == u'\n' && (i > 0 ? unitAt(fresh, i - 1) == u'\r' : lastWasCr)) {
                // The LF of a CR LF: the next line starts after it.
                if (FCheckpoints.back() == next - FUnit && (lineEnds % kCheckpointLines) == 0)
                    FCheckpoints.back() = next;
                afterLastEnd = next;
                continue;
            }
            ++lineEnds;
            afterLastEnd = next;
            if (lineEnds % kCheckpointLines == 0)
                FCheckpoints.push_back(next);
        }
        if (units > 0)
            lastWasCr = unitAt(fresh, units - 1) == u'\r';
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
    const qint64 lines = lineEnds + (offset > std::max(afterLastEnd, FTextStart) ? 1 : 0);
    if (lines > INT_MAX)
        return false;
    FCount = int(lines);
    return true;
}

// Four UTF-16 units at data: false when none of them is below U+000E, so none
// ends a line (the test for a lane below n, done on all four lanes at once).
bool TEsiFileLines::mayHoldLineEnd(const char *data) const
{
    quint64 x;
    std::memcpy(&x, data, sizeof x);
    if (FBigEndian)
        x = ((x & 0x00FF00FF00FF00FFull) << 8) | ((x >> 8) & 0x00FF00FF00FF00FFull);
    return ((x - 0x000E000E000E000Eull) & ~x & 0x8000800080008000ull) != 0;
}

char16_t TEsiFileLines::unitAt(const char *data, qsizetype i) const
{
    if (FUnit == 1)
        return static_cast<unsigned char>(data[i]);
    const auto a = static_cast<unsigned char>(data[2 * i]), b = static_cast<unsigned char>(data[2 * i + 1]);
    return char16_t(FBigEndian ? (a << 8 | b) : (b << 8 | a));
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
    if (!WholeFileProblem(FFileName, kDocumentReadLimit).isEmpty())
        return false;
    QFile file(FFileName);
    if (!file.open(QIODevice::ReadOnly))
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
