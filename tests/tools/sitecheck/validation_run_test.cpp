/*
 * Tests the HTML validation from the splitting of the checker's output up to the whole command.
 * The first test feeds TValidatorOutput one character at a time. The others put a program beside
 * the application, either a shell script written for the case or a link to the real checker, run a
 * command of the main window and then compare the message list, the marks in the editors, the
 * status text and the files on disk. A command returns only when its validation has ended, so the
 * tests read the results straight after it.
 */
#include "tools/sitecheck/validation_run.h"

#include <gtest/gtest.h>

using namespace orv;

namespace {

TEST(ValidatorOutput, ALineEndsAtItsLineFeedAndNamesTheDocument)
{
    // checked is the file the checker was given and document the name the user should read; they
    // differ when a temporary copy was checked.
    struct Case {
        const char *row;
        QString document, checked, output;
        QStringList lines;
    };
    const QString page = QStringLiteral("/site/page.htm"), copy = QStringLiteral("/site/temp.htm");
    // In the row with the empty lines, the first line feed ends an empty line. Then the three
    // carriage returns are dropped from "\ra\rb\r", and the second line feed ends "ab".
    const Case cases[] = {
        {"the copy's name becomes the document's", page, copy, copy + "(3): Warning: x\r\n" + copy + ": y\n",
         {page + "(3): Warning: x", page + ": y"}},
        {"only at the start of the line", page, copy, "see " + copy + "(1): x\n", {"see " + copy + "(1): x"}},
        {"exact characters", page, copy, "/SITE/temp.htm(1): x\n", {"/SITE/temp.htm(1): x"}},
        {"the document itself", page, page, page + "(1): x\n", {page + "(1): x"}},
        {"empty lines count, carriage returns go", page, copy, "\n\ra\rb\r\n", {"", "ab"}},
        {"a last line without its line feed never comes", page, copy, "one\npartial", {"one"}},
    };
    for (const Case &c : cases) {
        // Each row gets a fresh splitter, as the unfinished text of one row would otherwise run
        // into the next.
        TValidatorOutput output(c.document, c.checked);
        QStringList lines;
        for (QChar ch : c.output) {
            QString line;
            // Add returns true only on the character that completes a line, and only then is line
            // taken. Text after the last line feed therefore stays inside and is never seen.
            if (output.Add(ch, line))
                lines << line;
        }
        EXPECT_EQ(lines, c.lines) << c.row;
    }
}

} // namespace

// ---- the validation as the program runs it, with fake checkers beside the
// program and the real one on the real tidy

#include "../../shell/main_form_fixture.h"
#include "../../shell/modal_answer.h"
#include "check_window_watch.h"
#include "platform/ini_file.h"
#include "shell/common/message_lists.h"
#include "shell/common/named_marks.h"
#include "shell/common/temp_files.h"
#include "shell/window/dual_list_dialog.h"
#include "tools/site_tools.h"
#include "tools/sitecheck/check_window.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTabBar>
#include <QTimer>
#include <QTreeWidget>

using namespace orv::testing;

namespace {

const QByteArray cleanPage = "<!DOCTYPE html>\n"
                             "<html><head><title>t</title></head><body>\n"
                             "<p>text</p>\n"
                             "</body></html>\n";

// Names the file it was given, with the first line the file holds, and says
// which file that was (a line that names no location).
const QByteArray echoChecker = "#!/bin/sh\n"
                               "for f; do :; done\n"
                               "printf '%s(1): %s\\n' \"$f\" \"$(head -n 1 \"$f\" | tr -d '\\r')\"\n"
                               "printf 'checked %s\\n' \"$f\"\n";

// Gives each test a main window with the site tools attached, and the means to choose which
// checker it will find. Commands go through run, and their results are read from lines().
class Validation : public MainWindowFixture {
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        // The form is made by the base SetUp, so this has to follow it. The form takes over
        // ownership of the tools, which keep a reference to it.
        form->SetServices(nullptr, std::make_unique<TSiteTools>(*form));
    }
    QString checkerPath() const { return programDir.filePath(QStringLiteral("zlv-wl")); }
    // Without the execute bit the file is there but cannot be started, which is a different
    // failure from a missing file.
    void fakeChecker(const QByteArray &script, bool executable = true)
    {
        WriteFile(checkerPath(), script);
        if (executable)
            QFile::setPermissions(checkerPath(), QFile::permissions(checkerPath()) | QFile::ExeOwner);
    }
    // The link fails if a file of that name is already there, so a test uses either this or
    // fakeChecker, not this after the other.
    void realChecker() { ASSERT_TRUE(QFile::link(QStringLiteral(ORV_ZLV_WL), checkerPath())); }
    // The settings folder is handed to the checker as an argument, and it is also where the
    // optional zlv-wl.ini is looked for.
    QString settingsFolder() const { return QFileInfo(form->Ini->FileName()).absolutePath(); }
    // A reference to the window's own list: clearing it in a test really empties what the next run
    // adds to.
    TMessageList &lines() { return form->MessageLists().ValidateResults; }
    // The command; during sees the check window every few milliseconds while it is shown.
    void run(int command, const std::function<void(Tvalidateform &)> &during = {})
    {
        ExecuteWatchingCheckWindow(*form, command, during);
    }
    static qint64 offsetOf(TEditorEntry &entry, const char *text)
    {
        return entry.Memo->Core().Text().indexOf(QLatin1String(text));
    }
    // Looks for a visible window only; one that is hidden but not yet deleted does not count.
    bool windowShown() const
    {
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (qobject_cast<Tvalidateform *>(widget) && widget->isVisible())
                return true;
        return false;
    }
};

TEST_F(Validation, TidyReportsAnEditedPageUnderItsOwnNameBesideTheUsersTempFile)
{
    realChecker();
    const QByteArray mine = "<p>the user's own</p>\n";
    // The user's file takes the name temp.htm, so the copy of the edited page has to go to
    // temp-2.htm.
    put(QStringLiteral("temp.htm"), mine);
    const QString file = put(QStringLiteral("page.htm"), cleanPage);
    TEditorEntry *entry = open(file);
    ASSERT_TRUE(entry);
    edit(*entry, u"<b>", offsetOf(*entry, "<p>text") + 3);
    ASSERT_TRUE(entry->Modified);

    run(301);
    const QStringList found = lines().filter(QStringLiteral("</b>"));
    ASSERT_EQ(found.size(), 1) << lines().join(u'\n').toStdString();
    EXPECT_TRUE(found[0].startsWith("2~" + file + "(3): Warning: ")) << found[0].toStdString();
    // Neither the copy's name nor the user's temp.htm may appear in the list.
    EXPECT_TRUE(lines().filter(QStringLiteral("temp")).isEmpty()) << lines().join(u'\n').toStdString();
    EXPECT_GE(NamedMarks(*entry->Memo).FindNamedBookmark(LineMarkName(mkValidateResults, 3)), 0);
    // The same constant names the kind of mark and the tab that shows the results.
    EXPECT_EQ(form->LowerPC->currentIndex(), mkValidateResults);
    EXPECT_FALSE(windowShown());
    // The page on disk and the user's temp.htm are untouched; the copy goes at exit.
    EXPECT_EQ(ReadFile(file), cleanPage);
    EXPECT_TRUE(entry->Modified);
    EXPECT_EQ(ReadFile(doc("temp.htm")), mine);
    const QString copy = doc(QStringLiteral("temp-2.htm"));
    EXPECT_TRUE(form->TempFiles.Contains(copy));
    EXPECT_TRUE(QFile::exists(copy));
    // Destroying the main window is what removes the copies. entry and lines() belong to it and
    // must not be used after this.
    form.reset();
    EXPECT_FALSE(QFile::exists(copy));
    EXPECT_EQ(ReadFile(doc("temp.htm")), mine);
}

TEST_F(Validation, AnUnchangedPageIsCheckedItselfAndAMissingOneGetsTheCheckersLine)
{
    realChecker();
    const QString file = put(QStringLiteral("page.htm"), cleanPage);
    ASSERT_TRUE(open(file));
    run(301);
    EXPECT_TRUE(lines().isEmpty()) << lines().join(u'\n').toStdString();
    EXPECT_EQ(form->StatusPanelText(5), QStringLiteral(" No messages"));
    // With nothing edited, the file on disk is what the user sees, so it is checked directly and
    // no copy is made.
    EXPECT_TRUE(form->TempFiles.Files().isEmpty());

    // The page is still open and unmodified, so its path goes to the checker as before, and the
    // line about the missing file is the checker's own.
    QFile::remove(file);
    run(301);
    EXPECT_EQ(lines(), QStringList{"2~" + file + ": File not found"});
}

// A checker that prints many lines fast: every line comes, in its order, and
// marks its place in the open page (the lines reach the list in batches).
TEST_F(Validation, ManyLinesArriveInOrderWithTheirMarks)
{
    constexpr int count = 5000;
    QByteArray page;
    for (int i = 0; i < count; ++i)
        page += "<p>x</p>\n";
    const QString file = put(QStringLiteral("page.htm"), page);
    // The empty loop over the arguments leaves f set to the last one, which is the page. The
    // script then prints one line for each number from 1 to 5000.
    fakeChecker("#!/bin/sh\nfor f; do :; done\ni=1\nwhile [ $i -le " + QByteArray::number(count) +
                " ]; do echo \"$f($i): Warning: line $i (column 1)\"; i=$((i+1)); done\n");
    TEditorEntry *entry = open(file);
    ASSERT_TRUE(entry);
    run(301);
    ASSERT_EQ(lines().size(), count);
    // List entry i - 1 belongs to page line i; the first two, the middle and the last are enough
    // to show a lost or swapped batch.
    for (int i : {1, 2, count / 2, count})
        EXPECT_EQ(lines()[i - 1], QStringLiteral("2~%1(%2): Warning: line %2 (column 1)").arg(file).arg(i));
    for (int i : {1, count / 2, count})
        EXPECT_GE(NamedMarks(*entry->Memo).FindNamedBookmark(LineMarkName(mkValidateResults, i)), 0) << i;
}

// The marks of a batch are laid together: each still lies where its own line
// starts, whatever order the lines come in, across rows cut at the row cap, on
// lines past the end, and in another open page named between them.
TEST_F(Validation, EachMarkLiesAtTheStartOfItsLineInWhateverOrderTheLinesCome)
{
    const QByteArray longLine(5000, 'w');
    const QString file = put(QStringLiteral("page.htm"), "<p>a</p>\n\n" + longLine + "\n<b>x\n");
    // No line feed at the end, unlike the page: the last line here is "three" at offset 8, and not
    // an empty one at the end of the text.
    const QString other = put(QStringLiteral("other.htm"), "one\ntwo\nthree");
    const int pageLines[] = {4, 1, 3, 4, 99, 2, 5, 6};
    const int otherLines[] = {3, 1, 50};
    QByteArray script = "#!/bin/sh\n";
    const auto say = [&script](const QString &name, int line) {
        script += "echo '" + QFile::encodeName(name) + '(' + QByteArray::number(line) + "): Warning: x'\n";
    };
    // The lines of the page are split round those of the other document, so the marks have to
    // change editors twice within one run.
    for (int i = 0; i < 4; ++i)
        say(file, pageLines[i]);
    for (int line : otherLines)
        say(other, line);
    for (int i = 4; i < 8; ++i)
        say(file, pageLines[i]);
    fakeChecker(script);
    // The page is opened last and is thus the current document, the one command 301 checks.
    TEditorEntry *otherEntry = open(other);
    TEditorEntry *entry = open(file);
    ASSERT_TRUE(entry && otherEntry);
    struct Case {
        TEditorEntry *entry;
        int line;
        qint64 offset; // -1: as the line's start is found line by line
    };
    const qint64 pageEnd = entry->Memo->Core().Text().size();
    // A line number past the end falls back to the start of the last line. For the page that is
    // the end of its text, for the other document the start of "three".
    const Case cases[] = {
        {entry, 1, 0},
        {entry, 2, 9},
        {entry, 3, 10},
        {entry, 4, offsetOf(*entry, "<b>x")},
        {entry, 5, pageEnd},
        {entry, 6, pageEnd},
        {entry, 99, pageEnd},
        {otherEntry, 1, 0},
        {otherEntry, 3, offsetOf(*otherEntry, "three")},
        {otherEntry, 50, offsetOf(*otherEntry, "three")},
    };
    for (int round = 1; round <= 2; ++round) {
        // The first run gives 8 lines for the page and 3 for the other document, 11 in all. The
        // second drops the page's 8, keeps the 3 and adds 11 again, which makes 14.
        run(301);
        // The other page's lines stay in the list when the page is checked again.
        ASSERT_EQ(lines().size(), round == 1 ? 11 : 14) << lines().join(u'\n').toStdString();
        for (const Case &c : cases) {
            const qint64 found = NamedMarks(*c.entry->Memo).FindNamedBookmark(LineMarkName(mkValidateResults, c.line));
            EXPECT_EQ(found, c.offset) << round << ": " << c.entry->FileName.toStdString() << " " << c.line;
            EXPECT_EQ(found, LineStartOffset(*c.entry->Memo, c.line)) << c.line;
        }
        EXPECT_EQ(NamedMarks(*entry->Memo).FindNamedBookmark(LineMarkName(mkValidateResults, 7)), -1);
    }
}

// A name with a blank and a double quote stays one argument.
TEST_F(Validation, TheCheckerGetsEachArgumentWholeAndTheIniOnlyWhenItIsThere)
{
    // Prints each argument on a line of its own, so an argument split at a blank would show as two
    // lines.
    fakeChecker("#!/bin/sh\nfor a; do printf '%s\\n' \"$a\"; done\n");
    const QString file = put(QStringLiteral("my \"best\" page.htm"), cleanPage);
    ASSERT_TRUE(open(file));
    for (bool ini : {false, true}) {
        if (ini)
            WriteFile(settingsFolder() + "/zlv-wl.ini", "[tidy]\n");
        // These lines mostly name no document, so a new run would not replace them; without
        // clearing, the second round would find those of the first.
        lines().clear();
        run(301);
        QStringList expected{"2~-A", "2~-q", "2~" + settingsFolder()};
        if (ini)
            expected << "2~-f" << "2~" + settingsFolder() + "/zlv-wl.ini";
        // The page comes last, which is what the fake checkers of the other tests rely on to find
        // it.
        expected << "2~-x" << "2~Microsoft" << "2~-x" << "2~Netscape" << "2~" + file;
        EXPECT_EQ(lines(), expected) << ini;
    }
}

TEST_F(Validation, EachFailureOfTheCheckerSaysSoAndOutputIsReadAsItCame)
{
    struct Case {
        const char *row;
        QByteArray script; // empty: no checker
        bool executable;
        QStringList lines; // after "2~"; %1 the page
    };
    // Octal 351 is é in Latin-1 and no valid UTF-8 in this place, so the bytes must be read as
    // Latin-1. In the last row the error stream is read as well, and the exit code 1 adds no line
    // of its own.
    const Case cases[] = {
        {"no checker", {}, true, {"%1: * The HTML checker could not be started: No such file or directory *"}},
        {"not executable", "#!/bin/sh\necho x\n", false,
         {"%1: * The HTML checker could not be started: Permission denied *"}},
        {"no final line feed", "#!/bin/sh\nprintf 'x(1): one\\npartial'\n", true, {"x(1): one"}},
        {"not UTF-8", "#!/bin/sh\nprintf '\\351t\\351\\r\\n'\n", true, {QStringLiteral("\u00e9t\u00e9")}},
        {"both streams", "#!/bin/sh\necho out\necho err >&2\nexit 1\n", true, {"out", "err"}},
    };
    const QString file = put(QStringLiteral("page.htm"), cleanPage);
    ASSERT_TRUE(open(file));
    for (const Case &c : cases) {
        // Removing the file first gives the row without a checker an empty place, and keeps the
        // execute bit of an earlier script from passing to the next.
        QFile::remove(checkerPath());
        if (!c.script.isEmpty())
            fakeChecker(c.script, c.executable);
        lines().clear();
        run(301);
        QStringList expected;
        for (const QString &line : c.lines)
            expected << "2~" + line.arg(file);
        EXPECT_EQ(lines(), expected) << c.row;
        EXPECT_FALSE(windowShown()) << c.row;
    }
}

TEST_F(Validation, CancelStopsTheCheckerAndNoFurtherDocumentStarts)
{
    // The scripts create this file under their own path, so the test knows that the checker is
    // really running before it cancels.
    const QString started = checkerPath() + QStringLiteral(".started");
    struct Case {
        const char *row;
        int command;
        QByteArray script;
        bool closeBox;
    };
    // exec puts sleep in the place of the shell, so the process that is stopped is the one that
    // sleeps and no child is left behind.
    const Case cases[] = {
        {"a silent checker, Cancel", 301, "#!/bin/sh\n: > \"$0.started\"\nexec sleep 60\n", false},
        {"a silent checker, the close box", 301, "#!/bin/sh\n: > \"$0.started\"\nexec sleep 60\n", true},
        {"after a line of the first of two", 302,
         "#!/bin/sh\nfor f; do :; done\nprintf '%s(1): seen\\n' \"$f\"\n: > \"$0.started\"\nexec sleep 60\n", false},
    };
    const QString a = put(QStringLiteral("a.htm"), cleanPage);
    // Opened second, so b is the current document and the one that 301 checks, while 302 begins
    // with a.
    const QString b = put(QStringLiteral("b.htm"), cleanPage);
    ASSERT_TRUE(open(a));
    ASSERT_TRUE(open(b));
    for (const Case &c : cases) {
        fakeChecker(c.script);
        QFile::remove(started);
        lines().clear();
        // Empties the status text, so that the message of an earlier row cannot pass for this
        // one's.
        form->ShowStatusMessage(QString());
        QElapsedTimer sinceCancel;
        run(c.command, [&](Tvalidateform &window) {
            // The first document's line has come before its checker falls silent.
            if (sinceCancel.isValid() || !QFile::exists(started) || (c.command == 302 && lines().isEmpty()))
                return;
            // Started before the click: the timer comes back every few milliseconds, and the valid
            // clock keeps it from cancelling a second time.
            sinceCancel.start();
            if (c.closeBox)
                window.close();
            else
                window.Button1->click();
        });
        // Invalid if the run ended without the window having been cancelled; the time below would
        // then mean nothing.
        ASSERT_TRUE(sinceCancel.isValid()) << c.row;
        // Far inside the checker's minute: the run did not wait for it.
        EXPECT_LT(sinceCancel.elapsed(), 30000) << c.row;
        EXPECT_FALSE(windowShown()) << c.row;
        EXPECT_EQ(form->StatusPanelText(5), QStringLiteral(" Validation aborted")) << c.row;
        // With 302 the line that came before the cancel is kept, and the abort is noted for a
        // alone: b was never begun, so it gets no line.
        if (c.command == 301)
            EXPECT_EQ(lines(), QStringList{"2~" + b + ": * Validation aborted *"}) << c.row;
        else
            EXPECT_EQ(lines(), (QStringList{"2~" + a + "(1): seen", "2~" + a + ": * Validation aborted *"})) << c.row;
    }
}

TEST_F(Validation, AllOpenDocumentsGoThroughCopiesAndOnlyHtmlDocumentsAreChecked)
{
    fakeChecker(echoChecker);
    const QString a = put(QStringLiteral("a.htm"), "<p>a on disk</p>\n");
    // Not edited, yet the output below shows temp.htm as the file checked: command 302 makes a
    // copy of every page it checks, where 301 takes an unchanged page itself.
    ASSERT_TRUE(open(a));
    ASSERT_TRUE(open(put(QStringLiteral("s.js"), "var s;\n")));
    const QString b = put(QStringLiteral("b.htm"), "<p>b on disk</p>\n");
    TEditorEntry *entry = open(b);
    ASSERT_TRUE(entry);
    edit(*entry, u"edited ");
    // Makes a new document that was never saved; the run asks about it and then leaves it out.
    form->ExecuteCommand(1);
    const QString untitled = form->CurrentEntry()->FileName;
    // Drops what earlier steps may have asked, so the count below is that of the run alone.
    prompts.clear();
    run(302);
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_EQ(prompts[0].Text, "The file \"" + untitled
                                   + "\" is a new, unsaved file. Please save it before validation. Ignoring it for "
                                     "this run.");
    const QString copy = doc(QStringLiteral("temp.htm"));
    EXPECT_EQ(lines(), (QStringList{"2~" + a + "(1): <p>a on disk</p>", "2~checked " + copy,
                                    "2~" + b + "(1): edited <p>b on disk</p>", "2~checked " + copy}));
    // The lines that name a document are replaced by those of the next run; the others stay.
    run(302);
    // The two "checked" lines of the first run name no location in a document, so they stay at the
    // top. The two that do are replaced, which gives 2 + 4 lines.
    EXPECT_EQ(lines(), (QStringList{"2~checked " + copy, "2~checked " + copy, "2~" + a + "(1): <p>a on disk</p>",
                                    "2~checked " + copy, "2~" + b + "(1): edited <p>b on disk</p>",
                                    "2~checked " + copy}));
}

TEST_F(Validation, AFolderThatRefusesTheCopyGetsALineAndTheNextDocumentGoesOn)
{
    fakeChecker(echoChecker);
    QDir(docs.path()).mkdir(QStringLiteral("gone"));
    const QString a = put(QStringLiteral("gone/a.htm"), cleanPage);
    TEditorEntry *entry = open(a);
    ASSERT_TRUE(entry);
    // The edit makes the editor differ from the disk, so the document needs a copy, and the copy
    // is made in the document's own folder.
    edit(*entry, u"x");
    const QString b = put(QStringLiteral("b.htm"), "<p>b</p>\n");
    ASSERT_TRUE(open(b));
    // Removed only now, as the page had to be opened from it first. The refusal must not end the
    // run: b still gets its two lines.
    ASSERT_TRUE(QDir(doc(QStringLiteral("gone"))).removeRecursively());
    run(302);
    EXPECT_EQ(lines(), (QStringList{"2~" + a + ": * The temporary copy could not be written: no file can be made in \""
                                        + doc(QStringLiteral("gone")) + "\" *",
                                    "2~" + b + "(1): <p>b</p>", "2~checked " + doc(QStringLiteral("temp.htm"))}));
}

TEST_F(Validation, AProjectValidatedTwiceListsItsLinesTwice)
{
    realChecker();
    const QString a = put(QStringLiteral("a.htm"), "<!DOCTYPE html>\n<html><head><title>t</title></head><body>\n"
                                                   "<p><b>bold</p>\n</body></html>\n");
    const QString clean = put(QStringLiteral("clean.htm"), cleanPage);
    // The number of leading blanks sets the level in the tree: the project, the group "pages", and
    // its three files. The script file is no HTML document and gives no line.
    form->projecttree->LoadFromStrings({QStringLiteral("site"), QStringLiteral(" pages"), QStringLiteral("  ") + a,
                                        QStringLiteral("  ") + clean,
                                        QStringLiteral("  ") + put(QStringLiteral("s.js"), "var s;\n")});
    // The first child of the project is the group; selecting it makes the command take the files
    // below it.
    QTreeWidgetItem *group = form->projecttree->topLevelItem(0)->child(0);
    form->projecttree->setCurrentItem(group);
    group->setSelected(true);
    run(303);
    const QStringList once = lines();
    ASSERT_EQ(once.filter(QStringLiteral("</b>")).size(), 1) << once.join(u'\n').toStdString();
    // The 6 is the two characters of "2~" and the four of "(3):" around the path.
    EXPECT_EQ(once.filter(QStringLiteral("</b>"))[0].left(a.size() + 6), "2~" + a + "(3):");
    run(303);
    // Unlike the commands for open documents, a project run keeps the earlier lines that name its
    // files, so the second run only adds to the list.
    EXPECT_EQ(lines(), once + once);
}

TEST_F(Validation, TheMultiTaskValidateGivesTheLinesOfTheCommand)
{
    fakeChecker(echoChecker);
    ASSERT_TRUE(open(put(QStringLiteral("a.htm"), "<p>a</p>\n")));
    ASSERT_TRUE(open(put(QStringLiteral("b.htm"), "<p>b</p>\n")));
    run(302);
    const QStringList direct = lines();
    // Two documents with two lines each. The check keeps the comparison below from succeeding on
    // two empty lists.
    ASSERT_EQ(direct.size(), 4) << direct.join(u'\n').toStdString();
    lines().clear();
    // Has to exist before the command is run, because run(392) does not return until the dialog
    // has been answered.
    TModalAnswer<TDualListDialog> answer([](TDualListDialog &dialog) {
        // The list opens with its first task selected: Validate alone is added.
        dialog.List1->clearSelection();
        // The exact match keeps out a task whose name merely contains the word.
        dialog.List1->findItems(QStringLiteral("Validate"), Qt::MatchExactly).first()->setSelected(true);
        dialog.IncBtn->click();
        dialog.OkBtn->click();
    });
    run(392);
    EXPECT_EQ(answer.Count, 1);
    EXPECT_EQ(lines(), direct);
    // The batch state must be over once the tasks are done, or it would still hold for later
    // commands.
    EXPECT_FALSE(form->BatchMode);
}

} // namespace
