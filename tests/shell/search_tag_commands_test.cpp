/*
 * Drives the main window's search, tag, spelling, thesaurus and timer commands by number and
 * checks what they leave in the editor, the status line, the settings and the windows they ask
 * for. The fixture swaps in fake services that write their calls to one shared log, so a test
 * clears the log, runs a command and compares the entries. Stored options go into form->Ini before
 * the command runs, and offsets into the text count from 0. Dialogs are modal: whatever answers
 * them has to be in place before the command that opens them.
 */
#include "fake_services.h"
#include "main_form_fixture.h"
#include "modal_answer.h"

#include "platform/thesaurus_dialog.h"
#include "shell/common/file_types.h"

#include <QAction>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>

#include <deque>

using namespace orv;
using namespace orv::testing;

// Lets GoogleTest print a QString as quoted text when a check fails. It stands outside the unnamed
// namespace because argument-dependent lookup searches QString's own namespace, the global one,
// and would not look inside an unnamed namespace there.
static void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace {

class SearchTagCommands : public MainWindowFixture {
protected:
    QStringList log;
    // Not owned: SetUp hands the object to the form, so this pointer is good only while the form
    // keeps those services.
    FakeAids *aids = nullptr;

    void SetUp() override
    {
        // The base set-up comes first, as the form used below has to exist by then.
        MainWindowFixture::SetUp();
        auto a = std::make_unique<FakeAids>(log);
        // Taken before the move, which leaves the unique_ptr empty.
        aids = a.get();
        form->SetServices(std::move(a), std::make_unique<FakeTools>(log));
    }

    // Stores a value in the "find" section, from which the find commands take their search. The
    // key goes through fromLatin1, so it must be plain Latin-1.
    void setFind(const char *key, const QString &value)
    {
        form->Ini->WriteString(QStringLiteral("find"), QString::fromLatin1(key), value);
    }
    QString status() const { return form->StatusPanelText(5); }
};

// Looks at the direct entries of one menu only and skips those that open a submenu. An entry
// without a number in its data reads as 0, so 0 is no useful command to look for. Gives nullptr
// when nothing matches.
QAction *itemOf(QMenu *menu, int command)
{
    for (QAction *item : menu->actions())
        if (item->data().toInt() == command && !item->menu())
            return item;
    return nullptr;
}

// Finds the menu by object name, not by its visible title, at any depth below the menu bar;
// nullptr if there is none.
QMenu *menuNamed(TMainForm &form, const char *name)
{
    return form.menuBar()->findChild<QMenu *>(QString::fromLatin1(name));
}

} // namespace

// Shows that a wrap goes around the selection and that the two settings change the tags: with
// closingP off, command 93 puts in only the opening "<p>".
TEST_F(SearchTagCommands, TagsWrapTheSelectionWhichStaysSelected)
{
    // The row for 115 has to stay last, because the check after the loop expects its text to be
    // the last wrap remembered.
    struct Case {
        int n;
        bool upper, closingP;
        QString text;
    } cases[] = {
        {90, false, false, "x<b>Send</b>y"},
        {90, true, false, "x<B>Send</B>y"},
        {96, true, false, "x<!-- Send -->y"},
        {93, false, false, "x<p>Sendy"},
        {93, false, true, "x<p>Send</p>y"},
        {140, false, false, "x<input type=\"submit\" value=\"Send\">y"},
        {139, true, false, "x<NOFRAMES>Send</NOFRAMES>y"},
        {115, false, false, "x&copy;Sendy"},
    };
    TSyntaxEditor *editor = page("xSendy", 1, 5);
    ASSERT_NE(editor, nullptr);
    for (const Case &c : cases) {
        form->Ini->WriteBool(QStringLiteral("General"), QStringLiteral("UppercaseTags"), c.upper);
        form->Ini->WriteBool(QStringLiteral("General"), QStringLiteral("closingP"), c.closingP);
        // Every round starts from the same text; otherwise the tags of earlier rows would pile up.
        // Offsets 1 to 5 of "xSendy" are "Send".
        editor->SelectAll();
        editor->SetSelText(u"xSendy");
        editor->SetSelection(1, 5);
        form->ExecuteCommand(c.n);
        EXPECT_EQ(editor->Core().Text(), c.text) << c.n;
        // The selection has to move along with the inserted text: "<b>" put in at 1 shifts "Send"
        // from 1 to 4.
        EXPECT_EQ(editor->GetSelText(), QStringLiteral("Send")) << c.n;
    }
    // Repeat last inserts the last pair again.
    EXPECT_EQ(form->LastWrapBefore, QStringLiteral("&copy;"));
}

TEST_F(SearchTagCommands, TheTagsMenusReachTheirCommands)
{
    QMenu *tags = menuNamed(*form, "Tags1");
    QMenu *more = menuNamed(*form, "Moretags1");
    ASSERT_TRUE(tags && more);
    for (int n = 90; n <= 99; ++n)
        EXPECT_NE(itemOf(tags, n), nullptr) << n;
    for (int n = 100; n <= 107; ++n)
        EXPECT_NE(itemOf(more, n), nullptr) << n;
    TSyntaxEditor *editor = page("a word b", 2, 6);
    ASSERT_NE(editor, nullptr);
    // Triggers the menu entry itself instead of calling ExecuteCommand, which proves that the
    // entry is connected to its command.
    itemOf(tags, 91)->trigger();
    EXPECT_EQ(editor->Core().Text(), QStringLiteral("a <i>word</i> b"));
    QMenu *live = menuNamed(*form, "Ontheflyspellcheck1");
    ASSERT_NE(live, nullptr);
    EXPECT_NE(itemOf(live, 202), nullptr);
    EXPECT_NE(itemOf(live, 203), nullptr);
}

// Works on "abc abc ABC  abcd", where the candidates start at 0, 4, 8 and 13. A forward search
// starts at the selection's end and a backward one at its start, so a selected match is not found
// again: from 0 to 3 the next hit is 4, and backward from 13 it is 8.
TEST_F(SearchTagCommands, FindAgainTakesTheStoredSearchFromTheSelection)
{
    struct Case {
        const char *stored;
        bool matchCase, wholeWords, regExp, backwards;
        qint64 anchor, caret;
        qint64 selStart, selLength; // -1: not found
    } cases[] = {
        {"~abc~", false, false, false, false, 0, 3, 4, 3},    // from the end of the selection
        {"~abc~", true, false, false, false, 4, 7, 13, 3},    // "ABC" at 8 is skipped
        {"~abc~", false, false, false, false, 13, 16, -1, 0},
        {"~abc~", false, true, false, false, 8, 11, -1, 0},   // "abcd" is no whole word
        {"~abc~", false, false, false, true, 13, 16, 8, 3},   // backward from the selection's start
        {"~a.c~", true, true, true, true, 9, 11, 4, 3},       // one back, case and words ignored
        {"~a.c~", false, false, true, true, 0, 0, -1, 0},     // at 0 nothing is before
        {"~a.c~", false, false, true, false, 0, 1, 4, 3},
    };
    TSyntaxEditor *editor = page("abc abc ABC  abcd");
    ASSERT_NE(editor, nullptr);
    for (const Case &c : cases) {
        // The stored search text sits between two tildes; the options are separate values. They
        // are written anew for each row, so no row inherits an option from the one before.
        setFind("lastsword1", QString::fromLatin1(c.stored));
        form->Ini->WriteBool(QStringLiteral("find"), QStringLiteral("matchcase"), c.matchCase);
        form->Ini->WriteBool(QStringLiteral("find"), QStringLiteral("wholewords"), c.wholeWords);
        form->Ini->WriteBool(QStringLiteral("find"), QStringLiteral("regexp"), c.regExp);
        form->Ini->WriteBool(QStringLiteral("find"), QStringLiteral("backwards"), c.backwards);
        editor->SetSelection(c.anchor, c.caret);
        // Puts an old message in the panel, so that the empty status expected after a hit proves
        // that the command cleared it.
        form->ShowStatusMessage(QStringLiteral("previous"));
        form->ExecuteCommand(81);
        const QString where = QString::fromLatin1(c.stored) + QStringLiteral(" from %1").arg(c.anchor);
        // A failed search reports itself and drops the selection, but the caret must still be at a
        // valid offset.
        if (c.selStart < 0) {
            EXPECT_EQ(status(), QStringLiteral(" Not found")) << where.toStdString();
            EXPECT_EQ(editor->SelLength(), 0) << where.toStdString();
            EXPECT_GE(editor->SelStart(), 0);
        } else {
            EXPECT_EQ(status(), QString()) << where.toStdString();
            EXPECT_EQ(editor->SelStart(), c.selStart) << where.toStdString();
            EXPECT_EQ(editor->SelLength(), c.selLength) << where.toStdString();
        }
    }
    // Nothing stored: the find window opens instead.
    for (const char *stored : {"~~", "", "x"}) {
        // An empty text between the tildes, an empty value and a value without tildes count alike
        // as nothing stored. The log then shows the selected "abc" in the brackets.
        log.clear();
        setFind("lastsword1", QString::fromLatin1(stored));
        editor->SetSelection(0, 3);
        form->ExecuteCommand(81);
        EXPECT_EQ(log, QStringList{QStringLiteral("ShowFindWindow Find [abc] 0")}) << stored;
    }
}

// Unusable answers make the command ask again, a number past the end goes to the last line, blanks
// around the number are ignored, and Cancel leaves the caret alone.
TEST_F(SearchTagCommands, GoToLineAsksUntilAPositiveNumber)
{
    TSyntaxEditor *editor = page("one\ntwo\nthree\nfour\nfive\nsix", 5, 5);
    ASSERT_NE(editor, nullptr);
    // The count in asked includes the query that is cancelled: "x" and "0" are refused and the
    // third query finds no answer left, which makes 3.
    struct Case {
        std::deque<QString> answers;
        int asked, line; // line 0: the caret stays
    } cases[] = {
        {{"x", "0", "-3", "5"}, 4, 5},
        {{"99999"}, 1, 6},
        {{" 3 "}, 1, 3},
        {{"x", "0"}, 3, 0}, // then Cancel
        {{}, 1, 0},
    };
    for (Case &c : cases) {
        editor->SetSelection(5, 5);
        QStringList proposed;
        // Stands in for the input box. It notes the value proposed on each call, then hands out
        // the next answer; it removes answers from the row, which is why the loop takes the rows
        // by non-const reference.
        form->OnInputQuery = [&](const QString &caption, const QString &prompt, QString &value) {
            EXPECT_EQ(caption, QStringLiteral("Goto line"));
            EXPECT_EQ(prompt, QStringLiteral("Please enter a line number"));
            proposed << value;
            if (c.answers.empty())
                return false;
            value = c.answers.front();
            c.answers.pop_front();
            return true;
        };
        form->ExecuteCommand(83);
        EXPECT_EQ(proposed.size(), c.asked);
        // value(0) gives an empty string if nothing was asked, so the check fails instead of
        // reading past the list.
        EXPECT_EQ(proposed.value(0), QStringLiteral("2")); // the caret's line
        QPoint caret;
        editor->GetCaretPos(caret);
        // The point holds the column in x and the line in y; a successful jump lands in column 1.
        EXPECT_EQ(caret, c.line ? QPoint(1, c.line) : QPoint(2, 2)) << c.asked;
    }
}

// Under word wrap, Go to line counts lines as the position panel shows them: file
// lines by default, display rows when the panel shows those; it proposes the
// panel's number, and the panel then shows the number given.
TEST_F(SearchTagCommands, GoToLineCountsAsThePositionPanelDoes)
{
    // The 300 characters after each label make the lines long enough to wrap, while the label
    // tells which line the caret reached.
    QByteArray text;
    for (int i = 1; i <= 6; ++i)
        text += "line" + QByteArray::number(i) + " " + QByteArray(300, 'x') + "\n";
    TSyntaxEditor *editor = page(text);
    ASSERT_NE(editor, nullptr);
    editor->SetWordWrap(true);
    // Six lines and the empty one after the last line break make 7 rows unwrapped, so more than 7
    // proves that wrapping took place. Without it both ways of counting would agree and the test
    // would show nothing.
    ASSERT_GT(editor->Store().RowCount(), 7);
    for (const bool fileLines : {true, false}) {
        SCOPED_TRACE(fileLines);
        form->EditorEvents.ShowUnwrappedRowCol = fileLines;
        editor->SetCaretPos(QPoint(1, editor->LineToRow(3, 1).y()));
        form->UpdateStatusPosition();
        // The panel reads like "5 : 1"; the part before the first blank is the line number that
        // the command should propose.
        const QString shownBefore = form->StatusPanelText(PositionPanel).section(u' ', 0, 0);
        QStringList proposed;
        form->OnInputQuery = [&](const QString &, const QString &, QString &value) {
            proposed << value;
            value = QStringLiteral("5");
            return true;
        };
        form->ExecuteCommand(83);
        ASSERT_EQ(proposed.size(), 1);
        EXPECT_EQ(proposed[0], shownBefore);
        form->UpdateStatusPosition();
        EXPECT_EQ(form->StatusPanelText(PositionPanel), QStringLiteral("5 : 1"));
        // Only when file lines are counted does 5 mean the text "line5"; display row 5 may lie
        // inside a wrapped line. The selection must be empty for SelStart to be the caret.
        if (fileLines) {
            EXPECT_TRUE(editor->GetSelText().isEmpty());
            EXPECT_EQ(editor->TextRange(editor->SelStart(), editor->SelStart() + 5), QStringLiteral("line5"));
        }
    }
}

// Search marks are the tracks whose data is 1; those with 0, 2 and 5 must survive. The marks at 6
// and 13 overlap surviving tracks on purpose, so removal has to go by data and not by position.
TEST_F(SearchTagCommands, RemoveSearchMarksKeepsEveryOtherTrack)
{
    TSyntaxEditor *editor = page("abc abc abc abc");
    ASSERT_NE(editor, nullptr);
    editor->AddTrack(0, 3, 1);
    const int bookmark = editor->AddTrack(4, 3, 0);
    editor->AddTrack(6, 3, 1);
    const int codeQuick = editor->AddTrack(8, 3, 2);
    const int other = editor->AddTrack(12, 3, 5);
    editor->AddTrack(13, 1, 1);
    form->ExecuteCommand(84);
    QList<int> left;
    // NextTrack moves t on to the following track and returns false at the end; a first track of 0
    // means there are none.
    for (int t = editor->FirstTrack(); t != 0;) {
        left << t;
        if (!editor->NextTrack(t))
            break;
    }
    // The walk need not follow the order of creation. After sorting, the comparison relies on
    // later tracks having higher numbers.
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (QList<int>{bookmark, codeQuick, other}));
}

TEST_F(SearchTagCommands, ExpertWithoutAPlugInOpensTheTagDialog)
{
    ASSERT_NE(page("<p>text</p>", 1, 1), nullptr);
    log.clear();
    form->ExecuteCommand(207);
    // The pop-up's preparation may look the tag up first; the dialog is what runs.
    EXPECT_EQ(log.filter(QStringLiteral("EditTagAtCaret")), QStringList{QStringLiteral("EditTagAtCaret 1 0")});
    log.clear();
    // Command 200 asks for the dialog directly, so here the whole log is compared, not just the
    // filtered entries.
    form->ExecuteCommand(200);
    EXPECT_EQ(log, QStringList{QStringLiteral("EditTagAtCaret 1 0")});
}

// The caret decides whether a tag may begin, but the "<" goes in at the lower end of the
// selection. In "<b>x" with 0 to 1 selected the caret is inside the tag, so nothing changes; in
// "xy<b>" with 0 to 2 it stands before the tag, so "<" is put in at 0.
TEST_F(SearchTagCommands, ForceCodeQuickBeginsATagOnlyOutsideOne)
{
    struct Case {
        const char *text;
        qint64 anchor, caret;
        const char *after; // nullptr: unchanged
        qint64 trackStart, trackLength;
    } cases[] = {
        {"<abc def>", 1, 4, nullptr, 0, 0},            // in the name
        {"<abc def>", 7, 6, nullptr, 0, 0},            // in an attribute
        {"<b>x", 0, 1, nullptr, 0, 0},                 // just after "<"
        {"xy<b>", 0, 2, "<xy<b>", 0, 2},               // right at "<"
        {"<b>xy", 5, 3, "<b><xy", 3, 2},               // after ">"
        {"ab cd", 3, 5, "ab <cd", 3, 2},               // in text
        {"<a>x</a>yz", 10, 8, "<a>x</a><yz", 8, 2},    // after "</a>"
        {"<a><b>c", 7, 6, "<a><b><c", 6, 1},           // after two tags
    };
    for (const Case &c : cases) {
        TSyntaxEditor *editor = page(c.text, c.anchor, c.caret);
        ASSERT_NE(editor, nullptr);
        log.clear();
        form->ExecuteCommand(208);
        // The popup's handler is called in both outcomes, also when no "<" was typed.
        EXPECT_EQ(log, QStringList{QStringLiteral("CQTimerTimer 49")}) << c.text;
        const QString expected = QString::fromLatin1(c.after ? c.after : c.text);
        EXPECT_EQ(editor->Core().Text(), expected) << c.text << " caret " << c.caret;
        if (c.after) {
            ASSERT_TRUE(form->CQWrapTrack.IsSet()) << c.text;
            EXPECT_EQ(form->CQWrapTrack.Editor, editor);
            EXPECT_EQ(editor->GetTrackData(form->CQWrapTrack.Track), 2);
            EXPECT_EQ(editor->SelLength(), 0);
            // The selection collapses to just behind the new "<": for "ab cd" it goes in at 3, and
            // the caret ends at 4.
            EXPECT_EQ(editor->SelStart(), c.trackStart + 1) << c.text;
            // The track lies over the text that the tag will wrap.
            const qint64 start = editor->GetTrackStart(form->CQWrapTrack.Track);
            const qint64 end = editor->GetTrackEnd(form->CQWrapTrack.Track);
            // Removing "<" lets the check hold whether or not the track takes in the typed
            // character; what counts is that it covers the formerly selected text.
            EXPECT_EQ(editor->Core().Text().mid(start, end - start).remove(u'<'),
                      QString::fromLatin1(c.text).mid(c.trackStart, c.trackLength))
                << c.text;
            // The next run takes the old track away first.
            const int old = form->CQWrapTrack.Track;
            // With nothing selected there is nothing to wrap, so the second run only removes the
            // old track and sets no new one.
            editor->SetSelection(0, 0);
            form->ExecuteCommand(208);
            EXPECT_FALSE(editor->IsTrack(old));
            EXPECT_FALSE(form->CQWrapTrack.IsSet());
        } else {
            EXPECT_FALSE(form->CQWrapTrack.IsSet()) << c.text;
        }
        form->CloseTab(form->TabIndex(), mrNo, true, false, false);
    }
}

// Offset 7 lies inside "happy" with nothing selected, so the command has to find the word's bounds
// itself.
TEST_F(SearchTagCommands, ThesaurusReplacesTheWordAtTheCaret)
{
    TSyntaxEditor *editor = page("I am happy today", 7, 7);
    ASSERT_NE(editor, nullptr);
    QString lookedUp;
    int meanings = 0;
    QString title;
    {
        // Has to exist before the command runs, because the dialog blocks inside ExecuteCommand
        // until this answer closes it. The results are copied into locals, as the dialog may be
        // gone when they are checked.
        TModalAnswer<TThesaurusDialog> answer([&](TThesaurusDialog &dialog) {
            title = dialog.windowTitle();
            lookedUp = dialog.LookedUp->text();
            meanings = dialog.Meanings->count();
            // The meaning whose synonyms hold "glad".
            for (int i = 0; i < dialog.Meanings->count()
                            && dialog.Synonyms->findItems(QStringLiteral("glad"), Qt::MatchStartsWith).isEmpty();
                 ++i)
                dialog.Meanings->setCurrentRow(i);
            // Searches once more, because the loop can end right after choosing the last meaning,
            // before that meaning's synonyms were looked at.
            const auto found = dialog.Synonyms->findItems(QStringLiteral("glad"), Qt::MatchStartsWith);
            if (!found.isEmpty())
                dialog.Synonyms->setCurrentItem(found[0]);
            // Clicked even when "glad" was not found: the dialog must close for the command to
            // return, and the text check below then reports the failure.
            dialog.ReplaceButton->click();
        });
        form->ExecuteCommand(201);
        EXPECT_EQ(answer.Count, 1);
    }
    EXPECT_EQ(title, QStringLiteral("Thesaurus Lookup:"));
    EXPECT_EQ(lookedUp, QStringLiteral("happy"));
    EXPECT_GT(meanings, 1);
    EXPECT_EQ(editor->Core().Text(), QStringLiteral("I am glad today"));

    // Cancel leaves the text; so does a word the thesaurus does not know.
    editor->SetSelection(0, 1);
    {
        TModalAnswer<TThesaurusDialog> answer([](TThesaurusDialog &dialog) { dialog.CancelButton->click(); });
        form->ExecuteCommand(201);
        EXPECT_EQ(answer.Count, 1);
    }
    EXPECT_EQ(editor->Core().Text(), QStringLiteral("I am glad today"));
    EXPECT_TRUE(prompts.isEmpty());

    // Without the dictionary: a box naming the package, and no dialog.
    form->ThesaurusFile = doc(QStringLiteral("none/th_en_US_v2.dat"));
    {
        // No dialog is expected; if one did open, this would cancel it and count it instead of
        // leaving the test blocked.
        TModalAnswer<TThesaurusDialog> answer([](TThesaurusDialog &dialog) { dialog.CancelButton->click(); });
        // The dialog would run modal inside the command: it is over when the command is.
        form->ExecuteCommand(201);
        EXPECT_EQ(answer.Count, 0);
    }
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_TRUE(prompts[0].Text.contains(QLatin1String("mythes-en-us")));
    EXPECT_EQ(prompts[0].Buttons, mbOK);
}

TEST_F(SearchTagCommands, LiveSpellingAsksForADictionaryOnceAndSwitchesHtmlDocuments)
{
    // An empty folder guarantees that no dictionary is found, whatever is installed on the
    // machine.
    QTemporaryDir empty;
    form->Addict->SetDictionaryFolder(empty.path());
    TSyntaxEditor *script = page("var x;", 0, 0, QStringLiteral("code.js"));
    TSyntaxEditor *second = page("<p>two</p>", 0, 0, QStringLiteral("two.htm"));
    // Opened last and therefore the current document, the one that command 202 switches.
    TSyntaxEditor *editor = page("<p>one</p>");
    ASSERT_TRUE(script && second && editor);
    ASSERT_NE(script->ActiveParser(), FileTypeHtml);

    // Command 202 switches the current document only. Live spelling goes on even though the
    // dictionary is missing; the user is told once, and "spellstarted" is stored.
    form->ExecuteCommand(202);
    EXPECT_TRUE(editor->LiveSpelling());
    EXPECT_FALSE(second->LiveSpelling());
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_TRUE(prompts[0].Text.contains(QLatin1String("hunspell-en-us")));
    EXPECT_TRUE(form->Ini->ReadBool(QStringLiteral("General"), QStringLiteral("spellstarted"), false));
    form->ExecuteCommand(202);
    EXPECT_FALSE(editor->LiveSpelling());

    // Command 203 switches the open HTML documents together and leaves the script alone.
    form->ExecuteCommand(203);
    EXPECT_TRUE(form->LiveSpellAll);
    EXPECT_TRUE(editor->LiveSpelling());
    EXPECT_TRUE(second->LiveSpelling());
    EXPECT_FALSE(script->LiveSpelling());
    form->ExecuteCommand(203);
    EXPECT_FALSE(second->LiveSpelling());
    // Spelling was switched on twice by now, first for one document and then for all HTML ones,
    // yet only the first time brought a prompt.
    EXPECT_EQ(prompts.size(), 1); // asked once

    // Not in a document of another scheme.
    for (int i = 0; i < form->TabCount(); ++i)
        if (form->TabEntry(i)->Memo == script) {
            // The script has to become the current document, since command 202 acts on that one;
            // the assertion after the loop makes sure it did.
            form->SetTabIndex(i);
            form->UpperPCChange();
        }
    ASSERT_EQ(form->CurrentEditor(), script);
    form->ExecuteCommand(202);
    EXPECT_FALSE(script->LiveSpelling());
}

// Command 206 flips the work timer. The test takes whichever state it finds, so the checks on
// starting apply only if the timer was stopped before.
TEST_F(SearchTagCommands, TheProjectTimerSwitchesTheTimerListOn)
{
    // Switched off first, so that an active list afterwards can only come from the command.
    form->Timerlist->SetActive(false);
    const bool running = form->WorkTimer->Enabled();
    form->ExecuteCommand(206);
    EXPECT_EQ(form->WorkTimer->Enabled(), !running);
    if (!running) {
        EXPECT_TRUE(form->Timerlist->Active());
        EXPECT_EQ(form->ProjectTimerState, 1);
    }
    form->ExecuteCommand(206);
    // After the second switch the state must still mirror the timer: 1 while it runs, 0 while it
    // is stopped.
    EXPECT_EQ(form->ProjectTimerState, form->WorkTimer->Enabled() ? 1 : 0);
}
