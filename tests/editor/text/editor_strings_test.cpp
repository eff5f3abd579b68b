/*
 * Checks the list-of-lines view of an editor core, where entries are the core's rows, not its
 * logical lines. Edits go through the list and are judged by the core's whole text, which shows
 * where line ends were added, kept or dropped. Long lines cut into several rows get their own
 * tests, because an entry there may have no line end. The last test covers nested update holds on
 * painting.
 */
#include "editor/text/editor_strings.h"

#include "tests/editor/edit_test_support.h"
#include "editor/text/edit_core.h"

#include <gtest/gtest.h>

namespace {

// Chooses the list call a table row makes. The index is unused for opAdd, and the string for
// opDelete.
enum TOp { opAdd, opInsert, opDelete, opPut };

} // namespace

TEST(EditorStrings, RowOperations)
{
    struct Case {
        const char *name;
        QString text;
        TOp op;
        int index;
        QString s;
        QString expected;
    };
    const Case cases[] = {
        {"add to empty", "", opAdd, 0, "ab", "ab\r"},
        {"add after a line end", "a\rb\r", opAdd, 0, "c", "a\rb\rc\r"},
        {"add without a final line end starts a line", "abc", opAdd, 0, "x", "abc\rx\r"},
        {"insert before the first row", "a\rb", opInsert, 0, "z", "z\ra\rb"},
        {"insert past the end", "a\rb", opInsert, 5, "q", "a\rb\rq\r"},
        {"insert past the end after a line end", "a\r", opInsert, 1, "q", "a\rq\r"},
        {"insert at a negative index", "a\rb", opInsert, -1, "q", "a\rb"},
        {"delete the first row", "a\rb", opDelete, 0, "", "b"},
        {"delete the only row", "ab", opDelete, 0, "", ""},
        {"delete the last row", "a\rb", opDelete, 1, "", "a\r"},
        {"delete past the end", "a\rb", opDelete, 5, "", "a\rb"},
        {"put keeps the line end", "a\rb", opPut, 0, "xy", "xy\rb"},
        {"put on the last row", "a\rb", opPut, 1, "q", "a\rq"},
        {"put with a line end in it", "a\rb", opPut, 0, "1\n2", "1\r2\rb"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own core, so no text carries over from the one before.
        TSyntaxEditorCore core;
        LoadText(core, c.text);
        TSyntaxEditorStrings lines(core);
        switch (c.op) {
        case opAdd: lines.Add(c.s); break;
        case opInsert: lines.Insert(c.index, c.s); break;
        case opDelete: lines.Delete(c.index); break;
        case opPut: lines.Put(c.index, c.s); break;
        }
        EXPECT_EQ(core.Text(), c.expected);
    }
}

TEST(EditorStrings, CountAndGet)
{
    TSyntaxEditorCore core;
    TSyntaxEditorStrings lines(core);
    EXPECT_EQ(lines.Count(), 0);
    lines.Add(u"a b");
    EXPECT_EQ(lines.Count(), 1);
    EXPECT_EQ(core.Text(), "a b\r");
    LoadText(core, "one\rtwo\r");
    // The final CR ends the second row and does not start a third entry.
    EXPECT_EQ(lines.Count(), 2);
    EXPECT_EQ(lines[0], "one");
    EXPECT_EQ(lines[1], "two");
    // An index outside the list, on either side, reads as an empty string.
    EXPECT_EQ(lines[2], "");
    EXPECT_EQ(lines[-1], "");
}

// A line of 5000 characters is three entries: the rows cut at 2047.
TEST(EditorStrings, RowsOfACutLine)
{
    TSyntaxEditorCore core;
    TSyntaxEditorStrings lines(core);
    const QString line = QString(5000, 'x');
    LoadText(core, line);
    // 5000 = 2047 + 2047 + 906.
    ASSERT_EQ(lines.Count(), 3);
    EXPECT_EQ(lines[0], QString(2047, 'x'));
    EXPECT_EQ(lines[2], QString(906, 'x'));

    // The row is replaced; the row after it, which the deletion reached, joins it.
    lines.Put(1, u"Q");
    EXPECT_EQ(core.Text(), QString(2047, 'x') + "Q" + QString(906, 'x'));
    // The first row is still full at 2047, and Q with the 906 characters after it makes a second
    // row of 907.
    ASSERT_EQ(lines.Count(), 2);
    EXPECT_EQ(lines[1], "Q" + QString(906, 'x'));
}

TEST(EditorStrings, CutLineInsertAndDelete)
{
    TSyntaxEditorCore core;
    TSyntaxEditorStrings lines(core);
    LoadText(core, QString(5000, 'x'));
    lines.Insert(1, u"n");
    // Row 0 ends in a cut, not a line end, so the new text continues that line and only its own CR
    // is added. The 2953 characters after it are the old rows 1 and 2, 2047 + 906.
    EXPECT_EQ(core.Text(), QString(2047, 'x') + "n\r" + QString(2953, 'x'));
    LoadText(core, QString(5000, 'x'));
    lines.Delete(1);
    // Only the 2047 characters of the middle row go; the pieces around it become one line of 2953.
    EXPECT_EQ(core.Text(), QString(2047, 'x') + QString(906, 'x'));
    LoadText(core, QString(5000, 'x'));
    lines.Add(u"end");
    // The last row has no line end, so Add first closes it with a CR and then writes its own line.
    EXPECT_EQ(core.Text(), QString(5000, 'x') + "\rend\r");
}

TEST(EditorStrings, UpdatesHoldPainting)
{
    TSyntaxEditorCore core;
    TSyntaxEditorStrings lines(core);
    lines.BeginUpdate();
    lines.BeginUpdate();
    EXPECT_FALSE(core.Painting());
    // Holds are counted: after two BeginUpdate calls the first EndUpdate still leaves painting
    // off, and the second turns it on.
    lines.EndUpdate();
    EXPECT_FALSE(core.Painting());
    lines.EndUpdate();
    EXPECT_TRUE(core.Painting());
    lines.EndUpdate(); // unbalanced: nothing
    EXPECT_TRUE(core.Painting());
    lines.Add(u"x");
    lines.Clear();
    EXPECT_EQ(lines.Count(), 0);
}
