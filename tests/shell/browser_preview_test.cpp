// Previews from the main window: the address chosen, the copy written, the
// outside browser's command line, the embedded view, and the panes' handlers
// around the file list, the message list and the browser tab.
#include "browser_preview_fixture.h"
#include "programs_first_on_path.h"
#include "shell/window/file_list_pane.h"
#include "shell/window/pane_splitter.h"

#include <QAction>
#include <QClipboard>
#include <QFileSystemModel>
#include <QGuiApplication>
#include <QMenu>
#include <QProcess>
#include <QScopeGuard>
#include <QTabBar>
#include <QToolButton>
#include <QTreeView>

using namespace orv;
using namespace orv::testing;

namespace {

const QString kBrowse = QStringLiteral("browse");

// Adds a browser made of a shell script. fakeBrowser and waitForLog work as a pair through one log
// file: the script creates it, the wait reads and removes it, and the same log then serves the
// next start.
class BrowserPreview : public BrowserPreviewFixture {
protected:
    // A script that writes its arguments, one a line, to the log.
    QString fakeBrowser(const QString &log)
    {
        // Named after the log, argv.log giving argv.sh, so two such browsers with different logs
        // can exist side by side.
        const QString script = doc(QFileInfo(log).completeBaseName() + QStringLiteral(".sh"));
        // The arguments go to a ".part" file that is then renamed. waitForLog tests only for
        // existence, and the rename keeps it from reading a half-written log. The quoted "$@"
        // keeps an argument with blanks on one line.
        WriteFile(script, "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"" + log.toUtf8() + ".part\"\nmv \"" + log.toUtf8() +
                              ".part\" \"" + log.toUtf8() + "\"\n");
        QFile::setPermissions(script, QFile::permissions(script) | QFile::ExeOwner);
        return script;
    }
    QStringList waitForLog(const QString &log)
    {
        // Events are still handled while this waits. On a timeout the odd list makes the caller's
        // comparison fail with a readable text.
        if (!QTest::qWaitFor([&] { return QFileInfo::exists(log); }, 15000))
            return {QStringLiteral("<no start>")};
        const QStringList lines = QString::fromUtf8(ReadFile(log)).split(u'\n', Qt::SkipEmptyParts);
        QFile::remove(log);
        return lines;
    }
};

} // namespace

// Runs 3 modes, 3 document states, redirection off and on, and 3 server folders: 54 previews on
// the same two documents. State left by one round reaches the next, so each round first sets up
// what it depends on.
TEST_F(BrowserPreview, TheAddressFollowsTheAutosaveModeRedirectionAndServerMapping)
{
    // A sibling of the documents' folder: for /tmp/abc this gives /tmp/elsewhere-abc, which cannot
    // contain the previewed file.
    const QString outside = QDir::cleanPath(docs.path() + QStringLiteral("/../")) + QStringLiteral("/elsewhere-") +
                            QFileInfo(docs.path()).fileName();
    const QString site = doc(QStringLiteral("site"));
    QDir().mkpath(site);
    const QString file = site + QStringLiteral("/a.htm");
    WriteFile(file, "<p>a</p>\n");
    const QString redirect = site + QStringLiteral("/r.htm");
    WriteFile(redirect, "<p>r</p>\n");
    const QString copy = site + QStringLiteral("/~orvtemp.htm");
    TEditorEntry *named = open(file);
    ASSERT_NE(named, nullptr);
    form->CurrentDir = site;
    form->ExecuteCommand(1);
    TEditorEntry *untitled = form->CurrentEntry();
    ASSERT_TRUE(IsUntitled(*form, untitled->FileName));
    // The untitled document's copy goes to its virtual folder. Setting it to the site gives both
    // documents the same copy path to check.
    untitled->VirtualFolder = site;

    enum { Modified, Clean, Untitled };
    enum { Inside, Outside, Empty };
    int edits = 0;
    for (int mode = 0; mode <= 2; ++mode)
        for (int state : {Modified, Clean, Untitled})
            for (bool redirected : {false, true})
                for (int map : {Inside, Outside, Empty}) {
                    const std::string what = "mode " + std::to_string(mode) + " state " + std::to_string(state) +
                                             (redirected ? " redirected" : "") + " map " + std::to_string(map);
                    ini().WriteInteger(kBrowse, QStringLiteral("autosave"), mode);
                    mapping(true, map == Inside ? site : map == Outside ? outside : QString());
                    form->RedirectFile = redirected ? redirect : QString();
                    TEditorEntry *entry = state == Untitled ? untitled : named;
                    if (state == Modified) {
                        // The counter makes each inserted comment different, so a copy left from
                        // an earlier round could not pass for the new one.
                        edit(*entry, QStringLiteral("<!--%1-->").arg(++edits));
                    } else if (state == Clean && named->Modified) {
                        ASSERT_EQ(SaveDocument(*form, *named, false), mrYes);
                    }
                    // Read after the state is set up and before the preview, so a difference later
                    // can come only from the preview.
                    const QByteArray onDisk = ReadFile(file);
                    // With the old copy gone, finding one afterwards proves that this round wrote
                    // it.
                    QFile::remove(copy);
                    prompts.clear();
                    // A value no preview gives, so the empty address expected for a refused
                    // preview shows that the call cleared it.
                    QString address = QStringLiteral("<unset>");
                    const bool shown = form->GetPreviewUrl(entry->FileName, false, address);

                    // What was written first: the copy in mode 0 (and always for an untitled one), a save in 1 and 2.
                    const bool copied = state == Untitled || (mode == 0 && state == Modified);
                    if (copied) {
                        EXPECT_TRUE(form->TempFiles.Contains(copy)) << what;
                        // The copy is expected with CRLF line ends whatever the editor holds.
                        // Everything is brought to LF first, because replacing LF directly would
                        // turn an existing CRLF into CR CR LF.
                        QString text = entry->Memo->Core().Text();
                        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
                        EXPECT_EQ(ReadFile(copy), text.replace(u'\n', QStringLiteral("\r\n")).toUtf8()) << what;
                        EXPECT_EQ(ReadFile(file), onDisk) << what << ": the document's file stays";
                    } else {
                        EXPECT_FALSE(QFileInfo::exists(copy)) << what;
                    }
                    if (state == Modified && mode > 0) {
                        EXPECT_FALSE(named->Modified) << what << ": saved";
                    }
                    // The redirection wins over the copy, and the copy over the document's own
                    // file. The copy is still written when a redirection hides it.
                    const QString shownName = redirected ? redirect : copied ? copy : file;
                    // Mapping switched on without a folder refuses the preview with one message.
                    // The checks above hold here too, so the copy or the save comes before the
                    // refusal.
                    if (map == Empty) {
                        EXPECT_FALSE(shown) << what;
                        EXPECT_TRUE(address.isEmpty()) << what;
                        ASSERT_EQ(prompts.size(), 1) << what;
                        EXPECT_EQ(prompts[0].Type, mtInformation);
                    } else {
                        EXPECT_TRUE(shown) << what;
                        EXPECT_EQ(address, map == Inside ? QStringLiteral("http://127.0.0.1/") +
                                                               QFileInfo(shownName).fileName()
                                                         : shownName)
                            << what;
                        EXPECT_TRUE(prompts.isEmpty()) << what;
                    }
                }

    // Raw: the name as given, nothing written.
    mapping(true, site);
    form->RedirectFile = redirect;
    edit(*named, u"raw");
    QFile::remove(copy);
    QString address;
    // Mapping, redirection and an unsaved edit are all in force here, and the raw flag passes over
    // each of them.
    EXPECT_TRUE(form->GetPreviewUrl(file, true, address));
    EXPECT_EQ(address, file);
    EXPECT_FALSE(QFileInfo::exists(copy));
}

TEST_F(BrowserPreview, TheCopyNeverOverwritesAUsersFileAndAnUntitledOneWithoutFolderGoesToTheConfiguration)
{
    const QString file = put(QStringLiteral("a.htm"), "<p>a</p>\n");
    // This file takes the usual name of the copy but is not among the registered temporary files,
    // so the copy has to move on to "~orvtemp-2.htm".
    const QString users = put(QStringLiteral("~orvtemp.htm"), "mine");
    TEditorEntry *entry = open(file);
    ASSERT_NE(entry, nullptr);
    edit(*entry, u"x");
    QString address;
    ASSERT_TRUE(form->GetPreviewUrl(file, false, address));
    EXPECT_EQ(ReadFile(users), "mine");
    EXPECT_EQ(address, doc(QStringLiteral("~orvtemp-2.htm")));
    EXPECT_TRUE(ReadFile(address).startsWith("x<p>a</p>\r\n"));
    // The second preview writes the same registered copy again.
    edit(*entry, u"y");
    ASSERT_TRUE(form->GetPreviewUrl(file, false, address));
    // The name is taken again, this time by a registered copy, so it is overwritten and no third
    // name appears.
    EXPECT_EQ(address, doc(QStringLiteral("~orvtemp-2.htm")));
    EXPECT_TRUE(ReadFile(address).startsWith("yx<p>a</p>"));

    form->ExecuteCommand(1);
    TEditorEntry *untitled = form->CurrentEntry();
    // Without a virtual folder there is no place beside the document, and the copy goes to "temp"
    // in the configuration folder.
    untitled->VirtualFolder.clear();
    ASSERT_TRUE(form->GetPreviewUrl(untitled->FileName, false, address));
    EXPECT_EQ(address, QDir::cleanPath(configDir() + QStringLiteral("temp/~orvtemp.htm")));
    EXPECT_TRUE(QFileInfo::exists(address));
}

TEST_F(BrowserPreview, SaveAllGoesByEsiPriorityAndStopsWhenTheStartingDocumentIsCancelled)
{
    // Opened as 1, 5, 3, which is neither rising nor falling, so saving by priority and saving by
    // tab give different orders.
    const QString one = put(QStringLiteral("one.htm"), "<esipriority value=\"1\">");
    const QString five = put(QStringLiteral("five.htm"), "<esipriority value=\"5\">");
    const QString three = put(QStringLiteral("three.htm"), "<esipriority value=\"3\">");
    QList<TEditorEntry *> named;
    for (const QString &name : {one, five, three}) {
        TEditorEntry *entry = open(name);
        ASSERT_NE(entry, nullptr);
        edit(*entry, u" ", entry->Memo->GetTextLength());
        named << entry;
    }
    ASSERT_NE(form->esipri, nullptr);
    for (bool byPriority : {true, false}) {
        if (form->esipri->isChecked() != byPriority)
            form->ExecuteCommand(215);
        ASSERT_EQ(form->esipri->isChecked(), byPriority);
        // The round before saved these documents, and only modified ones are of use here, so each
        // is edited again.
        for (TEditorEntry *entry : named)
            edit(*entry, u"z");
        form->RecentFiles.clear();
        form->SaveAllByEsiPriority();
        // RecentFiles is newest first.
        EXPECT_EQ(form->RecentFiles.mid(0, 3), byPriority ? QStringList({one, three, five})
                                                          : QStringList({one, five, three}))
            << byPriority;
    }

    // An untitled document, selected, whose save dialog is cancelled: nothing after it is saved.
    form->ExecuteCommand(1);
    TEditorEntry *untitled = form->CurrentEntry();
    edit(*untitled, u"new");
    for (TEditorEntry *entry : named)
        edit(*entry, u"z");
    // With no answer waiting, the save dialog counts as cancelled. The untitled document is the
    // current one, so the run ends there and the three named ones stay modified.
    saveAs.clear();
    saveDialogs.clear();
    form->RecentFiles.clear();
    form->SaveAllByEsiPriority();
    EXPECT_EQ(saveDialogs.size(), 1);
    EXPECT_TRUE(form->RecentFiles.isEmpty());
    for (TEditorEntry *entry : named)
        EXPECT_TRUE(entry->Modified);

    // Cancelled on another document, the rest is still saved.
    form->SetTabIndex(FindOpenDocument(*form, one));
    form->UpperPCChange();
    ASSERT_EQ(form->CurrentEntry(), named[0]);
    saveDialogs.clear();
    form->SaveAllByEsiPriority();
    EXPECT_EQ(saveDialogs.size(), 1);
    // The same cancelled dialog no longer ends the run, because the untitled document is not where
    // it started.
    EXPECT_EQ(form->RecentFiles.size(), 3);
    EXPECT_TRUE(untitled->Modified);
}

TEST_F(BrowserPreview, OutsideBrowsersGetTheAddressAsArgumentsNeverThroughAShell)
{
    // Blanks, both kinds of quotes and a "$(x)" in one name: a shell would split or expand it, so
    // a log holding exactly the address shows that none was in between.
    const QString file = put(QStringLiteral("it's a \"page\" $(x).htm"), "<p>a</p>\n");
    ASSERT_NE(open(file), nullptr);
    const QString log = doc(QStringLiteral("argv.log"));
    const QString browser = fakeBrowser(log);
    // Fully encoded, blanks become %20 and double quotes %22, so the address arrives as one
    // argument.
    const QString url = QUrl::fromLocalFile(file).toString(QUrl::FullyEncoded);
    mapping(false, QString());

    ini().WriteString(kBrowse, QStringLiteral("Netscape"), browser);
    ini().WriteBool(kBrowse, QStringLiteral("NetscapeUSEProfile"), true);
    ini().WriteString(kBrowse, QStringLiteral("NetscapeProfile"), QStringLiteral("my profile"));
    form->ExecuteCommand(43);
    // The profile's name has a blank and must still be one argument, after "-P" and before the
    // address.
    EXPECT_EQ(waitForLog(log), QStringList({QStringLiteral("-P"), QStringLiteral("my profile"), url}));
    EXPECT_EQ(status(), QStringLiteral("Showing \"%1\" in Browser.").arg(file));

    ini().WriteBool(kBrowse, QStringLiteral("NetscapeUSEProfile"), false);
    form->ExecuteCommand(43);
    // The profile's name is still in the settings; the switch alone decides that it is left out.
    EXPECT_EQ(waitForLog(log), QStringList({url}));

    for (const auto &[command, key] : {std::pair{45, "Opera"}, {44, "IExplorer"}}) {
        ini().WriteString(kBrowse, QString::fromLatin1(key), browser);
        // Redirecting to the document itself leaves the address as it was, so the note on the
        // status line is the one thing that changes.
        form->RedirectFile = file;
        form->ExecuteCommand(command);
        EXPECT_EQ(waitForLog(log), QStringList({url})) << key;
        EXPECT_TRUE(status().endsWith(QStringLiteral("(redirection active)"))) << key;
        form->RedirectFile.clear();
    }
    EXPECT_TRUE(prompts.isEmpty());

    // A path that names no program: the message, no start.
    const struct {
        int command;
        const char *key, *message;
    } missing[] = {
        {43, "Netscape", "Please enter a valid path to Netscape in the general settings dialog first."},
        {45, "Opera", "Please enter a valid path to Opera in the general settings dialog first."},
        {44, "IExplorer", "Please enter a valid path to Internet Explorer in the general settings dialog first."},
    };
    for (const auto &m : missing) {
        // A path in the test's own folder where nothing was created. Each browser has its own
        // message, so a mixed-up settings key would show.
        ini().WriteString(kBrowse, QString::fromLatin1(m.key), doc(QStringLiteral("no-such-browser")));
        prompts.clear();
        form->ExecuteCommand(m.command);
        ASSERT_EQ(prompts.size(), 1) << m.key;
        EXPECT_EQ(prompts[0].Text, QString::fromLatin1(m.message));
    }
    EXPECT_FALSE(QFileInfo::exists(log));

    // A stopped preview starts nothing and says nothing of showing.
    ini().WriteString(kBrowse, QStringLiteral("Opera"), browser);
    // Mapping without a folder makes GetPreviewUrl refuse, and the command must end there.
    mapping(true, QString());
    // Earlier starts left a "Showing" text on the status line, which would spoil the check below.
    form->ClearStatusMessage();
    prompts.clear();
    form->ExecuteCommand(45);
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_TRUE(prompts[0].Text.contains(QStringLiteral("not set")));
    EXPECT_FALSE(status().startsWith(QStringLiteral("Showing")));
    // A browser of its own started afterwards and seen to run: one the stopped preview
    // had started would have written its log by then.
    const QString barrierLog = doc(QStringLiteral("barrier.log"));
    // This uses its own log and so its own script. Rewriting argv.sh would blur which of the two
    // browsers had run.
    ini().WriteString(kBrowse, QStringLiteral("Netscape"), fakeBrowser(barrierLog));
    mapping(false, QString());
    form->ExecuteCommand(43);
    EXPECT_EQ(waitForLog(barrierLog), QStringList({url}));
    EXPECT_FALSE(QFileInfo::exists(log));
}

// A browser that cannot start or ends at once with a code other than 0 is named,
// with its code and first line, in a box and on the status line.
TEST_F(BrowserPreview, ABrowserThatFailsAtOnceIsReported)
{
    const QString file = put(QStringLiteral("page.htm"), "<p>a</p>\n");
    ASSERT_NE(open(file), nullptr);
    mapping(false, QString());
    const auto script = [this](const char *name, const QByteArray &body) {
        const QString path = doc(QString::fromLatin1(name));
        WriteFile(path, body);
        QFile::setPermissions(path, QFile::permissions(path) | QFile::ExeOwner);
        return path;
    };
    // For a browser set by the user, code 3 is reported like any other code. The reading of 3 as
    // "no browser installed" belongs to the default xdg-open.
    const QString noMethod = script("no-method.sh", "#!/bin/sh\necho 'xdg-open: no method available for opening'\nexit 3\n");
    // The file exists and may be executed, so it passes as a program. The start fails on the
    // missing interpreter, for which the system also reports "No such file or directory".
    const QString badInterpreter = script("bad.sh", "#!/nonexistent/interpreter\n");
    const struct {
        QString browser;
        QString message;
    } cases[] = {
        {noMethod, QStringLiteral("The browser %1 ended with code 3. It wrote: xdg-open: no method available for opening")
                       .arg(noMethod)},
        {badInterpreter, QStringLiteral("The browser %1 could not be started: No such file or directory").arg(badInterpreter)},
    };
    for (const auto &c : cases) {
        ini().WriteString(kBrowse, QStringLiteral("Netscape"), c.browser);
        prompts.clear();
        form->ExecuteCommand(43);
        // The failure is learned from the running process after the command has returned, so
        // events must be handled until the message comes.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !prompts.isEmpty(); }, 15000)) << c.browser.toStdString();
        EXPECT_EQ(prompts[0].Text, c.message);
        EXPECT_EQ(prompts[0].Type, int(mtError));
        EXPECT_EQ(status(), c.message);
    }
}

// With no browser set, the desktop's xdg-open is the one found on PATH, never a
// program of that name in the working folder; none on PATH, or one that finds
// no browser (code 3), tells the user to set one.
TEST_F(BrowserPreview, TheDefaultBrowserIsXdgOpenFromPathAndItsAbsenceIsSaid)
{
    const QString file = put(QStringLiteral("page.htm"), "<p>a</p>\n");
    ASSERT_NE(open(file), nullptr);
    mapping(false, QString());
    // An empty setting for command 44 is what selects the desktop's xdg-open.
    ini().WriteString(kBrowse, QStringLiteral("IExplorer"), QString());
    const QString url = QUrl::fromLocalFile(file).toString(QUrl::FullyEncoded);
    const QString noBrowser =
        QStringLiteral("No web browser is installed; set one in Tools \u203a General settings\u2026, Browsers.");

    // One folder for the right program, one for a program of the same name in the working folder,
    // and one with nothing in it.
    QTemporaryDir bin, work, empty;
    const auto program = [](const QString &path, const QByteArray &body) {
        WriteFile(path, "#!/bin/sh\n" + body);
        QFile::setPermissions(path, QFile::permissions(path) | QFile::ExeOwner);
    };
    const QString pathLog = doc(QStringLiteral("path.log"));
    const QString workLog = doc(QStringLiteral("work.log"));
    program(bin.filePath(QStringLiteral("xdg-open")),
            "printf '%s\\n' \"$@\" > \"" + pathLog.toUtf8() + ".part\"\nmv \"" + pathLog.toUtf8() + ".part\" \"" +
                pathLog.toUtf8() + "\"\n");
    // Leaves a trace if it is ever run; the last check of the test looks for that trace.
    program(work.filePath(QStringLiteral("xdg-open")), "touch \"" + workLog.toUtf8() + "\"\n");

    const QByteArray oldPath = qgetenv("PATH");
    const QString oldFolder = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(work.path()));
    // PATH and the working folder belong to the whole process and would reach later tests. The
    // guard also runs when an ASSERT leaves early, and before the temporary folders declared above
    // are deleted.
    const auto restore = qScopeGuard([&] {
        qputenv("PATH", oldPath);
        QDir::setCurrent(oldFolder);
    });

    // The system folders stay on PATH because the script itself calls mv.
    qputenv("PATH", QFile::encodeName(bin.path()) + ":/usr/bin:/bin");
    form->ExecuteCommand(44);
    EXPECT_EQ(waitForLog(pathLog), QStringList({url}));
    EXPECT_TRUE(prompts.isEmpty());

    // None on PATH: the working folder's program is not taken, even where PATH names ".".
    qputenv("PATH", QFile::encodeName(empty.path()) + ":.::");
    prompts.clear();
    // In PATH an empty entry, as "::" makes, means the working folder just as "." does, and a
    // program named xdg-open stands there.
    form->ExecuteCommand(44);
    // No waiting is needed: with nothing found there is no process, and the message comes within
    // the command.
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_EQ(prompts[0].Text, noBrowser);

    // One that finds no browser ends with 3.
    program(bin.filePath(QStringLiteral("xdg-open")), "echo 'xdg-open: no method available for opening'\nexit 3\n");
    qputenv("PATH", QFile::encodeName(bin.path()) + ":/usr/bin:/bin");
    prompts.clear();
    form->ExecuteCommand(44);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !prompts.isEmpty(); }, 15000));
    EXPECT_EQ(prompts[0].Text, noBrowser);
    EXPECT_EQ(status(), noBrowser);
    // Covers the three starts above together: the working folder's program was run by none of
    // them.
    EXPECT_FALSE(QFileInfo::exists(workLog));
}

// The desktop's xdg-open may take its time to find no browser (3) or to fail
// starting one (4): said when it comes, after the watch's 3 seconds too.
TEST_F(BrowserPreview, TheDesktopHandlersLateFailureIsSaidWhenItComes)
{
    const QString file = put(QStringLiteral("page.htm"), "<p>a</p>\n");
    ASSERT_NE(open(file), nullptr);
    mapping(false, QString());
    ini().WriteString(kBrowse, QStringLiteral("IExplorer"), QString());
    const TProgramsFirstOnPath bin;
    const QString xdgOpen = bin.File(QStringLiteral("xdg-open"));
    // Both scripts outlast the watch by sleeping 4 seconds. Code 3 gives the hint to set a
    // browser, as information; code 4 gives an error with the program's path, the code and the
    // first line written.
    const struct {
        QByteArray body;
        QString message;
        int type;
    } cases[] = {
        {"sleep 4\necho 'xdg-open: no method available for opening'\nexit 3\n",
         QStringLiteral("No web browser is installed; set one in Tools \u203a General settings\u2026, Browsers."),
         int(mtInformation)},
        {"sleep 4\necho 'gio: cannot start the browser'\nexit 4\n",
         QStringLiteral("The browser %1 ended with code 4. It wrote: gio: cannot start the browser").arg(xdgOpen),
         int(mtError)},
    };
    for (const auto &c : cases) {
        WriteFile(xdgOpen, "#!/bin/sh\n" + c.body);
        QFile::setPermissions(xdgOpen, QFile::permissions(xdgOpen) | QFile::ExeOwner);
        prompts.clear();
        form->ExecuteCommand(44);
        // While the script sleeps nothing has failed yet, so the preview counts as shown. The late
        // message then replaces this text.
        EXPECT_TRUE(status().startsWith(QStringLiteral("Showing"))) << status().toStdString();
        // The limit is well above the script's 4 seconds, so a slow machine does not fail the
        // test.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !prompts.isEmpty(); }, 30000)) << c.message.toStdString();
        EXPECT_EQ(prompts[0].Text, c.message);
        EXPECT_EQ(prompts[0].Type, c.type);
        EXPECT_EQ(status(), c.message);
    }
}

// A preview copy that cannot be written says why.
TEST_F(BrowserPreview, APreviewCopyThatCannotBeWrittenNamesItsCause)
{
    const QString folder = doc(QStringLiteral("gone"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString file = folder + QStringLiteral("/page.htm");
    WriteFile(file, "<p>a</p>\n");
    TEditorEntry *entry = open(file);
    ASSERT_NE(entry, nullptr);
    edit(*entry, QStringLiteral("<!--b-->"));
    ASSERT_TRUE(entry->Modified);
    // The folder vanishes after the document was opened and edited. The text is still in the
    // editor, but the copy's place beside the document is gone.
    ASSERT_TRUE(QDir(folder).removeRecursively());
    mapping(false, QString());
    // Mode 0 is the one that writes a copy for a modified document; modes 1 and 2 would save the
    // file and fail in another way.
    ini().WriteInteger(kBrowse, QStringLiteral("autosave"), 0);
    prompts.clear();
    QString address;
    EXPECT_FALSE(form->GetPreviewUrl(file, false, address));
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_EQ(prompts[0].Text,
              QStringLiteral("Could not write the preview copy in \"%1\". No such file or directory.").arg(folder));
}

TEST_F(BrowserPreview, AStoppedInternalPreviewShowsNothing)
{
    ASSERT_NE(open(put(QStringLiteral("page.htm"), "<p>one</p>\n")), nullptr);
    mapping(true, QString());
    const int lowerBefore = form->LowerPC->currentIndex();
    form->ExecuteCommand(42);
    EXPECT_EQ(form->LowerPC->currentIndex(), lowerBefore);
    // The embedded view is not even created when the address is refused, and the lower tab stays
    // where it was.
    EXPECT_TRUE(form->OleContainer.isNull());
    EXPECT_FALSE(status().startsWith(QStringLiteral("Showing")));

    // Ctrl+C in the embedded browser says so, and the page still gets the key.
    prompts.clear();
    EXPECT_FALSE(form->OleContainerKeyDown(Qt::Key_C, Qt::ControlModifier));
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_EQ(prompts[0].Text, QStringLiteral("Ctrl-C detected"));
    EXPECT_FALSE(form->OleContainerKeyDown(Qt::Key_V, Qt::ControlModifier));
    // The list was not cleared in between, so a count still at 1 means that Ctrl+V added no
    // message.
    EXPECT_EQ(prompts.size(), 1);
}

TEST_F(BrowserPreview, TheWidthMenuTheCloseButtonAndTheOutsideBrowsersWidth)
{
    form->resize(1000, 700);
    // A resize may take effect only after the window system answers, and the widths below are
    // worked out from 1000.
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->width() == 1000; }, 5000));
    // Called as opening the menu would do, since this is where items get enabled. At 1000 pixels
    // just 640 and 800 fit.
    form->NavPopupPopup();
    QStringList enabled;
    for (QAction *item : form->NavPopup->actions())
        if (item->isEnabled())
            enabled << item->text();
    EXPECT_EQ(enabled, QStringList({QStringLiteral("640 pixel"), QStringLiteral("800 pixel")}));

    // 800 pixel, then the close button gives the panes back.
    form->LowerPC->setCurrentIndex(1);
    ASSERT_TRUE(form->browserctrls->isVisible());
    const int before = form->Splitvert->sizes().value(0);
    QAction *eight = form->NavPopup->actions().value(1);
    ASSERT_NE(eight, nullptr);
    eight->trigger();
    // The menu's Tag keeps the first pane's former width for the close button, which uses it and
    // sets it back to 0.
    EXPECT_EQ(form->NavPopup->property("Tag").toInt(), before);
    // 800 pixels for the browser leave 200 for the first pane; the tolerance leaves room for the
    // splitter's handle.
    EXPECT_NEAR(form->Splitvert->sizes().value(0), 1000 - 800, 10);
    auto *close = form->browserctrls->findChild<QToolButton *>(QStringLiteral("SpeedButton4"));
    ASSERT_NE(close, nullptr);
    close->click();
    EXPECT_FALSE(form->browserctrls->isVisible());
    EXPECT_EQ(form->Splitvert->sizes().value(0), before);
    EXPECT_EQ(form->NavPopup->property("Tag").toInt(), 0);

    // The Browse menu's widths: a custom answer that is not all digits asks again.
    QStringList offered;
    // "1200px" has letters, and 99999999999 is all digits but beyond a 32-bit integer. Both are
    // asked again, and 1200 is taken.
    std::deque<QString> typed = {QStringLiteral("1200px"), QStringLiteral("99999999999"), QStringLiteral("1200")};
    form->OnInputQuery = [&](const QString &caption, const QString &, QString &value) {
        offered << value;
        EXPECT_EQ(caption, QStringLiteral("Automatically set browser width to..."));
        // Once the answers are used up the dialog counts as cancelled, which the later click on
        // the same item relies on.
        if (typed.empty())
            return false;
        value = typed.front();
        typed.pop_front();
        return true;
    };
    ASSERT_EQ(form->AutoWidthItems.size(), 6);
    form->AutoWidthItems[5]->trigger();
    // Each new question starts with the answer just refused, so the user can correct it; the first
    // starts empty.
    EXPECT_EQ(offered, QStringList({QString(), QStringLiteral("1200px"), QStringLiteral("99999999999")}));
    EXPECT_EQ(form->BrowserAutoWidth, 1200);
    // The check marks are brought up to date when the menu opens, so the handler has to run before
    // they are read.
    form->Browse1Click();
    QStringList checked;
    for (QAction *item : form->AutoWidthItems)
        if (item->isChecked())
            checked << item->text();
    EXPECT_EQ(checked, QStringList({QStringLiteral("AutoWidth to 1200 pixels")}));
    // Cancel and an empty answer leave it.
    form->AutoWidthItems[5]->trigger();
    EXPECT_EQ(form->BrowserAutoWidth, 1200);
    form->AutoWidthItems[2]->trigger();
    EXPECT_EQ(form->BrowserAutoWidth, 800);
    form->AutoWidthItems[0]->trigger();
    EXPECT_EQ(form->BrowserAutoWidth, 0);

    // The redirection item says which way it stands.
    form->RedirectFile = put(QStringLiteral("r.htm"), "r");
    // The item's text changes here, not when RedirectFile is set, so each change is followed by
    // another call.
    form->Browse1Click();
    EXPECT_TRUE(form->MenuItemOf(46)->isChecked());
    EXPECT_EQ(form->MenuItemOf(46)->text(), QStringLiteral("Redirection enabled"));
    form->RedirectFile.clear();
    form->Browse1Click();
    EXPECT_FALSE(form->MenuItemOf(46)->isChecked());
    EXPECT_EQ(form->MenuItemOf(46)->text(), QStringLiteral("Redirection disabled"));
}

TEST_F(BrowserPreview, TheFileListsTextsTypeAheadDropsAndThumbnails)
{
    const QString folder = doc(QStringLiteral("list"));
    QDir().mkpath(folder);
    // Sizes on both sides of a step. The list shows size / 1024 + 1 in whole numbers: 1023 gives 0
    // + 1 = 1, 1024 gives 1 + 1 = 2, and 1048576 gives 1024 + 1 = 1025.
    const struct {
        const char *name;
        qint64 size;
        const char *text;
    } files[] = {{"about.htm", 0, "1 KB"}, {"index.htm", 1023, "1 KB"}, {"info.htm", 1024, "2 KB"},
                 {"big.htm", 1048576, "1,025 KB"}};
    // Midnight in local time fixes the end of the column's text whatever the date format, and
    // shows that a time of zero is still written out.
    const QDateTime midnight(QDate(2024, 3, 5), QTime(0, 0), Qt::LocalTime);
    for (const auto &f : files) {
        const QString path = folder + u'/' + QString::fromLatin1(f.name);
        WriteFile(path, QByteArray(f.size, 'x'));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(midnight, QFileDevice::FileModificationTime));
    }
    // Must come after the loop: setting the time needs the file open for writing, which a
    // read-only file would refuse.
    QFile::setPermissions(folder + QStringLiteral("/info.htm"), QFileDevice::ReadOwner);
    form->FileFilter = QStringLiteral("*.*");
    form->FileListSortKey = 1;
    form->DirTree->setCurrentIndex(form->DirModel->index(folder));
    ASSERT_EQ(form->CurrentDir, folder);
    ASSERT_EQ(form->Listing.Count(), 4);
    QLocale locale;
    // Switches digit grouping on, since a locale may leave it out. The fixed texts are compared
    // just where the separator is a comma; elsewhere the locale's own form counts.
    locale.setNumberOptions(locale.numberOptions() & ~QLocale::OmitGroupSeparator);
    for (int row = 0; row < 4; ++row) {
        const QString name = form->Listing.GetName(row);
        // Looks the file up by name, so the check does not depend on the order of the rows.
        for (const auto &f : files)
            if (name == QLatin1String(f.name)) {
                const QString size = locale.toString(f.size / 1024 + 1) + QStringLiteral(" KB");
                EXPECT_EQ(form->FileListVMGetItemInfo(row, 1), size) << f.name;
                if (locale.groupSeparator() == QLatin1String(",")) {
                    EXPECT_EQ(size, QString::fromLatin1(f.text));
                }
            }
        EXPECT_TRUE(form->FileListVMGetItemInfo(row, 2).endsWith(QStringLiteral(" 00:00:00"))) << name.toStdString();
        // root may write any file: what counts is what the user may do.
        const bool writable = QFileInfo(folder + u'/' + name).isWritable();
        EXPECT_EQ(form->FileListVMGetItemInfo(row, 4), writable ? "----" : "r---") << name.toStdString();
        EXPECT_EQ(form->FileListVMGetItemInfo(row, 9), QString());
    }

    // Typing "i" then "n" selects the first name beginning with "in", and only it.
    form->FileList->setFocus();
    // Starting with everything selected shows that typing drops the old selection. Both index.htm
    // and info.htm begin with "in", and the first one listed is taken.
    form->FileList->selectAll();
    QTest::keyClicks(form->FileList, QStringLiteral("in"));
    QStringList selected;
    for (const QString &name : form->SelectedFileNames())
        selected << QFileInfo(name).fileName();
    EXPECT_EQ(selected, QStringList({QStringLiteral("index.htm")}));

    // Thumbnails: from "HTML, ASP, CSS files" to the last filter that shows pictures.
    form->FileFilterIndex = 2;
    form->FileFilter = ini().ReadString(QStringLiteral("Filters"), QStringLiteral("2"), QString());
    // Makes sure that the starting filter shows no pictures; otherwise there would be no reason to
    // change it and the next checks would prove nothing.
    ASSERT_FALSE(form->FileFilter.contains(QStringLiteral("*.gif")));
    form->Thumbnails1Click();
    EXPECT_EQ(form->FileFilterIndex, 8);
    EXPECT_EQ(form->FileFilter, QStringLiteral("*.*"));
    EXPECT_FALSE(form->ThumbFormOpen) << "the default tools have no thumbnail window";

    // Drops: on the list into the tree's folder; on the tree outside any node nothing.
    const QString source = put(QStringLiteral("dropped.htm"), "dropped");
    form->FileListDDProcessDropped({source}, Qt::CopyAction);
    EXPECT_EQ(ReadFile(folder + QStringLiteral("/dropped.htm")), "dropped");
    EXPECT_TRUE(QFileInfo::exists(source));
    prompts.clear();
    // The copy above already put dropped.htm in the folder. Answering no must leave the source in
    // place, even though the action is a move.
    answers = {mrNo};
    form->FileListDDProcessDropped({source}, Qt::MoveAction);
    ASSERT_EQ(prompts.size(), 1) << "the name is taken: asked";
    EXPECT_TRUE(QFileInfo::exists(source));
    const QString second = put(QStringLiteral("second.htm"), "second");
    // The tree shows the documents' folder alone, so its lower part holds no node.
    form->DirTree->setRootIndex(form->DirModel->index(docs.path()));
    const QPoint empty(5, form->DirTree->viewport()->height() - 3);
    // The drop below is meaningful only if this point really lies outside any node.
    ASSERT_FALSE(form->DirTree->indexAt(empty).isValid());
    form->DirTreeFilesDropped({second}, empty, Qt::MoveAction);
    EXPECT_TRUE(QFileInfo::exists(second));
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/second.htm")));
    const QModelIndex node = form->DirModel->index(folder);
    // The node must be in view, or its rectangle would be no use as the drop position.
    form->DirTree->scrollTo(node);
    const QRect at = form->DirTree->visualRect(node);
    ASSERT_TRUE(at.isValid());
    form->DirTreeFilesDropped({second}, at.center(), Qt::MoveAction);
    EXPECT_EQ(ReadFile(folder + QStringLiteral("/second.htm")), "second");
    EXPECT_FALSE(QFileInfo::exists(second));
}

TEST_F(BrowserPreview, CopyResultTakesTheLinesWithoutTheirHeads)
{
    // A known text to begin with, so an empty result list can be seen to leave the clipboard
    // alone.
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    form->LowerPC->setCurrentIndex(2);
    form->MessageLists().SearchResults.clear();
    form->Copyresulttoclipboard1Click();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
    form->MessageLists().SearchResults = {QStringLiteral("5,9~/a.htm(1): one"), QStringLiteral("1,2~/b.htm(2): two")};
    form->Copyresulttoclipboard1Click();
    // The head up to and including "~" is cut off, so "5,9~/a.htm(1): one" becomes "/a.htm(1):
    // one". Each line has its CRLF in front, so the text begins with a line break and ends without
    // one.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("\r\n/a.htm(1): one\r\n/b.htm(2): two"));
}
