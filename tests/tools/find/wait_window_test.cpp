/*
 * Drives folder searches and replacements through the real main window and checks the files on
 * disk, the result list and the status panel afterwards. Each test writes small pages into a
 * temporary site folder, then lets runInFolder fill in the find window and click its button. While
 * the wait window is up, a polling timer plays the user by calling the test's step function on it.
 * The fixture's form carries the shared state, so results are read from it once runInFolder has
 * returned.
 */
#include "../../shell/main_form_fixture.h"
#include "shell/common/message_lists.h"
#include "tools/find/find_window.h"
#include "tools/find/wait_window.h"
#include "tools/site_tools.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTest>
#include <QTimer>

#include <functional>

using namespace orv;
using namespace orv::testing;

namespace {

// The whole way from the find window's second tab through the one-shot timer to
// the results, on the real main window.
struct WaitWindow : MainWindowFixture {
    QTemporaryDir site;

    void SetUp() override
    {
        MainWindowFixture::SetUp();
        // Comes after the base SetUp because the tools are built on the form that it creates.
        form->SetServices(nullptr, std::make_unique<TSiteTools>(*form));
    }
    QString page(const QString &name, const QByteArray &bytes)
    {
        WriteFile(site.filePath(name), bytes);
        return site.filePath(name);
    }
    // Opens Replace (or Find in files), sets the folder scope and clicks the
    // button; while the wait window is shown, step runs on it every few ms.
    void runInFolder(bool replace, bool confirm, const std::function<bool(TWaitForm &)> &step)
    {
        QTimer poll;
        poll.setInterval(5);
        // The modal widget may also be the Replace window itself, so the cast lets step see
        // nothing but a wait window. Polling goes on until step returns true; an empty step leaves
        // the run to itself.
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (auto *wait = qobject_cast<TWaitForm *>(QApplication::activeModalWidget()))
                if (step && step(*wait))
                    poll.stop();
        });
        const auto fill = [&](TFindform &window) {
            window.SelectTab(1);
            window.findtext->setEditText(QStringLiteral("x"));
            window.replacetext->setEditText(QStringLiteral("y"));
            window.AMRadioButton3->setChecked(true);
            window.Dirs->setEditText(site.path());
            window.confirm->setChecked(confirm);
            poll.start();
            window.Find->click();
        };
        if (replace) {
            // Queued before the command starts, because Replace runs modally: the lambda gets its
            // turn inside that window's own event loop. Find in files returns with its window
            // open, so there fill is called directly.
            QTimer::singleShot(0, [&] {
                if (auto *window = qobject_cast<TFindform *>(QApplication::activeModalWidget()))
                    fill(*window);
            });
            form->ExecuteCommand(82);
        } else {
            form->ExecuteCommand(85);
            auto *window = form->findChild<TFindform *>();
            // A failed ASSERT leaves this helper only; the calling test carries on with its own
            // checks.
            ASSERT_TRUE(window);
            fill(*window);
        }
    }
    QStringList results() { return form->MessageLists().SearchResults; }
};

TEST_F(WaitWindow, FindInFilesRunsFromTheTimerAndShowsTheResults)
{
    const QString a = page(QStringLiteral("a.htm"), "x x");
    runInFolder(false, false, {});
    // The numbers are one-based start and end columns, the end lying just past the hit: in "x x"
    // the hits at offsets 0 and 2 give 1,2 and 3,4.
    EXPECT_EQ(results(), (QStringList{QStringLiteral("1,2~%1(1): x x").arg(a), QStringLiteral("3,4~%1(1): x x").arg(a)}));
    EXPECT_EQ(form->LowerPC->currentIndex(), mkSearchResults);
    EXPECT_EQ(form->StatusPanelText(5), QStringLiteral(" 2 hit(s)"));
    EXPECT_FALSE(TWaitForm::Active());
    EXPECT_FALSE(static_cast<TShellContext &>(*form).FindFormOpen());
    EXPECT_EQ(ReadFile(a), QByteArray("x x"));
}

TEST_F(WaitWindow, ConfirmationAnswersFromTheButtons)
{
    const QString a = page(QStringLiteral("a.htm"), "x x x");
    const QString b = page(QStringLiteral("b.htm"), "x");
    int step = 0;
    bool confirmLayout = false;
    runInFolder(true, true, [&](TWaitForm &wait) {
        // Button2 is enabled only while a question waits, so earlier ticks must not click or
        // count.
        if (!wait.Button2->isEnabled())
            return false;
        confirmLayout = wait.se->isVisible() && wait.Button6->isVisible();
        (step++ == 0 ? wait.Button3 : wait.Button6)->click(); // No, then All
        return step == 2;
    });
    EXPECT_TRUE(confirmLayout);
    // No keeps the first x; All then replaces the other two here and the one in b.htm without
    // asking again, which makes 3.
    EXPECT_EQ(ReadFile(a), QByteArray("x y y"));
    EXPECT_EQ(ReadFile(b), QByteArray("y"));
    EXPECT_EQ(form->StatusPanelText(5), QStringLiteral(" Made 3 replacement(s)"));
}

TEST_F(WaitWindow, TheCloseBoxDuringAQuestionActsAsCancel)
{
    const QString a = page(QStringLiteral("a.htm"), "x x");
    const QString b = page(QStringLiteral("b.htm"), "x");
    int questions = 0;
    runInFolder(true, true, [&](TWaitForm &wait) {
        if (!wait.Button2->isEnabled())
            return false;
        if (++questions == 1) {
            wait.Button2->click();
            return false;
        }
        // The first question was answered with a replacement, so this close must stop the run
        // without undoing it.
        wait.close();
        return true;
    });
    EXPECT_EQ(questions, 2);
    // The first replacement is saved; the second file is not reached.
    EXPECT_EQ(ReadFile(a), QByteArray("y x"));
    EXPECT_EQ(ReadFile(b), QByteArray("x"));
    EXPECT_EQ(results().last(), QStringLiteral("2~ * Replacing aborted on user request *"));
    EXPECT_FALSE(TWaitForm::Active());
}

TEST_F(WaitWindow, ClosedBeforeItsRunBeginsSearchesNothing)
{
    page(QStringLiteral("a.htm"), "x");
    // Closes at the first tick that finds the window. OneTimer must end up disarmed as well, or
    // the search could still start after its window has gone.
    runInFolder(false, false, [&](TWaitForm &wait) {
        wait.close();
        return true;
    });
    EXPECT_TRUE(results().isEmpty());
    EXPECT_FALSE(form->OneTimer->Enabled());
}

} // namespace
