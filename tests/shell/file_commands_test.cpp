/*
 * Runs the main window's file commands by number through ExecuteCommand and checks the tabs, the
 * prompts and the bytes on disk afterwards. A test writes its pages with put, opens them with open
 * and changes them with edit. It fills answers before a command that asks and then reads from
 * prompts what was asked, so prompts is cleared before a command whose questions are counted.
 * Printing needs the pdftotext program, and the last test needs root and a window that can become
 * active.
 */
#include "main_form_fixture.h"

#include "editor/control/system_printer.h"
#include "platform/ini_file.h"

#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QPrinter>
#include <QProcess>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace orv;
using namespace orv::testing;

namespace {

using FileCommands = MainWindowFixture;

// Each round opens three pages that hold their own number and changes the first few. Closing goes
// from the last tab to the first. In the cancel case 3.htm closes without a question, 2.htm closes
// on No, and Cancel at 1.htm leaves that one open.
TEST_F(FileCommands, CloseAllAsksOnceForEachChangedDocumentAndOffersToAllFromTwoOn)
{
    struct Case {
        const char *name;
        int changed;              // of the three documents, the first n are changed
        std::deque<int> answers;
        int questions;
        QStringList left;         // documents still open afterwards
        bool done;
        // The bytes of 1.htm after the command: "x1" shows that the edit was saved, "1" that it
        // was dropped or is still only in the editor.
        QByteArray firstOnDisk;
    };
    const Case cases[] = {
        {"one changed, no", 1, {mrNo}, 1, {}, true, "1"},
        {"two changed, no to all", 2, {mrNoToAll}, 1, {}, true, "1"},
        {"three changed, no to all", 3, {mrNoToAll}, 1, {}, true, "1"},
        {"two changed, yes to all", 2, {mrYesToAll}, 1, {}, true, "x1"},
        {"cancel at the second", 2, {mrNo, mrCancel}, 2, {QStringLiteral("1.htm")}, false, "1"},
    };
    for (const Case &c : cases) {
        QStringList names;
        for (int i = 1; i <= 3; ++i)
            names << put(QStringLiteral("%1.htm").arg(i), QByteArray::number(i));
        for (int i = 0; i < 3; ++i)
            ASSERT_NE(open(names[i]), nullptr) << c.name;
        // Changed last to first, so that the first question is about the last tab's document.
        for (int i = 0; i < c.changed; ++i)
            edit(*form->TabEntry(i), u"x");
        prompts.clear();
        answers = c.answers;
        // Reset first, so that true afterwards can only come from this command.
        form->CloseAllDone = false;
        form->ExecuteCommand(5);
        EXPECT_EQ(prompts.size(), c.questions) << c.name;
        // The choice of buttons goes by how many documents were changed at the start, not by how
        // many are left. In the cancel case both questions offer the two buttons for all, though
        // only one changed document remains at the second.
        const int buttons = c.changed >= 2 ? mbYesNoCancel | mbNoToAll | mbYesToAll : mbYesNoCancel;
        for (const TPrompt &p : prompts)
            EXPECT_EQ(p.Buttons, buttons) << c.name;
        EXPECT_EQ(form->CloseAllDone, c.done) << c.name;
        EXPECT_EQ(ReadFile(names[0]), c.firstOnDisk) << c.name;
        QStringList left = tabNames();
        if (c.done) {
            // Outside the program's closing, a fresh untitled document is left.
            ASSERT_EQ(form->TabCount(), 1) << c.name;
            EXPECT_TRUE(IsUntitled(*form, form->TabEntry(0)->FileName)) << c.name;
        } else {
            EXPECT_EQ(left, c.left) << c.name;
            // The cancelled round still has 1.htm open with its edit. This closes it without
            // saving, so that no round leaves documents to the next.
            answers = {mrNoToAll};
            form->ExecuteCommand(5);
        }
    }
}

TEST_F(FileCommands, CloseAllAndSaveAllGoByEsiPriorityWhenAsked)
{
    const QString low = put(QStringLiteral("low.htm"), "<esipriority value=\"1\">");
    const QString high = put(QStringLiteral("high.htm"), "<esipriority value=\"9\">");
    const QString mid = put(QStringLiteral("mid.htm"), "<esipriority value=\"5\">");
    for (const QString &name : {low, high, mid}) {
        TEditorEntry *entry = open(name);
        ASSERT_NE(entry, nullptr);
        // Put in at the end of the text, so that the page counts as changed while its priority tag
        // stays whole.
        edit(*entry, u" ", entry->Memo->GetTextLength());
    }
    // The command switches the option over, so it may run only when the option is off.
    if (!form->esipri->isChecked())
        form->ExecuteCommand(215);
    ASSERT_TRUE(form->esipri->isChecked());
    const int before = form->TabIndex();
    // The recent list has the latest name first, so saving priorities 9, 5 and 1 in turn leaves
    // low, mid, high. Going by the order of opening would leave mid, high, low instead.
    form->ExecuteCommand(8);
    // Saved from the highest priority down, and the window shows the document it showed.
    EXPECT_EQ(form->RecentFiles.mid(0, 3), QStringList({low, mid, high}));
    EXPECT_EQ(form->TabIndex(), before);

    for (int i = 0; i < form->TabCount(); ++i)
        edit(*form->TabEntry(i), u"y");
    prompts.clear();
    // A separate No for each page, rather than one for all, so that every page gets its question
    // and the order can be seen.
    answers = {mrNo, mrNo, mrNo};
    form->ExecuteCommand(5);
    ASSERT_EQ(prompts.size(), 3);
    QStringList order;
    for (const TPrompt &p : prompts)
        order << p.Text.section(u'"', 1, 1);
    EXPECT_EQ(order, QStringList({high, mid, low}));
}

// The extension is added before the name is checked, and the completed name is what the next
// question proposes. So "a/b" comes back as "a/b.htm", and "Default" collides with the existing
// Default.htm. "page." becomes "page.htm", with one dot.
TEST_F(FileCommands, SaveAsTemplateAsksUntilTheNameIsGood)
{
    struct Case {
        const char *name;
        bool unix;
        QStringList answers;  // to the name question; then cancelled
        QStringList shown;    // the proposed text of each question
        QStringList errors;   // the error boxes, in order
        QString written;      // the template file made, empty: none
        // The template keeps the page's kind of line break but not the break after the last line:
        // "one\r\ntwo\r\n" is written as "one\r\ntwo".
        QByteArray bytes;
    };
    const QString refused = QStringLiteral(
        "The following characters are not allowed in filename: \\ / : * ? \" > < |");
    const QString exists = QStringLiteral("A template with this name already exists. Please choose another name.");
    const Case cases[] = {
        {"a plain name gets the default extension", false, {QStringLiteral("page")}, {QString()}, {},
         QStringLiteral("page.htm"), "one\r\ntwo"},
        {"a name and a dot", true, {QStringLiteral("page.")}, {QString()}, {}, QStringLiteral("page.htm"), "one\ntwo"},
        {"a slash is refused and shown again", false, {QStringLiteral("a/b"), QStringLiteral("ab.txt")},
         {QString(), QStringLiteral("a/b.htm")}, {refused}, QStringLiteral("ab.txt"), "one\r\ntwo"},
        {"an existing name is refused", false, {QStringLiteral("Default")},
         {QString(), QStringLiteral("Default.htm")}, {exists}, QString(), ""},
        {"cancelled", false, {}, {QString()}, {}, QString(), ""},
    };
    for (const Case &c : cases) {
        const QString name = put(QStringLiteral("t.htm"), c.unix ? "one\ntwo\n" : "one\r\ntwo\r\n");
        TEditorEntry *entry = open(name);
        ASSERT_NE(entry, nullptr) << c.name;
        QStringList answersLeft = c.answers, shown;
        // Notes the proposed text before it answers. When the list of answers is used up it
        // returns false, which cancels the question, so a name that is refused again and again
        // cannot keep the command asking forever.
        form->OnInputQuery = [&](const QString &caption, const QString &prompt, QString &value) {
            EXPECT_EQ(caption, QStringLiteral("Save as template"));
            EXPECT_EQ(prompt, QStringLiteral("Filename for template:"));
            shown << value;
            if (answersLeft.isEmpty())
                return false;
            value = answersLeft.takeFirst();
            return true;
        };
        prompts.clear();
        form->ExecuteCommand(14);
        EXPECT_EQ(shown, c.shown) << c.name;
        QStringList errorTexts;
        for (const TPrompt &p : prompts)
            errorTexts << p.Text;
        EXPECT_EQ(errorTexts, c.errors) << c.name;
        if (!c.written.isEmpty()) {
            const QString target = configDir() + QStringLiteral("template/") + c.written;
            EXPECT_EQ(ReadFile(target), c.bytes) << c.name;
            // Removed so that a later round that writes page.htm is not refused because the name
            // exists.
            QFile::remove(target);
        }
        // The document itself does not change.
        EXPECT_EQ(form->CurrentEntry()->FileName, name) << c.name;
        EXPECT_FALSE(form->CurrentEntry()->Modified) << c.name;
        form->ExecuteCommand(3);
    }
}

TEST_F(FileCommands, ReloadReadsTheFileAgainOrSaysItIsNotThere)
{
    const QString name = put(QStringLiteral("reload.htm"), "first");
    TEditorEntry *entry = open(name);
    ASSERT_NE(entry, nullptr);
    edit(*entry, u"edit");
    // The disk now differs from both the edited and the first text, so "second" in the editor
    // proves a fresh read and not merely an undone edit.
    WriteFile(name, "second");

    // 15 asks first; No keeps the edits.
    prompts.clear();
    answers = {mrNo};
    form->ExecuteCommand(15);
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_EQ(prompts[0].Text, QStringLiteral("Changes will be lost! Are you sure you want to reload the current file?"));
    EXPECT_EQ(form->CurrentEditor()->Text(), QStringLiteral("editfirst"));

    answers = {mrYes};
    form->ExecuteCommand(15);
    // Asked for again instead of using entry, since the reload need not keep the same object.
    ASSERT_NE(form->CurrentEntry(), nullptr);
    EXPECT_EQ(form->CurrentEntry()->FileName, name);
    EXPECT_EQ(form->CurrentEditor()->Text(), QStringLiteral("second"));
    EXPECT_FALSE(form->CurrentEntry()->Modified);
    EXPECT_EQ(form->TabCount(), 1);

    // An untitled document has no file: it stays, with the message.
    form->ExecuteCommand(1);
    edit(*form->CurrentEntry(), u"mine");
    const QString untitled = form->CurrentEntry()->FileName;
    prompts.clear();
    // Unlike 15, this command puts no question about the changes: the single prompt is the message
    // itself.
    form->ExecuteCommand(17);
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_EQ(prompts[0].Text, QStringLiteral("\"%1\" not found.").arg(untitled));
    EXPECT_EQ(form->CurrentEntry()->FileName, untitled);
    EXPECT_TRUE(form->CurrentEntry()->Modified);
}

TEST_F(FileCommands, NewSaveAsAndRestoreBackup)
{
    // 1 makes an untitled document from the default template.
    form->ExecuteCommand(1);
    TEditorEntry *entry = form->CurrentEntry();
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->FileName, QStringLiteral("<Untitled2>"));
    // The editor's core holds a line break as a lone CR, so the template's bytes are brought to
    // that form. CRLF has to be replaced first: turning LF into CR at once would make two breaks
    // out of each CRLF.
    EXPECT_EQ(entry->Memo->Core().Text().toUtf8(),
              ReadFile(configDir() + QStringLiteral("template/Default.htm")).replace("\r\n", "\r").replace('\n', '\r'));

    // Restore backup proceeds while only untitled documents are open, even changed ones.
    edit(*entry, u"x");
    prompts.clear();
    form->ExecuteCommand(16);
    EXPECT_TRUE(prompts.isEmpty());

    // Save as a cancelled dialog keeps the name; a chosen one gives the tab its name.
    saveAs.clear();
    form->ExecuteCommand(7);
    EXPECT_EQ(entry->FileName, QStringLiteral("<Untitled2>"));
    ASSERT_EQ(saveDialogs.size(), 1);
    // The proposal drops the angle brackets, which mark a document without a file, and adds the
    // extension.
    EXPECT_EQ(saveDialogs[0].ProposedName, QStringLiteral("Untitled2.htm"));
    saveAs = doc(QStringLiteral("saved.htm"));
    form->ExecuteCommand(7);
    EXPECT_EQ(entry->FileName, saveAs);
    EXPECT_EQ(form->UpperPC->tabText(form->TabIndex()), QStringLiteral("saved.htm"));
    EXPECT_FALSE(entry->Modified);
    EXPECT_TRUE(ReadFile(saveAs).startsWith("x"));

    // With a named document open, restoring is refused.
    prompts.clear();
    form->ExecuteCommand(16);
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_EQ(prompts[0].Text,
              QStringLiteral("Please close all documents in Orvane HTML before restoring a file from a backup."));
}

// Printer set-up chooses a PDF file; print asks about a selection and prints the
// whole text on No, the selection on Yes and nothing on Cancel.
TEST_F(FileCommands, PrinterSetupAndPrintWithOrWithoutTheSelection)
{
    const QString pdf = doc(QStringLiteral("out.pdf"));
    QPrinter &printer = SystemPrinter();
    // The printer is shared beyond this test, so its format and file name are kept here and put
    // back at the end.
    const QPrinter::OutputFormat format = printer.outputFormat();
    const QString outputName = printer.outputFileName();
    int setups = 0;
    form->OnPrinterSetup = [&](QPrinter &chosen) {
        ++setups;
        chosen.setOutputFormat(QPrinter::PdfFormat);
        chosen.setOutputFileName(pdf);
    };
    form->ExecuteCommand(9);
    EXPECT_EQ(setups, 1);

    TEditorEntry *entry = open(put(QStringLiteral("p.htm"), "first line\r\nsecond line\r\nthird line\r\n"));
    ASSERT_NE(entry, nullptr);
    TSyntaxEditor &editor = *entry->Memo;
    // Returns the text of the printed PDF and deletes the file, so that in the next round an
    // existing file can only be that round's own output.
    const auto printed = [&] {
        QProcess process;
        process.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
        EXPECT_TRUE(process.waitForFinished(60000));
        QFile::remove(pdf);
        return QString::fromUtf8(process.readAllStandardOutput());
    };
    struct Case {
        const char *name;
        bool select;
        std::deque<int> answers;
        int questions;
        QStringList shown;
        QStringList hidden;
    };
    const Case cases[] = {
        {"no selection: all, without asking", false, {}, 0,
         {QStringLiteral("first"), QStringLiteral("third")}, {}},
        {"No prints the whole document", true, {mrNo}, 1, {QStringLiteral("first"), QStringLiteral("third")}, {}},
        {"Yes prints the selection", true, {mrYes}, 1, {QStringLiteral("second")},
         {QStringLiteral("first"), QStringLiteral("third")}},
        {"Cancel prints nothing", true, {mrCancel}, 1, {}, {}},
    };
    for (const Case &c : cases) {
        // A line break counts as one character in the editor: "first line" takes 0 to 9 and the
        // break 10, so 11 is where the second line begins. Equal ends mean no selection.
        editor.SetSelection(c.select ? 11 : 0, c.select ? 15 : 0);
        prompts.clear();
        answers = c.answers;
        form->ExecuteCommand(10);
        // Stops the test on a wrong count, because prompts[0] is read next.
        ASSERT_EQ(prompts.size(), c.questions) << c.name;
        if (c.questions) {
            EXPECT_EQ(prompts[0].Text, QStringLiteral("Do you want to print the selected text only?")) << c.name;
        }
        if (c.shown.isEmpty()) {
            EXPECT_FALSE(QFile::exists(pdf)) << c.name;
            continue;
        }
        const QString text = printed();
        for (const QString &s : c.shown)
            EXPECT_TRUE(text.contains(s)) << c.name << " " << s.toStdString();
        for (const QString &s : c.hidden)
            EXPECT_FALSE(text.contains(s)) << c.name << " " << s.toStdString();
    }

    // Black and white follows the settings of the document's kind.
    form->Ini->WriteBool(QStringLiteral("Printing"), QStringLiteral("BandW"), false);
    // Without a selection the print command asks nothing, so the two runs that follow need no
    // answers.
    editor.SetSelection(0, 0);
    form->ExecuteCommand(10);
    EXPECT_FALSE(editor.MonoPrint);
    // The setting is read at each print, so writing it between two runs is enough to change
    // MonoPrint.
    form->Ini->WriteBool(QStringLiteral("Printing"), QStringLiteral("BandW"), true);
    form->ExecuteCommand(10);
    EXPECT_TRUE(editor.MonoPrint);
    QFile::remove(pdf);

    // A printer that cannot print says so, and nothing is left half done.
    printer.setOutputFileName(QString());
    prompts.clear();
    form->ExecuteCommand(10);
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_TRUE(prompts[0].Text.contains(QStringLiteral("No printer is installed")));
    EXPECT_EQ(prompts[0].Type, mtError);
    EXPECT_FALSE(editor.IsPrinting());

    printer.setOutputFormat(format);
    printer.setOutputFileName(outputName);
}

} // namespace

namespace {

// Ctrl+S by the superuser on a page of another user's: the page stays that
// user's, with its group and mode, and holds the saved text.
TEST_F(FileCommands, SavingAnotherUsersPageKeepsItsOwner)
{
    // Only root may give a file to another user, so the test stops here with its reason instead of
    // failing at chown.
    ASSERT_EQ(::geteuid(), uid_t(0)) << "the page belongs to another user: the test runs as root";
    const QString name = put(QStringLiteral("nobodys.htm"), "<p>old</p>\n");
    const QByteArray path = QFile::encodeName(name);
    ASSERT_EQ(::chown(path.constData(), 65534, 65534), 0);
    // Unlike the 0644 that a new file commonly gets, 0640 would show if saving put a new file in
    // place of the page without carrying its mode over.
    ASSERT_EQ(::chmod(path.constData(), 0640), 0);
    TEditorEntry *entry = open(name);
    ASSERT_NE(entry, nullptr);
    edit(*entry, u"<!-- root -->");
    // The key press has to reach the editor as a user's would, so the window must be active and
    // the editor must have the focus first.
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    entry->Memo->setFocus();
    QTest::keyClick(entry->Memo.data(), Qt::Key_S, Qt::ControlModifier);
    // The save need not be over when the key press returns, so the test waits for the document to
    // count as unchanged before it looks at the disk.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !entry->Modified; }, 20000));
    struct stat st {};
    ASSERT_EQ(::stat(path.constData(), &st), 0);
    EXPECT_EQ(st.st_uid, uid_t(65534));
    EXPECT_EQ(st.st_gid, gid_t(65534));
    // The mask removes the file type from st_mode: a regular file's 0100640 becomes 0640.
    EXPECT_EQ(st.st_mode & 07777, mode_t(0640));
    EXPECT_EQ(ReadFile(name), QByteArray("<!-- root --><p>old</p>\n"));
}

} // namespace
