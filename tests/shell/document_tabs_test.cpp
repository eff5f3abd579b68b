/*
 * Drives the main window through its numbered commands and checks tabs, editors, prompts and the
 * bytes on disk together. Command 1 makes a document, 3 closes it, 5 closes all, 6 saves, 7 saves
 * under a new name and 34 switches the line ends. The fixture scripts the dialogs: answers holds
 * the replies, saveAs the name a save dialog returns, and prompts collects what was asked. A
 * typical test writes a file, opens and edits it, runs a command and reads the file back. Loops
 * over cases share one window, so they close their tabs before the next case.
 */
#include "main_form_fixture.h"

#include "editor/text/undo_log.h"
#include "platform/ini_file.h"
#include "shell/common/bookmark_store.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QStackedWidget>
#include <QTabBar>

#include <cstdio>

using namespace orv;
using namespace orv::testing;

namespace {

using DocumentTabs = MainWindowFixture;

// A save must change nothing but the edit. The byte order mark stays in front of the typed X, CR
// LF stays CR LF, and \x81, which Windows-1252 leaves unassigned, comes back as the same byte.
TEST_F(DocumentTabs, OpenEditSaveAndReopenKeepsTheBytes)
{
    struct Case {
        const char *name;
        QByteArray bytes;
        bool unix;
        QByteArray afterEdit; // what the file holds once "X" is typed at the start and saved
    };
    const Case cases[] = {
        {"crlf.htm", "<p>one</p>\r\n<p>two</p>\r\n", false, "X<p>one</p>\r\n<p>two</p>\r\n"},
        {"lf.htm", "<p>one</p>\n<p>two</p>\n", true, "X<p>one</p>\n<p>two</p>\n"},
        {"bom.htm", "\xEF\xBB\xBF<p>caf\xC3\xA9</p>\r\n", false, "\xEF\xBB\xBFX<p>caf\xC3\xA9</p>\r\n"},
        {"ansi.htm", "<p>caf\xE9 \x81</p>\r\n", false, "X<p>caf\xE9 \x81</p>\r\n"},
        {"noend.js", "var a = 1;", true, "Xvar a = 1;"},
    };
    for (const Case &c : cases) {
        const QString name = put(QString::fromLatin1(c.name), c.bytes);
        TEditorEntry *entry = open(name);
        ASSERT_NE(entry, nullptr) << c.name;
        EXPECT_EQ(entry->UnixMode, c.unix) << c.name;
        EXPECT_FALSE(entry->Modified) << c.name;

        // An unedited save writes the file back byte for byte.
        form->ExecuteCommand(6);
        EXPECT_EQ(ReadFile(name), c.bytes) << c.name;

        edit(*entry, u"X");
        EXPECT_TRUE(entry->Modified) << c.name;
        form->ExecuteCommand(6);
        EXPECT_FALSE(entry->Modified) << c.name;
        EXPECT_EQ(ReadFile(name), c.afterEdit) << c.name;

        // Taken before the tab closes, because the entry goes with it.
        const QString text = entry->Memo->Core().Text();
        form->ExecuteCommand(3);
        EXPECT_EQ(FindOpenDocument(*form, name), -1) << c.name;
        TEditorEntry *again = open(name);
        ASSERT_NE(again, nullptr) << c.name;
        EXPECT_EQ(again->Memo->Core().Text(), text) << c.name;
        EXPECT_FALSE(again->Modified) << c.name;
    }
    EXPECT_TRUE(prompts.isEmpty());
}

// Yes writes and closes, No closes without writing, Cancel leaves the tab, the edit and the file
// as they were.
TEST_F(DocumentTabs, ClosingAChangedDocumentFollowsTheAnswer)
{
    struct Case {
        const char *name;
        int answer;
        bool tabStays;
        QByteArray onDisk;
    };
    const Case cases[] = {
        {"yes saves", mrYes, false, "edit:text"},
        {"no discards", mrNo, false, "text"},
        {"cancel keeps", mrCancel, true, "text"},
    };
    for (const Case &c : cases) {
        const QString name = put(QStringLiteral("close.htm"), "text");
        TEditorEntry *entry = open(name);
        ASSERT_NE(entry, nullptr);
        edit(*entry, u"edit:");
        prompts.clear();
        answers = {c.answer};
        form->ExecuteCommand(3);
        ASSERT_EQ(prompts.size(), 1) << c.name;
        EXPECT_EQ(prompts[0].Text, QStringLiteral("File \"%1\" has changed. Do you wish to save the changes?").arg(name));
        EXPECT_EQ(prompts[0].Buttons, mbYesNoCancel) << c.name;
        EXPECT_EQ(FindOpenDocument(*form, name) >= 0, c.tabStays) << c.name;
        EXPECT_EQ(ReadFile(name), c.onDisk) << c.name;
        if (c.tabStays) {
            EXPECT_TRUE(entry->Modified) << c.name;
            EXPECT_EQ(entry->Memo->Core().Text(), QStringLiteral("edit:text")) << c.name;
            // The kept document is closed as well, so the last check holds for each case.
            answers = {mrNo};
            form->ExecuteCommand(3);
        }
        // The last tab closed: a fresh untitled document takes its place.
        ASSERT_EQ(form->TabCount(), 1) << c.name;
        EXPECT_TRUE(IsUntitled(*form, form->CurrentEntry()->FileName)) << c.name;
    }
}

// A failed save has to stop whatever closing was under way. Otherwise the only copy of the edits
// would go with the tab: the file's folder no longer exists.
TEST_F(DocumentTabs, ADocumentWhoseSaveDidNotWriteStaysOpenWithItsEdits)
{
    // Each way of closing asks, the answer Yes tries to save, and the save fails.
    struct Case {
        const char *name;
        int command; // 0: the window is asked to close
        int answer;  // to the question whether to save
    };
    const Case cases[] = {{"close", 3, mrYes}, {"close all", 5, mrYes}, {"exit", 0, mrYes}, {"close all, yes to all", 5, mrYesToAll}};
    for (const Case &c : cases) {
        // A folder of its own for each case, since the case deletes it.
        QTemporaryDir gone;
        const QString name = gone.filePath(QStringLiteral("lost.htm"));
        WriteFile(name, "text");
        const QString other = put(QStringLiteral("other.htm"), "other");
        TEditorEntry *kept = open(name);
        ASSERT_NE(kept, nullptr);
        TEditorEntry *second = open(other);
        ASSERT_NE(second, nullptr);
        // With a second changed document, close all and exit can ask more than once, unless one
        // answer covers the rest; hence two answers below.
        edit(*second, u"2");
        edit(*kept, u"edit:");
        // The folder goes away under the open document: the write cannot succeed.
        ASSERT_TRUE(gone.remove());
        // Command 3 closes the selected document, so the one that cannot be saved has to be
        // selected.
        ActivateDocument(*form, name, false);
        prompts.clear();
        answers = {c.answer, c.answer};
        if (c.command)
            form->ExecuteCommand(c.command);
        else
            EXPECT_FALSE(form->close()) << c.name;
        // Looked up anew, since the other document may have closed and moved this one.
        const int index = FindOpenDocument(*form, name);
        ASSERT_GE(index, 0) << c.name;
        EXPECT_TRUE(form->TabEntry(index)->Modified) << c.name;
        EXPECT_EQ(form->TabEntry(index)->Memo->Core().Text(), QStringLiteral("edit:text")) << c.name;
        EXPECT_TRUE(form->isVisible()) << c.name;
        EXPECT_FALSE(form->AppClosing) << c.name;
        if (c.command == 5) {
            EXPECT_FALSE(form->CloseAllDone) << c.name;
        }
        // The failure was shown.
        bool shown = false;
        for (const TPrompt &p : prompts)
            shown = shown || p.Type == mtError;
        EXPECT_TRUE(shown) << c.name;

        // Clean up: discard everything.
        answers = {mrNoToAll, mrNoToAll};
        // From the last index down, so that a closed tab does not shift the ones still to come.
        for (int i = form->TabCount() - 1; i >= 0; --i)
            form->CloseTab(i, mrNoToAll, true, false, false);
    }
}

// The name leads to no file. The half-made tab must be taken back from both the document list and
// the tab bar, whose counts have to agree, and the editor shown before stays in front.
TEST_F(DocumentTabs, AFileThatFailsToLoadLeavesNoTabAndIsReported)
{
    const int before = form->TabCount();
    prompts.clear();
    EXPECT_EQ(form->CreateDocumentTab(doc(QStringLiteral("missing.htm")), QString(), 1, false, false), nullptr);
    EXPECT_EQ(form->TabCount(), before);
    EXPECT_EQ(form->UpperPC->count(), before);
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_EQ(prompts[0].Type, mtError);
    EXPECT_TRUE(prompts[0].Text.contains(QStringLiteral("missing.htm"))) << prompts[0].Text.toStdString();
    // The window still shows the document it showed.
    EXPECT_EQ(form->DocumentStack->currentWidget(), form->CurrentEditor());
}

// The close waits in the event queue and is handled in the middle of command 1. How many tabs
// remain is left open; what matters is that each one still has an entry.
TEST_F(DocumentTabs, AWindowClosedWhileATabIsMadeLeavesNothingDangling)
{
    // The new tab's update lock runs pending events, this close among them.
    answers = {mrNoToAll, mrNoToAll, mrNoToAll};
    QCoreApplication::postEvent(form.get(), new QCloseEvent);
    form->ExecuteCommand(1);
    for (int i = 0; i < form->TabCount(); ++i)
        EXPECT_NE(form->TabEntry(i), nullptr);
}

// Parser 6 marks a document whose scheme has not been chosen: the first two files of the batch
// hold it until their tab is shown, then get 1 for .htm and 4 for .js. The last file is not
// deferred and has 5 for .pl at once.
TEST_F(DocumentTabs, TheSelectedTabShowsItsEditorAndTheSchemeIsChosenWhenFirstShown)
{
    const QString a = put(QStringLiteral("a.htm"), "<b>a</b>");
    const QString b = put(QStringLiteral("b.js"), "var b;");
    const QString c = put(QStringLiteral("c.pl"), "print 1;");
    // A batch defers the scheme choice of every file but the last.
    form->OpenFile(a, false, true, false);
    form->OpenFile(b, false, true, false);
    form->OpenFile(c, false, false, false);
    ASSERT_EQ(tabNames(), QStringList({QStringLiteral("a.htm"), QStringLiteral("b.js"), QStringLiteral("c.pl")}));
    EXPECT_EQ(form->TabEntry(0)->Memo->ActiveParser(), 6);
    EXPECT_EQ(form->TabEntry(1)->Memo->ActiveParser(), 6);
    EXPECT_EQ(form->TabEntry(2)->Memo->ActiveParser(), 5);
    EXPECT_EQ(form->DocumentStack->currentWidget(), form->TabEntry(2)->Memo.data());

    // The user clicks the second tab.
    form->UpperPC->setCurrentIndex(1);
    EXPECT_EQ(form->TabTag(), 2);
    EXPECT_EQ(form->TabEntry(1)->Memo->ActiveParser(), 4);
    EXPECT_EQ(form->DocumentStack->currentWidget(), form->TabEntry(1)->Memo.data());
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Orvane HTML - ") + b);
    form->UpperPC->setCurrentIndex(0);
    EXPECT_EQ(form->TabEntry(0)->Memo->ActiveParser(), 1);

    // Closing a tab after the current one keeps the current document; closing the
    // current one shows the document that takes its index.
    form->CloseTab(2, mrYes, true, false, false);
    EXPECT_EQ(form->CurrentEntry()->FileName, a);
    form->CloseTab(0, mrYes, true, false, false);
    // b moves from index 1 to 0 when a closes, and takes over the view.
    EXPECT_EQ(form->CurrentEntry()->FileName, b);
    EXPECT_EQ(form->DocumentStack->currentWidget(), form->CurrentEditor());
    // A text without line ends is written with LF.
    EXPECT_EQ(form->StatusPanelText(2), QStringLiteral("Unix"));
}

// UndoAfterSave decides whether the undo steps outlive a save. Either way the file gets LF while
// the editor's text keeps CR, so the conversion must happen in the written copy alone.
TEST_F(DocumentTabs, UnixModeAndUndoAfterSave)
{
    struct Case {
        const char *name;
        bool undoAfterSave;
    };
    for (const Case &c : {Case{"undo kept", true}, Case{"undo emptied", false}}) {
        // Set before each case, since the window stays the same and the save goes by the current
        // value.
        form->Ini->WriteBool(QStringLiteral("General"), QStringLiteral("UndoAfterSave"), c.undoAfterSave);
        const QString name = put(QStringLiteral("unix.htm"), "a\nb\n");
        TEditorEntry *entry = open(name);
        ASSERT_NE(entry, nullptr);
        edit(*entry, u"x");
        form->ExecuteCommand(6);
        EXPECT_EQ(ReadFile(name), QByteArray("xa\nb\n")) << c.name;
        // The editor keeps CR inside and goes back to plain text for other exports.
        EXPECT_EQ(entry->Memo->Core().Text(), QStringLiteral("xa\rb\r")) << c.name;
        EXPECT_EQ(entry->Memo->SaveFormat(), sfTEXT) << c.name;
        EXPECT_EQ(entry->Memo->Core().CanUndo(), c.undoAfterSave) << c.name;
        form->CloseTab(form->TabIndex(), mrNoToAll, true, false, false);
    }
}

// No leaves file, edit and read-only state alone; Yes writes the text and makes the editor
// writable.
TEST_F(DocumentTabs, ARefusedReadOnlyQuestionWritesNothing)
{
    struct Case {
        const char *name;
        int answer;
        QByteArray onDisk;
    };
    const Case cases[] = {{"no keeps the file", mrNo, "text"}, {"yes writes", mrYes, "Xtext"}};
    for (const Case &c : cases) {
        const QString name = put(QStringLiteral("ro.htm"), "text");
        // Owner and group may read, nobody may write, so the editor opens read-only.
        QFile::setPermissions(name, QFileDevice::ReadOwner | QFileDevice::ReadGroup);
        TEditorEntry *entry = open(name);
        ASSERT_NE(entry, nullptr);
        EXPECT_TRUE(entry->Memo->ReadOnly) << c.name;
        edit(*entry, u"X");
        prompts.clear();
        answers = {c.answer};
        form->ExecuteCommand(6);
        ASSERT_GE(prompts.size(), 1) << c.name;
        EXPECT_EQ(prompts[0].Type, mtWarning) << c.name;
        EXPECT_EQ(ReadFile(name), c.onDisk) << c.name;
        EXPECT_EQ(entry->Modified, c.answer != mrYes) << c.name;
        EXPECT_EQ(entry->Memo->ReadOnly, c.answer != mrYes) << c.name;
        form->CloseTab(form->TabIndex(), mrNoToAll, true, false, false);
        // Gives the owner write access back, or the next case could not write the same file.
        QFile::setPermissions(name, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
}

// Someone replaced the document's file with a link to another file after it was
// opened: the save asks before it writes through the link. A link that was
// there when the file was opened, and a save under a new name, ask nothing.
TEST_F(DocumentTabs, ASaveWhereAnotherFileNowStandsAsksFirst)
{
    // Counts this one question by its full text, so other prompts a save may raise do not disturb
    // the result.
    const auto replacedQuestions = [this](const QString &name) {
        int n = 0;
        for (const TPrompt &p : prompts)
            n += p.Text == name + " has been replaced by another file since it was opened. Save anyway?";
        return n;
    };
    struct Case {
        const char *name;
        int answer;
        QByteArray other;
        bool modified;
    };
    const Case cases[] = {{"no leaves the other file alone", mrNo, "theirs", true},
                          {"yes writes through the link", mrYes, "Xmine", false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = put(QStringLiteral("swap.htm"), "mine");
        const QString other = put(QStringLiteral("other.htm"), "theirs");
        TEditorEntry *entry = open(name);
        ASSERT_NE(entry, nullptr);
        edit(*entry, u"X");
        // The name stays the same but now leads to other.htm. Writing through it would replace a
        // file the user never opened.
        ASSERT_TRUE(QFile::remove(name));
        ASSERT_TRUE(QFile::link(other, name));
        prompts.clear();
        answers = {c.answer};
        form->ExecuteCommand(6);
        EXPECT_EQ(replacedQuestions(name), 1);
        // With Yes the bytes land in the link's target: "X" typed before "mine" gives "Xmine", and
        // the later Y gives "YXmine".
        EXPECT_EQ(ReadFile(other), c.other);
        EXPECT_EQ(entry->Modified, c.modified);
        if (c.answer == mrYes) {
            // The file written is the one remembered now: the next save asks nothing.
            edit(*entry, u"Y");
            prompts.clear();
            form->ExecuteCommand(6);
            EXPECT_EQ(replacedQuestions(name), 0);
            EXPECT_EQ(ReadFile(other), QByteArray("YXmine"));
        }
        form->CloseTab(form->TabIndex(), mrNoToAll, true, false, false);
        QFile::remove(name);
        QFile::remove(other);
    }

    // Replaced by another plain file (a rename over it) asks too.
    const QString name = put(QStringLiteral("renamed.htm"), "mine");
    TEditorEntry *entry = open(name);
    ASSERT_NE(entry, nullptr);
    edit(*entry, u"X");
    const QString replacement = put(QStringLiteral("replacement.htm"), "new");
    // The C call replaces an existing target, which QFile::rename refuses to do.
    ASSERT_EQ(::rename(QFile::encodeName(replacement).constData(), QFile::encodeName(name).constData()), 0);
    prompts.clear();
    answers = {mrNo};
    form->ExecuteCommand(6);
    EXPECT_EQ(replacedQuestions(name), 1);
    // The newcomer's text stands, and the edit lives on in the editor, where the save under
    // another name below picks it up.
    EXPECT_EQ(ReadFile(name), QByteArray("new"));

    // Save As to another name that exists asks nothing of the sort.
    const QString target = put(QStringLiteral("target.htm"), "old");
    saveAs = target;
    prompts.clear();
    answers = {mrYes, mrYes};
    // The target exists but was never this document's file, so there is nothing it could have been
    // swapped for.
    form->ExecuteCommand(7);
    EXPECT_EQ(replacedQuestions(target), 0);
    EXPECT_EQ(ReadFile(target), QByteArray("Xmine"));
    form->CloseTab(form->TabIndex(), mrNoToAll, true, false, false);

    // A link that was there at opening is followed, as always.
    const QString real = put(QStringLiteral("real.htm"), "real");
    const QString link = doc(QStringLiteral("link.htm"));
    ASSERT_TRUE(QFile::link(real, link));
    entry = open(link);
    ASSERT_NE(entry, nullptr);
    edit(*entry, u"X");
    prompts.clear();
    form->ExecuteCommand(6);
    EXPECT_EQ(replacedQuestions(link), 0);
    EXPECT_EQ(ReadFile(real), QByteArray("Xreal"));
    // The save went through the link; had it replaced the link by a new file, real.htm would be
    // out of date.
    EXPECT_TRUE(QFileInfo(link).isSymLink());
}

TEST_F(DocumentTabs, BookmarksAndTheCaretComeBackWithTheDocumentAndFromItsTemplate)
{
    const QString name = put(QStringLiteral("marks.htm"), "one\r\ntwo\r\nthree\r\nfour\r\n");
    TEditorEntry *entry = open(name);
    ASSERT_NE(entry, nullptr);
    entry->Memo->SetBookmark(3, 2, 1);
    entry->Memo->SetCaretPos(QPoint(3, 4));
    form->ExecuteCommand(6);
    form->ExecuteCommand(3);

    TEditorEntry *again = open(name);
    ASSERT_NE(again, nullptr);
    int line = 0, column = 0;
    ASSERT_TRUE(again->Memo->GetBookmark(3, line, column));
    EXPECT_EQ(line, 2);
    QPoint caret;
    again->Memo->GetCaretPos(caret);
    EXPECT_EQ(caret, QPoint(3, 4));

    // A document made from a template starts with the template's marks.
    const TBookmarkStore store{configDir(), true};
    const QString number = store.NumberOf(name);
    // Without a stored entry for the template, the checks below would have nothing to copy from.
    ASSERT_FALSE(number.isEmpty());
    form->Ini->WriteString(QStringLiteral("Templates"), QStringLiteral("0"), name);
    form->ExecuteCommand(1);
    ASSERT_TRUE(IsUntitled(*form, form->CurrentEntry()->FileName));
    // Reset, because the 2 from the first part would otherwise pass for a found mark.
    line = 0;
    EXPECT_TRUE(form->CurrentEditor()->GetBookmark(3, line, column));
    EXPECT_EQ(line, 2);
    // Setting marks is not an edit.
    EXPECT_FALSE(form->CurrentEntry()->Modified);
}

// Opening fixes the form of line end that saves use, the most frequent one in the file. In
// mostly-lfcr.htm two LF CR outweigh one LF, so even an unedited save turns the last LF into LF
// CR.
TEST_F(DocumentTabs, TheSaveKeepsTheLineEndsTheFileHadUntilTheModeIsSwitched)
{
    struct Case {
        const char *name;
        QByteArray bytes;
        const char *panel;    // status panel 2 once opened
        QByteArray unedited;  // saved without an edit
        QByteArray withLine;  // "x" and a new line typed at the start
        QByteArray switched;  // after command 34
        QByteArray switchedBack;
    };
    const Case cases[] = {
        {"lf.htm", "a\nb\n", "Unix", "a\nb\n", "x\na\nb\n", "x\r\na\r\nb\r\n", "x\na\nb\n"},
        {"crlf.htm", "a\r\nb\r\n", "Ansi", "a\r\nb\r\n", "x\r\na\r\nb\r\n", "x\na\nb\n", "x\r\na\r\nb\r\n"},
        {"cr.htm", "a\rb\r", "Ansi", "a\rb\r", "x\ra\rb\r", "x\na\nb\n", "x\r\na\r\nb\r\n"},
        // An LF file with one stray CR in its first line stays LF.
        {"stray.htm", "a\rb\nc\nd\n", "Unix", "a\nb\nc\nd\n", "x\na\nb\nc\nd\n", "x\r\na\r\nb\r\nc\r\nd\r\n",
         "x\na\nb\nc\nd\n"},
        // A CR LF file whose first line ends in LF stays CR LF.
        {"first-lf.htm", "a\nb\r\nc\r\n", "Ansi", "a\r\nb\r\nc\r\n", "x\r\na\r\nb\r\nc\r\n", "x\na\nb\nc\n",
         "x\r\na\r\nb\r\nc\r\n"},
        // LF CR alone is a form of its own, also when it is the most frequent of several.
        {"lfcr.htm", "a\n\rb\n\r", "Ansi", "a\n\rb\n\r", "x\n\ra\n\rb\n\r", "x\na\nb\n", "x\r\na\r\nb\r\n"},
        {"mostly-lfcr.htm", "a\n\rb\n\rc\n", "Ansi", "a\n\rb\n\rc\n\r", "x\n\ra\n\rb\n\rc\n\r", "x\na\nb\nc\n",
         "x\r\na\r\nb\r\nc\r\n"},
        // Nothing to follow: LF.
        {"empty.htm", "", "Unix", "", "x\n", "x\r\n", "x\n"},
        {"one-line.htm", "a", "Unix", "a", "x\na", "x\r\na", "x\na"},
    };
    for (const Case &c : cases) {
        const QString name = put(QString::fromLatin1(c.name), c.bytes);
        TEditorEntry *entry = open(name);
        ASSERT_NE(entry, nullptr) << c.name;
        EXPECT_EQ(form->StatusPanelText(2), QString::fromLatin1(c.panel)) << c.name;
        form->ExecuteCommand(6);
        EXPECT_EQ(ReadFile(name), c.unedited) << c.name;
        // A line end is CR inside the editor whatever the file has; the save turns it into the
        // file's form.
        edit(*entry, u"x\r");
        form->ExecuteCommand(6);
        EXPECT_EQ(ReadFile(name), c.withLine) << c.name;

        // Command 34 switches between LF and CR LF. A file of CR or LF CR goes to LF first, and
        // switching back gives CR LF: its own form is lost with the first switch.
        form->ExecuteCommand(34);
        EXPECT_TRUE(entry->Modified) << c.name;
        EXPECT_NE(form->StatusPanelText(2), QString::fromLatin1(c.panel)) << c.name;
        form->ExecuteCommand(6);
        EXPECT_EQ(ReadFile(name), c.switched) << c.name;
        form->ExecuteCommand(34);
        form->ExecuteCommand(6);
        EXPECT_EQ(ReadFile(name), c.switchedBack) << c.name;
        form->CloseTab(form->TabIndex(), mrNoToAll, true, false, false);
    }

    // A new document without a template writes LF too.
    form->Ini->WriteString(QStringLiteral("Templates"), QStringLiteral("0"), doc(QStringLiteral("missing.htm")));
    // The template set above does not exist, so the new document starts empty.
    form->ExecuteCommand(1);
    TEditorEntry *fresh = form->CurrentEntry();
    ASSERT_TRUE(IsUntitled(*form, fresh->FileName));
    EXPECT_EQ(form->StatusPanelText(2), QStringLiteral("Unix"));
    edit(*fresh, u"a\rb\r");
    saveAs = doc(QStringLiteral("fresh.htm"));
    // An untitled document has no name to save under, so command 6 goes through the save dialog
    // and takes saveAs.
    form->ExecuteCommand(6);
    EXPECT_EQ(ReadFile(saveAs), QByteArray("a\nb\n"));
    EXPECT_TRUE(prompts.isEmpty());
}

// Bookmarks are a side matter of the save: a name full of ini syntax must not break their store,
// and a store that fails must not hold up the document or bother the user.
TEST_F(DocumentTabs, TheBookmarkStoreNeverStandsInTheWayOfTheSave)
{
    // A name the index file's syntax would take apart.
    const QString odd = put(QStringLiteral("a=b;[c].htm"), "one\ntwo\n");
    TEditorEntry *entry = open(odd);
    ASSERT_NE(entry, nullptr);
    entry->Memo->SetBookmark(2, 2, 1);
    edit(*entry, u"x");
    form->ExecuteCommand(6);
    EXPECT_EQ(ReadFile(odd), QByteArray("xone\ntwo\n"));
    EXPECT_FALSE(entry->Modified);
    form->ExecuteCommand(3);
    TEditorEntry *again = open(odd);
    ASSERT_NE(again, nullptr);
    int line = 0, column = 0;
    EXPECT_TRUE(again->Memo->GetBookmark(2, line, column));
    EXPECT_EQ(line, 2);

    // A store that cannot be written: the document is written all the same, and nothing is said.
    const QString folder = configDir() + QStringLiteral("bookmark");
    ASSERT_TRUE(QDir(folder).removeRecursively());
    // A plain file with the folder's name keeps the store from making its folder again.
    WriteFile(folder, "in the way");
    const QString plain = put(QStringLiteral("plain.htm"), "text");
    TEditorEntry *second = open(plain);
    ASSERT_NE(second, nullptr);
    edit(*second, u"x");
    prompts.clear();
    form->ExecuteCommand(6);
    EXPECT_EQ(ReadFile(plain), QByteArray("xtext"));
    EXPECT_FALSE(second->Modified);
    EXPECT_TRUE(prompts.isEmpty());
    EXPECT_TRUE(errors.isEmpty());
}

// The filter is picked by the name's own ending and not by DefaultExt: tutor.pl selects the Perl
// filter although the default is htm. An ending no filter lists, as in notes.xyz, falls to All
// files; a name without an ending gets the first filter.
TEST(SaveDialog, ProposesTheDocumentsOwnNameWithItsOwnExtension)
{
    QTemporaryDir dir;
    const QStringList filters = {QStringLiteral("HTML files (*.htm *.html)"), QStringLiteral("Perl scripts (*.pl *.cgi)"),
                                 QStringLiteral("All files (*.*)")};
    struct Case {
        const char *name;
        int filter;
    };
    const Case cases[] = {{"edit1.html", 0}, {"tutor.pl", 1}, {"page.htm", 0}, {"notes.xyz", 2}, {"README", 0}};
    for (const Case &c : cases) {
        QFileDialog dialog;
        TSaveDialogSetup setup;
        setup.DefaultExt = QStringLiteral("htm");
        setup.InitialFolder = dir.path();
        setup.ProposedName = QString::fromLatin1(c.name);
        PrepareSaveDialog(dialog, setup, filters);
        dialog.show();
        // The object name is the one Qt gives the name field of its own file dialog, so the check
        // reads what the user would see.
        auto *edit = dialog.findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(edit->text(), QString::fromLatin1(c.name));
        EXPECT_EQ(dialog.selectedNameFilter(), filters[c.filter]) << c.name;
        EXPECT_EQ(QDir(dialog.directory()).absolutePath(), QDir(dir.path()).absolutePath()) << c.name;
        dialog.reject();
    }
}

} // namespace
