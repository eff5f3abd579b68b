#include "main_form_fixture.h"

#include "shell/window/file_list_pane.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QTreeWidget>

#include <stdexcept>

using namespace orv;
using namespace orv::testing;

namespace {

using CommandDispatcher = MainWindowFixture;

TEST_F(CommandDispatcher, NumbersGoToTheirRangeInOrderAndOthersDoNothing)
{
    // Special characters without a caption in function.dat insert nothing.
    const QString special;
    // A plug-in number that no row of the table carries says so in a box; so
    // does a user function that function.dat does not define.
    const QString plugin = QStringLiteral("plug-in");
    const QString user = plugin;
    struct Case {
        int n;
        QString status; // empty: nothing happened, and the previous message is gone
    };
    const Case cases[] = {
        {-7, {}},
        {0, {}},
        {11, {}},            // no command in the built-in range
        {216, {}},           // explicit commands that do nothing
        {603, {}},
        {611, {}},
        {702, QStringLiteral(" Not available yet: Execute perl script")}, // no stored Perl: the dialog
        {703, {}},
        {4999, {}},
        {5000, plugin},
        {11191, plugin},
        {11192, special},    // inside the plug-in range, tested first
        {11255, special},
        {11256, plugin},
        {99999, plugin},
        {100000 + 99999, user},
    };
    for (const Case &c : cases) {
        form->ShowStatusMessage(QStringLiteral("previous"));
        form->CQTimer->SetEnabled(true);
        prompts.clear();
        form->ExecuteCommand(c.n);
        const bool pluginCase = c.status == plugin;
        EXPECT_EQ(form->StatusPanelText(5), pluginCase ? QString() : c.status) << c.n;
        EXPECT_EQ(prompts.size(), pluginCase ? 1 : 0) << c.n;
        if (pluginCase && !prompts.isEmpty()) {
            EXPECT_TRUE(prompts[0].Text.startsWith(QStringLiteral("The required function could not be found")));
        }
        EXPECT_FALSE(form->CQTimer->Enabled()) << c.n;
        EXPECT_FALSE(form->StatusMessageShown && (c.status.isEmpty() || pluginCase)) << c.n;
    }

    // A sender that is not a menu item runs the steps before any command only.
    QObject notAnItem;
    form->ShowStatusMessage(QStringLiteral("previous"));
    EXPECT_EQ(TMainForm::MenuItemTag(&notAnItem), -1);
    form->OpClick(&notAnItem);
    EXPECT_EQ(form->StatusPanelText(5), QString());
    EXPECT_FALSE(form->StatusMessageShown);
    const int tabs = form->TabCount();
    QAction item;
    item.setData(1);
    form->OpClick(&item);
    EXPECT_EQ(form->TabCount(), tabs + 1);
}

TEST_F(CommandDispatcher, EditingCommandsNeedAFocusedEditor)
{
    struct Case {
        int n;
        bool guarded;
    };
    const Case cases[] = {{19, false}, {89, false}, {90, true}, {139, true}, {140, false}};
    TSyntaxEditor *editor = form->CurrentEditor();
    ASSERT_NE(editor, nullptr);
    editor->SetSelText(u"abc");
    for (const bool editorFocused : {false, true}) {
        if (editorFocused)
            editor->setFocus();
        else
            form->FileList->setFocus();
        ASSERT_EQ(form->IsEditorFocused(), editorFocused);
        for (const Case &c : cases) {
            if (c.n == 19 || c.n == 89)
                continue; // not commands: nothing either way
            const QString before = editor->Core().Text();
            form->ExecuteCommand(c.n);
            const bool ran = editor->Core().Text() != before;
            EXPECT_EQ(ran, editorFocused || !c.guarded) << c.n << (editorFocused ? " focused" : " unfocused");
        }
        // Indent, unindent and the non-breaking space change the text only from a focused editor.
        for (const int n : {27, 28, 500}) {
            editor->SetSelStart(0);
            editor->SetSelLength(0);
            const QString before = editor->Core().Text();
            form->ExecuteCommand(n);
            EXPECT_EQ(editor->Core().Text() != before, editorFocused) << n << (editorFocused ? " focused" : " unfocused");
        }
    }
}

TEST_F(CommandDispatcher, AnExceptionOfACommandIsShownAndStaysInTheSlot)
{
    QAction *item = form->MenuItemOf(14);
    ASSERT_NE(item, nullptr);
    form->OnInputQuery = [](const QString &, const QString &, QString &) -> bool {
        throw std::runtime_error("the question failed");
    };
    prompts.clear();
    EXPECT_NO_THROW(item->trigger());
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_EQ(prompts[0].Text, QStringLiteral("the question failed"));
    EXPECT_EQ(prompts[0].Type, mtError);
}

TEST_F(CommandDispatcher, ANewDocumentWithoutAReadableTemplateStartsEmpty)
{
    const QString folder = doc(QStringLiteral("folder.htm"));
    ASSERT_TRUE(QDir().mkpath(folder));
    for (const QString &templateName : {folder, doc(QStringLiteral("missing.htm"))}) {
        form->Ini->WriteString(QStringLiteral("Templates"), QStringLiteral("0"), templateName);
        const int tabs = form->TabCount();
        prompts.clear();
        form->ExecuteCommand(1);
        ASSERT_EQ(form->TabCount(), tabs + 1);
        EXPECT_TRUE(form->CurrentEditor()->Text().isEmpty());
        EXPECT_TRUE(prompts.isEmpty());
    }
}

TEST_F(CommandDispatcher, UndoRedoAndTheClipboardWorkOnTheFocusedDocumentByKeyMenuAndPopUp)
{
    const QString name = put(QStringLiteral("edit.htm"), "one\r\ntwo\r\nthree\r\n");
    TEditorEntry *entry = open(name);
    ASSERT_NE(entry, nullptr);
    TSyntaxEditor *editor = entry->Memo.data();
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    editor->setFocus();
    ASSERT_TRUE(form->IsEditorFocused());
    // The window takes these keys before the editor: they belong to the Edit menu's commands.
    ASSERT_EQ(form->MenuItemOf(22)->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_C));
    QClipboard *clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    const QString text = QStringLiteral("one\rtwo\rthree\r");

    editor->SetSelStart(0);
    editor->SetSelLength(0);
    QTest::keyClick(editor, Qt::Key_Down, Qt::ShiftModifier);
    QTest::keyClick(editor, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(clipboard->text(), QStringLiteral("one\n"));
    QTest::keyClick(editor, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(editor->Core().Text(), text + QStringLiteral("one\r"));
    EXPECT_TRUE(entry->Modified);
    QTest::keyClick(editor, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(editor->Core().Text(), text);
    QTest::keyClick(editor, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(editor->Core().Text(), text + QStringLiteral("one\r"));

    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(editor->SelLength(), editor->GetTextLength());
    QTest::keyClick(editor, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(editor->Core().Text(), QString());
    EXPECT_EQ(clipboard->text(), QStringLiteral("one\ntwo\nthree\none\n"));
    // Copy and cut with nothing selected leave the clipboard alone.
    QTest::keyClick(editor, Qt::Key_C, Qt::ControlModifier);
    QTest::keyClick(editor, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(clipboard->text(), QStringLiteral("one\ntwo\nthree\none\n"));
    form->MenuItemOf(23)->trigger();
    EXPECT_EQ(editor->Core().Text(), text + QStringLiteral("one\r"));

    // Delete from the menu, select all from the editor's pop-up.
    editor->SetSelStart(4);
    editor->SetSelLength(4);
    QAction *deleteItem = form->MenuItemOf(25);
    // The menu opens first, which enables Delete over the selection.
    emit qobject_cast<QMenu *>(deleteItem->parent())->aboutToShow();
    deleteItem->trigger();
    EXPECT_EQ(editor->Core().Text(), QStringLiteral("one\rthree\rone\r"));
    QAction *selectAll = nullptr;
    for (QAction *item : form->EPopup->actions())
        if (item->data().toInt() == 26)
            selectAll = item;
    ASSERT_NE(selectAll, nullptr);
    selectAll->trigger();
    EXPECT_EQ(editor->SelLength(), editor->GetTextLength());

    // A read-only document: copied from, never changed.
    editor->ReadOnly = true;
    clipboard->setText(QStringLiteral("pasted"));
    for (int command : {23, 24, 25, 20})
        form->ExecuteCommand(command);
    EXPECT_EQ(editor->Core().Text(), QStringLiteral("one\rthree\rone\r"));
    QTest::keyClick(editor, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(clipboard->text(), QStringLiteral("one\nthree\none\n"));
    editor->ReadOnly = false;

    EXPECT_EQ(form->StatusPanelText(5), QString());
}

} // namespace
