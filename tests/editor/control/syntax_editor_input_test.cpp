#include "editor/control/display_metrics.h"
#include "editor/scheme/editor_commands.h"
#include "editor/scheme/shipped/shipped_schemes.h"
#include "editor/control/syntax_editor.h"
#include "editor/control/syntax_editor_parser.h"

#include <QAction>
#include <QApplication>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QShortcut>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Options the tests start from: auto-indent, word select, drag source, no gutter,
// no wrap, no TAB characters.
constexpr quint32 BaseOptions = smoSyntaxHighlight | smoAutoIndent | smoWordSelect | smoOLEDragSource;

std::string Show(const QString &text)
{
    return QString(text).replace(u'\r', QStringLiteral("\\r")).replace(u'\t', QStringLiteral("\\t")).toStdString();
}

// A focused control with the HTML scheme in a main window, beside a line edit that
// takes the focus when Tab moves it.
class TInputWindow {
public:
    explicit TInputWindow(quint32 options = BaseOptions)
    {
        LoadShippedScheme(QStringLiteral("HTMLParser"), Scheme.Tables(), Scheme.Settings());
        auto *central = new QWidget(&Window);
        auto *layout = new QVBoxLayout(central);
        Editor = new TSyntaxEditor(central);
        Other = new QLineEdit(central);
        layout->addWidget(Editor);
        layout->addWidget(Other);
        Window.setCentralWidget(central);
        Menu = Window.menuBar()->addMenu(QStringLiteral("Edit"));
        Editor->SetParser(1, &Scheme);
        Editor->SetOptions(options);
        Window.resize(640, 420);
        Window.show();
        QApplication::setActiveWindow(&Window);
        Editor->setFocus();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&Window));
        EXPECT_TRUE(Editor->hasFocus());
    }

    // The shipped schemes bind caret moves and bookmarks only; the default map adds
    // undo and the two-stroke sequences.
    void UseDefaultKeyMap()
    {
        Editor->KeyMap().Assign(DefaultKeyMap());
        Editor->PerformMessage(SEM_SETTINGSCHANGED, 0, 0);
    }

    void SetText(const QString &text, qint64 anchor, qint64 caret)
    {
        const QString stored = QString(text);
        Editor->SetTextMessage(&stored);
        Editor->SetSelection(anchor, caret);
    }
    void SetText(const QString &text, qint64 caret = 0) { SetText(text, caret, caret); }

    QWidget *Port() const { return Editor->viewport(); }
    // A point just right of the boundary before the offset, in the middle of its row.
    QPoint PointOf(qint64 offset) const
    {
        return Editor->OffsetToPoint(offset) + QPoint(1, Editor->LineHeight() / 2);
    }
    qint64 Anchor() const { return Editor->Core().SelAnchor(); }
    qint64 Caret() const { return Editor->Core().SelCaret(); }
    QString Text() const { return Editor->Core().Text(); }

    // A mouse event with its own time stamp, so a series of clicks can be timed.
    void Mouse(QEvent::Type type, QPoint at, quint64 time, Qt::MouseButtons buttons = Qt::LeftButton,
               Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, QPointF(at), QPointF(Port()->mapToGlobal(at)), button,
                          type == QEvent::MouseButtonRelease ? Qt::MouseButtons() : buttons, modifiers);
        event.setTimestamp(time);
        QCoreApplication::sendEvent(Port(), &event);
    }

    // A double click as the platform delivers it: press, release, double click, release.
    void DoubleClick(QPoint at)
    {
        QTest::mouseClick(Port(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(Port(), Qt::LeftButton, {}, at);
        QTest::mouseRelease(Port(), Qt::LeftButton, {}, at);
    }

    // Two clicks far apart end any series of clicks: the next click counts as the first.
    void EndClickSeries(quint64 &time)
    {
        for (int i = 0; i < 2; ++i) {
            time += 5000;
            Mouse(QEvent::MouseButtonPress, PointOf(0), time);
            Mouse(QEvent::MouseButtonRelease, PointOf(0), time + 10);
        }
        time += 5000;
    }

    // Types a character through a key event, as a layout that has a key for it would.
    void TypeCharacter(const QString &character)
    {
        const int key = character.size() == 1 ? int(character[0].toUpper().unicode()) : int(Qt::Key_unknown);
        QTest::sendKeyEvent(QTest::Click, Editor, Qt::Key(key), character, Qt::NoModifier);
    }

    TSyntaxEditorParser Scheme;
    QMainWindow Window;
    TSyntaxEditor *Editor = nullptr;
    QLineEdit *Other = nullptr;
    QMenu *Menu = nullptr;
};

struct TKey {
    Qt::Key Key;
    Qt::KeyboardModifiers Modifiers = Qt::NoModifier;
};

void Press(TInputWindow &w, const std::vector<TKey> &keys)
{
    for (const TKey &k : keys)
        QTest::keyClick(w.Editor, k.Key, k.Modifiers);
}

} // namespace

// Typed text goes in at the caret: replacing a selection, overwriting in overwrite
// mode (appending at a line end), with auto-indent on Enter; control keys and a
// read-only control type nothing.
TEST(SyntaxEditorInput, TypingEditsTheText)
{
    const struct {
        const char *Name;
        const char16_t *Text;
        qint64 Anchor, Caret;
        const char *Typed; // "\r" is Enter
        bool Overwrite, ReadOnly;
        const char16_t *Expected;
        qint64 ExpectedCaret;
    } cases[] = {
        {"into empty", u"", 0, 0, "Hello, world", false, false, u"Hello, world", 12},
        {"in the middle", u"ad", 1, 1, "bc", false, false, u"abcd", 3},
        {"over a selection", u"a<b>c", 1, 4, "x", false, false, u"axc", 2},
        {"overwrite", u"abcd\r", 1, 1, "XY", true, false, u"aXYd\r", 3},
        {"overwrite appends at a line end", u"ab\rcd", 2, 2, "XY", true, false, u"abXY\rcd", 4},
        {"overwrite keeps Enter", u"abcd", 2, 2, "\r", true, false, u"ab\rcd", 3},
        {"indent kept", u"    word", 6, 6, "\r", false, false, u"    wo\r    rd", 11},
        {"column 0 of an indented row", u"  ab", 0, 0, "\r", false, false, u"\r  ab", 1},
        {"after an empty row", u"  ab\r", 5, 5, "\r", false, false, u"  ab\r\r  ", 8},
        {"read-only", u"ab", 1, 1, "xy\r", false, true, u"ab", 1},
    };
    TInputWindow w;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        w.SetText(QString::fromUtf16(c.Text), c.Anchor, c.Caret);
        w.Editor->SetInsertMode(!c.Overwrite);
        w.Editor->ReadOnly = c.ReadOnly;
        for (const char ch : std::string(c.Typed)) {
            if (ch == '\r')
                QTest::keyClick(w.Editor, Qt::Key_Return);
            else
                QTest::keyClicks(w.Editor, QString(QChar(ch)));
        }
        EXPECT_EQ(Show(w.Text()), Show(QString::fromUtf16(c.Expected)));
        EXPECT_EQ(w.Caret(), c.ExpectedCaret);
    }
    w.Editor->ReadOnly = false;
    w.Editor->SetInsertMode(true);

    // An auto-indented Enter is one undo step; Ctrl and Alt keys type no letter.
    w.SetText(QStringLiteral("    word"), 6);
    w.Editor->Core().UndoBracket(ubEmptyLog);
    QTest::keyClick(w.Editor, Qt::Key_Return);
    w.Editor->Core().Undo();
    EXPECT_FALSE(w.Editor->Core().CanUndo());
    EXPECT_EQ(Show(w.Text()), Show(QStringLiteral("    word")));
    QTest::keyClick(w.Editor, Qt::Key_B, Qt::ControlModifier);
    QTest::keyClick(w.Editor, Qt::Key_F, Qt::AltModifier);
    EXPECT_EQ(Show(w.Text()), Show(QStringLiteral("    word")));

    // Without WantReturns, Enter types nothing.
    w.Editor->WantReturns = false;
    QTest::keyClick(w.Editor, Qt::Key_Return);
    EXPECT_EQ(Show(w.Text()), Show(QStringLiteral("    word")));
}

// Shift with a caret move extends the selection from the anchor; Shift+Backspace
// deletes like Backspace, and Ctrl+Shift+Right extends by a word.
TEST(SyntaxEditorInput, ShiftArrowsExtendTheSelection)
{
    const struct {
        const char *Name;
        std::vector<TKey> Keys;
        qint64 Anchor, Caret;
        const char16_t *Text;
    } cases[] = {
        {"two right", {{Qt::Key_Right, Qt::ShiftModifier}, {Qt::Key_Right, Qt::ShiftModifier}}, 1, 3, nullptr},
        {"down a row", {{Qt::Key_Down, Qt::ShiftModifier}}, 1, 6, nullptr},
        {"to the row end", {{Qt::Key_End, Qt::ShiftModifier}}, 1, 4, nullptr},
        {"back over the anchor", {{Qt::Key_Left, Qt::ShiftModifier}, {Qt::Key_Left, Qt::ShiftModifier}}, 1, 0,
         nullptr},
        {"a word", {{Qt::Key_Right, Qt::ShiftModifier | Qt::ControlModifier}}, 1, 5, nullptr},
        {"then a plain move ends it", {{Qt::Key_Right, Qt::ShiftModifier}, {Qt::Key_Right}}, 3, 3, nullptr},
        {"Shift+Backspace deletes", {{Qt::Key_Backspace, Qt::ShiftModifier}}, 0, 0, u"ood\rfine day"},
    };
    TInputWindow w;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        w.SetText(QStringLiteral("good\rfine day"), 1);
        Press(w, c.Keys);
        EXPECT_EQ(w.Anchor(), c.Anchor);
        EXPECT_EQ(w.Caret(), c.Caret);
        EXPECT_EQ(Show(w.Text()), Show(c.Text ? QString::fromUtf16(c.Text) : QStringLiteral("good\rfine day")));
    }
}

// The key map's two-stroke sequences: the first stroke is swallowed, the second runs
// the command and types nothing, also with Ctrl pressed anew; an unbound second
// stroke is typed.
TEST(SyntaxEditorInput, TwoStrokeSequences)
{
    TInputWindow w;
    w.UseDefaultKeyMap();
    w.SetText(QStringLiteral("abc\rdef\rghi"), 5);
    int line = 0, column = 0;

    Press(w, {{Qt::Key_K, Qt::ControlModifier}, {Qt::Key_3}});
    EXPECT_EQ(Show(w.Text()), Show(QStringLiteral("abc\rdef\rghi")));
    ASSERT_TRUE(w.Editor->GetBookmark(3, line, column));
    EXPECT_EQ(line, 2);
    EXPECT_EQ(column, 2);

    w.Editor->SetSelection(0, 0);
    Press(w, {{Qt::Key_Q, Qt::ControlModifier}, {Qt::Key_3, Qt::ControlModifier}});
    EXPECT_EQ(w.Caret(), 5);
    EXPECT_EQ(Show(w.Text()), Show(QStringLiteral("abc\rdef\rghi")));

    Press(w, {{Qt::Key_K, Qt::ControlModifier}, {Qt::Key_X}});
    EXPECT_EQ(Show(w.Text()), Show(QStringLiteral("abc\rdxef\rghi")));
    EXPECT_FALSE(w.Editor->KeyMap().WaitingForSecondStroke());
}

// A key that an enabled QAction of the window carries goes to the action; a key no
// action carries reaches the key map, the first stroke of a sequence included.
TEST(SyntaxEditorInput, MenuShortcutsComeFirst)
{
    const struct {
        const char *Name;
        QKeySequence Shortcut;
        bool Enabled;
        std::vector<TKey> Keys;
        int Triggered;
        const char16_t *Text;
    } cases[] = {
        {"Ctrl+Z on a menu item", QKeySequence(Qt::CTRL | Qt::Key_Z), true, {{Qt::Key_Z, Qt::ControlModifier}}, 1,
         u"abx"},
        {"disabled item", QKeySequence(Qt::CTRL | Qt::Key_Z), false, {{Qt::Key_Z, Qt::ControlModifier}}, 0, u"ab"},
        {"another key", QKeySequence(Qt::CTRL | Qt::Key_E), true, {{Qt::Key_Z, Qt::ControlModifier}}, 0, u"ab"},
        {"first stroke carried", QKeySequence(Qt::CTRL | Qt::Key_K), true,
         {{Qt::Key_K, Qt::ControlModifier}, {Qt::Key_1}}, 1, u"abx1"},
        {"first stroke free", QKeySequence(Qt::CTRL | Qt::Key_E), true,
         {{Qt::Key_K, Qt::ControlModifier}, {Qt::Key_1}}, 0, u"abx"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        TInputWindow w;
        w.UseDefaultKeyMap();
        QAction *action = w.Menu->addAction(QStringLiteral("Item"));
        action->setShortcut(c.Shortcut);
        action->setEnabled(c.Enabled);
        int triggered = 0;
        QObject::connect(action, &QAction::triggered, [&] { ++triggered; });
        w.SetText(QStringLiteral("ab"), 2);
        w.Editor->Core().UndoBracket(ubEmptyLog);
        QTest::keyClicks(w.Editor, QStringLiteral("x"));
        Press(w, c.Keys);
        EXPECT_EQ(triggered, c.Triggered);
        EXPECT_EQ(Show(w.Text()), Show(QString::fromUtf16(c.Text)));
    }
}

// The control claims every key that no action, shortcut object or mnemonic of its
// window would take; actions of other windows do not count.
TEST(SyntaxEditorInput, ShortcutOverrideLeavesTheWindowsKeys)
{
    TInputWindow w;
    w.Menu->setTitle(QStringLiteral("&Edit"));
    w.Menu->addAction(QStringLiteral("Undo"))->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    QAction *hidden = w.Menu->addAction(QStringLiteral("Hidden"));
    hidden->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_H));
    hidden->setVisible(false);
    new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_B), &w.Window);
    auto *button = new QPushButton(QStringLiteral("&Go"), w.Other->parentWidget());
    button->show();
    QMainWindow elsewhere;
    elsewhere.menuBar()->addMenu(QStringLiteral("Other"))->addAction(QStringLiteral("W"))->setShortcut(
        QKeySequence(Qt::CTRL | Qt::Key_W));

    const struct {
        const char *Name;
        Qt::Key Key;
        Qt::KeyboardModifiers Modifiers;
        bool Claimed;
    } cases[] = {
        {"a letter", Qt::Key_A, Qt::NoModifier, true},
        {"a key map sequence", Qt::Key_K, Qt::ControlModifier, true},
        {"a menu item's shortcut", Qt::Key_Z, Qt::ControlModifier, false},
        {"a hidden item's shortcut", Qt::Key_H, Qt::ControlModifier, true},
        {"the menu bar's mnemonic", Qt::Key_E, Qt::AltModifier, false},
        {"no mnemonic", Qt::Key_X, Qt::AltModifier, true},
        {"a shortcut object", Qt::Key_B, Qt::ControlModifier, false},
        {"a button's mnemonic", Qt::Key_G, Qt::AltModifier, false},
        {"a mnemonic's letter without Alt", Qt::Key_G, Qt::NoModifier, true},
        {"the menu bar's letter with Shift", Qt::Key_E, Qt::ShiftModifier, true},
        {"another window's item", Qt::Key_W, Qt::ControlModifier, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        QKeyEvent event(QEvent::ShortcutOverride, c.Key, c.Modifiers);
        event.ignore();
        QCoreApplication::sendEvent(w.Editor, &event);
        EXPECT_EQ(event.isAccepted(), c.Claimed);
    }
}

// Tab is typed while WantTab is on, as a TAB or as blanks to the next tab stop or
// under the next word of the row above; with WantTab off it moves the focus.
TEST(SyntaxEditorInput, TabIsTyped)
{
    const struct {
        const char *Name;
        quint32 Options;
        const char16_t *Text;
        qint64 Caret;
        const char16_t *Expected;
    } cases[] = {
        {"a TAB character", smoUseTAB, u"ab", 1, u"a\tb"},
        {"TAB with word wrap", smoUseTAB | smoTabToColumn | smoWordWrap, u"ab", 0, u"\tab"},
        {"blanks to the tab stop", 0, u"ab", 1, u"a   b"},
        {"under the next word", smoTabToColumn, u"abc  def\r", 9, u"abc  def\r     "},
        {"to the end of the row above", smoTabToColumn, u"abc  def\rabc  de", 16, u"abc  def\rabc  de "},
        {"no longer row above", smoTabToColumn, u"ab\rabcdef", 5, u"ab\rab  cdef"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        TInputWindow w(BaseOptions | c.Options);
        w.SetText(QString::fromUtf16(c.Text), c.Caret);
        QTest::keyClick(w.Editor, Qt::Key_Tab);
        EXPECT_EQ(Show(w.Text()), Show(QString::fromUtf16(c.Expected)));
        EXPECT_TRUE(w.Editor->hasFocus());
    }

    TInputWindow w;
    w.SetText(QStringLiteral("ab"), 1);
    w.Editor->WantTab = false;
    QTest::keyClick(w.Editor, Qt::Key_Tab);
    EXPECT_EQ(Show(w.Text()), "ab");
    EXPECT_TRUE(w.Other->hasFocus());
}

// Characters beyond Latin-1 are typed like any other, a pair of surrogates as one
// character, also when overwriting.
TEST(SyntaxEditorInput, CharactersAboveLatin1)
{
    const struct {
        const char *Name;
        std::vector<QString> Typed;
        bool Overwrite;
        const char16_t *Expected;
    } cases[] = {
        {"euro and CJK", {QStringLiteral("€"), QStringLiteral("日"), QStringLiteral("ß")}, false, u"a€日ßb"},
        {"outside the BMP", {QString::fromUtf16(u"\U0001F600")}, false, u"a\U0001F600b"},
        {"overwriting", {QStringLiteral("Ж")}, true, u"aЖ"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        TInputWindow w;
        w.SetText(QStringLiteral("ab"), 1);
        w.Editor->SetInsertMode(!c.Overwrite);
        for (const QString &ch : c.Typed)
            w.TypeCharacter(ch);
        EXPECT_EQ(w.Text(), QString::fromUtf16(c.Expected));
    }

    // Overwriting a surrogate pair replaces both halves.
    TInputWindow w;
    w.SetText(QString::fromUtf16(u"\U0001F600b"), 0);
    w.Editor->SetInsertMode(false);
    w.TypeCharacter(QStringLiteral("x"));
    EXPECT_EQ(w.Text(), QStringLiteral("xb"));
}

// An input method's commit text is typed; its pre-edit text is not, and a
// replacement range takes the place of characters before the caret.
TEST(SyntaxEditorInput, InputMethodCommitIsTyped)
{
    const struct {
        const char *Name;
        QString Preedit, Commit;
        int ReplaceStart, ReplaceLength;
        const char16_t *Expected;
        qint64 Caret;
    } cases[] = {
        {"commit", QString(), QStringLiteral("日本語"), 0, 0, u"a日本語b", 4},
        {"pre-edit only", QStringLiteral("にほ"), QString(), 0, 0, u"ab", 1},
        {"replacing before the caret", QString(), QStringLiteral("ä"), -1, 1, u"äb", 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        TInputWindow w;
        w.SetText(QStringLiteral("ab"), 1);
        EXPECT_TRUE(w.Editor->inputMethodQuery(Qt::ImEnabled).toBool());
        EXPECT_EQ(w.Editor->inputMethodQuery(Qt::ImSurroundingText).toString(), QStringLiteral("ab"));
        EXPECT_EQ(w.Editor->inputMethodQuery(Qt::ImCursorPosition).toInt(), 1);
        QInputMethodEvent event(c.Preedit, {});
        event.setCommitString(c.Commit, c.ReplaceStart, c.ReplaceLength);
        QCoreApplication::sendEvent(w.Editor, &event);
        EXPECT_EQ(w.Text(), QString::fromUtf16(c.Expected));
        EXPECT_EQ(w.Caret(), c.Caret);
    }
}

// Dragging with the left button selects from the press to the mouse; beyond the
// bottom of the view the view scrolls and the caret stays at its edge; a press and
// release inside a selection places the caret.
TEST(SyntaxEditorInput, DragSelects)
{
    TInputWindow w;
    QStringList rows;
    for (int i = 0; i < 60; ++i)
        rows << QStringLiteral("row %1 text").arg(i, 2, 10, QChar(u'0'));
    w.SetText(rows.join(u'\r'));
    const qint64 rowLength = rows[0].size() + 1;

    const struct {
        const char *Name;
        qint64 From, To;
    } cases[] = {
        {"forward", 2, rowLength + 5},
        {"backward", rowLength * 2 + 3, 1},
        {"within a row", 4, 9},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        w.Editor->SetSelection(0, 0);
        QTest::mousePress(w.Port(), Qt::LeftButton, {}, w.PointOf(c.From));
        QTest::mouseMove(w.Port(), w.PointOf((c.From + c.To) / 2));
        QTest::mouseMove(w.Port(), w.PointOf(c.To));
        QTest::mouseRelease(w.Port(), Qt::LeftButton, {}, w.PointOf(c.To));
        EXPECT_EQ(w.Anchor(), c.From);
        EXPECT_EQ(w.Caret(), c.To);
    }

    // Below the view: one row further per move, the caret on the last visible row.
    w.Editor->SetSelection(0, 0);
    QTest::mousePress(w.Port(), Qt::LeftButton, {}, w.PointOf(3));
    const QPoint below(w.PointOf(3).x(), w.Port()->height() + 20);
    QTest::mouseMove(w.Port(), below);
    QTest::mouseMove(w.Port(), below + QPoint(0, 1));
    EXPECT_EQ(w.Editor->TopRow(), 2);
    const int lastVisible = w.Editor->TopRow() + w.Port()->height() / w.Editor->LineHeight() - 1;
    EXPECT_EQ(w.Editor->LocateOffset(w.Caret()).Row, lastVisible);
    QTest::mouseRelease(w.Port(), Qt::LeftButton, {}, below);
    EXPECT_EQ(w.Anchor(), 3);

    // Press and release inside the selection, without a move.
    w.Editor->SetTopRow(0);
    w.Editor->SetSelection(1, 10);
    QTest::mouseClick(w.Port(), Qt::LeftButton, {}, w.PointOf(5));
    EXPECT_EQ(w.Anchor(), 5);
    EXPECT_EQ(w.Caret(), 5);

    // A tremor while pressing inside the selection is no drag: the release places
    // the caret.
    w.Editor->SetSelection(1, 10);
    QTest::mousePress(w.Port(), Qt::LeftButton, {}, w.PointOf(5));
    QTest::mouseMove(w.Port(), w.PointOf(5) + QPoint(1, 0));
    QTest::mouseRelease(w.Port(), Qt::LeftButton, {}, w.PointOf(5) + QPoint(1, 0));
    EXPECT_EQ(w.Anchor(), 5);
    EXPECT_EQ(w.Caret(), 5);

    // Shift+click moves the nearer end of the selection.
    w.Editor->SetSelection(4, 8);
    QTest::mouseClick(w.Port(), Qt::LeftButton, Qt::ShiftModifier, w.PointOf(rowLength + 2));
    EXPECT_EQ(w.Anchor(), 4);
    EXPECT_EQ(w.Caret(), rowLength + 2);
    QTest::mouseClick(w.Port(), Qt::LeftButton, Qt::ShiftModifier, w.PointOf(1));
    EXPECT_EQ(w.Anchor(), 1);
    EXPECT_EQ(w.Caret(), rowLength + 2);
}

// Without the drag-source option a press inside the selection starts a new one.
TEST(SyntaxEditorInput, PressInsideSelectionWithoutDragSource)
{
    TInputWindow w(BaseOptions & ~quint32(smoOLEDragSource));
    w.SetText(QStringLiteral("abcdefghij\rklmnop"));
    w.Editor->SetSelection(1, 9);
    QTest::mousePress(w.Port(), Qt::LeftButton, {}, w.PointOf(4));
    QTest::mouseMove(w.Port(), w.PointOf(13));
    QTest::mouseRelease(w.Port(), Qt::LeftButton, {}, w.PointOf(13));
    EXPECT_EQ(w.Anchor(), 4);
    EXPECT_EQ(w.Caret(), 13);
}

// The key map of shared settings reports to the control that took the focus last;
// once that control is gone, a command reaches nobody and harms nothing.
TEST(SyntaxEditorInput, SharedKeyMapOutlivesItsControl)
{
    TSyntaxEditorParser scheme;
    LoadShippedScheme(QStringLiteral("HTMLParser"), scheme.Tables(), scheme.Settings());
    TSyntaxEditor survivor;
    survivor.SetParser(1, &scheme);
    survivor.SetSelText(u"abc");
    survivor.SetSelection(1, 1);
    {
        TSyntaxEditor gone;
        gone.SetParser(1, &scheme);
        gone.show();
        QApplication::setActiveWindow(&gone);
        gone.setFocus();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&gone));
    }
    quint16 key = orv::VK_RIGHT;
    orv::TShiftState shift = 0;
    bool handled = false;
    scheme.Settings().KeyMap().ProcessKey(key, shift, handled);
    EXPECT_TRUE(handled);
    EXPECT_EQ(survivor.Core().SelCaret(), 1);

    // Taking the focus binds the map again.
    survivor.show();
    QApplication::setActiveWindow(&survivor);
    survivor.setFocus();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&survivor));
    QTest::keyClick(&survivor, Qt::Key_Right);
    EXPECT_EQ(survivor.Core().SelCaret(), 2);
}

// A key delivered to a control of a shared scheme moves that control, even when
// another control of the scheme had the focus last (a window shown without a
// window manager hands keys on before any focus-in).
TEST(SyntaxEditorInput, AKeyActsOnTheControlThatTakesIt)
{
    TSyntaxEditorParser scheme;
    LoadShippedScheme(QStringLiteral("HTMLParser"), scheme.Tables(), scheme.Settings());
    TSyntaxEditor first;
    TSyntaxEditor second;
    for (TSyntaxEditor *editor : {&first, &second}) {
        editor->SetParser(1, &scheme);
        editor->SetSelText(u"abc\rdef");
        editor->SetSelection(0, 0);
    }
    first.show();
    QApplication::setActiveWindow(&first);
    first.setFocus();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&first));

    QTest::keyClick(&second, Qt::Key_Down);
    QTest::keyClick(&second, Qt::Key_Right);
    EXPECT_EQ(second.Core().SelCaret(), 5);
    EXPECT_EQ(first.Core().SelCaret(), 0);
}

// A double click selects the word at or before the caret; a word begins at a
// character that may start one, unless none of the run does. Three quick clicks on
// one row select the row with its line end, on another row the third places the caret.
TEST(SyntaxEditorInput, DoubleAndTripleClicks)
{
    const QString text = QStringLiteral("<p>hello world</p>\r  \rnext");
    const QString digits = QStringLiteral("x 2nd -dash 1999 it's");
    const struct {
        const char *Name;
        qint64 At;
        qint64 Anchor, Caret;
        const QString *Text;
    } words[] = {
        {"inside a word", 6, 3, 8, nullptr},
        {"at a word's start", 9, 9, 14, nullptr},
        {"after a word", 8, 3, 8, nullptr},
        {"in the tag", 1, 1, 2, nullptr},
        {"on a blank row", 20, 19, 19, nullptr},
        {"on a leading digit", 2, 3, 5, &digits},
        {"after a leading digit", 3, 3, 5, &digits},
        {"after a leading dash", 7, 7, 11, &digits},
        {"in a number", 14, 12, 16, &digits},
        {"in a word with an apostrophe", 18, 17, 21, &digits},
    };
    TInputWindow w;
    for (const auto &c : words) {
        SCOPED_TRACE(c.Name);
        w.SetText(c.Text ? *c.Text : text);
        w.DoubleClick(w.PointOf(c.At));
        EXPECT_EQ(w.Anchor(), c.Anchor);
        EXPECT_EQ(w.Caret(), c.Caret);
    }

    const struct {
        const char *Name;
        qint64 First, Third;
        quint64 Pause;
        qint64 Anchor, Caret;
    } triples[] = {
        {"quick, one row", 5, 6, 100, 0, 19},
        {"quick, last row", 24, 23, 100, 22, 26},
        {"third on another row", 5, 23, 100, 23, 23},
        {"third too late", 5, 6, 2000, 6, 6},
    };
    quint64 time = 100000;
    for (const auto &c : triples) {
        SCOPED_TRACE(c.Name);
        w.SetText(text);
        w.EndClickSeries(time);
        w.Mouse(QEvent::MouseButtonPress, w.PointOf(c.First), time);
        w.Mouse(QEvent::MouseButtonRelease, w.PointOf(c.First), time + 20);
        w.Mouse(QEvent::MouseButtonDblClick, w.PointOf(c.First), time + 100);
        w.Mouse(QEvent::MouseButtonRelease, w.PointOf(c.First), time + 120);
        EXPECT_EQ(w.Editor->ClickCount(), 2);
        w.Mouse(QEvent::MouseButtonPress, w.PointOf(c.Third), time + 100 + c.Pause);
        w.Mouse(QEvent::MouseButtonRelease, w.PointOf(c.Third), time + 120 + c.Pause);
        EXPECT_EQ(w.Anchor(), c.Anchor);
        EXPECT_EQ(w.Caret(), c.Caret);
    }

    // OnTripleClick replaces the row selection.
    int fired = 0;
    w.Editor->OnTripleClick = [&](TCustomSyntaxEditor &, QPoint, qint64 offset) {
        ++fired;
        EXPECT_EQ(offset, 6);
    };
    w.SetText(text);
    w.EndClickSeries(time);
    w.Mouse(QEvent::MouseButtonPress, w.PointOf(6), time);
    w.Mouse(QEvent::MouseButtonRelease, w.PointOf(6), time + 20);
    w.Mouse(QEvent::MouseButtonDblClick, w.PointOf(6), time + 50);
    w.Mouse(QEvent::MouseButtonRelease, w.PointOf(6), time + 70);
    w.Mouse(QEvent::MouseButtonPress, w.PointOf(6), time + 100);
    w.Mouse(QEvent::MouseButtonRelease, w.PointOf(6), time + 120);
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(w.Anchor(), 3);
    EXPECT_EQ(w.Caret(), 8);
}

// Left of the text: the gutter reports its line, the margin selects the row.
TEST(SyntaxEditorInput, GutterAndMarginClicks)
{
    TInputWindow w(BaseOptions | smoShowGutter);
    w.Editor->SetMargin(6);
    w.SetText(QStringLiteral("one\rtwo\rthree"));
    std::vector<int> lines;
    w.Editor->OnGutterClick = [&](TCustomSyntaxEditor &, int line) { lines.push_back(line); };
    const int gutter = w.Editor->Gutter();
    ASSERT_GT(w.Editor->TextLeft(), gutter);
    const int rowHeight = w.Editor->LineHeight();

    QTest::mouseClick(w.Port(), Qt::LeftButton, {}, QPoint(gutter / 2, rowHeight + rowHeight / 2));
    QTest::mouseClick(w.Port(), Qt::LeftButton, {}, QPoint(gutter / 2, 2 * rowHeight + 1));
    EXPECT_EQ(lines, (std::vector<int>{2, 3}));
    EXPECT_EQ(w.Caret(), 0);

    QTest::mouseClick(w.Port(), Qt::LeftButton, {}, QPoint(gutter + 2, rowHeight + 1));
    EXPECT_EQ(w.Anchor(), 4);
    EXPECT_EQ(w.Caret(), 8);
}

// A character of a hotspot style: the hyper cursor over it, and a click reports the
// run of that style as the link.
TEST(SyntaxEditorInput, HotspotHoverAndClick)
{
    TInputWindow w;
    TSM_Settings &settings = w.Scheme.Settings();
    constexpr int token = 200;
    constexpr int styleIndex = 77;
    TStyleRecord style = settings.GetStyle(styleIndex);
    style.Hotspot = 1;
    style.Defined = 1;
    settings.SetStyle(styleIndex, style);
    settings.SetTokenStyle(token, quint8(styleIndex));
    w.Editor->SetHyperCursor(QCursor(Qt::PointingHandCursor));
    const QString text = QStringLiteral("see http://x.org now");
    w.SetText(text);
    std::vector<quint8> bytes(size_t(text.size()), 1);
    std::fill(bytes.begin() + 4, bytes.begin() + 16, quint8(token));
    w.Editor->Store().SetRowStyles(0, bytes.data());

    int hovers = 0;
    w.Editor->OnHyperlinkHover = [&](TCustomSyntaxEditor &) { ++hovers; };
    std::vector<std::pair<QString, int>> clicks;
    w.Editor->OnHyperlinkClick = [&](TCustomSyntaxEditor &, const QString &data, int type) {
        clicks.emplace_back(data, type);
    };

    const struct {
        qint64 At;
        bool Hotspot;
        quint8 Style;
    } cases[] = {{2, false, 1}, {8, true, token}, {15, true, token}, {17, false, 1}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.At);
        hovers = 0;
        clicks.clear();
        w.Mouse(QEvent::MouseMove, w.PointOf(c.At) + QPoint(1, 0), 0, Qt::NoButton);
        EXPECT_EQ(w.Editor->GetStyleAtMouse(), c.Style);
        EXPECT_EQ(hovers, c.Hotspot ? 1 : 0);
        EXPECT_EQ(w.Port()->cursor().shape(), c.Hotspot ? Qt::PointingHandCursor : Qt::IBeamCursor);
        QTest::mouseClick(w.Port(), Qt::LeftButton, {}, w.PointOf(c.At) + QPoint(1, 0));
        EXPECT_EQ(w.Caret(), c.At);
        if (c.Hotspot) {
            ASSERT_EQ(clicks.size(), 1u);
            EXPECT_EQ(clicks[0].first, QStringLiteral("http://x.org"));
            EXPECT_EQ(clicks[0].second, token);
        } else {
            EXPECT_TRUE(clicks.empty());
        }
    }
    EXPECT_EQ(w.Editor->GetStyleAt(5), token);
    EXPECT_EQ(w.Editor->GetStyleAt(text.size()), 0);
    w.Mouse(QEvent::MouseMove, QPoint(w.Editor->TextLeft() + 5, w.Port()->height() - 2), 0, Qt::NoButton);
    EXPECT_EQ(w.Editor->GetStyleAtMouse(), 255);
}

// The shift-extend keys follow the key map: a caret move bound to another key
// extends with Shift, and a key that loses its binding keeps its Shift.
TEST(SyntaxEditorInput, ShiftKeySetFollowsTheKeyMap)
{
    TInputWindow w;
    for (const int key : {orv::VK_BACK, orv::VK_PRIOR, orv::VK_LEFT, orv::VK_DOWN})
        EXPECT_TRUE(w.Editor->InShiftKeySet(quint16(key))) << key;
    EXPECT_FALSE(w.Editor->InShiftKeySet('Z'));

    w.Editor->KeyMap().AddKey(orv::scCtrl | orv::scAlt | 'L', 0, caRIGHT);
    w.Editor->PerformMessage(SEM_SETTINGSCHANGED, 0, 0);
    EXPECT_TRUE(w.Editor->InShiftKeySet('L'));
    w.SetText(QStringLiteral("abcdef"), 1);
    QTest::keyClick(w.Editor, Qt::Key_L, Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier);
    EXPECT_EQ(w.Anchor(), 1);
    EXPECT_EQ(w.Caret(), 2);
}
