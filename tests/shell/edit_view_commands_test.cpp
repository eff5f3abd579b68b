/*
 * Runs the window's commands by number through ExecuteCommand and checks what each one leaves in
 * the text, caret, selection, tabs, menus, settings and file permissions. A test puts a file on
 * disk, opens it, brings about the state the command works on (focus, selection or current tab),
 * runs the command and compares. The editor's text holds a line break as a single \r whatever the
 * file had, so expected texts are written with \r. Dialogs are answered by callbacks set on the
 * form. Many of these capture locals by reference, so a test can change the next answer without
 * setting the callback again.
 */
#include "main_form_fixture.h"

#include "platform/scope_exit.h"
#include "shell/window/pane_splitter.h"

#include <QAction>
#include <QFile>
#include <QLocalServer>
#include <QMenu>
#include <QMenuBar>
#include <QTabBar>

using namespace orv;
using namespace orv::testing;

namespace {

// The helpers report failure as a null pointer because gtest's ASSERT macros work only in
// functions returning void; the callers do the asserting.
class EditViewCommands : public MainWindowFixture {
protected:
    // Opens the file and gives its editor the focus, as the editing commands need.
    TSyntaxEditor *focused(const QString &name, const QByteArray &bytes)
    {
        TEditorEntry *entry = open(put(name, bytes));
        if (!entry)
            return nullptr;
        // Activation is asynchronous, and a widget gets the keyboard focus only in an active
        // window. So the wait comes before setFocus, and the form is asked at the end whether the
        // focus really arrived.
        form->activateWindow();
        if (!QTest::qWaitForWindowActive(form.get()))
            return nullptr;
        entry->Memo->setFocus();
        return form->IsEditorFocused() ? entry->Memo.data() : nullptr;
    }
    static void select(TSyntaxEditor &editor, qint64 start, qint64 length)
    {
        editor.SetSelStart(start);
        editor.SetSelLength(length);
    }
    // The title is compared with its mnemonic mark, so callers pass "&View", not "View".
    static QMenu *topMenu(TMainForm &form, const QString &title)
    {
        for (QAction *top : form.menuBar()->actions())
            if (top->menu() && top->text() == title)
                return top->menu();
        return nullptr;
    }
};

TEST_F(EditViewCommands, IndentWithoutSelectionIndentsTheCaretsLineAndMovesTheCaretOn)
{
    TSyntaxEditor *editor = focused(QStringLiteral("i.htm"), "ab\r\ncd\r\n");
    ASSERT_NE(editor, nullptr);
    // Puts the caret between "a" and "b", with nothing selected.
    select(*editor, 1, 0);
    form->ExecuteCommand(27);
    const QString text = editor->Core().Text();
    // The position of "ab" is the width of the indent. The caret was at 1 and must end at 2, so
    // the indent is one character here.
    const qsizetype indent = text.indexOf(QLatin1String("ab"));
    ASSERT_GT(indent, 0) << text.toStdString();
    EXPECT_TRUE(text.left(indent).trimmed().isEmpty());
    EXPECT_TRUE(text.endsWith(QLatin1String("\rcd\r")));
    EXPECT_EQ(editor->SelLength(), 0);
    // The caret stays before "b", one character further right on the screen.
    EXPECT_EQ(editor->SelStart(), 2);
    // One group: one undo takes it back.
    form->ExecuteCommand(20);
    EXPECT_EQ(editor->Core().Text(), QStringLiteral("ab\rcd\r"));
    // Unindent with a selection works on the selected lines.
    form->ExecuteCommand(27);
    // Only the first line is indented at this point. The selection also covers "cd", which has no
    // blanks to lose and must come through unchanged.
    select(*editor, 0, editor->GetTextLength());
    form->ExecuteCommand(28);
    EXPECT_EQ(editor->Core().Text(), QStringLiteral("ab\rcd\r"));
}

TEST_F(EditViewCommands, StripThisTag)
{
    struct Case {
        const char *text;
        qint64 caret;
        const char *expected;
    };
    // Carets count the characters before them. In "x<b>bold</b>y" the opening tag spans 1 to 4 and
    // the closing one 8 to 12, so 2 and 10 lie inside a tag, while 4 is already behind one. The
    // later rows cover where a tag ends: a line break or a lone apostrophe inside it does not end
    // it early or carry it further, and a comment runs to its "-->", not to the first ">".
    const Case cases[] = {
        {"x<b>bold</b>y", 2, "xboldy"},
        {"x<b>bold</b>y", 10, "xboldy"},            // on the closing tag
        {"x<b>bold</b>y", 4, "x<b>bold</b>y"},      // directly behind ">"
        {"<!-- a b -->z", 5, " a b z"},              // a comment keeps its text, blanks too
        {"<!--#include file=\"x\" -->z", 6, "<!--#include file=\"x\" -->z"}, // an ordinary tag without partner
        {"<p>line\r\n<b\r\nid=1>t</b>", 12, "<p>line\rt"},
        // The tag ends at its own ">", read from the text.
        {"<div title=\"a\r\nb\">t</div>\r\n<p>keep me</p>", 3, "t\r<p>keep me</p>"},
        {"<p title=don't>t</p>x", 2, "tx"},
        {"<!-- a > b -->z", 3, " a > b z"},
    };
    // A page with text, so its colouring runs from the load on.
    TSyntaxEditor *editor = focused(QStringLiteral("s.htm"), "<p>x</p>\r\n");
    ASSERT_NE(editor, nullptr);
    for (const Case &c : cases) {
        editor->Clear();
        editor->SetSelText(QString::fromLatin1(c.text));
        editor->SetSelStart(c.caret);
        // Taken before the command, since the comparison below needs the position the caret had in
        // the unstripped text.
        QPoint before;
        editor->GetCaretPos(before);
        form->ExecuteCommand(30);
        QString expected = QString::fromLatin1(c.expected);
        expected.replace(QStringLiteral("\r\n"), QStringLiteral("\r"));
        EXPECT_EQ(editor->Core().Text(), expected) << c.text;
        // The caret keeps its column and line where the line is still there.
        if (!QByteArray(c.text).contains('\r') && QPoint(before).x() <= expected.size() + 1) {
            QPoint after;
            editor->GetCaretPos(after);
            EXPECT_EQ(after, before) << c.text;
        }
    }
    // One Undo brings both tags back.
    editor->Clear();
    editor->SetSelText(u"<b>bold</b>");
    editor->SetSelStart(1);
    form->ExecuteCommand(30);
    ASSERT_EQ(editor->Core().Text(), QStringLiteral("bold"));
    form->ExecuteCommand(20);
    EXPECT_EQ(editor->Core().Text(), QStringLiteral("<b>bold</b>"));
}

TEST_F(EditViewCommands, LetterCaseMapsOneCharacterForOneAndKeepsTheSelection)
{
    TSyntaxEditor *editor = focused(QStringLiteral("c.htm"), "(straße hELLO x2y)");
    ASSERT_NE(editor, nullptr);
    struct Case {
        int n;
        QString expected;
    };
    // The rows run on the same text, each starting from the result of the one before. ß has no
    // single upper-case character (the usual mapping is "SS"), so it stays; the length remains 18
    // and the selection's ends, 17 and 1, still fit. In the last row the "y" of "X2y" stays small
    // because a digit does not start a new word.
    const Case cases[] = {
        {31, QStringLiteral("(STRAßE HELLO X2Y)")},
        {32, QStringLiteral("(straße hello x2y)")},
        {33, QStringLiteral("(Straße Hello X2y)")},
    };
    for (const Case &c : cases) {
        editor->SetSelection(editor->GetTextLength() - 1, 1); // backwards, without the brackets
        form->ExecuteCommand(c.n);
        EXPECT_EQ(editor->Core().Text(), c.expected) << c.n;
        EXPECT_EQ(editor->Core().SelAnchor(), editor->GetTextLength() - 1) << c.n;
        EXPECT_EQ(editor->Core().SelCaret(), 1) << c.n;
    }
}

TEST_F(EditViewCommands, ReadOnlyTurnsTheOwnersWriteBitAndTheEditorOnlyWhenThatWorked)
{
    QDir(docs.path()).mkdir(QStringLiteral("locked"));
    const QString folder = doc(QStringLiteral("locked"));
    const QString name = put(QStringLiteral("locked/r.htm"), "<p>\n");
    const auto rw = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                    | QFileDevice::WriteGroup | QFileDevice::ReadOther;
    ASSERT_TRUE(QFile::setPermissions(name, rw));
    // On Unix, creating or renaming a file needs the folder's write bit, while changing a file's
    // mode does not. The command therefore has to work on the file itself, not through a
    // replacement.
    ASSERT_TRUE(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    // Gives the folder its write bit back on every way out, a failed ASSERT included, so that its
    // contents can be deleted afterwards.
    const TScopeExit unlock([&] { QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner); });
    TEditorEntry *entry = open(name);
    ASSERT_NE(entry, nullptr);
    // Qt also reports the rights of the user running the test. Those bits are masked out, leaving
    // owner, group and others to compare with rw.
    const auto bits = [&] {
        return QFile::permissions(name) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser);
    };

    form->ExecuteCommand(29);
    EXPECT_TRUE(entry->Memo->ReadOnly);
    EXPECT_EQ(bits(), rw & ~QFileDevice::WriteOwner);
    bool checked = false, disabled = false;
    ASSERT_TRUE(form->GetCommandState(29, checked, disabled, false));
    EXPECT_TRUE(checked);
    form->ExecuteCommand(29);
    EXPECT_FALSE(entry->Memo->ReadOnly);
    EXPECT_EQ(bits(), rw);

    // A refused change and an untitled document change nothing.
    int calls = 0;
    // Stands in for the real change and reports failure. The counter shows that the command did
    // ask, and further down that an untitled document never gets that far.
    form->OnSetPermissions = [&](const QString &, QFileDevice::Permissions) {
        ++calls;
        return false;
    };
    form->ExecuteCommand(29);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(entry->Memo->ReadOnly);
    EXPECT_EQ(bits(), rw);
    form->ExecuteCommand(1);
    form->ExecuteCommand(29);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(form->CurrentEditor()->ReadOnly);
}

TEST_F(EditViewCommands, UnixModeSetsModifiedAndTheStatusPanel)
{
    TEditorEntry *entry = open(put(QStringLiteral("u.htm"), "a\r\n"));
    ASSERT_NE(entry, nullptr);
    ASSERT_FALSE(entry->Modified);
    EXPECT_EQ(form->StatusPanelText(2), QStringLiteral("Ansi"));
    form->ExecuteCommand(34);
    EXPECT_TRUE(entry->UnixMode);
    EXPECT_TRUE(entry->Modified);
    EXPECT_EQ(form->StatusPanelText(2), QStringLiteral("Unix"));
    // The switch touches the entry's flags only; the text keeps its \r.
    EXPECT_EQ(entry->Memo->Core().Text(), QStringLiteral("a\r"));
}

TEST_F(EditViewCommands, WordWrapGoesToTheDocumentsOfTheSameKind)
{
    TEditorEntry *page = open(put(QStringLiteral("a.htm"), "<p>\n"));
    TEditorEntry *perl = open(put(QStringLiteral("b.pl"), "print 1;\n"));
    TEditorEntry *script = open(put(QStringLiteral("c.js"), "var c;\n"));
    ASSERT_TRUE(page && perl && script);
    // The Perl file has to be on a parser of its own, or the checks below would not separate two
    // kinds of document.
    ASSERT_EQ(perl->Memo->ActiveParser(), 5);
    QMenu *view = topMenu(*form, QStringLiteral("&View"));
    ASSERT_NE(view, nullptr);
    QAction *wrap = form->MenuItemOf(40);

    // The three files are the last tabs in the order they were opened: count - 3 is the page,
    // count - 2 the Perl file, count - 1 the script. UpperPCChange is called by hand after each
    // switch, before the command runs.
    form->SetTabIndex(form->TabCount() - 3);
    form->UpperPCChange();
    form->ExecuteCommand(40);
    EXPECT_TRUE(page->Memo->WordWrap());
    EXPECT_TRUE(script->Memo->WordWrap());
    EXPECT_FALSE(perl->Memo->WordWrap());
    // Stands in for opening the menu, by which time the check mark must show the current
    // document's state.
    emit view->aboutToShow();
    EXPECT_TRUE(wrap->isChecked());
    form->SetTabIndex(form->TabCount() - 2);
    form->UpperPCChange();
    emit view->aboutToShow();
    EXPECT_FALSE(wrap->isChecked());
    form->ExecuteCommand(40);
    EXPECT_TRUE(perl->Memo->WordWrap());
    form->ExecuteCommand(40);
    EXPECT_FALSE(perl->Memo->WordWrap());
    EXPECT_TRUE(page->Memo->WordWrap());
}

TEST_F(EditViewCommands, InsertFromFilesPutsEveryFileWithItsLineBreakBeforeTheSelection)
{
    TSyntaxEditor *editor = focused(QStringLiteral("t.htm"), "[SEL]");
    ASSERT_NE(editor, nullptr);
    const QString first = put(QStringLiteral("one.txt"), "one\nlast");
    const QString second = put(QStringLiteral("two.txt"), "t\xc3\xa9\r\n");
    // The missing file is passed over without a prompt, and the other two still go in. "one\nlast"
    // gains a break at its end, while the second text already has one and gets no other.
    QStringList answer{first, doc(QStringLiteral("missing.txt")), second};
    form->OnOpenDialog = [&](TOpenDialogResult &result) {
        result.Files = answer;
        return true;
    };
    select(*editor, 1, 3);
    form->ExecuteCommand(36);
    EXPECT_EQ(editor->Core().Text(), QStringLiteral("[one\rlast\rt\u00e9\rSEL]"));
    EXPECT_TRUE(prompts.isEmpty());

    // A chosen file that cannot be read: named, and nothing goes in.
    QLocalServer socket;
    // A listening socket has a name in the folder but cannot be opened for reading as a file. The
    // readable file stands before it in the list, so the unchanged text shows that one failure
    // keeps everything out.
    ASSERT_TRUE(socket.listen(doc(QStringLiteral("sock"))));
    answer = {first, socket.fullServerName()};
    const QString before = editor->Core().Text();
    form->ExecuteCommand(36);
    EXPECT_EQ(editor->Core().Text(), before);
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_TRUE(prompts[0].Text.contains(socket.fullServerName())) << prompts[0].Text.toStdString();
    // Cancelled: nothing.
    form->OnOpenDialog = [](TOpenDialogResult &) { return false; };
    form->ExecuteCommand(36);
    EXPECT_EQ(editor->Core().Text(), before);
}

TEST_F(EditViewCommands, SaveLayoutAsksUntilTheAnswerIsANumberFromOneToFive)
{
    QStringList asked;
    // 0 and 6 lie just outside the range, "10" would pass if only its first digit counted, and "a"
    // is no number. " 3 " is accepted despite its blanks, which makes five questions.
    std::deque<QString> replies{QStringLiteral("0"), QStringLiteral("6"), QStringLiteral("10"), QStringLiteral("a"),
                                QStringLiteral(" 3 ")};
    form->OnInputQuery = [&](const QString &caption, const QString &prompt, QString &value) {
        asked << caption + u'|' + prompt;
        // With the replies used up, the query counts as cancelled. This also keeps the command
        // from asking forever.
        if (replies.empty())
            return false;
        value = replies.front();
        replies.pop_front();
        return true;
    };
    // Erased first, so that finding the section afterwards proves the command wrote it.
    form->Ini->EraseSection(QStringLiteral("Sizes3"));
    form->ExecuteCommand(60);
    EXPECT_EQ(asked.size(), 5);
    EXPECT_EQ(asked.value(0), QStringLiteral("Save window layout as...|Please enter a number between 1 and 5"));
    EXPECT_TRUE(form->Ini->SectionExists(QStringLiteral("Sizes3")));
    // Cancel ends it.
    asked.clear();
    form->ExecuteCommand(60);
    EXPECT_EQ(asked.size(), 1);
}

TEST_F(EditViewCommands, LayoutsRedirectionTabsAndTheBrowserButtons)
{
    struct Case {
        int n;
        bool left, lower;
    };
    // The four commands cover each combination of the two splitters.
    for (const Case &c : {Case{66, true, true}, Case{67, false, true}, Case{68, true, false}, Case{69, false, false}}) {
        form->ExecuteCommand(c.n);
        EXPECT_EQ(form->Splitvert->Maximized(), c.left) << c.n;
        EXPECT_EQ(form->SplitHor->Maximized(), c.lower) << c.n;
    }

    const QString target = put(QStringLiteral("target.htm"), "<p>\n");
    form->OnOpenDialog = [&](TOpenDialogResult &result) {
        result.Files = {target};
        return true;
    };
    // The same command works as a switch: the first run asks for a file and keeps its name, the
    // second clears it.
    form->ExecuteCommand(46);
    EXPECT_EQ(form->RedirectFile, target);
    EXPECT_TRUE(form->MenuItemOf(46)->isChecked());
    form->ExecuteCommand(46);
    EXPECT_TRUE(form->RedirectFile.isEmpty());
    EXPECT_FALSE(form->MenuItemOf(46)->isChecked());

    ASSERT_NE(open(put(QStringLiteral("b.htm"), "b\n")), nullptr);
    ASSERT_NE(open(put(QStringLiteral("c.htm"), "c\n")), nullptr);
    const int count = form->TabCount();
    // Starting at the first tab makes 501 wrap round to the last, and 502 then wraps back to 0.
    // After each step TabTag gives the index of the tab just left.
    form->SetTabIndex(0);
    form->ExecuteCommand(501);
    EXPECT_EQ(form->TabIndex(), count - 1);
    EXPECT_EQ(form->TabTag(), 0);
    form->ExecuteCommand(502);
    EXPECT_EQ(form->TabIndex(), 0);
    EXPECT_EQ(form->TabTag(), count - 1);
    form->ExecuteCommand(506);
    EXPECT_EQ(form->TabIndex(), 1);
    EXPECT_EQ(form->CurrentEntry(), form->TabEntry(1));

    // No view yet, or one without the methods: nothing happens.
    for (int n = 400; n <= 403; ++n)
        form->ExecuteCommand(n);
    QWidget plain;
    form->OleContainer = &plain;
    for (int n = 400; n <= 403; ++n)
        form->ExecuteCommand(n);
    // The widget lives on this function's stack and the form outlives it, so the pointer is
    // cleared before the test returns.
    form->OleContainer = nullptr;
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(EditViewCommands, NonBreakingSpaceReplacesTheSelection)
{
    TSyntaxEditor *editor = focused(QStringLiteral("n.htm"), "a b");
    ASSERT_NE(editor, nullptr);
    select(*editor, 1, 1);
    form->ExecuteCommand(500);
    EXPECT_EQ(editor->Core().Text(), QStringLiteral("a&nbsp;b"));
    // In a read-only editor the selected "a" must survive the command.
    editor->ReadOnly = true;
    select(*editor, 0, 1);
    form->ExecuteCommand(500);
    EXPECT_EQ(editor->Core().Text(), QStringLiteral("a&nbsp;b"));
}

} // namespace

namespace {

TEST_F(EditViewCommands, TheHiddenItemsKeysSwitchTabsFromTheEditor)
{
    // Opened first, so this file takes index 0 and the next one index 1, the starting point of the
    // key presses.
    ASSERT_NE(open(put(QStringLiteral("l.htm"), "l\n")), nullptr);
    TSyntaxEditor *editor = focused(QStringLiteral("r.htm"), "r\n");
    ASSERT_NE(editor, nullptr);
    ASSERT_EQ(form->TabIndex(), 1);
    // Ctrl+PgDn and Ctrl+PgUp of the shipped definitions.
    QTest::keyClick(editor, Qt::Key_PageDown, Qt::ControlModifier);
    EXPECT_EQ(form->TabIndex(), 0);
    // The first key has changed the current document, so its editor is fetched anew and focused;
    // the pointer above still belongs to the other tab.
    form->CurrentEditor()->setFocus();
    QTest::keyClick(form->CurrentEditor(), Qt::Key_PageUp, Qt::ControlModifier);
    EXPECT_EQ(form->TabIndex(), 1);
}

} // namespace
