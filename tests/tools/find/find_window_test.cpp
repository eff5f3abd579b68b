#include "../../shell/fake_shell_context.h"
#include "../../shell/main_form_fixture.h"
#include "../../shell/modal_answer.h"
#include "tools/find/find_window.h"
#include "tools/site_tools.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTest>

using namespace orv;
using namespace orv::testing;

namespace {

TEST(FindWindow, ClosedWithoutAClickWritesOnlyItsPlace)
{
    TFakeShellContext context;
    TFindTools tools(context);
    tools.ShowFindWindow({TFindMode::Find, QStringLiteral("abc"), false});
    ASSERT_TRUE(tools.Window());
    EXPECT_TRUE(context.FindFormOpen());
    EXPECT_EQ(tools.Window()->findtext->currentText(), QStringLiteral("abc"));
    tools.Window()->close();
    EXPECT_FALSE(context.FindFormOpen());
    QStringList keys = context.Ini().ReadSection(QStringLiteral("find"));
    keys.sort();
    EXPECT_EQ(keys, (QStringList{QStringLiteral("posleft"), QStringLiteral("postop")}));
}

TEST(FindWindow, FolderScopeWithoutAFolderAsksForOneAndSearchesNothing)
{
    TFakeShellContext context;
    TEditorEntry &entry = context.AddUntitled();
    const QString text = QStringLiteral("abc");
    entry.Memo->SetTextMessage(&text);
    TFindTools tools(context);
    tools.ShowFindWindow({TFindMode::FindInFiles, QStringLiteral("b"), false});
    TFindform *window = tools.Window();
    ASSERT_TRUE(window);
    EXPECT_EQ(window->Tab->currentIndex(), 1);
    EXPECT_TRUE(window->WhereGroup->isVisibleTo(window));
    EXPECT_FALSE(window->Markall->isVisibleTo(window));
    window->AMRadioButton3->setChecked(true);
    window->Dirs->setEditText(QString());
    window->FindClick(false);
    EXPECT_EQ(context.Dialogs, QStringList{QStringLiteral("You need to specify a directory.")});
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(entry.Memo->SelLength(), 0);
    EXPECT_TRUE(context.Status.isEmpty());
    window->close();
}

TEST(FindWindow, CtrlTabSwitchesToTheReplaceInFilesLayout)
{
    TFakeShellContext context;
    TFindform window(context, nullptr);
    window.SetReplaceMode(false);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_EQ(window.Find->text(), QStringLiteral("Replace"));
    EXPECT_FALSE(window.InSelection->isEnabled());
    QTest::keyClick(&window, Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(window.Tab->currentIndex(), 1);
    EXPECT_EQ(window.Tab->tabText(1), QStringLiteral("Replace in files"));
    EXPECT_TRUE(window.WhereGroup->isVisible());
    EXPECT_FALSE(window.OriginGroup->isVisible());
    window.close();
}

using FindCommands = MainWindowFixture;

TEST_F(FindCommands, FindNextInTheWindowThenFindAgainUsesItsTextAndFlags)
{
    form->SetServices(nullptr, std::make_unique<TSiteTools>(*form));
    TEditorEntry *entry = open(put(QStringLiteral("page.htm"), "Ab ab AB ab"));
    ASSERT_TRUE(entry);
    form->ExecuteCommand(80);
    ASSERT_TRUE(static_cast<TShellContext &>(*form).FindFormOpen());
    auto *window = form->findChild<TFindform *>();
    ASSERT_TRUE(window);
    window->findtext->setEditText(QStringLiteral("ab"));
    window->Matchcase->setChecked(true);
    window->fromstart->setChecked(true);
    window->Find->click();
    EXPECT_EQ(entry->Memo->SelStart(), 3);
    window->Button2->click();
    EXPECT_FALSE(static_cast<TShellContext &>(*form).FindFormOpen());
    form->ExecuteCommand(81);
    EXPECT_EQ(entry->Memo->SelStart(), 9);
    EXPECT_EQ(entry->Memo->SelLength(), 2);
}

TEST_F(FindCommands, ReplaceRunsModallyOverTheSelectedMatch)
{
    form->SetServices(nullptr, std::make_unique<TSiteTools>(*form));
    TEditorEntry *entry = open(put(QStringLiteral("page.htm"), "ab ab ab"));
    ASSERT_TRUE(entry);
    entry->Memo->SetSelStart(3);
    entry->Memo->SetSelLength(2);
    bool inSelection = false;
    TModalAnswer<TFindform> answer([&](TFindform &window) {
        inSelection = window.InSelection->isChecked();
        window.replacetext->setEditText(QStringLiteral("x"));
        window.confirm->setChecked(false);
        window.Markall->click();
    });
    form->ExecuteCommand(82);
    EXPECT_EQ(answer.Count, 1);
    EXPECT_TRUE(inSelection);
    EXPECT_EQ(entry->Memo->Core().Text(), QStringLiteral("ab x ab"));
}

} // namespace
