#include "editor/control/line_renderer.h"
#include "editor/control/syntax_editor.h"

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

const QColor White(255, 255, 255);
const QColor Black(0, 0, 0);
const QColor Silver(192, 192, 192);
const QColor SelFore(255, 0, 0);
const QColor SelBack(0, 160, 0);

// A shown control without focus, black on white, rendered into an image.
class TPaintedEditor {
public:
    explicit TPaintedEditor(const QString &text)
    {
        Editor.resize(520, 260);
        Editor.show();
        QApplication::processEvents();
        Editor.setFocusPolicy(Qt::NoFocus);
        Editor.clearFocus();
        Editor.Setdef_TextColor(0);
        Editor.Setdef_BackColor(orv::RGBColor(255, 255, 255));
        Editor.SetSelTextColor(orv::QColorToColor(SelFore));
        Editor.SetSelTextBack(orv::QColorToColor(SelBack));
        Editor.SetMarginColor(orv::RGBColor(255, 255, 255));
        Editor.SetGutterColor(orv::RGBColor(200, 210, 220));
        SetText(text);
    }

    void SetText(const QString &text)
    {
        const QString stored = QString(text).replace(u'\n', u'\r');
        Editor.SetTextMessage(&stored);
        Editor.SetSelection(0, 0);
    }

    QImage Render()
    {
        QImage image(Editor.viewport()->size(), QImage::Format_RGB32);
        image.fill(QColor(255, 0, 255));
        Editor.viewport()->render(&image);
        return image;
    }

    int Top(int row) const { return (row - Editor.TopRow()) * Editor.LineHeight(); }
    int X(int column, int row = 0) { return Editor.ColumnToX(column, row); }

    // Whether some pixel of the rectangle satisfies the test.
    static bool Any(const QImage &image, QRect rect, const std::function<bool(QColor)> &test)
    {
        rect &= image.rect();
        for (int y = rect.top(); y <= rect.bottom(); ++y)
            for (int x = rect.left(); x <= rect.right(); ++x)
                if (test(image.pixelColor(x, y)))
                    return true;
        return false;
    }
    static bool All(const QImage &image, QRect rect, const std::function<bool(QColor)> &test)
    {
        return !Any(image, rect, [&](QColor c) { return !test(c); });
    }
    // The cell of display columns from .. to on a row.
    QRect Cells(int from, int to, int row = 0)
    {
        return QRect(QPoint(X(from, row), Top(row)), QPoint(X(to, row) - 1, Top(row) + Editor.LineHeight() - 1));
    }

    TSyntaxEditor Editor;
};

bool is(QColor c, QColor want) { return c.rgb() == want.rgb(); }

} // namespace

TEST(SyntaxEditorPaint, SelectionColoursFollowFocusAndHideSelection)
{
    struct Case {
        const char *name;
        bool hideSelection;
        qint64 anchor, caret;
        bool painted;         // the selected cells show the selection colours
        bool restOfRowPainted; // the row's right edge is in the selection background
    };
    const Case cases[] = {
        {"shown while HideSelection is off", false, 1, 3, true, false},
        {"hidden without focus", true, 1, 3, false, false},
        {"ends at the row's end, its CR not selected", false, 1, 6, true, false},
        {"includes the CR: the row is selected to the right edge", false, 1, 7, true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TPaintedEditor p(QStringLiteral("abcdef\nxyz"));
        ASSERT_FALSE(p.Editor.hasFocus());
        p.Editor.HideSelection = c.hideSelection;
        p.Editor.SetSelection(c.anchor, c.caret);
        const QImage image = p.Render();

        const QRect selected = p.Cells(1, int(c.caret > 6 ? 6 : c.caret));
        const auto selBackOrFore = [](QColor px) { return is(px, SelBack) || is(px, SelFore); };
        if (c.painted) {
            // Antialiased text blends the two selection colours, never the plain ones.
            EXPECT_FALSE(TPaintedEditor::Any(image, selected, [](QColor px) { return is(px, White) || is(px, Black); }));
            EXPECT_TRUE(TPaintedEditor::Any(image, selected, [](QColor px) { return is(px, SelBack); }));
            EXPECT_TRUE(TPaintedEditor::Any(image, selected, [](QColor px) { return is(px, SelFore); }));
        } else {
            EXPECT_FALSE(TPaintedEditor::Any(image, image.rect(), [](QColor px) { return is(px, SelBack); }));
        }
        // The unselected first character keeps the plain colours.
        EXPECT_FALSE(TPaintedEditor::Any(image, p.Cells(0, 1), selBackOrFore));
        const QPoint edge(image.width() - 3, p.Top(0) + 2);
        EXPECT_EQ(is(image.pixelColor(edge), SelBack), c.restOfRowPainted);
        // The second row is never selected.
        EXPECT_FALSE(TPaintedEditor::Any(image, p.Cells(0, 3, 1), selBackOrFore));
    }
}

TEST(SyntaxEditorPaint, RightMarginLineIsSilverOnlyInsideTheView)
{
    struct Case {
        int rightMargin;
        int leftColumn;
        bool drawn;
    };
    const Case cases[] = {
        {10, 0, true},
        {10, 3, true},
        {10, 10, false},  // at the left edge: 0 columns from it
        {10, 12, false},  // scrolled past
        {2000, 0, false}, // beyond the visible columns
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "margin " << c.rightMargin << " left " << c.leftColumn);
        TPaintedEditor p(QStringLiteral("a\nb"));
        p.Editor.SetOptions(p.Editor.Options() | smoShowRMargin);
        p.Editor.SetRightMargin(c.rightMargin);
        p.Editor.SetLeftColumn(c.leftColumn);
        const QImage image = p.Render();
        const int x = p.Editor.TextLeft() + (c.rightMargin - c.leftColumn) * p.Editor.CharWidth();
        const int y = p.Top(3) + 1; // a row past the text
        if (c.drawn) {
            ASSERT_LT(x, image.width());
            EXPECT_TRUE(is(image.pixelColor(x, y), Silver));
            EXPECT_TRUE(is(image.pixelColor(x, p.Top(0) + 1), Silver));
            EXPECT_TRUE(is(image.pixelColor(x + 1, y), White));
        } else {
            // Rows past the text: antialiased glyphs may hold silver pixels of their own.
            const QRect textArea(p.Editor.TextLeft(), p.Top(2), image.width() - p.Editor.TextLeft(),
                                 image.height() - p.Top(2));
            EXPECT_FALSE(TPaintedEditor::Any(image, textArea, [](QColor px) { return is(px, Silver); }));
        }
    }
    TPaintedEditor p(QStringLiteral("a"));
    p.Editor.SetOptions(p.Editor.Options() & ~quint32(smoShowRMargin));
    const QImage image = p.Render();
    EXPECT_FALSE(TPaintedEditor::Any(image, QRect(0, p.Top(2), image.width(), image.height() - p.Top(2)),
                                     [](QColor px) { return is(px, Silver); }));
}

TEST(SyntaxEditorPaint, GutterHasItsWidthAndLineNumbersOnLineStarts)
{
    const QColor gutter(200, 210, 220);
    struct Case {
        const char *name;
        bool showGutter;
        bool lineNumbers;
    };
    const Case cases[] = {
        {"gutter with numbers", true, true},
        {"gutter without numbers", true, false},
        {"no gutter", false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TPaintedEditor p(QStringLiteral("one\ntwo\nthree"));
        quint32 options = p.Editor.Options() & ~quint32(smoShowGutter | smoLineNumbers);
        if (c.showGutter)
            options |= smoShowGutter;
        if (c.lineNumbers)
            options |= smoLineNumbers;
        p.Editor.SetOptions(options);
        const QImage image = p.Render();
        const int width = p.Editor.Gutter();
        const int lh = p.Editor.LineHeight();
        ASSERT_EQ(width, 34);
        if (!c.showGutter) {
            EXPECT_EQ(p.Editor.TextLeft(), p.Editor.Margin());
            EXPECT_FALSE(TPaintedEditor::Any(image, image.rect(), [&](QColor px) { return is(px, gutter); }));
            continue;
        }
        EXPECT_EQ(p.Editor.TextLeft(), width + p.Editor.Margin());
        // The gutter's own colour up to its white line at width - 2; the margin after it.
        for (int row = 0; row < 5; ++row) {
            EXPECT_TRUE(is(image.pixelColor(0, p.Top(row)), gutter));
            EXPECT_TRUE(is(image.pixelColor(width - 2, p.Top(row) + lh / 2), White));
            EXPECT_TRUE(is(image.pixelColor(width - 1, p.Top(row)), gutter));
            EXPECT_TRUE(is(image.pixelColor(width, p.Top(row)), White));
        }
        for (int row = 0; row < 5; ++row) {
            const QRect numberArea(2, p.Top(row), width - 6, lh);
            const bool ink = TPaintedEditor::Any(image, numberArea, [&](QColor px) { return !is(px, gutter); });
            EXPECT_EQ(ink, c.lineNumbers && row < 3) << "row " << row;
        }
    }
}

TEST(SyntaxEditorPaint, GutterGlyphIsTheHighestMarkAndPastTheStripDrawsNothing)
{
    const QColor gutter(200, 210, 220);
    ASSERT_GE(GutterGlyphCount(), 12);
    EXPECT_TRUE(GutterGlyph(GutterGlyphCount()).isNull());
    EXPECT_TRUE(GutterGlyph(-1).isNull());

    constexpr int Wrapped = -2;
    struct Case {
        quint16 bits;
        bool showWrapGlyph;
        int glyph; // strip image expected at x = 1; Wrapped; -1: nothing but the gutter
    };
    const Case cases[] = {
        {1u << 3 | 1u << 5, false, 5},
        {1u << 0, false, 0},
        {1u << 9, false, 9},
        {1u << 14, false, -1}, // past the strip
        {bbContinuation, true, Wrapped},
        {bbContinuation | 1u << 2, false, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "bits " << c.bits);
        TPaintedEditor p(QStringLiteral("one\ntwo"));
        quint32 options = p.Editor.Options() | smoShowGutter | smoLineNumbers;
        options = c.showWrapGlyph ? options | smoShowWrapGlyph : options & ~quint32(smoShowWrapGlyph);
        p.Editor.SetOptions(options);
        p.Editor.Store().SetRowBookmarkBits(0, c.bits);
        const QImage image = p.Render();
        const int lh = p.Editor.LineHeight();
        if (c.glyph == -1) {
            // Neither a glyph nor the line number: the row carries mark bits.
            EXPECT_TRUE(TPaintedEditor::All(image, QRect(0, p.Top(0), p.Editor.Gutter() - 2, lh),
                                            [&](QColor px) { return is(px, gutter); }));
            continue;
        }
        const QImage glyph = c.glyph == Wrapped ? WrappedRowGlyph() : GutterGlyph(c.glyph);
        const int gy = lh > glyph.height() ? (lh - glyph.height()) / 2 : 0;
        int compared = 0;
        for (int y = 0; y < glyph.height() && gy + y < lh; ++y) {
            for (int x = 0; x < glyph.width(); ++x) {
                const QColor want = glyph.pixelColor(x, y);
                if (want.alpha() != 255)
                    continue;
                EXPECT_EQ(image.pixelColor(1 + x, p.Top(0) + gy + y).rgb(), want.rgb()) << x << "," << y;
                ++compared;
            }
        }
        EXPECT_GT(compared, c.glyph == Wrapped ? 10 : 20);
    }
}

TEST(SyntaxEditorPaint, StyleColoursReachTheirCharacters)
{
    const QColor blue(0, 0, 230);
    const QColor yellow(250, 250, 0);
    struct Case {
        const char *name;
        bool highlight;
        bool enabled;
        bool styledFore;    // the styled characters show blue
        bool styledBack;    // on yellow
        bool silverBack;    // a disabled control's text background
    };
    const Case cases[] = {
        {"highlighted", true, true, true, true, false},
        {"highlighting off: style 0 everywhere", false, true, false, false, false},
        {"disabled: silver background, colours kept", true, false, true, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TPaintedEditor p(QStringLiteral("abcdef\nxyz"));
        TSM_Settings &settings = p.Editor.Settings();
        TStyleRecord style;
        style.Foreground = orv::QColorToColor(blue);
        style.Background = orv::QColorToColor(yellow);
        style.Defined = 1;
        settings.SetStyle(1, style);
        settings.SetTokenStyle(7, 1);
        quint32 options = p.Editor.Options() | smoSyntaxHighlight;
        if (!c.highlight)
            options &= ~quint32(smoSyntaxHighlight);
        p.Editor.SetOptions(options);
        p.Editor.setEnabled(c.enabled);
        const quint8 bytes[] = {7, 7, 7, 0, 0, 0, 0};
        p.Editor.Store().SetRowStyles(0, bytes);
        const QImage image = p.Render();

        const QRect styled = p.Cells(0, 3);
        const QRect plain = p.Cells(3, 6);
        const auto fore = [&](QColor px) { return is(px, blue); };
        const auto back = [&](QColor px) { return is(px, yellow); };
        EXPECT_EQ(TPaintedEditor::Any(image, styled, fore), c.styledFore);
        EXPECT_EQ(TPaintedEditor::Any(image, styled, back), c.styledBack);
        // The background at the cells' top edge, above the glyphs' ink.
        EXPECT_EQ(is(image.pixelColor(styled.topLeft()), Silver), c.silverBack);
        EXPECT_EQ(is(image.pixelColor(plain.topLeft()), Silver), c.silverBack);
        EXPECT_FALSE(TPaintedEditor::Any(image, plain, fore));
        EXPECT_FALSE(TPaintedEditor::Any(image, plain, back));
        EXPECT_EQ(TPaintedEditor::Any(image, plain, [](QColor px) { return is(px, White); }), !c.silverBack);
        // Some ink in the plain cells either way.
        EXPECT_TRUE(TPaintedEditor::Any(image, plain, [](QColor px) { return px.lightness() < 100; }));
    }
}

TEST(SyntaxEditorPaint, PaintClearsRowFlagsAndOffersRowsToOnDrawLine)
{
    TPaintedEditor p(QStringLiteral("abc\ndef\nghi"));
    TTextStore &store = p.Editor.Store();
    for (int row = 0; row < store.RowCount(); ++row)
        store.SetRowFlags(row, store.RowFlags(row) | rfRepaint | rfRescan | rfScanPending);
    std::vector<qint32> offsets;
    p.Editor.OnDrawLine = [&](TCustomSyntaxEditor &, void *data) {
        auto *line = static_cast<pLineDrawData>(data);
        offsets.push_back(line->RowOffset);
        EXPECT_EQ(line->Kind, 1);
        EXPECT_EQ(line->Columns, 4); // three characters and the row's end
        // The handler draws the middle row itself.
        if (line->RowOffset == 4) {
            line->DC->fillRect(QRect(line->Left, line->Top, line->Right - line->Left, line->Bottom - line->Top),
                               QColor(0, 255, 255));
            line->Handled = 1;
        }
        return 0;
    };
    const QImage image = p.Render();
    EXPECT_EQ(offsets, (std::vector<qint32>{0, 4, 8}));
    for (int row = 0; row < store.RowCount(); ++row)
        EXPECT_EQ(store.RowFlags(row) & (rfRepaint | rfRescan | rfScanPending), 0) << row;
    EXPECT_TRUE(TPaintedEditor::All(image, p.Cells(0, 3, 1), [](QColor px) { return is(px, QColor(0, 255, 255)); }));
    EXPECT_TRUE(TPaintedEditor::Any(image, p.Cells(0, 3, 2), [](QColor px) { return px.lightness() < 100; }));
}

// A selection moved down the view repaints the rows it left and the rows it
// reached, not those between; one grown or shrunk, the rows that changed.
TEST(SyntaxEditorPaint, MovedSelectionMarksOnlyTheRowsItLeftAndReached)
{
    TPaintedEditor p(QStringLiteral("row 0\nrow 1\nrow 2\nrow 3\nrow 4\nrow 5\nrow 6\nrow 7\nrow 8\nrow 9"));
    TTextStore &store = p.Editor.Store();
    ASSERT_GE(p.Editor.viewport()->height() / p.Editor.LineHeight(), 10);
    const auto marked = [&] {
        std::vector<int> rows;
        for (int row = 0; row < store.RowCount(); ++row)
            if (store.RowFlags(row) & rfRepaint)
                rows.push_back(row);
        return rows;
    };
    struct Case {
        qint64 from, to;
        std::vector<int> rows;
    };
    // Rows are six characters each, with their CR.
    const Case cases[] = {
        {6, 9, {0, 1}},            // from the caret at 0: its row and the new one
        {48, 51, {1, 8}},          // apart, down the view
        {14, 17, {2, 8}},          // apart, up the view
        {14, 40, {2, 3, 4, 5, 6}}, // grown: its start's row, and from its old end to the new one
        {32, 40, {2, 3, 4, 5, 6}}, // shrunk from the start, and the row of its end
    };
    p.Render();
    for (const Case &c : cases) {
        ASSERT_TRUE(marked().empty());
        p.Editor.SetSelection(c.from, c.to);
        EXPECT_EQ(marked(), c.rows) << c.from << " " << c.to;
        p.Render();
    }
}

TEST(SyntaxEditorPaint, SpellingMarksAreRedZigzagsUnderTheirCharacters)
{
    TPaintedEditor p(QStringLiteral("wrng word\nnext"));
    auto marks = std::make_unique<TLineMarks>();
    marks->AddMark(0, 4, 0);
    p.Editor.Store().SetRowMarks(0, std::move(marks));
    const QImage image = p.Render();
    const int lh = p.Editor.LineHeight();
    const auto red = [](QColor px) { return is(px, QColor(255, 0, 0)); };
    EXPECT_TRUE(TPaintedEditor::Any(image, QRect(QPoint(p.X(0), p.Top(0) + lh - 3), QPoint(p.X(4) - 1, p.Top(0) + lh - 1)), red));
    EXPECT_FALSE(TPaintedEditor::Any(image, p.Cells(5, 9), red));
    EXPECT_FALSE(TPaintedEditor::Any(image, p.Cells(0, 4, 1), red));
}

TEST(SyntaxEditorPaint, WavyLineStepsAlongTheBottomAndStopsAtTheView)
{
    QImage image(60, 10, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        DrawWavyLine(painter, QRect(QPoint(0, 0), QPoint(40, 8)), 30);
        DrawWavyLine(painter, QRect(QPoint(-2, 0), QPoint(40, 4)), 30); // starts left of the view: nothing
    }
    const auto red = [](QColor px) { return is(px, QColor(255, 0, 0)); };
    EXPECT_TRUE(red(image.pixelColor(0, 8)));
    EXPECT_TRUE(red(image.pixelColor(3, 6)));
    EXPECT_TRUE(red(image.pixelColor(6, 8)));
    EXPECT_FALSE(TPaintedEditor::Any(image, QRect(31, 0, 29, 10), red));
    EXPECT_FALSE(TPaintedEditor::Any(image, QRect(0, 0, 60, 5), red));
}

namespace {

// A painted control in the fixed-pitch font of the tests; wide characters come
// from the CJK fallback font the test command installs.
struct TMonoEditor : TPaintedEditor {
    explicit TMonoEditor(const QString &text) : TPaintedEditor(QString())
    {
        QFont font(QStringLiteral("DejaVu Sans Mono"));
        font.setPointSize(10);
        Editor.SetEditorFont(font);
        Editor.HideSelection = false;
        SetText(text);
    }
    // The display column of a character of the first row.
    int Column(int index)
    {
        const TDisplayRowRef ref = TDisplayRowRef::FromStore(Editor.Store(), 0);
        return TDisplayMetrics::CharToColumn(index, &ref, Editor.Settings());
    }
};

bool dark(QColor c)
{
    return qGray(c.rgb()) < 128;
}

} // namespace

// A wide character takes two columns: it is drawn centred in its two cells and
// clipped to them, so the text after it shows whole at the x the caret uses, as
// the same text alone does; clicks and the selection follow the columns.
TEST(SyntaxEditorPaint, WideCharactersTakeTwoColumnsAndLeaveTheTextAfterThemWhole)
{
    const struct {
        const char *Name;
        QString Wide;
        std::vector<int> Columns; // the first column of each character, then the end
        bool Dark;                // each character shows pixels of its own
    } cases[] = {
        {"ten ideographs", QString::fromUtf16(u"\u4e00\u4e8c\u4e09\u56db\u4e94\u516d\u4e03\u516b\u4e5d\u5341"),
         {0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20}, true},
        {"fullwidth letters and kana", QString::fromUtf16(u"\uff21\uff22\u3042\u30a2"), {0, 2, 4, 6, 8}, true},
        {"narrow and wide mixed", QString::fromUtf16(u"a\u4e2db\u6587"), {0, 1, 3, 4, 6}, false},
        {"after a TAB", QString::fromUtf16(u"\t\u4e2d\u6587"), {0, 4, 6, 8}, false},
        // A pair is two characters of one column each: two columns in all.
        {"pairs outside the BMP", QString::fromUtf16(u"\U00020000\U00020001"), {0, 1, 2, 3, 4}, false},
    };
    const QString tail = QStringLiteral("Zq|xW");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        TMonoEditor wide(c.Wide + tail);
        TMonoEditor alone(tail);
        const int cell = wide.Editor.CharWidth();
        ASSERT_GT(cell, 0);
        const int left = wide.Editor.TextLeft();
        const int end = c.Columns.back();
        const qint64 n = c.Wide.size();
        ASSERT_EQ(qsizetype(c.Columns.size()), n + 1);

        // Columns, x and the caret.
        for (qint64 i = 0; i <= n; ++i) {
            EXPECT_EQ(wide.Column(int(i)), c.Columns[size_t(i)]) << "character " << i;
            EXPECT_EQ(wide.Editor.OffsetToPoint(i).x(), left + c.Columns[size_t(i)] * cell) << "character " << i;
        }
        EXPECT_EQ(wide.X(end), left + end * cell);

        // The text after them has the pixels of the same text alone.
        const QImage image = wide.Render();
        const QImage reference = alone.Render();
        const int width = int(tail.size()) * cell;
        int unlike = 0;
        for (int y = 0; y < wide.Editor.LineHeight(); ++y)
            for (int dx = 0; dx < width; ++dx)
                unlike += image.pixel(left + end * cell + dx, y) != reference.pixel(left + dx, y);
        EXPECT_EQ(unlike, 0) << "pixels of the text after the wide characters";
        // Nothing of theirs lies left of the text or in a cell of another character.
        if (c.Dark) {
            for (qint64 i = 0; i < n; ++i) {
                const QRect cells(left + c.Columns[size_t(i)] * cell, 0, 2 * cell, wide.Editor.LineHeight());
                EXPECT_TRUE(TPaintedEditor::Any(image, cells, dark)) << "character " << i << " is drawn";
            }
        }

        // A click in a character's left half lands before it, in its right half
        // after it; a surrogate pair is one character.
        for (qint64 i = 0; i < n;) {
            const qint64 after = c.Wide[i].isHighSurrogate() ? i + 2 : i + 1;
            if (c.Wide[i] == u'\t') {
                i = after;
                continue;
            }
            const int from = left + c.Columns[size_t(i)] * cell;
            const int to = left + c.Columns[size_t(after)] * cell;
            const int y = wide.Editor.LineHeight() / 2;
            EXPECT_EQ(wide.Editor.PointToOffset(QPoint(from + 1, y)), i) << "character " << i;
            EXPECT_EQ(wide.Editor.PointToOffset(QPoint((from + to) / 2 - 1, y)), i) << "character " << i;
            EXPECT_EQ(wide.Editor.PointToOffset(QPoint((from + to) / 2 + 1, y)), after) << "character " << i;
            EXPECT_EQ(wide.Editor.PointToOffset(QPoint(to - 1, y)), after) << "character " << i;
            i = after;
        }

        // The selection of the second and third characters fills their columns.
        wide.Editor.SetSelection(1, 3);
        const QImage selected = wide.Render();
        const int selFrom = left + wide.Column(1) * cell;
        const int selTo = left + wide.Column(3) * cell;
        const int y = wide.Editor.LineHeight() / 2;
        EXPECT_TRUE(is(selected.pixelColor(selFrom + 1, 1), SelBack) || is(selected.pixelColor(selFrom + 1, 1), SelFore));
        EXPECT_FALSE(TPaintedEditor::Any(selected, QRect(left, y, selFrom - left, 1), [](QColor px) { return is(px, SelBack); }));
        EXPECT_FALSE(TPaintedEditor::Any(selected, QRect(selTo, 0, cell, wide.Editor.LineHeight()),
                                         [](QColor px) { return is(px, SelBack); }));
        EXPECT_TRUE(is(selected.pixelColor(selTo - 1, 1), SelBack) || is(selected.pixelColor(selTo - 1, 1), SelFore));
    }
}

// Typed at the end of a row of wide characters, a character stands after the
// last of them, where the caret stood, and the row's text is whole.
TEST(SyntaxEditorPaint, TypingAfterWideCharactersDrawsWhereTheCaretStood)
{
    const QString ten = QString::fromUtf16(u"\u4e00\u4e8c\u4e09\u56db\u4e94\u516d\u4e03\u516b\u4e5d\u5341");
    TMonoEditor p(ten + QStringLiteral("\nnext"));
    p.Editor.SetSelection(10, 10);
    const int caretX = p.Editor.OffsetToPoint(10).x();
    p.Editor.SetSelText(u"Z");
    EXPECT_EQ(p.Editor.Core().Text(), ten + QStringLiteral("Z\rnext"));
    const int cell = p.Editor.CharWidth();
    EXPECT_EQ(caretX, p.Editor.TextLeft() + 20 * cell);
    EXPECT_EQ(p.Editor.OffsetToPoint(11).x(), caretX + cell);
    p.Editor.SetSelection(0, 0);
    const QImage image = p.Render();
    TMonoEditor alone(QStringLiteral("Z"));
    const QImage reference = alone.Render();
    int unlike = 0;
    for (int y = 0; y < p.Editor.LineHeight(); ++y)
        for (int dx = 0; dx < cell; ++dx)
            unlike += image.pixel(caretX + dx, y) != reference.pixel(alone.Editor.TextLeft() + dx, y);
    EXPECT_EQ(unlike, 0);
}
