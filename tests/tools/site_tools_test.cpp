#include "../shell/fake_shell_context.h"
#include "../shell/main_form_fixture.h"
#include "../shell/modal_answer.h"
#include "tools/site_tools.h"
#include "tools/textconv/reassign_form.h"
#include "tools/todo/todo_edit_form.h"
#include "tools/todo/todo_form.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <QDialog>

using namespace orv;
using namespace orv::testing;

namespace {

using SiteTools = MainWindowFixture;

// Until their windows are built here, the tools answer as the shell's defaults do.
TEST_F(SiteTools, TheProgramsToolsAnswerThroughTheDefaults)
{
    form->SetServices(nullptr, std::make_unique<TSiteTools>(*form));
    TEditorEntry *entry = open(put(QStringLiteral("page.htm"), "<p>abc</p>"));
    ASSERT_TRUE(entry);
    const std::pair<int, const char *> cases[] = {
        {301, "Validate"},
    };
    for (const auto &[n, caption] : cases) {
        form->ExecuteCommand(n);
        EXPECT_EQ(form->StatusPanelText(5), QStringLiteral(" Not available yet: ") + QLatin1String(caption)) << n;
    }
    EXPECT_EQ(entry->Memo->Core().Text(), QStringLiteral("<p>abc</p>"));
}

// The menu's commands reach the information and publishing windows; the
// information list asks for its options first.
TEST_F(SiteTools, InformationAndPublishingOpenFromTheirCommands)
{
    const QByteArray oldHome = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", docs.path().toLocal8Bit());
    form->SetServices(nullptr, std::make_unique<TSiteTools>(*form));
    ASSERT_TRUE(open(put(QStringLiteral("page.htm"), "<img src=\"a.gif\">")));
    put(QStringLiteral("a.gif"), "GIF89a");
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
    form->ExecuteCommand(242);
    EXPECT_EQ(form->TodoForm.data(), list);

    entry->Memo->SetSelection(3, 6);
    {
        TModalAnswer<Ttodoeditform> add([](Ttodoeditform &dialog) {
            dialog.Memo1->setPlainText(QStringLiteral("check"));
            dialog.Button1Click();
        });
        form->ExecuteCommand(243);
        EXPECT_EQ(add.Count, 1);
    }
    EXPECT_EQ(entry->Memo->Core().Text(), QStringLiteral("<p><!-- TODO : check -->abc</p>\r<!-- TODO 2 : first -->"));

    list->close();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !form->TodoFormOpen; }, 5000));
}

// Each operation reaches its owner through the context alone: no window here.
TEST(SiteToolsComposer, EachOperationReachesItsOwnerThroughTheContext)
{
    TFakeShellContext context;
    TSiteTools tools(context);

    tools.ShowFindWindow({TFindMode::FindInFiles, {}, false});
    tools.ShowValidation(12);
    tools.ShowPublishWindow(1);
    tools.ShowInfoWindow(1, {});
    {
        // No document: nothing to list, and the dialog was a real one.
        TModalAnswer<TReassignForm> close([](TReassignForm &dialog) { dialog.Button4->click(); });
        EXPECT_EQ(tools.ShowReassignDimensions(1), 0);
        EXPECT_EQ(close.Count, 1);
    }
    QWidget *todo = tools.CreateTodoList();
    ASSERT_TRUE(todo);
    EXPECT_EQ(todo->parentWidget(), &context.MainWindow());
    EXPECT_FALSE(tools.ShowThumbnailWindow(context.File(QString())));
    tools.ShowImagePreview(QStringLiteral("a.png"));
    ASSERT_TRUE(context.FindFormOpen());
    EXPECT_TRUE(context.PublishFormOpen());
    EXPECT_TRUE(context.InfoFormOpen());
    EXPECT_EQ(context.Status, (QStringList{QStringLiteral("Not available yet: Validate"),
                                           QStringLiteral("Not available yet: Thumbnails"),
                                           QStringLiteral("Not available yet: Image preview a.png")}));
    EXPECT_FALSE(tools.IsInfoFileList(&context.FileList()));
    EXPECT_TRUE(tools.InfoFileListSelection().isEmpty());
}

} // namespace
