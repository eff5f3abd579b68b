#include "editor/control/syntax_editor.h"
#include "editor/text/edit_streams.h"
#include "editor/text/word_wrap.h"

#include <QApplication>
#include <QFont>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// A fixed-pitch layout of 7 pixels a character that wraps at a column.
TWrapLayout FixedLayout(int column, bool wordWrap = true)
{
    TWrapLayout layout;
    layout.WrapWidth = column * 7;
    layout.WordWrap = wordWrap;
    layout.FixedPitch = true;
    layout.CharWidth = 7;
    layout.BlankWidth = 7;
    return layout;
}

std::vector<int> Split(const QString &line, const TWrapLayout &layout)
{
    std::vector<int> lengths;
    SplitLine(line, layout, lengths);
    return lengths;
}

std::vector<int> RowLengths(const TTextStore &store)
{
    std::vector<int> lengths;
    for (int row = 0; row < store.RowCount(); ++row)
        lengths.push_back(store.RowLength(row));
    return lengths;
}

QString Repeat(const char *piece, int times)
{
    return QString::fromLatin1(piece).repeated(times);
}

// Every row of the store: at least one character, at most the cap; continuation
// rows carry exactly the continuation bit.
void ExpectWellFormed(const TTextStore &store)
{
    EXPECT_TRUE(store.CheckConsistency());
    for (int row = 0; row < store.RowCount(); ++row) {
        ASSERT_GE(store.RowLength(row), 1) << row;
        ASSERT_LE(store.RowLength(row), MaxRowLength) << row;
        if (row > 0 && !store.RowEndsInCR(row - 1)) {
            ASSERT_EQ(store.RowBookmarkBits(row), bbContinuation) << row;
        }
    }
}

} // namespace

// The default word break: code 0 hangs blanks on the upper row, breaks after the
// nearest blank to the left, and cuts a word that fills the row; code 1 skips a
// word and its blanks; code 2 tells a blank; other codes give 0.
TEST(WordWrap, DefaultWordBreak)
{
    const struct {
        const char16_t *Text;
        int Current, Code, Expected;
    } cases[] = {
        {u"aaaa bbbb", 4, 0, 5},      // at a blank: past it
        {u"aa   bbbb", 2, 0, 5},      // past the whole run of blanks
        {u"aa   ", 3, 0, 5},          // no further than the line
        {u"aaaa bbbb", 7, 0, 5},      // inside a word: after the blank before it
        {u"aaaaaaaaa", 6, 0, 6},      // no blank: the word is cut
        {u" aaaaaaaa", 6, 0, 6},      // a blank at the row's first character does not count
        {u"a\tbcdef", 4, 0, 2},       // a TAB is a blank
        {u"ab\x00A0" u"cd", 4, 0, 3}, // so is a no-break space
        {u"ab\rcd", 2, 0, 3},         // and a CR
        {u"abc  def", 1, 1, 5},       // code 1: the word, then the blanks
        {u"abc  def", 6, 1, 8},
        {u"ab cd", 2, 2, 1},
        {u"ab cd", 1, 2, 0},
        {u"ab cd", 1, 3, 0},
    };
    for (const auto &c : cases) {
        const QString text = QString::fromUtf16(c.Text);
        SCOPED_TRACE(text.toStdString() + " @" + std::to_string(c.Current) + " code " + std::to_string(c.Code));
        EXPECT_EQ(DefaultWordBreak(c.Text, c.Current, int(text.size()), c.Code), c.Expected);
    }
    EXPECT_EQ(DefaultWordBreak(nullptr, 3, 5, 0), 0);
}

// Where lines are cut, with a fixed-pitch font of 7 pixels and TAB stops every 4
// columns: rows stay narrower than the wrap width, blanks hang at the end of the
// upper row, words longer than a row are cut, a TAB is as wide as its columns, a
// wide character takes two columns and a surrogate pair stays whole, and a line of
// 2048 characters or more is cut at the row cap even with word wrap off.
TEST(WordWrap, SplitPositions)
{
    const struct {
        const char *Name;
        QString Line;
        int Column;
        bool WordWrap;
        std::vector<int> Rows;
    } cases[] = {
        {"fits", "short\r", 20, true, {6}},
        {"exactly the width does not fit", "abcdefghij", 10, true, {9, 1}},
        {"blanks hang", "aaaa bbbb cccc\r", 10, true, {10, 5}},
        {"a run of blanks hangs whole", "aaaa     bbbb", 6, true, {9, 4}},
        {"break after the last blank", "aa bbbbbb cc", 8, true, {3, 7, 2}},
        {"a long word is cut", "abcdefghijklmnop", 5, true, {4, 4, 4, 4}},
        {"never an empty row", "abc", 1, true, {1, 1, 1}},
        {"the CR hangs with the blanks", "abcdefghi\r", 10, true, {10}},
        {"a TAB to the next stop", "a\tbcdefgh", 8, true, {2, 7}},
        {"a TAB that just fits", "abcdef\tgh", 8, true, {7, 2}},
        {"a TAB that does not fit ends the row", "abcde\tgh", 7, true, {6, 2}},
        {"a wide character takes two columns", QString::fromUtf16(u"\u4e00\u4e8c\u4e09\u56db\u4e94\u516d\u4e03\u516b"),
         10, true, {4, 4}},
        {"wide characters among narrow ones", QString::fromUtf16(u"ab\u4e00\u4e8c\u4e09cd"), 6, true, {3, 3, 1}},
        {"a pair of surrogates takes two in all", QString::fromUtf16(u"\U00020000\U00020001\U00020002"), 5, true,
         {4, 2}},
        {"a surrogate pair is not cut", QString::fromUtf16(u"\U00020000\U00020001\U00020002"), 4, true, {2, 2, 2}},
        {"word wrap off: short lines stay", Repeat("ab ", 30), 10, false, {90}},
        {"word wrap off: long lines are cut at the cap only, as a load cuts them",
         QString(3000, QChar(u'x')), 100, false, {2047, 953}},
        {"word wrap off: the cap cuts inside a word", Repeat("abcdefghi ", 500), 100, false, {2047, 2047, 906}},
        {"every row is cut at the cap, however wide the wrap", QString(3000, QChar(u'x')), 5000, true, {2047, 953}},
        {"a cut at the cap still breaks after a blank", Repeat("abcdefghi ", 300), 5000, true, {2040, 960}},
        {"blanks hanging past the cap stop at it",
         QString(2040, QChar(u'a')) + QString(100, QChar(u' ')) + "b", 5000, true, {2047, 94}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(Split(c.Line, FixedLayout(c.Column, c.WordWrap)), c.Rows);
    }
}

// The same line cut for several widths: the rows always add up to the line and
// stay below the width, unless a single character is wider or blanks hang.
TEST(WordWrap, WidthChanges)
{
    const QString line = Repeat("lorem ipsum\tdolor sit amet, ", 40) + "\r";
    std::vector<int> previous;
    for (int column : {1, 3, 7, 20, 45, 80, 200, 400}) {
        SCOPED_TRACE(column);
        const TWrapLayout layout = FixedLayout(column);
        const std::vector<int> rows = Split(line, layout);
        int sum = 0;
        for (const int length : rows) {
            const QStringView row = QStringView(line).sliced(sum, length);
            int trimmed = length;
            while (trimmed > 1 && IsWrapBlank(row[trimmed - 1].unicode()))
                --trimmed;
            // The characters before the hanging blanks fit.
            EXPECT_EQ(FittingLength(row.left(trimmed), layout), trimmed);
            EXPECT_GE(length, 1);
            sum += length;
        }
        EXPECT_EQ(sum, line.size());
        if (!previous.empty()) {
            EXPECT_LE(rows.size(), previous.size());
        }
        previous = rows;
    }
}

// Proportional fonts are measured in chunks of five characters; the row ends where
// the characters still keep it narrower than the width. A TAB is its columns times
// a blank, whatever the stop: no measuring buffer limits it.
TEST(WordWrap, ProportionalMeasure)
{
    int calls = 0;
    TWrapLayout layout;
    layout.WordWrap = true;
    layout.FixedPitch = false;
    layout.CharWidth = 7;
    layout.BlankWidth = 3;
    layout.Measure = [&calls](QStringView run) {
        ++calls;
        int width = 0;
        for (const QChar c : run)
            width += c == QChar(u'i') ? 2 : c == QChar(u' ') ? 3 : 9;
        return width;
    };
    const struct {
        const char *Name;
        QString Line;
        int Width;
        std::vector<int> Rows;
    } cases[] = {
        {"narrow letters", QString(30, QChar(u'i')), 21, {10, 10, 10}},
        {"wide letters", QString(12, QChar(u'W')), 40, {4, 4, 4}},
        {"mixed", "iiiiWWWWiiii", 30, {6, 6}},
        {"a TAB counts blanks", "ab\tcd", 50, {5}},
        {"a TAB ends at a break", "ab\tcd", 40, {3, 2}},
        {"a TAB beyond any buffer", "ab\tcd", 100000, {5}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        layout.WrapWidth = c.Width;
        layout.NextTabStop = c.Width == 100000 ? std::function<int(int)>([](int column) { return column + 9000; })
                                               : std::function<int(int)>();
        calls = 0;
        EXPECT_EQ(Split(c.Line, layout), c.Rows);
        EXPECT_LE(calls, int(c.Line.size()) * 2);
    }
    // A TAB whose stop lies 9000 columns on is 27000 pixels wide.
    layout.WrapWidth = 27000 + 9 * 2 + 1;
    layout.NextTabStop = [](int column) { return column + 9000; };
    EXPECT_EQ(Split("ab\tcdef", layout), (std::vector<int>{3, 4}));
    layout.WrapWidth = 27000 + 9 * 2 + 9 * 4 + 1;
    EXPECT_EQ(Split("ab\tcdef", layout), (std::vector<int>{7}));
}

// A replaced word-break procedure is used, but a row it would make empty or longer
// than the rest of the line or the cap is held to those bounds.
TEST(WordWrap, ReplacedWordBreakIsBounded)
{
    TWrapLayout layout = FixedLayout(10);
    const QString line = Repeat("word ", 20);
    const struct {
        int Answer;
        std::vector<int> Rows;
    } cases[] = {
        // Once the rest fits, no break is asked for.
        {0, [] {
             std::vector<int> rows(91, 1);
             rows.push_back(9);
             return rows;
         }()},
        {-5, [] {
             std::vector<int> rows(91, 1);
             rows.push_back(9);
             return rows;
         }()},
        {3, [] {
             std::vector<int> rows(31, 3);
             rows.push_back(7);
             return rows;
         }()},
        {100000, {100}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Answer);
        layout.WordBreak = [&c](const char16_t *, int, int, int) { return c.Answer; };
        EXPECT_EQ(Split(line, layout), c.Rows);
    }
    // Over the cap.
    layout = FixedLayout(5000, false);
    layout.WordBreak = [](const char16_t *, int, int cch, int) { return cch; };
    EXPECT_EQ(Split(QString(3000, QChar(u'x')), layout), (std::vector<int>{2047, 953}));
}

// The wrap-override characters exempt a line from word wrap, but not from the cap.
TEST(WordWrap, OverrideCharacters)
{
    TWrapLayout layout = FixedLayout(10);
    layout.WrapOverride = true;
    layout.OverrideChars = CharSetFromString(u">|:");
    const struct {
        QString Line;
        bool Override;
        size_t Rows;
    } cases[] = {
        {"> " + Repeat("quoted ", 20), true, 1},
        {"|" + Repeat("x", 100), true, 1},
        {"a" + Repeat("x", 100), true, 12},
        {"> " + Repeat("quoted ", 20), false, 20},
        {">" + QString(3000, QChar(u'x')), true, 2}, // at the cap, as with word wrap off
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Line.left(10).toStdString());
        layout.WrapOverride = c.Override;
        EXPECT_EQ(Split(c.Line, layout).size(), c.Rows);
    }
}

// Rebuilding lines in the store: rows of a line are joined and cut anew; the first
// row keeps the line's bookmarks (also one a continuation row carried), every
// further row is a continuation; style bytes follow their characters; marks go to
// their rows, and one that a boundary cuts is dropped and its row checked again.
TEST(WordWrap, RewrapCarriesRowData)
{
    TTextStore store;
    const QString text = "first\r" + Repeat("abcdefghi ", 10) + "\rlast";
    store.PlacePiece(0, reinterpret_cast<const char16_t *>(text.utf16()), text.size());
    ASSERT_EQ(store.RowCount(), 3);
    // Styles on the long line: byte k for character k.
    std::vector<quint8> styles(size_t(store.RowLength(1)));
    for (size_t k = 0; k < styles.size(); ++k)
        styles[k] = quint8(k);
    store.SetRowStyles(1, styles.data());
    store.SetRowBookmarkBits(1, 0x0004);
    auto marks = std::make_unique<TLineMarks>();
    marks->AddMark(2, 3, 11);   // in the first new row
    marks->AddMark(18, 4, 12);  // across the first boundary (at 20)
    marks->AddMark(41, 3, 13);  // in the third row
    store.SetRowMarks(1, std::move(marks));

    store.SetRowFlags(1, 0);
    const TRewrapStats stats = RewrapLines(store, 1, 1, FixedLayout(21));
    EXPECT_EQ(stats.Lines, 1);
    EXPECT_EQ(stats.RowsBefore, 1);
    EXPECT_EQ(stats.RowsAfter, 5);
    ExpectWellFormed(store);
    EXPECT_EQ(RowLengths(store), (std::vector<int>{6, 20, 20, 20, 20, 21, 4}));
    EXPECT_EQ(store.RowBookmarkBits(1), 0x0004);
    for (int row = 1; row <= 5; ++row) {
        SCOPED_TRACE(row);
        EXPECT_TRUE(store.RowFlags(row) & rfRepaint);
        const quint8 *rowStyles = store.RowStyles(row);
        ASSERT_NE(rowStyles, nullptr);
        EXPECT_EQ(rowStyles[0], quint8((row - 1) * 20));
    }
    ASSERT_NE(store.RowMarks(1), nullptr);
    EXPECT_EQ(store.RowMarks(1)->Marks(), (std::vector<TLineMark>{{2, 3, 11}}));
    EXPECT_TRUE(store.RowFlags(1) & rfSpellPending);
    ASSERT_NE(store.RowMarks(3), nullptr);
    EXPECT_EQ(store.RowMarks(3)->Marks(), (std::vector<TLineMark>{{1, 3, 13}}));
    EXPECT_EQ(store.RowMarks(2), nullptr);
    EXPECT_FALSE(store.RowFlags(2) & rfSpellPending);

    // A bookmark on a continuation row (set while the rows were cut at the cap)
    // goes to the line's first row when the line is joined.
    store.SetRowBookmarkBits(3, quint16(bbContinuation | 0x0020));
    RewrapLines(store, 4, 4, FixedLayout(21, false));
    ExpectWellFormed(store);
    EXPECT_EQ(RowLengths(store), (std::vector<int>{6, 101, 4}));
    EXPECT_EQ(store.RowBookmarkBits(1), 0x0024);
    ASSERT_NE(store.RowStyles(1), nullptr);
    EXPECT_EQ(store.RowStyles(1)[57], quint8(57));
    ASSERT_NE(store.RowMarks(1), nullptr);
    EXPECT_EQ(store.RowMarks(1)->Marks(), (std::vector<TLineMark>{{2, 3, 11}, {41, 3, 13}}));
}

// A rebuild covers the lines holding its two rows and nothing else; a line that
// comes out as it was keeps its rows.
TEST(WordWrap, RewrapOnlyTheLinesAsked)
{
    TTextStore store;
    QString text;
    for (int line = 0; line < 6; ++line)
        text += Repeat("word ", 12) + "\r";
    store.PlacePiece(0, reinterpret_cast<const char16_t *>(text.utf16()), text.size());
    RewrapLines(store, -1, -1, FixedLayout(16));
    ASSERT_EQ(store.RowCount(), 6 * 4);
    const quint64 version = store.Version();

    const struct {
        int From, To;
        int Lines, FirstRow;
    } cases[] = {
        {5, 5, 1, 4},    // a continuation row: its whole line
        {4, 4, 1, 4},
        {7, 8, 2, 4},    // the end of one line and the start of the next
        {-1, 0, 1, 0},
        {22, -1, 1, 20},
        {23, 400, 1, 20},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.From) + ".." + std::to_string(c.To));
        const TRewrapStats stats = RewrapLines(store, c.From, c.To, FixedLayout(16));
        EXPECT_EQ(stats.Lines, c.Lines);
        EXPECT_EQ(stats.FirstRow, c.FirstRow);
        EXPECT_EQ(stats.RecutLines, 0);
    }
    EXPECT_EQ(store.Version(), version);
    const TRewrapStats narrower = RewrapLines(store, 9, 9, FixedLayout(12));
    EXPECT_EQ(narrower.Lines, 1);
    EXPECT_EQ(narrower.RecutLines, 1);
    EXPECT_EQ(store.RowCount(), 5 * 4 + 6);
    ExpectWellFormed(store);
}

namespace {

// A control with a fixed-pitch font, wrapping at a column.
struct TWrapEditor {
    TSyntaxEditor Editor;
    explicit TWrapEditor(int column, const QString &text)
    {
        Editor.resize(500, 300);
        Editor.show();
        Editor.SetEditorFont(QFont(QStringLiteral("DejaVu Sans Mono"), 10));
        Editor.SetWrapAtColumn(column);
        Editor.SetWordWrap(true);
        Editor.SetSelText(text);
    }
};

// The rows a fresh wrap of the whole text gives.
std::vector<int> FreshRows(TSyntaxEditor &editor)
{
    TTextStore store;
    const QString text = editor.Core().Text();
    store.PlacePiece(0, reinterpret_cast<const char16_t *>(text.utf16()), text.size());
    RewrapLines(store, -1, -1, editor.WrapLayout());
    return RowLengths(store);
}

QString Paragraphs(int count)
{
    QString text;
    for (int k = 0; k < count; ++k)
        text += Repeat("the quick brown fox jumps over the lazy dog ", 7) + "\r";
    return text;
}

} // namespace

// Edits inside wrapped lines re-wrap the lines they touch, not the text, and leave
// the rows a wrap of the whole text would give.
TEST(WordWrap, EditsRewrapOnlyWhatTheyTouch)
{
    TWrapEditor w(40, Paragraphs(200));
    TSyntaxEditor &editor = w.Editor;
    TTextStore &store = editor.Store();
    ASSERT_GT(store.RowCount(), 1000);
    ExpectWellFormed(store);
    const qint64 middle = store.RowStartOffset(store.RowCount() / 2) + 5;
    int lineEnd = 40;
    while (!store.RowEndsInCR(lineEnd))
        ++lineEnd;
    const qint64 cr = store.RowStartOffset(lineEnd) + store.RowLength(lineEnd) - 1;
    const struct {
        const char *Name;
        qint64 From, To;
        QString Text;
        int MaxLines;
    } cases[] = {
        {"type one character", middle, middle, "x", 1},
        {"type a blank", middle + 3, middle + 3, " ", 1},
        {"delete one character", middle, middle + 1, "", 3},
        {"replace a word with a long one", middle, middle + 4, QString(90, QChar(u'y')), 3},
        {"split the line", middle, middle, "\r", 3},
        {"join two lines", cr, cr + 1, "", 3},
        {"paste two lines", middle, middle, "pasted\rtext ", 4},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        editor.SetSelection(c.From, c.To);
        editor.ResetWrapStats();
        editor.SetSelText(c.Text);
        EXPECT_GE(editor.WrapStats().Lines, 1);
        EXPECT_LE(editor.WrapStats().Lines, c.MaxLines);
        EXPECT_LE(editor.WrapStats().RowsBefore, 30);
        ExpectWellFormed(store);
        EXPECT_EQ(RowLengths(store), FreshRows(editor));
    }
    editor.Core().Undo();
    EXPECT_EQ(RowLengths(store), FreshRows(editor));
}

// A replace-all over wrapped lines, one long line above all, wraps each line it
// changed once at its end and leaves the rows a wrap of the whole text gives;
// its undo does the same.
TEST(WordWrap, ReplaceAllWrapsItsLinesOnceAtTheEnd)
{
    const struct {
        const char *Name;
        QString Text, Find, Replace;
        const char *Font = "DejaVu Sans Mono";
    } cases[] = {
        {"characters to entities on one line", QString(3000, QChar(u'\u00e9')), QStringLiteral("\u00e9"),
         QStringLiteral("&eacute;")},
        {"entities to characters on one line", Repeat("&eacute;", 3000), QStringLiteral("&eacute;"),
         QStringLiteral("\u00e9")},
        {"words to longer ones on one line", Repeat("the quick brown fox ", 400), QStringLiteral("fox"),
         QStringLiteral("elephant")},
        {"words to line ends", Repeat("the quick brown fox ", 400), QStringLiteral("fox "), QStringLiteral("\r")},
        {"words to longer ones on many lines", Paragraphs(40), QStringLiteral("fox"), QStringLiteral("elephant")},
        {"characters to entities in a proportional font", QStringLiteral("\u00e9t\u00e9 ").repeated(800),
         QStringLiteral("\u00e9"), QStringLiteral("&eacute;"), "DejaVu Sans"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        TWrapEditor w(40, c.Text);
        TSyntaxEditor &editor = w.Editor;
        editor.SetEditorFont(QFont(QString::fromLatin1(c.Font), 10));
        const TTextStore &store = editor.Store();
        ASSERT_GT(store.RowCount(), 20);
        ASSERT_EQ(RowLengths(store), FreshRows(editor));
        const std::vector<int> loaded = RowLengths(store);
        const QString replaced = QString(c.Text).replace(c.Find, c.Replace);
        const int lines = int(std::max(c.Text.count(u'\r'), replaced.count(u'\r'))) + 1;
        editor.SetSelection(0, 0);
        editor.ResetWrapStats();
        TEdStream stream(&editor.Core());
        stream.SetLinePos(0, 0, 0);
        editor.ReplaceAll(0, int(store.CharCount() - 1), stream, false, true, c.Replace, c.Find);
        EXPECT_EQ(editor.Core().Text(), replaced);
        EXPECT_LE(editor.WrapStats().Lines, lines + 1);
        ExpectWellFormed(store);
        EXPECT_EQ(RowLengths(store), FreshRows(editor));
        editor.ResetWrapStats();
        editor.Core().Undo();
        EXPECT_EQ(editor.Core().Text(), c.Text);
        EXPECT_LE(editor.WrapStats().Lines, lines + 1);
        ExpectWellFormed(store);
        EXPECT_EQ(RowLengths(store), loaded);
    }
}

// Rows and lines convert both ways; on every row start the two are inverse.
TEST(WordWrap, RowsAndLines)
{
    for (const bool wrap : {true, false}) {
        SCOPED_TRACE(wrap);
        TWrapEditor w(30, "short\r" + Paragraphs(3) + QString(2500, QChar(u'z')) + "\r\tand\ttabs " + Repeat("x ", 40));
        TSyntaxEditor &editor = w.Editor;
        editor.SetWordWrap(wrap);
        const TTextStore &store = editor.Store();
        ExpectWellFormed(store);
        int line = 1;
        int lineStart = 0; // characters of the line before the row
        for (int row = 0; row < store.RowCount(); ++row) {
            SCOPED_TRACE(row);
            EXPECT_EQ(editor.RowToLine(row + 1, 1), QPoint(lineStart + 1, line));
            EXPECT_EQ(editor.LineToRow(line, lineStart + 1), QPoint(1, row + 1));
            if (store.RowEndsInCR(row)) {
                ++line;
                lineStart = 0;
            } else {
                lineStart += store.RowLength(row);
            }
        }
        // A column past the end of a line: its last row, at its last character.
        const QPoint end = editor.LineToRow(1, 1000);
        EXPECT_EQ(end, QPoint(6, 1));
    }
}

// Width, font and tab changes re-wrap the whole text, other settings do not;
// turning word wrap off joins the lines again and leaves bookmarks on their
// lines' first rows.
TEST(WordWrap, WidthFontAndWrapChanges)
{
    TWrapEditor w(0, Paragraphs(20));
    TSyntaxEditor &editor = w.Editor;
    const TTextStore &store = editor.Store();
    const int atWindow = store.RowCount();
    EXPECT_GT(atWindow, 20);
    EXPECT_EQ(RowLengths(store), FreshRows(editor));

    editor.SetEditorFont(QFont(QStringLiteral("DejaVu Sans Mono"), 14));
    const int largerFont = store.RowCount();
    EXPECT_GT(largerFont, atWindow);
    EXPECT_EQ(RowLengths(store), FreshRows(editor));

    editor.resize(900, 300);
    QApplication::processEvents();
    EXPECT_LT(store.RowCount(), largerFont);
    EXPECT_EQ(RowLengths(store), FreshRows(editor));

    editor.SetWrapAtColumn(25);
    const int atColumn = store.RowCount();
    EXPECT_GT(atColumn, largerFont);
    EXPECT_EQ(RowLengths(store), FreshRows(editor));

    editor.ResetWrapStats();
    editor.Setdef_TextColor(0x0000FF);
    EXPECT_EQ(editor.WrapStats().Lines, 0);
    editor.SetTabDefault(8);
    EXPECT_EQ(editor.WrapStats().Lines, 20);

    // A bookmark set inside line 10 stands on its first row, wrapped or not.
    const qint64 line10 = 9 * 309;
    editor.SetSelection(line10 + 50, line10 + 50);
    ASSERT_TRUE(editor.BookmarkCommand(23));
    editor.SetWordWrap(false);
    EXPECT_EQ(store.RowCount(), 20);
    ExpectWellFormed(store);
    EXPECT_EQ(store.RowBookmarkBits(9) & bbBookmarkMask, 1 << 3);
    editor.ResetWrapStats();
    editor.SetWordWrap(true);
    EXPECT_EQ(editor.WrapStats().Lines, 20);
    EXPECT_EQ(store.RowCount(), atColumn);
    const int firstOfLine10 = editor.LineToRow(10, 1).y() - 1;
    EXPECT_EQ(store.RowBookmarkBits(firstOfLine10) & bbBookmarkMask, 1 << 3);

    // The override characters exempt their lines once the option is on.
    editor.SetSelection(0, 0);
    editor.SetSelText(u">");
    EXPECT_FALSE(store.RowEndsInCR(0));
    editor.SetOptions(editor.Options() | smoWrapOverride);
    EXPECT_TRUE(store.RowEndsInCR(0));
    EXPECT_EQ(store.RowLength(0), 310);
    EXPECT_EQ(RowLengths(store), FreshRows(editor));
}
