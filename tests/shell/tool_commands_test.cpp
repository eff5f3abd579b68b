// The tool, help, Perl and style-sheet commands run from a real main window:
// the project timer's question, the jump to the matching tag, the to-do window,
// the maker's page in the chosen browser, and the style commands with and
// without an outside style-sheet editor.
#include "fake_services_fixture.h"

#include "shell/common/css_editor_bridge.h"
#include "shell/common/service_defaults.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include <cstdio>
#include <cstring>
#include <deque>
#include <string>

using namespace orv;
using namespace orv::testing;

namespace {

// ---------------------------------------------------------------------------
// An outside style-sheet editor that edits: each call logs what it was handed
// and answers with the reply, or declines.

struct TFakeStyleEditor {
    QStringList Calls;
    QString Reply;
    // When false, fakeEdit still logs the call but returns 0 and leaves the buffer alone, so a
    // test can tell a declined edit from one that was never offered.
    bool Accept = true;
};
// The entry points are plain function pointers and can't carry a fixture with them, so they reach
// the running test's editor through this pointer. It is set in SetUp and null outside a test;
// fakeEdit and fakeSheet use it unchecked.
TFakeStyleEditor *gStyleEditor = nullptr;

int fakeInstalled() { return 1; }
int fakeVersion(char *buffer, int *size)
{
    // The size comes in as the room in the buffer, and snprintf cuts the text to fit it, with its
    // closing zero.
    std::snprintf(buffer, size_t(*size), "%s", "3.0.0.0");
    return 1;
}
// Serves both attribute and block edits, told apart by the kind that starts the log line. The
// buffer works both ways: it holds the text to edit at the call and the reply afterwards.
int fakeEdit(const char *kind, char *buffer, int *size)
{
    gStyleEditor->Calls << QString::fromLatin1(kind) + u' ' + QString::fromUtf8(buffer);
    if (!gStyleEditor->Accept)
        return 0;
    const QByteArray reply = gStyleEditor->Reply.toUtf8();
    // An equal size is refused too, because the closing zero needs a byte of its own: a buffer of
    // 10 takes a reply of at most 9 bytes. The count is in UTF-8 bytes, not characters.
    if (reply.size() >= *size)
        return 0;
    // The extra byte copies the zero that QByteArray keeps behind its data, so the buffer ends as
    // a C string.
    std::memcpy(buffer, reply.constData(), size_t(reply.size()) + 1);
    return 1;
}
int fakeAttribute(char *buffer, int *size, void *, const char *) { return fakeEdit("attribute", buffer, size); }
int fakeBlock(char *buffer, int *size, void *, const char *) { return fakeEdit("block", buffer, size); }
// Gives no answer and doesn't look at Accept; the log line is all that a test sees of it. The
// second argument is logged as it comes; the link test expects the document's file name there.
void fakeSheet(const char *fileName, const char *second)
{
    gStyleEditor->Calls << QStringLiteral("sheet %1 | %2").arg(QString::fromUtf8(fileName), QString::fromUtf8(second));
}

// Runs the commands by number on the fixture's form. Questions are answered from a prepared queue
// and style edits go to the fake editor, so no test waits for a user.
class ToolCommands : public FakeServicesFixture {
protected:
    TFakeStyleEditor styleEditor;
    // The answers of the input dialog, in turn; none left: Cancel.
    std::deque<QString> inputs;
    QStringList offered; // the text each question started from

    void SetUp() override
    {
        // The base goes first, since the lines below already need the form.
        FakeServicesFixture::SetUp();
        form->OnInputQuery = [this](const QString &caption, const QString &prompt, QString &value) {
            EXPECT_EQ(caption, "Setting the project timer");
            EXPECT_EQ(prompt, "Enter number of minutes or format HH:MM");
            offered << value;
            // The starting text is noted before this check, so a cancelled question counts as
            // asked too. Returning false leaves the value as it came.
            if (inputs.empty())
                return false;
            value = inputs.front();
            inputs.pop_front();
            return true;
        };
        gStyleEditor = &styleEditor;
        SetTopStyleLoader({}); // the platform's: none
    }
    void TearDown() override
    {
        // The loader goes before the pointer: its entry points would otherwise still be in place
        // while the pointer they use is null. Both are global and would outlive this fixture.
        SetTopStyleLoader({});
        gStyleEditor = nullptr;
        FakeServicesFixture::TearDown();
    }

    // A test that wants an outside editor calls this first; the others run with the empty loader
    // from SetUp. The lambda captures nothing, as the functions find their state through
    // gStyleEditor.
    static void useStyleEditor()
    {
        SetTopStyleLoader([] {
            TTopStyleEntryPoints e;
            e.IsTSLiteInstalled = &fakeInstalled;
            e.GetTSLiteVersion = &fakeVersion;
            e.EditStyleAttribute = &fakeAttribute;
            e.EditStyleBlock = &fakeBlock;
            e.EditStyleSheet = &fakeSheet;
            return std::optional<TTopStyleEntryPoints>(e);
        });
    }

    // A saved page holding the text (line ends as typed), the caret at the offset.
    TSyntaxEditor *page(const QString &text, qint64 caret, const QString &name = QStringLiteral("page.htm"))
    {
        // The file on disk holds a placeholder; the wanted text is put into the editor afterwards
        // and is never saved here. Callers must check for null when the file could not be opened.
        TEditorEntry *entry = open(put(name, "<p>x</p>\r\n"));
        if (!entry)
            return nullptr;
        TSyntaxEditor *editor = entry->Memo.data();
        editor->Clear();
        editor->SetSelText(text);
        editor->SetSelStart(caret);
        // Filling the editor is an edit as well. Clearing the flag lets a test see whether the
        // command itself changed the document.
        entry->Modified = false;
        return editor;
    }
    // The stored text, where a line end is one CR.
    static QString stored(QString text) { return text.replace(QStringLiteral("\r\n"), QStringLiteral("\r")); }
};

// ---------------------------------------------------------------------------
// Project timer

TEST_F(ToolCommands, TheTimerIsSetFromMinutesOrHoursAndMinutesAndWrongAnswersAskAgain)
{
    form->ShowTimer1->setChecked(true);
    struct Case {
        QStringList answers; // then Cancel
        quint32 ticks;       // from 0
        int asked;
    };
    // A minute is six ticks: 1:75 is 60 + 75 = 135 minutes, so 810. In the sixth row five answers
    // are refused and 0:20 gives 120, which makes six questions. A lone wrong answer is asked
    // twice, the second time cancelled.
    const Case cases[] = {
        {{"90"}, 540, 1},
        {{"1:30"}, 540, 1},
        {{"1:75"}, 810, 1},
        {{":30"}, 180, 1},
        {{"1:"}, 360, 1},
        {{"1:2:3", "9a", "", "99999999999", "1:9999999999", "0:20"}, 120, 6},
        {{"9a"}, 0, 2}, // asked again, then cancelled: the time stays
        {{}, 0, 1},
    };
    for (const Case &c : cases) {
        // Back to zero for each row, since a cancelled question keeps the old time and would pass
        // on the previous row's ticks.
        form->ProjectTimerTicks = 0;
        offered.clear();
        inputs.assign(c.answers.begin(), c.answers.end());
        form->ExecuteCommand(250);
        EXPECT_EQ(form->ProjectTimerTicks, c.ticks) << c.answers.join(u',').toStdString();
        EXPECT_EQ(offered.size(), c.asked) << c.answers.join(u',').toStdString();
        // Every question starts again from the current time.
        for (const QString &start : std::as_const(offered))
            EXPECT_EQ(start, "0:0");
    }
    // A change shows at once; the question starts from the time as it stands.
    form->ProjectTimerTicks = 2550 + 5;
    offered.clear();
    inputs = {QStringLiteral("1:30")};
    form->ExecuteCommand(250);
    // 2550 ticks are 425 minutes, that is 7 hours and 5 minutes. The 5 ticks on top make no full
    // minute and are dropped, and the minutes get no leading zero.
    EXPECT_EQ(offered, QStringList{"7:5"});
    EXPECT_EQ(form->StatusPanelText(3), "1 hours, 30 mins.");
}

// ---------------------------------------------------------------------------
// Jump to the matching tag

TEST_F(ToolCommands, TheJumpGoesToTheClosingTagAndBackToTheOpeningOne)
{
    // Offset 9 lies inside the outer p tag, which starts at 6. The inner pair is there to mislead:
    // its closing tag at 22 comes first, but the partner of the outer tag is the one at 27.
    TSyntaxEditor *editor = page(QStringLiteral("<div>\r\n<p class=x>a<p>b</p>c</p>\r\n</div>"), 9);
    ASSERT_NE(editor, nullptr);
    form->ExecuteCommand(251);
    EXPECT_EQ(editor->GetSelText(), "</p>");
    EXPECT_EQ(editor->SelStart(), 27);
    // The way back starts from the closing tag that the first jump left selected, and again has to
    // pass over the inner pair.
    form->ExecuteCommand(252);
    EXPECT_EQ(editor->GetSelText(), "<p class=x>");
    EXPECT_EQ(editor->SelStart(), 6);
    EXPECT_EQ(editor->Core().Text(), stored(QStringLiteral("<div>\r\n<p class=x>a<p>b</p>c</p>\r\n</div>")));

    // Right behind an unselected tag nothing happens.
    editor->SetSelStart(17);
    form->ExecuteCommand(251);
    EXPECT_EQ(editor->SelLength(), 0);
    EXPECT_EQ(editor->SelStart(), 17);

    // No partner: the status bar says so and the caret stays.
    editor->Clear();
    // The b element is never closed, and the caret at 1 is inside its tag, so the search runs to
    // the end of the text without a match.
    editor->SetSelText(u"<b>open");
    editor->SetSelStart(1);
    form->ExecuteCommand(251);
    EXPECT_EQ(editor->SelLength(), 0);
    EXPECT_EQ(editor->SelStart(), 1);
    EXPECT_EQ(form->StatusPanelText(5), " No closing tag found.");
}

// ---------------------------------------------------------------------------
// To-do list and items, help, the maker's page

TEST_F(ToolCommands, TheToDoWindowOpensOnceWithoutBeingModalAndIsFilled)
{
    auto *window = new QWidget(form.get(), Qt::Window);
    // Closing must destroy the window, not just hide it; the later part of the test waits for
    // exactly that through the QPointer.
    window->setAttribute(Qt::WA_DeleteOnClose);
    tools->TodoWindow = window;
    const QPointer<QWidget> watched(window);
    log.clear();
    form->ExecuteCommand(242);
    EXPECT_EQ(log, (QStringList{"CreateTodoList", "RefreshTodoList"}));
    EXPECT_TRUE(form->TodoFormOpen);
    EXPECT_EQ(form->TodoForm.data(), window);
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(window->isModal());
    log.clear();
    form->ExecuteCommand(242);
    // An empty log shows that the open window is used again: it is neither created nor filled a
    // second time.
    EXPECT_TRUE(log.isEmpty());
    // Closed, it goes, and the next command makes a new one.
    window->close();
    // Qt puts off the deletion after a close until the event loop runs, so the test has to let
    // events through before it looks at the flag.
    ASSERT_TRUE(QTest::qWaitFor([&] { return watched.isNull(); }, 5000));
    EXPECT_FALSE(form->TodoFormOpen);
    form->ExecuteCommand(242);
    // This time a creation is logged without a refresh after it, and the open flag must stay
    // false.
    EXPECT_EQ(log, QStringList{"CreateTodoList"});
    EXPECT_FALSE(form->TodoFormOpen);
}

TEST_F(ToolCommands, AToDoItemBecomesACommentBeforeTheSelection)
{
    TSyntaxEditor *editor = page(QStringLiteral("<p>links</p>"), 3);
    ASSERT_NE(editor, nullptr);
    // Caret 3 and length 5 select the word "links". It must still be selected after the comment
    // has gone in before it.
    editor->SetSelLength(5);
    tools->TodoAccepted = true;
    // Priority 0 and the empty owner leave no trace in the comment; the category appears as -cweb.
    tools->Todo = TTodoItem{0, QString(), QStringLiteral("web"), QStringLiteral("fix links")};
    form->ExecuteCommand(243);
    EXPECT_EQ(editor->Core().Text(), "<p><!-- TODO -cweb : fix links -->links</p>");
    EXPECT_EQ(editor->GetSelText(), "links");
    // Cancelled: nothing.
    tools->TodoAccepted = false;
    form->ExecuteCommand(243);
    EXPECT_EQ(editor->Core().Text(), "<p><!-- TODO -cweb : fix links -->links</p>");
}

TEST_F(ToolCommands, TheMakersPageOpensRawInTheHelpBrowser)
{
    // Each browser is a script that writes down what it was started with.
    auto browser = [this](const QString &name) {
        // The script writes each argument on a line of its own. An address split in two, or an
        // extra option, would therefore show up as a further line in the .args file.
        const QString script = put(name, QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$@\" > '%1'\n")
                                             .arg(doc(name + QStringLiteral(".args")))
                                             .toUtf8());
        // The script must be executable, or it can't be started as a program.
        QFile::setPermissions(script, QFile::permissions(script) | QFileDevice::ExeOwner);
        return script;
    };
    form->Ini->WriteString(QStringLiteral("browse"), QStringLiteral("Netscape"), browser(QStringLiteral("netscape")));
    form->Ini->WriteString(QStringLiteral("browse"), QStringLiteral("IExplorer"), browser(QStringLiteral("iexplore")));
    form->Ini->WriteString(QStringLiteral("browse"), QStringLiteral("Opera"), browser(QStringLiteral("opera")));
    form->MakerPageAddress = QStringLiteral("http://127.0.0.1:9/orvane?lang=en#top");
    struct Case {
        int setting;
        int chosen; // what the choice gives for an unset one
        const char *started;
        bool asked;
    };
    // Settings 1 to 3 name a browser directly. Both -1 and 7 lie outside that range, so the choice
    // is asked for and its answer decides: 2 starts iexplore, 1 starts netscape.
    const Case cases[] = {
        {1, 0, "netscape", false},
        {2, 0, "iexplore", false},
        {3, 0, "opera", false},
        {-1, 2, "iexplore", true},
        {7, 1, "netscape", true},
    };
    for (const Case &c : cases) {
        // Netscape is started in the first and in the last row. Without this its old file would
        // satisfy the wait below before the new process had written anything.
        for (const char *name : {"netscape", "iexplore", "opera"})
            QFile::remove(doc(QString::fromLatin1(name) + QStringLiteral(".args")));
        form->Ini->WriteInteger(QStringLiteral("help"), QStringLiteral("browser"), c.setting);
        aids->HelpBrowser = c.chosen;
        log.clear();
        form->ExecuteCommand(253);
        EXPECT_EQ(log.contains(QStringLiteral("ChooseHelpBrowser")), c.asked) << c.setting;
        QFile args(doc(QString::fromLatin1(c.started) + QStringLiteral(".args")));
        // The browser runs as a separate process, and the shell creates the file before printf
        // fills it. Waiting for a size above zero avoids reading it empty.
        ASSERT_TRUE(QTest::qWaitFor([&] { return args.exists() && args.size() > 0; }, 10000)) << c.setting;
        ASSERT_TRUE(args.open(QIODevice::ReadOnly));
        // The whole address arrives as one argument, with its query and fragment neither escaped
        // nor cut off.
        EXPECT_EQ(args.readAll(), "http://127.0.0.1:9/orvane?lang=en#top\n") << c.setting;
    }
    EXPECT_TRUE(prompts.isEmpty());

    // A build without the page says so.
    form->MakerPageAddress.clear();
    log.clear();
    form->ExecuteCommand(253);
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_EQ(prompts[0].Text, "This copy of Orvane HTML has no web page to show.");
    // Without an address the browser choice must not be asked for either, whatever the setting
    // holds.
    EXPECT_TRUE(log.isEmpty());
}

TEST_F(ToolCommands, TheDefaultChoiceOfTheHelpBrowserIsStored)
{
    // The real default service replaces the fake one here, because its own choice is under test.
    form->SetServices(std::make_unique<TDefaultWritingAids>(*form), nullptr);
    const QString program = put(QStringLiteral("iexplore"), "#!/bin/sh\n");
    struct Case {
        QString netscape, iexplorer;
        int browser;
    };
    // Netscape comes first if its program exists, then IExplorer, and 3 is the answer when neither
    // is there. The last row gives Netscape a path without a file, which counts like no path and
    // leads to 2.
    const Case cases[] = {
        {QString(), QString(), 3},
        {QString(), program, 2},
        {program, program, 1},
        {doc(QStringLiteral("missing")), program, 2},
    };
    for (const Case &c : cases) {
        form->Ini->WriteString(QStringLiteral("browse"), QStringLiteral("Netscape"), c.netscape);
        form->Ini->WriteString(QStringLiteral("browse"), QStringLiteral("IExplorer"), c.iexplorer);
        EXPECT_EQ(form->Aids().ChooseHelpBrowser(), c.browser);
        // Neighbouring rows expect different numbers (3, 2, 1, 2), so a value left from the row
        // before can't pass for a newly stored one.
        EXPECT_EQ(form->Ini->ReadInteger(QStringLiteral("help"), QStringLiteral("browser"), -1), c.browser);
    }
}

TEST_F(ToolCommands, TheMenusOfferTheCommandsWhereTheyBelong)
{
    // Lists the command numbers of a menu in their order. Separators and submenus are left out, so
    // the commands inside a submenu have to be looked up on that submenu.
    auto numbers = [](const QMenu *menu) {
        QList<int> found;
        for (const QAction *item : menu->actions())
            if (!item->isSeparator() && !item->menu())
                found << item->data().toInt();
        return found;
    };
    QMenu *tasks = nullptr;
    for (QAction *top : form->menuBar()->actions())
        if (top->menu() && top->text() == QLatin1String("T&asks"))
            tasks = top->menu();
    ASSERT_NE(tasks, nullptr);
    // The current document's tasks, the ESI runs among them, then Perl.
    EXPECT_EQ(numbers(tasks).mid(0, 12), (QList<int>{301, 311, 321, 331, 341, 351, 361, 391, 211, 221, 701, 702}));
    const QMenu *actions = form->EPopup->findChild<QMenu *>(QStringLiteral("Actions1"));
    ASSERT_NE(actions, nullptr);
    EXPECT_TRUE(numbers(actions).contains(701) && numbers(actions).contains(702));
    EXPECT_TRUE(numbers(form->Projectpopup).contains(650));
    EXPECT_TRUE(numbers(form->EPopup).contains(243) && numbers(form->EPopup).contains(657));
}

// ---------------------------------------------------------------------------
// Style commands

TEST_F(ToolCommands, TheStyleItemIsBackAt657BeforeEveryCommand)
{
    // The numbers 0 and -1 stand beside a normal command to show that the reset doesn't depend on
    // which number is run.
    for (int n : {0, 241, -1}) {
        form->EditstyleinTopStyle1->setData(658);
        form->ExecuteCommand(n);
        EXPECT_EQ(form->EditstyleinTopStyle1->data().toInt(), 657) << n;
    }
    // A click on the item runs the number the pop-up gave it.
    put(QStringLiteral("a.css"), "p {}\n");
    TSyntaxEditor *editor = page(QStringLiteral("<link rel=stylesheet href=a.css>"), 2);
    ASSERT_NE(editor, nullptr);
    // The click has to read 658 before running a command puts the item back to 657. The current
    // tab a.css shows that the number was taken in time, and the data afterwards shows the reset.
    form->EditstyleinTopStyle1->setData(658);
    form->EditstyleinTopStyle1->trigger();
    EXPECT_EQ(QFileInfo(form->CurrentEntry()->FileName).fileName(), "a.css");
    EXPECT_EQ(form->EditstyleinTopStyle1->data().toInt(), 657);
    EXPECT_TRUE(prompts.isEmpty());
}

TEST_F(ToolCommands, WithoutAStyleSheetEditorTheStyleCommandsSaySoAndChangeNothing)
{
    const QString text = QStringLiteral("<style>\r\np{}\r\n</style>\r\n<p class=x>a</p>");
    struct Case {
        int n;
        qint64 caret;
    };
    // In stored characters the style tag covers 0 to 6 and the p tag starts at 21. So 657 is tried
    // at 24 inside the p tag, and at 3 inside the style tag.
    for (const Case &c : {Case{655, 3}, Case{656, 0}, Case{657, 24}, Case{657, 3}}) {
        TSyntaxEditor *editor = page(text, c.caret);
        ASSERT_NE(editor, nullptr);
        prompts.clear();
        form->ExecuteCommand(c.n);
        ASSERT_EQ(prompts.size(), 1) << c.n;
        EXPECT_TRUE(prompts[0].Text.contains(QLatin1String("TopStyle"))) << c.n;
        EXPECT_EQ(editor->Core().Text(), stored(text)) << c.n;
        // The flag is checked besides the text, since a command could put the same text back and
        // still mark the document as changed.
        EXPECT_FALSE(form->CurrentEntry()->Modified) << c.n;
        EXPECT_EQ(editor->SelStart(), c.caret) << c.n;
        EXPECT_EQ(editor->SelLength(), 0) << c.n;
    }
    // Away from any tag 657 has nothing to edit.
    TSyntaxEditor *editor = page(QStringLiteral("plain text"), 4);
    prompts.clear();
    form->ExecuteCommand(657);
    EXPECT_TRUE(prompts.isEmpty());
    EXPECT_EQ(editor->Core().Text(), "plain text");
}

TEST_F(ToolCommands, AStyleBlockIsEditedWithoutTheLineBreaksNextToItsTags)
{
    useStyleEditor();
    const QString text =
        QStringLiteral("<html>\r\n<style type=\"text/css\">\r\n\r\np { color: red }\r\n\r\n</STYLE>\r\n</html>");
    // Offset 10 is inside the opening style tag, which starts at 7; the caret needn't be in the
    // rules themselves.
    TSyntaxEditor *editor = page(text, 10);
    ASSERT_NE(editor, nullptr);
    styleEditor.Reply = QStringLiteral("h1 {}\r\nh2 {}");
    form->ExecuteCommand(655);
    // The editor gets the bare rule without the blank lines around it. They stay in the document
    // and enclose the reply, so repeated edits don't add or lose any.
    EXPECT_EQ(styleEditor.Calls, QStringList{"block p { color: red }"});
    EXPECT_EQ(editor->Core().Text(),
              stored(QStringLiteral("<html>\r\n<style type=\"text/css\">\r\n\r\nh1 {}\r\nh2 {}\r\n\r\n</STYLE>\r\n</html>")));

    // Declined: the text stays and the caret goes back.
    styleEditor.Calls.clear();
    styleEditor.Accept = false;
    // The page is filled anew, because the accepted edit above has already replaced the rule.
    editor = page(text, 10);
    form->ExecuteCommand(655);
    EXPECT_EQ(styleEditor.Calls.size(), 1);
    EXPECT_EQ(editor->Core().Text(), stored(text));
    EXPECT_EQ(editor->SelStart(), 10);
    EXPECT_EQ(editor->SelLength(), 0);
    EXPECT_FALSE(form->CurrentEntry()->Modified);

    // Not in a style element: nothing to hand over.
    styleEditor.Calls.clear();
    editor = page(QStringLiteral("<p class=x>a</p>"), 2);
    form->ExecuteCommand(655);
    EXPECT_TRUE(styleEditor.Calls.isEmpty());
    EXPECT_EQ(editor->Core().Text(), "<p class=x>a</p>");
}

TEST_F(ToolCommands, AStyleAttributeIsEditedAndWrittenBackIntoItsTag)
{
    useStyleEditor();
    styleEditor.Reply = QStringLiteral("color: red");
    struct Case {
        const char *text;
        qint64 caret;
        bool upper;
        const char *offered;
        const char *result;
    };
    // The UppercaseTags setting decides how the attribute name is written, not the tag:
    // STYLE=margin:0 comes back as style. An unquoted value gains quotes, a closing slash stays
    // last, and a tab after the tag name turns into a blank.
    const Case cases[] = {
        {"<p class=x>a</p>", 2, false, "", "<p class=x style=\"color: red\">a</p>"},
        {"<p style=\"margin: 0\" id=y>a</p>", 2, true, "margin: 0", "<p STYLE=\"color: red\" id=y>a</p>"},
        {"<P STYLE=margin:0>a</P>", 2, false, "margin:0", "<P style=\"color: red\">a</P>"},
        {"a<br />b", 3, false, "", "a<br style=\"color: red\" />b"},
        {"<p\tclass=x>a</p>", 2, false, "", "<p class=x style=\"color: red\">a</p>"},
    };
    for (const Case &c : cases) {
        form->Ini->WriteBool(QStringLiteral("General"), QStringLiteral("UppercaseTags"), c.upper);
        TSyntaxEditor *editor = page(QString::fromLatin1(c.text), c.caret);
        ASSERT_NE(editor, nullptr);
        styleEditor.Calls.clear();
        form->ExecuteCommand(657);
        // A tag without a style attribute still reaches the editor, with an empty value, so the
        // log line ends in the blank after the kind.
        EXPECT_EQ(styleEditor.Calls, QStringList{QStringLiteral("attribute ") + QLatin1String(c.offered)}) << c.text;
        EXPECT_EQ(editor->Core().Text(), QString::fromLatin1(c.result)) << c.text;
        // The selection is the one from before.
        EXPECT_EQ(editor->SelStart(), c.caret) << c.text;
        EXPECT_EQ(editor->SelLength(), 0) << c.text;
    }
    // Back to lower case, because the results expected below are written with a small style.
    form->Ini->WriteBool(QStringLiteral("General"), QStringLiteral("UppercaseTags"), false);

    // A value with double quotes goes back in single ones.
    styleEditor.Reply = QStringLiteral("font-family: \"A B\"");
    TSyntaxEditor *editor = page(QStringLiteral("<p>a</p>"), 1);
    form->ExecuteCommand(657);
    // Double quotes around this value would end the attribute at the first quote inside it.
    EXPECT_EQ(editor->Core().Text(), "<p style='font-family: \"A B\"'>a</p>");

    // Declined: the tag stays.
    styleEditor.Accept = false;
    editor = page(QStringLiteral("<p class=x>a</p>"), 2);
    form->ExecuteCommand(657);
    EXPECT_EQ(editor->Core().Text(), "<p class=x>a</p>");
    EXPECT_FALSE(form->CurrentEntry()->Modified);
}

TEST_F(ToolCommands, OnStyleAndLinkTagsTheStyleItemRunsTheirOwnCommands)
{
    useStyleEditor();
    styleEditor.Reply = QStringLiteral("b {}");
    TSyntaxEditor *editor = page(QStringLiteral("<style>a {}</style>"), 2);
    ASSERT_NE(editor, nullptr);
    form->ExecuteCommand(657);
    // On a style tag 657 must hand over the sheet as a block, not offer a style attribute for the
    // tag itself.
    EXPECT_EQ(styleEditor.Calls, QStringList{"block a {}"});
    EXPECT_EQ(editor->Core().Text(), "<style>b {}</style>");

    // A link breaks its name off at a line break.
    const QString sheet = put(QStringLiteral("site.css"), "p {}\n");
    styleEditor.Calls.clear();
    editor = page(QStringLiteral("<link\r\nrel=stylesheet href=\"site.css\">"), 2);
    const QString document = form->CurrentEntry()->FileName;
    form->ExecuteCommand(657);
    // The relative href arrives as the full path of the sheet, followed by the document that links
    // to it. If the line break were taken into the tag name, the link wouldn't be recognised and
    // nothing would be logged.
    EXPECT_EQ(styleEditor.Calls, QStringList{QStringLiteral("sheet %1 | %2").arg(sheet, document)});
    // A link to anything else is no style sheet.
    styleEditor.Calls.clear();
    editor = page(QStringLiteral("<link rel=icon href=\"site.css\">"), 2);
    form->ExecuteCommand(657);
    EXPECT_TRUE(styleEditor.Calls.isEmpty());
    EXPECT_TRUE(prompts.isEmpty());
}

TEST_F(ToolCommands, ALinkedStyleSheetOpensInATabOrSaysWhatIsWrong)
{
    put(QStringLiteral("site.css"), "p {}\n");
    // The folder serves two rows: css/b.css is a sheet inside it, and href="css" names the folder
    // itself, which exists but must be reported as not found.
    QDir(docs.path()).mkdir(QStringLiteral("css"));
    put(QStringLiteral("css/b.css"), "b {}\n");
    struct Case {
        const char *link;
        const char *opened;  // the tab that is current afterwards
        const char *message; // the error box; %1 the folder of the documents
    };
    // A link that isn't a style sheet is passed over in silence: the page stays current and no
    // message appears. A missing href and a missing file each get an error box.
    const Case cases[] = {
        {"<link rel=stylesheet href=site.css>", "site.css", nullptr},
        {"<LINK REL=\"StyleSheet\" HREF=\"css/b.css\">", "b.css", nullptr},
        {"<link rel=stylesheet type=text/css>", "page.htm", "Now href attribute found."},
        {"<link rel=stylesheet href=\"gone.css\">", "page.htm", "\"%1/gone.css\" not found."},
        {"<link rel=stylesheet href=\"css\">", "page.htm", "\"%1/css\" not found."},
        {"<link rel=icon href=site.css>", "page.htm", nullptr},
    };
    for (const Case &c : cases) {
        form->ExecuteCommand(5);
        TSyntaxEditor *editor = page(QString::fromLatin1(c.link), 2);
        ASSERT_NE(editor, nullptr);
        prompts.clear();
        form->ExecuteCommand(658);
        EXPECT_EQ(QFileInfo(form->CurrentEntry()->FileName).fileName(), QLatin1String(c.opened)) << c.link;
        if (c.message) {
            ASSERT_EQ(prompts.size(), 1) << c.link;
            // The message names the full path, so the href is resolved against the folder of the
            // document before the file is looked for.
            EXPECT_EQ(prompts[0].Text, QString::fromLatin1(c.message).arg(docs.path())) << c.link;
            EXPECT_EQ(prompts[0].Type, mtError);
        } else {
            EXPECT_TRUE(prompts.isEmpty()) << c.link;
        }
        // The link's document is as it was.
        EXPECT_EQ(editor->Core().Text(), QString::fromLatin1(c.link)) << c.link;
        EXPECT_EQ(editor->SelStart(), 2) << c.link;
        EXPECT_EQ(editor->SelLength(), 0) << c.link;
    }
}

} // namespace
