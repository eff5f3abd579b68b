// The window's help pages, its call of the settings module, the version check
// against a local service, and the answers of the style commands.
#include "main_form_fixture.h"
#include "programs_first_on_path.h"
#include "platform/help_map.h"
#include "shell/common/tag_bar.h"
#include "shell/common/version_check.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

namespace orv::testing {
namespace {

// Replaces the window's OnOpenUrl hook, so that an address the window opens lands in opened and no
// browser starts. The tests judge the window by this list and by prompts, the messages it put up;
// a test that runs several cases clears both between them.
class HelpAndSettings : public MainWindowFixture {
protected:
    QList<QUrl> opened;

    void SetUp() override
    {
        // The base has to run first, because it creates the form that the next line hooks into.
        // The language test calls SetUp a second time after form.reset() and relies on that.
        MainWindowFixture::SetUp();
        form->OnOpenUrl = [this](const QUrl &url) {
            opened << url;
            return true;
        };
    }
    QString helpFolder() const { return programDir.path() + QStringLiteral("/data/help"); }
    // Context 7 leads to a written page with an anchor, 8 to a file that is not written, and 9 to
    // a path that climbs out of the folder; index.htm serves contexts the map leaves out. A failed
    // ASSERT_TRUE here returns from this helper only, and the calling test goes on.
    void writeHelp()
    {
        ASSERT_TRUE(QDir().mkpath(helpFolder()));
        WriteFile(helpFolder() + "/Orvanehelp.map", "[Map]\n7=guide.htm#tables\n8=missing.htm\n9=../../escape.htm\n");
        WriteFile(helpFolder() + "/guide.htm", "<p>guide</p>");
        WriteFile(helpFolder() + "/index.htm", "<p>index</p>");
    }
    // Built as a file URL in text form, to compare with toString() of what was opened. An anchor
    // such as #tables is appended by the caller, since a # inside the file name would be escaped.
    QString helpPage(const QString &name) const { return QUrl::fromLocalFile(helpFolder() + u'/' + name).toString(); }
};

TEST_F(HelpAndSettings, HelpOpensTheMappedPageOrTheIndexAndNamesAMissingOne)
{
    writeHelp();
    // 7 is mapped and opens guide.htm at #tables, 42 is not in the map and falls to index.htm, and
    // 8 and 9 open nothing but give one message that names the page.
    const struct {
        int context;
        QString url;    // empty: nothing opens
        QString prompt; // a part of the message, empty: none
    } cases[] = {
        {7, helpPage("guide.htm") + "#tables", ""},
        {42, helpPage("index.htm"), ""},
        {8, "", "missing.htm"},
        {9, "", "escape.htm"}, // a page outside the help folder is none
    };
    for (const auto &c : cases) {
        opened.clear();
        prompts.clear();
        // Starts true so that the check after the call shows Help itself clearing it, also when no
        // page opens.
        bool callHelp = true;
        EXPECT_FALSE(form->Help(1, c.context, callHelp));
        EXPECT_FALSE(callHelp);
        if (c.url.isEmpty()) {
            EXPECT_TRUE(opened.isEmpty()) << c.context;
            // An ASSERT, because the next line reads prompts[0] and an empty list would crash the
            // run.
            ASSERT_EQ(prompts.size(), 1) << c.context;
            EXPECT_TRUE(prompts[0].Text.contains(c.prompt)) << prompts[0].Text.toStdString();
        } else {
            ASSERT_EQ(opened.size(), 1) << c.context;
            EXPECT_EQ(opened[0].toString(), c.url);
            EXPECT_TRUE(prompts.isEmpty());
        }
    }
}


// F1 opens its page as View › Browse does, with the desktop's xdg-open by
// default, and a browser that fails is said the same way, late or at once.
TEST_F(HelpAndSettings, F1SaysWhenItsBrowserFails)
{
    writeHelp();
    // Without the hook the window starts a browser itself, which is what this test is about.
    form->OnOpenUrl = nullptr;
    // The empty entry leaves no browser set, so the window goes to xdg-open.
    form->Ini->WriteString(QStringLiteral("browse"), QStringLiteral("IExplorer"), QString());
    // The xdg-open written into this folder is the one the window finds, in place of the desktop's
    // own.
    const TProgramsFirstOnPath bin;
    const QString xdgOpen = bin.File(QStringLiteral("xdg-open"));
    const QString log = bin.File(QStringLiteral("args.log"));
    // Code 3 after four seconds is the late failure and is told as no browser being installed.
    // Code 4 comes at once and is told with the code and what the script wrote.
    const struct {
        QByteArray body;
        QString message;
    } cases[] = {
        {"sleep 4\nexit 3\n",
         QStringLiteral("No web browser is installed; set one in Tools \u203a General settings\u2026, Browsers.")},
        {"echo 'no browser would start'\nexit 4\n",
         QStringLiteral("The browser %1 ended with code 4. It wrote: no browser would start").arg(xdgOpen)},
    };
    for (const auto &c : cases) {
        // The script logs its arguments, one to a line, before the case's body runs, so the log is
        // there although the script then fails. An address split into two arguments would show as
        // two lines.
        WriteFile(xdgOpen, "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"" + log.toUtf8() + "\"\n" + c.body);
        QFile::setPermissions(xdgOpen, QFile::permissions(xdgOpen) | QFile::ExeOwner);
        // Removed so that the log of the case before can't pass for this one's.
        QFile::remove(log);
        prompts.clear();
        bool callHelp = true;
        form->Help(1, 7, callHelp);
        // The message comes through the event loop once the script has ended, so the limit must
        // stay well above the four seconds of the first case.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !prompts.isEmpty(); }, 30000)) << c.message.toStdString();
        EXPECT_EQ(prompts[0].Text, c.message);
        EXPECT_EQ(QString::fromUtf8(ReadFile(log)).trimmed(), helpPage("guide.htm") + "#tables");
    }
}
// writeHelp is not called here, so there is no help folder beside the program and the window goes
// to the one in ORV_DATA_DIR.
TEST_F(HelpAndSettings, TheShippedGuideIsFoundWithoutAMapBesideTheProgram)
{
    EXPECT_EQ(HelpPageName(QStringLiteral(ORV_DATA_DIR "/help/Orvanehelp.map"), 12345), "index.htm");
    bool callHelp = true;
    form->Help(1, 0, callHelp);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0].toLocalFile(), QStringLiteral(ORV_DATA_DIR "/help/index.htm"));
}

TEST_F(HelpAndSettings, F1AsksForTheNearestHelpContext)
{
    writeHelp();
    // edit has no helpContext of its own, so F1 in it takes the 7 of its parent. plain sits
    // directly on the form, finds none on the way up and ends at index.htm. Both belong to the
    // form, which deletes them.
    auto *outer = new QWidget(form.get());
    outer->setProperty("helpContext", 7);
    auto *edit = new QLineEdit(outer);
    auto *plain = new QLineEdit(form.get());
    // A child made after its parent was shown stays hidden until it is shown itself.
    outer->show();
    plain->show();

    QTest::keyClick(edit, Qt::Key_F1);
    QTest::keyClick(plain, Qt::Key_F1);
    ASSERT_EQ(opened.size(), 2);
    EXPECT_EQ(opened[0].toString(), helpPage("guide.htm") + "#tables");
    EXPECT_EQ(opened[1].toString(), helpPage("index.htm"));
    EXPECT_EQ(edit->text(), ""); // the key went to help, not into the field
}

TEST_F(HelpAndSettings, F1InAMessageBoxOpensItsContextsPage)
{
    writeHelp();
    // ShowMessageDlg returns only when the box is closed, so the keys must be arranged before the
    // call. The timer fires inside the box's own event loop, when the box is the active modal
    // widget.
    QTimer::singleShot(0, [] {
        QWidget *box = QApplication::activeModalWidget();
        ASSERT_NE(box, nullptr);
        // The box's short-cut works in the active window, as a box shown over the window is.
        box->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(box));
        QTest::keyClick(box, Qt::Key_F1);
        // Closes the box; without it ShowMessageDlg would not return and the test would hang.
        QTest::keyClick(box, Qt::Key_Escape);
    });
    // The last argument is the help context the box passes on: 7 has to end at guide.htm#tables.
    ShowMessageDlg(QStringLiteral("asks"), mtInformation, mbOK, 7);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0].toString().toStdString(), (helpPage("guide.htm") + "#tables").toStdString());
}

// ---------------------------------------------------------------------------
// The settings module

class SettingsModule : public HelpAndSettings {
protected:
    void install(const char *module)
    {
        const QString target = programDir.path() + QStringLiteral("/libSETTINGS.so");
        // QFile::copy does not overwrite, so a module already there would make the copy fail.
        QFile::remove(target);
        ASSERT_TRUE(QFile::copy(QString::fromUtf8(module), target));
    }
    // Asks the form each time, because a run of the module may switch the window to another file.
    QString iniName() const { return form->Ini->FileName(); }
};

// A module (null: none beside the program) and a part of the message it ends in (empty: none).
class SettingsModuleRefusal : public SettingsModule,
                              public ::testing::WithParamInterface<std::pair<const char *, const char *>> {};

TEST_F(SettingsModule, ResultOneOnTheSameFileReloadsEverything)
{
    install(ORV_SETTINGS_SAME);
    const QString before = iniName();
    // Command 12 runs the settings module. The calls in this group are synchronous: the name, the
    // bar and the messages are checked straight after it.
    form->ExecuteCommand(12);
    EXPECT_TRUE(prompts.isEmpty());
    EXPECT_EQ(iniName(), before);
    // The module's change is on the bar: the settings were loaded again.
    EXPECT_EQ(form->BtnPanel1->NumButs(), 2);
}

TEST_F(SettingsModule, AnotherNameSwitchesWithoutReload)
{
    install(ORV_SETTINGS_OTHER);
    // Taken before the call: the same count afterwards shows that the bar was not loaded again,
    // although id0 already reads 3 from the new file.
    const int buttons = form->BtnPanel1->NumButs();
    const QString other = QFileInfo(iniName()).absolutePath() + "/other.ini";
    form->ExecuteCommand(12);
    EXPECT_TRUE(prompts.isEmpty());
    EXPECT_EQ(iniName(), other);
    EXPECT_EQ(form->Ini->ReadInteger("panel0", "id0", 0), 3);
    EXPECT_EQ(form->BtnPanel1->NumButs(), buttons);
}

// One module per test: a module stays loaded for the run once it has been opened.
TEST_P(SettingsModuleRefusal, LeavesTheFileWithItsMessage)
{
    const auto &[module, prompt] = GetParam();
    // With a null module nothing is copied, and the window looks for libSETTINGS.so in vain.
    if (module)
        install(module);
    const QString before = iniName();
    form->ExecuteCommand(12);
    // The file in use has to stay the same in each case, whether the refusal is silent or comes
    // with a message.
    EXPECT_EQ(iniName(), before);
    if (*prompt == 0) {
        EXPECT_TRUE(prompts.isEmpty());
    } else {
        ASSERT_EQ(prompts.size(), 1) << prompt;
        EXPECT_TRUE(prompts[0].Text.contains(QString::fromUtf8(prompt))) << prompts[0].Text.toStdString();
    }
}

// A module without the export ends silently. An empty name, a name in a missing folder and a
// missing module each end in one message.
INSTANTIATE_TEST_SUITE_P(
    BadNamesAndModules, SettingsModuleRefusal,
    ::testing::Values(std::pair<const char *, const char *>{ORV_SETTINGS_NO_EXPORT, ""},
                      std::pair<const char *, const char *>{ORV_SETTINGS_EMPTY_NAME, "gave no settings file name"},
                      std::pair<const char *, const char *>{ORV_SETTINGS_MISSING_FOLDER, "does not exist"},
                      std::pair<const char *, const char *>{nullptr, "libSETTINGS.so not found."}));

TEST_F(SettingsModule, AFileThatIsNoLibraryIsReportedAsNotFound)
{
    // The file exists, but the dynamic loader can't load plain text. The window reports that in
    // the same words as a missing module.
    WriteFile(programDir.path() + QStringLiteral("/libSETTINGS.so"), "not a library");
    form->ExecuteCommand(12);
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_EQ(prompts[0].Text, "libSETTINGS.so not found.");
}

// ---------------------------------------------------------------------------
// The version check against a service on 127.0.0.1

class VersionService : public HelpAndSettings {
protected:
    QProcess server;
    QTemporaryDir logDir;
    QString base;

    void SetUp() override
    {
        HelpAndSettings::SetUp();
        // The script gets the path of its log as its argument; requests() reads the same file.
        server.start(QStringLiteral("/usr/bin/python3"),
                     {QStringLiteral(ORV_VERSION_SERVICE_SCRIPT), logDir.filePath("requests.log")});
        ASSERT_TRUE(server.waitForStarted(10000));
        // The service prints its port as its first line, so base can't be built before that line
        // has come.
        ASSERT_TRUE(QTest::qWaitFor([this] { return server.canReadLine(); }, 10000));
        base = QStringLiteral("http://127.0.0.1:%1/").arg(QString::fromLatin1(server.readLine()).trimmed());
    }
    void TearDown() override
    {
        server.kill();
        // Lets the process end before server is destroyed, as QProcess should not be destroyed
        // with its program still running.
        server.waitForFinished(5000);
        HelpAndSettings::TearDown();
    }
    // The mode becomes the first part of the path and picks the service's answer. CheckForUpdate
    // runs events until the check is over, so its messages are in prompts when this returns.
    void check(const QString &mode)
    {
        prompts.clear();
        opened.clear();
        form->VersionServiceAddress = base + mode + QStringLiteral("/cgi-bin/version.pl?");
        ASSERT_TRUE(form->CheckForUpdate());
    }
    // One entry for each logged request. A log that can't be opened counts as no request.
    QStringList requests() const
    {
        QFile log(logDir.filePath("requests.log"));
        if (!log.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(log.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }
    // With no message or several it gives a text such as "<2 prompts>", so that a contains() check
    // fails with a telling output and does not read past the list.
    QString onlyPrompt() const { return prompts.size() == 1 ? prompts[0].Text : QStringLiteral("<%1 prompts>").arg(prompts.size()); }
};

TEST_F(VersionService, TheRequestCarriesOurVersionAndEachAnswerIsReported)
{
    // An equal and an older version get the same answer. The other modes each end in "no valid
    // answer" with their own reason.
    const struct {
        const char *mode;
        const char *says;
    } cases[] = {
        {"equal", "is up to date"},
        {"older", "is up to date"},
        {"noversion", "no valid answer: the answer names no kmr-version"},
        {"nonnumeric", "no valid answer: the version \"0.9beta\" is not a dotted number"},
        {"missing", "no valid answer: the service answered with status 404"},
        {"large", "no valid answer: the answer is longer than 64 KB"},
        {"redirect", "no valid answer: the service answered with status 302"},
    };
    for (const auto &c : cases) {
        check(QString::fromLatin1(c.mode));
        EXPECT_TRUE(onlyPrompt().contains(QString::fromUtf8(c.says))) << c.mode << ": " << onlyPrompt().toStdString();
        EXPECT_TRUE(opened.isEmpty());
    }
    // Seven modes must leave seven lines in the log, in all of which cv carries our own version.
    const QStringList paths = requests();
    ASSERT_EQ(paths.size(), int(std::size(cases))); // the redirect was not followed
    for (const QString &path : paths)
        EXPECT_TRUE(path.endsWith("/cgi-bin/version.pl?cv=0.8.0.0")) << path.toStdString();
}

TEST_F(VersionService, ANewerVersionOffersItsPagesInTheBrowserOnly)
{
    // One answer for each of the two questions; each yes opens one page.
    answers = {mrYes, mrYes};
    check("newer");
    ASSERT_EQ(prompts.size(), 2);
    EXPECT_TRUE(prompts[0].Text.contains("Version 0.8.1.0 of Orvane HTML is available")) << prompts[0].Text.toStdString();
    EXPECT_EQ(prompts[0].Buttons, mbYesNo);
    EXPECT_EQ(opened, (QList<QUrl>{QUrl("https://example.org/readme.htm"), QUrl("http://example.org/get.htm")}));

    // Pages that are no web pages are not offered.
    answers = {mrYes, mrYes};
    check("newer-unsafe");
    EXPECT_TRUE(onlyPrompt().contains("Version 1.0 of Orvane HTML is available")) << onlyPrompt().toStdString();
    // Only an OK button: the new version is announced, but there is no question to say yes to.
    EXPECT_EQ(prompts[0].Buttons, mbOK);
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(VersionService, NoAnswerEndsAtTheTimeOutAndNoServiceSendsNothing)
{
    // Long enough for a loaded machine to send the request before the time runs out.
    form->timeouttimer->SetInterval(2000);
    // This mode gives no answer, so the timer ends the check; its 2000 ms come back in the message
    // as 2 seconds.
    check("silent");
    EXPECT_TRUE(onlyPrompt().contains("could not be reached: no answer within 2 seconds")) << onlyPrompt().toStdString();
    EXPECT_FALSE(form->WebFileInfo1->Running());
    EXPECT_FALSE(form->timeouttimer->Enabled());
    // The service may log the request a little after the check has given up, so it is waited for.
    // The count of one is then what the last check compares with.
    ASSERT_TRUE(QTest::qWaitFor([&] { return requests().size() == 1; }, 10000));

    prompts.clear();
    form->VersionServiceAddress.clear();
    // Still returns true with no address: the check counts as done, with a message and without a
    // request.
    ASSERT_TRUE(form->CheckForUpdate());
    EXPECT_TRUE(onlyPrompt().contains("no version service")) << onlyPrompt().toStdString();
    EXPECT_EQ(requests().size(), 1);
}

TEST_F(VersionService, ClosingDuringACheckAbortsItAndClosesAgainLater)
{
    // Starts true so that the test fails if the timer never gets to close the window.
    bool closedAtOnce = true;
    // Acts once the check runs, however long a loaded machine takes to start it.
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, form.get(), [&] {
        if (!form->WebFileInfo1->Running())
            return;
        poll.stop();
        // A second check is refused while one runs.
        EXPECT_FALSE(form->CheckForUpdate());
        // Called from inside the running check. The window refuses to close for now, aborts the
        // check and enables CloseAppEvent for the later close.
        closedAtOnce = form->close();
    });
    poll.start();
    // Returns only after the timer above has run and the check was aborted.
    check("silent");
    EXPECT_FALSE(closedAtOnce);
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(onlyPrompt().contains("the program is closing")) << onlyPrompt().toStdString();
    EXPECT_TRUE(form->CloseAppEvent->Enabled());
    // Stops the later close, so that it can't go off while the test is being taken down.
    form->CloseAppEvent->SetEnabled(false);
    // Override cursors belong to the whole application and are stacked, so one left over would
    // reach the tests that follow.
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
}

// ---------------------------------------------------------------------------
// Style commands

TEST_F(HelpAndSettings, StyleCommandsSayTheEditorIsMissing)
{
    // Without a product page there is nothing to offer, so the message has an OK button only. With
    // an address, further down, it becomes a question and a yes opens the page.
    form->CssProductPage.clear();
    form->ExecuteCommand(656);
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_EQ(prompts[0].Buttons, mbOK);
    EXPECT_TRUE(prompts[0].Text.endsWith("installed.")) << prompts[0].Text.toStdString();

    prompts.clear();
    form->CssProductPage = QStringLiteral("https://example.org/css-editor");
    answers = {mrYes};
    form->ExecuteCommand(655);
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_EQ(prompts[0].Buttons, mbYesNo);
    EXPECT_TRUE(prompts[0].Text.endsWith("product page now?"));
    EXPECT_EQ(opened, QList<QUrl>{QUrl("https://example.org/css-editor")});
}

TEST_F(HelpAndSettings, TheForumIsOfferedOnlyWithAnAddress)
{
    QAction *forum = form->findChild<QAction *>(QStringLiteral("Supportforum1"));
    ASSERT_NE(forum, nullptr);
    // With no address the click does nothing at all, not even a message.
    form->SupportForumAddress.clear();
    form->Supportforum1Click();
    EXPECT_TRUE(prompts.isEmpty());

    form->SupportForumAddress = QStringLiteral("https://example.org/forum");
    answers = {mrYes};
    form->Supportforum1Click();
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_TRUE(prompts[0].Text.contains("https://example.org/forum"));
    EXPECT_EQ(opened, QList<QUrl>{QUrl("https://example.org/forum")});
}

TEST_F(HelpAndSettings, TheHiddenLanguageItemsRetranslateTheWindow)
{
    // One entry is enough: the title of the help menu shows which language is on.
    WriteFile(programDir.path() + "/german.mld", "[2 Deutsch]\n&Help=&Hilfe\n");
    // The dictionary is read at creation: a window of its own on the new file.
    form.reset();
    // Runs this fixture's own SetUp, so the new window gets the OnOpenUrl hook as well.
    SetUp();
    // Accepts either title, so the lookup works in both languages. If neither is found it returns
    // an empty string, which fails the comparison.
    auto helpMenuTitle = [this] {
        for (QAction *a : form->menuBar()->actions())
            if (a->text() == "&Help" || a->text() == "&Hilfe")
                return a->text();
        return QString();
    };
    form->findChild<QAction *>(QStringLiteral("N210"))->trigger();
    EXPECT_EQ(helpMenuTitle(), "&Hilfe");
    form->findChild<QAction *>(QStringLiteral("N110"))->trigger();
    EXPECT_EQ(helpMenuTitle(), "&Help");
    // The title is &Help already, so this shows only that the item leaves it so.
    form->findChild<QAction *>(QStringLiteral("N01"))->trigger();
    EXPECT_EQ(helpMenuTitle(), "&Help");
}

} // namespace
} // namespace orv::testing
