/*
 * Drives the to-do list window through a fake shell and checks what it leaves behind: rows, status
 * text, file bytes, editor text, editor tracks and messages. A window test usually writes its
 * files first, then the saved choices, then opens the list, because the window takes its scope
 * from those choices when it opens. From there it finds a row by its caption, reaches the record
 * behind it through ItemOf, and ticks, edits, opens or sorts. The later tests leave the window out
 * and exercise the page reader, the edit dialog and the add command directly.
 */
#include "../../shell/fake_shell_context.h"
#include "../../shell/modal_answer.h"
#include "platform/folder_lister.h"
#include "platform/text_codec.h"
#include "platform/whole_file.h"
#include "tools/todo/todo_edit_form.h"
#include "tools/todo/todo_form.h"
#include "tools/todo/todo_page_reader.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace orv;
using namespace orv::testing;

namespace {

// Compared as a whole string, so a test can tell a lost comment from another refusal, such as the
// one for a read-only document.
const QString kCantLocate = QStringLiteral("Can't locate this todo item. Update the list!");

// Gives a test its own fake shell, to-do tools and temporary project folder. The window belongs to
// the tools and deletes itself on close, so tests ask for it through window() again rather than
// keep a pointer across a close.
class TodoList : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Opening a file for writing does not create its folder, so the tests that write site.tdo
        // need this one to exist already.
        QDir().mkpath(context.ConfigDir() + QStringLiteral("projects"));
        // The tree owns the new item. Its name matches site.tdo, and the origin column shows the
        // same "site" for items read from that file.
        new QTreeWidgetItem(&context.projecttree(), {QStringLiteral("site")});
    }
    void TearDown() override
    {
        // A test may have closed the window already, and then window() can be null.
        if (window())
            window()->close();
    }

    // Opens the window as the shell does; the first refresh fills it.
    Ttodoform *openList()
    {
        // The fixture takes the shell's part here: it raises the open flag, shows the window and
        // asks for the refresh. The return value comes from window(), so callers see the window
        // the tools hold.
        QWidget *made = tools.CreateTodoList();
        EXPECT_TRUE(made);
        context.TodoFormOpen() = true;
        made->show();
        tools.RefreshTodoList();
        return window();
    }
    // The list scans a folder when it opens.
    void scanFolder(const QString &folder, bool subfolders = false)
    {
        // Must run before openList, which is when the window picks these values up. Index 3 is the
        // folder scope, and the values are stored as text, the check box as "1" or "0".
        context.Ini().WriteValues(QStringLiteral("todoform"),
                                  {{QStringLiteral("RadioGroup1.ItemIndex"), QStringLiteral("3")},
                                   {QStringLiteral("DirectoryEdit1.Text"), folder},
                                   {QStringLiteral("CheckBox1.Checked"), subfolders ? "1" : "0"}});
    }
    void setScope(int id)
    {
        // The click changes the choice; the scan for the new scope comes from Button1Click.
        window()->RadioGroup1Items->button(id)->click();
        window()->Button1Click();
    }
    QString tdo() { return context.ConfigDir() + QStringLiteral("projects/site.tdo"); }
    QByteArray bytes(const QString &path) const
    {
        QFile f(path);
        // A file that can't be opened yields a marker instead of an empty array, so a comparison
        // with an empty file's bytes can't pass by accident.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
    }
    TEditorEntry *openDocument(const QString &path) { return context.CreateDocumentTab(path, QString(), 1, false, false); }
    QStringList column(int c) const
    {
        // Texts come in display order from top to bottom, so comparing the result checks the
        // sorting as well as the content.
        QStringList texts;
        for (int i = 0; i < window()->vlist->topLevelItemCount(); ++i)
            texts << window()->vlist->topLevelItem(i)->text(c);
        return texts;
    }
    QTreeWidgetItem *entry(const QString &text) const
    {
        // Looks at the caption column for the whole text. With equal captions the first row wins,
        // and with no match the result is null, so callers assert on it before using the row.
        const QList<QTreeWidgetItem *> found = window()->vlist->findItems(text, Qt::MatchExactly, 0);
        return found.isEmpty() ? nullptr : found.first();
    }
    // Ticks or clears an entry as a click does, and waits for the list to handle it.
    void tick(QTreeWidgetItem *row, bool on, const std::function<bool()> &handled)
    {
        // The change may be handled after this call returns, so qWaitFor keeps events running
        // until the condition holds or five seconds pass. The condition has to name something that
        // changes through the handling, such as Done or the number of dialogs.
        row->setCheckState(0, on ? Qt::Checked : Qt::Unchecked);
        EXPECT_TRUE(QTest::qWaitFor(handled, 5000));
    }
    QString status(int panel) const { return window()->StatusBar1->PanelText(panel); }
    static QList<int> tracksOf(TSyntaxEditor &editor, qint32 data)
    {
        // Walks the editor's tracks: 0 from FirstTrack means there are none, and NextTrack moves
        // the variable on and returns false at the end. Filtering by data separates the list's
        // tracks from those laid by others.
        QList<int> found;
        for (int track = editor.FirstTrack(); track != 0;) {
            if (editor.GetTrackData(track) == data)
                found << track;
            if (!editor.NextTrack(track))
                break;
        }
        return found;
    }

    Ttodoform *window() const { return tools.Window(); }

    // The tools keep working with this context, so it is declared first: members are destroyed in
    // reverse order, and the tools go before it.
    TFakeShellContext context;
    TTodoTools tools{context};
};

// One item comes from the project file and two from the open document, while closed.htm stays out
// until the scope becomes its folder.
TEST_F(TodoList, ListsCommentsOfOpenAndClosedFilesAndTheProjectFile)
{
    QFile f(tdo());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The blank lines after the comment must not turn into items, which the count of three below
    // confirms.
    f.write("<!-- TODO 2 -oann : write the about page -->\r\n\r\n   \r\n");
    f.close();
    const QString shown = context.Put(QStringLiteral("shown.htm"), "<p>\r\n<!-- TODO 3 -cweb : fix menu -->\r\n"
                                                                   "<!-- DONE : old menu -->\r\n");
    context.Put(QStringLiteral("closed.htm"), "<!-- todo 1 : closed one -->");
    ASSERT_TRUE(openDocument(shown));
    // Makes the open tab the current one, which is the document the default scope reads.
    context.Selected = 0;
    openList();
    ASSERT_TRUE(window());
    EXPECT_EQ(window()->windowTitle(), QStringLiteral("To-Do List"));
    EXPECT_TRUE(window()->windowFlags() & Qt::Tool);
    EXPECT_TRUE(window()->testAttribute(Qt::WA_DeleteOnClose));
    EXPECT_EQ(window()->vlist->headerItem()->text(0), QStringLiteral("Action item"));
    EXPECT_EQ(window()->vlist->columnCount(), 5);
    // Current file: the open one; sorted by priority, higher first.
    EXPECT_EQ(column(0), (QStringList{"fix menu", "write the about page", "old menu"}));
    // The done item has no priority and sorts below 3 and 2.
    EXPECT_EQ(column(1), (QStringList{"3", "2", ""}));
    EXPECT_EQ(column(2), (QStringList{shown, "site", shown}));
    EXPECT_EQ(column(3), (QStringList{"", "ann", ""}));
    EXPECT_EQ(column(4), (QStringList{"web", "", ""}));
    EXPECT_EQ(entry("old menu")->checkState(0), Qt::Checked);
    EXPECT_EQ(status(0), QStringLiteral("3 items"));
    EXPECT_EQ(status(1), QStringLiteral("2 items pending"));
    EXPECT_FALSE(window()->Button1->isEnabled());

    // The open document's comments carry tracks; a scan of a closed file none.
    const Item *menu = window()->ItemOf(entry("fix menu"));
    ASSERT_TRUE(menu);
    TSyntaxEditor &editor = *context.TabEntry(0)->Memo;
    EXPECT_TRUE(editor.IsTrack(menu->Track));
    // The editor holds a line break as one character, so "<p>" and its break put the comment at 3
    // + 1 = 4. Position counts the same way, though the file has two bytes there.
    EXPECT_EQ(editor.GetTrackStart(menu->Track), 4);
    EXPECT_EQ(menu->Position, 4);
    EXPECT_EQ(menu->Raw, QStringLiteral("<!-- TODO 3 -cweb : fix menu -->"));

    setScope(1);
    EXPECT_EQ(column(0).size(), 3);
    // Every data-90 track of the first scan went with its items.
    EXPECT_EQ(tracksOf(editor, kTodoTrackData).size(), 2);

    // Closing saves the window's current choices, so it has to come before scanFolder; the other
    // way round it would write over the folder scope.
    window()->close();
    scanFolder(context.FDir.path());
    openList();
    ASSERT_TRUE(window());
    EXPECT_EQ(window()->DirectoryEdit1->text(), context.FDir.path());
    EXPECT_TRUE(window()->Panel2->isVisibleTo(window()));
    const Item *closed = window()->ItemOf(entry("closed one"));
    ASSERT_TRUE(closed);
    // The value -1 stands for no track. Position is 0 because the comment opens the file.
    EXPECT_EQ(closed->Track, -1);
    EXPECT_EQ(closed->Position, 0);
}

// Two looks are told apart: a done item is struck out, and an item whose document isn't open is
// grey. The files are chosen so that each row shows one look without the other.
TEST_F(TodoList, DoneItemsPaintStruckOutAndClosedDocumentsGrey)
{
    const QString shown = context.Put(QStringLiteral("shown.htm"), "<!-- DONE : shipped -->");
    context.Put(QStringLiteral("closed.htm"), "<!-- TODO : closed -->");
    ASSERT_TRUE(openDocument(shown));
    scanFolder(context.FDir.path());
    openList();
    ASSERT_EQ(column(0).size(), 2);
    // Asks the delegate for its style option directly, so the font and text colour can be checked
    // without painting. The cast relies on the list using TTodoEntryLook as its delegate. Column 2
    // is examined, which shows the look reaches beyond the caption.
    const auto look = [this](const QString &text) {
        QStyleOptionViewItem option;
        option.palette = window()->vlist->palette();
        const QModelIndex index = window()->vlist->indexFromItem(entry(text), 2);
        static_cast<TTodoEntryLook *>(window()->vlist->itemDelegate())->initStyleOption(&option, index);
        return option;
    };
    const QColor grey = window()->vlist->palette().color(QPalette::Disabled, QPalette::Text);
    EXPECT_TRUE(look("shipped").font.strikeOut());
    EXPECT_NE(look("shipped").palette.color(QPalette::Text), grey);
    EXPECT_FALSE(look("closed").font.strikeOut());
    EXPECT_EQ(look("closed").palette.color(QPalette::Text), grey);
}

TEST_F(TodoList, TickingAClosedFileKeepsItsEncodingAndLineEnds)
{
    // A lone E9 byte before a line feed is not valid UTF-8, so the page has to be read as a
    // single-byte encoding. Saving it as UTF-8 would turn that byte into C3 A9, and the byte
    // comparison would show it.
    const QByteArray before = "caf\xe9\n<!-- TODO 2 : fix -->\nend\n";
    const QString page = context.Put(QStringLiteral("page.htm"), before);
    scanFolder(context.FDir.path());
    openList();
    QTreeWidgetItem *row = entry("fix");
    ASSERT_TRUE(row);
    Item *item = window()->ItemOf(row);
    // The lambda watches the record itself, so the tick has to update the item in place and not
    // replace it.
    tick(row, true, [&] { return item->Done; });
    EXPECT_EQ(bytes(page), QByteArray("caf\xe9\n<!-- DONE 2 : fix -->\nend\n"));
    EXPECT_EQ(item->Raw, QStringLiteral("<!-- DONE 2 : fix -->"));
    EXPECT_TRUE(context.Dialogs.isEmpty());
    tick(row, false, [&] { return !item->Done; });
    // Clearing the tick restores the original bytes, priority 2 included, so the round trip loses
    // nothing.
    EXPECT_EQ(bytes(page), before);
}

// A closed file with mixed line ends is written in its most frequent form, as
// the editor saves it; the form is not taken from whether every end was LF.
TEST_F(TodoList, TickingAClosedFileWithMixedLineEndsWritesItsMostFrequentForm)
{
    struct Case {
        const char *what;
        QByteArray before;
        QByteArray ticked;
    };
    // In the first case three LF ends outvote one CR LF, and the comment's own CR LF is rewritten
    // to LF. The second case is its mirror, with three CR LF against one LF. A page without a line
    // end must not gain one.
    const Case cases[] = {
        {"LF most frequent", "a\n<!-- TODO : fix0 -->\r\nb\nc\n", "a\n<!-- DONE : fix0 -->\nb\nc\n"},
        {"CR LF most frequent", "a\r\n<!-- TODO : fix1 -->\nb\r\nc\r\n",
         "a\r\n<!-- DONE : fix1 -->\r\nb\r\nc\r\n"},
        {"CR alone", "a\r<!-- TODO : fix2 -->\rb\r", "a\r<!-- DONE : fix2 -->\rb\r"},
        {"no line end", "<!-- TODO : fix3 -->", "<!-- DONE : fix3 -->"},
    };
    QStringList pages;
    for (int i = 0; i < int(std::size(cases)); ++i)
        pages << context.Put(QStringLiteral("page%1.htm").arg(i), cases[i].before);
    // One scan lists the four pages together, so a tick on one page must leave the rows and
    // records of the others usable.
    scanFolder(context.FDir.path());
    openList();
    for (int i = 0; i < int(std::size(cases)); ++i) {
        QTreeWidgetItem *row = entry(QStringLiteral("fix%1").arg(i));
        ASSERT_TRUE(row) << cases[i].what;
        Item *item = window()->ItemOf(row);
        tick(row, true, [&] { return item->Done; });
        EXPECT_EQ(bytes(pages[i]), cases[i].ticked) << cases[i].what;
    }
}

TEST_F(TodoList, AClosedFileWhoseEncodingCannotHoldTheEditAsksForUtf8)
{
    // The E9 byte fits Windows-1252, but the arrow typed below, U+2192, does not. The edit can
    // therefore be saved only by changing the file's encoding, which the user is asked about
    // first.
    const QByteArray before = "caf\xe9\r\n<!-- TODO : fix -->\r\n";
    const QString page = context.Put(QStringLiteral("page.htm"), before);
    scanFolder(context.FDir.path());
    openList();
    QTreeWidgetItem *row = entry("fix");
    ASSERT_TRUE(row);
    Item *item = window()->ItemOf(row);
    window()->vlist->setCurrentItem(row);
    // Stays in place for both Edit1Click calls below and types the same text each time, so the
    // answer to the encoding question is the one difference between them.
    TModalAnswer<Ttodoeditform> edit([](Ttodoeditform &dialog) {
        dialog.Memo1->setPlainText(QStringLiteral("fix \u2192 sign"));
        dialog.Button1Click();
    });
    // No: the file stays as it was and the entry shows the old text.
    context.Answers = {mrNo};
    window()->Edit1Click();
    EXPECT_EQ(bytes(page), before);
    EXPECT_EQ(item->Text, QStringLiteral("fix"));
    EXPECT_EQ(row->text(0), QStringLiteral("fix"));
    ASSERT_EQ(context.Dialogs.size(), 1);
    EXPECT_TRUE(context.Dialogs[0].contains(page));
    // Yes: written as UTF-8, line ends kept.
    context.Answers = {mrYes};
    window()->Edit1Click();
    // In the new encoding the accented letter takes two bytes, so the whole page is converted and
    // not just the comment.
    EXPECT_EQ(bytes(page), QStringLiteral("caf\u00e9\r\n<!-- TODO : fix \u2192 sign -->\r\n").toUtf8());
    EXPECT_EQ(row->text(0), QStringLiteral("fix \u2192 sign"));
}

// Both comments read exactly the same, so their text can't tell them apart; the track must decide
// which one changes.
TEST_F(TodoList, AnOpenDocumentIsChangedAtTheItemsTrackOnly)
{
    const QString path = context.Put(QStringLiteral("page.htm"), "<p>\r\n<!-- TODO : a -->\r\n<!-- TODO : a -->\r\n");
    TEditorEntry *doc = openDocument(path);
    ASSERT_TRUE(doc);
    TSyntaxEditor &editor = *doc->Memo;
    openList();
    ASSERT_EQ(column(0), (QStringList{"a", "a"}));
    // The user types before the first comment: its track moves along.
    editor.SetSelStart(0);
    editor.SetSelText(u"new ");
    QTreeWidgetItem *first = window()->vlist->topLevelItem(0);
    Item *firstItem = window()->ItemOf(first);
    // Position keeps the place found by the scan. The four characters typed in front move the
    // track from 4 to 8 but leave this value alone.
    ASSERT_EQ(firstItem->Position, 4);
    tick(first, true, [&] { return firstItem->Done; });
    EXPECT_EQ(editor.Core().Text(), QStringLiteral("new <p>\r<!-- DONE : a -->\r<!-- TODO : a -->\r"));
    // Replacing the comment's text must not lose its track, or the next change to this item would
    // fail.
    EXPECT_TRUE(editor.IsTrack(firstItem->Track));
    EXPECT_EQ(editor.GetTrackStart(firstItem->Track), 8);

    // The user rewrites the second comment: no later copy is taken for it.
    QTreeWidgetItem *second = window()->vlist->topLevelItem(1);
    Item *secondItem = window()->ItemOf(second);
    const qint64 at = editor.GetTrackStart(secondItem->Track);
    editor.SetSelection(at + 12, at + 13);
    editor.SetSelText(u"b");
    editor.SetSelStart(editor.GetTextLength());
    // Puts an exact copy of the old comment at the end. A search by text would find it and change
    // the wrong place, so the unchanged editor text below rules out such a fallback.
    editor.SetSelText(u"<!-- TODO : a -->");
    const QString typed = editor.Core().Text();
    // Disabled first, so that finding it enabled afterwards shows the failed change offers the
    // update again.
    window()->Button1->setEnabled(false);
    tick(second, true, [&] { return context.Dialogs.size() == 1; });
    EXPECT_EQ(context.Dialogs[0], kCantLocate);
    EXPECT_EQ(editor.Core().Text(), typed);
    EXPECT_FALSE(secondItem->Done);
    // The refused tick is taken back, so the box agrees with the record, which never became done.
    EXPECT_EQ(second->checkState(0), Qt::Unchecked);
    EXPECT_TRUE(window()->Button1->isEnabled());
}

TEST_F(TodoList, AReadOnlyDocumentIsNotChanged)
{
    const QString path = context.Put(QStringLiteral("page.htm"), "<!-- TODO : a -->");
    TEditorEntry *doc = openDocument(path);
    ASSERT_TRUE(doc);
    doc->Memo->ReadOnly = true;
    openList();
    QTreeWidgetItem *row = entry("a");
    ASSERT_TRUE(row);
    // What the row paints while the refusal is shown, and after it.
    const auto struckOut = [this, row] {
        bool struck = false;
        for (int c = 0; c < window()->vlist->columnCount(); ++c) {
            QStyleOptionViewItem option;
            const QModelIndex index = window()->vlist->indexFromItem(row, c);
            static_cast<TTodoEntryLook *>(window()->vlist->itemDelegate())->initStyleOption(&option, index);
            struck = struck || option.font.strikeOut();
        }
        return struck;
    };
    QList<bool> struckUnderMessage;
    QList<Qt::CheckState> boxUnderMessage;
    // Runs while the message is up, which catches a row that is put right only after the user
    // dismisses it. The one-element lists compared below also prove that a single message
    // appeared.
    context.OnDialog = [&](const QString &) {
        struckUnderMessage << struckOut();
        boxUnderMessage << row->checkState(0);
    };
    tick(row, true, [&] { return context.Dialogs.size() == 1; });
    // The callback refers to local variables, while the context outlives the test body and is
    // still in use when TearDown closes the window.
    context.OnDialog = nullptr;
    EXPECT_EQ(struckUnderMessage, QList<bool>{false});
    EXPECT_EQ(boxUnderMessage, QList<Qt::CheckState>{Qt::Unchecked});
    EXPECT_FALSE(struckOut());
    EXPECT_TRUE(context.Dialogs[0].contains(path));
    EXPECT_NE(context.Dialogs[0], kCantLocate);
    EXPECT_EQ(doc->Memo->Core().Text(), QStringLiteral("<!-- TODO : a -->"));
    EXPECT_EQ(row->checkState(0), Qt::Unchecked);
    EXPECT_FALSE(window()->ItemOf(row)->Done);
}

// Escape closes the window as the close box does: its place is kept and its tracks go.
TEST_F(TodoList, EscapeClosesTheWindow)
{
    openList();
    ASSERT_TRUE(window()->isVisible());
    window()->move(120, 90);
    window()->vlist->setFocus();
    // The key goes to the focused list and not to the window, as it would for a user, so it has to
    // find its way up from there.
    QTest::keyClick(window()->vlist, Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window() || !window()->isVisible(); }, 5000));
    // An empty default makes a missing key visible. The value is present only if Escape went
    // through the closing step that saves the choices; merely hiding the window would not write
    // it.
    EXPECT_FALSE(context.Ini().ReadString(QStringLiteral("todoform"), QStringLiteral("RadioGroup1.ItemIndex"), QString()).isEmpty());
}

TEST_F(TodoList, HiddenDoneItemsLeaveTheListAndTheStatusCountsByRule)
{
    context.Put(QStringLiteral("page.htm"), "<!-- TODO : a --><!-- TODO : b --><!-- DONE : c -->");
    scanFolder(context.FDir.path());
    // The value "0" hides the done items; checked means they are shown, as the trigger at the end
    // of this test confirms.
    context.Ini().WriteValues(QStringLiteral("todoform"), {{QStringLiteral("Hidedone1.Checked"), QStringLiteral("0")}});
    openList();
    // A rebuild counts every record, done and hidden ones too.
    EXPECT_EQ(column(0), (QStringList{"a", "b"}));
    EXPECT_EQ(status(0), QStringLiteral("3 items (Done items hidden)"));
    EXPECT_EQ(status(1), QStringLiteral("2 items pending"));
    QTreeWidgetItem *row = entry("a");
    // With done items hidden, a ticked row leaves the list. The wait therefore watches the row
    // count, and row must not be used after this line.
    tick(row, true, [&] { return window()->vlist->topLevelItemCount() == 1; });
    EXPECT_EQ(bytes(context.File(QStringLiteral("page.htm"))),
              QByteArray("<!-- DONE : a --><!-- TODO : b --><!-- DONE : c -->"));
    // A change to single entries counts the list.
    EXPECT_EQ(status(0), QStringLiteral("1 items (Done items hidden)"));
    EXPECT_EQ(status(1), QStringLiteral("1 items pending"));

    // Switching the items back on rebuilds the rows from the records, so a, ticked above, returns
    // together with c.
    window()->Hidedone1->trigger();
    EXPECT_EQ(column(0), (QStringList{"a", "b", "c"}));
    EXPECT_EQ(status(0), QStringLiteral("3 items"));
}

TEST_F(TodoList, EditNeedsTheTrackThatOpenLays)
{
    const QString path = context.Put(QStringLiteral("page.htm"), "<p>x</p>\r\n<!-- TODO : a -->\r\n");
    scanFolder(context.FDir.path());
    openList();
    QTreeWidgetItem *row = entry("a");
    ASSERT_TRUE(row);
    window()->vlist->setCurrentItem(row);
    // Answers both edits in this test with the same priority and owner. The first is refused and
    // the second accepted, and the track makes the difference.
    TModalAnswer<Ttodoeditform> edit([](Ttodoeditform &dialog) {
        dialog.Priority->setValue(4);
        dialog.ownerfield->setEditText(QStringLiteral("ann"));
        dialog.Button1Click();
    });

    // Opened from the main window: the item has no track there.
    TEditorEntry *doc = openDocument(path);
    ASSERT_TRUE(doc);
    window()->Edit1Click();
    // The dialog still opens; the refusal comes when its result is to be written, and both the
    // text and the row stay as they were.
    EXPECT_EQ(edit.Count, 1);
    ASSERT_EQ(context.Dialogs, QStringList{kCantLocate});
    EXPECT_EQ(doc->Memo->Core().Text(), QStringLiteral("<p>x</p>\r<!-- TODO : a -->\r"));
    EXPECT_EQ(row->text(1), QString());

    // Open lays it, and puts the caret at the comment.
    window()->PopupMenu1Popup();
    EXPECT_TRUE(window()->Open1->isVisible());
    window()->Open1Click();
    // "<p>x</p>" is eight characters and its line break counts as one, so the comment starts at 9.
    EXPECT_EQ(doc->Memo->SelStart(), 9);
    window()->Edit1Click();
    // Still the single message from the first attempt, so this edit went through without a new
    // one.
    EXPECT_EQ(context.Dialogs.size(), 1);
    EXPECT_EQ(doc->Memo->Core().Text(), QStringLiteral("<p>x</p>\r<!-- TODO 4 -oann : a -->\r"));
    EXPECT_EQ(row->text(1), QStringLiteral("4"));
    EXPECT_EQ(row->text(3), QStringLiteral("ann"));
}

TEST_F(TodoList, OpenOpensAClosedDocumentAndFindsAMissingOne)
{
    const QString path = context.Put(QStringLiteral("page.htm"), "<p>x</p>\r\n<!-- TODO : a -->\r\n");
    scanFolder(context.FDir.path());
    openList();
    window()->vlist->setCurrentItem(entry("a"));
    // Double-clicking does the work of Open: the closed page gets a tab, with the caret at the
    // comment.
    window()->vlistDblClick();
    ASSERT_EQ(context.TabCount(), 1);
    EXPECT_EQ(context.TabEntry(0)->FileName, path);
    EXPECT_EQ(context.TabEntry(0)->Memo->SelStart(), 9);

    // Both the tab and the file have to go; with the document still in a tab, there would be
    // something left to show.
    context.CloseTab(0, 0, false, false, false);
    QFile::remove(path);
    window()->Button1->setEnabled(false);
    window()->Open1Click();
    EXPECT_EQ(context.Dialogs, QStringList{"Can't locate this file. Update the list!"});
    EXPECT_TRUE(window()->Button1->isEnabled());
}

TEST_F(TodoList, ProjectFileItemsAreReplacedAddedAndDeletedByLine)
{
    QFile f(tdo());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The first line differs from the written form in case and has trailing blanks, and the file
    // uses bare LF. The comparisons below show what a rewrite changes.
    f.write("<!-- todo : A -->   \n<!-- TODO : b -->\n");
    f.close();
    openList();
    ASSERT_EQ(column(0), (QStringList{"A", "b"}));
    QTreeWidgetItem *a = entry("A");
    Item *aItem = window()->ItemOf(a);
    // A line in other case with trailing blanks is still the item's line.
    EXPECT_EQ(aItem->Raw, QStringLiteral("<!-- todo : A -->"));
    tick(a, true, [&] { return aItem->Done; });
    // Saving a project file ends its lines with CR LF, including the line that wasn't touched. The
    // trailing blanks go with the replaced line.
    EXPECT_EQ(bytes(tdo()), QByteArray("<!-- DONE : A -->\r\n<!-- TODO : b -->\r\n"));

    TModalAnswer<Ttodoeditform> add([](Ttodoeditform &dialog) {
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Add to-do item"));
        EXPECT_FALSE(dialog.CheckBox1->isVisible());
        // An item must fit on one line of the file, so the break becomes a blank. The priority is
        // left at its start value, and the written comment carries no number.
        dialog.Memo1->setPlainText(QStringLiteral("new\none"));
        dialog.category->setEditText(QStringLiteral("web"));
        dialog.Button1Click();
    });
    window()->Add1Click();
    EXPECT_EQ(bytes(tdo()), QByteArray("<!-- DONE : A -->\r\n<!-- TODO : b -->\r\n<!-- TODO -cweb : new one -->\r\n"));
    EXPECT_EQ(column(0).size(), 3);
    EXPECT_EQ(window()->TodoItems.size(), 3u);

    window()->vlist->setCurrentItem(entry("b"));
    // Removes the line from the file, the row from the list and the record behind it; the three
    // checks that follow cover one each.
    window()->delete1Click();
    EXPECT_EQ(bytes(tdo()), QByteArray("<!-- DONE : A -->\r\n<!-- TODO -cweb : new one -->\r\n"));
    EXPECT_FALSE(entry("b"));
    EXPECT_EQ(window()->TodoItems.size(), 2u);
    EXPECT_EQ(status(0), QStringLiteral("2 items"));

    // A line gone from the file: nothing written, the file byte for byte as it was.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("<!-- TODO -cweb : new one -->\n");
    f.close();
    const QByteArray edited = bytes(tdo());
    tick(a, false, [&] { return context.Dialogs.size() == 1; });
    EXPECT_EQ(context.Dialogs[0], kCantLocate);
    EXPECT_EQ(bytes(tdo()), edited);
    // The item was done before the refused change, so its box goes back to checked.
    EXPECT_EQ(a->checkState(0), Qt::Checked);
}

TEST_F(TodoList, AllProjectsReadsEveryToDoFile)
{
    // One name has its extension in capitals and must still be read; the text file holds a valid
    // comment but is no project file. The project "other" isn't in the tree, so it can only be
    // found by looking in the folder.
    for (const char *name : {"site.tdo", "other.TDO", "notes.txt"}) {
        QFile f(context.ConfigDir() + QStringLiteral("projects/") + QLatin1StringView(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<!-- TODO : from ");
        f.write(name);
        f.write(" -->\r\n");
    }
    // Index 1 of the second group widens the project part from the selected project to all of
    // them.
    context.Ini().WriteValues(QStringLiteral("todoform"), {{QStringLiteral("RadioGroup2.ItemIndex"), QStringLiteral("1")}});
    openList();
    QStringList origins = column(2);
    // Sorted here so that the test does not depend on the order in which the folder is read.
    origins.sort();
    EXPECT_EQ(origins, (QStringList{"other", "site"}));
}

// The owners differ from row to row, so that column reveals the order even where captions or
// priorities are equal.
TEST_F(TodoList, SortsByTheClickedColumn)
{
    context.Put(QStringLiteral("page.htm"),
                "<!-- TODO 1 -oBob : b --><!-- TODO 3 -oann : a --><!-- TODO -ocarl : C --><!-- TODO 3 -oDan : a -->");
    scanFolder(context.FDir.path());
    openList();
    // Before a click the order is by priority, higher first: 3, 3, 1, none. ann stays ahead of Dan
    // because her comment comes first in the page.
    EXPECT_EQ(column(3), (QStringList{"ann", "Dan", "Bob", "carl"}));
    struct Step {
        int click;
        QStringList owners;
    };
    // The steps build on one another. A second click on the same column reverses it. When captions
    // are sorted, Dan and ann tie on both caption and priority, so Dan stays first from the step
    // before. The final step puts the lowest priority first, yet that pair is still not swapped.
    const Step steps[] = {
        {3, {"ann", "Bob", "carl", "Dan"}},
        {3, {"Dan", "carl", "Bob", "ann"}},
        // Captions without case, ties by the priority text.
        {0, {"Dan", "ann", "Bob", "carl"}},
        // Equal rows keep the order they had.
        {1, {"Dan", "ann", "Bob", "carl"}},
        {1, {"carl", "Bob", "Dan", "ann"}},
    };
    for (const Step &s : steps) {
        window()->vlistColumnClick(s.click);
        EXPECT_EQ(column(3), s.owners) << s.click;
    }
}

TEST_F(TodoList, AFolderScopeListsEachFileOnceAndNamesUnreadableOnes)
{
    QDir root(context.FDir.path());
    root.mkpath(QStringLiteral("site/sub"));
    // The link leads back to its own ancestor. Following it without noticing would list a.htm
    // again under a longer path, or never finish.
    QFile::link(root.filePath(QStringLiteral("site")), root.filePath(QStringLiteral("site/sub/loop")));
    QFile page(root.filePath(QStringLiteral("site/sub/a.htm")));
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    page.write("<!-- TODO : deep -->");
    page.close();
    // Scripts belong to the scan, so "in script" is expected below; the file without an extension
    // does not.
    QFile skipped(root.filePath(QStringLiteral("site/a.js")));
    ASSERT_TRUE(skipped.open(QIODevice::WriteOnly));
    skipped.write("// <!-- TODO : in script -->");
    skipped.close();
    QFile noExtension(root.filePath(QStringLiteral("site/README")));
    ASSERT_TRUE(noExtension.open(QIODevice::WriteOnly));
    noExtension.write("<!-- TODO : no extension -->");
    noExtension.close();
    // Larger than any document the program reads: it is skipped and named.
    QFile huge(root.filePath(QStringLiteral("site/huge.htm")));
    ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
    // Setting the size is enough, as no content has to be written. One byte past the limit tests
    // the exact boundary.
    ASSERT_TRUE(huge.resize(kDocumentReadLimit + 1));
    huge.close();

    scanFolder(root.filePath(QStringLiteral("site")), true);
    openList();
    QStringList texts = column(0);
    texts.sort();
    EXPECT_EQ(texts, (QStringList{"deep", "in script"}));
    ASSERT_EQ(context.Dialogs.size(), 1);
    EXPECT_TRUE(context.Dialogs[0].contains(huge.fileName()));

    window()->DirectoryEdit1->setText(root.filePath(QStringLiteral("gone")));
    window()->Button1Click();
    EXPECT_EQ(context.Dialogs.last(), QStringLiteral("The selected directory does not exist."));
    // A missing folder is reported before the old result is dropped, so the two rows remain.
    EXPECT_EQ(column(0).size(), 2);
}

TEST_F(TodoList, ClosingRemovesTheListsTracksOnly)
{
    const QString path = context.Put(QStringLiteral("page.htm"), "<!-- TODO : a --> <!-- TODO : b -->");
    TEditorEntry *doc = openDocument(path);
    ASSERT_TRUE(doc);
    TSyntaxEditor &editor = *doc->Memo;
    // A track that isn't the list's own, laid beforehand, which has to survive the closing.
    const int other = editor.AddTrack(0, 3, 1);
    openList();
    EXPECT_EQ(tracksOf(editor, kTodoTrackData).size(), 2);
    window()->RadioGroup1Items->button(1)->click();
    window()->Hidedone1->setChecked(false);
    window()->close();
    // The window is deleted some time after close returns, so the test waits for the pointer to
    // become null before it looks at the tracks.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window(); }, 5000));
    EXPECT_TRUE(tracksOf(editor, kTodoTrackData).isEmpty());
    EXPECT_TRUE(editor.IsTrack(other));
    // The choices are kept for the next window.
    const TIniFile &ini = context.Ini();
    // The defaults here differ from the expected values, so a key that was never saved fails the
    // check.
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("todoform"), QStringLiteral("RadioGroup1.ItemIndex"), -1), 1);
    EXPECT_FALSE(ini.ReadBool(QStringLiteral("todoform"), QStringLiteral("Hidedone1.Checked"), true));
    EXPECT_GT(ini.ReadInteger(QStringLiteral("todoform"), QStringLiteral("Width"), 0), 0);
}

TEST_F(TodoList, LeavingTheWindowOrChangingAChoiceOffersTheUpdateAgain)
{
    openList();
    ASSERT_FALSE(window()->Button1->isEnabled());
    window()->CheckBox1->click();
    EXPECT_TRUE(window()->Button1->isEnabled());
    window()->Button1Click();
    ASSERT_FALSE(window()->Button1->isEnabled());
    // Sent by hand, so the test doesn't depend on a window system that really moves the focus.
    // sendEvent delivers it before returning.
    QEvent deactivated(QEvent::ActivationChange);
    QCoreApplication::sendEvent(window(), &deactivated);
    EXPECT_TRUE(window()->Button1->isEnabled());
    // Later refreshes only repaint.
    window()->Button1Click();
    tools.RefreshTodoList();
    EXPECT_FALSE(window()->Button1->isEnabled());
}

// PopupMenu1Popup runs again after each change of selection, because that is when the entries are
// updated. Without a selection, adding is still possible; an item from the project file can be
// edited but has no page to open.
TEST_F(TodoList, ThePopupOffersWhatTheSelectionAllows)
{
    QFile f(tdo());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("<!-- TODO : file item -->\r\n");
    f.close();
    const QString path = context.Put(QStringLiteral("page.htm"), "<!-- TODO : comment item -->");
    ASSERT_TRUE(openDocument(path));
    openList();
    window()->vlist->clearSelection();
    window()->PopupMenu1Popup();
    EXPECT_FALSE(window()->Open1->isVisible());
    EXPECT_FALSE(window()->Edit1->isEnabled());
    EXPECT_FALSE(window()->delete1->isEnabled());
    EXPECT_TRUE(window()->Add1->isEnabled());
    window()->vlist->setCurrentItem(entry("file item"));
    window()->PopupMenu1Popup();
    EXPECT_FALSE(window()->Open1->isVisible());
    EXPECT_TRUE(window()->Edit1->isEnabled());
    window()->vlist->setCurrentItem(entry("comment item"));
    window()->PopupMenu1Popup();
    EXPECT_TRUE(window()->Open1->isVisible());
    EXPECT_TRUE(window()->Open1->isEnabled());
}

// A closed page's quick test for a to-do comment reads its bytes in UTF-8 and
// Windows-1252 alike, and a page in UTF-16 through its text.
TEST_F(TodoList, AClosedPageIsFoundInEveryEncodingALoadReads)
{
    QDir root(context.FDir.path());
    root.mkpath(QStringLiteral("enc"));
    // The lambda returns nothing, which ASSERT_TRUE requires; a failure leaves the lambda but not
    // the test. The file is closed when f goes out of scope, before the scan reads it.
    const auto write = [&](const char *name, const QByteArray &bytes) {
        QFile f(root.filePath(QStringLiteral("enc/") + QLatin1String(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    QByteArray wide("\xFF\xFE", 2);
    // Writes each character as its low byte, then its high byte, after the FF FE mark, so "<"
    // becomes 3C 00. The zero bytes keep a plain byte search from finding the comment, so this
    // page has to be decoded first.
    for (const QChar c : QStringLiteral("<p>\r\n<!-- TODO : wide -->\r\n"))
        wide.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8));
    write("wide.htm", wide);
    write("latin.htm", "<p>caf\xe9</p>\n<!-- todo : caf\xe9 -->\n");
    write("utf8.htm", "<p>\xc3\xa9</p><!-- Done : \xc3\xa9t\xc3\xa9 -->\n");
    // Near misses that must give no item: no blank after the opening, a longer word, the word
    // split in two, and a comment cut off before its end.
    write("none.htm", "<!--TODO : no blank --><!-- TODOS --><!-- to do -->!<!-- TOD");
    scanFolder(root.filePath(QStringLiteral("enc")));
    openList();
    QStringList texts = column(0);
    texts.sort();
    EXPECT_EQ(texts, (QStringList{QStringLiteral("caf\u00e9"), QStringLiteral("wide"), QStringLiteral("\u00e9t\u00e9")}));
}

// Many pages read ahead on the readers give the items, in their order, and the
// files left out, in theirs, that reading the pages one at a time gives.
TEST_F(TodoList, ManyPagesListAsReadingThemOneAtATimeDoes)
{
    QDir root(context.FDir.path());
    const auto write = [&](const QString &name, const QByteArray &bytes) {
        QFile f(root.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    for (int folder = 0; folder < 4; ++folder) {
        const QString sub = QStringLiteral("many/f%1/").arg(folder);
        root.mkpath(sub);
        for (int i = 0; i < 100; ++i) {
            // Pages of unlike sizes, so the readers finish them out of order.
            QByteArray page = "<html><body>\n<!-- navigation -->\n";
            // The filler runs from 0 to 240000 bytes and jumps between neighbours: i = 1 gives
            // 40000, i = 6 gives 240000 and i = 7 gives 20000.
            page += QByteArray((i * 7919 % 13) * 20000, 'x');
            if (i % 9 == 4)
                page += QStringLiteral("\n<!-- TODO %1 -oann : page %2 of %3 -->\n").arg(i % 10).arg(i).arg(folder).toUtf8();
            if (i % 23 == 5)
                page += QStringLiteral("<!-- DONE : done %1 of %2 --><!-- todo : second %1 -->\n").arg(i).arg(folder).toUtf8();
            write(sub + QStringLiteral("p%1.htm").arg(i), page);
        }
    }
    // Refused unread: larger than any document the program reads.
    for (const char *name : {"many/f1/huge.htm", "many/f3/huge2.htm"}) {
        QFile huge(root.filePath(QLatin1String(name)));
        ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
        ASSERT_TRUE(huge.resize(kDocumentReadLimit + 1));
    }
    // Larger than a reader reads: read on the list's own thread.
    QByteArray large = QByteArray(99, 'y') + '\n';
    large = large.repeated(int(TTodoPageReader::ReaderPageLimit / large.size()) + 1);
    write(QStringLiteral("many/f2/large.htm"), large + "<!-- TODO 9 : in the large page -->\n");
    const QByteArray fifo = QFile::encodeName(root.filePath(QStringLiteral("many/f0/pipe.htm")));
    // Opening a pipe for reading normally waits for a writer, and none ever comes here. A scan
    // that tried it would hang instead of failing.
    ASSERT_EQ(::mkfifo(fifo.constData(), 0600), 0);

    // Holds the fields compared between the two ways of reading; the defaulted operator compares
    // them member by member.
    struct TSeen {
        QString Origin, Raw, Text;
        qint64 Position;
        bool Done;
        bool operator==(const TSeen &) const = default;
    };
    // Builds the expected result on this thread, one file after another in the lister's order,
    // using the same scan and parse functions on the decoded text.
    TFolderLister lister;
    lister.ExtensionLists = {QStringLiteral("*.htm;")};
    lister.Recursive = true;
    std::vector<TSeen> expected;
    QStringList left;
    for (const QString &name : lister.List(root.filePath(QStringLiteral("many"))).Files) {
        const TWholeFile file = ReadWholeFile(name, kDocumentReadLimit);
        if (!file.ok()) {
            left << name;
            continue;
        }
        if (!file.Bytes.contains("<!--"))
            continue;
        for (const TTodoHit &hit : ScanTodoComments(DecodeText(file.Bytes).text))
            if (auto item = ParseTodoComment(hit.Raw, false, -1, hit.Position, name))
                expected.push_back({item->Origin, item->Raw, item->Text, item->Position, item->Done});
    }
    // In a folder, eleven pages meet i % 9 == 4 with one comment, and five meet i % 23 == 5 with
    // two, which makes 21. Four folders give 84, and the large page adds the last one.
    ASSERT_EQ(expected.size(), 85u);
    // Just the two oversized files; the pipe is not reported as left out.
    ASSERT_EQ(left.size(), 2);

    scanFolder(root.filePath(QStringLiteral("many")), true);
    openList();
    std::vector<TSeen> listed;
    for (const auto &item : window()->TodoItems)
        listed.push_back({item->Origin, item->Raw, item->Text, item->Position, item->Done});
    // Compares the records and not the rows, because the rows are sorted by priority and would
    // hide a wrong reading order.
    EXPECT_TRUE(listed == expected);
    EXPECT_EQ(window()->vlist->topLevelItemCount(), 85);
    ASSERT_EQ(context.Dialogs.size(), 1);
    EXPECT_EQ(context.Dialogs[0], QStringLiteral("These files could not be read and were left out:\n") + left.join(u'\n'));
}

// The readers' answer for each kind of name, whatever the number of readers, and
// none of them waits on a pipe.
TEST(TodoPageReader, AnswersForEveryPageAsItsBytesDo)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Uses EXPECT_TRUE because the ASSERT macros can't be used in a function that returns a value.
    // The file is closed on return, so its bytes are on disk before a reader opens it.
    const auto put = [&](const char *name, const QByteArray &bytes) {
        QFile f(dir.filePath(QLatin1String(name)));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    };
    QByteArray wide("\xFF\xFE", 2);
    for (const QChar c : QStringLiteral("<!-- Todo : wide -->"))
        wide.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8));
    QByteArray odd = wide;
    // One extra byte makes the length odd, which alone changes the expected answer from MayHold to
    // NoComment.
    odd.append('x');
    using P = TTodoPageReader;
    const QString fifo = dir.filePath(QStringLiteral("pipe.htm"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QFile large(dir.filePath(QStringLiteral("large.htm")));
    ASSERT_TRUE(large.open(QIODevice::WriteOnly));
    ASSERT_TRUE(large.resize(P::ReaderPageLimit + 1));
    large.close();
    // Pairs a name with the answer expected for it. A pipe, a missing file and a folder all count
    // as unreadable, while a page over the reader's limit gets an answer of its own so that the
    // caller can read it.
    const struct {
        QString Name;
        P::TPage Page;
    } pages[] = {
        {put("todo.htm", "<p><!-- TODO : a --></p>"), P::MayHold},
        {put("done.htm", "<!-- done : b -->"), P::MayHold},
        {put("plain.htm", "<!DOCTYPE html><!-- TODOS --><!--TODO : x -->!<!-- TOD"), P::NoComment},
        {put("empty.htm", ""), P::NoComment},
        {put("wide.htm", wide), P::MayHold},
        // Not UTF-16 for want of an even size: its bytes hold no ASCII comment.
        {put("odd.htm", odd), P::NoComment},
        {fifo, P::Unreadable},
        {dir.filePath(QStringLiteral("missing.htm")), P::Unreadable},
        {dir.path(), P::Unreadable},
        {large.fileName(), P::Large},
    };
    QStringList names;
    // Ten kinds repeated thirty times make 300 names, enough to keep several readers busy at once.
    // Name i is of kind i % 10, which the check below uses to find its answer.
    for (int round = 0; round < 30; ++round)
        for (const auto &page : pages)
            names << page.Name;
    for (const int readers : {1, 3, 8}) {
        const P reader(names, readers);
        EXPECT_EQ(reader.Readers(), readers);
        for (qsizetype i = 0; i < names.size(); ++i)
            ASSERT_EQ(reader.Page(i), pages[i % std::size(pages)].Page) << readers << " " << names[i].toStdString();
    }
    // Left before its pages are asked for, it stops its readers.
    { const P unread(names, 4); }
    // The number of readers is held down to the number of names: one name gets one reader although
    // eight are asked for, and an empty list gets none.
    EXPECT_EQ(P(QStringList{pages[0].Name}, 8).Readers(), 1);
    EXPECT_EQ(P(QStringList(), 0).Readers(), 0);
}

TEST(TodoEditForm, TheTextBecomesOneLineAndMayNotEndTheComment)
{
    QStringList messages;
    // Messages go to this callback, so refusals can be counted without a shell. The dialog is
    // never shown; its button handler is called directly.
    Ttodoeditform dialog(nullptr, [&messages](const QString &text, int, int) {
        messages << text;
        return mrOk;
    });
    EXPECT_EQ(dialog.Priority->maximum(), 9);
    EXPECT_EQ(dialog.Priority->minimum(), 0);
    EXPECT_TRUE(dialog.ownerfield->isEditable());
    struct Case {
        const char *text, *owner, *category;
        bool accepted;
    };
    // The sequence "-->" in the text, owner or category would close the comment early and leave
    // the rest as page content. With a blank inside, as in "-- >", it doesn't end a comment and is
    // accepted.
    const Case cases[] = {
        {"a -->b", "", "", false},
        {"a", "x-->", "", false},
        {"a", "", "-->", false},
        {"a -- >", "", "", true},
    };
    for (const Case &c : cases) {
        messages.clear();
        // One dialog serves the whole table, so the result is reset; otherwise an earlier outcome
        // could pass for this one.
        dialog.setResult(QDialog::Rejected);
        dialog.Memo1->setPlainText(QLatin1StringView(c.text));
        dialog.ownerfield->setEditText(QLatin1StringView(c.owner));
        dialog.category->setEditText(QLatin1StringView(c.category));
        dialog.Button1Click();
        EXPECT_EQ(dialog.result() == QDialog::Accepted, c.accepted) << c.text;
        EXPECT_EQ(messages.size(), c.accepted ? 0 : 1) << c.text;
    }
    // Both kinds of line break are tried, and CR LF has to become one blank, not two.
    dialog.Memo1->setPlainText(QStringLiteral("one\ntwo\r\nthree"));
    dialog.Button1Click();
    EXPECT_EQ(dialog.Fields().Text, QStringLiteral("one two three"));
}

TEST(TodoTools, TheAddCommandsDialogGivesAnItemNotDone)
{
    TFakeShellContext context;
    TTodoTools tools(context);
    TTodoItem item;
    {
        // The inner block ends this answer before the cancelling one is set up, so the two are
        // never in force together.
        TModalAnswer<Ttodoeditform> answer([](Ttodoeditform &dialog) {
            EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Add to-do item"));
            EXPECT_FALSE(dialog.CheckBox1->isVisible());
            dialog.Memo1->setPlainText(QStringLiteral("check\nlinks"));
            dialog.Priority->setValue(2);
            dialog.Button1Click();
        });
        ASSERT_TRUE(tools.EditTodoItem(QStringLiteral("Add to-do item"), item));
    }
    EXPECT_EQ(item.Text, QStringLiteral("check links"));
    EXPECT_EQ(item.Priority, 2);
    EXPECT_FALSE(item.Done);
    // Rejecting the dialog makes EditTodoItem return false, which tells the caller that there is
    // no item to add.
    TModalAnswer<Ttodoeditform> cancel([](Ttodoeditform &dialog) { dialog.reject(); });
    EXPECT_FALSE(tools.EditTodoItem(QStringLiteral("Add to-do item"), item));
}

} // namespace
