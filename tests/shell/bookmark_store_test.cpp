/*
 * Checks how bookmarks and the caret position outlive a document: an index in an INI file gives a
 * document's full name a number, and a file of that number under "bookmark/" holds the marks. The
 * tests send text through save(), which builds a short-lived entry and hands it to the store. They
 * then read the result back as raw text, as a number from NumberOf, or by loading it into a new
 * editor. SetUp has to point the store at the temporary folder before the first save.
 */
#include "shell/common/bookmark_store.h"

#include "../test_files.h"
#include "editor/control/syntax_editor.h"
#include "platform/ini_file.h"
#include "shell/common/editor_entry.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace orv;

namespace {

// GoogleTest builds this anew for each test, so numbering starts at 1 again in an empty folder.
// The folder is declared first and therefore destroyed last, after the store that writes into it.
class BookmarkStore : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QWidget tabs;
    TBookmarkStore store;

    void SetUp() override
    {
        // The slash at the end is needed, because the tests append names such as "template/a.htm"
        // directly.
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
        // QPoint carries the column in x and the line in y, while the stored form puts the line
        // first: this caret is written as "-1:3:2:".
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

    // A new editor has no marks of its own, so what it shows after loading came from the file.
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
    // Uses up the numbers from 1 to kBookmarkRing. The next new name must then take number 1
    // again, which leaves 1.htm without a number and 2.htm untouched.
    for (int i = 1; i <= kBookmarkRing; ++i)
        save(QStringLiteral("/site/%1.htm").arg(i));
    EXPECT_EQ(store.NumberOf(QStringLiteral("/site/1.htm")), QStringLiteral("1"));
    save(QStringLiteral("/site/new.htm"));
    EXPECT_EQ(store.NumberOf(QStringLiteral("/site/new.htm")), QStringLiteral("1"));
    EXPECT_TRUE(store.NumberOf(QStringLiteral("/site/1.htm")).isEmpty());
    EXPECT_EQ(store.NumberOf(QStringLiteral("/site/2.htm")), QStringLiteral("2"));

    save(store.ConfigDir + QStringLiteral("template/a.htm"));
    save(store.ConfigDir + QStringLiteral("template/b.htm"));
    // Names under the configuration folder count downwards from -1, apart from the ring, so saving
    // ordinary documents does not push them out.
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

TEST_F(BookmarkStore, EveryFullNameKeepsANumberOfItsOwn)
{
    const QString folder = QStringLiteral("/site/");
    // Characters with a meaning in INI files, blanks at the edges, names differing only in case,
    // and two long names that differ only in their last letter. Two names falling together under
    // one key would share a number.
    const QStringList names = {
        folder + QStringLiteral("a=b.htm"),
        folder + QStringLiteral("c;d.htm"),
        folder + QStringLiteral("[e]%41.htm"),
        folder + QStringLiteral("\"quoted\" 'too'.htm"),
        folder + QStringLiteral(" edge blanks "),
        folder + QStringLiteral("Index.htm"),
        folder + QStringLiteral("index.htm"),
        folder + QStringLiteral("caf\u00E9.htm"),
        folder + QString(300, u'x') + QStringLiteral(".htm"),
        folder + QString(300, u'x') + QStringLiteral(".html"),
    };
    // Saves the whole list before reading any of it, so a later name overwriting an earlier one
    // shows. The lines run 1, 2, 3, 4, 1 and so on, which gives neighbours different marks.
    for (int i = 0; i < names.size(); ++i)
        save(names[i], 1, i % 4 + 1);
    QStringList numbers;
    for (int i = 0; i < names.size(); ++i) {
        const QString number = store.NumberOf(names[i]);
        EXPECT_EQ(number, QString::number(i + 1)) << names[i].toStdString();
        numbers << number;
        TSyntaxEditor editor(&tabs);
        editor.SetLines({QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three"),
                         QStringLiteral("four")});
        store.LoadBookmarks(editor, number);
        int line = 0, column = 0;
        ASSERT_TRUE(editor.GetBookmark(1, line, column)) << names[i].toStdString();
        EXPECT_EQ(line, i % 4 + 1) << names[i].toStdString();
    }
    // Saved again, each keeps its number.
    for (const QString &name : names)
        save(name);
    for (int i = 0; i < names.size(); ++i)
        EXPECT_EQ(store.NumberOf(names[i]), numbers[i]);
    // The ring's reverse entries name the documents in full as well.
    EXPECT_TRUE(store.NumberOf(folder + QStringLiteral("INDEX.htm")).isEmpty());
    // "/site/a" is what would remain of "/site/a=b.htm" if the key were cut at the equals sign.
    EXPECT_TRUE(store.NumberOf(folder + QStringLiteral("a")).isEmpty());
}

TEST_F(BookmarkStore, OnlyTheConfigurationFolderAsSpelledGivesPermanentNumbers)
{
    const QString other = dir.path() + QStringLiteral("/CONFIG/template/a.htm");
    save(other);
    EXPECT_EQ(store.NumberOf(other), QStringLiteral("1"));
    // With ".." resolved this is still config/snippets/a.htm, inside the folder, so it gets a
    // permanent number.
    const QString inside = store.ConfigDir + QStringLiteral("template/../snippets/a.htm");
    save(inside);
    EXPECT_EQ(store.NumberOf(inside), QStringLiteral("-1"));
    // A folder whose name only begins like the configuration folder's is outside it.
    const QString beside = dir.path() + QStringLiteral("/configX/a.htm");
    save(beside);
    // The number is 2, not 3: the permanent number given in between took none from the ring.
    EXPECT_EQ(store.NumberOf(beside), QStringLiteral("2"));
}

TEST_F(BookmarkStore, TheIndexIsWrittenOnceForANewNumberAndNotAtAllOtherwise)
{
    store.IndexWrites = 0;
    save(QStringLiteral("/site/a.htm"));
    EXPECT_EQ(store.IndexWrites, 1);
    save(QStringLiteral("/site/a.htm"));
    EXPECT_EQ(store.IndexWrites, 1);
    // Round the ring: the new number, the next one, the old holder's two keys, in one write.
    for (int i = 2; i <= kBookmarkRing + 1; ++i)
        save(QStringLiteral("/site/%1.htm").arg(i));
    // The first document cost one write. The loop adds kBookmarkRing new names at one write each,
    // the last of them taking number 1 back from a.htm.
    EXPECT_EQ(store.IndexWrites, kBookmarkRing + 1);
    EXPECT_TRUE(store.NumberOf(QStringLiteral("/site/a.htm")).isEmpty());
}

TEST_F(BookmarkStore, AStoreThatCannotBeWrittenLosesTheMarksAndNothingElse)
{
    save(QStringLiteral("/site/kept.htm"), 2, 2);
    const QByteArray index = ReadFile(store.IndexFileName());
    const QByteArray marks = ReadFile(store.ConfigDir + QStringLiteral("bookmark/1"));

    // Off: no file changes, byte for byte.
    store.Enabled = false;
    TEditorEntry entry(&tabs, QStringLiteral("/site/new.htm"));
    EXPECT_TRUE(store.SaveBookmarks(entry));
    TEditorEntry kept(&tabs, QStringLiteral("/site/kept.htm"));
    // Two lines instead of four and no bookmark 2: had the store written this entry, the marks
    // file would differ from the copy read above.
    kept.Memo->SetLines({QStringLiteral("one"), QStringLiteral("two")});
    EXPECT_TRUE(store.SaveBookmarks(kept));
    EXPECT_EQ(ReadFile(store.IndexFileName()), index);
    EXPECT_EQ(ReadFile(store.ConfigDir + QStringLiteral("bookmark/1")), marks);
    EXPECT_EQ(QDir(store.ConfigDir + QStringLiteral("bookmark")).entryList(QDir::Files).size(), 2);

    // A file where the folder should be: nothing can be written, and nothing is thrown.
    store.Enabled = true;
    // The folder has to go first, since a file cannot be created under a name that a folder holds.
    ASSERT_TRUE(QDir(store.ConfigDir + QStringLiteral("bookmark")).removeRecursively());
    WriteFile(store.ConfigDir + QStringLiteral("bookmark"), "not a folder");
    // Starts as true, so the check for false also fails if the call throws before it can assign.
    bool saved = true;
    EXPECT_NO_THROW(saved = store.SaveBookmarks(entry));
    EXPECT_FALSE(saved);
    EXPECT_EQ(ReadFile(store.ConfigDir + QStringLiteral("bookmark")), QByteArray("not a folder"));
}

} // namespace
