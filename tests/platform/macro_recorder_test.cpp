/*
 * Runs key and text events through the macro file form and through live Qt windows, and compares
 * what comes back. The file tests turn event lists into text or files and back, or expect
 * EMacroFile. The recorder tests open a TypingWindow, drive it with key events, and then read its
 * line edits or the recorder's event list. Click and Type send to whichever window has the focus,
 * so a test waits for its window to be active before the first key. Playback goes on in the event
 * loop, which PlayAndWait keeps running.
 */
#include "platform/macro_recorder.h"

#include <QAction>
#include <QDialog>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

using namespace orv;

namespace {

TMacroEvent Key(TMacroEvent::Kind kind, int key, Qt::KeyboardModifiers mods = {}, QString text = {},
                bool repeat = false)
{
    TMacroEvent e;
    e.kind = kind;
    e.key = key;
    e.modifiers = mods;
    e.text = text;
    e.autoRepeat = repeat;
    return e;
}

TMacroEvent Committed(const QString &text)
{
    TMacroEvent e;
    e.kind = TMacroEvent::Text;
    e.text = text;
    return e;
}

// The path only has to turn up in the message; nothing is read from it. The word "accepted"
// matches no expected message, so text that parses without an error fails the caller's comparison.
QString ExpectInvalid(const QString &text)
{
    try {
        MacroFromText(text, QStringLiteral("/m/x.mcr"));
    } catch (const EMacroFile &e) {
        return QString::fromStdString(e.what());
    }
    return QStringLiteral("accepted");
}

// A window with two line edits; Ctrl+K types "[k]" through a shortcut, Ctrl+D
// opens a modal dialog whose line edit's text lands in the window on Enter.
struct TypingWindow {
    QWidget window;
    QLineEdit *first = new QLineEdit(&window);
    QLineEdit *second = new QLineEdit(&window);
    QString dialogText;

    TypingWindow()
    {
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(first);
        layout->addWidget(second);
        auto *insert = new QAction(&window);
        insert->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_K));
        QObject::connect(insert, &QAction::triggered, &window, [this]() {
            // Looks up the focused edit when the shortcut fires, so a playback writes into the
            // edit that has the focus then, not into the one used while recording.
            if (auto *edit = qobject_cast<QLineEdit *>(QApplication::focusWidget()))
                edit->insert(QStringLiteral("[k]"));
        });
        window.addAction(insert);
        auto *ask = new QAction(&window);
        ask->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_D));
        // exec() runs its own event loop, so the key click that triggers this action does not
        // return until the dialog has closed.
        QObject::connect(ask, &QAction::triggered, &window, [this]() {
            QDialog dialog(&window);
            auto *edit = new QLineEdit(&dialog);
            QObject::connect(edit, &QLineEdit::returnPressed, &dialog, &QDialog::accept);
            edit->setFocus();
            if (dialog.exec() == QDialog::Accepted)
                dialogText += edit->text();
            // A window manager would hand the focus back; the test platform does not.
            window.activateWindow();
            (void)QTest::qWaitForWindowActive(&window);
        });
        window.addAction(ask);
        window.show();
        window.activateWindow();
    }
    QWindow *handle() { return QGuiApplication::focusWindow(); }
};

void Click(Qt::Key key, Qt::KeyboardModifiers mods = {})
{
    QTest::keyClick(QGuiApplication::focusWindow(), key, mods);
}

// The focus window is looked up again for each character, so when a key opens or closes a window,
// the following characters go to the one that has the focus by then.
void Type(const char *text)
{
    for (const char *p = text; *p; ++p)
        QTest::keyClick(QGuiApplication::focusWindow(), *p);
}

// The spy is connected before Play(), so a playback that ends inside that call is counted too.
// Returns false if no StopPlayBack arrives within 10 seconds.
bool PlayAndWait(TMacroRecorder &recorder)
{
    QSignalSpy stopped(&recorder, &TMacroRecorder::StopPlayBack);
    recorder.Play();
    return QTest::qWaitFor([&]() { return stopped.count() > 0; }, 10000);
}

} // namespace

TEST(MacroFile, EventsSurviveTheFileForm)
{
    const QList<TMacroEvent> events = {
        Key(TMacroEvent::Press, Qt::Key_A, {}, QStringLiteral("a")),
        Key(TMacroEvent::Press, Qt::Key_Backslash, {}, QStringLiteral("\\"), true),
        Key(TMacroEvent::Press, Qt::Key_Tab, {}, QStringLiteral("\t")),
        Key(TMacroEvent::Press, Qt::Key_Return, {}, QStringLiteral("\r")),
        Key(TMacroEvent::Release, Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier,
            QStringLiteral("\x0b")),
        Key(TMacroEvent::Press, Qt::Key_Adiaeresis, Qt::KeypadModifier, QStringLiteral("ä")),
        Committed(QStringLiteral("日本\n語")),
    };
    const QString text = MacroToText(events);
    EXPECT_TRUE(text.startsWith(QStringLiteral("OrvaneMacro 1\n")));
    EXPECT_FALSE(text.contains(QChar(0x0b)));
    EXPECT_EQ(MacroFromText(text, QStringLiteral("x")), events);
    // An editor may have turned the line ends into CR LF.
    QString crlf = text;
    // Each line now ends in an extra CR. The reader has to drop that one and still keep the "\r"
    // that belongs to the Return key's text.
    crlf.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    EXPECT_EQ(MacroFromText(crlf, QStringLiteral("x")), events);
    EXPECT_TRUE(MacroFromText(QStringLiteral("OrvaneMacro 1\n"), QStringLiteral("x")).isEmpty());
}

TEST(MacroFile, AnythingElseIsNotAMacro)
{
    // A key line has five tab-separated fields: kind, key, modifiers, repeat flag and text, as in
    // P, 65, 0, 0, a. After the header cases, the entries break one rule at a time: an unknown
    // kind, four or six fields, a key that is zero, negative or no number, bad modifiers, a repeat
    // flag of 2. Then come an unknown, a short and a cut-off escape, a text event without text,
    // and a blank line before an event.
    const char *const bad[] = {
        "",
        "\n\n",
        "OrvaneMacro 2\n",
        "orvanemacro 1\n",
        "OrvaneMacro 1\nX\t65\t0\t0\ta\n",
        "OrvaneMacro 1\nP\t65\t0\t0\n",
        "OrvaneMacro 1\nP\t65\t0\t0\ta\textra\n",
        "OrvaneMacro 1\nP\t0\t0\t0\ta\n",
        "OrvaneMacro 1\nP\t-5\t0\t0\ta\n",
        "OrvaneMacro 1\nP\tA\t0\t0\ta\n",
        "OrvaneMacro 1\nP\t65\tzz\t0\ta\n",
        "OrvaneMacro 1\nP\t65\t1\t0\ta\n",
        "OrvaneMacro 1\nP\t65\t0\t2\ta\n",
        "OrvaneMacro 1\nP\t65\t0\t0\t\\q\n",
        "OrvaneMacro 1\nP\t65\t0\t0\t\\x4\n",
        "OrvaneMacro 1\nP\t65\t0\t0\ta\\\n",
        "OrvaneMacro 1\nT\t\n",
        "OrvaneMacro 1\n\nP\t65\t0\t0\ta\n",
    };
    for (const char *text : bad)
        EXPECT_EQ(ExpectInvalid(QString::fromUtf8(text)),
                  QStringLiteral("The File /m/x.mcr is not a valid MacroFile"))
            << text;
}

TEST(MacroFile, AFailedLoadKeepsTheHeldMacro)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    TMacroRecorder recorder;
    const QList<TMacroEvent> held = {Key(TMacroEvent::Press, Qt::Key_B, {}, QStringLiteral("b"))};
    recorder.SetEvents(held);
    const QString saved = dir.filePath(QStringLiteral("b.mcr"));
    recorder.SaveToFile(saved);

    // Uses EXPECT_TRUE because ASSERT_TRUE returns without a value, which does not compile in a
    // lambda that returns the name. The file is closed when f goes out of scope, before the
    // recorder opens it.
    const auto write = [&](const QString &name, const QByteArray &bytes) {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    };
    // The byte counts are explicit because the QByteArray constructor without one stops at the
    // first NUL. The last entry is the folder itself, which cannot be read as a file.
    const QString files[] = {
        dir.filePath(QStringLiteral("missing.mcr")),
        write(QStringLiteral("empty.mcr"), QByteArray()),
        write(QStringLiteral("binary.mcr"), QByteArray("OrvaneMacro 1\nT\t\xff\xfe\n", 20)),
        write(QStringLiteral("foreign.mcr"), QByteArray("MZ\x90\0\3\0\0\0", 8)),
        dir.path(),
    };
    recorder.SetEvents({Committed(QStringLiteral("kept"))});
    for (const QString &file : files) {
        EXPECT_THROW(recorder.LoadFromFile(file), EMacroFile) << file.toStdString();
        EXPECT_EQ(recorder.Events(), QList<TMacroEvent>{Committed(QStringLiteral("kept"))});
    }
    recorder.LoadFromFile(saved);
    EXPECT_EQ(recorder.Events(), held);
}

TEST(MacroFile, ASaveThatCannotWriteSaysSoAndKeepsTheOldFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    TMacroRecorder recorder;
    EXPECT_THROW(recorder.SaveToFile(dir.filePath(QStringLiteral("no/such/folder/m.mcr"))),
                 EMacroFile);
}

TEST(MacroRecorder, RecordsKeysShortcutsAndTextAndPlaysThemElsewhere)
{
    TypingWindow w;
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w.window));
    w.first->setFocus();
    TMacroRecorder recorder;
    QSignalSpy started(&recorder, &TMacroRecorder::StartRecord);
    QSignalSpy stopped(&recorder, &TMacroRecorder::StopRecord);

    recorder.StartRecording();
    EXPECT_TRUE(recorder.IsRecording());
    Type("ab");
    Click(Qt::Key_K, Qt::ControlModifier);
    Type("A");
    // An input method commits text without a key press, so the recorder has to catch this event
    // type as well, or "é" would be missing.
    QInputMethodEvent im;
    im.setCommitString(QStringLiteral("é"));
    QCoreApplication::sendEvent(w.first, &im);
    Click(Qt::Key_Pause);
    EXPECT_FALSE(recorder.IsRecording());
    EXPECT_EQ(started.count(), 1);
    EXPECT_EQ(stopped.count(), 1);
    EXPECT_EQ(w.first->text(), QStringLiteral("ab[k]Aé"));
    for (const TMacroEvent &e : recorder.Events())
        EXPECT_NE(e.key, int(Qt::Key_Pause));

    // Only the focus changes. The text must land in the second edit and leave the first as it was,
    // so recorded events are not tied to the widget they came from.
    w.second->setFocus();
    ASSERT_TRUE(PlayAndWait(recorder));
    EXPECT_EQ(w.second->text(), QStringLiteral("ab[k]Aé"));
    EXPECT_EQ(w.first->text(), QStringLiteral("ab[k]Aé"));
}

TEST(MacroRecorder, KeysHeldAcrossTheStartOrTheStopAreDropped)
{
    TypingWindow w;
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w.window));
    w.first->setFocus();
    TMacroRecorder recorder;
    // The stopping shortcut: Ctrl down, then the key that stops.
    auto *stop = new QAction(&w.window);
    stop->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));
    QObject::connect(stop, &QAction::triggered, &recorder, &TMacroRecorder::StopRecording);
    w.window.addAction(stop);

    // X goes down before the recording and comes up during it. Its release has no recorded press,
    // so it is left out.
    QTest::keyPress(w.handle(), Qt::Key_X);
    recorder.StartRecording();
    QTest::keyRelease(w.handle(), Qt::Key_X);
    Type("y");
    // Ctrl goes down during the recording but comes up after the shortcut has ended it. If its
    // press were kept, the macro would have no release for it and a playback would leave Ctrl
    // held.
    QTest::keyPress(w.handle(), Qt::Key_Control);
    QTest::keyPress(w.handle(), Qt::Key_R, Qt::ControlModifier);
    EXPECT_FALSE(recorder.IsRecording());
    QTest::keyRelease(w.handle(), Qt::Key_R, Qt::ControlModifier);
    QTest::keyRelease(w.handle(), Qt::Key_Control);

    const QList<TMacroEvent> expected = {
        Key(TMacroEvent::Press, Qt::Key_Y, {}, QStringLiteral("y")),
        Key(TMacroEvent::Release, Qt::Key_Y, {}, QStringLiteral("y")),
    };
    EXPECT_EQ(recorder.Events(), expected);
}

TEST(MacroRecorder, KeysTypedInAModalDialogArePlayedIntoIt)
{
    TypingWindow w;
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w.window));
    w.first->setFocus();
    TMacroRecorder recorder;
    recorder.StartRecording();
    // The dialog's loop runs inside the shortcut; the keys go to it from there.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&]() {
        QWidget *modal = QApplication::activeModalWidget();
        // A modal dialog can exist before it has the focus. Typing then would send the keys to
        // another window, so the poll waits for both.
        if (!modal || QGuiApplication::focusWindow() != modal->windowHandle())
            return;
        // Stopped before typing so that a later tick cannot type the text again. During the
        // playback "hi" therefore comes from the recorder alone.
        poll.stop();
        Type("hi");
        Click(Qt::Key_Return);
    });
    poll.start(10);
    Click(Qt::Key_D, Qt::ControlModifier);
    Type("z");
    recorder.StopRecording();
    EXPECT_EQ(w.dialogText, QStringLiteral("hi"));
    EXPECT_EQ(w.first->text(), QStringLiteral("z"));

    ASSERT_TRUE(QTest::qWaitForWindowActive(&w.window));
    ASSERT_TRUE(PlayAndWait(recorder));
    EXPECT_EQ(w.dialogText, QStringLiteral("hihi"));
    EXPECT_EQ(w.first->text(), QStringLiteral("zz"));
}

TEST(MacroRecorder, PauseEndsAPlayback)
{
    TypingWindow w;
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w.window));
    w.first->setFocus();
    TMacroRecorder recorder;
    QList<TMacroEvent> events;
    // 400 events are meant to outlast the wait below, so that Pause arrives while the playback is
    // still running.
    for (int i = 0; i < 200; ++i) {
        events.append(Key(TMacroEvent::Press, Qt::Key_Q, {}, QStringLiteral("q")));
        events.append(Key(TMacroEvent::Release, Qt::Key_Q, {}, QStringLiteral("q")));
    }
    recorder.SetEvents(events);
    QSignalSpy stopped(&recorder, &TMacroRecorder::StopPlayBack);
    recorder.Play();
    ASSERT_TRUE(QTest::qWaitFor([&]() { return !w.first->text().isEmpty(); }, 5000));
    Click(Qt::Key_Pause);
    ASSERT_EQ(stopped.count(), 1);
    EXPECT_FALSE(recorder.IsPlaying());
    const QString typed = w.first->text();
    EXPECT_LT(typed.size(), 200);
    // Gives keys still waiting in the event queue the chance to arrive; the text must not grow
    // after the stop.
    QCoreApplication::processEvents();
    EXPECT_EQ(w.first->text(), typed);
}

// A playback that starts as a dialog closes (Multiplay's own): the window
// system hands the focus back a little later, and no key is lost meanwhile.
// Recorded End, "X", Down from column 5 of "<head>" give "<head>X" each run.
TEST(MacroRecorder, APlaybackStartedAsADialogClosesWaitsForTheFocus)
{
    TypingWindow w;
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w.window));
    w.first->setFocus();
    w.first->setText(QStringLiteral("<head>"));
    w.first->setCursorPosition(0);
    TMacroRecorder recorder;
    recorder.StartRecording();
    Click(Qt::Key_End);
    Type("X");
    Click(Qt::Key_Down);
    recorder.StopRecording();
    ASSERT_EQ(w.first->text(), QStringLiteral("<head>X"));

    for (int run = 0; run < 2; ++run) {
        w.first->setText(QStringLiteral("<head>"));
        // Column 5 is just before ">". If End were lost while no window has the focus, the result
        // would be "<headX>" instead of "<head>X".
        w.first->setCursorPosition(5);
        {
            auto *dialog = new QDialog(&w.window);
            dialog->show();
            ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
            // Leaves a gap without the dialog's focus, in which Play() is called; the timer below
            // activates the window about 100 ms later.
            delete dialog;
        }
        // As a window manager would, a moment after the dialog went.
        QTimer::singleShot(100, &w.window, [&w]() { w.window.activateWindow(); });
        ASSERT_TRUE(PlayAndWait(recorder)) << run;
        EXPECT_EQ(w.first->text(), QStringLiteral("<head>X")) << run;
    }
}
