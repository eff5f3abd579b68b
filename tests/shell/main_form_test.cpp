/*
 * Tests the main window from start-up to its end: the order of the start, menus, settings and
 * their damage, timers, documents from the command line, and closes that succeed or are cancelled.
 * A window is made by create() or from a setup of the test's own, and lives on a temporary program
 * folder that outlasts it, so a second window reads what the first one saved. presetIni changes
 * single settings between two such windows. Reported errors collect in a shared list that many
 * tests expect to be empty at the end. The hand-over tests run real processes instead, with a
 * runtime folder of their own.
 */
#include "shell/window/main_form.h"

#include "../test_files.h"

#include "editor/control/syntax_editor.h"
#include "platform/ini_file.h"
#include "platform/message_dlg.h"
#include "platform/status_bar.h"
#include "shell/common/button_panels.h"
#include "shell/common/editor_entry.h"
#include "shell/window/file_list_pane.h"
#include "shell/common/file_types.h"
#include "shell/common/project_tree.h"
#include "shell/common/settings_defaults.h"
#include "shell/common/mouse_buttons.h"
#include "shell/common/version_check.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLockFile>
#include <QMenuBar>
#include <QProcess>
#include <QTabBar>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <memory>

using namespace orv;

namespace {

// A main window on a program folder of its own, so its configuration folder is fresh.
class MainFormFixture : public ::testing::Test {
protected:
    // Shared by the windows one test makes in turn. It is a member, so it outlives windows that
    // are locals of the test body and still write here while they close.
    QTemporaryDir programDir;
    QStringList errors;

    // The window is made but not shown. The untitled document appears only with the first show, so
    // tests that need a document call show() and wait for the exposure.
    std::unique_ptr<TMainForm> create()
    {
        TMainFormSetup setup;
        setup.ProgramDir = programDir.path();
        setup.SystemDataDir = QStringLiteral(ORV_DATA_DIR);
        setup.ReportError = [this](const QString &message) { errors << message; };
        return std::make_unique<TMainForm>(setup);
    }
    QString configDir() const { return programDir.path() + QStringLiteral("/configs/config1/"); }
    QString iniName() const { return configDir() + QStringLiteral("settings/ORVHTML.ini"); }
    // Writes settings before the window exists (the first start writes the defaults).
    void presetIni(const QList<std::tuple<QString, QString, QString>> &values)
    {
        // This window exists only to create the configuration folder and its defaults. It must be
        // gone before the keys are written, or what it saves could replace them. Calling presetIni
        // again in the same test is fine, since the keys are written last each time.
        create().reset();
        TIniFile ini(iniName());
        for (const auto &[section, key, value] : values)
            ini.WriteString(section, key, value);
    }
};

TEST_F(MainFormFixture, StartsInOrderWithTheTimersOffUntilTheSettingsAreRead)
{
    auto form = create();
    // The steps are listed in the order they must occur. Timers have to stay off until "timer list
    // on", so that none fires on settings that have not been read.
    const QStringList steps = {QStringLiteral("dictionary"),    QStringLiteral("shared lists"),
                               QStringLiteral("InitSettings"),  QStringLiteral("images"),
                               QStringLiteral("plug-in menus"), QStringLiteral("language"),
                               QStringLiteral("LoadSettings begins"), QStringLiteral("timer list on"),
                               QStringLiteral("LoadSettings"),  QStringLiteral("created")};
    QStringList seen;
    bool timersOn = false;
    for (const QString &entry : form->StartupLog) {
        // An entry may carry its timer state after the step name: "created [timers on]" is cut to
        // "created".
        const QString step = entry.section(QStringLiteral(" ["), 0, 0);
        // Steps not listed are skipped, so the log may hold more. A listed step that is missing,
        // repeated or out of order still fails the comparison below.
        if (!steps.contains(step))
            continue;
        seen << step;
        const bool on = entry.endsWith(QLatin1String("[timers on]"));
        // Set before the check, so the "timer list on" entry itself must already report the timers
        // on, while "LoadSettings begins" just ahead of it must not.
        if (step == QLatin1String("timer list on"))
            timersOn = true;
        EXPECT_EQ(on, timersOn) << entry.toStdString();
    }
    EXPECT_EQ(seen, steps);
    EXPECT_TRUE(form->Timerlist->Active());
    EXPECT_TRUE(form->WorkTimer->IsRunning());
    EXPECT_TRUE(form->SnoozeTimer->IsRunning());
    EXPECT_FALSE(form->CQTimer->IsRunning());
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Orvane HTML - "));
    // Six panels mean indexes 0 to 5; the tests use panel 3 for the project time and panel 5 for
    // messages.
    EXPECT_EQ(form->StatusBar1->PanelCount(), 6);
    EXPECT_EQ(form->Buttontab->count(), 11);
    // The doubled ampersand is Qt's escape and shows as a single one; a lone one would mark a
    // mnemonic.
    EXPECT_EQ(form->Buttontab->tabText(2), QStringLiteral("Tables && lists"));
    EXPECT_GE(form->ImageList1.size(), 31);
    EXPECT_GE(form->ImageList2.size(), 31);
    // Asserted and not just expected, because the next line dereferences the item.
    ASSERT_NE(form->projecttree->topLevelItem(0), nullptr);
    EXPECT_EQ(form->projecttree->topLevelItem(0)->text(0), QStringLiteral("project1"));
    EXPECT_TRUE(QFileInfo::exists(configDir() + QStringLiteral("projects/project1.dat")));
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
}

TEST_F(MainFormFixture, TheStoredLanguageTranslatesMenusTabsAndNames)
{
    // The dictionary lies in the program folder, and the 2 in its heading is the number that the
    // Language setting below selects.
    QFile dictionary(programDir.path() + QStringLiteral("/german.mld"));
    ASSERT_TRUE(dictionary.open(QIODevice::WriteOnly));
    // The tag-bar tabs are one setting, translated as a whole.
    dictionary.write(QByteArray("[2 Deutsch]\n&File=&Datei\n<Untitled=<Unbenannt\nFile Name=Dateiname\nProject files=Projektdateien\n") +
                     kDefaultButtonTabs + "=Allgemein,Schrift\n");
    dictionary.close();
    presetIni({{QStringLiteral("Options"), QStringLiteral("Language"), QStringLiteral("2")}});
    auto form = create();
    form->show();
    // The window must be shown, as the untitled tab checked below is made on the first show.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    EXPECT_EQ(form->menuBar()->actions().value(0)->text(), QStringLiteral("&Datei"));
    // The translated setting "Allgemein,Schrift" is split at its comma, so two tabs replace the
    // eleven default ones.
    ASSERT_EQ(form->Buttontab->count(), 2);
    EXPECT_EQ(form->Buttontab->tabText(0), QStringLiteral("Allgemein"));
    // The dictionary translates only the stem "<Untitled"; the number and the closing bracket are
    // added to the translated text.
    EXPECT_EQ(form->UpperPC->tabText(0), QStringLiteral("<Unbenannt1>"));
    EXPECT_EQ(form->FileList->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Dateiname"));
    EXPECT_EQ(form->LowerPC->tabText(0), QStringLiteral("Projektdateien"));
    // The project's own name is the user's text, not the program's.
    EXPECT_EQ(form->projecttree->topLevelItem(0)->text(0), QStringLiteral("project1"));
}

TEST_F(MainFormFixture, MenusAndTagBarsComeFromTheCommandDefinitions)
{
    auto form = create();
    struct Case {
        int command;
        QKeySequence key;
    };
    // Command 7 has a menu item but no short-cut, so it must give an empty key sequence and not a
    // missing item.
    const Case cases[] = {
        {1, QKeySequence(Qt::CTRL | Qt::Key_N)},
        {6, QKeySequence(Qt::CTRL | Qt::Key_S)},
        {8, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S)},
        {7, QKeySequence()},
    };
    for (const Case &c : cases) {
        QAction *item = form->MenuItemOf(c.command);
        ASSERT_NE(item, nullptr) << c.command;
        EXPECT_EQ(item->shortcut(), c.key) << c.command;
    }
    // What stays in the list are the short-cuts of commands no menu item carries.
    for (const TShortcutEntry &entry : form->ShortcutList)
        EXPECT_EQ(form->MenuItemOf(entry.Command), nullptr) << entry.Command;

    TIniFile ini(iniName());
    // The default of -1 cannot equal a button count, so a missing key fails the test instead of
    // matching by chance.
    EXPECT_EQ(form->BtnPanel1->NumButs(), ini.ReadInteger(QStringLiteral("panel0"), QStringLiteral("num"), -1));
    EXPECT_EQ(form->BtnPanel->NumButs(), ini.ReadInteger(QStringLiteral("panel2"), QStringLiteral("num"), -1));
    EXPECT_GT(form->BtnPanel1->NumButs(), 0);
    // Switching the tag-bar tab shows that tab's bar.
    form->Buttontab->setCurrentIndex(1);
    // Tab 0 shows panel 2 and tab 1 shows panel 3: the first two panel numbers do not belong to
    // the tabs.
    EXPECT_EQ(form->BtnPanel->Panel(), 3);
    EXPECT_EQ(form->BtnPanel->NumButs(), ini.ReadInteger(QStringLiteral("panel3"), QStringLiteral("num"), -1));

    // Check marks turn when their command runs by number.
    const bool before = form->ESIDebugmode->isChecked();
    // Compared with the state before, not with a fixed value, so the test does not depend on the
    // default of this item.
    form->ExecuteCommand(210);
    EXPECT_NE(form->ESIDebugmode->isChecked(), before);
    // A fresh start runs the clock in state 1, so the first run of command 206 stops it and the
    // second starts it again. The work timer has to follow the state both times.
    form->ExecuteCommand(206);
    EXPECT_EQ(form->ProjectTimerState, 0);
    EXPECT_FALSE(form->WorkTimer->IsRunning());
    form->ExecuteCommand(206);
    EXPECT_EQ(form->ProjectTimerState, 1);
    EXPECT_TRUE(form->WorkTimer->IsRunning());
}

TEST_F(MainFormFixture, StoredTimerAndSecurityStatesAreReadAsARunStartsThem)
{
    struct Case {
        const char *workTimerState, *esiSec;
        quint8 state;
        bool workTimerRuns;
        quint16 security;
    };
    // Values outside the known range fall back to 1: "junk" is no number and still starts the
    // clock, and "7" gives the same security as "1".
    const Case cases[] = {
        {"0", "0", 0, false, 0},
        {"1", "1", 1, true, 1},
        {"2", "2", 1, true, 1}, // a run that ended paused starts running; "allow" lasts one run
        {"junk", "7", 1, true, 1},
    };
    for (const Case &c : cases) {
        // The cases share one folder. presetIni overwrites both keys for each of them, so nothing
        // stored by the case before remains in what is tested.
        presetIni({{QStringLiteral("General"), QStringLiteral("WorkTimerState"), QLatin1String(c.workTimerState)},
                   {QStringLiteral("ESI"), QStringLiteral("sec"), QLatin1String(c.esiSec)}});
        auto form = create();
        EXPECT_EQ(form->ProjectTimerState, c.state) << c.workTimerState;
        EXPECT_EQ(form->WorkTimer->IsRunning(), c.workTimerRuns) << c.workTimerState;
        EXPECT_EQ(form->EsiSecurity, c.security) << c.esiSec;
    }
}

// A settings file the program cannot use is kept aside with a notice, not an
// error, and a damaged button count does not hold the start up.
TEST_F(MainFormFixture, DamagedSettingsAreANoticeAndHugeButtonCountsAreBounded)
{
    // A first window creates the settings folder; the file inside is then overwritten with bytes
    // that are not settings.
    create().reset();
    WriteFile(iniName(), "\x01\x02 not settings at all");
    QStringList notices;
    // The setup is built here because create() sets no notice handler, and the test has to tell
    // notices from errors.
    TMainFormSetup setup;
    setup.ProgramDir = programDir.path();
    setup.SystemDataDir = QStringLiteral(ORV_DATA_DIR);
    setup.ReportError = [this](const QString &message) { errors << message; };
    setup.ReportNotice = [&notices](const QString &message) { notices << message; };
    {
        // The block ends this window before presetIni below starts another one on the same folder.
        TMainForm form(setup);
        EXPECT_EQ(notices.size(), 1);
        EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
        // The unusable file is kept under its old name with ".bad" added, so its content is not
        // lost.
        EXPECT_TRUE(QFileInfo::exists(iniName() + QStringLiteral(".bad")));
    }

    // Two thousand million still fits a 32-bit int, so the number is read as it stands and only
    // the bound can hold it back.
    presetIni({{QStringLiteral("panel0"), QStringLiteral("num"), QStringLiteral("2000000000")},
               {QStringLiteral("panel2"), QStringLiteral("num"), QStringLiteral("2000000000")}});
    TMainForm form(setup);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    // Both bars stop at the same limit, and the window still gets shown in the time
    // qWaitForWindowExposed allows.
    EXPECT_EQ(form.BtnPanel->NumButs(), kMaxPanelButtons);
    EXPECT_EQ(form.BtnPanel1->NumButs(), kMaxPanelButtons);
}

TEST_F(MainFormFixture, FirstShowOpensAnUntitledDocumentAndAsksForTheCommandLineFiles)
{
    TMainFormSetup setup;
    setup.ProgramDir = programDir.path();
    setup.SystemDataDir = QStringLiteral(ORV_DATA_DIR);
    // One absolute and one relative name. The first is requested as given, the second is resolved
    // against the current folder.
    setup.Params = {QStringLiteral("/tmp/a.htm"), QStringLiteral("b.htm")};
    setup.ReportError = [this](const QString &message) { errors << message; };
    TMainForm form(setup);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    // The test creates neither file, so the one tab is the untitled document, while RequestedFiles
    // still records both names.
    EXPECT_EQ(form.UpperPC->count(), 1);
    EXPECT_EQ(form.UpperPC->tabText(0), QStringLiteral("<Untitled1>"));
    EXPECT_EQ(form.RequestedFiles,
              QStringList({QStringLiteral("/tmp/a.htm"), QDir::current().absoluteFilePath(QStringLiteral("b.htm"))}));
}

// A picture after the last page of the command line opens no tab: the page is
// then shown as the last tab of the batch, with its scheme and the caption.
TEST_F(MainFormFixture, ThePagesTabEndsTheCommandLineWhenAPictureComesLast)
{
    QTemporaryDir files;
    const QString page = files.filePath(QStringLiteral("page.html")), photo = files.filePath(QStringLiteral("photo.jpg"));
    WriteFile(page, "<p>page</p>\n");
    // The content is no picture, so the file can only be taken for one by its name.
    WriteFile(photo, "not really a picture");
    TMainFormSetup setup;
    setup.ProgramDir = programDir.path();
    setup.SystemDataDir = QStringLiteral(ORV_DATA_DIR);
    setup.Params = {page, photo};
    setup.ReportError = [this](const QString &message) { errors << message; };
    TMainForm form(setup);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    // One tab means that the page left no untitled tab beside it and the picture added none.
    ASSERT_EQ(form.UpperPC->count(), 1);
    ASSERT_NE(form.CurrentEntry(), nullptr);
    EXPECT_EQ(form.CurrentEntry()->FileName, page);
    EXPECT_EQ(form.windowTitle(), QString::fromLatin1(TMainForm::kCaptionPrefix) + page);
    ASSERT_NE(form.CurrentEditor(), nullptr);
    EXPECT_EQ(form.CurrentEditor()->ActiveParser(), FileTypeHtml);
}

TEST_F(MainFormFixture, FoldersStartWhereTheProgramWasStartedFromNeverInTheProgramFolder)
{
    // The folder stays put: the test program is started from elsewhere.
    const QString before = QDir::currentPath();
    QTemporaryDir startedFrom;
    struct Case {
        const char *name;
        QString cwd;
        QString expected;
    };
    const Case cases[] = {
        {"started elsewhere", startedFrom.path(), QFileInfo(startedFrom.path()).canonicalFilePath()},
        {"started in the program folder", programDir.path(), QDir::homePath()},
    };
    for (const Case &c : cases) {
        ASSERT_TRUE(QDir::setCurrent(c.cwd)) << c.name;
        auto form = create();
        // Put back before any check can leave the test, so a failure does not move the working
        // folder for later tests, and no temporary folder is deleted while it is the current one.
        QDir::setCurrent(before);
        EXPECT_EQ(form->CurrentDir, c.expected) << c.name;
        // An untitled document lives there too, so its save dialog starts there.
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        ASSERT_NE(form->CurrentEntry(), nullptr) << c.name;
        EXPECT_EQ(form->CurrentEntry()->VirtualFolder, c.expected) << c.name;
        // The window is destroyed at the end of this round with its document open. Any question it
        // asks is answered at once and does not wait for a user.
        form->OnMessageDlg = [](const QString &, int, int) { return int(mrNo); };
    }
}

TEST_F(MainFormFixture, TheWindowCanBeMadeAsNarrowAs800PixelsWhateverTagBarIsShown)
{
    auto form = create();
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    ASSERT_GT(form->Buttontab->count(), 1);
    // In the second round each tab is shown after all the others have been, so a minimum width
    // left behind by a wider bar would show up.
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < form->Buttontab->count(); ++i) {
            form->Buttontab->setCurrentIndex(i);
            form->resize(800, 600);
            // The window system may apply the new size late, so the width is polled while events
            // run.
            ASSERT_TRUE(QTest::qWaitFor([&] { return form->width() == 800; }, 10000))
                << "tab " << i << ": " << form->width();
            EXPECT_LE(form->minimumSizeHint().width(), 800) << i;
            // Buttons that do not fit scroll: each bar is one row, inside the window.
            for (TBtnPanel *panel : {form->BtnPanel1, form->BtnPanel2, form->BtnPanel}) {
                EXPECT_EQ(panel->height(), 25) << i;
                // The right edge of the bar is mapped to window coordinates. A bar that grew with
                // its buttons would end beyond the window's width.
                EXPECT_LE(panel->mapTo(form.get(), QPoint(panel->width(), 0)).x(), form->width()) << i;
            }
        }
    }
}

// Every temporary copy the window registered is gone after it ends, by a normal
// close or when it is destroyed without one; a file of the user's stays.
TEST_F(MainFormFixture, TemporaryFilesAreGoneAfterTheProgramEnds)
{
    for (const bool closed : {true, false}) {
        SCOPED_TRACE(closed);
        auto form = create();
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        // The user's file already has the name that is then asked for as a preview. Reserve must
        // return a different name and leave this file alone.
        const QString users = programDir.path() + QStringLiteral("/~orvtemp.htm");
        WriteFile(users, "mine");
        const QString preview = form->TempFiles.Reserve(users);
        ASSERT_FALSE(preview.isEmpty());
        ASSERT_NE(preview, users);
        const QString other = programDir.path() + QStringLiteral("/other.tmp");
        WriteFile(other, "x");
        form->AddTempFile(other);
        // The names are copied now because the list goes with the form. There are two: the
        // reserved preview and the file added by hand. The user's file is not among them.
        const QStringList registered = form->TempFiles.Files();
        ASSERT_EQ(registered.size(), 2);
        if (closed) {
            EXPECT_TRUE(form->close());
        }
        // In the second round this is the only end the window gets, so the clean-up must not
        // depend on close().
        form.reset();
        for (const QString &name : registered)
            EXPECT_FALSE(QFileInfo::exists(name)) << name.toStdString();
        EXPECT_EQ(ReadFile(users), "mine");
        // Removed by the test itself, so the second round starts from the same state as the first.
        QFile::remove(users);
    }
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
}

// Runs a close that is refused for different reasons and checks that the window can go on as
// before. The expected values also show how far the close got: a macro or a running version check
// stops it before the temporary files are deleted, while a cancelled Close all comes after that
// step.
TEST_F(MainFormFixture, ACancelledCloseKeepsTheWindowItsTimersAndItsState)
{
    struct Case {
        const char *name;
        int macroState;
        bool versionCheckRunning;
        bool closeAllDone;
        quint8 projectState;
        bool tempFileDeleted;
        bool workTimerAfter;
    };
    // Macro state 1 is playing and 2 is recording; both refuse the close. The first two rows
    // differ only in the project clock: a running clock must run again afterwards, and a stopped
    // one must not be started.
    const Case cases[] = {
        {"close all cancelled, timer running", 0, false, false, 1, true, true},
        {"close all cancelled, timer stopped", 0, false, false, 0, true, false},
        {"macro recording", 2, false, true, 1, false, true},
        {"macro playing", 1, false, true, 1, false, true},
        {"version check running", 0, true, true, 1, false, true},
    };
    for (const Case &c : cases) {
        auto form = create();
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        form->ProjectTimerState = c.projectState;
        // State and timer are set together, as only state 1 goes with a running work timer.
        form->WorkTimer->SetEnabled(c.projectState == 1);
        // One minute is far longer than a case takes, so the timer stays on without firing.
        form->CQTimer->SetInterval(60000);
        form->CQTimer->SetEnabled(true);
        form->MacroState = c.macroState;
        // A service that takes the request and never answers.
        QTcpServer silent;
        // Without a port given, the system picks a free one. Nothing ever replies on it, so the
        // check is surely still running when the window is asked to close.
        ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
        if (c.versionCheckRunning) {
            ASSERT_TRUE(form->WebFileInfo1->Start(QStringLiteral("http://127.0.0.1:%1/").arg(silent.serverPort())));
        }
        // Close all is cancelled at the save question of a changed document.
        if (!c.closeAllDone) {
            ASSERT_NE(form->CurrentEditor(), nullptr) << c.name;
            // The edit marks the untitled document as changed, which makes Close all ask; the
            // answer Cancel then stops the close.
            form->CurrentEditor()->SetSelText(u"edited");
            form->OnMessageDlg = [](const QString &, int, int) { return int(mrCancel); };
        }
        const QString temp = programDir.path() + QStringLiteral("/~orvtemp.htm");
        // Opening for writing creates an empty file, and the temporary QFile closes it at the end
        // of the statement.
        QFile(temp).open(QIODevice::WriteOnly);
        form->AddTempFile(temp);

        EXPECT_FALSE(form->close()) << c.name;
        if (!c.closeAllDone) {
            ASSERT_EQ(form->TabCount(), 1) << c.name;
            // Cancelling must not lose the edit: the tab is still there and still marked as
            // modified.
            EXPECT_TRUE(form->CurrentEntry()->Modified) << c.name;
        }
        EXPECT_TRUE(form->isVisible()) << c.name;
        EXPECT_FALSE(form->AppClosing) << c.name;
        EXPECT_EQ(!QFileInfo::exists(temp), c.tempFileDeleted) << c.name;
        EXPECT_EQ(form->WorkTimer->IsRunning(), c.workTimerAfter) << c.name;
        EXPECT_TRUE(form->CQTimer->IsRunning()) << c.name;
        EXPECT_EQ(form->ProjectTimerState, c.projectState) << c.name;
        // True for all the cases: either no check was started, or the refused close has aborted
        // it.
        EXPECT_FALSE(form->WebFileInfo1->Running()) << c.name;
        // Only the close that aborted a check arms this timer, which retries the close later.
        EXPECT_EQ(form->CloseAppEvent->Enabled(), c.versionCheckRunning) << c.name;
        // Stopped here, or the retry could close the window while the case is still being checked.
        form->CloseAppEvent->SetEnabled(false);
        // The close that waits for the check shows the wait cursor until its
        // timer closes the window; with the timer stopped here, the test takes it back.
        while (QApplication::overrideCursor())
            QApplication::restoreOverrideCursor();
        // Where the close stopped early, the temporary file is still there; the next case has to
        // start without it.
        QFile::remove(temp);
    }
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
}

TEST_F(MainFormFixture, AnAbortedVersionCheckClosesTheWindowOnTheRetry)
{
    auto form = create();
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    ASSERT_TRUE(form->WebFileInfo1->Start(QStringLiteral("http://127.0.0.1:%1/").arg(silent.serverPort())));
    // The first close is refused but aborts the check. The retry then comes from a timer, so the
    // wait below must keep the event loop running.
    EXPECT_FALSE(form->close());
    EXPECT_FALSE(form->WebFileInfo1->Running());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !form->isVisible(); }, 5000));
}

TEST_F(MainFormFixture, SettingsSavedAtCloseAreReadBackAtTheNextStart)
{
    // Quotes stand at the very start and the very end of the list, and an escaped ampersand in the
    // middle. Quotes lost or doubled by storing the captions as one setting would show here.
    const QStringList captions = {QStringLiteral("\"Quoted\" first"), QStringLiteral("Tables && lists"),
                                  QStringLiteral("Last \"one\"")};
    {
        auto form = create();
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        while (form->Buttontab->count() > 0)
            form->Buttontab->removeTab(0);
        for (const QString &caption : captions)
            form->Buttontab->addTab(caption);
        form->ShowTimer1->setChecked(false);
        form->ESIAutocompile->setChecked(true);
        form->esinl->setChecked(false);
        form->CodeQuickenabled1->setChecked(false);
        form->SortByType->setChecked(true);
        // Differs from what comes back: "allow" lasts for one run, so 2 is already stored as 1.
        form->EsiSecurity = 2;
        form->ProjectTimerTicks = 1234;
        // The pause is stored as it is. The next start turns it into a running clock, so 2 in the
        // file is read back as 1.
        form->ProjectTimerState = 2;
        form->PathStyle = 2;
        form->LowerAllFiles = true;
        form->FileFilterIndex = 3;
        form->CurrentDir = programDir.path();
        // The HTML scheme is loaded (the hidden editor holds it): it takes the string.
        form->HTMLParser.SetStyleString(QStringLiteral("Kavrin6:GWD#2#41#END#"));
        form->FileList->setColumnWidth(0, 222);
        // The close does the saving. The block then destroys the window before the file is read
        // and a second window started.
        EXPECT_TRUE(form->close());
    }
    TIniFile ini(iniName());
    EXPECT_EQ(ini.ReadString(QStringLiteral("General"), QStringLiteral("WorkTimerState"), {}), QStringLiteral("2"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("ESI"), QStringLiteral("sec"), {}), QStringLiteral("1"));

    auto form = create();
    QStringList read;
    for (int i = 0; i < form->Buttontab->count(); ++i)
        read << form->Buttontab->tabText(i);
    EXPECT_EQ(read, captions);
    EXPECT_FALSE(form->ShowTimer1->isChecked());
    EXPECT_TRUE(form->ESIAutocompile->isChecked());
    EXPECT_FALSE(form->esinl->isChecked());
    EXPECT_FALSE(form->CodeQuickenabled1->isChecked());
    EXPECT_TRUE(form->SortByType->isChecked());
    EXPECT_EQ(form->EsiSecurity, 1);
    EXPECT_EQ(form->ProjectTimerTicks, 1234u);
    EXPECT_EQ(form->ProjectTimerState, 1);
    EXPECT_EQ(form->PathStyle, 2);
    EXPECT_TRUE(form->LowerAllFiles);
    EXPECT_EQ(form->FileFilterIndex, 3);
    EXPECT_EQ(form->CurrentDir, programDir.path());
    // Only the changed part is looked for, so the string need not come back letter for letter.
    EXPECT_TRUE(ini.ReadString(QStringLiteral("General"), QStringLiteral("HTMLParser"), {}).contains(QStringLiteral("GWD#2#41")));
    EXPECT_TRUE(form->HTMLParser.StyleString().contains(QStringLiteral("GWD#2#41")));
    EXPECT_EQ(form->FileList->columnWidth(0), 222);
    ASSERT_NE(form->projecttree->topLevelItem(0), nullptr);
    EXPECT_EQ(form->projecttree->topLevelItem(0)->text(0), QStringLiteral("project1"));
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
}

TEST_F(MainFormFixture, ARefusedSettingsWriteStillSavesTheProjectTimeAndIsReportedOnce)
{
    auto form = create();
    form->ProjectTimerTicks = 777;
    // A folder in the settings file's place refuses every write, whoever runs the test.
    ASSERT_TRUE(QFile::remove(iniName()));
    ASSERT_TRUE(QDir().mkdir(iniName()));
    // The failed write must not keep the window open.
    EXPECT_TRUE(form->close());
    // Many settings are written at a close, yet the user gets one message and not one for each of
    // them.
    ASSERT_EQ(errors.size(), 1) << errors.join(u'\n').toStdString();
    EXPECT_TRUE(errors[0].startsWith(QLatin1String("Unable to write to"))) << errors[0].toStdString();
    QFile project(configDir() + QStringLiteral("projects/project1.dat"));
    ASSERT_TRUE(project.open(QIODevice::ReadOnly));
    // The project file begins with the ticks and the project's name. It is a file of its own, so
    // the refused settings file does not affect it.
    EXPECT_TRUE(project.readAll().startsWith("777;project1\r\n"));
}

TEST_F(MainFormFixture, WindowLayoutsAreStoredAndLoadedByNumber)
{
    auto form = create();
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    form->FileList->setColumnWidth(1, 77);
    form->SaveWindowLayout(3);
    // Changed after the layout was stored, so that a width of 77 can only come from loading it
    // again.
    form->FileList->setColumnWidth(1, 55);
    // Command 63 loads layout 3; the same number ends the section names checked below.
    form->ExecuteCommand(63);
    EXPECT_EQ(form->FileList->columnWidth(1), 77);
    TIniFile ini(iniName());
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("FLColswidth3"), QStringLiteral("s"), 0), 77);
    EXPECT_TRUE(ini.SectionExists(QStringLiteral("placement3")));
    EXPECT_TRUE(ini.SectionExists(QStringLiteral("Sizes3")));
}

TEST_F(MainFormFixture, AnIdlePauseOfTheProjectClockEndsWithTheNextKey)
{
    auto form = create();
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    // With 30 ms of idle time the pause comes almost at once, and the wait below runs the event
    // loop that lets the timer fire.
    form->SnoozeTimer->SetInterval(30);
    ASSERT_EQ(form->ProjectTimerState, 1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return form->ProjectTimerState == 2; }, 5000));
    EXPECT_FALSE(form->WorkTimer->IsRunning());
    // Raised again before the key is sent. With 30 ms the clock could pause a second time before
    // the checks are done.
    form->SnoozeTimer->SetInterval(60000);
    // The key goes to the project tree, not to an editor: a key in any such control of the window
    // counts as activity.
    QTest::keyClick(form->projecttree, Qt::Key_Down);
    EXPECT_EQ(form->ProjectTimerState, 1);
    EXPECT_TRUE(form->WorkTimer->IsRunning());
}

TEST_F(MainFormFixture, StatusMessagesAreMarkedUntilTheNextCommand)
{
    auto form = create();
    form->ShowStatusMessage(QStringLiteral("Not found"));
    EXPECT_EQ(form->StatusPanelText(5), QStringLiteral(" Not found"));
    EXPECT_TRUE(form->StatusMessageShown);
    // Marked: drawn on the button shadow, then on the button face again.
    const auto panelGround = [&] {
        const QRect inner = form->StatusBar1->PanelInnerRect(5);
        return form->StatusBar1->grab().toImage().pixel(inner.right() - 1, inner.center().y());
    };
    EXPECT_EQ(panelGround(), form->StatusBar1->palette().color(QPalette::Active, QPalette::Dark).rgb());
    // Only the mark goes: the ground turns back to the button face, while the last check shows the
    // message is still there.
    form->ResetStatusFlag();
    EXPECT_FALSE(form->StatusMessageShown);
    EXPECT_EQ(panelGround(), form->StatusBar1->palette().color(QPalette::Active, QPalette::Button).rgb());
    EXPECT_EQ(form->StatusPanelText(5), QStringLiteral(" Not found"));

    // The project time in panel 3, while "Show timer" is checked.
    struct Case {
        quint32 ticks;
        bool show;
        const char *text;
    };
    // Six ticks make a minute and 360 an hour: 6 * 59 gives 59 minutes, and 372 gives one hour
    // with 12 ticks, or two minutes, left over. Numbers of one digit get a leading space in the
    // minutes. With the timer item unchecked the panel is empty, whatever the count.
    const Case cases[] = {{0, true, " 0 mins."}, {6 * 59, true, "59 mins."}, {360 + 12, true, "1 hours,  2 mins."},
                          {5000, false, ""}};
    for (const Case &c : cases) {
        form->ProjectTimerTicks = c.ticks;
        form->ShowTimer1->setChecked(c.show);
        form->WorkTimerTimer(nullptr);
        EXPECT_EQ(form->StatusPanelText(3), QLatin1String(c.text)) << c.ticks;
        EXPECT_EQ(form->ProjectTimerTicks, c.ticks); // a run without the timer adds no tick
    }
}

TEST_F(MainFormFixture, ColourListsKeepTheNewestFortyNineColours)
{
    auto form = create();
    for (int i = 1; i <= 60; ++i) {
        form->Ini->WriteString(QStringLiteral("LastColors"), QStringLiteral("c%1").arg(i), QString::number(i));
        form->Ini->WriteString(QStringLiteral("LastColors"), QStringLiteral("cn%1").arg(i), QStringLiteral("colour %1").arg(i));
    }
    form->Ini->WriteInteger(QStringLiteral("LastColors"), QStringLiteral("num"), 60);
    QComboBox box;
    form->LoadColorList(&box);
    // The 60 stored colours follow the fixed "default" entry, so loading itself sets no limit at
    // 49.
    ASSERT_EQ(box.count(), 61);
    EXPECT_EQ(box.itemText(0), QStringLiteral("default"));
    EXPECT_EQ(box.itemData(1).toInt(), 1);
    form->SaveColorList(&box);
    // The limit is applied on saving: the first 49 after "default" are kept, and colours 50 to 60
    // fall out.
    EXPECT_EQ(form->Ini->ReadInteger(QStringLiteral("LastColors"), QStringLiteral("num"), 0), 49);
    form->LoadColorList(&box);
    // Loading into the same box replaces its content. 49 colours and "default" make 50 entries,
    // not 50 on top of the 61 before.
    EXPECT_EQ(box.count(), 50);
    EXPECT_EQ(box.itemText(49), QStringLiteral("colour 49"));

    EXPECT_EQ(PrimaryMouseButtonKey(), 1);
    EXPECT_EQ(SecondaryMouseButtonKey(), 2);
}

TEST_F(MainFormFixture, AHandOverBringsAMinimisedWindowBack)
{
    auto form = create();
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    form->setWindowState(form->windowState() | Qt::WindowMinimized);
    // Starts with a value no hand-over sends, so a signal with an empty list can be told from no
    // signal at all.
    QStringList dropped = {QStringLiteral("<none>")};
    QObject::connect(form.get(), &TMainForm::FilesDropped, [&](const QStringList &names) { dropped = names; });
    // A hand-over without files still restores the window and emits the signal, but adds no
    // request.
    form->WMDropFiles({});
    EXPECT_FALSE(form->windowState() & Qt::WindowMinimized);
    EXPECT_TRUE(dropped.isEmpty());
    EXPECT_TRUE(form->RequestedFiles.isEmpty());
    form->WMDropFiles({QStringLiteral("/srv/one.htm"), QStringLiteral("two.htm")});
    EXPECT_EQ(form->RequestedFiles,
              QStringList({QStringLiteral("/srv/one.htm"), QDir::current().absoluteFilePath(QStringLiteral("two.htm"))}));
}

// ---------------------------------------------------------------------------
// Two processes

struct Program {
    QProcess process;
    // A failed assertion leaves the test early. The process is killed here, so no probe or program
    // stays behind holding its lock.
    ~Program()
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(5000);
        }
    }
    QString line(int timeoutMs = 30000)
    {
        QDeadlineTimer deadline(timeoutMs);
        while (!process.canReadLine() && !deadline.hasExpired())
            if (!process.waitForReadyRead(100) && process.state() == QProcess::NotRunning)
                break;
        return process.canReadLine() ? QString::fromUtf8(process.readLine()).chopped(1) : QStringLiteral("<none>");
    }
};

QProcessEnvironment programEnvironment(const QString &runtimeDir)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The single-instance lock lies in this folder. With one of its own, a test does not meet a
    // copy the user is running or one from another test.
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeDir);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    return env;
}

TEST(MainFormHandOver, ASecondStartHandsItsFilesToTheFirstAndEnds)
{
    QTemporaryDir runtime, programDir, work;
    QDir(work.path()).mkpath(QStringLiteral("sub"));
    Program first;
    first.process.setProcessEnvironment(programEnvironment(runtime.path()));
    first.process.start(QStringLiteral(ORV_MAIN_FORM_PROBE), {programDir.path()});
    // The probe prints this after it holds the instance and has shown its window. Starting the
    // second program sooner could let that one become the first.
    ASSERT_EQ(first.line(), QStringLiteral("first"));

    Program second;
    second.process.setProcessEnvironment(programEnvironment(runtime.path()));
    // Relative names must be resolved in the folder of the second program, which differs from the
    // first one's, and the name with ".." must arrive cleaned.
    second.process.setWorkingDirectory(work.path());
    second.process.start(QStringLiteral(ORV_PROGRAM),
                         {QStringLiteral("a.htm"), QStringLiteral("sub/../sub/b.htm"), QStringLiteral("/srv/c.htm")});
    ASSERT_TRUE(second.process.waitForFinished(30000));
    EXPECT_EQ(second.process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.process.exitCode(), 0) << second.process.readAllStandardError().toStdString();

    const QString w = QDir(work.path()).canonicalPath();
    const QString expected = QStringLiteral("dropped\t%1/a.htm\t%1/sub/b.htm\t/srv/c.htm").arg(work.path());
    const QString got = first.line();
    // The temporary folder may be reached through a symbolic link, so its given and its canonical
    // form are both accepted.
    EXPECT_TRUE(got == expected || got == QString(expected).replace(work.path(), w)) << got.toStdString();
    // The probe closes its window after one hand-over and exits with 0. Its own time limit would
    // give 3, so the code tells the two apart.
    ASSERT_TRUE(first.process.waitForFinished(30000));
    EXPECT_EQ(first.process.exitCode(), 0) << first.process.readAllStandardError().toStdString();
}

TEST(MainFormHandOver, ProgramEndsWithAReasonWhenItCannotStartOrHandOver)
{
    QTemporaryDir runtime;
    // A copy that holds the lock but never answers: as one stuck while starting.
    QLockFile lock(runtime.path() + QStringLiteral("/ZLV3Semaphore.lock"));
    lock.setStaleLockTime(0);
    ASSERT_TRUE(lock.tryLock(0));

    struct Case {
        const char *name;
        bool display;
        int exitCode;
        const char *stderrHas;
    };
    // The lock is held in both cases. Exit code 2 in the first one shows that a missing display is
    // reported before any hand-over is tried.
    const Case cases[] = {
        {"no display", false, 2, "xvfb-run"},
        {"running copy does not answer", true, 1, "could not be handed to it: the running copy did not answer in time."},
    };
    for (const Case &c : cases) {
        Program program;
        QProcessEnvironment env = programEnvironment(runtime.path());
        if (!c.display) {
            // The platform setting goes too, because the offscreen platform would start without
            // any display.
            env.remove(QStringLiteral("QT_QPA_PLATFORM"));
            env.remove(QStringLiteral("DISPLAY"));
            env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        }
        program.process.setProcessEnvironment(env);
        program.process.start(QStringLiteral(ORV_PROGRAM), {QStringLiteral("x.htm")});
        ASSERT_TRUE(program.process.waitForFinished(30000)) << c.name;
        EXPECT_EQ(program.process.exitCode(), c.exitCode) << c.name;
        EXPECT_TRUE(program.process.readAllStandardError().contains(c.stderrHas)) << c.name;
    }
}

} // namespace

TEST_F(MainFormFixture, StyleStringsApplyWhenASchemeLoadsAndSurviveUnloaded)
{
    // The foreground of style 5 is changed from 255 to 65280, so the stored string can be told
    // from the default once the Perl scheme loads.
    QString perl = QString::fromLatin1(kDefaultPerlStyles);
    perl.replace(QStringLiteral(";5,255,"), QStringLiteral(";5,65280,"));
    perl.replace(QStringLiteral("EFF#338#"), QStringLiteral("EFF#340#"));
    // The width of 44 stands ahead of the damaged part. It has to be applied even though the
    // string as a whole is reported.
    const QString damaged = QStringLiteral("Kavrin6:GWD#2#44OPT#2#x1");
    presetIni({{QStringLiteral("General"), QStringLiteral("PerlParser1"), perl},
               {QStringLiteral("General"), QStringLiteral("HTMLParser"), damaged}});
    {
        auto form = create();
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        // The damaged key is named in the status bar; the program goes on.
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return form->StatusPanelText(5).contains(QStringLiteral("HTMLParser")); }, 5000))
            << form->StatusPanelText(5).toStdString();
        EXPECT_EQ(form->HTMLParser.Scheme().Settings().GutterWidth, 44);
        // This close writes the style strings back, including that of a scheme which was not
        // loaded in this run.
        EXPECT_TRUE(form->close());
    }
    TIniFile ini(iniName());
    // No document loaded the Perl scheme: its string goes back as it came.
    EXPECT_EQ(ini.ReadString(QStringLiteral("General"), QStringLiteral("PerlParser1"), {}), perl);

    auto form = create();
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    const QString file = programDir.path() + QStringLiteral("/script.pl");
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("print 1;\n");
    }
    // Opening a Perl document loads the scheme, and only then does the stored string take effect.
    // The new memo must show the changed colour of style 5.
    TEditorEntry *entry = form->CreateDocumentTab(file, QString(), FileTypePerl, false, false);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->Memo->Settings().GetStyle(5).Foreground, 65280);
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
}
