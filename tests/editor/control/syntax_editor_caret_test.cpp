#include "editor/control/syntax_editor.h"
#include "editor/control/syntax_editor_search.h"
#include "editor/control/syntax_editor_parser.h"
#include "editor/scheme/shipped/shipped_schemes.h"

#include <QApplication>
#include <QScrollBar>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

// The caret in 1-based columns and lines, on the ends of rows and of the text.
TEST(SyntaxEditorCaret, ColumnAndLineOfAnOffset)
{
    const struct {
        const char16_t *Text;
        qint64 Caret;
        int Column, Line;
    } cases[] = {
        {u"", 0, 1, 1},
        {u"ab\r", 3, 1, 2},    // the empty line after a final CR
        {u"ab\r", 2, 3, 1},    // before the CR
        {u"ab", 2, 3, 1},      // the end of a text without a line end
        {u"abc\rde", 4, 1, 2}, // the start of the second row
        {u"abc\rde", 6, 3, 2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.Text).toStdString() + " @" + std::to_string(c.Caret));
        TSyntaxEditor editor;
        editor.SetSelText(c.Text);
        editor.SetSelection(c.Caret, c.Caret);
        TSM_CaretControl &caret = editor.CaretControl();
        EXPECT_EQ(caret.GetColumn(), c.Column);
        EXPECT_EQ(caret.GetLine(), c.Line);
        int column = 0, line = 0;
        caret.GetPos(column, line);
        EXPECT_EQ(column, c.Column);
        EXPECT_EQ(line, c.Line);
        EXPECT_EQ(caret.GetDisplayColumn(), c.Column);
        QPoint point;
        editor.GetCaretPos(point);
        EXPECT_EQ(point, QPoint(c.Column, c.Line));
    }
}

// Setting the caret clamps to its row (never past the CR) and to the text; a 0
// counts as 1; anchor and caret both move.
TEST(SyntaxEditorCaret, SetPosClampsToRowsAndText)
{
    const struct {
        const char16_t *Text;
        int Column, Line;
        qint64 Offset;
    } cases[] = {
        {u"abc\rde", 10, 1, 3}, // before the CR
        {u"abc\rde", 1, 5, 4},  // past the last row: its start
        {u"abc\r", 1, 5, 4},    // past the end after a CR: the end of the text
        {u"abc\rde", 0, 0, 0},
        {u"abc\rde", 2, 2, 5},
        {u"abc\rde", 3, 2, 6}, // the end of a last row without a CR
        {u"abc\rde", 9, 2, 6},
        {u"", 4, 4, 0},
        {u"\r\r", 5, 2, 1}, // an empty row
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << QString::fromUtf16(c.Text).toStdString() << " " << c.Column
                                        << "," << c.Line);
        TSyntaxEditor editor;
        editor.SetSelText(c.Text);
        editor.SetSelection(1, 1);
        editor.CaretControl().SetPos(c.Column, c.Line);
        EXPECT_EQ(editor.Core().SelAnchor(), c.Offset);
        EXPECT_EQ(editor.Core().SelCaret(), c.Offset);

        editor.SetSelection(0, 1);
        editor.SetCaretPos(QPoint(c.Column, c.Line));
        EXPECT_EQ(editor.Core().SelAnchor(), c.Offset);
        EXPECT_EQ(editor.Core().SelCaret(), c.Offset);
    }
}

// Setting the caret reports a selection change; beyond the end of its row the
// caret's display column is its own column, while GetCaretPos ignores that.
TEST(SyntaxEditorCaret, ReportsAndBeyondTheEnd)
{
    TSyntaxEditor editor;
    editor.SetSelText(u"abc\rde");
    std::vector<quint8> flags;
    editor.OnChange = [&](TCustomSyntaxEditor &sender) { flags.push_back(sender.ChangeFlags()); };
    editor.CaretControl().SetPos(2, 1);
    ASSERT_EQ(flags.size(), 1u);
    EXPECT_TRUE(flags[0] & cfSelection);

    editor.CaretControl().SetPos(4, 1);
    editor.Core().SetBeyondEnd(true, 9);
    EXPECT_EQ(editor.CaretControl().GetDisplayColumn(), 10);
    EXPECT_EQ(editor.CaretControl().GetColumn(), 4);
    QPoint point;
    editor.GetCaretPos(point);
    EXPECT_EQ(point, QPoint(4, 1));

    editor.CaretControl().SetTopLine(2);
    EXPECT_EQ(editor.CaretControl().GetTopLine(), 2);
    editor.CaretControl().SetTopLine(0);
    EXPECT_EQ(editor.CaretControl().GetTopLine(), 1);
}

namespace {

// A shown control of a known size in a known font, without frame and bars.
void Prepare(TSyntaxEditor &editor, const QString &family, const QString &text, int width = 300,
             int height = 170)
{
    editor.setFrameShape(QFrame::NoFrame);
    editor.SetScrollBars(ssNone);
    QFont font(family);
    font.setPointSize(10);
    editor.SetEditorFont(font);
    editor.resize(width, height);
    editor.show();
    editor.SetSelText(text);
    editor.SetSelection(0, 0);
}

// A line longer than a row is stored as continuation rows.
QString LongLine(int length, char16_t first)
{
    QString line;
    for (int i = 0; i < length; ++i)
        line.append(QChar(char16_t(first + i % 26)));
    return line;
}

int DisplayColumn(TSyntaxEditor &editor, int row, int index)
{
    const TDisplayRowRef ref = TDisplayRowRef::FromStore(editor.Store(), row);
    return TDisplayMetrics::CharToColumn(index, &ref, editor.Settings());
}

} // namespace

// Rows and lines convert both ways on every row start and every character of a
// row, wrapped or not, with TABs; the line and column agree with the offset.
TEST(SyntaxEditorCaret, LineAndRowConversionsRoundTrip)
{
    const QString texts[] = {
        QStringLiteral("abc\rde"),
        QStringLiteral("a\tb\r\r\txyz\r"),
        LongLine(5000, u'a') + u'\r' + LongLine(3000, u'A'),
        LongLine(2047, u'a') + u'\r' + LongLine(4094, u'a'), // rows exactly full
    };
    for (const QString &text : texts) {
        SCOPED_TRACE(text.left(20).toStdString() + " ... " + std::to_string(text.size()));
        TSyntaxEditor editor;
        editor.SetSelText(text);
        const TTextStore &store = editor.Store();
        for (int row = 0; row < store.RowCount(); ++row) {
            const int length = store.RowLength(row);
            const bool open = row == store.RowCount() - 1 && !store.RowEndsInCR(row);
            const qint64 start = store.RowStartOffset(row);
            for (int i = 0; i <= length; ++i) {
                if (i == length && !open)
                    break;
                SCOPED_TRACE(testing::Message() << "row " << row << " char " << i);
                const int column = DisplayColumn(editor, row, i) + 1;
                const QPoint line = editor.RowToLine(row + 1, column);
                // The line and column the offset lies at.
                const qint64 offset = start + i;
                const qint64 lineStart = offset == 0 ? 0 : text.lastIndexOf(u'\r', offset - 1) + 1;
                EXPECT_EQ(line.y(), text.left(offset).count(u'\r') + 1);
                ASSERT_EQ(line.x(), offset - lineStart + 1);
                const QPoint back = editor.LineToRow(line.y(), line.x());
                // The end of a last row without a line end maps to its last character.
                const int expected = i == length ? DisplayColumn(editor, row, length - 1) + 1 : column;
                ASSERT_EQ(back, QPoint(expected, row + 1));
            }
        }
    }
    // A column past the end of a line gives the line's last row; a line past the
    // end of the text column 1.
    TSyntaxEditor editor;
    editor.SetSelText(LongLine(3000, u'a') + QStringLiteral("\rxy"));
    EXPECT_EQ(editor.LineToRow(1, 9000), QPoint(3000 - 2047 + 1, 2));
    EXPECT_EQ(editor.LineToRow(7, 1), QPoint(1, 4));
}

// Offsets to rows: the empty line after a final CR is one past the last row at
// column 0; a column inside a row is cut at its length.
TEST(SyntaxEditorCaret, OffsetsLocateTheirRows)
{
    const struct {
        const char16_t *Text;
        qint64 Offset;
        int Row, Index;
        qint64 Start;
        int Column;
    } cases[] = {
        {u"abc\rde", 0, 0, 0, 0, 0},  {u"abc\rde", 3, 0, 0, 0, 3}, {u"abc\rde", 4, 1, 1, 4, 0},
        {u"abc\rde", 6, 1, 1, 4, 2},  {u"abc\r", 4, 0, 1, 0, 0},   {u"abc\r", 3, 0, 0, 0, 3},
        {u"", 0, -1, 0, 0, 0},        {u"abc\rde", 99, 1, 1, 4, 2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << QString::fromUtf16(c.Text).toStdString() << " @" << c.Offset);
        TSyntaxEditor editor;
        editor.SetSelText(c.Text);
        const TRowPos pos = editor.LocateOffset(c.Offset);
        EXPECT_EQ(pos.Row, c.Row);
        EXPECT_EQ(pos.Index, c.Index);
        EXPECT_EQ(pos.Start, c.Start);
        EXPECT_EQ(editor.OffsetColumnInRow(c.Offset), c.Column);
    }
}

// Pixels and offsets on the visible rows: every boundary comes back from its
// point; a click in the left half of a character lands before it, in the right
// half after it; above the view there is no point.
TEST(SyntaxEditorCaret, PixelConversionsOnVisibleRows)
{
    for (const char *family : {"DejaVu Sans Mono", "DejaVu Sans"}) {
        SCOPED_TRACE(family);
        TSyntaxEditor editor;
        QString text;
        for (int i = 0; i < 30; ++i)
            text += QStringLiteral("Wi\tx %1 mm\r").arg(i);
        Prepare(editor, QString::fromLatin1(family), text);
        ASSERT_GT(editor.Metrics().VisibleRows, 3);
        editor.SetTopRow(2);
        const TTextStore &store = editor.Store();
        const int height = editor.LineHeight();
        for (int row = 2; row < 2 + editor.Metrics().VisibleRows; ++row) {
            const qint64 start = store.RowStartOffset(row);
            for (int i = 0; i < store.RowLength(row); ++i) {
                SCOPED_TRACE(testing::Message() << "row " << row << " char " << i);
                const QPoint p = editor.OffsetToPoint(start + i);
                ASSERT_EQ(p.y(), (row - 2) * height);
                ASSERT_EQ(editor.PointToOffset(p), start + i);
                // The CR; a TAB spans several columns, each with its own halves.
                if (i + 1 == store.RowLength(row) || store.RowText(row)[i] == u'\t')
                    continue;
                const int right = editor.OffsetToPoint(start + i + 1).x();
                ASSERT_GT(right, p.x());
                const int half = (right - p.x()) / 2;
                EXPECT_EQ(editor.PointToOffset(QPoint(p.x() + half - 1 + (half == 0), p.y() + 1)),
                          start + i + (half == 0));
                EXPECT_EQ(editor.PointToOffset(QPoint(right - 1, p.y() + height - 1)), start + i + 1);
            }
            // Right of the line: before its CR.
            EXPECT_EQ(editor.PointToOffset(QPoint(5000, (row - 2) * height)), start + store.RowLength(row) - 1);
        }
        EXPECT_EQ(editor.OffsetToPoint(store.RowStartOffset(1)), QPoint(-1, -1));
        EXPECT_EQ(editor.OffsetToPoint(store.RowStartOffset(2)), QPoint(editor.TextLeft(), 0));
        // Below the last row after a final CR: the end of the text.
        editor.SetTopRow(store.RowCount() - 1);
        EXPECT_EQ(editor.PointToOffset(QPoint(40, 5 * height)), store.CharCount());
        EXPECT_EQ(editor.OffsetToPoint(store.CharCount()).y(), height);
        // A column left of the view has no x.
        editor.SetLeftColumn(3);
        EXPECT_EQ(editor.ColumnToX(2, 0), -1);
        EXPECT_EQ(editor.ColumnToX(3, 0), editor.TextLeft());
    }
}

// A row measured again goes on from the place the last measuring of it reached:
// x of every column and the column of every x come out as measured from the
// left column, in fixed-pitch and proportional fonts, on coloured rows with TABs,
// wide characters and surrogate pairs, from the first column and scrolled.
TEST(SyntaxEditorCaret, MeasuringFromAMarkEqualsMeasuringFromTheRowStart)
{
    TSyntaxEditorParser scheme;
    LoadShippedScheme(QStringLiteral("HTMLParser"), scheme.Tables(), scheme.Settings());
    const QString rows[] = {
        QStringLiteral("<p class=\"a\">Some <b>bold</b> words &amp; more</p>"),
        QStringLiteral("\t<td>\tcell\t</td>\t<!-- a \t comment -->x\t"),
        QStringLiteral("<b>\u4e2d\u6587\u5b57</b> \uff21\uff22 wide <i>\u3042\u3044</i>"),
        QStringLiteral("<a title=\"\U0001F600 x\">\U0001D11E\U0001D11E</a> \U0001F600\tend"),
        LongLine(700, u'a') + QStringLiteral(" <b>x</b>"),
    };
    QString text;
    for (const QString &row : rows)
        text += row + u'\r';
    for (const char *family : {"DejaVu Sans Mono", "DejaVu Sans"}) {
        TSyntaxEditor editor;
        editor.SetParser(1, &scheme);
        editor.SetActiveParser(1);
        Prepare(editor, QString::fromLatin1(family), text, 600, 170);
        for (const int left : {0, 3}) {
            editor.SetLeftColumn(left);
            for (int row = 0; row < int(std::size(rows)); ++row) {
                SCOPED_TRACE(testing::Message() << family << " left " << left << " row " << row);
                const TDisplayRowRef ref = TDisplayRowRef::FromStore(editor.Store(), row);
                const int columns = TDisplayMetrics::CharToColumn(editor.Store().RowLength(row), &ref, editor.Settings());
                // From the left column each time: another row measured first.
                const int other = (row + 1) % int(std::size(rows));
                std::vector<int> x, column;
                for (int c = 0; c <= columns + 2; ++c) {
                    editor.ColumnToX(0, other);
                    x.push_back(editor.ColumnToX(c, row));
                }
                const int right = x.back() + 20;
                for (int px = 0; px <= right; ++px) {
                    editor.ColumnToX(0, other);
                    column.push_back(editor.XToColumn(px, row));
                }
                // Then one after another, forwards and in a random order.
                std::vector<int> order(x.size());
                for (size_t k = 0; k < order.size(); ++k)
                    order[k] = int(k);
                for (const bool shuffled : {false, true}) {
                    if (shuffled)
                        std::shuffle(order.begin(), order.end(), std::mt19937(3));
                    for (const int c : order)
                        ASSERT_EQ(editor.ColumnToX(c, row), x[size_t(c)]) << "column " << c;
                    std::vector<int> pixels(column.size());
                    for (size_t k = 0; k < pixels.size(); ++k)
                        pixels[k] = int(k);
                    if (shuffled)
                        std::shuffle(pixels.begin(), pixels.end(), std::mt19937(4));
                    for (const int px : pixels) {
                        ASSERT_EQ(editor.XToColumn(px, row), column[size_t(px)]) << "x " << px;
                        // A column measured between keeps the mark moving.
                        if (px % 7 == 0)
                            editor.ColumnToX(column[size_t(px)], row);
                    }
                }
            }
        }
        editor.SetParser(1, nullptr);
    }
}

// The view follows the caret: the least vertical scroll; 8 columns at a time
// sideways; with word wrap back to column 0 inside the first screen width.
TEST(SyntaxEditorCaret, ScrollCaretIntoView)
{
    TSyntaxEditor editor;
    QString text;
    for (int i = 0; i < 40; ++i)
        text += LongLine(200, u'a') + u'\r';
    Prepare(editor, QStringLiteral("DejaVu Sans Mono"), text);
    const int visibleRows = editor.Metrics().VisibleRows;
    const int visibleColumns = editor.VisibleColumns();
    ASSERT_GT(visibleRows, 2);
    ASSERT_GT(visibleColumns, 10);
    const TTextStore &store = editor.Store();

    std::vector<quint8> flags;
    editor.OnChange = [&](TCustomSyntaxEditor &sender) { flags.push_back(sender.ChangeFlags()); };
    editor.SetSelection(store.RowStartOffset(20), store.RowStartOffset(20));
    EXPECT_EQ(editor.TopRow(), 20 - visibleRows + 1);
    ASSERT_FALSE(flags.empty());
    EXPECT_TRUE(flags.back() & 0x10);
    editor.SetSelection(store.RowStartOffset(3), store.RowStartOffset(3));
    EXPECT_EQ(editor.TopRow(), 3);
    EXPECT_EQ(editor.LeftColumn(), 0);

    // The first column past the right edge, and 3 columns past it.
    const int pastEdge = (editor.GetViewWidth() - editor.TextLeft() + editor.CharWidth() - 1) / editor.CharWidth();
    const qint64 row3 = store.RowStartOffset(3);
    editor.SetSelection(row3 + pastEdge + 2, row3 + pastEdge + 2);
    EXPECT_EQ(editor.LeftColumn(), 8);
    editor.SetSelection(row3 + 1, row3 + 1);
    EXPECT_EQ(editor.LeftColumn(), 0);

    editor.SetSelection(row3 + 150, row3 + 150);
    EXPECT_GT(editor.LeftColumn(), 0);
    EXPECT_EQ(editor.LeftColumn() % 8, 0);
    const QPoint p = editor.OffsetToPoint(row3 + 150);
    EXPECT_GE(p.x(), editor.TextLeft());
    EXPECT_LT(p.x(), editor.GetViewWidth());

    // Far along a row at the row cap, from the left edge: the least step of 8
    // columns that brings the caret into the view and into the whole columns.
    QString capped = text;
    capped.insert(0, LongLine(2046, u'b') + u'\r');
    editor.SetTextMessage(&capped);
    for (const int column : {pastEdge + 2, 333, 1000, 2000, 2045}) {
        SCOPED_TRACE(column);
        editor.SetSelection(0, 0);
        ASSERT_EQ(editor.LeftColumn(), 0);
        editor.SetSelection(column, column);
        const int left = editor.LeftColumn();
        EXPECT_EQ(left % 8, 0);
        const QPoint at = editor.OffsetToPoint(column);
        EXPECT_GE(at.x(), editor.TextLeft());
        EXPECT_LT(at.x(), editor.GetViewWidth());
        // A step less leaves it past the right edge or past the whole columns.
        EXPECT_TRUE(editor.TextLeft() + (column - left + 8) * editor.CharWidth() >= editor.GetViewWidth()
                    || column >= left - 8 + visibleColumns);
    }
    editor.SetTextMessage(&text);

    editor.SetWordWrap(true);
    editor.SetSelection(row3 + 150, row3 + 150);
    editor.SetLeftColumn(16);
    editor.SetSelection(row3 + 2, row3 + 2);
    EXPECT_EQ(editor.LeftColumn(), 0);
}

// The scroll bars: the vertical range scaled to stay within 32000 steps, the
// horizontal one the longest row; the wheel scrolls by the system's lines; a bar
// moved by the user moves the view.
TEST(SyntaxEditorCaret, ScrollBarsAndWheel)
{
    TSyntaxEditor editor;
    editor.resize(300, 200);
    editor.show();
    editor.SetSelText(QString(100000, QChar(u'\r')));
    editor.SetSelection(0, 0);
    EXPECT_EQ(editor.VerticalScrollScale(), 4);
    QScrollBar *bar = editor.verticalScrollBar();
    EXPECT_EQ(bar->maximum() + bar->pageStep() - 1, 25000);
    editor.SetTopRow(400);
    EXPECT_EQ(bar->value(), 100);
    bar->setValue(200);
    EXPECT_EQ(editor.TopRow(), 800);

    QApplication::setWheelScrollLines(3);
    const auto wheel = [&](int delta) {
        QWheelEvent event(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, delta), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(editor.viewport(), &event);
    };
    wheel(-120);
    EXPECT_EQ(editor.TopRow(), 803);
    wheel(240);
    EXPECT_EQ(editor.TopRow(), 797);
    int offered = 0;
    editor.OnMouseWheelDown = [&](TCustomSyntaxEditor &, Qt::KeyboardModifiers, QPoint, bool &handled) {
        ++offered;
        handled = true;
    };
    wheel(-120);
    EXPECT_EQ(offered, 1);
    EXPECT_EQ(editor.TopRow(), 797);

    TSyntaxEditor small;
    small.resize(300, 200);
    small.show();
    small.SetSelText(u"abc\rdefgh");
    EXPECT_EQ(small.VerticalScrollScale(), 1);
    EXPECT_FALSE(small.horizontalScrollBar()->isEnabled()); // nothing to scroll: disabled
}

// A touchpad's small deltas add up to whole notches.
TEST(SyntaxEditorCaret, FineWheelDeltasAddUpToNotches)
{
    TSyntaxEditor editor;
    editor.resize(300, 200);
    editor.show();
    editor.SetSelText(QString(1000, QChar(u'\r')));
    editor.SetTopRow(500);
    const auto wheel = [&](int delta) {
        QWheelEvent event(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, delta), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(editor.viewport(), &event);
    };
    const int lines = QApplication::wheelScrollLines();
    wheel(-40);
    wheel(-40);
    EXPECT_EQ(editor.TopRow(), 500);
    wheel(-40);
    EXPECT_EQ(editor.TopRow(), 500 + lines);
    wheel(70);
    wheel(-10);
    EXPECT_EQ(editor.TopRow(), 500 + lines);
    wheel(60);
    EXPECT_EQ(editor.TopRow(), 500);
}

// Properties and word tests.
TEST(SyntaxEditorCaret, IndentStepAndWordTests)
{
    TSyntaxEditor editor;
    editor.SetIndentStep(4);
    for (int value : {0, 20, 25, -3})
        editor.SetIndentStep(value);
    EXPECT_EQ(editor.IndentStep(), 4);
    editor.SetIndentStep(19);
    EXPECT_EQ(editor.IndentStep(), 19);

    const struct {
        char16_t C;
        bool Starts, InWord;
    } cases[] = {{u'a', true, true}, {u'Z', true, true}, {u'_', true, true}, {u'7', false, true},
                 {u'\'', false, true}, {u'-', false, true}, {u' ', false, false}, {u'\r', false, false},
                 {u'.', false, false}, {u'\u00e9', false, false}};
    for (const auto &c : cases) {
        EXPECT_EQ(editor.CharStartsWord(QChar(c.C)), c.Starts) << int(c.C);
        EXPECT_EQ(editor.CharIsInWord(QChar(c.C)), c.InWord) << int(c.C);
    }
    editor.fn_CharIsInWord = [](QChar c) { return c == u'.'; };
    editor.fn_CharStartsWord = [](QChar c) { return c == u'.'; };
    EXPECT_TRUE(editor.CharIsInWord(QChar(u'.')));
    EXPECT_FALSE(editor.CharStartsWord(QChar(u'a')));
}

// Runs the steps on the editor as loaded, then after an edit of its first row,
// other tab stops and tab columns: what a step keeps must not outlive them.
template <typename Steps>
void AsLoadedThenAfterEachChange(TSyntaxEditor &editor, const Steps &steps)
{
    steps("as loaded");
    editor.SetSelection(1, 1);
    editor.SetSelText(u"\t\u4e00");
    steps("after an edit");
    editor.SetTabDefault(8);
    steps("with other tab stops");
    editor.SetTabColumns(QStringLiteral("3 11"));
    steps("with tab columns");
}

// The steps of Find Next (the caret to the old hit's end, to the new hit's
// start, then its end) scroll three times a hit but look each row up once and
// work the view out twice, and leave the view the same text with its TABs spelt
// out in blanks has, and a control that never scrolled before: rows with
// a TAB at the start, in the middle, many TABs, wide characters, none, and a
// line cut into rows with a hit across the cut; after an edit and a change of
// the tab stops too.
TEST(SyntaxEditorCaret, SearchStepsAlongARowLookItUpOnce)
{
    const QString piece = QStringLiteral("<span class=\"w\">words</span> ");
    QString plain;
    while (plain.size() < 600)
        plain += piece;
    // Hits right after a TAB and at the row's end.
    QString tabbed;
    for (int i = 0; i < 40; ++i)
        tabbed += QStringLiteral("\tclass\tcell");
    tabbed += QStringLiteral("\tclass");
    QString cut = plain;
    while (cut.size() < 2045)
        cut += u'x';
    cut += QStringLiteral("class") + plain;
    const QString rows[] = {
        u'\t' + plain,
        plain.left(300) + u'\t' + plain.mid(300),
        tabbed,
        QString::fromUtf16(u"\u4e2d\u6587 ") + plain + QString::fromUtf16(u" \uff21"),
        u' ' + plain,
        cut,
    };
    QString text;
    for (const QString &row : rows)
        text += row + u'\r';
    const QString word = QStringLiteral("class");
    TSyntaxEditor editor, spelt;
    Prepare(editor, QStringLiteral("DejaVu Sans Mono"), text, 300, 170);
    Prepare(spelt, QStringLiteral("DejaVu Sans Mono"), QString(), 300, 170);
    const auto hitsOf = [&](const QString &in) {
        QList<qint64> found;
        for (qsizetype at = in.indexOf(word); at >= 0; at = in.indexOf(word, at + 1))
            found << at;
        return found;
    };
    const auto run = [&](const char *step) {
        SCOPED_TRACE(step);
        // Every TAB as the blanks it stands for, from a walk along its row.
        QString blanks;
        qint64 rowStart = 0;
        for (int row = 0; row < editor.Store().RowCount(); ++row) {
            const TDisplayRowRef ref = TDisplayRowRef::FromStore(editor.Store(), row);
            for (int i = 0; i < ref.Text.size(); ++i) {
                if (ref.Text[i] != u'\t') {
                    blanks += ref.Text[i];
                    continue;
                }
                const int from = TDisplayMetrics::CharToColumn(i, &ref, editor.Settings());
                blanks += QString(TDisplayMetrics::CharToColumn(i + 1, &ref, editor.Settings()) - from, u' ');
            }
            rowStart += ref.Text.size();
        }
        ASSERT_EQ(rowStart, editor.Core().Text().size());
        spelt.SetTextMessage(&blanks);
        ASSERT_EQ(spelt.Store().RowCount(), editor.Store().RowCount());
        const QList<qint64> found = hitsOf(editor.Core().Text()), spelled = hitsOf(blanks);
        ASSERT_EQ(found.size(), spelled.size());
        ASSERT_GT(found.size(), 100);
        for (auto *e : {&editor, &spelt}) {
            e->SetTopRow(0);
            e->SetLeftColumn(0);
            e->SetSelection(0, 0);
        }
        const quint64 lookups = editor.CaretRowLookups(), worked = editor.CaretScrollsWorked();
        for (qsizetype k = 0; k < found.size(); ++k) {
            if (k % 9 == 4) {
                // The user scrolled sideways before the next step.
                for (auto *e : {&editor, &spelt})
                    e->SetLeftColumn(int(k * 13 % 40));
            }
            const int top = editor.TopRow(), left = editor.LeftColumn();
            const qint64 end = spelt.SelEnd();
            for (auto [e, hit] : {std::pair{&editor, found[k]}, std::pair{&spelt, spelled[k]}}) {
                e->SetSelStart(e->SelEnd());
                e->SetSelStart(hit);
                e->SetSelLength(word.size());
            }
            ASSERT_EQ(editor.TopRow(), spelt.TopRow()) << "hit " << k;
            ASSERT_EQ(editor.LeftColumn(), spelt.LeftColumn()) << "hit " << k;
            if (k % 5 != 2 && k % 9 != 4)
                continue;
            // A control that has not scrolled before works every step out.
            TSyntaxEditor fresh;
            Prepare(fresh, QStringLiteral("DejaVu Sans Mono"), blanks, 300, 170);
            fresh.SetTopRow(top);
            fresh.SetLeftColumn(left);
            fresh.SetSelection(end, end);
            fresh.SetSelStart(spelled[k]);
            fresh.SetSelLength(word.size());
            ASSERT_EQ(editor.TopRow(), fresh.TopRow()) << "hit " << k;
            ASSERT_EQ(editor.LeftColumn(), fresh.LeftColumn()) << "hit " << k;
        }
        // The rows with hits, and the first: once each.
        EXPECT_LE(editor.CaretRowLookups() - lookups, quint64(std::size(rows) + 2));
        // The caret back at the old hit's end leaves the view as it stands, but
        // after the user scrolled.
        EXPECT_LE(editor.CaretScrollsWorked() - worked, quint64(2 * found.size() + found.size() / 9 + 3));
    };
    AsLoadedThenAfterEachChange(editor, run);
}

// Find Next along rows that expand (a TAB at the start, one in the middle, wide
// characters) scrolls to each hit and measures it without expanding a row: the
// x of every hit is what a walk from the row's start gives, after an edit of
// the row and a change of the tab stops too.
TEST(SyntaxEditorCaret, HitsAlongExpandingRowsAreMeasuredWithoutExpandingThem)
{
    const QString piece = QStringLiteral("<span class=\"w\">words</span> ");
    QString plain;
    while (plain.size() < 600)
        plain += piece;
    const QString rows[] = {
        u'\t' + plain,
        plain.left(300) + u'\t' + plain.mid(300),
        QString::fromUtf16(u"\u4e2d\u6587 ") + plain + QString::fromUtf16(u" \uff21"),
        plain,
    };
    QString text;
    for (const QString &row : rows)
        text += row + u'\r';
    TSyntaxEditor editor;
    Prepare(editor, QStringLiteral("DejaVu Sans Mono"), text, 300, 170);
    const int cell = editor.CharWidth();
    // Where a hit's end stands: from the row's start, in the view's columns.
    const auto expected = [&](qint64 offset) {
        const TRowPos pos = editor.Store().LocateOffset(offset);
        const TDisplayRowRef ref = TDisplayRowRef::FromStore(editor.Store(), pos.Row);
        const int column = TDisplayMetrics::CharToColumn(int(offset - pos.Start), &ref, editor.Settings());
        // Left of the view's first column there is no x.
        return column < editor.LeftColumn() ? -1 : editor.TextLeft() + (column - editor.LeftColumn()) * cell;
    };
    const auto findAll = [&](const char *step) {
        SCOPED_TRACE(step);
        editor.SetSelection(0, 0);
        const quint64 expansions = editor.Metrics().Expansions;
        int hits = 0;
        for (int found; (found = editor.DoSearch(sfSilent, QStringLiteral("class"))) >= 0;) {
            ++hits;
            // Selected as the find window selects a hit, its end scrolled into view.
            editor.SetSelection(found, found + 5);
            const qint64 caret = editor.Core().SelCaret();
            ASSERT_EQ(caret, found + 5);
            const int x = editor.OffsetToPoint(caret).x();
            ASSERT_EQ(x, expected(caret)) << "hit " << hits;
            ASSERT_GE(x, editor.TextLeft()) << "hit " << hits;
            ASSERT_LT(x, editor.viewport()->width()) << "hit " << hits;
            // Measured again from the hit's start, then its end: the walk goes back and on.
            ASSERT_EQ(editor.OffsetToPoint(caret - 5).x(), expected(caret - 5)) << "hit " << hits;
            ASSERT_EQ(editor.OffsetToPoint(caret).x(), x) << "hit " << hits;
            // The next search starts after the hit.
            editor.SetSelection(caret, caret);
        }
        EXPECT_EQ(hits, int(editor.Core().Text().count(QStringLiteral("class"))));
        EXPECT_EQ(editor.Metrics().Expansions, expansions);
    };
    // The walks of the hits before must not hold once the row or the stops change.
    AsLoadedThenAfterEachChange(editor, findAll);
}
