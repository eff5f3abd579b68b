#include "tools/find/stored_text_search.h"

#include "editor/text/ascii_case.h"
#include "editor/text/edit_streams.h"
#include "editor/text/text_file_io.h"
#include "editor/text/text_loader.h"
#include "editor/text/text_routines.h"
#include "editor/text/text_store.h"
#include "platform/file_names.h"
#include "platform/text_codec.h"
#include "platform/whole_file.h"

#include <QBuffer>
#include <QFile>

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>
#include <vector>

#include <sys/stat.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace orv {

namespace {

// The longest row the store keeps; a hit's text is cut there.
constexpr qint64 RowCap = MaxRowLength;

// A text buffer larger than this goes after its file, so that one huge file
// does not hold its memory for the rest of the run.
constexpr qsizetype KeptTextChars = qsizetype(16) << 20;
constexpr qsizetype KeptBytes = qsizetype(32) << 20;

// The next CR in text from `from` on, before `limit`; -1 for none.
qint64 nextLineEnd(QStringView text, qint64 from, qint64 limit)
{
    const qint64 at = text.first(std::min<qint64>(limit, text.size())).indexOf(QChar(CR), from);
    return at;
}

// The pattern as the bytes of a UTF-8 text hold it, or nothing when they cannot:
// the stored form turns every line end into one CR, and an unpaired surrogate
// has no UTF-8.
QByteArray utf8Pattern(const QString &findWhat, bool matchCase)
{
    for (qsizetype i = 0; i < findWhat.size(); ++i) {
        const QChar c = findWhat[i];
        if (c == QChar(CR) || c == QChar(LF))
            return {};
        if (c.isHighSurrogate() && i + 1 < findWhat.size() && findWhat[i + 1].isLowSurrogate())
            ++i;
        else if (c.isSurrogate())
            return {};
    }
    return (matchCase ? findWhat : UpperCaseAZ(findWhat)).toUtf8();
}

unsigned char upperAZ(char b)
{
    return static_cast<unsigned char>(UpperCaseAZ(char16_t(static_cast<unsigned char>(b))));
}

bool sameBytes(const char *hay, const char *pattern, qsizetype n, bool fold)
{
    if (!fold)
        return std::memcmp(hay, pattern, size_t(n)) == 0;
    for (qsizetype k = 0; k < n; ++k)
        if (upperAZ(hay[k]) != static_cast<unsigned char>(pattern[k]))
            return false;
    return true;
}

#if defined(__SSE2__)
// The starts among the sixteen at hay where the pattern's first byte stands, and
// its last n - 1 further on: one bit each.
template <bool fold>
unsigned likelyStarts(const char *hay, qsizetype n, __m128i firstA, __m128i firstB, __m128i lastA, __m128i lastB)
{
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i *>(hay));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i *>(hay + n - 1));
    __m128i heads = _mm_cmpeq_epi8(a, firstA), tails = _mm_cmpeq_epi8(b, lastA);
    if constexpr (fold) {
        heads = _mm_or_si128(heads, _mm_cmpeq_epi8(a, firstB));
        tails = _mm_or_si128(tails, _mm_cmpeq_epi8(b, lastB));
    }
    return unsigned(_mm_movemask_epi8(_mm_and_si128(heads, tails)));
}
#endif

// The first start in hay (length bytes) of the n bytes of pattern, or -1; with
// fold A to Z compare without case and the pattern is in upper case.
template <bool fold>
qsizetype findInBytes(const char *hay, qsizetype length, const char *pattern, qsizetype n)
{
    if (n > length)
        return -1;
    const qsizetype lastStart = length - n;
    qsizetype i = 0;
#if defined(__SSE2__)
    // Sixty-four starts at a time: only where the pattern's first and last bytes
    // both stand is the rest compared.
    const char first = pattern[0], last = pattern[n - 1];
    const __m128i firstA = _mm_set1_epi8(first);
    const __m128i firstB = _mm_set1_epi8(char(LowerCaseAZ(char16_t(uchar(first)))));
    const __m128i lastA = _mm_set1_epi8(last);
    const __m128i lastB = _mm_set1_epi8(char(LowerCaseAZ(char16_t(uchar(last)))));
    const auto check = [&](quint64 mask) -> qsizetype {
        for (; mask; mask &= mask - 1) {
            const int bit = std::countr_zero(mask);
            if (sameBytes(hay + i + bit, pattern, n, fold))
                return i + bit;
        }
        return -1;
    };
    for (; i + 64 <= lastStart + 1; i += 64) {
        quint64 mask = 0;
        for (int k = 0; k < 4; ++k)
            mask |= quint64(likelyStarts<fold>(hay + i + 16 * k, n, firstA, firstB, lastA, lastB)) << (16 * k);
        if (const qsizetype at = mask ? check(mask) : -1; at >= 0)
            return at;
    }
    for (; i + 16 <= lastStart + 1; i += 16)
        if (const qsizetype at = check(likelyStarts<fold>(hay + i, n, firstA, firstB, lastA, lastB)); at >= 0)
            return at;
#endif
    for (; i <= lastStart; ++i)
        if (sameBytes(hay + i, pattern, n, fold))
            return i;
    return -1;
}

// The first CR or LF byte in p[from, limit), or limit.
qsizetype nextLineEndByte(const char *p, qsizetype from, qsizetype limit)
{
    qsizetype i = from;
#if defined(__SSE2__)
    const __m128i cr = _mm_set1_epi8(char(CR));
    const __m128i lf = _mm_set1_epi8(char(LF));
    for (; i + 16 <= limit; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + i));
        if (const int mask = _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, lf))))
            return i + std::countr_zero(unsigned(mask));
    }
#endif
    for (; i < limit; ++i)
        if (p[i] == char(CR) || p[i] == char(LF))
            return i;
    return limit;
}

// The LF bytes among n at p, or -1 when a CR is among them: without a CR each
// LF is a line end of its own.
qsizetype lineFeedsWithoutCR(const char *p, qsizetype n)
{
    qsizetype feeds = 0, i = 0;
#if defined(__SSE2__)
    const __m128i cr = _mm_set1_epi8(char(CR)), lf = _mm_set1_epi8(char(LF)), zero = _mm_setzero_si128();
    __m128i crs = zero;
    while (i + 16 <= n) {
        // A count a byte place for up to 255 steps, then summed.
        __m128i counts = zero;
        for (const qsizetype stop = std::min(n - 15, i + 255 * 16); i < stop; i += 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + i));
            counts = _mm_sub_epi8(counts, _mm_cmpeq_epi8(v, lf));
            crs = _mm_or_si128(crs, _mm_cmpeq_epi8(v, cr));
        }
        const __m128i sums = _mm_sad_epu8(counts, zero);
        feeds += qsizetype(_mm_cvtsi128_si64(sums)) + _mm_extract_epi16(sums, 4);
        if (_mm_movemask_epi8(crs))
            return -1;
    }
#endif
    for (; i < n; ++i) {
        if (p[i] == char(CR))
            return -1;
        feeds += p[i] == char(LF);
    }
    return feeds;
}

// The set bits of a mask, without the library call a build for any x86-64 makes of std::popcount.
int bitCount(quint64 mask)
{
    mask = mask - ((mask >> 1) & 0x5555555555555555ull);
    mask = (mask & 0x3333333333333333ull) + ((mask >> 2) & 0x3333333333333333ull);
    mask = (mask + (mask >> 4)) & 0x0F0F0F0F0F0F0F0Full;
    return int((mask * 0x0101010101010101ull) >> 56);
}

// The characters valid UTF-8 bytes decode to: one for each byte that starts a
// character, and a second for each that starts four bytes.
qsizetype utf16Length(const char *p, qsizetype n)
{
    qsizetype units = 0, i = 0;
#if defined(__SSE2__)
    const __m128i top2 = _mm_set1_epi8(char(0xC0)), continuation = _mm_set1_epi8(char(0x80));
    const __m128i top4 = _mm_set1_epi8(char(0xF0));
    for (; i + 16 <= n; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + i));
        if (_mm_movemask_epi8(v) == 0) {
            units += 16;
            continue;
        }
        const unsigned follows =
            unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_and_si128(v, top2), continuation)));
        const unsigned fours = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_and_si128(v, top4), top4)));
        units += 16 - bitCount(follows) + bitCount(fours);
    }
#endif
    for (; i < n; ++i) {
        const unsigned char c = static_cast<unsigned char>(p[i]);
        units += ((c & 0xC0) != 0x80) + (c >= 0xF0);
    }
    return units;
}

} // namespace

TStoredTextSearch::TStoredTextSearch(const QString &findWhat, bool regExp, bool matchCase, bool wholeWords)
    : FFindWhat(findWhat), FRegExp(regExp), FMatchCase(!regExp && matchCase), FWholeWords(!regExp && wholeWords)
{
    if (!FRegExp && !FFindWhat.isEmpty())
        FUtf8 = utf8Pattern(FFindWhat, FMatchCase);
    FAscii = !FUtf8.isEmpty() && std::all_of(FUtf8.cbegin(), FUtf8.cend(), [](char b) { return uchar(b) < 0x80; });
}

qsizetype TStoredTextSearch::NextInUtf8(const char *bytes, qsizetype size, qsizetype from) const
{
    const qsizetype n = FUtf8.size();
    if (n == 0)
        return -1;
    // Every word character is ASCII: a byte of a longer character is none.
    const auto isWordByte = [this](char b) {
        const QChar c(char16_t(static_cast<unsigned char>(b)));
        return c.unicode() < 0x80 && (FWords.CharIsInWord(c) || FWords.CharStartsWord(c));
    };
    while (from < size) {
        const qsizetype at = FMatchCase ? findInBytes<false>(bytes + from, size - from, FUtf8.constData(), n)
                                        : findInBytes<true>(bytes + from, size - from, FUtf8.constData(), n);
        if (at < 0)
            return -1;
        const qsizetype found = from + at;
        if (!FWholeWords
            || !((found > 0 && isWordByte(bytes[found - 1])) || (found + n < size && isWordByte(bytes[found + n]))))
            return found;
        // One place further, so that an overlapping occurrence can still be the whole word.
        from = found + 1;
    }
    return -1;
}

bool TStoredTextSearch::Next(QStringView text, qint64 from, TStoredMatch &match)
{
    const qint64 length = text.size();
    if (length == 0 || FFindWhat.isEmpty() || from >= length)
        return false;
    TFastMemoryStream stream(text);
    stream.SetCharPos(from);
    if (FRegExp) {
        if (!FParser.Compile(FFindWhat))
            throw ERegExprError(FParser.ErrorCode(), TREParser::ErrorText(FParser.ErrorCode()));
        if (!FParser.Execute(stream, true))
            return false;
        match.Start = FParser.GetPosition(0);
        match.End = std::max(match.Start, FParser.GetPosition(FParser.MatchCount()));
        return true;
    }
    const qint64 found =
        FindPlainText(FWords, stream, length - 1, FCache, FWholeWords, FMatchCase, false, from, FFindWhat);
    if (found >= length)
        return false;
    match.Start = found;
    match.End = found + FFindWhat.size();
    return true;
}

THitLine TStoredHitLocator::Locate(qint64 start, qint64 end)
{
    if (start < FCounted) {
        FCounted = 0;
        FLine = 1;
        FLineStart = 0;
    }
    // The end of a text whose last line end is its last character lies in the
    // last row, as the rows hold it: that line end starts no line of its own.
    const qint64 counted = start == FText.size() && start > 0 && FText[start - 1] == QChar(CR) ? start - 1 : start;
    for (qint64 cr = nextLineEnd(FText, FCounted, counted); cr >= 0; cr = nextLineEnd(FText, cr + 1, counted)) {
        ++FLine;
        FLineStart = cr + 1;
    }
    FCounted = counted;
    const qint64 rowStart = FLineStart + (start - FLineStart) / RowCap * RowCap;

    // The row holding the match's end; at the end of the text, the last row.
    const qint64 last = std::min(std::max(start, end), FText.size() - 1);
    qint64 lastLineStart = FLineStart;
    for (qint64 cr = nextLineEnd(FText, start, last); cr >= 0; cr = nextLineEnd(FText, cr + 1, last))
        lastLineStart = cr + 1;
    const qint64 lastRowStart = lastLineStart + (last - lastLineStart) / RowCap * RowCap;
    const qint64 lastRowLimit = std::min(lastRowStart + RowCap, FText.size());
    const qint64 lineEnd = nextLineEnd(FText, lastRowStart, lastRowLimit);
    qint64 textEnd = lineEnd >= 0 ? lineEnd : lastRowLimit;
    textEnd = std::min(textEnd, rowStart + RowCap);

    THitLine hit;
    hit.ColumnA = int(start - FLineStart + 1);
    hit.ColumnB = int(end - FLineStart + 1);
    hit.Line = FLine;
    hit.Text = FText.sliced(rowStart, std::max<qint64>(0, textEnd - rowStart)).toString();
    hit.Text.replace(QChar(CR), QChar(LF));
    return hit;
}

THitLine TUtf8HitLocator::Locate(qsizetype start, qsizetype characters)
{
    // Counted as the stored form joins them: CR LF and LF CR are one line end.
    // A start is no line end, so no pair is cut there.
    if (FCounted < start && !FSawCR) {
        const qsizetype feeds = lineFeedsWithoutCR(FBytes + FCounted, start - FCounted);
        if (feeds > 0) {
            FLine += int(feeds);
            const auto *last = static_cast<const char *>(::memrchr(FBytes + FCounted, LF, size_t(start - FCounted)));
            FLineStart = last - FBytes + 1;
        }
        if (feeds >= 0)
            FCounted = start;
        else
            FSawCR = true;
    }
    while (FCounted < start) {
        const qsizetype at = nextLineEndByte(FBytes, FCounted, start);
        if (at >= start) {
            FCounted = start;
            break;
        }
        const bool pair = at + 1 < FSize && IsLineEndPair(char16_t(FBytes[at]), char16_t(FBytes[at + 1]));
        FCounted = at + (pair ? 2 : 1);
        FLineStart = FCounted;
        ++FLine;
    }
    if (FDecodedStart != FLineStart) {
        const qsizetype lineEnd = nextLineEndByte(FBytes, start, FSize);
        FLineText = orv::DecodeUtf8(FBytes + FLineStart, lineEnd - FLineStart);
        if (lineEnd < FSize)
            FLineText.append(QChar(CR));
        FDecodedStart = FLineStart;
        FColumnByte = FLineStart;
        FColumnChars = 0;
        FLineHits.emplace(FLineText);
    }
    FColumnChars += utf16Length(FBytes + FColumnByte, start - FColumnByte);
    FColumnByte = start;
    // The line alone cuts the same rows as the whole text: rows start again at each line.
    THitLine hit = FLineHits->Locate(FColumnChars, FColumnChars + characters);
    hit.Line += FLine - 1;
    return hit;
}

QString HitLineText(const THitLine &hit, const QString &fileName)
{
    const QString a = QString::number(hit.ColumnA), b = QString::number(hit.ColumnB),
                  line = QString::number(hit.Line);
    QString text;
    text.reserve(a.size() + b.size() + fileName.size() + line.size() + hit.Text.size() + 6);
    text.append(a).append(u',').append(b).append(u'~').append(fileName).append(u'(').append(line);
    text.append(QStringLiteral("): ")).append(hit.Text);
    return text;
}

QString HitTextInLine(QStringView line, int columnA, int columnB)
{
    if (columnA < 1 || columnB < columnA || columnA - 1 > line.size())
        return {};
    // From the start of the hit's row: the rows before it do not change its text,
    // and a hit far along a long line is not counted from the line's start.
    const qint64 rowStart = qint64(columnA - 1) / RowCap * RowCap;
    const QStringView row = line.sliced(rowStart);
    TStoredHitLocator locator(row);
    return locator
        .Locate(qint64(columnA - 1) - rowStart, std::min<qint64>(qint64(columnB - 1) - rowStart, row.size()))
        .Text;
}

namespace {

// The last file a hit was read back from, decoded, with its lines' starts: the
// hits of one file are read back one after another (the list's rows, a copy of
// the results), and each would otherwise read and decode the whole file again.
// Files up to this size only, so that what stays is small.
constexpr qint64 ReadBackKeptBytes = qint64(16) << 20;

struct TReadBackFile {
    QString Path;
    qint64 Size = -1;
    qint64 ModifiedNs = 0;
    quint64 Inode = 0;
    TStoredText Text;
    std::vector<qint64> LineStarts;
};

bool sameFile(const TReadBackFile &kept, const QString &path, const struct stat &st)
{
    return kept.Path == path && kept.Size == qint64(st.st_size) && kept.Inode == quint64(st.st_ino)
           && kept.ModifiedNs == qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

// The file read and decoded as a load decodes it, with its lines' starts.
bool readBack(const QString &fileName, TReadBackFile &file)
{
    QByteArray bytes;
    if (!orv::ReadWholeFileInto(fileName, orv::kDocumentReadLimit, bytes, nullptr).isEmpty())
        return false;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    ReadStoredText(buffer, file.Text);
    file.Size = bytes.size();
    const QStringView view = file.Text.View();
    file.LineStarts.push_back(0);
    for (qint64 cr = nextLineEnd(view, 0, view.size()); cr >= 0; cr = nextLineEnd(view, cr + 1, view.size()))
        file.LineStarts.push_back(cr + 1);
    return true;
}

QString hitIn(const TReadBackFile &file, int line, int columnA, int columnB)
{
    const QStringView view = file.Text.View();
    if (line < 1 || size_t(line) > file.LineStarts.size())
        return {};
    const qint64 start = file.LineStarts[size_t(line - 1)];
    const qint64 end = size_t(line) < file.LineStarts.size() ? file.LineStarts[size_t(line)] : view.size();
    return HitTextInLine(view.sliced(start, end - start), columnA, columnB);
}

} // namespace

QString HitTextInFile(const QString &fileName, int line, int columnA, int columnB)
{
    thread_local TReadBackFile kept;
    try {
        struct stat st {};
        const bool known = ::stat(QFile::encodeName(fileName).constData(), &st) == 0;
        if (known && sameFile(kept, fileName, st))
            return hitIn(kept, line, columnA, columnB);
        kept = TReadBackFile();
        TReadBackFile file;
        if (!readBack(fileName, file))
            return {};
        // Kept only when the bytes read are those the file's status names.
        if (!known || file.Size > ReadBackKeptBytes || file.Size != qint64(st.st_size))
            return hitIn(file, line, columnA, columnB);
        file.Path = fileName;
        file.Inode = quint64(st.st_ino);
        file.ModifiedNs = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
        kept = std::move(file);
        return hitIn(kept, line, columnA, columnB);
    } catch (const std::bad_alloc &) {
        kept = TReadBackFile();
        return {};
    } catch (const ESyntaxEditor &) {
        kept = TReadBackFile();
        return {};
    }
}

TFileHits FindHits(TStoredTextSearch &search, QStringView text, const QString &fileName, bool firstOnly,
                   const std::atomic<bool> &cancelled)
{
    TFileHits hits;
    TStoredHitLocator locator(text);
    TStoredMatch match;
    try {
        for (qint64 from = 0; !cancelled.load(std::memory_order_relaxed) && search.Next(text, from, match);
             from = match.Start + 1) {
            const THitLine hit = locator.Locate(match.Start, match.End);
            hits.Lines << HitLineText(hit, fileName);
            hits.LineNumbers.push_back(hit.Line);
            if (firstOnly)
                break;
        }
    } catch (const ERegExprError &error) {
        hits.Error = error.Message();
    }
    return hits;
}

TFileHits FindHitsInUtf8(const TStoredTextSearch &search, const char *bytes, qsizetype size,
                         const QString &fileName, bool firstOnly, const std::atomic<bool> &cancelled)
{
    TFileHits hits;
    TUtf8HitLocator locator(bytes, size);
    for (qsizetype from = 0; !cancelled.load(std::memory_order_relaxed);) {
        const qsizetype found = search.NextInUtf8(bytes, size, from);
        if (found < 0)
            break;
        const THitLine hit = locator.Locate(found, search.MatchLength());
        hits.Lines << HitLineText(hit, fileName);
        hits.LineNumbers.push_back(hit.Line);
        if (firstOnly)
            break;
        // A match starts at a character, and so does the next: UTF-8 never starts one inside another.
        from = found + 1;
    }
    return hits;
}

TFileHits FindHitsInFile(const QString &fileName, const QString &findWhat, bool regExp, bool matchCase,
                         bool wholeWords, bool firstOnly, const std::atomic<bool> &cancelled)
{
    // One buffer of each a thread, so that file after file reuses its memory.
    thread_local QByteArray bytes;
    thread_local TStoredText text;
    if (cancelled.load(std::memory_order_relaxed))
        return {};
    TFileHits hits;
    orv::TFileNode node;
    try {
        hits.Read = orv::ReadWholeFileInto(fileName, orv::kDocumentReadLimit, bytes, &node).isEmpty();
    } catch (const std::bad_alloc &) {
        bytes = QByteArray();
        hits.Read = false;
    }
    if (!hits.Read)
        return hits;
    TStoredTextSearch search(findWhat, regExp, matchCase, wholeWords);
    // Mostly the bytes are searched as they are; other encodings, regular
    // expressions and line ends in the pattern need the text decoded.
    const qsizetype start = search.SearchesUtf8() ? StoredUtf8Start(bytes.constData(), bytes.size(), false) : -1;
    // A file without a match needs no check of its encoding: an ASCII pattern is
    // found at the same bytes in UTF-8 and Windows-1252.
    const bool noHit =
        start >= 0 && search.AsciiPattern() && search.NextInUtf8(bytes.constData() + start, bytes.size() - start, 0) < 0;
    const qsizetype utf8 = start >= 0 && !noHit ? StoredUtf8Start(bytes.constData(), bytes.size()) : -1;
    if (noHit) {
        // Nothing to decode.
    } else if (utf8 >= 0) {
        hits = FindHitsInUtf8(search, bytes.constData() + utf8, bytes.size() - utf8, fileName, firstOnly, cancelled);
    } else {
        try {
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::ReadOnly);
            ReadStoredText(buffer, text);
            hits = FindHits(search, text.View(), fileName, firstOnly, cancelled);
        } catch (const ESyntaxEditor &) {
            hits.Read = false;
        }
        if (text.Capacity() > KeptTextChars)
            text.Release();
    }
    if (bytes.capacity() > KeptBytes)
        bytes = QByteArray();
    if (hits.Read)
        hits.Key = orv::SameFileKey(node.Device, node.Inode);
    return hits;
}

} // namespace orv
