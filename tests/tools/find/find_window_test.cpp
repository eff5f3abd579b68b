/*
 * Tests the find and replace window from two sides. The first tests drive TFindTools or a bare
 * TFindform over a fake shell context, whose ini and recorded dialogs they then inspect. The later
 * ones run numbered commands on a real main form and check the editor's selection or text. A Find
 * window stays open beside the test and is clicked directly, while Replace blocks its caller, so a
 * TModalAnswer has to be set up before the call. The window's place and history pass from one
 * opening to the next through the ini.
 */
#include "../../shell/fake_shell_context.h"
#include "../../shell/main_form_fixture.h"
#include "../../shell/modal_answer.h"
#include "platform/window_placement.h"
#include "tools/find/find_window.h"
#include "tools/site_tools.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTest>

#include <utility>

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
    // The keys are sorted because the check is about which ones exist, not their order in the
    // section. An option saved by a mere close would show up here as an extra key.
    QStringList keys = context.Ini().ReadSection(QStringLiteral("find"));
    keys.sort();
    EXPECT_EQ(keys, (QStringList{QStringLiteral("posleft"), QStringLiteral("postop")}));
}

// Reads back the place the window wrote on closing. A missing key gives -1, so a close that stored
// nothing reads as (-1, -1).
QPoint storedPlace(TFakeShellContext &context)
{
    const QString find = QStringLiteral("find");
    return QPoint(context.Ini().ReadInteger(find, QStringLiteral("posleft"), -1),
                  context.Ini().ReadInteger(find, QStringLiteral("postop"), -1));
}

// The frame goes back where it was: the place read is the place written.
TEST(FindWindow, TheReplaceWindowOpensWhereItClosed)
{
    TFakeShellContext context;
    TFindTools tools(context);
    QList<QPoint> shown, stored;
    // Runs inside the modal loop, while ShowFindWindow has not yet returned. Escape ends that
    // loop, so the stored place can be read on the line after the call.
    TModalAnswer<TFindform> answer([&](TFindform &window) {
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        shown << window.frameGeometry().topLeft();
        QTest::keyClick(&window, Qt::Key_Escape);
    });
    // All rounds share one ini, so each opening starts from what the previous close wrote. An
    // offset between reading and writing, such as the height of the title bar, would add up from
    // round to round and move the later entries away from (22, 54).
    for (int i = 0; i < 4; ++i) {
        tools.ShowFindWindow({TFindMode::Replace, QString(), false});
        stored << storedPlace(context);
    }
    EXPECT_EQ(answer.Count, 4);
    EXPECT_EQ(shown, QList<QPoint>(4, QPoint(22, 54)));
    EXPECT_EQ(stored, QList<QPoint>(4, QPoint(22, 54)));
}

// A place no screen shows (a monitor gone) gives the window centred on the screen,
// wholly on it, and that is what the close writes.
TEST(FindWindow, AStoredPlaceOffTheScreensIsNotUsed)
{
    const QRect area = AvailableScreenArea(nullptr);
    ASSERT_FALSE(area.isEmpty());
    const struct {
        const char *what;
        QPoint stored;
        bool kept;
    } cases[] = {
        {"far left", QPoint(-5000, 54), false},
        {"below", QPoint(22, 50000), false},
        {"title above the top", QPoint(22, -300), false},
        {"on the screen", QPoint(40, 60), true},
    };
    // Each case gets a fresh context, so a place written by the close of one case can't reach the
    // next.
    for (const auto &c : cases) {
        TFakeShellContext context;
        context.Ini().WriteInteger(QStringLiteral("find"), QStringLiteral("posleft"), c.stored.x());
        context.Ini().WriteInteger(QStringLiteral("find"), QStringLiteral("postop"), c.stored.y());
        TFindTools tools(context);
        tools.ShowFindWindow({TFindMode::Find, QString(), false});
        TFindform *window = tools.Window();
        ASSERT_TRUE(window);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        const QRect frame = window->frameGeometry();
        EXPECT_TRUE(area.contains(frame)) << c.what << ": at " << frame.x() << "," << frame.y();
        // Only the horizontal centre is compared for a rejected place, with 2 pixels of slack for
        // halves lost in integer division. Vertically, the containment check above is the only
        // demand.
        if (c.kept)
            EXPECT_EQ(frame.topLeft(), c.stored) << c.what;
        else
            EXPECT_LE(qAbs(frame.center().x() - area.center().x()), 2) << c.what;
        window->close();
        // Compares with the frame copied before the close. For a rejected place this shows that
        // the corrected position replaces the bad one in the ini.
        EXPECT_EQ(storedPlace(context), frame.topLeft()) << c.what;
    }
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
    // isVisibleTo asks whether the widget would show if the window did, so this check needs no
    // wait for the window to be exposed.
    EXPECT_TRUE(window->WhereGroup->isVisibleTo(window));
    EXPECT_FALSE(window->Markall->isVisibleTo(window));
    window->AMRadioButton3->setChecked(true);
    window->Dirs->setEditText(QString());
    window->FindClick(false);
    EXPECT_EQ(context.Dialogs, QStringList{QStringLiteral("You need to specify a directory.")});
    EXPECT_TRUE(window->isVisible());
    // The editor holds "abc" and the search text is "b", so a search that fell back to the open
    // document would have left a selection of length 1.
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

// The window takes the size of what it shows now: back on the first tab it is
// as wide as before, and a long history entry does not widen it.
TEST(FindWindow, TheWindowIsSizedToItsCurrentContents)
{
    TFakeShellContext context;
    // Opens a new window and returns five widths: the first as opened, then one after each switch
    // to tabs 1, 0, 1, 0. Indexes 0, 2 and 4 therefore belong to the first tab, 1 and 3 to the
    // second.
    const auto widths = [&] {
        TFindform window(context, nullptr);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        // The braces matter: they make a list holding one width, whereas parentheses would make a
        // list of that many zeros.
        QList<int> list{window.width()};
        for (int tab : {1, 0, 1, 0}) {
            window.SelectTab(tab);
            list << window.width();
        }
        window.close();
        return list;
    };
    const QList<int> plain = widths();
    EXPECT_EQ(plain[2], plain[0]);
    EXPECT_EQ(plain[4], plain[0]);
    EXPECT_EQ(plain[3], plain[1]);
    // Reads the settings first and changes only the two histories, so that the second run differs
    // from the first in nothing but the long entries.
    TFindSettings settings = ReadFindSettings(context.Ini());
    settings.Finds = QStringList{QString(400, u'w')};
    settings.Dirs = QStringList{QStringLiteral("/") + QString(400, u'd')};
    WriteFindOptions(context.Ini(), settings);
    EXPECT_EQ(widths(), plain);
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
    // The words start at 0, 3, 6 and 9. With case matched, "Ab" at 0 is passed over and the first
    // hit is at 3.
    EXPECT_EQ(entry->Memo->SelStart(), 3);
    window->Button2->click();
    EXPECT_FALSE(static_cast<TShellContext &>(*form).FindFormOpen());
    form->ExecuteCommand(81);
    // With the window closed, the command has only the remembered search to go by. Losing the case
    // flag would stop it at "AB" on 6, and starting from the top again would give 3; 9 shows that
    // neither happened.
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
        // Copied out here because the box has to be read as the window opened, before the click,
        // and is checked after the command returns.
        inSelection = window.InSelection->isChecked();
        window.replacetext->setEditText(QStringLiteral("x"));
        window.confirm->setChecked(false);
        window.Markall->click();
    });
    form->ExecuteCommand(82);
    EXPECT_EQ(answer.Count, 1);
    EXPECT_TRUE(inSelection);
    // The selection covers the middle "ab" at 3 to 5, so replacing all within it leaves the outer
    // two alone.
    EXPECT_EQ(entry->Memo->Core().Text(), QStringLiteral("ab x ab"));
}

// Each opening (the commands of Ctrl+F, Ctrl+Shift+F and Ctrl+R) leaves the
// caret in the find text with its text selected, so that what the user types
// next replaces it: the tab bar, first in the focus chain, would take the keys
// otherwise.
TEST_F(FindCommands, TypingAfterEachShortcutGoesToTheFindText)
{
    form->SetServices(nullptr, std::make_unique<TSiteTools>(*form));
    TEditorEntry *entry = open(put(QStringLiteral("page.htm"), "old text"));
    ASSERT_TRUE(entry);
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    // Puts the focus and the selection back in the editor before each opening, so every window
    // starts with "old" as its find text. Keys that were added to it instead of replacing it would
    // give something like "oldtyped".
    const auto fromEditor = [&] {
        entry->Memo->setFocus();
        entry->Memo->SetSelStart(0);
        entry->Memo->SetSelLength(3); // seeds "old"
        return entry->Memo;
    };
    // The commands of Ctrl+F and Ctrl+Shift+F, and their tabs.
    for (const auto &[command, tab] : {std::pair{80, 0}, std::pair{85, 1}}) {
        SCOPED_TRACE(tab);
        fromEditor();
        form->ExecuteCommand(command);
        auto *window = form->findChild<TFindform *>();
        ASSERT_TRUE(window);
        // As a window manager activates a window it shows (the offscreen platform does not).
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        // Activation and focus may not arrive together, so this waits until the focus widget lies
        // inside the find window; otherwise the keys could go to the editor.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return QApplication::focusWidget() && window->isAncestorOf(QApplication::focusWidget()); }, 10000));
        EXPECT_EQ(window->Tab->currentIndex(), tab);
        // The keys go to whichever widget has the focus, not to findtext by name, since where the
        // focus lands is what is being tested.
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("typed"));
        EXPECT_EQ(window->findtext->currentText(), QStringLiteral("typed"));
        window->Button2->click();
        // The closed window is destroyed a little later. Without this wait, findChild in the next
        // round could return the old one.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !form->findChild<TFindform *>(); }, 10000));
    }
    QString typed;
    TModalAnswer<TFindform> answer([&](TFindform &window) {
        window.activateWindow();
        if (QTest::qWaitForWindowActive(&window) && QApplication::focusWidget())
            QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("typed"));
        typed = window.findtext->currentText();
        window.close();
    });
    fromEditor();
    form->ExecuteCommand(82); // Ctrl+R
    EXPECT_EQ(answer.Count, 1);
    EXPECT_EQ(typed, QStringLiteral("typed"));
}

// A typed prefix of an older search stays what it is: Replace all replaces
// what was typed, not the history entry it begins.
TEST_F(FindCommands, ATypedPrefixIsNotCompletedToAnOlderSearch)
{
    form->SetServices(nullptr, std::make_unique<TSiteTools>(*form));
    TEditorEntry *entry = open(put(QStringLiteral("page.htm"), "ab a ab"));
    ASSERT_TRUE(entry);
    TFindSettings settings = ReadFindSettings(*form->Ini);
    settings.Finds = QStringList{QStringLiteral("ab")};
    WriteFindOptions(*form->Ini, settings);
    QString searched;
    TModalAnswer<TFindform> answer([&](TFindform &window) {
        // Sent as key presses because completion reacts to typing; setEditText would bypass it and
        // the test would prove nothing.
        QTest::keyClicks(window.findtext->lineEdit(), QStringLiteral("a"));
        searched = window.findtext->currentText();
        QTest::keyClicks(window.replacetext->lineEdit(), QStringLiteral("X"));
        window.confirm->setChecked(false);
        window.fromstart->setChecked(true);
        window.Markall->click();
    });
    form->ExecuteCommand(82);
    EXPECT_EQ(answer.Count, 1);
    EXPECT_EQ(searched, QStringLiteral("a"));
    // Replacing "a" changes all three words. Had the text been completed to "ab", the result would
    // be "X a X".
    EXPECT_EQ(entry->Memo->Core().Text(), QStringLiteral("Xb X Xb"));
}

} // namespace
