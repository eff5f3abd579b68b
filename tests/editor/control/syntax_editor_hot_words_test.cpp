// Code templates and auto-replace while typing: keys pressed in a focused control
// whose scheme holds templates and replacements made in code.
#include "editor/control/hot_word_pick_list.h"
#include "editor/control/syntax_editor.h"
#include "editor/control/syntax_editor_parser.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QMainWindow>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace orv;

namespace {

// Drives hot word expansion through real key events: a window holds two controls on one shared
// scheme, keys go to whichever widget has the focus, and the resulting text and caret are compared
// with an expected string. A '|' stands for the caret in both the starting and the expected text,
// so one string checks content and position together. Templates either expand at once or open a
// pick list, which takes the focus and thereby the keys that follow. Since the templates and the
// open list belong to the scheme, what happens in one control can affect the other. Comparisons
// mostly pass through an escaping helper that keeps line ends and TABs readable in failure
// messages.
std::string Show(const QString &text)
{
    // Works on a copy because replace changes the string in place. A raw CR would make a terminal
    // overwrite the start of the line, hiding the very difference a failed comparison should show.
    return QString(text).replace(u'\r', QStringLiteral("\\r")).replace(u'\t', QStringLiteral("\\t")).toStdString();
}

// Templates (with markers and a line that auto-indent follows) and replacements.
void FillScheme(TSM_Settings &settings)
{
    // The names overlap on purpose: "b" ends both "tab" and "tb", and "tab" begins "table". They
    // are not added in list order: the pick list cases expect "b" first and "tab" ahead of
    // "table". Adding a name here can change which item the list opens on and which one is fourth.
    TCodeTemplates &templates = settings.CodeTemplates();
    // Lines are separated by CR alone, and the '|' inside the text is the caret marker: it is
    // removed on insertion and the caret is left there, unless CaretMarker is switched off.
    templates.AddTemplate(QStringLiteral("table"), QStringLiteral("Table"),
                          QStringLiteral("<table>\r<tr>|</tr>\r</table>"));
    templates.AddTemplate(QStringLiteral("b"), QStringLiteral("Bold"), QStringLiteral("<b>|</b>"));
    templates.AddTemplate(QStringLiteral("tab"), QStringLiteral("Tab stop"), QStringLiteral("[tab]"));
    templates.AddTemplate(QStringLiteral("tb"), QString(), QStringLiteral("<tb/>"));
    TAutoReplace &replace = settings.AutoReplace();
    replace.AddReplacement(QStringLiteral("teh"), QStringLiteral("the"));
    replace.AddReplacement(QStringLiteral("->"), QStringLiteral("\u2192"));
}

// Two controls on one scheme in a window; the first has the focus.
class THotWordWindow {
public:
    THotWordWindow()
    {
        // The scheme is filled before either control is attached to it.
        FillScheme(Scheme.Settings());
        auto *central = new QWidget(&Window);
        auto *layout = new QHBoxLayout(central);
        Editor = new TSyntaxEditor(central);
        Second = new TSyntaxEditor(central);
        layout->addWidget(Editor);
        layout->addWidget(Second);
        Window.setCentralWidget(central);
        Editor->SetParser(1, &Scheme);
        Second->SetParser(1, &Scheme);
        // With the control's own auto-indent off, the blanks before a template's further lines
        // come from the templates' AutoIndent. One case turns the option back on to show that the
        // two do not add up.
        Editor->SetOptions(Editor->Options() & ~smoAutoIndent);
        Window.resize(900, 400);
        Window.show();
        QApplication::setActiveWindow(&Window);
        Editor->setFocus();
        // Press sends keys to the application's focus widget, so the window must be active and the
        // editor focused before a test begins. Both arrive through the event loop and have to be
        // waited for.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&Window));
        EXPECT_TRUE(QTest::qWaitFor([this] { return Editor->hasFocus(); }, 5000));
    }

    TSM_Settings &Settings() { return Scheme.Settings(); }
    TCodeTemplates &Templates() { return Scheme.Settings().CodeTemplates(); }
    TAutoReplace &Replace() { return Scheme.Settings().AutoReplace(); }

    // '|' is the caret and '{' the anchor; without '{' nothing is selected.
    static void Place(TCustomSyntaxEditor &editor, QString text)
    {
        // The anchor is found and removed first so that the caret index is counted in the text
        // without it. "x{ab|" gives anchor 1, then "xab|" gives caret 3, and the control receives
        // "xab" with 1 to 3 selected. The text must hold a '|', and a '{' must stand before it, or
        // the anchor would be one too high.
        qint64 anchor = text.indexOf(u'{');
        if (anchor >= 0)
            text.remove(anchor, 1);
        const qint64 caret = text.indexOf(u'|');
        text.remove(caret, 1);
        editor.SetTextMessage(&text);
        editor.SetSelection(anchor < 0 ? caret : anchor, caret);
        // Empties the undo log after the setup, so that a later Ctrl+Z reaches what the keys did
        // and not the placing of the text.
        editor.Core().UndoBracket(ubEmptyLog);
    }
    // The text with '|' at the caret.
    static QString Marked(const TCustomSyntaxEditor &editor)
    {
        // Shows the caret end of the selection but not the anchor; a test that cares about what is
        // selected has to check that separately.
        QString text = editor.Core().Text();
        return text.insert(editor.Core().SelCaret(), u'|');
    }

    THotWordPickList *PickList() const
    {
        // The list hangs on the shared templates, not on a control, so this finds it whichever
        // editor opened it. The result is null when no list is open.
        return qobject_cast<THotWordPickList *>(Scheme.Settings().CodeTemplates().PopupList.data());
    }

    // Declared before the window so that it is destroyed after it: members go in reverse order,
    // and the controls that use the scheme are deleted with the window.
    TSyntaxEditorParser Scheme;
    QMainWindow Window;
    // Both controls are owned by the window through their Qt parent. A test that deletes one
    // itself must set the pointer to null.
    TSyntaxEditor *Editor = nullptr;
    TSyntaxEditor *Second = nullptr;
};

struct TKey {
    Qt::Key Key;
    Qt::KeyboardModifiers Modifiers = Qt::NoModifier;
};
const TKey CtrlJ{Qt::Key_J, Qt::ControlModifier};
const TKey Space{Qt::Key_Space};
const TKey Return{Qt::Key_Return};
const TKey Escape{Qt::Key_Escape};

// Each key to the widget that has the focus: the pick list once it is open.
void Press(const std::vector<TKey> &keys)
{
    for (const TKey &k : keys) {
        // Looked up anew for every key, because a key can move the focus: Ctrl+J may open the
        // list, and Return or Escape gives the focus back to the editor.
        QWidget *target = QApplication::focusWidget();
        // A failure here returns from Press alone; the calling test carries on with its own
        // checks.
        ASSERT_NE(target, nullptr);
        // A key without a code still types its text.
        if (k.Key == Qt::Key_unknown)
            QTest::sendKeyEvent(QTest::Click, target, k.Key, QStringLiteral("!"), k.Modifiers);
        else
            QTest::keyClick(target, k.Key, k.Modifiers);
    }
}

struct THotWordCase {
    const char *Name;
    QString Before;
    std::vector<TKey> Keys;
    QString After;
    // Runs on the finished window before the text is placed; left empty, the scheme and the
    // control keep their starting settings.
    std::function<void(THotWordWindow &)> Setup = {};
};

} // namespace

// Templates on their hot key and replacements on their trigger keys, in a table:
// what the text and caret are after the keys.
TEST(SyntaxEditorHotWords, KeysExpandHotWords)
{
    const auto autoIndent = [](THotWordWindow &w) { w.Editor->SetOptions(w.Editor->Options() | smoAutoIndent); };
    // The longest name that ends at the caret wins: "xyztb" ends in both "b" and "tb", and "tb" is
    // taken, while "xab" matches "b" because "tab" is not there. Further lines of a template start
    // at the column of the word, so "  table" gives two blanks and a TAB before the word gives
    // four. Replacements also look at their neighbours: "teh" stays when a word character follows
    // it or stands before it.
    const std::vector<THotWordCase> cases = {
        {"template name before the caret", "  table|", {CtrlJ}, "  <table>\r  <tr>|</tr>\r  </table>"},
        {"further lines start at the display column after a TAB", "\ttable|", {CtrlJ},
         "\t<table>\r    <tr>|</tr>\r    </table>"},
        {"auto-indent off", "  table|", {CtrlJ}, "  <table>\r<tr>|</tr>\r</table>",
         [](THotWordWindow &w) { w.Templates().AutoIndent = 0; }},
        {"the control's own auto-indent adds nothing", "  table|", {CtrlJ}, "  <table>\r  <tr>|</tr>\r  </table>",
         autoIndent},
        {"the end of a longer word", "xyztb|", {CtrlJ}, "xyz<tb/>|"},
        {"b and tab: only the b before the caret", "xab|", {CtrlJ}, "xa<b>|</b>"},
        {"letter case of the name", "TB|", {CtrlJ}, "<tb/>|"},
        {"the marker off", "b|", {CtrlJ}, "<b>|</b>|",
         [](THotWordWindow &w) { w.Templates().CaretMarker = 0; }},
        {"a word in a selection: only the word goes", "x{ab|", {CtrlJ}, "xa<b>|</b>"},
        {"the caret at the text start", "|tb", {CtrlJ, Escape}, "|tb"},
        {"templates disabled", "tb|", {CtrlJ}, "tb|", [](THotWordWindow &w) { w.Templates().Enabled = 0; }},
        {"no templates", "tb|", {CtrlJ}, "tb|", [](THotWordWindow &w) { w.Templates().Clear(); }},
        {"another hot key types nothing itself when swallowed", "tb|", {{Qt::Key_Space, Qt::ShiftModifier}},
         "<tb/>|", [](THotWordWindow &w) { w.Templates().HotKey = scShift | VK_SPACE; }},
        {"another hot key is typed when not swallowed", "tb|", {{Qt::Key_Space, Qt::ShiftModifier}}, "<tb/> |",
         [](THotWordWindow &w) {
             w.Templates().HotKey = scShift | VK_SPACE;
             // The key now reaches the text after the expansion, which is why a blank follows
             // "<tb/>" here and not in the case before.
             w.Templates().SwallowKey = 0;
         }},
        {"a replacement on Space", "teh|", {Space}, "the |"},
        {"a replacement on Return", "teh|", {Return}, "the\r|"},
        {"a replacement on a symbol key", "teh|", {{Qt::Key_Period}}, "the.|"},
        {"a replacement swallowing its key still types it", "teh|", {Space}, "the |",
         [](THotWordWindow &w) { w.Replace().SwallowKey = 1; }},
        {"not before a word character", "teh|x", {Space}, "teh |x"},
        {"a word-starting replacement not after a word character", "xteh|", {Space}, "xteh |"},
        {"a symbol word after a word character", "a->|", {Space}, "a\u2192 |"},
        {"not on another key", "teh|", {{Qt::Key_Minus}}, "teh-|"},
        {"a key without a key code", "teh|", {{Qt::Key_unknown}}, "teh!|",
         [](THotWordWindow &w) { w.Replace().SetTriggerKeys(QStringLiteral("\\{NoSuchKey}")); }},
        {"auto-replace disabled", "teh|", {Space}, "teh |", [](THotWordWindow &w) { w.Replace().Enabled = 0; }},
        {"read-only text", "tb|", {CtrlJ}, "tb|", [](THotWordWindow &w) { w.Editor->ReadOnly = true; }},
    };
    for (const THotWordCase &c : cases) {
        SCOPED_TRACE(c.Name);
        // A new window for each case, since Setup changes the scheme and the control and nothing
        // puts them back.
        THotWordWindow w;
        if (c.Setup)
            c.Setup(w);
        THotWordWindow::Place(*w.Editor, c.Before);
        Press(c.Keys);
        EXPECT_EQ(Show(THotWordWindow::Marked(*w.Editor)), Show(c.After));
        // Also covers the case at the text start, where no word precedes the caret: there the
        // Escape has to have closed the list again.
        EXPECT_EQ(w.PickList(), nullptr);
        EXPECT_TRUE(w.Editor->hasFocus());
    }
}

// One undo takes back a whole expansion, however long and whatever it holds.
TEST(SyntaxEditorHotWords, OneUndoTakesBackAnExpansion)
{
    THotWordWindow w;
    QString big;
    for (int i = 0; i < 3000; ++i)
        big += QStringLiteral("line %1 \t\u00E9\u4E2D\r").arg(i);
    w.Templates().AddTemplate(QStringLiteral("big"), QString(), big);
    // The first text exercises a template with a caret marker and indented lines, the second one
    // of 3,000 lines with TABs and non-ASCII characters.
    for (const QString &before : {QStringLiteral("  table|"), QStringLiteral("x big|")}) {
        THotWordWindow::Place(*w.Editor, before);
        Press({CtrlJ});
        // Without this check, a hot key that did nothing would let the undo comparison pass.
        ASSERT_NE(THotWordWindow::Marked(*w.Editor), before);
        Press({{Qt::Key_Z, Qt::ControlModifier}});
        EXPECT_EQ(Show(THotWordWindow::Marked(*w.Editor)), Show(before));
    }
    THotWordWindow::Place(*w.Editor, QStringLiteral("x big|"));
    Press({CtrlJ});
    // The word starts at column 2, so two blanks follow each CR of the template, including the
    // last one, which leaves the text ending in an indented empty line.
    EXPECT_EQ(w.Editor->Core().Text(), QStringLiteral("x ") + QString(big).replace(u'\r', QStringLiteral("\r  ")));
}

// The events see the expansion first: a template's text can be changed, an
// auto-replace refused, with the stream at the word's first character.
TEST(SyntaxEditorHotWords, EventsChangeAndRefuseExpansions)
{
    THotWordWindow w;
    QString seenName;
    // The name arrives as typed, "TB", not as the template spells it, "tb". The changed
    // replacement is what gets inserted, and as it has no marker the caret ends up behind the
    // closing bracket.
    w.Editor->OnTemplateEvent = [&](TCustomSyntaxEditor &, const QString &name, QString &replacement) {
        seenName = name;
        replacement = QStringLiteral("[") + replacement + QStringLiteral("]");
    };
    THotWordWindow::Place(*w.Editor, QStringLiteral("xTB|"));
    Press({CtrlJ});
    EXPECT_EQ(seenName, QStringLiteral("TB"));
    EXPECT_EQ(Show(THotWordWindow::Marked(*w.Editor)), Show(QStringLiteral("x[<tb/>]|")));

    struct TSeen {
        QString Item;
        QString With;
        qint64 StreamAt = -1;
        QChar StreamChar;
        bool Can = false;
    };
    std::vector<TSeen> seen;
    bool refuse = true;
    w.Editor->OnAutoReplace = [&](TCustomSyntaxEditor &, TEdStream &stream, const QString &item, QString &with,
                                  bool &can) {
        // Recorded before anything is changed, so Can holds the verdict of the boundary rules:
        // true for "a teh", false for "ateh". The stream position is that of the word, 2 in "a
        // teh", not that of the caret.
        seen.push_back({item, with, stream.GetCharPos(), QChar(stream.CurrentChar()), can});
        if (refuse) {
            can = false;
        } else {
            with = QStringLiteral("THE");
            can = true;
        }
    };
    THotWordWindow::Place(*w.Editor, QStringLiteral("a teh|"));
    Press({Space});
    EXPECT_EQ(Show(THotWordWindow::Marked(*w.Editor)), Show(QStringLiteral("a teh |")));
    // A replacement the boundary rules refuse can be allowed by the event.
    refuse = false;
    THotWordWindow::Place(*w.Editor, QStringLiteral("ateh|"));
    Press({Space});
    EXPECT_EQ(Show(THotWordWindow::Marked(*w.Editor)), Show(QStringLiteral("aTHE |")));
    // One call for each Space pressed; it also guards the indexing below.
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].Item, QStringLiteral("teh"));
    EXPECT_EQ(seen[0].With, QStringLiteral("the"));
    EXPECT_EQ(seen[0].StreamAt, 2);
    EXPECT_EQ(seen[0].StreamChar, u't');
    EXPECT_TRUE(seen[0].Can);
    EXPECT_FALSE(seen[1].Can);
}

// The pick list opens when no name stands before the caret: on the first template
// holding the word, which is selected in the text; typing jumps, Return inserts.
TEST(SyntaxEditorHotWords, PickListChoosesATemplate)
{
    struct TPickCase {
        const char *Name;
        QString Before;
        // The item the list opens on, what is selected in the text meanwhile and
        // whether the selection shows while the focus is in the list.
        QString OpensOn;
        QString SelectedMeanwhile;
        bool ShowsSelection;
        std::vector<TKey> Keys;
        QString After;
    };
    const TKey B{Qt::Key_B}, T{Qt::Key_T}, A{Qt::Key_A}, L{Qt::Key_L};
    // A word before the caret is replaced if the chosen name holds it: "ta" goes for "tab" but
    // stays in front of "<b>|</b>" when "b" is chosen. Typed characters add up to a prefix: T, A,
    // B reach "tab" and L moves on to "table", while a second B fits no name and starts a new
    // prefix that finds "b". Existing selections are kept and the template goes in behind them.
    const std::vector<TPickCase> cases = {
        {"a part of a name is replaced", "ta|", "tab", "ta", true, {Return}, "[tab]|"},
        {"a name not holding the word leaves it", "ta|", "tab", "ta", true, {B, Return}, "ta<b>|</b>"},
        {"typing jumps to the first name beginning with it", "x |", "b", "", false, {T, A, B, L, Return},
         "x <table>\r  <tr>|</tr>\r  </table>"},
        {"a character that goes on with no name starts anew", "x |", "b", "", false, {T, A, B, B, Return},
         "x <b>|</b>"},
        {"a selection without a word before the caret stays", "one {two |", "b", "two ", false, {T, Return},
         "one two [tab]|"},
        {"a selected word that the name does not hold stays", "one {two|", "b", "two", true, {T, B, Return},
         "one two<tb/>|"},
        {"Escape leaves the text", "x ta|", "tab", "ta", true, {Escape}, "x ta|"},
        {"the caret at the text start", "|x", "b", "", false, {Return}, "<b>|</b>x"},
        {"on the last line after blanks the template keeps their column", "x\r  |", "b", "", false,
         {T, A, B, L, Return}, "x\r  <table>\r  <tr>|</tr>\r  </table>"},
        {"on the empty line after a final line end", "x\r|", "b", "", false, {T, A, B, L, Return},
         "x\r<table>\r<tr>|</tr>\r</table>"},
    };
    for (const TPickCase &c : cases) {
        SCOPED_TRACE(c.Name);
        THotWordWindow w;
        THotWordWindow::Place(*w.Editor, c.Before);
        // Kept to show that opening the list changes the selection at most, not the text.
        const QString before = w.Editor->Core().Text();
        Press({CtrlJ});
        THotWordPickList *list = w.PickList();
        ASSERT_NE(list, nullptr);
        EXPECT_TRUE(list->isVisible());
        EXPECT_TRUE(list->hasFocus());
        EXPECT_EQ(list->parentWidget(), w.Editor);
        ASSERT_NE(list->currentItem(), nullptr);
        EXPECT_EQ(THotWordPickList::ItemName(*list->currentItem()), c.OpensOn);
        EXPECT_EQ(w.Editor->GetSelText(), c.SelectedMeanwhile);
        // HideSelection is lifted while a word is marked, since the editor has lost the focus to
        // the list. It must be back on once the list has gone, as checked below.
        EXPECT_EQ(w.Editor->HideSelection, !c.ShowsSelection);
        EXPECT_EQ(w.Editor->Core().Text(), before);
        Press(c.Keys);
        EXPECT_EQ(Show(THotWordWindow::Marked(*w.Editor)), Show(c.After));
        EXPECT_EQ(w.PickList(), nullptr);
        EXPECT_TRUE(w.Editor->HideSelection);
        EXPECT_TRUE(w.Editor->hasFocus());
        EXPECT_EQ(w.Editor->SelLength(), 0);
    }
}

// A double click inserts; the list goes when it loses the focus, and with its editor.
TEST(SyntaxEditorHotWords, PickListClosesAndGoesWithItsEditor)
{
    THotWordWindow w;
    THotWordWindow::Place(*w.Editor, QStringLiteral("x |"));
    Press({CtrlJ});
    THotWordPickList *list = w.PickList();
    ASSERT_NE(list, nullptr);
    // The fourth item is "tb", whose text has no marker, so the caret is expected behind it.
    const QRect fourth = list->visualItemRect(list->item(3));
    // A double click as the platform delivers it: press, release, double click.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, fourth.center());
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, fourth.center());
    EXPECT_EQ(Show(THotWordWindow::Marked(*w.Editor)), Show(QStringLiteral("x <tb/>|")));
    EXPECT_EQ(w.PickList(), nullptr);
    EXPECT_TRUE(w.Editor->hasFocus());

    // Each opening makes a new list; a click elsewhere closes it.
    Press({CtrlJ});
    // A guarded pointer, because the list is deleted during this test. The templates let go of it
    // as soon as the focus leaves, while the object itself may last until the event loop runs,
    // hence the wait for it to become null.
    QPointer<THotWordPickList> second = w.PickList();
    ASSERT_FALSE(second.isNull());
    w.Second->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.Second->hasFocus(); }, 5000));
    EXPECT_EQ(w.PickList(), nullptr);
    EXPECT_TRUE(QTest::qWaitFor([&] { return second.isNull(); }, 5000));
    // Losing the focus closes the list without inserting the current item.
    EXPECT_EQ(Show(THotWordWindow::Marked(*w.Editor)), Show(QStringLiteral("x <tb/>|")));

    // An editor destroyed with its list open leaves the templates free for the next.
    w.Editor->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.Editor->hasFocus(); }, 5000));
    Press({CtrlJ});
    ASSERT_NE(w.PickList(), nullptr);
    // The list is a child of the editor and is destroyed with it, and the shared templates must
    // then no longer point to it. Otherwise the second control could not open a list of its own.
    delete w.Editor;
    w.Editor = nullptr;
    EXPECT_EQ(w.PickList(), nullptr);
    w.Second->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.Second->hasFocus(); }, 5000));
    THotWordWindow::Place(*w.Second, QStringLiteral("b|"));
    Press({CtrlJ});
    EXPECT_EQ(Show(THotWordWindow::Marked(*w.Second)), Show(QStringLiteral("<b>|</b>")));
    // The caret now stands behind "<b>", where no template name ends, so the same hot key opens
    // the list this time.
    Press({CtrlJ});
    ASSERT_NE(w.PickList(), nullptr);
    EXPECT_EQ(w.PickList()->parentWidget(), w.Second);
    Press({Escape});
}

// Two controls on one scheme: the expansion lands in the one that has the focus.
TEST(SyntaxEditorHotWords, ExpansionLandsInTheFocusedControl)
{
    THotWordWindow w;
    THotWordWindow::Place(*w.Editor, QStringLiteral("tb|"));
    THotWordWindow::Place(*w.Second, QStringLiteral("b|"));
    w.Second->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.Second->hasFocus(); }, 5000));
    // The unfocused editor also has a name before its caret, so an expansion sent to the wrong
    // control would show.
    Press({CtrlJ});
    EXPECT_EQ(Show(THotWordWindow::Marked(*w.Second)), Show(QStringLiteral("<b>|</b>")));
    EXPECT_EQ(Show(THotWordWindow::Marked(*w.Editor)), Show(QStringLiteral("tb|")));
    w.Editor->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.Editor->hasFocus(); }, 5000));
    Press({CtrlJ});
    EXPECT_EQ(Show(THotWordWindow::Marked(*w.Editor)), Show(QStringLiteral("<tb/>|")));
    // Still as its own expansion left it: the second hot key must not touch the control that has
    // lost the focus.
    EXPECT_EQ(Show(THotWordWindow::Marked(*w.Second)), Show(QStringLiteral("<b>|</b>")));
}
