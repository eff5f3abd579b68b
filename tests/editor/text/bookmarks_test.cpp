#include "editor/text/bookmarks.h"
#include "editor/control/syntax_editor.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Four rows of three characters each, the first three ending in CR.
const char16_t *const kRows = u"aa\rbb\rcc\rdd";

struct TBookmarkEvents {
    std::vector<int> Set, Cleared;
    std::vector<QString> Freed;
};

void Watch(TSyntaxEditor &editor, TBookmarkEvents &events)
{
    editor.OnBookmarkSet = [&events](TCustomSyntaxEditor &, int index) { events.Set.push_back(index); };
    editor.OnBookmarkClear = [&events](TCustomSyntaxEditor &, int index) { events.Cleared.push_back(index); };
    editor.OnCustomBookmarkFree = [&events](TCustomSyntaxEditor &, const QString &name) {
        events.Freed.push_back(name);
    };
}

} // namespace

// Indexes outside 0 to 9 are rejected before anything changes, negative ones included.
TEST(Bookmarks, IndexOutsideZeroToNineRaises)
{
    TSyntaxEditor editor;
    editor.SetSelText(kRows);
    int line = 0, column = 0;
    for (int index : {-1, -5, 10, 42}) {
        SCOPED_TRACE(index);
        EXPECT_THROW(editor.SetBookmark(index, 1, 1), ESyntaxEditor);
        EXPECT_THROW(editor.GetBookmark(index, line, column), ESyntaxEditor);
        EXPECT_THROW(editor.GotoBookmark(index), ESyntaxEditor);
        EXPECT_THROW(editor.ClearBookmark(index), ESyntaxEditor);
    }
    try {
        editor.SetBookmark(-1, 1, 1);
    } catch (const ESyntaxEditor &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Bookmark index range error"));
    }
    for (int row = 0; row < editor.Store().RowCount(); ++row)
        EXPECT_EQ(editor.RowBookmark(row), -1);
}

// Setting, toggling, replacing on a row, clearing and going to numbered bookmarks.
TEST(Bookmarks, NumberedSetToggleReplaceClear)
{
    TSyntaxEditor editor;
    editor.SetSelText(kRows);
    TBookmarkEvents events;
    Watch(editor, events);
    int line = 0, column = 0;

    editor.SetBookmark(1, 2, 2);
    EXPECT_EQ(events.Set, std::vector<int>{1});
    ASSERT_TRUE(editor.GetBookmark(1, line, column));
    EXPECT_EQ(line, 2);
    EXPECT_EQ(column, 2);
    EXPECT_EQ(editor.RowBookmark(1), 1);

    // The same row again removes it: no event, no column kept.
    editor.SetBookmark(1, 2, 3);
    EXPECT_EQ(events.Set, std::vector<int>{1});
    EXPECT_FALSE(editor.GetBookmark(1, line, column));
    EXPECT_EQ(editor.Store().GetBookmarkColumn(1), 0);
    EXPECT_EQ(editor.RowBookmark(1), -1);

    // Bookmark 2 on the row of bookmark 1 leaves 1 set but on no row.
    editor.SetBookmark(1, 3, 1);
    editor.SetBookmark(2, 3, 2);
    EXPECT_FALSE(editor.GetBookmark(1, line, column));
    EXPECT_EQ(editor.RowBookmark(2), 2);
    editor.SetSelection(0, 0);
    editor.GotoBookmark(1);
    EXPECT_EQ(editor.SelStart(), 0);
    editor.GotoBookmark(2);
    EXPECT_EQ(editor.SelStart(), 7);

    // A column past the row's end goes to the row's end; out-of-range lines clamp.
    editor.SetBookmark(3, 4, 40);
    ASSERT_TRUE(editor.GetBookmark(3, line, column));
    EXPECT_EQ(line, 4);
    EXPECT_EQ(column, 2);
    editor.GotoBookmark(3);
    EXPECT_EQ(editor.SelStart(), 10);
    editor.SetBookmark(4, -7, -3);
    ASSERT_TRUE(editor.GetBookmark(4, line, column));
    EXPECT_EQ(line, 1);
    EXPECT_EQ(column, 1);

    // Clearing fires only for a bookmark a row carries.
    events.Cleared.clear();
    editor.ClearBookmark(1); // set but on no row
    editor.ClearBookmark(2);
    editor.ClearBookmark(7); // never set
    EXPECT_EQ(events.Cleared, std::vector<int>{2});
    EXPECT_FALSE(editor.GetBookmark(2, line, column));
}

// The commands set a bookmark at the caret and go back to it.
TEST(Bookmarks, CommandsSetAtCaretAndGoTo)
{
    TSyntaxEditor editor;
    editor.SetSelText(kRows);
    editor.SetSelection(4, 4); // row 2, column 2
    EXPECT_TRUE(editor.BookmarkCommand(25));
    int line = 0, column = 0;
    ASSERT_TRUE(editor.GetBookmark(5, line, column));
    EXPECT_EQ(line, 2);
    EXPECT_EQ(column, 2);
    editor.SetSelection(0, 0);
    EXPECT_TRUE(editor.BookmarkCommand(35));
    EXPECT_EQ(editor.SelStart(), 4);
    EXPECT_FALSE(editor.BookmarkCommand(19));
    EXPECT_FALSE(editor.BookmarkCommand(40));
    // Set again at the same place: off.
    editor.SetSelection(4, 4);
    editor.BookmarkCommand(25);
    EXPECT_FALSE(editor.GetBookmark(5, line, column));
}

// With word wrap a bookmark set on a continuation row goes to its line's first
// row; when that row carries it already the bookmark is cleared and no column
// stays behind.
TEST(Bookmarks, WordWrapSetOnContinuationRow)
{
    TSyntaxEditor editor;
    editor.SetSelText(QString(3000, QChar(u'x')) + QStringLiteral("\ry"));
    TTextStore &store = editor.Store();
    ASSERT_EQ(store.RowCount(), 3);
    ASSERT_TRUE(store.RowBookmarkBits(1) & bbContinuation);

    const TBookmarkSetResult placed = SetStoreBookmark(store, 0, 1, 5, true);
    EXPECT_TRUE(placed.Placed);
    EXPECT_EQ(placed.PlacedRow, 0);
    EXPECT_EQ(BookmarkOnRow(store, 0), 0);
    EXPECT_EQ(store.GetBookmarkColumn(0), 5);
    EXPECT_TRUE(store.RowBookmarkBits(1) & bbContinuation);

    const TBookmarkSetResult cleared = SetStoreBookmark(store, 0, 1, 2, true);
    EXPECT_FALSE(cleared.Placed);
    EXPECT_EQ(cleared.ClearedRow, 0);
    EXPECT_EQ(FindBookmarkRow(store, 0), -1);
    EXPECT_EQ(store.GetBookmarkColumn(0), 0);

    // Without word wrap the continuation row takes it.
    EXPECT_EQ(SetStoreBookmark(store, 0, 1, 2, false).PlacedRow, 1);
    EXPECT_TRUE(store.CheckConsistency());
}

// Numbered bookmarks ride on their rows through edits; a deleted row takes its
// bookmark with it and gives none to the row that takes its place.
TEST(Bookmarks, NumberedFollowEdits)
{
    struct Case {
        const char *Name;
        qint64 From, To;       // the range replaced
        const char16_t *Text;  // by this text
        int Line;              // the line of bookmark 1 (row "bb") after, 0: gone
        int OtherLine;         // the line of bookmark 2 (row "cc") after, 0: gone
    };
    const Case cases[] = {
        {"insert a line before", 0, 0, u"x\r", 3, 4},
        {"insert inside the row", 4, 4, u"xyz", 2, 3},
        {"insert a line end inside the row", 4, 4, u"\r", 2, 4},
        {"insert after", 9, 9, u"q\r", 2, 3},
        {"delete before", 0, 3, u"", 1, 2},
        {"delete inside the row", 3, 4, u"", 2, 3},
        {"delete the whole marked row", 3, 6, u"", 0, 2},
        {"delete the row and the start of the next", 3, 7, u"", 0, 2},
        {"delete across from the row before", 1, 5, u"", 0, 2},
        {"delete after", 9, 11, u"", 2, 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        TSyntaxEditor editor;
        editor.SetSelText(kRows);
        editor.SetBookmark(1, 2, 1);
        editor.SetBookmark(2, 3, 1);
        editor.SetSelection(c.From, c.To);
        editor.SetSelText(c.Text);
        int line = 0, column = 0;
        EXPECT_EQ(editor.GetBookmark(1, line, column) ? line : 0, c.Line);
        EXPECT_EQ(editor.GetBookmark(2, line, column) ? line : 0, c.OtherLine);
        EXPECT_TRUE(editor.Store().CheckConsistency());
    }
}

// Named bookmarks: replacing by name (any letter case), equal offsets, the name list.
TEST(Bookmarks, NamedAddFindDeleteNames)
{
    std::vector<QString> freed;
    TCustomBookmarks marks;
    marks.OnFree = [&freed](const QString &name) { freed.push_back(name); };
    marks.Add("b", 5);
    marks.Add("a", 5);
    marks.Add("c", 2);
    marks.Add("B", 9); // replaces "b"
    EXPECT_EQ(marks.Count(), 3);
    EXPECT_EQ(marks.Find("b"), 9);
    EXPECT_EQ(marks.Find("zz"), -1);
    const std::vector<TBookmarkName> order{{"c", 2}, {"a", 5}, {"B", 9}};
    EXPECT_EQ(marks.InOffsetOrder(), order);
    // A new entry goes before entries with an equal offset.
    marks.Add("d", 5);
    EXPECT_EQ(marks.InOffsetOrder()[1].Name, QStringLiteral("d"));
    marks.Delete("A");
    EXPECT_EQ(marks.Find("d"), 5);
    EXPECT_EQ(marks.Find("a"), -1);
    marks.Delete("nothing");
    const std::vector<TBookmarkName> names{{"B", 9}, {"c", 2}, {"d", 5}};
    EXPECT_EQ(marks.Names(), names);
    EXPECT_TRUE(freed.empty());
}

// Marks of one kind go together: exactly the names with the prefix as written,
// the others keep their offsets, their order and their lookups.
TEST(Bookmarks, NamedDeleteStartingWith)
{
    std::vector<QString> freed;
    TCustomBookmarks marks;
    marks.OnFree = [&freed](const QString &name) { freed.push_back(name); };
    marks.Add("msg3_10", 40);
    marks.Add("msg2_1", 3);
    marks.Add("msg3_2", 3);
    marks.Add("MSG3_7", 20);
    marks.Add("other", 3);
    marks.Add("msg3", 8);
    marks.DeleteStartingWith("msg3_");
    const std::vector<TBookmarkName> order{{"other", 3}, {"msg2_1", 3}, {"msg3", 8}, {"MSG3_7", 20}};
    EXPECT_EQ(marks.InOffsetOrder(), order);
    EXPECT_EQ(marks.Count(), 4);
    EXPECT_EQ(marks.Find("msg3_2"), -1);
    EXPECT_EQ(marks.Find("msg3_10"), -1);
    EXPECT_EQ(marks.Find("msg3_7"), 20);
    EXPECT_EQ(marks.Find("msg2_1"), 3);
    marks.DeleteStartingWith("none");
    EXPECT_EQ(marks.Count(), 4);
    EXPECT_TRUE(freed.empty());
}

// Named bookmarks through edits before, at, inside, across and after them.
TEST(Bookmarks, NamedFollowEdits)
{
    struct Case {
        const char *Name;
        qint64 From, To;
        const char16_t *Text;
        qint64 At;         // where the bookmark at offset 4 stands after, -1: gone
        qint64 TwinAt;     // the second bookmark at offset 4
    };
    const Case cases[] = {
        {"insert before", 1, 1, u"xy", 6, 6},
        {"insert at it", 4, 4, u"xy", 6, 6},
        {"insert after", 5, 5, u"xy", 4, 4},
        {"delete before", 0, 2, u"", 2, 2},
        {"delete ending at it", 2, 4, u"", 2, 2},
        {"delete from it", 4, 6, u"", -1, -1},
        {"delete across it", 3, 6, u"", -1, -1},
        {"delete after", 5, 7, u"", 4, 4},
        {"replace across it", 3, 6, u"q", -1, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        TSyntaxEditor editor;
        editor.SetSelText(kRows);
        TBookmarkEvents events;
        Watch(editor, events);
        editor.SetNamedBookmark("one", 4);
        editor.SetNamedBookmark("two", 4);
        editor.SetSelection(c.From, c.To);
        editor.SetSelText(c.Text);
        EXPECT_EQ(editor.FindNamedBookmark("one"), c.At);
        EXPECT_EQ(editor.FindNamedBookmark("two"), c.TwinAt);
        EXPECT_EQ(events.Freed.size(), c.At < 0 ? 2u : 0u);
        const auto &names = editor.GetBookmarkNames();
        EXPECT_EQ(names.size(), c.At < 0 ? 0u : 2u);
    }
}

// One of two bookmarks at an offset deleted by name: the other stays findable
// and still moves; going to it puts the caret there; emptying the text frees all.
TEST(Bookmarks, NamedTwinsGotoAndWholeTextDeleted)
{
    TSyntaxEditor editor;
    editor.SetSelText(kRows);
    TBookmarkEvents events;
    Watch(editor, events);
    editor.SetNamedBookmark("one", 4);
    editor.SetNamedBookmark("two", 4);
    editor.SetNamedBookmark("end", 11);
    editor.DeleteNamedBookmark("one");
    editor.SetSelection(0, 0);
    editor.SetSelText(u"zz");
    EXPECT_EQ(editor.FindNamedBookmark("two"), 6);
    editor.GotoNamedBookmark("two");
    EXPECT_EQ(editor.SelStart(), 6);
    EXPECT_EQ(editor.SelLength(), 0);
    editor.GotoNamedBookmark("missing");
    EXPECT_EQ(editor.SelStart(), 6);

    editor.SelectAll();
    editor.SetSelText(u"");
    EXPECT_EQ(events.Freed, (std::vector<QString>{"two", "end"}));
    EXPECT_EQ(editor.FindNamedBookmark("end"), -1);
    EXPECT_TRUE(editor.GetBookmarkNames().empty());
}
