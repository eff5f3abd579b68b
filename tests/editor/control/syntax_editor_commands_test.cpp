/*
 * Runs editor commands through ExecuteCommand on a real, shown control and compares the text,
 * selection, caret column and view they leave behind. Prepare gives the tests a common start:
 * fixed-pitch font, small window, text inserted, undo log emptied. One table covers single
 * commands on short texts, and the tests after it cover what shows only over several commands,
 * such as column tracking, paging and undo grouping. Offsets count characters of the whole text
 * with a lone CR as line end, so in ab\rcd the second row starts at 3.
 */
#include "editor/scheme/editor_commands.h"
#include "editor/control/syntax_editor.h"

#include <QApplication>

#include <gtest/gtest.h>

namespace {

// A shown control in a fixed-pitch font, so the caret may stand beyond line ends.
void Prepare(TSyntaxEditor &editor, const QString &text, quint32 options = 0)
{
    // Without a frame and scroll bars the text area is not cut down by them; the paging test reads
    // the resulting row count from the metrics.
    editor.setFrameShape(QFrame::NoFrame);
    editor.SetScrollBars(ssNone);
    QFont font(QStringLiteral("DejaVu Sans Mono"));
    font.setPointSize(10);
    editor.SetEditorFont(font);
    editor.resize(400, 170);
    editor.show();
    editor.SetSelText(text);
    // The options are added to those the control already has, so a test names just the one it is
    // about.
    editor.SetOptions(editor.Options() | options);
    // Inserting the text is itself an edit. Emptying the log and clearing the modified mark make
    // it the starting point, which UndoGroupsAndToggles needs when it expects nothing left to undo
    // after its own deletions.
    editor.Core().UndoBracket(ubEmptyLog);
    editor.Core().SetModified(false);
}

QString LongLine(int length)
{
    QString line;
    // The letters run from a to z again and again with no blank or line end between them, so the
    // row break in the table's long text comes from its length.
    for (int i = 0; i < length; ++i)
        line.append(QChar(char16_t(u'a' + i % 26)));
    return line;
}

} // namespace

// Each command on a small text: the text, selection and caret column it leaves.
TEST(SyntaxEditorCommands, CommandsOnSmallTexts)
{
    // The second row starts at offset 2047, so 2100 lies in it and Home goes to 2047. End from
    // offset 5 stops at 2046, because offset 2047 already counts as the start of the next row.
    // Deleting the line at 2100 removes the second row only and leaves the first 2047 characters.
    const QString wrapped = LongLine(3000); // rows of 2047 and 953 characters
    const quint32 eol = smoCaretAfterEOL;
    // The rows pin down edges as much as plain moves. End skips trailing blanks: in "ab", two
    // spaces and a tab it stops at 2. Page Down with less than a page left goes to the text's end,
    // 5 in a\rb\rc, not to the last row's start. Delete line does nothing while characters are
    // selected.
    const struct {
        QString Text;
        // An anchor above the caret is a backward selection: 4 and 1 on abcdef select bcd, and
        // Delete leaves aef with the caret at 1.
        qint64 Anchor, Caret;
        // A plain int, so that numbers such as 48, 255 and -1 can be passed too; the table expects
        // them to change nothing.
        int Command;
        // Without it the anchor normally follows the caret: Left from 10-15 gives 14-14, one step
        // from the caret and not the selection's start. The word deletions on read-only text still
        // leave the word selected, 7-4 for the last word of "foo bar", though nothing is deleted.
        bool Extend;
        quint32 Options;
        // The offset stays at the row's end while the column runs on. Delete there first fills the
        // gap: with abc ending at 3 and the caret at column 6, a tab and two spaces go in before
        // def is joined, which gives offset 6. Backspace at column 6 just steps back to 5.
        int BeyondColumn; // the caret stands beyond its row's end at this column; -1 not
        bool ReadOnly;
        QString Result; // null: unchanged
        qint64 ResultAnchor, ResultCaret;
        int CaretColumn; // -1: not checked
        bool Beyond;
    } cases[] = {
        {u"abcdefghijklmnopq"_qs, 10, 15, caLEFT, true, 0, -1, false, {}, 10, 14, -1, false},
        {u"abcdefghijklmnopq"_qs, 10, 15, caLEFT, false, 0, -1, false, {}, 14, 14, 14, false},
        {u"abc"_qs, 0, 0, caLEFT, false, 0, -1, false, {}, 0, 0, 0, false},
        {u"ab\rcd"_qs, 3, 3, caLEFT, false, 0, -1, false, {}, 2, 2, 2, false},
        {u"abc"_qs, 3, 3, caRIGHT, false, 0, -1, false, {}, 3, 3, -1, false},
        {u"ab\rcd"_qs, 2, 2, caRIGHT, false, 0, -1, false, {}, 3, 3, -1, false},
        {u"abc\rdef"_qs, 3, 3, caRIGHT, false, eol, -1, false, {}, 3, 3, 4, true},
        {u"abc\rdef"_qs, 3, 3, caRIGHT, false, eol, 9, false, {}, 3, 3, 10, true},
        {u"abc\rdef"_qs, 1, 1, caRIGHT, false, eol, -1, false, {}, 2, 2, 2, false},
        {u"abc\rdef"_qs, 4, 4, caLEFT, false, eol, -1, false, {}, 4, 4, -1, false},
        {u"abc\rdef"_qs, 3, 3, caLEFT, false, eol, 5, false, {}, 3, 3, 4, true},
        {u"abc\rdef"_qs, 3, 3, caLEFT, false, eol, 4, false, {}, 3, 3, 3, false},
        {u"ab\r  cd"_qs, 6, 6, caLINEHOME, false, 0, -1, false, {}, 3, 3, 0, false},
        {wrapped, 2100, 2100, caLINEHOME, false, 0, -1, false, {}, 2047, 2047, 0, false},
        {u"ab\r"_qs, 3, 3, caLINEHOME, false, 0, -1, false, {}, 3, 3, -1, false},
        {u"ab  \t\rx"_qs, 0, 0, caLINEEND, false, 0, -1, false, {}, 2, 2, 2, false},
        {u"ab\rcd "_qs, 3, 3, caLINEEND, true, 0, -1, false, {}, 3, 5, 2, false},
        {wrapped, 5, 5, caLINEEND, false, 0, -1, false, {}, 2046, 2046, 2046, false},
        {u"abcdef\rxyz"_qs, 9, 9, caUP, false, 0, -1, false, {}, 2, 2, -1, false},
        {u"abcdef\rxyz"_qs, 2, 2, caUP, false, 0, -1, false, {}, 2, 2, -1, false},
        {u"ab\rcd\r"_qs, 6, 6, caUP, false, 0, -1, false, {}, 3, 3, -1, false},
        {u"abc\rdefg"_qs, 2, 2, caDOWN, false, 0, -1, false, {}, 6, 6, -1, false},
        {u"abc\rdefg"_qs, 2, 2, caDOWN, true, 0, -1, false, {}, 2, 6, -1, false},
        {u"abcdef\rxy\r"_qs, 5, 5, caDOWN, false, 0, -1, false, {}, 9, 9, -1, false},
        {u"abc\rde"_qs, 5, 5, caDOWN, false, 0, -1, false, {}, 5, 5, -1, false},
        {u"abc\rde\r"_qs, 5, 5, caDOWN, false, 0, -1, false, {}, 7, 7, -1, false},
        {u"abcdef\rxy\r"_qs, 5, 5, caDOWN, false, eol, -1, false, {}, 9, 9, 5, true},
        {u"abcdef\rxy\r"_qs, 2, 2, caPAGEUP, false, 0, -1, false, {}, 2, 2, -1, false},
        {u"a\rb\rc"_qs, 0, 0, caPAGEDOWN, false, 0, -1, false, {}, 5, 5, -1, false},
        {u"a\rb\rc"_qs, 5, 5, caPAGEUP, true, 0, -1, false, {}, 5, 0, -1, false},
        {u"foo bar"_qs, 7, 7, caWORDLEFT, false, 0, -1, false, {}, 4, 4, 4, false},
        {u"foo bar"_qs, 5, 5, caWORDLEFT, false, 0, -1, false, {}, 4, 4, -1, false},
        {u"foo bar"_qs, 4, 4, caWORDLEFT, false, 0, -1, false, {}, 0, 0, -1, false},
        {u"  foo"_qs, 2, 2, caWORDLEFT, false, 0, -1, false, {}, 0, 0, -1, false},
        {u"a 9x"_qs, 4, 4, caWORDLEFT, false, 0, -1, false, {}, 3, 3, -1, false},
        {u"one, two"_qs, 5, 5, caWORDLEFT, false, 0, -1, false, {}, 0, 0, -1, false},
        {u"ab\rcd"_qs, 3, 3, caWORDLEFT, false, 0, -1, false, {}, 0, 0, -1, false},
        {u"foo bar"_qs, 0, 0, caWORDRIGHT, false, 0, -1, false, {}, 4, 4, 4, false},
        {u"foo bar"_qs, 4, 4, caWORDRIGHT, false, 0, -1, false, {}, 7, 7, -1, false},
        {u"foo\rbar"_qs, 1, 1, caWORDRIGHT, true, 0, -1, false, {}, 1, 4, 0, false},
        {u"ab\rcd"_qs, 4, 4, caDOCSTART, false, 0, -1, false, {}, 0, 0, 0, false},
        {u"ab\rcd"_qs, 0, 0, caDOCEND, false, 0, -1, false, {}, 5, 5, 2, false},
        {u"ab\rcd\r"_qs, 0, 0, caDOCEND, false, 0, -1, false, {}, 6, 6, 0, false},
        {u"ab\rcd"_qs, 1, 5, caDOCEND, false, 0, -1, false, {}, 1, 5, -1, false},
        {u"abc"_qs, 1, 1, caDELETE, false, 0, -1, false, u"ac"_qs, 1, 1, 1, false},
        {u"abc"_qs, 3, 3, caDELETE, false, 0, -1, false, {}, 3, 3, -1, false},
        {u"ab\rcd"_qs, 2, 2, caDELETE, false, 0, -1, false, u"abcd"_qs, 2, 2, -1, false},
        {u"abcdef"_qs, 4, 1, caDELETE, false, 0, -1, false, u"aef"_qs, 1, 1, -1, false},
        {u"abc\rdef"_qs, 3, 3, caDELETE, false, eol, 6, false, u"abc\t  def"_qs, 6, 6, 6, false},
        {u"abc"_qs, 1, 1, caDELETE, false, 0, -1, true, {}, 1, 1, -1, false},
        {u"abc"_qs, 2, 2, caBACKSPACE, false, 0, -1, false, u"ac"_qs, 1, 1, 1, false},
        {u"abc"_qs, 0, 0, caBACKSPACE, false, 0, -1, false, {}, 0, 0, -1, false},
        {u"ab\rcd"_qs, 3, 3, caBACKSPACE, false, 0, -1, false, u"abcd"_qs, 2, 2, 2, false},
        {u"abc\rdef"_qs, 3, 3, caBACKSPACE, false, eol, 6, false, {}, 3, 3, 5, true},
        {u"ab\rcd\ref"_qs, 4, 4, caDELETELINE, false, 0, -1, false, u"ab\ref"_qs, 3, 3, -1, false},
        {u"ab\rcd\ref"_qs, 3, 4, caDELETELINE, false, 0, -1, false, {}, 3, 4, -1, false},
        {u"ab\rcd\ref"_qs, 4, 4, caDELETELINE, false, 0, -1, true, {}, 4, 4, -1, false},
        {wrapped, 2100, 2100, caDELETELINE, false, 0, -1, false, wrapped.left(2047), 2047, 2047, -1, false},
        {u"foo bar"_qs, 7, 7, caDELPREVWORD, false, 0, -1, false, u"foo "_qs, 4, 4, -1, false},
        {u"foo bar"_qs, 0, 0, caDELPREVWORD, false, 0, -1, false, {}, 0, 0, -1, false},
        {u"foo bar"_qs, 7, 7, caDELPREVWORD, false, 0, -1, true, {}, 7, 4, -1, false},
        {u"foo bar"_qs, 0, 0, caDELNEXTWORD, false, 0, -1, false, u"bar"_qs, 0, 0, -1, false},
        {u"foo bar"_qs, 0, 0, caDELNEXTWORD, false, 0, -1, true, {}, 0, 4, -1, false},
        {u"abc"_qs, 1, 2, 48, false, 0, -1, false, {}, 1, 2, -1, false},
        {u"abc"_qs, 1, 2, 255, false, 0, -1, false, {}, 1, 2, -1, false},
        {u"abc"_qs, 1, 2, -1, false, 0, -1, false, {}, 1, 2, -1, false},
    };
    for (const auto &c : cases) {
        // The text is cut to 20 characters because the wrapped one has 3000.
        SCOPED_TRACE(testing::Message() << EditorCommandName(c.Command).toStdString() << " " << c.Command << " on "
                                        << c.Text.left(20).toStdString() << " " << c.Anchor << "-" << c.Caret
                                        << (c.Extend ? " extend" : "") << (c.Options ? " after-end" : "")
                                        << (c.ReadOnly ? " read-only" : ""));
        // A new control for each row keeps selection, options and undo log from carrying over to
        // the next.
        TSyntaxEditor editor;
        Prepare(editor, c.Text, c.Options);
        // This equality holds because smoCaretAfterEOL is the only option the table uses; a row
        // with another option would need a different check.
        ASSERT_EQ(editor.VirtualSpaceAllowed(), c.Options != 0);
        // The selection puts the caret on the row's end first, and the column beyond it is then
        // laid over that position.
        editor.SetSelection(c.Anchor, c.Caret);
        if (c.BeyondColumn >= 0)
            editor.Core().SetBeyondEnd(true, c.BeyondColumn);
        // Set after the text and selection are in place, so that it bears on the command alone.
        editor.ReadOnly = c.ReadOnly;
        editor.ExecuteCommand(c.Command, 0, c.Extend);
        // The {} in the table makes a null string, which differs from an empty one: a command
        // expected to empty the text would need a non-null empty result.
        EXPECT_EQ(editor.Core().Text(), c.Result.isNull() ? c.Text : c.Result);
        EXPECT_EQ(editor.Core().SelAnchor(), c.ResultAnchor);
        EXPECT_EQ(editor.Core().SelCaret(), c.ResultCaret);
        if (c.CaretColumn >= 0) {
            EXPECT_EQ(editor.Core().CaretColumn(), c.CaretColumn);
        }
        // Checked for every row, so a command must also drop the state when it no longer applies:
        // Left from column 4 of abc lands on its real end, column 3.
        EXPECT_EQ(editor.Core().BeyondEnd(), c.Beyond);
        EXPECT_TRUE(editor.Store().CheckConsistency());
    }
}

// Right beyond the end of a row stops at the widest caret column.
TEST(SyntaxEditorCommands, CaretColumnBeyondTheEndIsBounded)
{
    TSyntaxEditor editor;
    Prepare(editor, u"abc\rdef"_qs, smoCaretAfterEOL);
    editor.SetSelection(3, 3);
    // From column 3 the limit is reached after 2044 steps; the remaining 56 must leave the caret
    // where it is.
    for (int i = 0; i < 2100; ++i)
        editor.ExecuteCommand(caRIGHT, 0, false);
    EXPECT_EQ(editor.Core().CaretColumn(), 2047);
    EXPECT_EQ(editor.Core().SelCaret(), 3);
    EXPECT_TRUE(editor.Core().BeyondEnd());
}

// Vertical moves with column tracking keep the column across a short row.
TEST(SyntaxEditorCommands, ColumnTrackingKeepsTheColumn)
{
    TSyntaxEditor editor;
    Prepare(editor, u"abcdef\rx\rabcdef\rab"_qs, smoColumnTrack);
    // Offset 5 is column 5 of the first row. The rows start at 0, 7, 9 and 16, so Down stops at 8,
    // the end of the one-letter row, and the next Down reaches 9 + 5 = 14. Taking the column from
    // the short row would give 10 instead.
    editor.SetSelection(5, 5);
    editor.ExecuteCommand(caDOWN, 0, false);
    EXPECT_EQ(editor.Core().SelCaret(), 8);
    editor.ExecuteCommand(caDOWN, 0, false);
    EXPECT_EQ(editor.Core().SelCaret(), 14);
    editor.ExecuteCommand(caUP, 0, false);
    editor.ExecuteCommand(caUP, 0, false);
    EXPECT_EQ(editor.Core().SelCaret(), 5);
    // Another caret change reads the column anew.
    editor.ExecuteCommand(caLEFT, 0, false);
    editor.ExecuteCommand(caDOWN, 0, false);
    editor.ExecuteCommand(caDOWN, 0, false);
    // Left moved the caret to column 4, so the third row is now entered at 9 + 4 = 13.
    EXPECT_EQ(editor.Core().SelCaret(), 13);
}

// Page moves go a window's rows and scroll the view with the caret; the scroll
// commands move the view a row and take the caret along at the window's edge.
TEST(SyntaxEditorCommands, PagesAndScrolling)
{
    TSyntaxEditor editor;
    QString text;
    // Each row has four characters with its CR, so row n starts at offset 4 * n; the expectations
    // below rest on this.
    for (int i = 0; i < 60; ++i)
        text += u"row\r"_qs;
    Prepare(editor, text);
    const int page = editor.Metrics().VisibleRows;
    // With two rows or fewer the caret could not stand inside the window between its top and
    // bottom edges, as the scrolling steps need.
    ASSERT_GT(page, 2);
    editor.SetSelection(0, 0);
    editor.ExecuteCommand(caPAGEDOWN, 0, false);
    EXPECT_EQ(editor.Core().SelCaret(), 4 * page);
    EXPECT_EQ(editor.TopRow(), page);
    editor.ExecuteCommand(caPAGEDOWN, 0, true);
    EXPECT_EQ(editor.Core().SelAnchor(), 4 * page);
    EXPECT_EQ(editor.Core().SelCaret(), 8 * page);
    editor.ExecuteCommand(caPAGEUP, 0, false);
    EXPECT_EQ(editor.Core().SelCaret(), 4 * page);
    EXPECT_EQ(editor.TopRow(), page);

    editor.SetSelection(4 * page, 4 * page); // the top row
    editor.ExecuteCommand(caSCROLLDOWN, 0, false);
    EXPECT_EQ(editor.TopRow(), page + 1);
    EXPECT_EQ(editor.Core().SelCaret(), 4 * (page + 1));
    // The caret is now on the window's second row at most, so scrolling back leaves it visible and
    // it stays put.
    editor.ExecuteCommand(caSCROLLUP, 0, false);
    EXPECT_EQ(editor.TopRow(), page);
    EXPECT_EQ(editor.Core().SelCaret(), 4 * (page + 1));
    // The caret on the bottom row goes up with the view.
    const qint64 bottom = 4 * (2 * page - 1);
    editor.SetSelection(bottom, bottom);
    // Selecting the last visible row must not scroll; otherwise the next step would not start at
    // the window's bottom edge.
    ASSERT_EQ(editor.TopRow(), page);
    editor.ExecuteCommand(caSCROLLUP, 0, false);
    EXPECT_EQ(editor.TopRow(), page - 1);
    EXPECT_EQ(editor.Core().SelCaret(), bottom - 4);
    editor.SetTopRow(0);
    editor.ExecuteCommand(caSCROLLUP, 0, false);
    EXPECT_EQ(editor.TopRow(), 0);
}

// Deletions are undo steps of their own; a Backspace that deletes nothing leaves
// no group behind; undo and redo run from their commands; Insert toggles the mode.
TEST(SyntaxEditorCommands, UndoGroupsAndToggles)
{
    TSyntaxEditor editor;
    Prepare(editor, u"foo bar"_qs);
    editor.SetSelection(0, 0);
    // Nothing stands before offset 0. Had this left an empty group, CanUndo would still be true
    // after the two undos below.
    editor.ExecuteCommand(caBACKSPACE, 0, false);
    editor.SetSelection(7, 7);
    editor.ExecuteCommand(caDELPREVWORD, 0, false);
    editor.ExecuteCommand(caBACKSPACE, 0, false);
    EXPECT_EQ(editor.Core().Text(), u"foo"_qs);
    editor.ExecuteCommand(caUNDO, 0, false);
    EXPECT_EQ(editor.Core().Text(), u"foo "_qs);
    editor.ExecuteCommand(caUNDO, 0, false);
    EXPECT_EQ(editor.Core().Text(), u"foo bar"_qs);
    EXPECT_FALSE(editor.Core().CanUndo());
    editor.ExecuteCommand(caREDO, 0, false);
    EXPECT_EQ(editor.Core().Text(), u"foo "_qs);

    std::vector<quint8> flags;
    editor.OnChange = [&](TCustomSyntaxEditor &sender) { flags.push_back(sender.ChangeFlags()); };
    EXPECT_TRUE(editor.InsertMode());
    editor.ExecuteCommand(caINSTOGGLE, 0, false);
    EXPECT_FALSE(editor.InsertMode());
    // Needed before back(), which is undefined on an empty vector.
    ASSERT_FALSE(flags.empty());
    EXPECT_TRUE(flags.back() & cfInsertMode);
    editor.ReadOnly = true;
    // A step is still there to undo, since the redo put it back; only the read-only state holds
    // the text at "foo ".
    editor.ExecuteCommand(caUNDO, 0, false);
    EXPECT_EQ(editor.Core().Text(), u"foo "_qs);
}
