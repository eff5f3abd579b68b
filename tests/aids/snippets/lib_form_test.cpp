/*
 * Exercises the snippet library window against two folder trees, a configuration root and a shared
 * root, both below a temporary folder. A test lays files on disk, opens the form on them, selects
 * a node and acts through widgets or handlers, then compares the tree, the files, the editor pane
 * and the message boxes that the fake context records. Files must be laid before the form opens.
 * Answers to questions must be queued before the click that asks them, and a document must be
 * there before the selection that decides which paste buttons are enabled.
 */
#include <gtest/gtest.h>

#include "../../shell/fake_shell_context.h"
#include "tests/kept_file.h"
#include "aids/snippets/lib_form.h"
#include "aids/snippets/snippet_aids.h"
#include "../../shell/modal_answer.h"

#include "editor/control/syntax_editor.h"
#include "platform/message_dlg.h"

#include <QCheckBox>
#include <QDir>
#include <QPushButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <functional>

using namespace orv;
using namespace orv::testing;

// gtest finds a PrintTo through the namespace of its argument, and QString lives in the global
// one, so this stands outside the anonymous namespace below.
static void PrintTo(const QString &s, std::ostream *os)
{
    // Works on a copy because replace changes the string in place. A carriage return is printed as
    // two visible characters, so "a\r" and "a" differ in a failure message and the terminal line
    // is not overwritten.
    QString shown = s;
    shown.replace(u'\r', QStringLiteral("\\r")).replace(u'\n', QStringLiteral("\\n"));
    *os << '"' << shown.toStdString() << '"';
}

namespace {

// Members are built in the order written and destroyed in reverse: the paths need the temporary
// folder, and the form, declared last, goes before the context and the folders it works on.
class SnippetLibrary : public ::testing::Test {
public:
    TFakeShellContext context;
    QTemporaryDir work;
    // Deletes go to this trash, not the user's.
    QTemporaryDir data;
    // Read in the member initialiser, which runs before the constructor body replaces the
    // variable.
    QByteArray oldData = qgetenv("XDG_DATA_HOME");
    SnippetLibrary() { qputenv("XDG_DATA_HOME", data.path().toLocal8Bit()); }
    ~SnippetLibrary() override
    {
        // A null value means the variable was not set at all, so it is removed again rather than
        // left behind as an empty one.
        if (oldData.isNull())
            qunsetenv("XDG_DATA_HOME");
        else
            qputenv("XDG_DATA_HOME", oldData);
    }
    // Both roots end in a slash, so a relative name can simply be appended. The folders themselves
    // do not exist until lay() makes them.
    QString config = work.filePath(QStringLiteral("config/snippets/"));
    QString program = work.filePath(QStringLiteral("program/snippets/"));
    std::unique_ptr<TLibForm> form;

    // "c:" puts a file below the configuration root, "p:" below the shared one;
    // a name ending in "/" is a folder.
    void lay(const QStringList &entries)
    {
        // The roots are made even for an empty list, so a test can call lay({}) and then write its
        // own bytes straight into them.
        QDir().mkpath(config);
        QDir().mkpath(program);
        for (const QString &e : entries) {
            // Drops the two-character prefix: "c:html/a.txt" becomes "html/a.txt" below the
            // configuration root. An entry that does not start with "c" goes to the shared root.
            const QString path = (e.startsWith(u'c') ? config : program) + e.mid(2);
            if (path.endsWith(u'/')) {
                QDir().mkpath(path);
                continue;
            }
            // Opening a file for writing does not create its folder, so the parent path comes
            // first.
            QDir().mkpath(QFileInfo(path).path());
            QFile f(path);
            // A failed ASSERT leaves this helper, not the test that called it, and it compiles
            // here because the function returns void.
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            // The text repeats the entry with its prefix, so the content alone tells which root a
            // snippet was read from: "text of c:x.txt" against "text of p:X.txt".
            f.write((QStringLiteral("text of ") + e).toUtf8());
        }
    }

    TLibForm &open()
    {
        // Calling this again destroys the earlier form once the new one is built, so pointers to
        // its nodes and widgets must not be kept across calls. FormShow is called by hand and the
        // window stays hidden; tests that need focus or visibility show it themselves.
        form = std::make_unique<TLibForm>(context, config, program);
        form->FormShow();
        return *form;
    }

    // The user's nodes as "folder/", "folder/snippet", sorted as the tree shows them.
    QStringList tree() const
    {
        QStringList out;
        // A std::function, because the lambda has to call itself for subfolders.
        std::function<void(QTreeWidgetItem *, const QString &)> walk = [&](QTreeWidgetItem *node,
                                                                            const QString &prefix) {
            for (int i = 0; i < node->childCount(); ++i) {
                QTreeWidgetItem *c = node->child(i);
                // Skipping the node also skips its children, so the built-in scripts do not appear
                // in any expected list.
                if (TLibForm::Kind(c) == TLibForm::nkPredefined)
                    continue;
                const bool folder = TLibForm::Kind(c) == TLibForm::nkFolder;
                // Folders get a trailing slash and come before their contents: a folder "html"
                // holding "a" yields "html/" and then "html/a".
                out << prefix + c->text(0) + (folder ? QStringLiteral("/") : QString());
                if (folder)
                    walk(c, prefix + c->text(0) + u'/');
            }
        };
        walk(form->Top(), QString());
        return out;
    }

    void select(const QStringList &labels)
    {
        // Labels are given from the top downwards; an empty list is how the tests ask for the top
        // node.
        QTreeWidgetItem *node = form->Find(labels);
        ASSERT_TRUE(node) << labels.join(u'/').toStdString();
        // The tree reports a change only when the current item really differs, so selecting the
        // node that is already current triggers no handler.
        form->tvTopics->setCurrentItem(node);
    }

    QByteArray read(const QString &path) const
    {
        QFile f(path);
        // The marker keeps a file that cannot be opened apart from an empty one.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }

    TSyntaxEditor &document(const QByteArray &text)
    {
        // Opens a tab in the fake context and gives its editor the HTML scheme as parser 1, made
        // active. Call it before selecting a node, since button states are worked out on
        // selection.
        TEditorEntry *entry = context.CreateDocumentTab(context.Put(QStringLiteral("page.htm"), text), QString(), 1,
                                                        false, false);
        entry->Memo->SetParser(1, &context.HTMLParser().Scheme());
        entry->Memo->SetActiveParser(1);
        return *entry->Memo;
    }
};

TEST_F(SnippetLibrary, TreeAndFilesFromBothRoots)
{
    // Files are laid, Act runs on the open form, and then the tree and the paths are compared.
    // Pane is checked unless it is null, so "" demands an empty editor while a null skips the
    // check.
    struct Case {
        const char *Name;
        QStringList Files;
        std::function<void(SnippetLibrary &)> Act;
        QStringList Tree;
        QStringList Present; // "c:" or "p:" paths
        QStringList Absent;
        const char *Pane = nullptr;
    };
    // The first rows fix how names meet: "html" and "HTML" merge into one node, and x.txt hides
    // X.txt, so case does not separate names. The extension is matched in either case as well,
    // while ".txt" has no name in front of it and is not listed.
    const Case cases[] = {
        {"a folder of both roots is one node", {"c:html/a.txt", "p:html/b.txt", "p:HTML/c.txt"}, {},
         {"html/", "html/a", "html/b", "html/c"}, {}, {}},
        {"the configuration's snippet hides the shared one", {"c:x.txt", "p:X.txt"},
         [](SnippetLibrary &t) { t.select({"x"}); }, {"x"}, {}, {}, "text of c:x.txt"},
        {"other files are no snippets", {"p:a.TXT", "p:b.htm", "p:.txt"}, {}, {"a"}, {}, {}},
        {"three new folders get numbers", {},
         [](SnippetLibrary &t) {
             for (int i = 0; i < 3; ++i) {
                 // Goes back to the top each round, so that the folders become siblings whatever
                 // the previous click left selected. The first gets no number, the next ones 1 and
                 // 2.
                 t.form->tvTopics->setCurrentItem(t.form->Top());
                 t.form->sbFolderClick();
             }
         },
         {"New folder/", "New folder1/", "New folder2/"}, {"p:New folder2/"}, {"c:New folder/"}},
        {"new snippets go to the shared root by default", {"c:New snippet.txt"},
         [](SnippetLibrary &t) {
             // The free name is sought over both roots: "New snippet" exists in the configuration,
             // so the file made in the shared root is "New snippet1".
             t.form->tvTopics->setCurrentItem(t.form->Top());
             t.form->sbOpenClick();
         },
         {"New snippet", "New snippet1"}, {"p:New snippet1.txt"}, {"p:New snippet.txt"}, ""},
        {"with Useglobal into the configuration", {"p:f/"},
         [](SnippetLibrary &t) {
             // The folder f exists in the shared root alone. With the box checked the snippet
             // still goes to the configuration, which means that f has to be made there too.
             t.form->Useglobal->setChecked(true);
             t.select({"f"});
             t.form->sbOpenClick();
         },
         {"f/", "f/New snippet"}, {"c:f/New snippet.txt"}, {"p:f/New snippet.txt"}},
        {"a rename onto an existing name keeps the label", {"p:a.txt", "p:b.txt"},
         [](SnippetLibrary &t) {
             t.select({"a"});
             // Setting the label stands for an edit in the tree. As "b" is taken, both labels and
             // both files must come out as they were.
             t.form->Find({"a"})->setText(0, QStringLiteral("b"));
         },
         {"a", "b"}, {"p:a.txt", "p:b.txt"}, {}},
        {"a rename moves the file", {"p:d/a.txt"},
         [](SnippetLibrary &t) { t.form->Find({"d", "a"})->setText(0, QStringLiteral("z")); },
         {"d/", "d/z"}, {"p:d/z.txt"}, {"p:d/a.txt"}},
        {"a folder deleted from both roots leaves the other's copy", {"c:h/a.txt", "p:h/b.txt"},
         [](SnippetLibrary &t) {
             t.select({"h"});
             // One Yes removes the configuration's h/. The node leaves the tree although p:h/b.txt
             // stays on disk.
             t.context.Answers = {mrYes};
             t.form->sbDeleteClick();
         },
         {}, {"p:h/b.txt"}, {"c:h/"}},
        {"a change is written when the selection moves", {"p:a.txt", "p:b.txt"},
         [](SnippetLibrary &t) {
             t.select({"a"});
             t.form->CodeText->SetSelText(QStringLiteral("one\r\ntwo"));
             t.select({"b"});
         },
         {"a", "b"}, {}, {}, "text of p:b.txt"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        // Each row starts from an empty folder. The call removes the work folder itself too, so it
        // is made again.
        QDir(work.path()).removeRecursively();
        QDir().mkpath(work.path());
        lay(c.Files);
        open();
        // Rows written with {} hold an empty function, which tests false; they check loading
        // alone.
        if (c.Act)
            c.Act(*this);
        EXPECT_EQ(tree(), c.Tree);
        for (const QString &p : c.Present)
            EXPECT_TRUE(QFileInfo::exists((p.startsWith(u'c') ? config : program) + p.mid(2))) << p.toStdString();
        for (const QString &p : c.Absent)
            EXPECT_FALSE(QFileInfo::exists((p.startsWith(u'c') ? config : program) + p.mid(2))) << p.toStdString();
        if (c.Pane) {
            EXPECT_EQ(form->CodeText->Core().Text(), QString::fromUtf8(c.Pane));
        }
        // The form goes now, before the next row wipes the folders under it.
        form.reset();
    }
}

TEST_F(SnippetLibrary, ChangesAreWrittenInCrLfAndTheirOwnEncoding)
{
    lay({});
    // Written by hand because lay() encodes its text as UTF-8, and this snippet needs a byte that
    // is not valid there.
    QFile f(program + QStringLiteral("w.txt"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("caf\xe9\n"); // not UTF-8: read as Windows-1252
    f.close();
    open();
    select({"w"});
    // The editor holds a line end as a single "\r", whatever the file used.
    EXPECT_EQ(form->CodeText->Core().Text(), QStringLiteral("caf\u00e9\r"));
    form->CodeText->SetSelStart(0);
    form->CodeText->SetSelText(QStringLiteral("x\r\n"));
    // Closing with Rejected still writes the pending edit; the result code does not mean that
    // changes are dropped.
    form->done(QDialog::Rejected);
    // The lone "\n" of the file has become "\r\n" like the inserted one, and the accented letter
    // is again the single byte 0xE9 instead of two UTF-8 bytes.
    EXPECT_EQ(read(program + QStringLiteral("w.txt")), QByteArray("x\r\ncaf\xe9\r\n"));
    // The default of -1 would show a missing entry, so 0 proves that the unchecked box was stored.
    EXPECT_EQ(context.Ini().ReadInteger(QStringLiteral("libform"), QStringLiteral("useglobal"), -1), 0);
}

// A changed snippet is written as a save writes: its mode and its other name are kept.
TEST_F(SnippetLibrary, ASavedSnippetKeepsItsModeAndLinks)
{
    lay({});
    const QString name = program + QStringLiteral("w.txt");
    // The helper receives the path, the first content and the action that saves. With the caret at
    // 0 the "x" lands in front, so "old" turns into "xold".
    ExpectModeAndLinksKept(name, "old\r\n", [&] {
        open();
        select({"w"});
        form->CodeText->SetSelStart(0);
        form->CodeText->SetSelText(QStringLiteral("x"));
        form->done(QDialog::Rejected);
    });
    EXPECT_EQ(read(name), QByteArray("xold\r\n"));
}

TEST_F(SnippetLibrary, PastesLeaveOutCommentLines)
{
    lay({"p:s.txt"});
    QFile f(program + QStringLiteral("s.txt"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The first line starts with "///" and is left out of a paste. What remains, "abc", goes in
    // with a line end of its own, as "abc\r".
    f.write("/// note\r\nabc");
    f.close();
    TSyntaxEditor &doc = document("<html><head></head><body></body></html>");
    open();
    select({"s"});
    ASSERT_TRUE(form->sbPasteToEditor->isEnabled());
    form->sbPasteToEditorClick();
    EXPECT_EQ(doc.Core().Text(), QStringLiteral("abc\r<html><head></head><body></body></html>"));
    // A successful paste closes the window, which is why the second half opens the form again.
    EXPECT_FALSE(form->isVisible());

    open();
    select({"s"});
    // This button puts the same text directly before </head>, not at the caret; the first paste is
    // still in the document.
    form->Button2Click();
    EXPECT_EQ(doc.Core().Text(), QStringLiteral("abc\r<html><head>abc\r</head><body></body></html>"));
    EXPECT_TRUE(context.Dialogs.isEmpty()) << context.Dialogs.join(u'|').toStdString();
    EXPECT_EQ(form->GetBodyTag(), QStringLiteral("<body>"));
}

TEST_F(SnippetLibrary, HeadPasteWithoutAHeadChangesNothing)
{
    lay({"p:s.txt"});
    TSyntaxEditor &doc = document("<p>no head</p>");
    // Selects "no" at 3 to 5, so that a search which moved the selection and did not put it back
    // would be noticed.
    doc.SetSelStart(3);
    doc.SetSelLength(2);
    open();
    select({"s"});
    form->Button2Click();
    EXPECT_EQ(doc.Core().Text(), QStringLiteral("<p>no head</p>"));
    EXPECT_EQ(doc.SelStart(), 3);
    EXPECT_EQ(doc.SelLength(), 2);
    EXPECT_EQ(context.Dialogs, QStringList{QStringLiteral("No <head>...</head> section found in current document.")});
    EXPECT_EQ(form->GetBodyTag(), QString());
}

TEST_F(SnippetLibrary, ButtonsThatWriteIntoTheDocumentNeedAWritableOne)
{
    lay({"p:s.txt"});
    open();
    select({"s"});
    // With no document open, both buttons are off even though a snippet is selected.
    EXPECT_FALSE(form->sbPasteToEditor->isEnabled());
    EXPECT_FALSE(form->Button2->isEnabled());
    form.reset();
    TSyntaxEditor &doc = document("<p>x</p>");
    doc.ReadOnly = true;
    open();
    select({"s"});
    EXPECT_FALSE(form->sbPasteToEditor->isEnabled());
    // Calls the handler directly, past the disabled button: it has to refuse by itself and leave
    // the text alone.
    form->sbPasteToEditorClick();
    EXPECT_EQ(doc.Core().Text(), QStringLiteral("<p>x</p>"));
    doc.ReadOnly = false;
    // Changing ReadOnly does not refresh the buttons. Moving to the top and back makes a real
    // change of selection, and that works them out again.
    select({});
    select({"s"});
    EXPECT_TRUE(form->sbPasteToEditor->isEnabled());
    EXPECT_TRUE(form->Button2->isEnabled());
}

TEST_F(SnippetLibrary, TheSelectionTable)
{
    lay({"p:f/s.txt"});
    open();
    // NewItems covers the new folder and new snippet buttons, PaneTools cut and import, and Head
    // is Button2.
    struct Row {
        QStringList Node;
        bool NewItems, Delete, PaneTools, Paste, Head, ReadOnly;
        int Page;
    };
    // A predefined script can be pasted but not edited, deleted or sent to the head. Visiting its
    // page 2 before the last two rows also shows that the custom page comes back.
    const Row rows[] = {
        {{}, true, false, false, false, false, true, TLibForm::CustomPage},
        {{"f", "s"}, true, true, true, true, true, false, TLibForm::CustomPage},
        {{"Predefined scripts", "Ticker"}, false, false, false, true, false, true, 2},
        {{"Predefined scripts"}, false, false, false, false, false, true, TLibForm::CustomPage},
        {{"f"}, true, true, false, false, false, true, TLibForm::CustomPage},
    };
    document("<p></p>");
    for (const Row &r : rows) {
        SCOPED_TRACE(r.Node.join(u'/').toStdString());
        select(r.Node);
        EXPECT_EQ(form->sbFolder->isEnabled(), r.NewItems);
        EXPECT_EQ(form->sbOpen->isEnabled(), r.NewItems);
        EXPECT_EQ(form->sbDelete->isEnabled(), r.Delete);
        EXPECT_EQ(form->sbCut->isEnabled(), r.PaneTools);
        EXPECT_EQ(form->sbImport->isEnabled(), r.PaneTools);
        EXPECT_EQ(form->sbPasteToEditor->isEnabled(), r.Paste);
        EXPECT_EQ(form->Button2->isEnabled(), r.Head);
        EXPECT_EQ(form->CodeText->ReadOnly, r.ReadOnly);
        EXPECT_EQ(form->PageControl1->currentIndex(), r.Page);
    }
}

TEST_F(SnippetLibrary, DeletedSnippetsAndFoldersGoToTheTrash)
{
    lay({"p:a.txt", "p:f/b.txt"});
    open();
    // The freedesktop trash lies below XDG_DATA_HOME, which the fixture has pointed at its own
    // temporary folder.
    const QString trash = data.path() + QStringLiteral("/Trash/files/");
    select({"a"});
    context.Answers = {mrYes};
    form->sbDeleteClick();
    EXPECT_FALSE(QFileInfo::exists(program + QStringLiteral("a.txt")));
    EXPECT_EQ(read(trash + QStringLiteral("a.txt")), "text of p:a.txt");
    select({"f"});
    // Each delete asks anew, so the answer is queued again. The folder moves as a whole and keeps
    // b.txt inside it.
    context.Answers = {mrYes};
    form->sbDeleteClick();
    EXPECT_FALSE(QFileInfo::exists(program + QStringLiteral("f")));
    EXPECT_EQ(read(trash + QStringLiteral("f/b.txt")), "text of p:f/b.txt");
    EXPECT_EQ(tree(), QStringList{});
}

// An account with no ~/.local yet: the deleted snippet reaches the home trash
// that the delete makes, and nothing lands in the working folder.
TEST_F(SnippetLibrary, ADeleteWithoutALocalFolderReachesTheHomeTrash)
{
    QTemporaryDir home, cwd;
    const QByteArray oldHome = qgetenv("HOME");
    const QString oldCwd = QDir::currentPath();
    qputenv("HOME", home.path().toLocal8Bit());
    // Without this variable the data folder falls back to .local/share below HOME, which is an
    // empty temporary folder here. The fixture's destructor puts the variable back.
    qunsetenv("XDG_DATA_HOME");
    // An empty working folder makes a stray file easy to see: the listing further down must find
    // nothing, hidden entries included.
    QDir::setCurrent(cwd.path());
    lay({"p:a.txt"});
    open().show();
    select({"a"});
    ASSERT_TRUE(form->sbDelete->isEnabled());
    context.Answers = {mrYes};
    // A real click on the visible button, so the window is shown first.
    QTest::mouseClick(form->sbDelete, Qt::LeftButton);
    EXPECT_FALSE(QFileInfo::exists(program + QStringLiteral("a.txt")));
    EXPECT_EQ(read(home.filePath(QStringLiteral(".local/share/Trash/files/a.txt"))), "text of p:a.txt");
    EXPECT_EQ(QDir(cwd.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
    EXPECT_EQ(tree(), QStringList{});
    // Leaves the temporary folder before it is deleted at the end of the test.
    QDir::setCurrent(oldCwd);
    qputenv("HOME", oldHome);
}

// Escape in the snippet's editor closes the library as its close button does:
// the edit is kept.
TEST_F(SnippetLibrary, EscapeInTheEditorClosesTheLibrary)
{
    lay({"p:a.txt"});
    open();
    form->show();
    select({"a"});
    form->CodeText->setFocus();
    // Ctrl+Home puts the caret at the start, so the typed "new " comes in front of the old text.
    QTest::keyClick(form->CodeText, Qt::Key_Home, Qt::ControlModifier);
    QTest::keyClicks(form->CodeText, QStringLiteral("new "));
    QTest::keyClick(form->CodeText, Qt::Key_Escape);
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(form->result(), QDialog::Rejected);
    EXPECT_EQ(read(program + QStringLiteral("a.txt")), "new text of p:a.txt");
}

TEST_F(SnippetLibrary, AVanishedSnippetIsOnlyDroppedFromTheTree)
{
    lay({"p:gone.txt"});
    open();
    // The file goes after the tree was read, so the node now points at nothing.
    QFile::remove(program + QStringLiteral("gone.txt"));
    // A file of that name in the working folder is none of ours.
    const QString here = QDir::currentPath() + QStringLiteral("/gone.txt");
    // Creates the decoy only if no such file exists, and later removes only what it made. A delete
    // that used the bare name would hit this file.
    const bool made = !QFileInfo::exists(here);
    if (made) {
        QFile f(here);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    form->tvTopics->setCurrentItem(form->Find({"gone"}));
    context.Answers = {mrYes};
    form->sbDeleteClick();
    EXPECT_TRUE(QFileInfo::exists(here));
    if (made)
        QFile::remove(here);
    EXPECT_EQ(tree(), QStringList{});
}

TEST_F(SnippetLibrary, AFailedSaveKeepsTheTextTheSelectionAndTheWindow)
{
    lay({"p:a.txt", "p:b.txt"});
    open();
    form->show();
    select({"a"});
    form->CodeText->SetSelText(QStringLiteral("keep me"));
    // A folder now stands where the snippet was.
    QFile::remove(program + QStringLiteral("a.txt"));
    QDir().mkpath(program + QStringLiteral("a.txt"));
    // The move to b first tries to save a. As that fails, the selection returns to a with the text
    // still in the pane.
    select({"b"});
    EXPECT_EQ(form->tvTopics->currentItem(), form->Find({"a"}));
    EXPECT_TRUE(form->CodeText->Core().Text().contains(QStringLiteral("keep me")));
    ASSERT_EQ(context.Dialogs.size(), 1);
    EXPECT_TRUE(context.Dialogs[0].startsWith(QStringLiteral("Cannot save the snippet"))) << context.Dialogs[0].toStdString();
    // Closing tries the save again, fails again and is refused, hence the second message. Once the
    // blocking folder is gone the same call succeeds.
    form->close();
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(context.Dialogs.size(), 2);
    QDir(program + QStringLiteral("a.txt")).removeRecursively();
    form->close();
    EXPECT_FALSE(form->isVisible());
    EXPECT_TRUE(read(program + QStringLiteral("a.txt")).contains("keep me"));
}

TEST_F(SnippetLibrary, ALinkToItsOwnRootIsListedOnce)
{
    lay({"p:f/a.txt"});
    // Gives f a link back to the root, which would recurse without end, and then gives f a second
    // name beside it.
    ASSERT_TRUE(QFile::link(program, program + QStringLiteral("f/loop")));
    ASSERT_TRUE(QFile::link(program + QStringLiteral("f"), program + QStringLiteral("again")));
    open();
    // Whichever name the walk meets first, the folder shows once and nothing below the loop.
    const QStringList shown = tree();
    // The two entries are the folder and its snippet, either "f/" and "f/a" or "again/" and
    // "again/a".
    EXPECT_EQ(shown.size(), 2) << shown.join(u' ').toStdString();
    EXPECT_EQ(shown.filter(QStringLiteral("/a")).size(), 1);
}

TEST_F(SnippetLibrary, AnUnreadableSnippetShowsItsErrorAndStaysReadOnly)
{
    lay({"p:s.txt"});
    open();
    // Swaps the file for a folder of the same name after the tree was read, so reading it must
    // fail. The pane stays read-only, and pasting is off as well.
    QFile::remove(program + QStringLiteral("s.txt"));
    QDir().mkpath(program + QStringLiteral("s.txt"));
    select({"s"});
    EXPECT_EQ(context.Dialogs.size(), 1);
    EXPECT_TRUE(form->CodeText->ReadOnly);
    EXPECT_FALSE(form->sbPasteToEditor->isEnabled());
}

// Snippets are the program's own small files: arrowing onto a huge one, or
// importing one, says why it is not read instead of filling the memory.
TEST_F(SnippetLibrary, AHugeSnippetIsRefusedAtOnceWithTheReason)
{
    lay({"p:a.txt", "p:b.txt"});
    const QString huge = program + QStringLiteral("b.txt");
    // Grows the file to 2 GiB, 2147483648 bytes, without writing that much content. The cast
    // matters, since 2 << 30 does not fit a 32-bit int.
    ASSERT_TRUE(QFile::resize(huge, qint64(2) << 30));
    open();
    select({"a"});
    ASSERT_TRUE(context.Dialogs.isEmpty());
    form->tvTopics->setFocus();
    QTest::keyClick(form->tvTopics, Qt::Key_Down);
    // A failed read does let the selection move on, unlike a failed save.
    ASSERT_EQ(form->tvTopics->currentItem(), form->Find({"b"}));
    const QString tooLarge = QStringLiteral("\"%1\" is larger than 64 MiB and is not read.").arg(huge);
    EXPECT_EQ(context.Dialogs,
              QStringList{QStringLiteral("Cannot read the snippet %1: %2").arg(huge, tooLarge)});
    EXPECT_TRUE(form->CodeText->ReadOnly);

    select({"a"});
    EXPECT_FALSE(form->ImportFromFile(huge));
    // value(1) yields an empty string if the second message is missing, so the check fails instead
    // of reading past the list.
    EXPECT_EQ(context.Dialogs.value(1), QStringLiteral("Cannot read %1: %2").arg(huge, tooLarge));
    EXPECT_EQ(form->CodeText->Core().Text(), QStringLiteral("text of p:a.txt"));
    EXPECT_EQ(QFileInfo(huge).size(), qint64(2) << 30);
}

TEST_F(SnippetLibrary, AFailedImportRestoresTheText)
{
    lay({"p:s.txt"});
    const QString source = context.Put(QStringLiteral("import.txt"), "imported\r\n");
    open();
    select({"s"});
    // An import replaces the text and is written to the snippet's file at once.
    EXPECT_TRUE(form->ImportFromFile(source));
    EXPECT_EQ(read(program + QStringLiteral("s.txt")), QByteArray("imported\r\n"));
    EXPECT_FALSE(form->ImportFromFile(context.File(QStringLiteral("missing.txt"))));
    EXPECT_EQ(form->CodeText->Core().Text(), QStringLiteral("imported\r"));
    QFile::remove(program + QStringLiteral("s.txt"));
    // Now the source can be read but the target cannot be written, so the pane must go back from
    // "other" to the text before the import.
    QDir().mkpath(program + QStringLiteral("s.txt"));
    context.Put(QStringLiteral("import.txt"), "other");
    EXPECT_FALSE(form->ImportFromFile(source));
    EXPECT_EQ(form->CodeText->Core().Text(), QStringLiteral("imported\r"));
}

TEST_F(SnippetLibrary, LabelsThatLeaveTheirFolderAreRefused)
{
    lay({"p:d/a.txt"});
    open();
    // As a C string the last label ends at its zero byte and reads as "a", so the loop rebuilds it
    // with its full length of three.
    for (const char *label : {"x/y", "..", "", "a\0b"}) {
        SCOPED_TRACE(label);
        context.Dialogs.clear();
        const QString text = label[0] == 'a' ? QString::fromUtf8("a\0b", 3) : QString::fromUtf8(label);
        form->Find({"d", "a"})->setText(0, text);
        EXPECT_EQ(context.Dialogs.size(), 1);
        EXPECT_TRUE(QFileInfo::exists(program + QStringLiteral("d/a.txt")));
        // The node is still found under its old label, so the refused text was taken back.
        EXPECT_TRUE(form->Find({"d", "a"}));
    }
}

TEST_F(SnippetLibrary, DraggingASnippet)
{
    // Box is the one message that the move must show, and TargetText, where given, is the content
    // expected afterwards in e/s.txt.
    struct Case {
        const char *Name;
        QStringList Target;
        std::deque<int> Answers;
        const char *Box;
        QStringList Tree;
        QStringList Present, Absent;
        const char *TargetText = nullptr;
    };
    // The snippet moved is d/s.txt in all rows. With Yes, e/s.txt ends up holding "text of
    // p:d/s.txt", and d/ stays behind as an empty folder. Dropped on the top, it stays within the
    // shared root, so c:s.txt must not appear.
    const Case cases[] = {
        {"onto a predefined node", {"Predefined scripts", "Ticker"}, {},
         "You cannot drop snippets into the predefined section.", {"d/", "d/s", "e/", "e/s", "s"}, {"p:d/s.txt"}, {}},
        {"onto a snippet", {"s"}, {}, "Subitems cannot be attached to a code snippet, only folders.",
         {"d/", "d/s", "e/", "e/s", "s"}, {"p:d/s.txt"}, {}},
        {"onto its own folder", {"d"}, {}, "The source and destination folders are the same.",
         {"d/", "d/s", "e/", "e/s", "s"}, {"p:d/s.txt"}, {}},
        {"over an existing one, No", {"e"}, {mrNo},
         "A snippet with this name already exists in this folder. Overwrite the existing snippet?",
         {"d/", "d/s", "e/", "e/s", "s"}, {"p:d/s.txt", "p:e/s.txt"}, {}, "text of p:e/s.txt"},
        {"over an existing one, Yes", {"e"}, {mrYes},
         "A snippet with this name already exists in this folder. Overwrite the existing snippet?",
         {"d/", "e/", "e/s", "s"}, {"p:e/s.txt"}, {"p:d/s.txt"}, "text of p:d/s.txt"},
        {"onto Snippets: the top of its own root", {}, {mrYes},
         "A snippet with this name already exists in this folder. Overwrite the existing snippet?",
         {"d/", "e/", "e/s", "s"}, {"p:s.txt"}, {"p:d/s.txt", "c:s.txt"}, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        QDir(work.path()).removeRecursively();
        lay({"p:d/s.txt", "p:e/s.txt", "p:s.txt"});
        open();
        context.Dialogs.clear();
        context.Answers = c.Answers;
        // Calls the move directly with source and target node instead of playing a mouse drag.
        form->MoveSnippet(form->Find({"d", "s"}), form->Find(c.Target));
        EXPECT_EQ(context.Dialogs, QStringList{QString::fromUtf8(c.Box)});
        EXPECT_EQ(tree(), c.Tree);
        for (const QString &p : c.Present)
            EXPECT_TRUE(QFileInfo::exists((p.startsWith(u'c') ? config : program) + p.mid(2))) << p.toStdString();
        for (const QString &p : c.Absent)
            EXPECT_FALSE(QFileInfo::exists((p.startsWith(u'c') ? config : program) + p.mid(2))) << p.toStdString();
        if (c.TargetText) {
            EXPECT_EQ(read(program + QStringLiteral("e/s.txt")), QByteArray(c.TargetText));
        }
        form.reset();
    }
    // A plain move onto the top, without a same-named snippet there.
    QDir(work.path()).removeRecursively();
    // The same rule from the other side: a snippet of the configuration moved to the top lands at
    // the configuration's top, and no question is needed.
    lay({"c:d/t.txt"});
    open();
    form->MoveSnippet(form->Find({"d", "t"}), form->Top());
    EXPECT_EQ(tree(), (QStringList{"d/", "t"}));
    EXPECT_EQ(read(config + QStringLiteral("t.txt")), QByteArray("text of c:d/t.txt"));
}

TEST_F(SnippetLibrary, TheCommandOpensTheLibrary)
{
    TSnippetAids aids(context);
    aids.ProgramRoot = program;
    lay({"p:s.txt"});
    QStringList seen;
    // Must be set up before the library opens, because a modal window holds the caller until it is
    // closed; the callback closes it.
    TModalAnswer<TLibForm> answer([&](TLibForm &dialog) {
        for (int i = 0; i < dialog.Top()->childCount(); ++i)
            seen << dialog.Top()->child(i)->text(0);
        dialog.close();
    });
    aids.ShowSnippetLibrary();
    EXPECT_EQ(answer.Count, 1);
    // Read straight from the top node, so the predefined section is included here, and it comes
    // first.
    EXPECT_EQ(seen, (QStringList{"Predefined scripts", "s"}));
    EXPECT_TRUE(context.Status.isEmpty());
}

} // namespace
