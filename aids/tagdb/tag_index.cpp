// The index tagonly.dat in memory.
#include "aids/tagdb/tag_index.h"

#include "platform/text_codec.h"
#include "shell/common/tag_tree.h"

#include <algorithm>
#include <type_traits>
#include <utility>

namespace orv {

namespace {

template <typename Unit>
char16_t unitOf(Unit u)
{
    return char16_t(std::make_unsigned_t<Unit>(u));
}

template <typename Unit>
bool endsLine(Unit u)
{
    return u == Unit('\r') || u == Unit('\n');
}

// A unit's place in tag order, as CompareTagText takes it: "~" before all,
// letter case ignored.
int sortKey(char16_t c)
{
    if (c == u'~')
        return -1;
    if (c < 0x80)
        return c >= u'A' && c <= u'Z' ? c + (u'a' - u'A') : c;
    return int(QChar(c).toLower().unicode());
}

// Where the line that starts there ends.
template <typename Unit>
qsizetype lineEnd(const Unit *units, qsizetype size, qsizetype start)
{
    qsizetype i = start;
    while (i < size && !endsLine(units[i]))
        ++i;
    return i;
}

// Calls take(start, length) for each line, in file order.
template <typename Unit, typename Take>
void forEachLine(const Unit *units, qsizetype size, Take take)
{
    qsizetype start = 0;
    for (qsizetype i = 0; i < size; ++i) {
        if (!endsLine(units[i]))
            continue;
        take(start, i - start);
        if (units[i] == Unit('\r') && i + 1 < size && units[i + 1] == Unit('\n'))
            ++i;
        start = i + 1;
    }
    if (start < size)
        take(start, size - start);
}

} // namespace

void TTagIndex::Clear()
{
    FAscii = QByteArray();
    FText = QString();
    FSorted = std::vector<TLine>();
}

void TTagIndex::Assign(QByteArray bytes)
{
    Clear();
    // ASCII bytes are their own decoded text: kept as they are, the text costs no more than the file.
    if (std::all_of(bytes.cbegin(), bytes.cend(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
        FAscii = std::move(bytes);
        if (const qsizetype nul = FAscii.indexOf('\0'); nul >= 0)
            FAscii.truncate(nul);
        build(FAscii.constData(), FAscii.size());
    } else {
        FText = DecodeText(std::exchange(bytes, QByteArray())).text;
        if (const qsizetype nul = FText.indexOf(QChar(0)); nul >= 0)
            FText.truncate(nul);
        build(textUnits(), FText.size());
    }
}

template <typename Unit>
void TTagIndex::build(const Unit *units, qsizetype size)
{
    const auto ends = std::count_if(units, units + size, [](Unit u) { return endsLine(u); });
    FSorted.reserve(size_t(ends) + 1);
    // The read limit of the program's own files keeps every offset below kWhole.
    forEachLine(units, size, [&](qsizetype start, qsizetype length) {
        quint64 key[2] = {0, 0};
        bool whole = false;
        for (qsizetype i = 0; i < 16; ++i) {
            if (i == length) {
                whole = true; // the line's end is the key's 0
                break;
            }
            const int k = sortKey(unitOf(units[start + i]));
            // Order kept byte by byte: end 0, "~" 1, ASCII keys after; any other key
            // ends the key, and the text decides between lines that reach it.
            const quint64 byte = k < 0 ? 1 : k < 0x80 ? quint64(k + 2) : 0xFF;
            key[i / 8] |= byte << (56 - 8 * (i % 8));
            if (byte == 0xFF)
                break;
        }
        FSorted.push_back({key[0], key[1], quint32(start) | (whole ? kWhole : 0u)});
    });
    std::sort(FSorted.begin(), FSorted.end(), [this](const TLine &a, const TLine &b) {
        if (a.Key0 != b.Key0)
            return a.Key0 < b.Key0;
        if (a.Key1 != b.Key1)
            return a.Key1 < b.Key1;
        // Equal keys that hold whole lines: equal lines, as repeated names are.
        if (a.Start & b.Start & kWhole)
            return false;
        return compareLines(a.Start & ~kWhole, b.Start & ~kWhole) < 0;
    });
}

QString TTagIndex::lineText(quint32 start) const
{
    if (!FAscii.isEmpty()) {
        const qsizetype end = lineEnd(FAscii.constData(), FAscii.size(), start);
        return QString::fromLatin1(FAscii.constData() + start, end - start);
    }
    const qsizetype end = lineEnd(textUnits(), FText.size(), start);
    return FText.mid(start, end - start);
}

int TTagIndex::compareLines(quint32 a, quint32 b) const
{
    if (FAscii.isEmpty()) {
        const char16_t *text = textUnits();
        const qsizetype size = FText.size();
        return CompareTagText(QStringView(text + a, lineEnd(text, size, a) - a),
                              QStringView(text + b, lineEnd(text, size, b) - b));
    }
    const char *text = FAscii.constData();
    const qsizetype size = FAscii.size();
    for (qsizetype i = a, j = b;; ++i, ++j) {
        const bool endA = i == size || endsLine(text[i]), endB = j == size || endsLine(text[j]);
        if (endA || endB)
            return endA && endB ? 0 : endA ? -1 : 1;
        const int ka = sortKey(unitOf(text[i])), kb = sortKey(unitOf(text[j]));
        if (ka != kb)
            return ka < kb ? -1 : 1;
    }
}

int TTagIndex::compareWith(quint32 start, QStringView key) const
{
    return CompareTagText(lineText(start), key);
}

QString TTagIndex::LowerBound(QStringView key) const
{
    const auto found = std::lower_bound(FSorted.cbegin(), FSorted.cend(), key, [this](const TLine &line, QStringView k) {
        return compareWith(line.Start & ~kWhole, k) < 0;
    });
    return found == FSorted.cend() ? QString() : lineText(found->Start & ~kWhole);
}

void TTagIndex::ForEachLine(const std::function<void(const QString &)> &take) const
{
    if (!FAscii.isEmpty())
        forEachLine(FAscii.constData(), FAscii.size(),
                    [&](qsizetype start, qsizetype length) { take(QString::fromLatin1(FAscii.constData() + start, length)); });
    else
        forEachLine(textUnits(), FText.size(),
                    [&](qsizetype start, qsizetype length) { take(FText.mid(start, length)); });
}

QStringList TTagIndex::SortedLines() const
{
    QStringList lines;
    lines.reserve(Count());
    for (const TLine &line : FSorted)
        lines.append(lineText(line.Start & ~kWhole));
    return lines;
}

} // namespace orv
