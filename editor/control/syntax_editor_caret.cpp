// The control's four ways of addressing text (offsets, rows, lines and pixels)
// and the conversions between them; the first visible row and column and the
// rules that scroll them; the scroll bars and the mouse wheel; the word tests.
#include "editor/control/syntax_editor.h"

#include "editor/scheme/highlight_scan.h"

#include <QApplication>
#include <QCursor>
#include <QFontMetrics>
#include <QScrollBar>
#include <QStyle>
#include <QWheelEvent>

#include <algorithm>
#include <climits>
#include <limits>

namespace {

// The view moved: one of the reasons of the change notification.
constexpr quint8 cfViewMoved = 0x10;
// Columns per step when the view follows the caret sideways.
constexpr int HorizontalStep = 8;
// The vertical scroll range stays within this many steps.
constexpr int ScrollRangeLimit = 32000;
// Proportional text is measured in chunks of this many characters first.
constexpr int ProportionalChunk = 6;

// The x of a column in a row of one advance a column and the given length,
// shown from leftColumn: a column past the row's end stands at its end.
int UniformColumnX(qint64 textLeft, int column, int length, int leftColumn, int charWidth)
{
    const qint64 columns = std::max(0, std::min(column, length) - leftColumn);
    return int(std::min<qint64>(textLeft + columns * charWidth, INT_MAX));
}

} // namespace

// ---- geometry ------------------------------------------------------------------

int TCustomSyntaxEditor::GetViewWidth() const
{
    return viewport()->width();
}

int TCustomSyntaxEditor::GetViewHeight() const
{
    return viewport()->height();
}

int TCustomSyntaxEditor::ScrollBarWidth() const
{
    return style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
}

bool TCustomSyntaxEditor::VirtualSpaceAllowed() const
{
    return FMetrics.FixedPitch && (FSettings->Options & smoCaretAfterEOL) != 0;
}

// ---- offsets and rows -----------------------------------------------------------

void TCustomSyntaxEditor::ReestablishTopRow()
{
    TTextStore &store = FCore->Store();
    TRowAnchor &top = store.TopRowCache;
    if (store.RowCount() == 0) {
        FTopRow = 0;
        FTopRowOffset = 0;
        top.Row = -1;
        return;
    }
    if (top.Row < 0 || top.Row >= store.RowCount()) {
        FTopRow = std::clamp(FTopRow, 0, store.RowCount() - 1);
        top.Row = FTopRow;
    } else {
        // The cached row followed the edits made above it.
        FTopRow = top.Row;
    }
    FTopRowOffset = TopRowStart(FTopRow);
}

qint64 TCustomSyntaxEditor::TopRowStart(int row)
{
    const TTextStore &store = FCore->Store();
    if (store.RowCount() == 0)
        return 0;
    // Looked up again only when the row or the text changed: the lookup moves the
    // store's remembered place away from the caret's, which most lookups near.
    TTopRowStart &known = FTopRowStart;
    if (known.Row != row || known.Version != store.Version() || known.Store != &store)
        known = {row, store.Version(), &store, store.RowStartOffset(row)};
    return known.Offset;
}

TRowPos TCustomSyntaxEditor::LocateOffset(qint64 offset)
{
    ReestablishTopRow();
    return FCore->Store().LocateOffset(std::clamp<qint64>(offset, 0, FCore->Store().CharCount()));
}

int TCustomSyntaxEditor::OffsetColumnInRow(qint64 offset)
{
    const TRowPos pos = LocateOffset(offset);
    if (pos.Row < 0 || pos.Index != pos.Row)
        return 0;
    return int(std::min<qint64>(offset - pos.Start, FCore->Store().RowLength(pos.Row)));
}

int TCustomSyntaxEditor::DisplayColumnAt(qint64 offset)
{
    const TRowPos pos = LocateOffset(offset);
    if (pos.Row < 0 || pos.Index != pos.Row)
        return 0;
    return CharToColumn(pos.Row, int(offset - pos.Start));
}

QPoint TCustomSyntaxEditor::LineToRow(int line, int column)
{
    const TTextStore &store = FCore->Store();
    const int count = store.RowCount();
    int row = 0;
    int counted = 0;
    // Past line - 1 line ends.
    for (int lines = 1; lines < line && row < count; ++row, ++counted) {
        if (store.RowEndsInCR(row))
            ++lines;
    }
    if (row >= count)
        return QPoint(1, counted + 1);
    // Along the rows of the line while the column lies at or past a row's end; a
    // continuation row starts where the row before it ends.
    int c = std::max(0, column - 1);
    while (c >= store.RowLength(row) && !store.RowEndsInCR(row) && row + 1 < count) {
        c -= store.RowLength(row);
        ++row;
        ++counted;
    }
    const int length = store.RowLength(row);
    const int index = c < length ? c : std::max(0, length - 1);
    return QPoint(CharToColumn(row, index) + 1, counted + 1);
}

QPoint TCustomSyntaxEditor::RowToLine(int row, int column)
{
    const TTextStore &store = FCore->Store();
    const int count = store.RowCount();
    int lines = 0;
    qint64 sum = 0;
    int r = 0;
    for (; r < row - 1 && r < count; ++r) {
        if (store.RowEndsInCR(r)) {
            ++lines;
            sum = 0;
        } else {
            sum += store.RowLength(r);
        }
    }
    int index = 0;
    if (r < count) {
        const TDisplayRowRef ref = TDisplayRowRef::FromStore(store, r);
        index = TDisplayMetrics::ColumnToChar(std::max(0, column - 1), &ref, *FSettings);
    }
    return QPoint(int(std::min<qint64>(sum + index + 1, INT_MAX)), lines + 1);
}

bool TCustomSyntaxEditor::RowReachesColumn(int column, int row)
{
    const TTextStore &store = FCore->Store();
    if (row < 0 || row >= store.RowCount())
        return column <= 0;
    const int text = store.RowLength(row) - (store.RowEndsInCR(row) ? 1 : 0);
    return CharToColumn(row, text) >= column;
}

// ---- pixels ---------------------------------------------------------------------

namespace {

// The expanded row measured from the view's left column, run by run: runs of one
// style, and for proportional fonts chunks of a few characters within them.
class TRowMeasure {
public:
    TRowMeasure(TDisplayMetrics &metrics, const TCustomSyntaxEditor &editor, const QFont &font)
        : FMetrics(metrics), FEditor(editor), FFont(font)
    {
    }

    int Width(int from, int count) const
    {
        if (count <= 0)
            return 0;
        if (FMetrics.FixedPitch)
            return FMetrics.MeasureFixedRun(count);
        const quint8 style = FMetrics.DisplayStyles ? FMetrics.DisplayStyles[from] : 0;
        const QFont *font = FEditor.StyleFont(style);
        const QFontMetrics metrics(font ? *font : FFont);
        return metrics.horizontalAdvance(
            QString::fromRawData(reinterpret_cast<const QChar *>(FMetrics.DisplayText + from), count));
    }

    // The end of the piece that starts at `from`.
    int PieceEnd(int from) const
    {
        const int length = FMetrics.DisplayLength;
        int end = from + 1;
        const quint8 *styles = FMetrics.DisplayStyles;
        while (end < length && (!styles || styles[end] == styles[from]))
            ++end;
        if (!FMetrics.FixedPitch)
            end = std::min(end, from + ProportionalChunk);
        return end;
    }

private:
    TDisplayMetrics &FMetrics;
    const TCustomSyntaxEditor &FEditor;
    const QFont &FFont;
};

} // namespace

bool TCustomSyntaxEditor::MeasureMarkHolds(int row) const
{
    const TMeasureMark &mark = FMeasureMark;
    return mark.Row == row && mark.Version == FCore->Store().Version() && mark.Scans == (FScan ? FScan->Passes() : 0)
           && mark.Metrics == FMetrics.Generation && mark.LeftColumn == FLeftColumn;
}

void TCustomSyntaxEditor::KeepMeasureMark(int row, int column, qint64 x)
{
    FMeasureMark = {row, FCore->Store().Version(), FScan ? FScan->Passes() : 0, FMetrics.Generation, FLeftColumn, column, x};
}

int TCustomSyntaxEditor::XToColumn(int x, int row)
{
    const TTextStore &store = FCore->Store();
    if (row < 0 || row >= store.RowCount())
        return 0;
    const TDisplayRowRef ref = TDisplayRowRef::FromStore(store, row);
    FMetrics.ExpandDisplayRow(&ref, -1, -1, 0, *FSettings);
    const int length = FMetrics.DisplayLength;
    const int textLeft = TextLeft();
    if (x < textLeft)
        return std::min(FLeftColumn, length);
    if (FMetrics.UniformAdvance()) {
        // The boundary nearest to x, by arithmetic: before a character whose left half holds it.
        const qint64 width = FMetrics.CharWidth;
        const qint64 into = qint64(x) - textLeft;
        const qint64 whole = into / width;
        const qint64 column = FLeftColumn + whole + (into - whole * width < (whole + 1) * width - into ? 0 : 1);
        const int boundary = int(std::min<qint64>(column, length));
        // Between the two columns of a wide character or of a surrogate pair: the
        // nearer of its edges.
        if (boundary > 0 && boundary < length) {
            const char16_t before = FMetrics.DisplayText[boundary - 1];
            const char16_t at = FMetrics.DisplayText[boundary];
            const bool wide = at == TDisplayMetrics::WideFiller
                              && FMetrics.ColumnToCharMap[boundary] == FMetrics.ColumnToCharMap[boundary - 1];
            if (wide || (QChar::isHighSurrogate(before) && QChar::isLowSurrogate(at))) {
                const qint64 middle = textLeft + qint64(boundary - FLeftColumn) * width;
                return x < middle ? boundary - 1 : boundary + 1;
            }
        }
        return boundary;
    }
    const QFont editorFont = font();
    const TRowMeasure measure(FMetrics, *this, editorFont);
    int column = FLeftColumn;
    qint64 pos = textLeft;
    if (MeasureMarkHolds(row) && textLeft + FMeasureMark.X <= x) {
        column = FMeasureMark.Column;
        pos = textLeft + FMeasureMark.X;
    }
    while (column < length) {
        const int end = measure.PieceEnd(column);
        const int width = measure.Width(column, end - column);
        if (pos + width <= x) {
            pos += width;
            column = end;
            continue;
        }
        KeepMeasureMark(row, column, pos - textLeft);
        // The boundary nearest to x: before a character whose left half holds it.
        qint64 left = pos;
        for (int k = 1; k <= end - column; ++k) {
            const qint64 right = pos + measure.Width(column, k);
            if (right > x)
                return x - left < right - x ? column + k - 1 : column + k;
            left = right;
        }
        return end;
    }
    KeepMeasureMark(row, column, pos - textLeft);
    return length;
}

int TCustomSyntaxEditor::ColumnToX(int column, int row)
{
    if (column < FLeftColumn)
        return -1;
    const TTextStore &store = FCore->Store();
    if (row < 0 || row >= store.RowCount())
        return TextLeft();
    const qint64 textLeft = TextLeft();
    // In a font of one advance x is arithmetic: nothing to expand. A row without
    // TAB or wide character has a column a character; another has at least as
    // many columns as characters, and its display length is looked up only for
    // a column past that.
    if (FMetrics.UniformAdvance()) {
        const int length = store.RowLength(row);
        const bool expands = store.RowFlags(row) & (rfHasTab | rfHasWide);
        return UniformColumnX(textLeft, column, expands && column > length ? DisplayRowLength(row) : length,
                              FLeftColumn, FMetrics.CharWidth);
    }
    const TDisplayRowRef ref = TDisplayRowRef::FromStore(store, row);
    FMetrics.ExpandDisplayRow(&ref, -1, -1, 0, *FSettings);
    const int length = FMetrics.DisplayLength;
    const QFont editorFont = font();
    const TRowMeasure measure(FMetrics, *this, editorFont);
    // Measured on from the row's last mark when it lies before the column: the
    // walk cuts the row after it where a walk from the left column does.
    int at = FLeftColumn;
    qint64 pos = 0;
    if (MeasureMarkHolds(row) && FMeasureMark.Column <= column) {
        at = FMeasureMark.Column;
        pos = FMeasureMark.X;
    }
    while (at < length) {
        const int end = measure.PieceEnd(at);
        if (column < end) {
            KeepMeasureMark(row, at, pos);
            return int(std::min<qint64>(textLeft + pos + measure.Width(at, column - at), INT_MAX));
        }
        pos += measure.Width(at, end - at);
        at = end;
    }
    KeepMeasureMark(row, at, pos);
    return int(std::min<qint64>(textLeft + pos, INT_MAX));
}

QPoint TCustomSyntaxEditor::OffsetToPoint(qint64 offset)
{
    ReestablishTopRow();
    if (offset < FTopRowOffset)
        return QPoint(-1, -1);
    const TRowPos pos = LocateOffset(offset);
    const int height = std::max(1, LineHeight());
    // The walk stops once it reaches the bottom of the view.
    const qint64 rowsDown = std::max(0, pos.Index - FTopRow);
    const qint64 limit = (qint64(GetViewHeight()) + height - 1) / height;
    const int y = int(std::min(rowsDown, limit) * height);
    if (pos.Row < 0 || pos.Index != pos.Row)
        return QPoint(FLeftColumn > 0 ? -1 : TextLeft(), y);
    const int x = ColumnToX(CharToColumn(pos.Row, int(offset - pos.Start)), pos.Row);
    return QPoint(x, y);
}

qint64 TCustomSyntaxEditor::PointToOffset(QPoint point)
{
    ReestablishTopRow();
    const TTextStore &store = FCore->Store();
    if (store.RowCount() == 0)
        return 0;
    const int height = std::max(1, LineHeight());
    int row = FTopRow;
    qint64 start = FTopRowOffset;
    for (int y = point.y(); y >= height; y -= height) {
        if (row + 1 < store.RowCount()) {
            start += store.RowLength(row);
            ++row;
        } else {
            // Below the last row: the empty line after a final CR, or the last row.
            if (store.RowEndsInCR(row))
                return store.CharCount();
            break;
        }
    }
    const TDisplayRowRef ref = TDisplayRowRef::FromStore(store, row);
    const int column = XToColumn(point.x(), row);
    return start + TDisplayMetrics::ColumnToChar(column, &ref, *FSettings);
}

// ---- scrolling ----------------------------------------------------------------------

void TCustomSyntaxEditor::SetTopRow(int row, bool quiet)
{
    TTextStore &store = FCore->Store();
    ReestablishTopRow();
    row = std::clamp(row, 0, std::max(0, store.RowCount() - 1));
    if (row != FTopRow) {
        FTopRow = row;
        store.TopRowCache.Row = store.RowCount() > 0 ? row : -1;
        FTopRowOffset = TopRowStart(row);
        FCore->ChangeFlags |= cfViewMoved;
        FCore->FullRepaint = true;
    }
    if (quiet)
        return;
    UpdateScrollBars();
    Repaint();
}

void TCustomSyntaxEditor::SetLeftColumn(int column, bool quiet)
{
    column = std::max(0, column);
    if (column != FLeftColumn) {
        FLeftColumn = column;
        FCore->ChangeFlags |= cfViewMoved;
        FCore->FullRepaint = true;
    }
    if (quiet)
        return;
    UpdateScrollBars();
    Repaint();
}

void TCustomSyntaxEditor::ScrollCaretIntoView(qint64 offset)
{
    const int viewWidth = GetViewWidth();
    const int viewHeight = GetViewHeight();
    if (TextLeft() >= viewWidth || viewHeight <= 0)
        return;
    TTextStore &store = FCore->Store();
    ReestablishTopRow();
    const int oldTop = FTopRow;
    const int oldLeft = FLeftColumn;
    const int count = store.RowCount();
    const int height = std::max(1, LineHeight());
    offset = std::clamp<qint64>(offset, 0, store.CharCount());
    // The row, its length and flags, and the caret's column, as the last scroll
    // found them, while the text and the tab stops hold: the same offset again,
    // or one strictly inside that row, where no other row can claim it.
    TCaretRowMemo &memo = FCaretRow;
    const bool memoRow = memo.Store == &store && memo.Version == store.Version()
                         && (!memo.Expands || memo.Tabs == TabStopSerial());
    const bool sameOffset = memoRow && offset == memo.Offset;
    if (!memoRow
        || (!sameOffset
            && !(memo.Pos.Row >= 0 && memo.Pos.Index == memo.Pos.Row && offset > memo.Pos.Start
                 && offset < memo.Pos.Start + memo.Length))) {
        ++FCaretRowLookups;
        memo.Store = &store;
        memo.Version = store.Version();
        memo.Pos = LocateOffset(offset);
        const bool inRow = memo.Pos.Row >= 0 && memo.Pos.Index == memo.Pos.Row;
        memo.Length = inRow ? store.RowLength(memo.Pos.Row) : 0;
        memo.Expands = inRow && (store.RowFlags(memo.Pos.Row) & (rfHasTab | rfHasWide));
        memo.Tabs = memo.Expands ? TabStopSerial() : 0;
        memo.Wide = inRow && (store.RowFlags(memo.Pos.Row) & rfHasWide);
        memo.DisplayLength = -1;
        memo.Offset = -1;
        memo.Tail = -1;
    }
    // Scrolled to this offset last, the view as that left it and nothing it was
    // worked out from changed: it stands (see the end).
    const bool beyond = FCore->BeyondEnd();
    if (sameOffset && memo.Settled && !beyond && FMetrics.UniformAdvance() && memo.Top == FTopRow
        && memo.Left == FLeftColumn && memo.ViewWidth == viewWidth && memo.ViewHeight == viewHeight
        && memo.TextLeft == TextLeft() && memo.CharWidth == FMetrics.CharWidth
        && memo.Visible == VisibleColumns() && memo.LineHeight == LineHeight() && memo.Rows == count
        && memo.Wrap == WordWrap())
        return;
    memo.Settled = false;
    ++FCaretScrollsWorked;
    const TRowPos pos = memo.Pos;
    const int caretRow = pos.Row < 0 ? 0 : pos.Index;
    int top = FTopRow;
    if (caretRow < top) {
        top = caretRow;
    } else if (height < viewHeight) {
        // The least scroll that brings the row's bottom into the view.
        TViewFits &known = FViewFits;
        if (known.Height != viewHeight || known.LineHeight != height)
            known = {viewHeight, height, viewHeight / height, known.Span, known.CharWidth, known.Columns};
        const int fits = known.Rows;
        const int wanted = caretRow - fits + 1;
        if (wanted > top)
            top = std::min(wanted, std::max(0, count - 1));
    }
    top = std::clamp(top, 0, std::max(0, count - 1));
    // The start of the top row as it stands was found by ReestablishTopRow.
    if (top != FTopRow)
        FTopRowOffset = TopRowStart(top);
    FTopRow = top;
    store.TopRowCache.Row = count > 0 ? top : -1;

    const bool onRow = pos.Row >= 0 && pos.Index == pos.Row;
    const bool noTab = onRow && !memo.Expands;
    // In a font of one advance x is arithmetic, as ColumnToX finds it, from the
    // caret's column and the row's display length, each looked up once and not
    // again for every step.
    const bool arithmetic = !beyond && onRow && FMetrics.UniformAdvance();
    if (arithmetic && memo.DisplayLength < 0) {
        if (!memo.Expands) {
            memo.DisplayLength = memo.Length;
        } else if (!memo.Wide) {
            // From the last TAB on a column a character, to the row's end.
            FindCaretRowEnds();
            memo.DisplayLength = memo.TailColumn + (memo.TextLength - memo.Tail);
        } else {
            memo.DisplayLength = DisplayRowLength(pos.Row);
        }
    }
    const int rowLength = !onRow ? 0 : arithmetic ? memo.DisplayLength : memo.Length;
    const int index = int(offset - pos.Start);
    int caretColumn = 0;
    if (beyond) {
        caretColumn = FCore->CaretColumn();
    } else if (onRow) {
        caretColumn = sameOffset                   ? memo.Column
                      : noTab && index < rowLength ? std::max(0, index)
                                                   : CaretRowColumn(index);
        memo.Offset = offset;
        memo.Column = caretColumn;
    }
    const qint64 textLeft = TextLeft();
    const auto caretX = [&] {
        if (beyond) {
            if (caretColumn < FLeftColumn)
                return -1;
            return int(std::min<qint64>(textLeft + qint64(caretColumn - FLeftColumn) * CharWidth(), INT_MAX));
        }
        if (arithmetic) {
            if (caretColumn < FLeftColumn)
                return -1;
            return UniformColumnX(textLeft, caretColumn, rowLength, FLeftColumn, FMetrics.CharWidth);
        }
        return ColumnToX(caretColumn, onRow ? pos.Row : -1);
    };
    int x = caretX();
    if (x >= viewWidth && arithmetic && FLeftColumn < rowLength) {
        // With one advance for every column the steps the walk below would take
        // are known: all but the last are taken at once, so a hit far along a
        // long row costs one measure, not one per step.
        const qint64 span = qint64(viewWidth) - TextLeft();
        const qint64 width = std::max(1, FMetrics.CharWidth);
        TViewFits &known = FViewFits;
        if (known.Span != span || known.CharWidth != width) {
            known.Span = span;
            known.CharWidth = width;
            known.Columns = (span + width - 1) / width;
        }
        const qint64 fits = known.Columns;
        const qint64 least = qint64(std::min(caretColumn, rowLength)) - fits + 1;
        const qint64 toFit = (least - FLeftColumn + HorizontalStep - 1) / HorizontalStep;
        const qint64 toRowEnd = (qint64(rowLength) - FLeftColumn + HorizontalStep - 1) / HorizontalStep;
        const qint64 steps = std::min(toFit - 1, toRowEnd);
        if (steps > 0) {
            FLeftColumn = int(FLeftColumn + steps * HorizontalStep);
            x = caretX();
        }
    }
    while (x >= viewWidth && (FLeftColumn < rowLength || (beyond && FLeftColumn <= caretColumn))) {
        FLeftColumn += HorizontalStep;
        x = caretX();
    }
    if (caretColumn < FLeftColumn || x < 0) {
        while ((caretColumn < FLeftColumn || x < 0) && FLeftColumn >= 1) {
            FLeftColumn -= HorizontalStep;
            x += HorizontalStep * CharWidth();
        }
        FLeftColumn = std::max(0, FLeftColumn);
    }
    const int visible = VisibleColumns();
    if (visible > 0) {
        while (caretColumn >= FLeftColumn + visible)
            FLeftColumn += HorizontalStep;
    }
    if (WordWrap() && caretColumn < visible && FLeftColumn > 0)
        FLeftColumn = 0;
    // The view is now one the steps above leave as it is: the caret's column
    // lies in [FLeftColumn, FLeftColumn + visible), so its x lies inside the
    // view when the visible columns fit it and a step is at most `visible`
    // columns; a wrapped row far enough left stands at 0 already.
    const int span = viewWidth - int(textLeft);
    if (arithmetic && visible >= HorizontalStep && qint64(visible) * FMetrics.CharWidth <= span) {
        memo.Settled = true;
        memo.Top = FTopRow;
        memo.Left = FLeftColumn;
        memo.ViewWidth = viewWidth;
        memo.ViewHeight = viewHeight;
        memo.TextLeft = int(textLeft);
        memo.CharWidth = FMetrics.CharWidth;
        memo.Visible = visible;
        memo.LineHeight = LineHeight();
        memo.Rows = count;
        memo.Wrap = WordWrap();
    }

    if (FTopRow != oldTop || FLeftColumn != oldLeft) {
        FCore->ChangeFlags |= cfViewMoved;
        FCore->FullRepaint = true;
        if (FStepDepth > 0) {
            FStepsMoved = true;
            return;
        }
        UpdateScrollBars();
        Repaint();
    }
}

void TCustomSyntaxEditor::FindCaretRowEnds()
{
    TCaretRowMemo &memo = FCaretRow;
    if (memo.Tail >= 0)
        return;
    // Each end is looked for over a bounded stretch, so that a hit on a long
    // row does not read all of it.
    constexpr int Reach = 4096;
    // The display measures a row this far at most.
    constexpr qsizetype Measured = std::numeric_limits<int>::max() / (MaxTabColumn + 1) - 1;
    const int row = memo.Pos.Row;
    const TDisplayRowRef ref = TDisplayRowRef::FromStore(FCore->Store(), row);
    const int end = int(std::min<qsizetype>({ref.Text.size(), Measured, qsizetype(memo.Length)}));
    const QStringView text = ref.Text.first(end);
    const qsizetype head = text.first(std::min(end, Reach)).indexOf(u'\t');
    memo.Head = head < 0 ? std::min(end, Reach) : int(head);
    int tail = std::max(memo.Head, end - Reach);
    for (qsizetype tab = text.indexOf(u'\t', tail); tab >= 0; tab = text.indexOf(u'\t', tab + 1))
        tail = int(tab) + 1;
    memo.TextLength = end;
    memo.Tail = tail;
    memo.TailColumn = CharToColumn(row, tail);
}

int TCustomSyntaxEditor::CaretRowColumn(int index)
{
    TCaretRowMemo &memo = FCaretRow;
    if (!memo.Expands || memo.Wide || index < 0)
        return CharToColumn(memo.Pos.Row, index);
    FindCaretRowEnds();
    if (index <= memo.Head)
        return index;
    if (index >= memo.Tail && index <= memo.TextLength)
        return memo.TailColumn + (index - memo.Tail);
    return CharToColumn(memo.Pos.Row, index);
}

void TCustomSyntaxEditor::ScrollTo(int column, int row, bool followMouse, bool repaint)
{
    TTextStore &store = FCore->Store();
    const auto step = [&](int c, int r) {
        c = std::max(0, std::min(c, store.LongestRow() - 1));
        r = std::max(0, std::min(r, store.RowCount() - 1));
        const bool moved = c != FLeftColumn || r != FTopRow || store.TopRowCache.Row < 0;
        FLeftColumn = c;
        if (r != FTopRow || store.TopRowCache.Row < 0) {
            FTopRow = r;
            store.TopRowCache.Row = store.RowCount() > 0 ? r : -1;
            FTopRowOffset = TopRowStart(r);
        }
        if (moved)
            FCore->ChangeFlags |= cfViewMoved;
        if (repaint) {
            FCore->FullRepaint = true;
            FCore->ChangeFlags |= cfViewMoved;
            Changed();
            UpdateScrollBars();
            viewport()->repaint();
        }
    };
    step(column, row);
    if (!followMouse)
        return;
    // The view follows the pointer while the left button holds a selection outside it.
    while (hasFocus() && (QApplication::mouseButtons() & Qt::LeftButton)) {
        const QPoint p = viewport()->mapFromGlobal(QCursor::pos());
        int c = FLeftColumn;
        int r = FTopRow;
        QPoint caretAt;
        bool outside = false;
        if (verticalScrollBar()->isVisible() && p.y() < 0 && r > 0) {
            --r;
            caretAt = QPoint(0, 0);
            outside = true;
        } else if (verticalScrollBar()->isVisible() && p.y() >= GetViewHeight() && r < store.RowCount() - 1) {
            ++r;
            caretAt = QPoint(0, GetViewHeight() - 1);
            outside = true;
        } else if (horizontalScrollBar()->isVisible() && p.x() < TextLeft() && c > 0) {
            --c;
            caretAt = QPoint(TextLeft(), p.y());
            outside = true;
        } else if (horizontalScrollBar()->isVisible() && p.x() >= GetViewWidth()
                   && c < store.LongestRow() - 1) {
            ++c;
            caretAt = QPoint(GetViewWidth() - 1, p.y());
            outside = true;
        }
        if (!outside)
            break;
        step(c, r);
        SetSelection(FCore->SelAnchor(), PointToOffset(caretAt));
        QApplication::processEvents(QEventLoop::ExcludeSocketNotifiers, 20);
    }
}

void TCustomSyntaxEditor::UpdateScrollBars()
{
    if (!FCore || FDestroying || FLoading || !FCore->Painting() || FUpdatingBars || FPrinting)
        return;
    FBarsPending = false;
    TTextStore &store = FCore->Store();
    FHorzBarShown = horizontalScrollBar()->isVisible();
    FVertBarShown = verticalScrollBar()->isVisible();
    const bool visible = isVisible();
    FUpdatingBars = true;
    // Windows-style ranges (maximum, page) to the bar's last position.
    const auto set = [](QScrollBar *bar, int maximum, int page, int position) {
        const int last = page > 0 ? std::max(0, maximum - page + 1) : maximum;
        bar->setRange(0, last);
        bar->setPageStep(std::max(1, page));
        bar->setValue(std::clamp(position, 0, last));
        bar->setEnabled(last > 0);
    };
    const bool horizontal = FScrollBars == ssHorizontal || FScrollBars == ssBoth;
    set(horizontalScrollBar(), WordWrap() || !horizontal ? 0 : store.LongestRow(), visible ? VisibleColumns() : 0,
        FLeftColumn);
    if (FScrollBars == ssVertical || FScrollBars == ssBoth) {
        const int rows = store.RowCount();
        int page = visible ? VisibleRows() : 0;
        if (FTopRow > 0 && rows < VisibleRows())
            page = rows - FTopRow;
        FScrollScale = rows / ScrollRangeLimit + 1;
        set(verticalScrollBar(), rows / FScrollScale, page / FScrollScale, FTopRow / FScrollScale);
    }
    FUpdatingBars = false;
}

void TCustomSyntaxEditor::scrollContentsBy(int dx, int dy)
{
    Q_UNUSED(dx);
    Q_UNUSED(dy);
    if (FUpdatingBars)
        return;
    // The user moved a bar: the view follows it.
    ScrollTo(horizontalScrollBar()->value(), verticalScrollBar()->value() * FScrollScale, false, true);
}

void TCustomSyntaxEditor::wheelEvent(QWheelEvent *event)
{
    const int delta = event->angleDelta().y();
    if (delta == 0) {
        QAbstractScrollArea::wheelEvent(event);
        return;
    }
    const auto &handler = delta < 0 ? OnMouseWheelDown : OnMouseWheelUp;
    if (handler) {
        bool handled = false;
        handler(*this, event->modifiers(), event->position().toPoint(), handled);
        if (handled) {
            event->accept();
            return;
        }
    }
    // Whole notches scroll; the rest of a fine-grained wheel waits for more.
    const orv::TWheelStep step = FWheelRemainder.Add(delta, QApplication::wheelScrollLines());
    const int rows = step.Pages != 0 ? step.Pages * qMax(1, VisibleRows()) : step.Lines();
    if (rows != 0)
        SetTopRow(FTopRow - rows);
    event->accept();
}

// ---- word tests ------------------------------------------------------------------------

bool TCustomSyntaxEditor::CharStartsWord(QChar c) const
{
    if (fn_CharStartsWord)
        return fn_CharStartsWord(c);
    return TEditCoreHooks::CharStartsWord(c);
}

bool TCustomSyntaxEditor::CharIsInWord(QChar c) const
{
    if (fn_CharIsInWord)
        return fn_CharIsInWord(c);
    return TEditCoreHooks::CharIsInWord(c);
}
