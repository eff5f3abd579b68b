/*
 * Drives the site tools in two ways: through the real main window's commands, and directly against
 * a fake context that has no such window. The window tests install a TSiteTools as the form's
 * services, open a document or folder, execute a command and then look at the flags and child
 * windows the form ends up with. A modal dialog blocks the command that opens it, so its answerer
 * is created beforehand and its count is checked afterwards. The last test calls the operations
 * one after another on the fake context and reads the same kind of flags from it.
 */
#include "../shell/fake_shell_context.h"
#include "../shell/main_form_fixture.h"
#include "../shell/modal_answer.h"
#include "shell/window/file_list_pane.h"
#include "tools/imageview/thumb_form.h"
#include "tools/imageview/thumb_view.h"
#include "tools/site_tools.h"
#include "tools/textconv/reassign_form.h"
#include "tools/todo/todo_edit_form.h"
#include "tools/todo/todo_form.h"

#include <QCheckBox>
#include <QFileSystemModel>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QPushButton>
#include <QTest>

#include <QDialog>

using namespace orv;
using namespace orv::testing;

namespace {

using SiteTools = MainWindowFixture;

// The menu's commands reach the information and publishing windows; the
// information list asks for its options first.
TEST_F(SiteTools, InformationAndPublishingOpenFromTheirCommands)
{
    const QByteArray oldHome = qgetenv("XDG_CONFIG_HOME");
    // Points the settings at the test's own folder while the windows open; the old value is put
    // back at the end, since the environment is shared by the tests of one process.
    qputenv("XDG_CONFIG_HOME", docs.path().toLocal8Bit());
    form->SetServices(nullptr, std::make_unique<TSiteTools>(*form));
    ASSERT_TRUE(open(put(QStringLiteral("page.htm"), "<img src=\"a.gif\">")));
    put(QStringLiteral("a.gif"), "GIF89a");
    // Must exist before the command runs, because the dialog is answered from within
    // ExecuteCommand(). The count of one proves that the options were asked for, and only once.
    TModalAnswer<QDialog> options([](QDialog &dialog) { dialog.accept(); });
    form->ExecuteCommand(361);
    EXPECT_EQ(options.Count, 1);
    EXPECT_TRUE(form->InfoFormOpen);
    form->ExecuteCommand(351);
    EXPECT_TRUE(form->PublishFormOpen);
    EXPECT_NE(form->StatusPanelText(5), QStringLiteral(" Not available yet: Publish"));
    qputenv("XDG_CONFIG_HOME", oldHome);
}

// The to-do list opens once from its command, fills at once and repaints on each
// document opened; the add command wraps the selection in the new comment.
TEST_F(SiteTools, TheToDoListAndItsCommentOpenFromTheirCommands)
{
    form->SetServices(nullptr, std::make_unique<TSiteTools>(*form));
    TEditorEntry *entry = open(put(QStringLiteral("page.htm"), "<p>abc</p>\r\n<!-- TODO 2 : first -->"));
    ASSERT_TRUE(entry);
    form->ExecuteCommand(242);
    ASSERT_TRUE(form->TodoFormOpen);
    auto *list = qobject_cast<Ttodoform *>(form->TodoForm.data());
    ASSERT_TRUE(list);
    EXPECT_TRUE(list->isVisible());
    ASSERT_EQ(list->vlist->topLevelItemCount(), 1);
    EXPECT_EQ(list->vlist->topLevelItem(0)->text(0), QStringLiteral("first"));
    // The second run of the command must come back to the window already open, hence the
    // comparison of pointers.
    form->ExecuteCommand(242);
    EXPECT_EQ(form->TodoForm.data(), list);

    // In "<p>abc</p>" the offsets 3 to 6 cover "abc". The comment goes in at offset 3 and the
    // selected text stays behind it, as the expected text below shows.
    entry->Memo->SetSelection(3, 6);
    {
        TModalAnswer<Ttodoeditform> add([](Ttodoeditform &dialog) {
            dialog.Memo1->setPlainText(QStringLiteral("check"));
            dialog.Button1Click();
        });
        form->ExecuteCommand(243);
        EXPECT_EQ(add.Count, 1);
    }
    // The file was written with CR LF, but the editor holds a line break as a single CR, so the
    // comparison uses that.
    EXPECT_EQ(entry->Memo->Core().Text(), QStringLiteral("<p><!-- TODO : check -->abc</p>\r<!-- TODO 2 : first -->"));

    list->close();
    // Waited for with events running rather than read at once, as the flag need not drop inside
    // close().
    EXPECT_TRUE(QTest::qWaitFor([&] { return !form->TodoFormOpen; }, 5000));
}

// "Thumbnails..." opens the grid on the folder tree's folder; a press on a
// thumbnail selects its file in the list, the list's selection selects the
// thumbnail, and opening a picture shows it alone in the same window.
TEST_F(SiteTools, TheThumbnailWindowFollowsTheFolderTreeAndTheFileList)
{
    form->SetServices(nullptr, std::make_unique<TSiteTools>(*form));
    const QString folder = docs.filePath(QStringLiteral("pictures"));
    ASSERT_TRUE(QDir().mkpath(folder));
    // Real picture files, so that thumbnails can be made from them. The page.htm added next passes
    // the *.* filter of the list but must not be counted by the view.
    for (const char *name : {"a.png", "b.png"}) {
        QImage picture(30, 20, QImage::Format_RGB32);
        picture.fill(Qt::darkGreen);
        ASSERT_TRUE(picture.save(folder + u'/' + QLatin1String(name)));
    }
    WriteFile(folder + QStringLiteral("/page.htm"), "<p>");
    form->FileFilter = QStringLiteral("*.*");
    form->DirTree->setCurrentIndex(form->DirModel->index(folder));
    ASSERT_EQ(form->CurrentDir, folder);

    form->Thumbnails1Click();
    ASSERT_TRUE(form->ThumbFormOpen);
    auto *window = form->findChild<TThumbForm *>();
    ASSERT_TRUE(window);
    TThumbview &view = *window->Thumbview1;
    // The count alone is not enough: the view can know its files while still busy with them, and
    // the clicks below need it settled.
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.Count() == 2 && !view.Busy(); }, 20000));

    // CellRect() works in the coordinates of the whole grid, so the scroll position is taken off
    // to get a viewport point: a centre at y 150 with the view scrolled by 40 is clicked at 110.
    const QPoint second = CellRect(view.Geometry(), 1).center() - QPoint(0, view.verticalScrollBar()->value());
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, second);
    EXPECT_EQ(form->SelectedFileNames(), QStringList{folder + QStringLiteral("/b.png")});
    EXPECT_EQ(view.Selected(), 1);

    // The rows are looked up by name, since the list holds more than the pictures; -1 means not
    // found and is ruled out before a row is used.
    int first = -1, other = -1;
    for (int row = 0; row < form->Listing.Count(); ++row) {
        if (form->Listing.GetName(row) == QLatin1String("a.png"))
            first = row;
        if (form->Listing.GetName(row) == QLatin1String("b.png"))
            other = row;
    }
    ASSERT_GE(first, 0);
    ASSERT_GE(other, 0);
    form->FileList->selectionModel()->setCurrentIndex(form->FileListModel->index(first, 0),
                                                      QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    EXPECT_EQ(view.Selected(), 0);
    // A click in the list reports its entry before the entry is selected.
    const QModelIndex secondEntry = form->FileListModel->index(other, 0);
    QTest::mouseClick(form->FileList->viewport(), Qt::LeftButton, {},
                      form->FileList->visualRect(secondEntry).center());
    EXPECT_EQ(view.Selected(), 1);

    // A picture opens no document, so the call yields false, and the thumbnail window found
    // afterwards must be the same object, now out of its thumbnails mode.
    EXPECT_FALSE(form->OpenFile(folder + QStringLiteral("/b.png"), false, false, false));
    EXPECT_EQ(form->findChild<TThumbForm *>(), window);
    EXPECT_FALSE(window->ThumbsRB->isChecked());
    EXPECT_EQ(window->SingleImagePath, folder + QStringLiteral("/b.png"));

    window->close();
    EXPECT_FALSE(form->ThumbFormOpen);
}

// Each operation reaches its owner through the context alone: no window here.
TEST(SiteToolsComposer, EachOperationReachesItsOwnerThroughTheContext)
{
    TFakeShellContext context;
    TSiteTools tools(context);

    tools.ShowFindWindow({TFindMode::FindInFiles, {}, false});
    tools.ShowPublishWindow(1);
    tools.ShowInfoWindow(1, {});
    {
        // No document: nothing to list, and the dialog was a real one.
        TModalAnswer<TReassignForm> close([](TReassignForm &dialog) { dialog.Button4->click(); });
        // With no document the dialog still opens and has to be closed by the answerer; 0 is the
        // result.
        EXPECT_EQ(tools.ShowReassignDimensions(1), 0);
        EXPECT_EQ(close.Count, 1);
    }
    QWidget *todo = tools.CreateTodoList();
    ASSERT_TRUE(todo);
    // The list must belong to the main window, which by Qt's parent rule then also deletes it.
    EXPECT_EQ(todo->parentWidget(), &context.MainWindow());
    EXPECT_TRUE(tools.ShowThumbnailWindow(context.File(QString())));
    ASSERT_TRUE(context.FindFormOpen());
    EXPECT_TRUE(context.ThumbFormOpen());
    EXPECT_TRUE(context.PublishFormOpen());
    EXPECT_TRUE(context.InfoFormOpen());
    // A message in the status list would mean that one of the calls above reported something
    // instead of opening its window; the texts are printed on failure.
    EXPECT_TRUE(context.Status.isEmpty()) << context.Status.join(u'|').toStdString();
    EXPECT_FALSE(tools.IsInfoFileList(&context.FileList()));
    EXPECT_TRUE(tools.InfoFileListSelection().isEmpty());
}

} // namespace
