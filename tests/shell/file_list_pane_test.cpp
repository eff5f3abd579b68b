/*
 * Drives the file list of the main window through real key presses, mouse events and model edits,
 * then checks the listing, the disk and the recorded prompts. Every test starts in a folder with
 * three files whose sizes and dates are known, reached by selecting it in the folder tree. The
 * form's Listing supplies the row order, while FileList and FileListModel supply selection and
 * clicks, so the helpers translate between names and rows. Folder watching, menus and the refusal
 * of a rename arrive through the event loop and are therefore waited for, not checked at once.
 */
#include "main_form_fixture.h"

#include "platform/ini_file.h"
#include "shell/window/file_list_pane.h"

#include <QAction>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QMenu>
#include <QTreeView>

#include <utility>

using namespace orv;
using namespace orv::testing;

namespace {

class FileListPane : public MainWindowFixture {
protected:
    // Full path of the browsed folder, without a trailing slash; the tests append "/name" to it.
    QString folder;

    void SetUp() override
    {
        // The base set-up has to come first, because the code below already uses its form and
        // document folder.
        MainWindowFixture::SetUp();
        folder = doc(QStringLiteral("site"));
        ASSERT_TRUE(QDir().mkpath(folder));
        // Sizes and dates differ in opposite orders, so each key gives its own order.
        const QList<std::pair<QString, int>> files = {{"b.htm", 300}, {"a.htm", 100}, {"c.css", 200}};
        // Each file is 100 seconds newer than the one before, all in the past: b.htm at -900,
        // a.htm at -800, c.css at -700. Newest first is thus c, a, b, while largest first is b, c,
        // a.
        qint64 stamp = QDateTime::currentSecsSinceEpoch() - 1000;
        for (const auto &[name, size] : files) {
            const QString path = folder + u'/' + name;
            WriteFile(path, QByteArray(size, 'x'));
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::ReadWrite));
            // The time is set after the content, because writing would set it to the present
            // again.
            ASSERT_TRUE(file.setFileTime(QDateTime::fromSecsSinceEpoch(stamp += 100), QFileDevice::FileModificationTime));
        }
        // The filter must be in place before browsing so that c.css is listed beside the pages.
        form->FileFilter = QStringLiteral("*.*");
        browse(folder);
    }
    // Changes folder the way a user does, through the tree, and needs CurrentDir to follow at
    // once. A failed assertion here leaves only this helper; the calling test runs on.
    void browse(const QString &path)
    {
        form->DirTree->setCurrentIndex(form->DirModel->index(path));
        ASSERT_EQ(form->CurrentDir, path);
    }
    // Reads the names from Listing, so the result is the order of the data and not what the view
    // has painted.
    QStringList rows() const
    {
        QStringList names;
        for (int i = 0; i < form->Listing.Count(); ++i)
            names << form->Listing.GetName(i);
        return names;
    }
    QStringList selectedNames() const
    {
        QStringList names;
        for (const QString &name : form->SelectedFileNames())
            names << QFileInfo(name).fileName();
        return names;
    }
    // Replaces the selection. Rows are added one by one, and a name that is not listed is silently
    // passed over.
    void select(const QStringList &names)
    {
        form->FileList->clearSelection();
        for (int i = 0; i < form->Listing.Count(); ++i)
            if (names.contains(form->Listing.GetName(i)))
                form->FileList->selectionModel()->select(form->FileListModel->index(i, 0),
                                                         QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    // Position in viewport coordinates, as the mouse calls need it; a name that is not listed
    // gives the point (0, 0).
    QPoint rowCenter(const QString &name) const
    {
        for (int i = 0; i < form->Listing.Count(); ++i)
            if (form->Listing.GetName(i) == name)
                return form->FileList->visualRect(form->FileListModel->index(i, 0)).center();
        return {};
    }
    // Clicks the middle of the column's header, far from the edges, where a press would start
    // resizing the column.
    void clickHeader(int column)
    {
        QHeaderView *header = form->FileList->header();
        const int x = header->sectionViewportPosition(column) + header->sectionSize(column) / 2;
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, header->height() / 2));
    }
};

TEST_F(FileListPane, ColumnClicksFlipOneSortAndKeepTheSelection)
{
    EXPECT_EQ(rows(), QStringList({"a.htm", "b.htm", "c.css"}));
    EXPECT_EQ(form->ListingCount, 3);
    QStringList captions;
    for (int c = 0; c < 5; ++c)
        captions << form->FileList->model()->headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(captions, QStringList({"File Name", "Size", "Date", "Type", "Attributes"}));
    select({QStringLiteral("c.css")});
    // Row 2 is c.css in the initial name order. NoUpdate moves the current row without touching
    // the selection, so the two can be checked separately after each sort.
    form->FileList->selectionModel()->setCurrentIndex(form->FileListModel->index(2, 0), QItemSelectionModel::NoUpdate);

    struct Step {
        int column;
        QStringList order;
        Qt::SortOrder arrow;
    };
    // The steps build on each other: the second click on column 1 reverses the first, a click on
    // another column starts descending again, and the last step must leave both order and arrow as
    // the date click set them.
    const Step steps[] = {
        {1, {"b.htm", "c.css", "a.htm"}, Qt::DescendingOrder}, // size, descending
        {1, {"a.htm", "c.css", "b.htm"}, Qt::AscendingOrder},
        {2, {"c.css", "a.htm", "b.htm"}, Qt::DescendingOrder}, // newest first
        {4, {"c.css", "a.htm", "b.htm"}, Qt::DescendingOrder}, // "Attributes" does not sort
    };
    for (const Step &s : steps) {
        clickHeader(s.column);
        EXPECT_EQ(rows(), s.order) << s.column;
        EXPECT_EQ(form->FileList->header()->sortIndicatorOrder(), s.arrow) << s.column;
        EXPECT_EQ(selectedNames(), QStringList{QStringLiteral("c.css")}) << s.column;
        // The current row has to move with its file too, or the keyboard would continue from a
        // different one.
        EXPECT_EQ(form->Listing.GetName(form->FileList->currentIndex().row()), QStringLiteral("c.css"));
    }
    // A new folder keeps the sort.
    browse(docs.path());
    browse(folder);
    EXPECT_EQ(rows(), QStringList({"c.css", "a.htm", "b.htm"}));
}

TEST_F(FileListPane, EnterOpensTheSelectedFilesInRowOrder)
{
    // Selected as c.css then a.htm, yet expected as a.htm then c.css: the rows decide the order,
    // not the selection.
    select({QStringLiteral("c.css"), QStringLiteral("a.htm")});
    form->FileList->setFocus();
    // Dropping earlier requests lets the whole list be compared with the two files opened here.
    form->RequestedFiles.clear();
    QTest::keyClick(form->FileList, Qt::Key_Return);
    EXPECT_EQ(form->RequestedFiles, QStringList({folder + "/a.htm", folder + "/c.css"}));
    EXPECT_EQ(tabNames().mid(tabNames().size() - 2), QStringList({"a.htm", "c.css"}));
}

TEST_F(FileListPane, RenamesAndNewFoldersRefuseBadAndExistingNames)
{
    struct Case {
        QString name;
        bool renamed;
    };
    // The refused names are an existing file, one with a separator, the two special folder entries
    // and one with a null character. The valid name stands last because it removes a.htm, which
    // the refusals check for.
    const Case cases[] = {{"b.htm", false}, {"a/b", false}, {".", false}, {"..", false},
                          {QStringLiteral("x") + QChar(0) + "y", false}, {"renamed.htm", true}};
    for (const Case &c : cases) {
        prompts.clear();
        // The row is looked up anew on each pass, since a rename can re-sort the list; the second
        // name serves once a.htm is gone.
        const int row = int(rows().indexOf(QStringLiteral("a.htm")) >= 0 ? rows().indexOf(QStringLiteral("a.htm"))
                                                                         : rows().indexOf(QStringLiteral("renamed.htm")));
        // Goes through the model's edit role, the same call an in-place editor makes when it
        // commits.
        const bool done = form->FileListModel->setData(form->FileListModel->index(row, 0), c.name, Qt::EditRole);
        EXPECT_EQ(done, c.renamed) << c.name.toStdString();
        // The refusal is shown once the editor has closed.
        if (c.renamed)
            QCoreApplication::processEvents();
        else
            EXPECT_TRUE(QTest::qWaitFor([&] { return !prompts.isEmpty(); }, 5000)) << c.name.toStdString();
        EXPECT_EQ(prompts.size(), c.renamed ? 0 : 1) << c.name.toStdString();
        if (!c.renamed) {
            EXPECT_EQ(prompts.value(0).Type, mtError);
            EXPECT_TRUE(QFileInfo::exists(folder + "/a.htm"));
        }
    }
    EXPECT_TRUE(QFileInfo::exists(folder + "/renamed.htm"));
    EXPECT_FALSE(QFileInfo::exists(folder + "/a.htm"));
    EXPECT_EQ(QFileInfo(folder + "/b.htm").size(), 300); // never written over
    EXPECT_TRUE(rows().contains(QStringLiteral("renamed.htm")));

    QString answer;
    QStringList asked;
    // Answers the name question without a dialog: it records caption and prompt, fills in the
    // current answer and returns true for accepted.
    form->OnInputQuery = [&](const QString &caption, const QString &prompt, QString &value) {
        asked << caption + u'|' + prompt;
        value = answer;
        return true;
    };
    for (const auto &[name, made] : {std::pair{"c.css", false}, {"x/y", false}, {"..", false}, {"pictures", true}}) {
        prompts.clear();
        answer = QString::fromLatin1(name);
        // Comparing entry counts also catches a folder made under some other name; "c.css" is
        // refused because a file already has that name.
        const QStringList before = QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        form->NewFolder1Click();
        EXPECT_EQ(prompts.isEmpty(), made) << name;
        const QStringList after = QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        EXPECT_EQ(after.size(), before.size() + (made ? 1 : 0)) << name;
        if (made) {
            EXPECT_TRUE(QFileInfo(folder + u'/' + answer).isDir()) << name;
        }
    }
    EXPECT_EQ(asked.value(0), QStringLiteral("Create a new folder|New folder name"));
}

TEST_F(FileListPane, DeleteTrashesAndShiftDeleteDeletesBothAfterAsking)
{
    // The desktop trash lives in "Trash" under XDG_DATA_HOME, so pointing this at a temporary
    // folder keeps the user's own trash out of the test. It lies under the documents folder, on
    // the same file system as the files, where the home trash applies.
    QTemporaryDir data(docs.path() + QStringLiteral("/xdg-XXXXXX"));
    // A null result means the variable was unset, as opposed to empty; the end of the test needs
    // this to restore the right state, because the environment belongs to the whole process.
    const QByteArray oldData = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", data.path().toLocal8Bit());
    form->FileList->setFocus();

    // No: nothing goes.
    select({QStringLiteral("a.htm")});
    // The reply is set before the key press, because the question comes up while the key is being
    // handled.
    answers = {mrNo};
    QTest::keyClick(form->FileList, Qt::Key_Delete);
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_EQ(prompts[0].Type, mtConfirmation);
    EXPECT_TRUE(QFileInfo::exists(folder + "/a.htm"));

    answers = {mrYes};
    QTest::keyClick(form->FileList, Qt::Key_Delete);
    EXPECT_FALSE(QFileInfo::exists(folder + "/a.htm"));
    EXPECT_TRUE(QFileInfo::exists(data.path() + "/Trash/files/a.htm"));

    select({QStringLiteral("b.htm"), QStringLiteral("c.css")});
    answers = {mrYes};
    QTest::keyClick(form->FileList, Qt::Key_Delete, Qt::ShiftModifier);
    EXPECT_FALSE(QFileInfo::exists(folder + "/b.htm"));
    EXPECT_FALSE(QFileInfo::exists(folder + "/c.css"));
    // Missing from both the folder and the trash shows that b.htm was deleted and not moved there.
    EXPECT_FALSE(QFileInfo::exists(data.path() + "/Trash/files/b.htm"));
    // Prompts add up over the test: the refused delete, the accepted one, and a single question
    // for the two files deleted with Shift.
    EXPECT_EQ(prompts.size(), 3);
    if (oldData.isNull())
        qunsetenv("XDG_DATA_HOME");
    else
        qputenv("XDG_DATA_HOME", oldData);
}

TEST_F(FileListPane, AChangeInTheWatchedFolderRefreshesTheList)
{
    // Without the monitor the waits below would merely run into their time limit.
    ASSERT_TRUE(form->FolderMonitorOn);
    select({QStringLiteral("b.htm")});
    WriteFile(folder + "/new.htm", "new");
    ASSERT_TRUE(QTest::qWaitFor([&] { return rows().contains(QStringLiteral("new.htm")); }, 10000));
    // The refresh keeps the selection with its file.
    EXPECT_EQ(selectedNames(), QStringList{QStringLiteral("b.htm")});
    // A listed file that grows is seen too.
    const qint64 before = form->Listing.Item(int(rows().indexOf(QStringLiteral("b.htm")))).Size;
    WriteFile(folder + "/b.htm", QByteArray(900, 'y'));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return form->Listing.Item(int(rows().indexOf(QStringLiteral("b.htm")))).Size == 900; }, 10000));
    EXPECT_EQ(before, 300);
    // A folder that vanished lists nothing.
    const QString gone = doc(QStringLiteral("gone"));
    QDir().mkpath(gone);
    WriteFile(gone + "/x.htm", "x");
    browse(gone);
    EXPECT_EQ(rows(), QStringList{QStringLiteral("x.htm")});
    QDir(gone).removeRecursively();
    // Refreshes by a direct call, so this part does not depend on a notice from the monitor.
    form->DirsChange();
    EXPECT_TRUE(rows().isEmpty());
}

TEST_F(FileListPane, FourPixelsStartADragAndAStillRightClickShowsTheMenu)
{
    QStringList dragged;
    form->OnFileDrag = [&](const QStringList &names) { dragged = names; };
    const QPoint at = rowCenter(QStringLiteral("b.htm"));
    QTest::mousePress(form->FileList->viewport(), Qt::LeftButton, {}, at);
    // Three pixels from the press is still a click; the next move reaches four and starts the
    // drag.
    QTest::mouseMove(form->FileList->viewport(), at + QPoint(3, 0));
    EXPECT_TRUE(dragged.isEmpty());
    QTest::mouseMove(form->FileList->viewport(), at + QPoint(4, 0));
    QTest::mouseRelease(form->FileList->viewport(), Qt::LeftButton, {}, at + QPoint(4, 0));
    EXPECT_EQ(dragged, QStringList{folder + "/b.htm"});

    // Right press and release on the spot: the pop-up with the settings' filters.
    form->FileFilterIndex = 1;
    QTest::mousePress(form->FileList->viewport(), Qt::RightButton, {}, at);
    QTest::mouseRelease(form->FileList->viewport(), Qt::RightButton, {}, at);
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->Filelistpopup->isVisible(); }, 5000));
    EXPECT_TRUE(form->OpenInOrvane1->isVisible());
    EXPECT_TRUE(form->OpenInOrvane1->isEnabled());
    const QList<QAction *> filters = form->Filter1->actions();
    const int count = form->Ini->ReadInteger(QStringLiteral("Filters"), QStringLiteral("num"), 0);
    ASSERT_EQ(filters.size(), count);
    ASSERT_GE(count, 2);
    EXPECT_FALSE(filters[0]->isEnabled());
    EXPECT_TRUE(filters[1]->isEnabled());
    // Menu actions count from 0 but the settings keys from 1, so action 1 belongs to key "2". Its
    // text is the description followed by the masks in parentheses.
    EXPECT_EQ(filters[1]->text(), form->Ini->ReadString(QStringLiteral("FiltersDesc"), QStringLiteral("2"), {}) +
                                      " (" + form->Ini->ReadString(QStringLiteral("Filters"), QStringLiteral("2"), {}) +
                                      ")");
    form->Filelistpopup->hide();
    filters[1]->trigger();
    EXPECT_EQ(form->FileFilterIndex, 2);
    EXPECT_EQ(form->FileFilter, form->Ini->ReadString(QStringLiteral("Filters"), QStringLiteral("2"), {}));

    // Over the folder tree "Open in Orvane HTML" is hidden and the node under the mouse is chosen.
    const QModelIndex node = form->DirModel->index(docs.path());
    // A node under a collapsed parent has no rectangle to click, so every ancestor is expanded
    // first.
    for (QModelIndex up = node.parent(); up.isValid(); up = up.parent())
        form->DirTree->expand(up);
    // QFileSystemModel loads folders in the background and rows may still be arriving, so
    // scrolling is repeated until the node has a valid rectangle.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        form->DirTree->scrollTo(node);
        return form->DirTree->visualRect(node).isValid();
    }, 5000));
    const QPoint nodeAt = form->DirTree->visualRect(node).center();
    QTest::mousePress(form->DirTree->viewport(), Qt::RightButton, {}, nodeAt);
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->Filelistpopup->isVisible(); }, 5000));
    EXPECT_FALSE(form->OpenInOrvane1->isVisible());
    // The tree was on the site folder until now, so this shows that the right press itself changed
    // the folder.
    EXPECT_EQ(form->CurrentDir, docs.path());
    form->Filelistpopup->hide();
}

TEST_F(FileListPane, ReopenListsTheRecentFilesAndForgetsOneThatWillNotOpen)
{
    const QString page = folder + "/b.htm";
    form->RecentFiles = {page, doc(QStringLiteral("missing.htm"))};
    // Announces the parent menu as about to open, without showing it, so that the entries are
    // brought in line with RecentFiles before they are read.
    emit qobject_cast<QMenu *>(form->Reopen1->parentWidget())->aboutToShow();
    const QList<QAction *> items = form->Reopen1->actions();
    ASSERT_EQ(items.size(), 2);
    // Only the end is compared, which leaves room for text in front of the path.
    EXPECT_TRUE(items[0]->text().endsWith(page));
    items[1]->trigger();
    EXPECT_FALSE(form->RecentFiles.contains(doc(QStringLiteral("missing.htm"))));
    // Leaves the page's folder first; otherwise the last check would hold even if reopening did
    // not change the folder.
    browse(docs.path());
    items[0]->trigger();
    EXPECT_EQ(form->CurrentEntry()->FileName, page);
    EXPECT_EQ(form->CurrentDir, folder);
}

} // namespace
