/*
 * Tests the routines that open, find, select, save and re-check documents, run against a fake host
 * instead of the main window. The host keeps real files in its own folder and records what the
 * routines ask of it: operations in Log, messages in Status and Dialogs, beeps and tab state. A
 * test scripts the user beforehand through Answers, SaveDialogAnswer and Saving, calls the
 * routine, and then reads those records and the files. Many tests loop over a table of cases with
 * a new host for each, so that records of one case do not reach the next.
 */
#include "shell/common/document_routines.h"

#include "fake_document_host.h"
#include "shell/common/named_marks.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace orv;
using namespace orv::testing;

// GoogleTest finds this through QString's own namespace, the global one, and then prints readable
// text in a failure.
static void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace {

// A file that cannot be opened gives the same empty array as an empty one, so compare only with
// content that is not empty.
QByteArray readAll(const QString &name)
{
    QFile f(name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool logHas(const TFakeDocumentHost &host, const QString &entry)
{
    return host.Log.contains(entry);
}

} // namespace

// The name must begin with "<Untitled" in that letter case. The closing bracket and a number are
// not needed, but one letter less, or a folder in front, makes it an ordinary name.
TEST(DocumentRoutines, IsUntitledByPrefixAndLength)
{
    TFakeDocumentHost host;
    struct Case {
        const char *name;
        bool untitled;
    } cases[] = {
        {"<Untitled1>", true}, {"<Untitled", true}, {"<Untitle", false}, {"<untitled1>", false},
        {"/site/<Untitled1>", false}, {"", false}, {"/site/a.htm", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(IsUntitled(host, c.name), c.untitled) << c.name;
}

// Names are matched by the file they lead to: a path through "sub/.." and a symbolic link both
// find tab 0 and set differ, since the spelling is not the tab's. The name that equals the tab's
// leaves differ false, and so does each name that finds nothing.
TEST(DocumentRoutines, FindOpenDocumentBySameFile)
{
    TFakeDocumentHost host;
    ASSERT_TRUE(QDir(host.FDir.path()).mkdir("sub"));
    const QString a = host.Put("a.htm", "a\n");
    host.Put("A.htm", "other\n");
    ASSERT_TRUE(QFile::link(a, host.File("link.htm")));
    host.AddUntitled();
    ASSERT_TRUE(OpenFile(host, a, false, false, false));
    ASSERT_EQ(host.TabCount(), 1); // the empty untitled tab made way

    struct Case {
        QString name;
        int index;
        bool differ;
    } cases[] = {
        {a, 0, false},
        {host.File("sub/../a.htm"), 0, true},
        {host.File("link.htm"), 0, true},
        {host.File("A.htm"), -1, false}, // another file, whatever the letter case
        {host.File("gone.htm"), -1, false},
        {"<Untitled1>", -1, false},
    };
    for (const Case &c : cases) {
        // Preset to the wrong value, so a call that leaves it unwritten fails the check.
        bool differ = !c.differ;
        EXPECT_EQ(FindOpenDocument(host, c.name, &differ), c.index) << c.name.toStdString();
        EXPECT_EQ(differ, c.differ) << c.name.toStdString();
    }
    TEditorEntry &untitled = host.AddUntitled();
    EXPECT_EQ(FindOpenDocument(host, untitled.FileName), 1);
}

// The ending of the name decides: text kinds get a tab, a picture goes to the preview, and an
// unknown kind is turned down with a message. In these cases the result is true just where a tab
// was made.
TEST(DocumentRoutines, OpenFileByKindOfFile)
{
    struct Case {
        const char *name;
        bool result;
        int tabs;
        const char *logged;   // a host operation that must have run
        const char *message;  // the start of a status or box text; empty for none
    } cases[] = {
        {"page.htm", true, 1, "create page.htm type 1", ""},
        {"style.css", true, 1, "create style.css type 1", ""}, // no outside style editor: a tab
        {"run.pl", true, 1, "create run.pl type 5", ""},
        {"README", true, 1, "create README type 1", ""},
        {"photo.jpg", false, 0, "preview photo.jpg", ""},
        {"data.bin", false, 0, "", "data.bin: Unsupported file extension."},
        {"gone.htm", false, 0, "", "\""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TFakeDocumentHost host;
        const QString name = std::string(c.name) == "gone.htm" ? host.File(c.name) : host.Put(c.name, "text\n");
        EXPECT_EQ(OpenFile(host, name, false, false, false), c.result);
        EXPECT_EQ(host.TabCount(), c.tabs);
        EXPECT_FALSE(host.IgnoreTextChanges);
        if (*c.logged) {
            EXPECT_TRUE(logHas(host, c.logged)) << host.Log.join(", ").toStdString();
        }
        // Joined so that one check covers both channels: the message must appear once, in the
        // status line or in a box, not in both.
        const QStringList shown = host.Status + host.Dialogs;
        if (*c.message) {
            ASSERT_EQ(shown.size(), 1);
            EXPECT_TRUE(shown[0].startsWith(c.message)) << shown[0].toStdString();
        } else {
            EXPECT_TRUE(shown.isEmpty()) << shown.join(" | ").toStdString();
        }
        if (c.tabs) {
            EXPECT_TRUE(host.IgnoredDuringLoad);
            EXPECT_EQ(host.TabIndex(), 0);
            EXPECT_TRUE(logHas(host, "editor change"));
        }
    }
    TFakeDocumentHost host;
    const QString missing = host.File("gone.htm");
    EXPECT_FALSE(OpenFile(host, missing, false, false, false));
    EXPECT_EQ(host.Status, QStringList{"\"" + missing + "\" not found"});
    EXPECT_EQ(host.Beeps, 1);

    // A pipe or a folder handed over is there, but cannot be read; nothing previews or opens.
    const QString pipe = host.File("pipe.jpg"), folder = host.File("folder.htm");
    // The name ends in .jpg, which would go to the preview if only the ending counted. Opening a
    // pipe for reading can block until a writer comes, so the kind of file has to be tested before
    // it is opened.
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    ASSERT_TRUE(QDir().mkpath(folder));
    for (const QString &name : {pipe, folder}) {
        host.Status.clear();
        host.Log.clear();
        EXPECT_FALSE(OpenFile(host, name, false, false, false));
        EXPECT_EQ(host.Status, QStringList{"\"" + name + "\" is not a file that can be read."});
        EXPECT_FALSE(host.Log.join(", ").contains(QStringLiteral("preview"))) << host.Log.join(", ").toStdString();
    }
}

// An untitled tab makes way for the opened file only if it is the sole tab, is unmodified, and the
// file is not opened in the background. With two tabs nothing is closed, so the count goes from 2
// to 3.
TEST(DocumentRoutines, OpenReplacesOnlyAnEmptyUntouchedUntitledTab)
{
    struct Case {
        const char *what;
        bool modify, secondTab, background;
        int tabsAfter;
    } cases[] = {
        {"empty untitled", false, false, false, 1},
        {"modified untitled", true, false, false, 2},
        {"two tabs", false, true, false, 3},
        {"background open", false, false, true, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TFakeDocumentHost host;
        TEditorEntry &untitled = host.AddUntitled();
        if (c.modify)
            untitled.Memo->Core().InsertText(u"typed");
        if (c.secondTab)
            host.AddUntitled();
        EXPECT_TRUE(OpenFile(host, host.Put("b.htm", "b\n"), false, false, c.background));
        EXPECT_EQ(host.TabCount(), c.tabsAfter);
        EXPECT_EQ(logHas(host, "close 0 preset 0"), c.tabsAfter == 1);
        EXPECT_EQ(host.TabEntry(host.TabIndex())->FileName.endsWith("b.htm"), !c.background);
    }
}

// Read-only comes from the caller's request or from the file's missing write permission, and
// either one makes the tabs repaint.
TEST(DocumentRoutines, OpenReadOnlyByAskOrByFileMode)
{
    TFakeDocumentHost host;
    const QString plain = host.Put("plain.htm", "x\n");
    const QString locked = host.Put("locked.htm", "x\n");
    ASSERT_TRUE(QFile::setPermissions(locked, QFile::ReadOwner | QFile::ReadGroup));
    struct Case {
        QString name;
        bool ask, readOnly;
    } cases[] = {{plain, false, false}, {plain + "", true, true}, {locked, false, true}};
    for (const Case &c : cases) {
        TFakeDocumentHost h;
        ASSERT_TRUE(OpenFile(h, c.name, c.ask, false, false));
        EXPECT_EQ(h.Current().Memo->ReadOnly, c.readOnly) << c.name.toStdString() << c.ask;
        EXPECT_EQ(logHas(h, "repaint tabs"), c.readOnly);
    }
}

// The hidden copy of the old text that a save killed half-way leaves beside a
// file is named when the file opens, once a run; look-alike names are not.
TEST(DocumentRoutines, OpenNamesACopyACutSaveLeftOnce)
{
    TFakeDocumentHost host;
    const QString page = host.Put("cut [1].htm", "new\n");
    const QString copy = host.Put(".cut [1].htm.old-Ab3xYz", "old\n");
    // Five characters after "old-" where the real copy has six; the next name has six but belongs
    // to another file.
    host.Put(".cut [1].htm.old-short", "x");
    host.Put(".other.htm.old-Ab3xYz", "x");
    // The second host is new, yet nothing is shown again: what has been reported is remembered for
    // the whole process, not per host.
    for (int run = 0; run < 2; ++run) {
        TFakeDocumentHost h;
        ASSERT_TRUE(OpenFile(h, page, false, false, false));
        const QStringList expected =
            run == 0 ? QStringList{QStringLiteral("An earlier save of \"%1\" was cut short. The text the file had "
                                                  "before it is kept in \"%2\".")
                                       .arg(page, copy)}
                     : QStringList();
        EXPECT_EQ(h.Dialogs, expected) << run;
    }
    EXPECT_EQ(readAll(copy), QByteArray("old\n"));
}

// Opening the same file through another path does not add a tab: the existing one is selected, and
// the user chooses the name it keeps. With Yes the entry takes the new spelling, with No it stays
// as it was, and the call succeeds either way.
TEST(DocumentRoutines, OpenUnderAnotherSpellingOffersTheNewName)
{
    for (int answer : {mrYes, mrNo}) {
        TFakeDocumentHost host;
        ASSERT_TRUE(QDir(host.FDir.path()).mkdir("sub"));
        const QString a = host.Put("a.htm", "a\n");
        ASSERT_TRUE(OpenFile(host, a, false, false, false));
        host.AddUntitled(); // another tab is selected now
        const QString other = host.File("sub/../a.htm");
        host.Answers = {answer};
        EXPECT_TRUE(OpenFile(host, other, false, false, false));
        EXPECT_EQ(host.TabCount(), 2);
        EXPECT_EQ(host.TabIndex(), 0);
        EXPECT_EQ(host.TabTag(), 1);
        ASSERT_EQ(host.Dialogs.size(), 1);
        EXPECT_EQ(host.Dialogs[0], "The file \"" + other + "\" is currently open under the name \"" + a
                                       + "\". Should Orvane HTML internally use \"" + other
                                       + "\" as the filename for this file?");
        EXPECT_EQ(host.TabEntry(0)->FileName, answer == mrYes ? other : a);
    }
}

TEST(DocumentRoutines, OpenRestoresMarksOfKindsTwoToFiveOnly)
{
    TFakeDocumentHost host;
    const QString a = host.Put("a.htm", "one\ntwo\nthree\n");
    for (int kind = 2; kind <= 6; ++kind)
        host.Lists.AddMarker(QStringLiteral("%1~%2(%1): message").arg(kind).arg(a), kind);
    host.Lists.AddMarker("2~" + a + "l(3): another file", 2);
    ASSERT_TRUE(OpenFile(host, a, false, false, false));
    TNamedMarks &marks = NamedMarks(*host.Current().Memo);
    EXPECT_EQ(marks.GetBookmarkNames(), (QStringList{"2linemark2", "3linemark3", "4linemark4", "5linemark5"}));
    EXPECT_EQ(marks.FindNamedBookmark("3linemark3"), 8);
}

// The last argument says whether a file that has no tab may be opened. The result tells whether
// the document is now the selected tab, so c.htm, which exists but is not open, gives false first
// and true once opening is allowed.
TEST(DocumentRoutines, ActivateDocument)
{
    TFakeDocumentHost host;
    const QString a = host.Put("a.htm", "a\n");
    const QString b = host.Put("b.htm", "b\n");
    const QString picture = host.Put("p.png", "not really");
    ASSERT_TRUE(OpenFile(host, a, false, false, false));
    ASSERT_TRUE(OpenFile(host, b, false, false, false));
    ASSERT_EQ(host.TabIndex(), 1);

    EXPECT_TRUE(ActivateDocument(host, b, false));
    EXPECT_TRUE(ActivateDocument(host, a, false));
    EXPECT_EQ(host.TabIndex(), 0);
    EXPECT_EQ(host.TabTag(), 1);
    EXPECT_TRUE(logHas(host, "tab change"));

    EXPECT_FALSE(ActivateDocument(host, host.Put("c.htm", "c\n"), false));
    EXPECT_TRUE(ActivateDocument(host, host.File("c.htm"), true));
    EXPECT_EQ(host.TabEntry(host.TabIndex())->FileName, host.File("c.htm"));
    // A picture goes to the preview: no tab holds it, so it is not selected.
    EXPECT_FALSE(ActivateDocument(host, picture, true));
    EXPECT_TRUE(logHas(host, "preview p.png"));

    EXPECT_FALSE(ActivateDocument(host, host.File("gone.htm"), true));
    EXPECT_EQ(host.Status, QStringList{"File \"" + host.File("gone.htm") + "\" not found"});
    EXPECT_EQ(host.Beeps, 1);
}

// mrYes stands for a finished write alone: a cancelled dialog, a declined read-only question and a
// failed write all give mrCancel. In those cases the entry must keep its old name and stay
// modified, so that no edit is taken for saved.
TEST(DocumentRoutines, SaveDocumentReturnsSixOnlyWhenWritten)
{
    struct Case {
        const char *what;
        bool untitled, force;
        QString dialogAnswer; // relative to the folder; empty: cancelled
        SaveBehaviour saving;
        int result;
        bool nameChanged;
        bool errorShown;
    } cases[] = {
        {"named, written", false, false, "", SaveBehaviour::Write, mrYes, false, false},
        {"named, read-only question declined", false, false, "", SaveBehaviour::Refuse, mrCancel, false, false},
        {"named, write failed", false, false, "", SaveBehaviour::Throw, mrCancel, false, true},
        {"save as, written", false, true, "new.htm", SaveBehaviour::Write, mrYes, true, false},
        {"save as, cancelled", false, true, "", SaveBehaviour::Write, mrCancel, false, false},
        {"untitled, written", true, false, "new.js", SaveBehaviour::Write, mrYes, true, false},
        {"untitled, declined", true, false, "new.htm", SaveBehaviour::Refuse, mrCancel, false, false},
        {"untitled, failed", true, false, "new.htm", SaveBehaviour::Throw, mrCancel, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TFakeDocumentHost host;
        TEditorEntry *entry = nullptr;
        if (c.untitled) {
            entry = &host.AddUntitled(host.FDir.path());
        } else {
            ASSERT_TRUE(OpenFile(host, host.Put("old.htm", "old\n"), false, false, false));
            entry = &host.Current();
        }
        // The text goes in at the start, which is why the written file is later expected to begin
        // with "changed ".
        entry->Memo->Core().InsertText(u"changed ");
        entry->Modified = true;
        const QString before = entry->FileName;
        host.SaveDialogAnswer = c.dialogAnswer.isEmpty() ? QString() : host.File(c.dialogAnswer);
        host.Saving = c.saving;

        EXPECT_EQ(SaveDocument(host, *entry, c.force), c.result);
        EXPECT_EQ(entry->FileName, c.nameChanged ? host.File(c.dialogAnswer) : before);
        EXPECT_EQ(host.Captions[0], QFileInfo(entry->FileName).fileName());
        EXPECT_EQ(entry->Modified, c.result != mrYes);
        EXPECT_EQ(host.Dialogs, c.errorShown ? QStringList{"No space left on device"} : QStringList{});
        if (c.result == mrYes) {
            EXPECT_TRUE(readAll(entry->FileName).startsWith("changed "));
        }
        if (c.nameChanged) {
            // A new name can change the kind of document, so the parser is chosen again: 4 for
            // .js, 1 for .htm.
            EXPECT_EQ(entry->Memo->ActiveParser(), c.dialogAnswer.endsWith(".js") ? 4 : 1);
        }
    }
}

TEST(DocumentRoutines, SaveDialogProposesANameInTheRightFolder)
{
    TFakeDocumentHost host;
    host.AddUntitled("/tmp/a");
    TEditorEntry &second = host.AddUntitled("/srv/site");
    SaveDocument(host, second, false);
    EXPECT_EQ(host.LastSaveDialog.ProposedName, "Untitled2.htm");
    EXPECT_EQ(host.LastSaveDialog.InitialFolder, "/srv/site");
    EXPECT_EQ(host.LastSaveDialog.DefaultExt, "htm");

    ASSERT_TRUE(OpenFile(host, host.Put("page.shtml", "x\n"), false, false, false));
    host.AddUntitled(); // the named document's tab is not selected
    // Written after the first save, so the second one shows that extension and filters are read
    // anew and not kept from before.
    QFile ini(host.FDir.filePath("ORVHTML.ini"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[General]\nDefExt=html\n[Filters]\nnum=1\n1=*.htm\n[FiltersDesc]\n1=Pages\n");
    ini.close();
    TEditorEntry &named = *host.TabEntry(2);
    SaveDocument(host, named, true);
    EXPECT_EQ(host.TabIndex(), 2); // its tab was brought up first
    EXPECT_EQ(host.LastSaveDialog.ProposedName, "page.shtml");
    EXPECT_EQ(host.LastSaveDialog.InitialFolder, host.FDir.path());
    EXPECT_EQ(host.LastSaveDialog.DefaultExt, "html");
    EXPECT_EQ(host.LastSaveDialog.Filter, "Pages (*.htm)|*.htm");
}

// The reload question appears when the file's time differs from the one remembered at opening. No
// must be remembered too: a second check of the same change asks nothing.
TEST(DocumentRoutines, ChangedOnDiskIsOfferedOnce)
{
    for (int answer : {mrYes, mrNo}) {
        TFakeDocumentHost host;
        const QString a = host.Put("a.htm", "a\n");
        ASSERT_TRUE(OpenFile(host, a, false, false, false));
        CheckFileChanged(host);
        EXPECT_TRUE(host.Dialogs.isEmpty());

        QFile f(a);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        // Five seconds ahead, so that the change shows without a wait even where file times are
        // coarse.
        ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTime().addSecs(5), QFileDevice::FileModificationTime));
        f.close();
        host.Answers = {answer};
        CheckFileChanged(host);
        ASSERT_EQ(host.Dialogs.size(), 1);
        EXPECT_EQ(host.Dialogs[0],
                  "This file has changed on disk. Do you want to reload this file? (Changes will be lost!)");
        EXPECT_EQ(logHas(host, "command 17"), answer == mrYes);
        if (answer == mrNo) {
            CheckFileChanged(host);
            EXPECT_EQ(host.Dialogs.size(), 1);
        }
        // Untitled and deleted files are never reported.
        host.AddUntitled();
        CheckFileChanged(host);
        ActivateDocument(host, a, false);
        ASSERT_TRUE(QFile::remove(a));
        CheckFileChanged(host);
        EXPECT_EQ(host.Dialogs.size(), 1);
    }
}

// An untitled document has no file yet, so its name is made up as noname.htm in its virtual
// folder. CheckSavedFirst returns true when it had to stop the caller with the message, false for
// a document with a real name.
TEST(DocumentRoutines, ActiveFileNameAndSavedFirst)
{
    TFakeDocumentHost host;
    EXPECT_EQ(GetActiveFileName(host), "");
    host.AddUntitled("/srv/site");
    EXPECT_EQ(GetActiveFileName(host), "/srv/site/noname.htm");
    EXPECT_TRUE(CheckSavedFirst(host, "<Untitled1>", "validation."));
    EXPECT_EQ(host.Dialogs,
              QStringList{"The file \"<Untitled1>\" is a new, unsaved file. Please save it before validation."});
    const QString a = host.Put("a.htm", "a\n");
    EXPECT_FALSE(CheckSavedFirst(host, a, "checking links."));
    ASSERT_TRUE(OpenFile(host, a, false, false, false));
    EXPECT_EQ(GetActiveFileName(host), a);
    EXPECT_EQ(GetLongFileName(a), a);
}

// The form that occurs most often wins. "a\rb\nc\nd\n" has one CR against three LF and counts as
// LF; "a\rb\rc\r\n" has two CR against one CR LF and counts as CR. A text without line ends is LF.
// At most one of the three flags is set in a case, and CR LF is the state with none set.
TEST(DocumentRoutines, TheRecordTakesTheLineEndsTheLoaderFound)
{
    TFakeDocumentHost host;
    const QByteArray farther(200000, 'y');
    struct Case {
        const char *what;
        QByteArray bytes;
        bool unix, keepsCr, keepsLfCr = false;
    } cases[] = {
        {"lf", "a\nb\n", true, false},
        {"crlf", "a\r\nb\r\n", false, false},
        {"cr alone", "a\rb\r", false, true},
        {"lf cr alone", "a\n\rb\n\r", false, false, true},
        {"no line end", "abc", true, false},
        {"empty", "", true, false},
        // Several forms: the most frequent one, wherever the first line end lies.
        {"lf with a stray cr in its first line", "a\rb\nc\nd\n", true, false},
        {"crlf whose first line ends in lf", "a\nb\r\nc\r\n", false, false},
        {"mostly cr", "a\rb\rc\r\n", false, true},
        {"lf beyond the first read", farther + "\nb\n", true, false},
        {"utf-16le lf", QByteArray("\xFF\xFE" "a\0\n\0", 6), true, false},
        {"utf-16le crlf", QByteArray("\xFF\xFE" "a\0\r\0\n\0", 8), false, false},
        {"utf-16be lf", QByteArray("\xFE\xFF" "\0a\0\n", 6), true, false},
    };
    for (const Case &c : cases) {
        ASSERT_TRUE(OpenFile(host, host.Put("f.htm", c.bytes), false, false, false)) << c.what;
        TEditorEntry *entry = host.TabEntry(host.TabIndex());
        ASSERT_NE(entry, nullptr) << c.what;
        EXPECT_EQ(entry->UnixMode, c.unix) << c.what;
        EXPECT_EQ(entry->KeepsCrLineEnds, c.keepsCr) << c.what;
        EXPECT_EQ(entry->KeepsLfCrLineEnds, c.keepsLfCr) << c.what;
        // Each case reuses the name f.htm, and with the tab still open OpenFile would select it
        // instead of reading the new bytes.
        host.CloseTab(host.TabIndex(), mrNo, false, false, false);
    }
}

// The copy is written with CR LF though the source has LF, and the selection from 2 to 7 must
// survive the export.
TEST(DocumentRoutines, SaveMemoToFileWritesCrLfAndKeepsTheSelection)
{
    TFakeDocumentHost host;
    const QString source = host.Put("latin.htm", "caf\xE9\nline two\n"); // Windows-1252
    TEditorEntry entry(&host.TabControl, source);
    entry.Memo->LoadFromFile(source);
    entry.Memo->SetSelection(2, 7);
    const QString copy = host.File("copy.htm");
    SaveMemoToFile(*entry.Memo, copy);
    EXPECT_EQ(readAll(copy), QByteArray("caf\xE9\r\nline two\r\n"));
    EXPECT_EQ(entry.Memo->Core().SelAnchor(), 2);
    EXPECT_EQ(entry.Memo->Core().SelCaret(), 7);

    // A character the file's encoding cannot hold is written as UTF-8, not dropped.
    entry.Memo->SetSelStart(0);
    // Windows-1252 has the euro sign but not U+4E2D, so the whole text changes to UTF-8 and the
    // \xE9 of the source becomes two bytes.
    entry.Memo->Core().InsertText(u"\u20AC\u4E2D ");
    SaveMemoToFile(*entry.Memo, copy);
    EXPECT_TRUE(readAll(copy).startsWith("\xE2\x82\xAC\xE4\xB8\xAD caf\xC3\xA9\r\n"));
    // The copy is no save: the document stays modified, in its own encoding.
    EXPECT_TRUE(entry.Memo->Modified());
    EXPECT_EQ(entry.Memo->FileIO().Encoding, TextEncoding::Windows1252);

    EXPECT_THROW(SaveMemoToFile(*entry.Memo, host.File("no/such/folder/x.htm")), EFileSaveError);
}

TEST(DocumentRoutines, EditorEntryStartsBlankAndFillsItsTabControl)
{
    TFakeDocumentHost host;
    host.TabControl.resize(300, 200);
    host.TabControl.show();
    auto entry = std::make_unique<TEditorEntry>(&host.TabControl, "/srv/a.htm");
    EXPECT_EQ(entry->FileName, "/srv/a.htm");
    EXPECT_EQ(entry->FileAge, -1);
    EXPECT_FALSE(entry->Modified);
    EXPECT_FALSE(entry->UnixMode);
    EXPECT_TRUE(entry->VirtualFolder.isEmpty());
    ASSERT_TRUE(entry->Memo);
    EXPECT_FALSE(entry->Memo->isVisibleTo(&host.TabControl));
    EXPECT_FALSE(entry->Memo->HideSelection);
    EXPECT_EQ(entry->Memo->HyperCursor().shape(), Qt::PointingHandCursor);
    EXPECT_EQ(entry->Memo->geometry(), host.TabControl.rect());
    host.TabControl.resize(400, 250);
    EXPECT_EQ(entry->Memo->geometry(), host.TabControl.rect());
    // The QPointer turns null when the editor is deleted, which proves that the entry owns it and
    // takes it along.
    QPointer<TSyntaxEditor> memo = entry->Memo;
    entry.reset();
    EXPECT_TRUE(memo.isNull());
}
