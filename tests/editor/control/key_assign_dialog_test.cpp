/*
 * Drives the key capture field and the two-step key pair dialog with synthetic key presses and
 * compares the shortcuts and texts they give. The field tests send events straight to a field,
 * while the dialog tests go through a helper that queues an action, enters the blocking Execute
 * and lets the action run inside the dialog's event loop. The shortcuts passed to Execute are both
 * input and output, so the tests look at the fields during the run and at the variables after it.
 */
#include "editor/control/key_assign_dialog.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

using namespace orv;

namespace {

// Runs the action on the open dialog once it is shown.
bool RunKeyDialog(TKeyAssignDialog &dialog, TShortCut &key1, TShortCut &key2, int mode,
                  const std::function<void()> &action)
{
    // Execute blocks until the dialog closes, so the action has to be queued beforehand; the timer
    // fires once the dialog's event loop runs.
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        action();
        // An action that leaves the dialog open would otherwise keep Execute from returning and
        // hang the test.
        if (dialog.isVisible())
            dialog.reject();
    });
    timer.start(0);
    // The text for the second step is passed before the one for the first: Info1Label shows
    // "first".
    return dialog.Execute(key1, key2, mode, QStringLiteral("second"), QStringLiteral("first"),
                          QStringLiteral("Undo"));
}

// Sends the press straight to the widget, so it arrives whether or not the window is active. There
// is no release event.
void Press(QWidget *field, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
    QCoreApplication::sendEvent(field, &press);
}

} // namespace

TEST(HotKeyField, CapturesTabCtrlKAndIgnoresModifiersAlone)
{
    QWidget window;
    TSM_HotKey field(&window);
    // Gives Tab somewhere to go, so a field that let the key through would lose the focus.
    QLineEdit next(&window);
    window.show();
    field.setFocus();
    Press(&field, Qt::Key_Tab);
    EXPECT_EQ(field.HotKey(), TShortCut(VK_TAB));
    EXPECT_EQ(field.text().toStdString(), "Tab");
    // Qt reports Shift+Tab as a key of its own, Key_Backtab; the field must store it as Tab with
    // Shift.
    Press(&field, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(field.HotKey(), TShortCut(scShift | VK_TAB));
    Press(&field, Qt::Key_K, Qt::ControlModifier);
    EXPECT_EQ(field.text().toStdString(), "Ctrl+K");
    // A modifier pressed alone must leave the Ctrl+K captured before it in place.
    for (Qt::Key modifier : {Qt::Key_Shift, Qt::Key_Control, Qt::Key_Alt})
        Press(&field, modifier, Qt::ShiftModifier | Qt::ControlModifier);
    EXPECT_EQ(field.HotKey(), TShortCut(scCtrl | 'K'));
    // The focus stayed: Tab was a key, not a move.
    EXPECT_TRUE(field.hasFocus() || !window.isActiveWindow());
}

// Every key combination the field can capture shows a text that reads back as it.
TEST(HotKeyField, CapturedKeysRoundTripThroughTheirText)
{
    TSM_HotKey field;
    int captured = 0;
    for (int key = 1; key < 256; ++key) {
        for (TShortCut modifiers : {TShortCut(0), scShift, scCtrl, scAlt, TShortCut(scShift | scCtrl | scAlt)}) {
            const TShortCut shortCut = TShortCut(key | modifiers);
            const QKeyCombination qt = QtKeyFromShortCut(shortCut);
            // Codes without a Qt key cannot be sent, and the modifier keys are not captured alone.
            if (qt.key() == Qt::Key_unknown || key == VK_SHIFT || key == VK_CONTROL || key == VK_MENU)
                continue;
            // Cleared first, so that a zero afterwards means this press was not taken and no
            // earlier key is mistaken for it.
            field.SetHotKey(0);
            Press(&field, qt.key(), qt.keyboardModifiers());
            if (field.HotKey() == 0)
                continue;
            ++captured;
            EXPECT_EQ(field.HotKey(), shortCut) << key << " " << modifiers;
            EXPECT_FALSE(field.text().isEmpty()) << key;
            EXPECT_EQ(TextToShortCut(field.text()), field.HotKey()) << field.text().toStdString();
        }
    }
    // Up to 255 * 5 = 1275 combinations are tried; the lower bound keeps the test from passing
    // because nearly all were skipped.
    EXPECT_GT(captured, 400);
}

// Without Ctrl or Alt the field puts Alt in place of whatever was held, so Shift+J becomes Alt+J
// and the Shift is dropped. With Ctrl or Alt held the combination is kept as pressed.
TEST(HotKeyField, AltByDefaultForPlainAndShiftedKeys)
{
    const struct {
        Qt::Key Key;
        Qt::KeyboardModifiers Modifiers;
        TShortCut Expected;
    } cases[] = {
        {Qt::Key_J, Qt::NoModifier, TShortCut(scAlt | 'J')},
        {Qt::Key_J, Qt::ShiftModifier, TShortCut(scAlt | 'J')},
        {Qt::Key_J, Qt::ControlModifier, TShortCut(scCtrl | 'J')},
        {Qt::Key_J, Qt::ControlModifier | Qt::ShiftModifier, TShortCut(scShift | scCtrl | 'J')},
        {Qt::Key_F5, Qt::AltModifier, TShortCut(scAlt | (VK_F1 + 4))},
    };
    TSM_HotKey field;
    field.AltByDefault = true;
    for (const auto &c : cases) {
        Press(&field, c.Key, c.Modifiers);
        EXPECT_EQ(field.HotKey(), c.Expected) << int(c.Key);
    }
}

TEST(KeyAssignDialog, AddModeStepsAndFinish)
{
    TKeyAssignDialog dialog;
    // Mode 1 must ignore these two keys: the fields start empty and the new pair replaces them.
    TShortCut key1 = TShortCut(scCtrl | 'Z'), key2 = TShortCut('Q');
    const bool ok = RunKeyDialog(dialog, key1, key2, 1, [&] {
        EXPECT_EQ(dialog.windowTitle().toStdString(), "Add new key pair for: Undo");
        EXPECT_TRUE(dialog.Key1Field->text().isEmpty());
        EXPECT_TRUE(dialog.Key2Field->text().isEmpty());
        EXPECT_FALSE(dialog.NextButton->isEnabled());
        EXPECT_FALSE(dialog.BackButton->isEnabled());
        EXPECT_FALSE(dialog.Clear1Button->isEnabled());
        EXPECT_EQ(dialog.Info1Label->text().toStdString(), "first");
        EXPECT_EQ(dialog.Step2Label->text().toStdString(), "Step 2");
        Press(dialog.Key1Field, Qt::Key_K, Qt::ControlModifier);
        EXPECT_EQ(dialog.Key1Field->text().toStdString(), "Ctrl+K");
        EXPECT_TRUE(dialog.NextButton->isEnabled());
        EXPECT_TRUE(dialog.Clear1Button->isEnabled());
        EXPECT_EQ(dialog.NextButton->text().toStdString(), "Next >");
        dialog.NextButton->click();
        EXPECT_EQ(dialog.Step(), 2);
        EXPECT_EQ(dialog.NextButton->text().toStdString(), "Finish");
        EXPECT_TRUE(dialog.BackButton->isEnabled());
        EXPECT_FALSE(dialog.Clear2Button->isEnabled());
        // The second stroke may be a plain key without modifiers.
        Press(dialog.Key2Field, Qt::Key_K);
        EXPECT_TRUE(dialog.Clear2Button->isEnabled());
        // Going back and forward again must not lose the captured keys; the pair checked at the
        // end was entered before this.
        dialog.BackButton->click();
        EXPECT_EQ(dialog.Step(), 1);
        EXPECT_EQ(dialog.NextButton->text().toStdString(), "Next >");
        dialog.NextButton->click();
        // The first click only returns to step 2; this one finishes.
        dialog.NextButton->click();
    });
    EXPECT_TRUE(ok);
    EXPECT_EQ(key1, TShortCut(scCtrl | 'K'));
    EXPECT_EQ(key2, TShortCut('K'));
}

TEST(KeyAssignDialog, EditModeAndCancel)
{
    TKeyAssignDialog dialog;
    TShortCut key1 = TShortCut(scCtrl | 'Z'), key2 = 0;
    // Mode 0 starts from the pair passed in, and a second key of 0 shows as an empty field.
    const bool ok = RunKeyDialog(dialog, key1, key2, 0, [&] {
        EXPECT_EQ(dialog.windowTitle().toStdString(), "Edit key pair for: Undo");
        EXPECT_EQ(dialog.Key1Field->text().toStdString(), "Ctrl+Z");
        EXPECT_TRUE(dialog.Key2Field->text().isEmpty());
        dialog.NextButton->click();
        EXPECT_FALSE(dialog.Clear2Button->isEnabled());
        Press(dialog.Key2Field, Qt::Key_Tab);
        EXPECT_EQ(dialog.Key2Field->text().toStdString(), "Tab");
        dialog.Clear2Button->click();
        EXPECT_TRUE(dialog.Key2Field->text().isEmpty());
        Press(dialog.Key2Field, Qt::Key_Y);
        dialog.CancelButton->click();
    });
    // Only the result tells that the dialog was cancelled: both keys are written back all the
    // same, so a caller must test it before using them.
    EXPECT_FALSE(ok);
    // The keys still come from the fields.
    EXPECT_EQ(key1, TShortCut(scCtrl | 'Z'));
    EXPECT_EQ(key2, TShortCut('Y'));
    TKeyAssignDialog other;
    TShortCut a = 0, b = 0;
    // A mode other than 0 and 1 leaves the title without its leading words. The action does not
    // close the dialog; the helper does.
    RunKeyDialog(other, a, b, 7, [&] { EXPECT_EQ(other.windowTitle().toStdString(), "key pair for: Undo"); });
}
