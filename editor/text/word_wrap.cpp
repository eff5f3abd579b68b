/*
 * Computes where text lines are cut into rows and rewrites the stored rows of a range of lines to
 * match. RewrapLines drives the work: for one line after another it gathers text, styles and marks
 * from the old rows, gets the new row lengths from SplitLine, and either keeps the rows or
 * replaces them. SplitLine lets FittingLength measure how much fits in pixels, then lets the
 * word-break procedure move that cut. The cutting functions keep nothing between calls and need no
 * store.
 */
#include "editor/text/word_wrap.h"

#include "editor/text/char_width.h"

#include <algorithm>
#include <climits>
#include <memory>

// The position is first brought into 0 to cch, so the scans never read at cch or beyond. For code
// 0, "ab cdef" with 5 fitting characters gives 3: the scan goes left from the d to the blank at
// index 2, and the row ends after it.
int DefaultWordBreak(const char16_t *lpch, int ichCurrent, int cch, int code)
{
    if (!lpch || cch <= 0)
        return 0;
    int i = std::clamp(ichCurrent, 0, cch);
    switch (code) {
    case 0:
        // The row may grow past the fitting count here: in "ab  cd" with 2 fitting, both blanks
        // join the row and the result is 4, so the next row starts with a word.
        if (i < cch && IsWrapBlank(lpch[i])) {
            // Blanks hang at the end of the row.
            while (i < cch && IsWrapBlank(lpch[i]))
                ++i;
            return i;
        }
        // After the nearest blank to the left; a word that fills the row is cut.
        for (int k = i - 1; k > 0; --k) {
            if (IsWrapBlank(lpch[k]))
                return k + 1;
        }
        // The scan leaves out index 0, as a blank there would make a row of that blank alone: "
        // abcdef" with 4 fitting is cut at 4.
        return i;
    case 1:
        while (i < cch && !IsWrapBlank(lpch[i]))
            ++i;
        while (i < cch && IsWrapBlank(lpch[i]))
            ++i;
        return i;
    case 2:
        return i < cch && IsWrapBlank(lpch[i]) ? 1 : 0;
    default:
        return 0;
    }
}

bool LineWraps(QStringView line, const TWrapLayout &layout)
{
    if (!layout.WordWrap)
        return false;
    // The emptiness test must come before line[0], which an empty view does not have.
    return !(layout.WrapOverride && !line.isEmpty() && layout.OverrideChars.test(CharSetIndex(line[0].unicode())));
}

bool LineNeedsSplit(QStringView line, const TWrapLayout &layout)
{
    return line.size() >= LongLineLength || LineWraps(line, layout);
}

namespace {

// Display columns of a run without TABs: a wide character takes two.
qint64 RunColumns(QStringView run)
{
    qint64 columns = run.size();
    for (const QChar c : run)
        columns += CharColumns(c.unicode()) - 1;
    return columns;
}

int RunWidth(QStringView run, const TWrapLayout &layout)
{
    if (run.isEmpty())
        return 0;
    // Without Measure, a proportional layout falls back to the same arithmetic. The product is
    // formed in 64 bits and capped, so a long run cannot turn into a negative width.
    if (layout.FixedPitch || !layout.Measure)
        return int(std::min<qint64>(RunColumns(run) * layout.CharWidth, INT_MAX));
    return layout.Measure(run);
}

int TabStopAfter(int column, const TWrapLayout &layout)
{
    // By default column 5 gives 5 - 1 + 4 = 8, and column 4, already on a stop, gives 8 too.
    const int next = layout.NextTabStop ? layout.NextTabStop(column) : column - column % 4 + 4;
    // A stop never stands left of the TAB itself.
    return std::max(next, column + 1);
}

} // namespace

// Widths are added up chunk by chunk, and only the chunk that reaches the limit is measured again
// in shorter pieces. With WrapWidth 50 and 7 pixels a character, the first 5 characters take 35,
// the next 5 would make 70, and prefixes of 4, 3 and 2 give 63, 56 and 49, so 7 characters fit.
int FittingLength(QStringView text, const TWrapLayout &layout)
{
    const int wrap = layout.WrapWidth < 1 ? 8 : layout.WrapWidth;
    const int limit = int(std::min<qsizetype>(text.size(), MaxRowLength));
    if (limit <= 0)
        return 0;
    qint64 width = 0;
    int column = 0; // display column within the row, for the tab stops
    int chunkStart = 0;
    // Measures the pending chunk; when it reaches the wrap width, the characters
    // that keep the row narrower than it are counted and the row ends there.
    int fitted = -1;
    // True means the chunk was empty or has been added to width; on false, fitted is set and the
    // loop must stop.
    const auto flush = [&](int end) {
        if (end <= chunkStart)
            return true;
        const qint64 w = RunWidth(text.sliced(chunkStart, end - chunkStart), layout);
        if (width + w < wrap) {
            width += w;
            chunkStart = end;
            return true;
        }
        // The whole chunk is known not to fit, so the search starts one shorter. It may reach 0,
        // which ends the row where the chunk began.
        int keep = end - chunkStart - 1;
        while (keep > 0 && width + RunWidth(text.sliced(chunkStart, keep), layout) >= wrap)
            --keep;
        fitted = chunkStart + keep;
        return false;
    };
    int i = 0;
    while (i < limit) {
        // The characters before a TAB are measured first, because the check below needs width to
        // cover them. The next chunk starts after the TAB, so Measure is never handed one.
        if (text[i] == QChar(TAB)) {
            if (!flush(i))
                break;
            const int columns = TabStopAfter(column, layout) - column;
            const qint64 tabWidth = qint64(columns) * (layout.FixedPitch ? layout.CharWidth : layout.BlankWidth);
            if (width + tabWidth > wrap) {
                fitted = i;
                break;
            }
            width += tabWidth;
            column += columns;
            chunkStart = ++i;
            continue;
        }
        column += CharColumns(text[i].unicode());
        ++i;
        if (i - chunkStart >= WrapMeasureChunk && !flush(i))
            break;
    }
    // At the line's end the pending chunk is measured once more.
    if (fitted < 0 && flush(i))
        fitted = i;
    // A first character too wide for the row leaves fitted at 0; answering 1 keeps SplitLine
    // moving forward.
    return std::max(1, fitted);
}

void SplitLine(QStringView line, const TWrapLayout &layout, std::vector<int> &lengths)
{
    lengths.clear();
    const int n = int(line.size());
    if (n == 0)
        return;
    if (!LineNeedsSplit(line, layout)) {
        lengths.push_back(n);
        return;
    }
    // Only its length brings such a line here: one of LongLineLength characters gives a full row
    // and a row of 1.
    if (!LineWraps(line, layout)) {
        // Cut at the row cap only, as the loader cuts a long line.
        for (int pos = 0; pos < n; pos += MaxRowLength)
            lengths.push_back(std::min(MaxRowLength, n - pos));
        return;
    }
    int pos = 0;
    while (pos < n) {
        const QStringView rest = line.sliced(pos);
        const int left = n - pos;
        int length = FittingLength(rest, layout);
        // A surrogate pair stays in one row.
        if (length > 1 && length < left && rest[length - 1].isHighSurrogate() && rest[length].isLowSurrogate())
            --length;
        if (length < left) {
            const char16_t *text = reinterpret_cast<const char16_t *>(rest.utf16());
            // The procedure gets the text up to the line's end, not just the fitting part, so it
            // can look past the cut and take in blanks there.
            const int broken = layout.WordBreak ? layout.WordBreak(text, length, left, 0)
                                                : DefaultWordBreak(text, length, left, 0);
            // Whatever the procedure answers, a row holds at least one character
            // and never more than the row cap.
            length = std::clamp(broken, 1, std::min(left, MaxRowLength));
        }
        lengths.push_back(length);
        pos += length;
    }
}

// Counts add up and the row range grows to cover both. Row numbers are taken as they stand, with
// no shift for rows added or removed in between.
TRewrapStats &TRewrapStats::operator+=(const TRewrapStats &other)
{
    Lines += other.Lines;
    RowsBefore += other.RowsBefore;
    RowsAfter += other.RowsAfter;
    RecutLines += other.RecutLines;
    // A negative FirstRow means no row yet, so it must not win as the smaller number.
    if (other.FirstRow >= 0 && (FirstRow < 0 || other.FirstRow < FirstRow))
        FirstRow = other.FirstRow;
    EndRow = std::max(EndRow, other.EndRow);
    ReachedLongest = ReachedLongest || other.ReachedLongest;
    return *this;
}

namespace {

// One line gathered from its rows.
struct TJoinedLine {
    std::vector<char16_t> Text;
    std::vector<quint8> Styles;
    std::vector<int> OldLengths;
    // Positions count from the start of the line, not of a row.
    TLineMarks Marks;
    bool Styled = true;
    bool HasMarks = false;
    quint16 Flags = 0;
    quint16 FirstBits = 0;
    bool ContinuationBookmarks = false; // a continuation row carries a bookmark
};

// Reads rows from first up to the one that ends in CR, or to the store's last row. The caller
// passes the same object for every line, so each field is reset here.
void JoinLine(TTextStore &store, int first, TJoinedLine &line)
{
    line.Text.clear();
    line.Styles.clear();
    line.OldLengths.clear();
    line.Marks = TLineMarks();
    line.Styled = true;
    line.HasMarks = false;
    line.Flags = 0;
    line.FirstBits = store.RowBookmarkBits(first) & quint16(~bbContinuation);
    line.ContinuationBookmarks = false;
    const int rows = store.RowCount();
    for (int row = first; row < rows; ++row) {
        const QStringView text = store.RowText(row);
        // Taken before this row's text is appended, so it is the row's offset within the line.
        const qint32 at = qint32(line.Text.size());
        if (row > first) {
            const quint16 bits = store.RowBookmarkBits(row);
            if (bits & bbBookmarkMask) {
                line.ContinuationBookmarks = true;
                line.FirstBits |= bits & bbBookmarkMask;
            }
        }
        if (line.Styled) {
            if (const quint8 *styles = store.RowStyles(row))
                line.Styles.insert(line.Styles.end(), styles, styles + text.size());
            else
                line.Styled = false;
        }
        if (const TLineMarks *marks = store.RowMarks(row); marks && !marks->Empty()) {
            // The shift is made on a copy, which leaves the marks held by the store as they are.
            TLineMarks moved;
            moved.Append(*marks);
            moved.Offset(at);
            line.Marks.Append(moved);
            line.HasMarks = true;
        }
        line.Flags |= store.RowFlags(row);
        line.Text.insert(line.Text.end(), text.utf16(), text.utf16() + text.size());
        line.OldLengths.push_back(int(text.size()));
        if (store.RowEndsInCR(row))
            break;
    }
    // Styles from only some rows would no longer line up with the text, so none are kept.
    if (!line.Styled)
        line.Styles.clear();
}

} // namespace

TRewrapStats RewrapLines(TTextStore &store, int from, int to, const TWrapLayout &layout)
{
    TRewrapStats stats;
    const int rowCount = store.RowCount();
    if (rowCount == 0)
        return stats;
    int row = std::clamp(from, 0, rowCount - 1);
    int last = to < 0 || to >= rowCount ? rowCount - 1 : std::max(to, row);
    while (row > 0 && (store.RowBookmarkBits(row) & bbContinuation))
        --row;
    stats.FirstRow = row;
    // Read before any row is replaced, so new rows are compared with the old longest one.
    const int longest = store.LongestRow();

    TJoinedLine line;
    std::vector<int> lengths;
    std::vector<TRowRecord> records;
    while (row < store.RowCount() && row <= last) {
        JoinLine(store, row, line);
        const int oldCount = int(line.OldLengths.size());
        const QStringView text(line.Text.data(), qsizetype(line.Text.size()));
        SplitLine(text, layout, lengths);
        const int newCount = int(lengths.size());
        ++stats.Lines;
        stats.RowsBefore += oldCount;
        stats.RowsAfter += newCount;
        // A bookmark on a continuation row forces a recut even when the lengths agree, since that
        // is what moves it to the first row.
        if (lengths == line.OldLengths && !line.ContinuationBookmarks) {
            for (int k = 0; k < oldCount; ++k)
                store.SetRowFlags(row + k, store.RowFlags(row + k) | rfRepaint);
        } else {
            ++stats.RecutLines;
            records.resize(size_t(newCount));
            // These two flags are worked out again for each new row; the others spread from any
            // old row to all new ones.
            const quint16 kept = quint16(line.Flags & ~(rfHasTab | rfHasWide));
            TNewRowMarks marks;
            int start = 0;
            int nextMark = 0;
            const std::vector<TLineMark> &all = line.Marks.Marks();
            for (int k = 0; k < newCount; ++k) {
                TRowRecord &r = records[size_t(k)];
                const int length = lengths[size_t(k)];
                const QStringView rowText = text.sliced(start, length);
                r.Length = quint16(length);
                r.BookmarkBits = k == 0 ? line.FirstBits : bbContinuation;
                r.Flags = quint16(kept | rfRepaint | (rowText.contains(QChar(TAB)) ? rfHasTab : 0)
                                  | ((line.Flags & rfHasWide) && HasWideChar(rowText) ? rfHasWide : 0));
                if (length >= longest)
                    stats.ReachedLongest = true;
                // The marks that start in this row; one that the row's end cuts is
                // dropped and the row checked again.
                std::unique_ptr<TLineMarks> rowMarks;
                // nextMark runs on across the rows, which relies on marks being in order of Start.
                // With two rows of 10, a mark at 12 of length 3 lands in the second row at 2,
                // while one at 8 of length 4 is cut.
                for (; nextMark < int(all.size()) && all[size_t(nextMark)].Start < start + length; ++nextMark) {
                    const TLineMark &m = all[size_t(nextMark)];
                    if (m.Start < start)
                        continue;
                    if (m.End() > start + length) {
                        r.Flags |= rfSpellPending;
                        continue;
                    }
                    if (!rowMarks)
                        rowMarks = std::make_unique<TLineMarks>();
                    rowMarks->AddMark(m.Start - start, m.Length, m.Data);
                }
                if (rowMarks)
                    marks.emplace_back(k, std::move(rowMarks));
                start += length;
            }
            store.RecutRows(row, oldCount, records.data(), newCount, marks.empty() ? nullptr : &marks,
                            line.Styles.empty() ? nullptr : line.Styles.data());
        }
        // Rows below have shifted: with row 4, last 10 and a line going from 2 rows to 3, last
        // becomes 11 and row 7.
        if (last >= row + oldCount)
            last += newCount - oldCount;
        else
            last = row; // the line holding `to` is done
        row += newCount;
    }
    stats.EndRow = row;
    return stats;
}
