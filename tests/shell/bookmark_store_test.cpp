#include "shell/bookmark_store.h"

#include "../test_files.h"
#include "editor/control/syntax_editor.h"
#include "platform/ini_file.h"
#include "shell/editor_entry.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace orv;

namespace {

class BookmarkStore : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QWidget tabs;
    TBookmarkStore store;

    void SetUp() override
    {
        store.ConfigDir = dir.path() + QStringLiteral("/config/");
        ASSERT_TRUE(QDir().mkpath(store.ConfigDir + QStringLiteral("bookmark")));
    }
    QString markText(const QString &number) const
    {
        return TIniFile(store.ConfigDir + QStringLiteral("bookmark/") + number)
            .ReadString(QStringLiteral("mark"), QStringLiteral("mark"), QStringLiteral("<none>"));
    }
    // Saves a document of four lines under the name, with the marks given.
    void save(const QString &name, int bookmark = -1, int line = 0)
    {
        TEditorEntry entry(&tabs, name);
        entry.Memo->SetLines({QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three"),
                              QStringLiteral("four")});
        if (bookmark >= 0)
            entry.Memo->SetBookmark(bookmark, line, 1);
        entry.Memo->SetCaretPos(QPoint(2, 3));
        store.SaveBookmarks(entry);
    }
};

TEST_F(BookmarkStore, MarksAndCaretAreStoredAndRestored)
{
    save(QStringLiteral("/site/a.htm"), 3, 4);
    const QString number = store.NumberOf(QStringLiteral("/site/a.htm"));
    EXPECT_EQ(number, QStringLiteral("1"));
    EXPECT_EQ(markText(number), QStringLiteral("3:4:1:-1:3:2:"));
    // Without bookmarks the caret is stored alone.
    save(QStringLiteral("/site/b.htm"));
    EXPECT_EQ(markText(store.NumberOf(QStringLiteral("/site/b.htm"))), QStringLiteral("-1:3:2:"));

    TSyntaxEditor editor(&tabs);
    editor.SetLines({QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three"), QStringLiteral("four")});
    store.LoadBookmarks(editor, number);
    int line = 0, column = 0;
    ASSERT_TRUE(editor.GetBookmark(3, line, column));
    EXPECT_EQ(line, 4);
    QPoint caret;
    editor.GetCaretPos(caret);
    EXPECT_EQ(caret, QPoint(2, 3));

    // Switched off, the store neither saves nor restores.
    store.Enabled = false;
    save(QStringLiteral("/site/c.htm"), 1, 1);
    EXPECT_TRUE(TIniFile(store.IndexFileName()).ReadString(QStringLiteral("bookmarks"), QStringLiteral("/site/c.htm"), QString()).isEmpty());
}

TEST_F(BookmarkStore, TheRingComesRoundAndConfigurationFilesKeepTheirNumbers)
{
    for (int i = 1; i <= kBookmarkRing; ++i)
        save(QStringLiteral("/site/%1.htm").arg(i));
    EXPECT_EQ(store.NumberOf(QStringLiteral("/site/1.htm")), QStringLiteral("1"));
    save(QStringLiteral("/site/new.htm"));
    EXPECT_EQ(store.NumberOf(QStringLiteral("/site/new.htm")), QStringLiteral("1"));
    EXPECT_TRUE(store.NumberOf(QStringLiteral("/site/1.htm")).isEmpty());
    EXPECT_EQ(store.NumberOf(QStringLiteral("/site/2.htm")), QStringLiteral("2"));

    save(store.ConfigDir + QStringLiteral("template/a.htm"));
    save(store.ConfigDir + QStringLiteral("template/b.htm"));
    EXPECT_EQ(store.NumberOf(store.ConfigDir + QStringLiteral("template/a.htm")), QStringLiteral("-1"));
    EXPECT_EQ(store.NumberOf(store.ConfigDir + QStringLiteral("template/b.htm")), QStringLiteral("-2"));
    save(store.ConfigDir + QStringLiteral("template/a.htm"));
    EXPECT_EQ(store.NumberOf(store.ConfigDir + QStringLiteral("template/a.htm")), QStringLiteral("-1"));
}

TEST_F(BookmarkStore, DamagedDataRestoresWhatIsSound)
{
    struct Case {
        const char *name;
        QString number;
        QString text;
        int bookmark1Line; // 0: not set
        QPoint caret;      // null: where it stood

    };
    const Case cases[] = {
        {"sound", QStringLiteral("7"), QStringLiteral("1:2:1:-1:4:3:"), 2, QPoint(3, 4)},
        {"a field that is no number", QStringLiteral("7"), QStringLiteral("1:x:1:-1:4:3:"), 0, QPoint(3, 4)},
        {"an index out of range", QStringLiteral("7"), QStringLiteral("12:2:1:1:3:1:"), 3, QPoint()},
        {"no final colon", QStringLiteral("7"), QStringLiteral("1:2:1:-1:4:3"), 2, QPoint(3, 4)},
        {"a line past the end", QStringLiteral("7"), QStringLiteral("1:99:1:"), 0, QPoint()},
        {"a number that names another file", QStringLiteral("../../x"), QStringLiteral("1:2:1:"), 0, QPoint()},
        {"no number", QString(), QString(), 0, QPoint()},
    };
    WriteFile(dir.path() + QStringLiteral("/x"), "[mark]\nmark=1:2:1:\n");
    for (const Case &c : cases) {
        if (!c.text.isEmpty())
            TIniFile(store.ConfigDir + QStringLiteral("bookmark/7")).WriteString(QStringLiteral("mark"), QStringLiteral("mark"), c.text);
        TSyntaxEditor editor(&tabs);
        editor.SetLines({QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three"), QStringLiteral("four")});
        QPoint before;
        editor.GetCaretPos(before);
        EXPECT_NO_THROW(store.LoadBookmarks(editor, c.number)) << c.name;
        int line = 0, column = 0;
        EXPECT_EQ(editor.GetBookmark(1, line, column) ? line : 0, c.bookmark1Line) << c.name;
        QPoint caret;
        editor.GetCaretPos(caret);
        EXPECT_EQ(caret, c.caret.isNull() ? before : c.caret) << c.name;
    }
}

} // namespace
