// The Macros menu on the real window: recording typed keys, playing them into
// other documents, the macro files, the recent macros, and grouped undo.
#include "fake_services.h"
#include "main_form_fixture.h"

#include "platform/macro_recorder.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QFile>
#include <QWindow>

using namespace orv;
using namespace orv::testing;

namespace {

// Runs the macro commands on the real window with the file dialog, the prompts and the tools
// replaced. Keys go to the focused window as if typed, so recording and playback depend on the
// window being active and an editor having the focus. Tests that are not about recording put
// events straight into MacroMachine and set MacroFile to match, because the menu goes by the
// form's fields.
class MacroCommands : public MainWindowFixture {
protected:
    QStringList log;
    FakeTools *tools = nullptr;
    // What the replaced file dialog returns, for saving and opening alike; an empty string stands
    // for a cancelled dialog.
    QString macroDialogAnswer;
    QList<bool> macroDialogs; // save or open, in order

    void SetUp() override
    {
        MainWindowFixture::SetUp();
        attach();
    }
    // Everything set here belongs to one form, so it has to be done again whenever the fixture
    // builds a new one. The window must be active at the end, or typed keys have no target.
    void attach()
    {
        auto t = std::make_unique<FakeTools>(log);
        tools = t.get();
        form->SetServices(std::make_unique<FakeAids>(log), std::move(t));
        form->OnMacroFileDialog = [this](bool save, const TSaveDialogSetup &setup) {
            macroDialogs << save;
            EXPECT_EQ(setup.DefaultExt, QStringLiteral("mcr"));
            EXPECT_EQ(setup.InitialFolder, form->MacroFolder());
            return macroDialogAnswer;
        };
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    }
    // Saves first, because the new form can only know what was written to the settings. The base
    // class is named explicitly, so that the SetUp of this class does not run and attach() is
    // called once.
    void restart()
    {
        form->SaveSettings();
        MainWindowFixture::TearDown();
        MainWindowFixture::SetUp();
        attach();
    }
    // Writes the file, opens it and waits for the focus, so that keys sent next arrive in this
    // editor. Returns null if the file does not open.
    TSyntaxEditor *document(const QString &name, const QByteArray &text = QByteArray())
    {
        TEditorEntry *entry = open(put(name, text));
        if (!entry)
            return nullptr;
        entry->Memo->setFocus();
        // EXPECT and not ASSERT, because ASSERT cannot be used in a function that returns a value.
        EXPECT_TRUE(QTest::qWaitFor([&] { return entry->Memo->hasFocus(); }, 5000));
        return entry->Memo.data();
    }
    static void type(const char *text)
    {
        // Looks up the focused window for every key, since a key may change it.
        for (const char *p = text; *p; ++p)
            QTest::keyClick(QGuiApplication::focusWindow(), *p);
    }
    static void key(Qt::Key k) { QTest::keyClick(QGuiApplication::focusWindow(), k); }
    // A menu item as the user clicks it: the menu opens first.
    void click(QAction *item)
    {
        // Opening the menu brings the enabled states up to date, and triggering a disabled item
        // does nothing. Without this call a click could act on an old state.
        form->Macros1Click();
        item->trigger();
    }
    // Leaves kind at its default; release() builds on this and changes only the kind.
    static TMacroEvent press(int k, const QString &text = QString())
    {
        TMacroEvent e;
        e.key = k;
        e.text = text;
        return e;
    }
    static TMacroEvent release(int k, const QString &text = QString())
    {
        TMacroEvent e = press(k, text);
        e.kind = TMacroEvent::Release;
        return e;
    }
    // Home, "-", Down: marks a line and moves to the next.
    static QList<TMacroEvent> markLineMacro()
    {
        // Every press has its release, as in a real recording. At the start of "a\nb" it gives
        // "-a" and leaves the caret on the second line.
        return {press(Qt::Key_Home), release(Qt::Key_Home), press(Qt::Key_Minus, QStringLiteral("-")),
                release(Qt::Key_Minus, QStringLiteral("-")), press(Qt::Key_Down), release(Qt::Key_Down)};
    }
};

} // namespace

TEST_F(MacroCommands, TheMenuFollowsTheMacroAndItsState)
{
    const QString named = form->MacroFolder() + QStringLiteral("mine.mcr");
    // One row of the table: the macro file and state given to the form, then the four enabled
    // flags, the two captions and the index of the record item's picture.
    struct Case {
        QString file;
        int state;
        bool record, save, play, multi;
        QString recordText, playText;
        int image;
    };
    const QString temp = form->TempMacroFile();
    // Without a macro file the state makes no difference, and only Record is enabled. With one,
    // state 0 enables all four items, state 1 none, and state 2 only the first, which then reads
    // Stop and changes its picture.
    const Case cases[] = {
        {QString(), 0, true, false, false, false, "&Record", "", 19},
        {QString(), 2, true, false, false, false, "&Record", "", 19},
        {temp, 0, true, true, true, true, "&Record", "Playback temp. macro", 19},
        {temp, 1, false, false, false, false, "&Record", "Playback temp. macro", 19},
        {temp, 2, true, false, false, false, "&Stop", "Playback temp. macro", 29},
        {named, 0, true, true, true, true, "&Record", "Playback mine.mcr", 19},
        {named, 1, false, false, false, false, "&Record", "Playback mine.mcr", 19},
        {named, 2, true, false, false, false, "&Stop", "Playback mine.mcr", 29},
    };
    for (const Case &c : cases) {
        // Set directly, with no macro recorded or loaded: the menu has to follow these two fields
        // alone.
        form->MacroFile = c.file;
        form->MacroState = c.state;
        form->Macros1Click();
        const std::string at = c.file.toStdString() + " state " + std::to_string(c.state);
        EXPECT_EQ(form->recordmacro1->isEnabled(), c.record) << at;
        EXPECT_EQ(form->Savemacro1->isEnabled(), c.save) << at;
        EXPECT_EQ(form->playmacro1->isEnabled(), c.play) << at;
        EXPECT_EQ(form->Multiplay1->isEnabled(), c.multi) << at;
        EXPECT_EQ(form->recordmacro1->text(), c.recordText) << at;
        // An empty caption in the table means that the text of the play item is not checked.
        if (!c.playText.isEmpty()) {
            EXPECT_EQ(form->playmacro1->text(), c.playText) << at;
        }
        // Copies of one icon share their cache key, so equal keys mean the same picture from the
        // list.
        EXPECT_EQ(form->recordmacro1->icon().cacheKey(), form->ImageList1.value(c.image).cacheKey()) << at;
    }
    // Leaves the form idle before it is taken down.
    form->MacroState = 0;
}

TEST_F(MacroCommands, ARecordedMacroPlaysIntoAnotherDocumentAndSurvivesItsFile)
{
    TSyntaxEditor *first = document(QStringLiteral("first.htm"));
    ASSERT_NE(first, nullptr);
    click(form->recordmacro1);
    EXPECT_EQ(form->MacroState, 2);
    EXPECT_TRUE(form->windowTitle().contains(QStringLiteral("recording")));
    type("abc");
    // Pause ends the recording. It belongs neither to the text nor to the macro, which the saved
    // file is checked for below.
    key(Qt::Key_Pause);
    EXPECT_EQ(form->MacroState, 0);
    EXPECT_EQ(first->Text(), QStringLiteral("abc"));
    EXPECT_EQ(form->MacroFile, form->TempMacroFile());
    EXPECT_TRUE(QFile::exists(form->TempMacroFile()));
    form->Macros1Click();
    EXPECT_EQ(form->playmacro1->text(), QStringLiteral("Playback temp. macro"));

    // The new document takes the focus, so playback goes there and the first one must stay as it
    // was.
    TSyntaxEditor *second = document(QStringLiteral("second.htm"));
    click(form->playmacro1);
    EXPECT_EQ(form->MacroState, 0);
    EXPECT_EQ(second->Text(), QStringLiteral("abc"));
    EXPECT_EQ(first->Text(), QStringLiteral("abc"));

    // Saved under a name: listed, and the file holds no stop key.
    macroDialogAnswer = form->MacroFolder() + QStringLiteral("three.mcr");
    click(form->Savemacro1);
    EXPECT_EQ(form->MacroFile, macroDialogAnswer);
    // The recent list holds bare file names, without the macro folder.
    EXPECT_EQ(form->RecentMacros, QStringList{QStringLiteral("three.mcr")});
    QFile saved(macroDialogAnswer);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QByteArray bytes = saved.readAll();
    EXPECT_TRUE(bytes.startsWith("OrvaneMacro 1\n"));
    EXPECT_FALSE(bytes.contains(QByteArray::number(int(Qt::Key_Pause))));

    // Loaded again into a program that holds another macro.
    form->MacroMachine->SetEvents({});
    form->MacroFile = form->TempMacroFile();
    TSyntaxEditor *third = document(QStringLiteral("third.htm"));
    // 604 asks for a macro file through the open dialog, which answers with the file just saved.
    form->ExecuteCommand(604);
    EXPECT_EQ(form->MacroFile, macroDialogAnswer);
    click(form->playmacro1);
    EXPECT_EQ(third->Text(), QStringLiteral("abc"));
    EXPECT_EQ(macroDialogs, (QList<bool>{true, false}));
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
}

TEST_F(MacroCommands, RecordingOverTheTemporaryMacroOffersToSaveIt)
{
    document(QStringLiteral("page.htm"));
    const QList<TMacroEvent> held = markLineMacro();
    struct Case {
        int answer;
        QString saveAs; // the save dialog's answer
        bool records;
        bool saved;
    };
    // Recording starts only if the old macro was saved or given up. Answering yes and then
    // cancelling the save dialog counts as cancelling the whole command.
    const Case cases[] = {
        {mrCancel, QString(), false, false},
        {mrYes, QString(), false, false}, // the save was cancelled
        {mrYes, QStringLiteral("kept.mcr"), true, true},
        {mrNo, QString(), true, false},
    };
    for (const Case &c : cases) {
        // Put back for every case, because a case that recorded has replaced the held macro, and
        // the question is asked only while a temporary one is there.
        form->MacroFile = form->TempMacroFile();
        form->MacroMachine->SetEvents(held);
        prompts.clear();
        answers = {c.answer};
        macroDialogAnswer = c.saveAs.isEmpty() ? QString() : form->MacroFolder() + c.saveAs;
        click(form->recordmacro1);
        ASSERT_EQ(prompts.size(), 1) << c.answer;
        EXPECT_EQ(prompts[0].Text, QStringLiteral("Do you want to save the previously recorded macro?"));
        EXPECT_EQ(form->MacroMachine->IsRecording(), c.records) << c.answer;
        EXPECT_EQ(form->MacroState, c.records ? 2 : 0) << c.answer;
        EXPECT_EQ(QFile::exists(form->MacroFolder() + QStringLiteral("kept.mcr")), c.saved) << c.answer;
        if (c.records) {
            EXPECT_EQ(form->MacroFile, form->TempMacroFile());
            // The same menu item ends the recording while the state is 2.
            click(form->recordmacro1); // stop
            EXPECT_EQ(form->MacroState, 0);
        }
        // The next case expects to start without this file, so it cannot be left behind.
        QFile::remove(form->MacroFolder() + QStringLiteral("kept.mcr"));
    }
}

TEST_F(MacroCommands, RepeatedPlaybackIsOneUndoStepAndStopsAtTheEnd)
{
    TSyntaxEditor *editor = document(QStringLiteral("five.htm"), "one\ntwo\nthree\nfour\nfive");
    ASSERT_NE(editor, nullptr);
    // Read back from the editor, which holds line ends as a CR; the text written to the file would
    // not compare equal.
    const QString original = editor->Core().Text();
    form->MacroMachine->SetEvents(markLineMacro());
    form->MacroFile = form->TempMacroFile();
    ASSERT_TRUE(form->GroupUndo1->isChecked());

    // To the end: the last run leaves the caret where it was, and that ends it.
    form->PlayMacroRepeated(-1);
    // Before the fifth run the caret stands at offset 24, one character into "five". Home and "-"
    // bring it to 24 again, and Down finds no further line, so the run changes nothing about the
    // caret and the playback stops.
    EXPECT_EQ(editor->Core().Text(), QStringLiteral("-one\r-two\r-three\r-four\r-five"));
    EXPECT_EQ(form->MacroState, 0);
    // 20 is undo and 21 redo. One undo has to take back all five runs together.
    form->ExecuteCommand(20);
    EXPECT_EQ(editor->Core().Text(), original);

    // The macro works from the caret's line downwards, so the count of three only gives the first
    // three lines from here.
    editor->SetSelStart(0);
    form->PlayMacroRepeated(3);
    EXPECT_EQ(editor->Core().Text(), QStringLiteral("-one\r-two\r-three\rfour\rfive"));
    form->ExecuteCommand(20);
    EXPECT_EQ(editor->Core().Text(), original);
    form->ExecuteCommand(21);
    EXPECT_EQ(editor->Core().Text(), QStringLiteral("-one\r-two\r-three\rfour\rfive"));

    // Multiplay plays the held macro as often as the dialog says.
    editor->SelectAll();
    editor->SetSelText(u"a\nb\nc");
    editor->SetSelStart(0);
    // The answer of the multiplay dialog: how often, and which macro. This name stands for the one
    // held in memory.
    tools->Multiplay = {2, QStringLiteral("Temporary macro")};
    click(form->Multiplay1);
    EXPECT_EQ(editor->Core().Text(), QStringLiteral("-a\r-b\rc"));
}

TEST_F(MacroCommands, GroupUndoTakesATypedWordAtOnce)
{
    TSyntaxEditor *editor = document(QStringLiteral("word.htm"));
    type("word");
    // The word was typed while grouping was on, yet one undo now takes a single letter. The
    // setting counts when undo or redo runs, not while typing.
    form->GroupUndo1->setChecked(false);
    form->ExecuteCommand(20);
    EXPECT_EQ(editor->Core().Text(), QStringLiteral("wor"));
    form->ExecuteCommand(21);
    EXPECT_EQ(editor->Core().Text(), QStringLiteral("word"));
    form->GroupUndo1->setChecked(true);
    form->ExecuteCommand(20);
    EXPECT_EQ(editor->Core().Text(), QString());
    form->ExecuteCommand(20); // nothing left: nothing happens
    EXPECT_EQ(editor->Core().Text(), QString());
    // Redo groups as well and brings back all four letters in one step.
    form->ExecuteCommand(21);
    EXPECT_EQ(editor->Core().Text(), QStringLiteral("word"));

    // A caret jump ends the run: the word typed after it goes alone.
    editor->SetSelStart(0);
    type("x");
    form->ExecuteCommand(20);
    // The text was "xword". Only the x goes, although grouping is on.
    EXPECT_EQ(editor->Core().Text(), QStringLiteral("word"));
}

TEST_F(MacroCommands, AFileThatIsNoMacroKeepsTheCurrentOne)
{
    const QList<TMacroEvent> held = markLineMacro();
    form->MacroMachine->SetEvents(held);
    form->MacroFile = form->TempMacroFile();
    macroDialogAnswer = put(QStringLiteral("bad.mcr"), "not a macro");
    form->ExecuteCommand(604);
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_EQ(prompts[0].Text, QStringLiteral("The File %1 is not a valid MacroFile").arg(macroDialogAnswer));
    EXPECT_EQ(form->MacroFile, form->TempMacroFile());
    // Loading must not touch the held events before the file has proved valid.
    EXPECT_EQ(form->MacroMachine->Events(), held);

    // Multiplay of a named macro that does not load plays nothing.
    TSyntaxEditor *editor = document(QStringLiteral("page2.htm"), "x");
    // The dialog gives a name without a folder, so the bad file has to lie in the macro folder to
    // be found.
    QFile::copy(macroDialogAnswer, form->MacroFolder() + QStringLiteral("bad.mcr"));
    tools->Multiplay = {1, QStringLiteral("bad.mcr")};
    click(form->Multiplay1);
    EXPECT_EQ(form->MacroFile, form->TempMacroFile());
    // The held macro would have made this "-x", so it is not played in place of the one that
    // failed to load.
    EXPECT_EQ(editor->Core().Text(), QStringLiteral("x"));
}

TEST_F(MacroCommands, RecentMacrosPlayOrGoWhenTheirFileIsGone)
{
    TSyntaxEditor *editor = document(QStringLiteral("page2.htm"), "a\nb");
    form->MacroMachine->SetEvents(markLineMacro());
    // SaveToFile is called directly here, so the test makes sure itself that the folder exists.
    QDir().mkpath(form->MacroFolder());
    form->MacroMachine->SaveToFile(form->MacroFolder() + QStringLiteral("mark.mcr"));
    // Emptied so that the events checked below can only come from mark.mcr.
    form->MacroMachine->SetEvents({});
    form->RecentMacros = {QStringLiteral("gone.mcr"), QStringLiteral("mark.mcr")};
    form->Macros1Click();

    // A missing file is reported once and its name is dropped from the list; the other name stays.
    form->MacroMRUManagerClick(QStringLiteral("gone.mcr"));
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_EQ(prompts[0].Text, QStringLiteral("\"gone.mcr\" not found."));
    EXPECT_EQ(form->RecentMacros, QStringList{QStringLiteral("mark.mcr")});

    form->MacroMRUManagerClick(QStringLiteral("mark.mcr"));
    EXPECT_EQ(form->MacroMachine->Events(), markLineMacro());
    EXPECT_EQ(prompts.size(), 1);
    EXPECT_EQ(form->MacroFile, form->MacroFolder() + QStringLiteral("mark.mcr"));
    // The click loads the macro and also plays it at once: one run marks the first line only.
    EXPECT_EQ(editor->Core().Text(), QStringLiteral("-a\rb"));
}

TEST_F(MacroCommands, RecentFilesAndMacrosSurviveARestart)
{
    form->RecentMacros = {QStringLiteral("one.mcr"), QStringLiteral("two.mcr")};
    const QStringList files = {doc(QStringLiteral("a.htm")), doc(QStringLiteral("b.htm"))};
    form->RecentFiles = files;
    // The form is a new object after this, so both lists can only come from the saved settings,
    // with their order kept.
    restart();
    EXPECT_EQ(form->RecentMacros, (QStringList{QStringLiteral("one.mcr"), QStringLiteral("two.mcr")}));
    EXPECT_EQ(form->RecentFiles, files);
}
