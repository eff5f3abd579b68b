/*
 * Checks how a row of text becomes columns on the screen and how columns lead back to characters.
 * Apply and Row build raw settings and a row, ExpandDisplayRow fills the display text, styles,
 * maps and selection bounds from them, and ExpectConsistent holds the maps against the static
 * CharToColumn and ColumnToChar, which walk the row without those buffers. Rows taken from a
 * TTextStore go the same way. The last tests cover the checked tab properties, the measuring of a
 * font for screen and page, and the fonts and glyphs made from the settings.
 */
#include "editor/control/display_metrics.h"

#include "editor/text/char_width.h"
#include "editor/text/row_blocks.h"
#include "editor/scheme/scheme_settings.h"
#include "editor/text/syntax_editor_error.h"
#include "editor/text/text_store.h"

#include <QFontMetrics>
#include <QImage>

#include <gtest/gtest.h>

#include <vector>

namespace {

// Tab settings as a case gives them: the text form, or raw stored columns.
struct TabSetup {
    // Spacing of the stops that follow the stored columns.
    qint32 Default = 4;
    // Zero-based columns, one less than in the text form: 4 here is "5" there.
    std::vector<qint32> Stored;
};

// Goes round the checks of SetTabDefault and SetTabColumns, so a case can hold 0, negative or huge
// values that those would refuse.
void Apply(TSM_Settings &settings, const TabSetup &tabs)
{
    settings.TabDefault = tabs.Default; // raw, as a stream may hold it
    // Slots beyond the case's columns get -1, the mark of an unused one, so the settings hold no
    // stop the case did not give.
    for (int i = 0; i < TSM_Settings::TabColumnCount; ++i)
        settings.SetTabColumn(i, size_t(i) < tabs.Stored.size() ? tabs.Stored[size_t(i)] : -1);
}

// The flags for TABs and wide characters are worked out from the text, so they cannot contradict
// it; whether a row follows is the case's to say, as the text alone does not tell.
TDisplayRowRef Row(const QString &text, const quint8 *styles = nullptr, bool follows = false)
{
    TDisplayRowRef row;
    row.Text = text;
    row.Styles = styles;
    row.HasTab = text.contains(u'\t');
    row.HasWide = HasWideChar(text);
    row.RowFollows = follows;
    return row;
}

// The length is passed because DisplayText may point into the row's own storage, where the row's
// end need not be marked by a zero.
QString Shown(const TDisplayMetrics &m)
{
    return QString::fromUtf16(m.DisplayText, m.DisplayLength);
}

// Both maps agree with the expansion and with CharToColumn / ColumnToChar.
void ExpectConsistent(const TDisplayMetrics &m, const TDisplayRowRef &row, const TSM_Settings &s,
                      const char *what)
{
    // An ASSERT that fails in here leaves this helper but not the calling test, which goes on with
    // its next case; what tells the cases apart.
    const int length = int(row.Text.size());
    // Strictly less, since both maps are also read at the index one past the last character or
    // column.
    ASSERT_LT(m.DisplayLength, m.DisplayCapacity()) << what;
    ASSERT_LT(length, m.DisplayCapacity()) << what;
    EXPECT_EQ(m.CharToColumnMap[length], m.DisplayLength) << what;
    EXPECT_EQ(m.ColumnToCharMap[m.DisplayLength], length) << what;
    // For "a\tb" with stops every 4, the characters map to columns 0, 1 and 4 and the end to 5;
    // columns 1, 2 and 3 all lead back to character 1.
    for (int j = 0; j < length; ++j) {
        const int c = m.CharToColumnMap[j];
        ASSERT_EQ(m.ColumnToCharMap[c], j) << what << " char " << j;
        const int next = m.CharToColumnMap[j + 1];
        // A character takes at least one column. Two on the same column could not both be found
        // again from it.
        ASSERT_GT(next, c) << what << " char " << j;
        for (int x = c; x < next; ++x)
            ASSERT_EQ(m.ColumnToCharMap[x], j) << what << " column " << x;
        ASSERT_EQ(TDisplayMetrics::CharToColumn(j, &row, s), c) << what << " char " << j;
    }
}

TEST(DisplayMetrics, TabsExpandToTheirStops)
{
    struct Case {
        const char *what;
        TabSetup tabs;
        QString text;
        QString shown;
    };
    // In "columns 5 9 then default" three TABs stop at 4, 8 and 12, the last from the default
    // spacing. Ten characters lie past both stored columns, so their TAB also runs to 12 and shows
    // as two blanks.
    const Case cases[] = {
        {"default 4 at 0", {}, "\tx", "    x"},
        {"default 4 at 3", {}, "abc\tx", "abc x"},
        {"default 4 at 4", {}, "abcd\tx", "abcd    x"},
        {"default 3", {3, {}}, "a\t\tb", "a     b"},
        {"columns 5 9 then default", {4, {4, 8}}, "\t\t\tx", "            x"},
        {"column reached exactly", {4, {4, 8}}, "abcd\tx", "abcd    x"},
        {"past every column", {4, {4, 8}}, "abcdefghij\tx", "abcdefghij  x"},
        // Settings read from a stream are not checked by the property.
        {"default 0 counts as 1", {0, {}}, "a\t\tb", "a  b"},
        {"negative default counts as 1", {-7, {}}, "\tb", " b"},
        {"huge default counts as 2047", {100000, {}}, "\tb", QString(2047, u' ') + u'b'},
        {"stored column 0 still advances", {4, {0}}, "a\tb", "a b"},
        {"huge column counts as 2047", {4, {1 << 30}}, "\tb", QString(2047, u' ') + u'b'},
        {"CR copied as it is", {}, "a\t\r", "a   \r"},
    };
    for (const Case &c : cases) {
        TSM_Settings s;
        Apply(s, c.tabs);
        TDisplayMetrics m;
        const TDisplayRowRef row = Row(c.text);
        m.ExpandDisplayRow(&row, 0, 0, 0, s);
        EXPECT_EQ(Shown(m), c.shown) << c.what;
        EXPECT_EQ(m.DisplayStyles, nullptr) << c.what;
        ExpectConsistent(m, row, s, c.what);
    }
}

TEST(DisplayMetrics, NextTabStop)
{
    struct Case {
        TabSetup tabs;
        int column;
        int stop;
    };
    // A stop lies strictly after the column asked: from 4 the next is 8, not 4. A negative column
    // gives the same stop as 0, and stops from a spacing of 5000 or a stored 3000 are held at
    // 2047.
    const Case cases[] = {
        {{}, 0, 4},          {{}, 3, 4},          {{}, 4, 8},
        {{4, {4, 8}}, 0, 4}, {{4, {4, 8}}, 4, 8}, {{4, {4, 8}}, 8, 12},
        {{4, {4, 8}}, 9, 12}, {{1, {}}, 7, 8},    {{0, {}}, 7, 8},
        {{4, {0}}, 5, 6},    {{5000, {}}, 1, 2047}, {{4, {3000}}, 100, 2047},
        {{4, {}}, -5, 4},
    };
    for (const Case &c : cases) {
        TSM_Settings s;
        Apply(s, c.tabs);
        EXPECT_EQ(TDisplayMetrics::NextTabStop(c.column, s), c.stop)
            << "default " << c.tabs.Default << " column " << c.column;
    }
}

TEST(DisplayMetrics, RowWithoutTabsIsShownFromItsOwnStorage)
{
    TSM_Settings s;
    TDisplayMetrics m;
    const QString text = QStringLiteral("plain row\r");
    const quint8 styles[10] = {1, 1, 1, 1, 1, 2, 2, 2, 0, 0};
    const TDisplayRowRef row = Row(text, styles, true);
    m.ExpandDisplayRow(&row, 3, 100, 0, s);
    // Without TABs or wide characters nothing is copied, so the row's text and styles have to
    // outlive the use of the metrics.
    EXPECT_EQ(static_cast<const void *>(m.DisplayText), static_cast<const void *>(row.Text.data()));
    EXPECT_EQ(m.DisplayStyles, styles);
    EXPECT_EQ(m.DisplayLength, 10);
    // One character is one column here, so a single identity table serves both ways.
    EXPECT_EQ(m.ColumnToCharMap, m.CharToColumnMap);
    for (int i = 0; i <= 10; ++i)
        EXPECT_EQ(m.ColumnToCharMap[i], i);
    EXPECT_EQ(m.SelStartColumn, 3);
    // The selection runs to 100, past the row's 10 columns. An end beyond the row is given as the
    // length plus one, which tells it from an end exactly at the row's end.
    EXPECT_EQ(m.SelEndColumn, 11);

    // No row at all clears the text that was shown before, and entry 0 of the map can still be
    // read.
    m.ExpandDisplayRow(nullptr, 0, 0, 0, s);
    EXPECT_EQ(m.DisplayText, nullptr);
    EXPECT_EQ(m.DisplayLength, 0);
    EXPECT_EQ(m.ColumnToCharMap[0], 0);
}

TEST(DisplayMetrics, StylesAndSelectionFollowTheExpansion)
{
    TSM_Settings s;
    TDisplayMetrics m;
    const QString text = QStringLiteral("a\tbc\td");
    const quint8 styles[6] = {1, 2, 3, 4, 5, 6};
    const TDisplayRowRef row = Row(text, styles);
    struct Case {
        // Offsets in the whole text; the row begins at rowStart, so 101 with a rowStart of 100 is
        // character 1, the first TAB.
        qint64 selStart, selEnd, rowStart;
        // -1 stands for a start before the row and 10, the length 9 plus one, for a place after
        // it. The cases at the limits of qint64 would come out wrong if a plain subtraction of
        // rowStart overflowed.
        int startColumn, endColumn;
    };
    // Columns: a 0, TAB 1-3, b 4, c 5, TAB 6-7, d 8, end 9.
    const Case cases[] = {
        {100, 100, 100, 0, 0},   {101, 102, 100, 1, 4},   {102, 105, 100, 4, 8},
        {103, 106, 100, 5, 9},   {50, 200, 100, -1, 10},  {104, 105, 100, 6, 8},
        {std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max(), 100, -1, 10},
        {0, 3, std::numeric_limits<qint64>::min(), 10, 10},
    };
    for (const Case &c : cases) {
        m.ExpandDisplayRow(&row, c.selStart, c.selEnd, c.rowStart, s);
        EXPECT_EQ(m.SelStartColumn, c.startColumn) << c.selStart;
        EXPECT_EQ(m.SelEndColumn, c.endColumn) << c.selEnd;
    }
    // The text and styles are those of the last case, whose selection lies outside the row: the
    // bounds do not affect the expansion.
    EXPECT_EQ(Shown(m), QStringLiteral("a   bc  d"));
    ASSERT_NE(m.DisplayStyles, nullptr);
    const std::vector<quint8> shownStyles(m.DisplayStyles, m.DisplayStyles + m.DisplayLength);
    // A TAB's style is repeated over its columns: 2 fills three of them and 5 fills two.
    EXPECT_EQ(shownStyles, (std::vector<quint8>{1, 2, 2, 2, 3, 4, 5, 5, 6}));
}

// A wide character fills two columns, its second the filler, with its style;
// both map back to it, the selection bounds after it move on, and the store
// flags the rows that hold one.
TEST(DisplayMetrics, WideCharactersFillTwoColumns)
{
    TSM_Settings s;
    TDisplayMetrics m;
    const QChar filler(TDisplayMetrics::WideFiller);
    const QString text = QString::fromUtf16(u"a\u4e2d\tb\uff21");
    const quint8 styles[5] = {1, 2, 3, 4, 5};
    const TDisplayRowRef row = Row(text, styles);
    ASSERT_TRUE(row.HasWide);
    // Columns: a 0, the ideograph 1-2, TAB 3, b 4, the fullwidth letter 5-6, end 7.
    struct Case {
        qint64 selStart, selEnd;
        int startColumn, endColumn;
    };
    // Selecting the ideograph, character 1 to 2, covers columns 1 to 3, its filler included. The
    // TAB that follows starts at 3 and the next stop is 4, so it is one column wide.
    const Case cases[] = {{0, 0, 0, 0}, {1, 2, 1, 3}, {2, 3, 3, 4}, {3, 5, 4, 7}, {0, 5, 0, 7}, {4, 5, 5, 7}};
    for (const Case &c : cases) {
        m.ExpandDisplayRow(&row, 100 + c.selStart, 100 + c.selEnd, 100, s);
        EXPECT_EQ(m.SelStartColumn, c.startColumn) << c.selStart;
        EXPECT_EQ(m.SelEndColumn, c.endColumn) << c.selEnd;
    }
    EXPECT_EQ(Shown(m), QString::fromUtf16(u"a\u4e2d") + filler + QStringLiteral(" b") + QChar(0xff21) + filler);
    const std::vector<quint8> shownStyles(m.DisplayStyles, m.DisplayStyles + m.DisplayLength);
    EXPECT_EQ(shownStyles, (std::vector<quint8>{1, 2, 2, 3, 4, 5, 5}));
    ExpectConsistent(m, row, s, "wide");
    for (int j = 0; j <= 5; ++j)
        EXPECT_EQ(TDisplayMetrics::CharToColumn(j, &row, s), (std::vector<int>{0, 1, 3, 4, 5, 7})[size_t(j)]) << j;
    // A column inside a character covers it; the walk stops after it, as inside a TAB.
    EXPECT_EQ(TDisplayMetrics::ColumnToChar(2, &row, s), 2);
    EXPECT_EQ(TDisplayMetrics::ColumnToChar(1, &row, s), 1);

    // A pair of surrogates is two characters of one column each; the narrow
    // neighbours of wide characters and a row of them alone keep their flags.
    const QString pair = QString::fromUtf16(u"x\U00020000y");
    const TDisplayRowRef pairRow = Row(pair);
    EXPECT_FALSE(pairRow.HasWide);
    EXPECT_EQ(TDisplayMetrics::CharToColumn(3, &pairRow, s), 3);
    TTextStore store;
    const QString rows = QString::fromUtf16(u"plain\r\u3042\u3044\rx\U0001F600\r");
    store.PlacePiece(0, reinterpret_cast<const char16_t *>(rows.utf16()), rows.size());
    // The flag belongs to the single row: the kana in the middle do not mark the rows on either
    // side, and the emoji's surrogates do not count as wide.
    EXPECT_FALSE(store.RowFlags(0) & rfHasWide);
    EXPECT_TRUE(store.RowFlags(1) & rfHasWide);
    EXPECT_FALSE(store.RowFlags(2) & rfHasWide);
    EXPECT_TRUE(TDisplayRowRef::FromStore(store, 1).HasWide);
}

TEST(DisplayMetrics, LongRowGrowsTheBuffersInSteps)
{
    struct Case {
        const char *what;
        TabSetup tabs;
        int length;
        int tabEvery;
    };
    const Case cases[] = {
        {"5000 characters, default tabs", {}, 5000, 7},
        {"5000 characters, columns then default", {8, {4, 8, 100, 2000}}, 5000, 3},
        {"every character a TAB at the widest default", {2047, {}}, 300, 1},
    };
    for (const Case &c : cases) {
        TSM_Settings s;
        Apply(s, c.tabs);
        QString text;
        // Places a TAB at index 0 and at each multiple of tabEvery, with letters that change from
        // one index to the next between them, so shifted text would show.
        for (int i = 0; i < c.length; ++i)
            text += i % c.tabEvery == 0 ? u'\t' : QChar(u'a' + i % 26);
        TDisplayMetrics m;
        EXPECT_EQ(m.DisplayCapacity(), 2049);
        const TDisplayRowRef row = Row(text);
        m.ExpandDisplayRow(&row, 0, 0, 0, s);
        EXPECT_EQ((m.DisplayCapacity() - 2049) % 2048, 0) << c.what;
        EXPECT_GT(m.DisplayCapacity(), m.DisplayLength) << c.what;
        // CharToColumn reaches the row's end without the buffers, which makes it an independent
        // check of the grown length.
        EXPECT_EQ(m.DisplayLength, TDisplayMetrics::CharToColumn(c.length, &row, s)) << c.what;
        ExpectConsistent(m, row, s, c.what);
        // The text survives the growth: every non-TAB character stands at its column.
        for (int j = 0; j < c.length; ++j) {
            if (text[j] != u'\t') {
                ASSERT_EQ(m.DisplayText[m.CharToColumnMap[j]], text[j].unicode()) << c.what << " " << j;
            }
            ASSERT_EQ(TDisplayMetrics::ColumnToChar(m.CharToColumnMap[j], &row, s), j) << c.what << " " << j;
        }
    }
}

TEST(DisplayMetrics, ColumnsAndCharactersBothWays)
{
    struct Case {
        const char *what;
        QString text;
        // Whether another row comes after this one. It decides if a position past the CR, or past
        // the last character, can be reached.
        bool follows;
        int index;
        // Past the end, a plain row with a CR and a follower stops before the CR, so 9 gives 3;
        // the row with a TAB counts its CR, so 9 gives 6.
        int column;   // CharToColumn(index)
        int at;       // the column asked of ColumnToChar
        // Past the end, the answer is the last character if the row ends in a CR or has a
        // follower, otherwise the end itself: "abc" gives 2 with a next row and 3 as the last one.
        // A column inside a TAB gives the character after it, unlike ColumnToCharMap, which gives
        // the TAB.
        int character;
    };
    const Case cases[] = {
        {"plain inside", "abc\r", true, 2, 2, 2, 2},
        {"plain at CR with a next row", "abc\r", true, 9, 3, 9, 3},
        {"plain CR on the last row", "abc\r", false, 9, 4, 9, 3},
        {"plain last row", "abc", false, 9, 3, 9, 3},
        {"plain next row without CR", "abc", true, 9, 3, 9, 2},
        {"negative asks", "abc", false, -4, 0, -4, 0},
        {"tab row start", "a\tb\r", true, 0, 0, 0, 0},
        {"tab row after TAB", "a\tb\r", true, 2, 4, 4, 2},
        {"inside a TAB rounds up", "a\tb\r", true, 1, 1, 2, 2},
        {"tab row past end, next row", "a\tb\r", true, 9, 6, 40, 3},
        {"tab row past end, last row with CR", "a\tb\r", false, 9, 6, 40, 3},
        {"tab row past end, last row", "a\tb", false, 9, 5, 40, 3},
        {"tab row at its end, last row", "a\tb", false, 3, 5, 5, 3},
        {"tab row past end, next row without CR", "a\tb", true, 9, 5, 40, 2},
    };
    TSM_Settings s;
    for (const Case &c : cases) {
        const TDisplayRowRef row = Row(c.text, nullptr, c.follows);
        EXPECT_EQ(TDisplayMetrics::CharToColumn(c.index, &row, s), c.column) << c.what;
        EXPECT_EQ(TDisplayMetrics::ColumnToChar(c.at, &row, s), c.character) << c.what;
    }
    // No row answers 0 whatever is asked.
    EXPECT_EQ(TDisplayMetrics::CharToColumn(3, nullptr, s), 0);
    EXPECT_EQ(TDisplayMetrics::ColumnToChar(3, nullptr, s), 0);
}

TEST(DisplayMetrics, RowsOfTheStore)
{
    TTextStore store;
    const QString text = QStringLiteral("a\tb\rplain");
    store.PlacePiece(0, reinterpret_cast<const char16_t *>(text.utf16()), text.size());
    // The CR ends the first row and stays part of its text; what follows is a row of its own
    // although no CR closes it.
    ASSERT_EQ(store.RowCount(), 2);
    // The size takes in the CRs, so it equals the length of the text placed.
    EXPECT_EQ(TDisplayMetrics::GetTextSize(&store), text.size());
    EXPECT_EQ(TDisplayMetrics::GetTextSize(nullptr), 0);
    const TDisplayRowRef first = TDisplayRowRef::FromStore(store, 0);
    const TDisplayRowRef last = TDisplayRowRef::FromStore(store, 1);
    EXPECT_TRUE(first.HasTab);
    EXPECT_TRUE(first.RowFollows);
    EXPECT_TRUE(first.EndsInCR());
    EXPECT_FALSE(last.HasTab);
    EXPECT_FALSE(last.RowFollows);
    EXPECT_EQ(last.Text, QStringLiteral("plain"));
    TSM_Settings s;
    TDisplayMetrics m;
    m.ExpandDisplayRow(&first, 0, 0, 0, s);
    EXPECT_EQ(Shown(m), QStringLiteral("a   b\r"));
}

TEST(DisplayMetrics, TabProperties)
{
    TSM_Settings s;
    // The text form counts columns from 1 and the settings from 0, so "5" is stored as 4. Blanks
    // and empty parts between semicolons are skipped, and reading back gives single blanks.
    SetTabColumns(s, QStringLiteral(" 5 ;; 9 "));
    EXPECT_EQ(s.GetTabColumn(0), 4);
    EXPECT_EQ(s.GetTabColumn(1), 8);
    EXPECT_EQ(s.GetTabColumn(2), -1);
    EXPECT_EQ(GetTabColumns(s), QStringLiteral("5 9"));

    struct Case {
        QString text;
        QString error;
    };
    const Case bad[] = {
        {"5 5", "Tab columns must be in order and unique"},
        {"1", "Tab column must be > 1"},
        {"x", "Tab stop column value expected"},
        {"2048", "Tab column must be <= 2047"},
    };
    for (const Case &c : bad) {
        try {
            SetTabColumns(s, c.text);
            // Reached when the bad text was accepted without an exception.
            ADD_FAILURE() << c.text.toStdString();
        } catch (const ESyntaxEditor &e) {
            EXPECT_EQ(e.Message(), c.error);
        }
        // A refused text leaves the former columns whole, with none of the new ones taken in.
        EXPECT_EQ(GetTabColumns(s), QStringLiteral("5 9"));
    }
    SetTabColumns(s, QString());
    EXPECT_EQ(GetTabColumns(s), QString());
    EXPECT_EQ(s.GetTabColumn(0), -1);

    struct DefaultCase {
        qint32 value;
        QString error; // empty: taken
    };
    const DefaultCase defaults[] = {
        {1, {}},
        {0, "=Illegal default tab stop value, must be > 0"},
        {-3, "=Illegal default tab stop value, must be > 0"},
        {2047, {}},
        {2048, "=Illegal default tab stop value, must be <= 2047"},
        {8, {}},
    };
    for (const DefaultCase &c : defaults) {
        // The value carries over from case to case: after 1 is taken, the two refusals that follow
        // must leave it at 1.
        const qint32 before = s.TabDefault;
        try {
            SetTabDefault(s, c.value);
            EXPECT_TRUE(c.error.isEmpty()) << c.value;
            EXPECT_EQ(s.TabDefault, c.value);
        } catch (const ESyntaxEditor &e) {
            EXPECT_EQ(e.Message(), c.error) << c.value;
            EXPECT_EQ(s.TabDefault, before) << c.value;
        }
    }
}

TEST(DisplayMetrics, RecalcMetricsMeasuresTheFont)
{
    TSM_Settings settings;
    TDisplayMetrics m;
    m.ViewWidth = 800;
    m.ViewHeight = 600;

    TMetricsDevice device;
    // Without a parent there is no font to measure and fixed sizes apply: 7 by 17 pixels, which
    // gives 109 columns and 35 rows in this view.
    device.HasParent = false;
    device.TextOrigin = 36;
    m.RecalcMetrics(device);
    EXPECT_EQ(m.CharWidth, 7);
    EXPECT_EQ(m.TextHeight, 17);
    EXPECT_EQ(m.ExtraLeading, 0);
    EXPECT_EQ(m.LineHeight, 17);
    EXPECT_FALSE(m.FixedPitch);
    EXPECT_TRUE(m.AdvanceTable.empty());
    EXPECT_EQ(m.VisibleColumns, (800 - 36) / 7);
    EXPECT_EQ(m.VisibleRows, 600 / 17);

    device.HasParent = true;
    device.Font = QFont(QStringLiteral("DejaVu Sans Mono"));
    device.Font.setPixelSize(14);
    device.Font.setBold(true); // the style is ignored
    m.RecalcMetrics(device);
    ASSERT_TRUE(m.FixedPitch);
    EXPECT_GT(m.CharWidth, 0);
    // The expected advance comes from a font without bold, which shows that the measuring dropped
    // the style.
    EXPECT_EQ(m.FixedAdvance, QFontMetrics([] {
                                  QFont f(QStringLiteral("DejaVu Sans Mono"));
                                  f.setPixelSize(14);
                                  return f;
                              }()).horizontalAdvance(u'W'));
    EXPECT_EQ(m.LineHeight, m.TextHeight + m.ExtraLeading);
    EXPECT_EQ(m.VisibleColumns, (800 - 36) / m.CharWidth);
    EXPECT_EQ(m.VisibleRows, 600 / m.LineHeight);
    // Entries 0 to 299 serve the first 300 characters of a run; entry 300 already holds the plain
    // advance.
    ASSERT_EQ(m.AdvanceTable.size(), 301u);
    EXPECT_EQ(m.AdvanceTable[300], m.FixedAdvance);

    // A run measures CharWidth for the first 300 characters, FixedAdvance after.
    m.CharWidth = 9;
    // The two widths are set apart by hand, since equal ones would not show which of them a
    // character was measured with.
    m.FixedAdvance = 8;
    EXPECT_EQ(m.MeasureFixedRun(0), 0);
    EXPECT_EQ(m.MeasureFixedRun(10), 90);
    EXPECT_EQ(m.AdvanceTable[9], 9);
    // 300 characters at 9 and 100 at 8 make 3500. The table grows with the run and keeps the later
    // advance for entries past 300.
    EXPECT_EQ(m.MeasureFixedRun(400), 300 * 9 + 100 * 8);
    ASSERT_GE(m.AdvanceTable.size(), 400u);
    EXPECT_EQ(m.AdvanceTable[399], 8);

    device.Font = QFont(QStringLiteral("DejaVu Sans"));
    device.Font.setPixelSize(14);
    m.RecalcMetrics(device);
    EXPECT_FALSE(m.FixedPitch);
    // A proportional font empties the table but leaves FixedAdvance alone: this is the 8 set by
    // hand above.
    EXPECT_EQ(m.FixedAdvance, 8);
    EXPECT_TRUE(m.AdvanceTable.empty());

    // A view narrower than the text origin shows no columns rather than negative ones.
    m.ViewWidth = 10;
    m.RecalcMetrics(device);
    EXPECT_EQ(m.VisibleColumns, 0);

    // A printer-like device: the page, less the gutter.
    QImage page(1000, 1400, QImage::Format_RGB32);
    page.setDotsPerMeterX(11811); // 300 dpi
    page.setDotsPerMeterY(11811);
    device.Printer = &page;
    device.PageWidth = 1000;
    device.PageHeight = 1400;
    device.GutterWidth = 100;
    m.RecalcMetrics(device);
    // With a printer set, the page's 1000 less the gutter's 100 counts; the view, still 10 wide,
    // and the text origin play no part.
    EXPECT_EQ(m.VisibleColumns, 900 / m.CharWidth);
    EXPECT_EQ(m.VisibleRows, 1400 / m.LineHeight);
}

TEST(DisplayMetrics, StyleFontsFollowTheSettings)
{
    struct Case {
        quint8 style;
        bool bold, italic, underline, strikeOut;
    };
    const Case cases[] = {
        {0, false, false, false, false},
        {fsBold, true, false, false, false},
        {fsItalic | fsUnderline, false, true, true, false},
        {fsBold | fsStrikeOut, true, false, false, true},
    };
    QImage page(10, 10, QImage::Format_RGB32);
    // 11811 dots per metre times 0.0254 is 300 dots per inch, the figure used for the printer size
    // below.
    page.setDotsPerMeterY(11811); // 300 dpi
    for (const Case &c : cases) {
        const QFont screen = CreateStyleFont("Courier New", 10, c.style, false, DEFAULT_CHARSET, &page);
        // The page is passed here too, yet a screen font takes the screen's resolution. A point is
        // 1/72 inch, hence the division.
        EXPECT_EQ(screen.pixelSize(), 10 * DevicePixelsPerInchY(nullptr) / 72);
        EXPECT_EQ(screen.bold(), c.bold);
        EXPECT_EQ(screen.italic(), c.italic);
        EXPECT_EQ(screen.underline(), c.underline);
        EXPECT_EQ(screen.strikeOut(), c.strikeOut);
        const QFont printer = CreateStyleFont("Courier New", 10, c.style, true, DEFAULT_CHARSET, &page);
        // In whole numbers 10 * 300 / 72 is 41 pixels.
        EXPECT_EQ(printer.pixelSize(), 10 * 300 / 72);
    }
    // Sizes a settings file may hold still give a usable font.
    EXPECT_EQ(CreateStyleFont("Courier New", 0, 0, false, DEFAULT_CHARSET).pixelSize(), 1);
    EXPECT_EQ(CreateStyleFont("Courier New", -50, 0, false, DEFAULT_CHARSET).pixelSize(), 1);
    // Sizes are held between 1 and 0x7FFF pixels, so neither a negative nor a huge setting reaches
    // the font as it is.
    EXPECT_EQ(CreateStyleFont("Courier New", 1 << 30, 0, false, DEFAULT_CHARSET).pixelSize(), 0x7FFF);

    TSM_Settings settings;
    TStyleRecord bold;
    bold.FontStyle = fsBold;
    bold.Defined = 1;
    settings.SetStyle(5, bold);
    // Has to be set before CreateFonts, which makes the glyphs only when the option is on.
    settings.Options |= ShowAllCharactersOption;
    TDisplayMetrics::CreateFonts(settings);
    ASSERT_NE(settings.StyleFont(0), nullptr);
    ASSERT_NE(settings.StyleFont(5), nullptr);
    // A font is made for style 0 and for the style that was defined; the others stay null, so a
    // caller must be ready for that.
    EXPECT_EQ(settings.StyleFont(1), nullptr);
    EXPECT_TRUE(settings.StyleFont(5)->bold());
    EXPECT_FALSE(settings.StyleFont(0)->bold());
    for (int n = 0; n < 3; ++n) {
        const QImage *glyph = settings.Glyph(n);
        ASSERT_NE(glyph, nullptr) << n;
        EXPECT_GE(glyph->width(), 1);
        EXPECT_GT(glyph->height(), 11);
        // Inverted: the background is black.
        EXPECT_EQ(glyph->pixel(glyph->width() - 1, glyph->height() - 1), qRgb(0, 0, 0)) << n;
    }
    settings.Options &= ~ShowAllCharactersOption;
    TDisplayMetrics::CreateFonts(settings);
    // Turning the option off is not enough by itself; it is the new CreateFonts call that leaves
    // the glyphs out.
    EXPECT_EQ(settings.Glyph(0), nullptr);
}

} // namespace
