#include "editor/syntax_editor.h"

#include <gtest/gtest.h>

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
