#include "shell/common/editor_events.h"

#include "editor/scheme/editor_commands.h"
#include "editor/control/syntax_editor.h"
#include "platform/ini_file.h"
#include "platform/key_table.h"
#include "shell/common/editor_entry.h"
#include "shell/common/editor_event_host.h"
#include "platform/entity_names.h"
#include "shell/common/timer_list.h"

#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace orv;

namespace {

// A main window stand-in: one document, six status panels, a Code Quick window
// that is only a set of flags, and the timer list with its CQTimer.
class TFakeEventHost : public TEditorEventHost {
public:
    TFakeEventHost() : Ini_(Dir.filePath(QStringLiteral("ORVHTML.ini"))), Entry(&Tabs, QStringLiteral("a.htm"))
    {
        Tabs.resize(640, 400);
        CQ = Timers.Add(QStringLiteral("CQTimer"), 800, false, false);
        Current = Entry.Memo;
    }

    TCustomSyntaxEditor *CurrentEditor() const override { return Current; }
    TEditorEntry *CurrentEntry() const override { return Current ? const_cast<TEditorEntry *>(&Entry) : nullptr; }
    QString StatusPanelText(int panel) const override { return Panels.value(panel); }
    void SetStatusPanelText(int panel, const QString &text) override
    {
        Panels[panel] = text;
        ++PanelWrites;
    }
    bool CQFormExists() const override { return FormExists; }
    bool CQFormVisible() const override { return FormVisible; }
    bool CQListVisible() const override { return ListVisible; }
    bool CQListKeyDown(int key) override
    {
        ListKeys.push_back(key);
        return ListTakes;
    }
    void hidecq() override
    {
        ++HideCalls;
        FormVisible = ListVisible = false;
    }
    TTimerList &Timerlist() override { return Timers; }
    TTimerEvent &CQTimer() override { return *CQ; }
    TIniFile &Ini() override { return Ini_; }

    TSyntaxEditor &Editor() { return *Entry.Memo; }

    QTemporaryDir Dir;
    TIniFile Ini_;
    QWidget Tabs;
    TEditorEntry Entry;
    TCustomSyntaxEditor *Current = nullptr;
    TTimerList Timers;
    TTimerEvent *CQ = nullptr;
    QStringList Panels = QStringList(6, QString());
    int PanelWrites = 0;
    bool FormExists = true, FormVisible = false, ListVisible = false;
    std::vector<int> ListKeys;
    // False: the list lets Enter go, as away from the tag it was built for.
    bool ListTakes = true;
    int HideCalls = 0;
};

// Puts the text in with no undo history, as a freshly loaded document has it.
void LoadText(TCustomSyntaxEditor &editor, const QString &text, qint64 anchor, qint64 caret)
{
    editor.SetSelText(text);
    editor.Core().UndoBracket(ubEmptyLog);
    editor.SetSelection(anchor, caret);
}

QString LongLine(int length)
{
    QString s;
    for (int i = 0; i < length; ++i)
        s += QChar(u'a' + i % 26);
    return s;
}

std::string Trace(const QString &text, qint64 at)
{
    return text.left(40).toStdString() + " @" + std::to_string(at);
}

} // namespace

TEST(EntityNames, TableRunsFromIexclToYumlInCharacterOrder)
{
    const struct {
        char16_t Char;
        const char *Entity;
    } cases[] = {
        {161, "&iexcl"}, {169, "&copy"}, {174, "&reg"}, {201, "&Eacute"}, {233, "&eacute"}, {255, "&yuml"},
    };
    EXPECT_EQ(SpecialCharEntities().size(), 95u);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Entity);
        EXPECT_EQ(EntityOfChar(c.Char), QString::fromLatin1(c.Entity));
        EXPECT_EQ(CharOfEntity(QString::fromLatin1(c.Entity)), c.Char);
    }
    // Every name leads back to its own character, so no two share a spelling.
    for (int ch = FirstEntityChar; ch <= LastEntityChar; ++ch)
        EXPECT_EQ(CharOfEntity(EntityOfChar(char16_t(ch))), ch);
    for (const char *none : {"&EACUTE", "eacute", "&amp", "&nbsp", "&eacute;", ""})
        EXPECT_EQ(CharOfEntity(QString::fromLatin1(none)), 0) << none;
    EXPECT_TRUE(EntityOfChar(160).isEmpty());
    EXPECT_TRUE(EntityOfChar(256).isEmpty());
}

// Backspace after an entity's ";" and Delete at its "&" remove the whole entity in
// one undo step; anything else is left to the editor's one-character deletion.
TEST(EditorEvents, EntityBackspaceAndDelete)
{
    const struct {
        const char16_t *Text;
        qint64 Anchor, Caret;
        int Key;
        bool Editing, ReadOnly;
        bool Taken;
        const char16_t *After; // after the editor's own deletion when not taken
    } cases[] = {
        {u"a&eacute;", 9, 9, VK_BACK, true, false, true, u"a"},
        {u"x&Eacute;y", 9, 9, VK_BACK, true, false, true, u"xy"},
        {u"&copy;", 6, 6, VK_BACK, true, false, true, u""},       // fewer than 8 before the caret
        {u"1234&yuml;", 10, 10, VK_BACK, true, false, true, u"1234"},
        {u"a;&eacute;", 10, 10, VK_BACK, true, false, true, u"a;"},
        {u"a&amp;", 6, 6, VK_BACK, true, false, false, u"a&amp"},  // not a Latin-1 name
        {u"&nbsp;", 6, 6, VK_BACK, true, false, false, u"&nbsp"},
        {u"&EACUTE;", 8, 8, VK_BACK, true, false, false, u"&EACUTE"},
        {u"ab;", 3, 3, VK_BACK, true, false, false, u"ab"},
        {u"&eacute;x", 8, 8, VK_BACK, true, false, true, u"x"},
        {u"&eacute;", 8, 8, VK_BACK, false, false, false, u"&eacute"}, // entity editing off
        {u"&eacute;", 0, 8, VK_BACK, true, false, false, u""},         // a selection
        {u"&eacute;b", 0, 0, VK_DELETE, true, false, true, u"b"},
        {u"a&Ntilde;b", 1, 1, VK_DELETE, true, false, true, u"ab"},
        {u"&copy;", 0, 0, VK_DELETE, true, false, true, u""},
        {u"a&amp;b", 1, 1, VK_DELETE, true, false, false, u"aamp;b"},
        {u"&eacute", 0, 0, VK_DELETE, true, false, false, u"eacute"},   // no ";"
        {u"&eacutex;", 0, 0, VK_DELETE, true, false, false, u"eacutex;"}, // ";" past 8 characters
        {u"&eacute;", 0, 0, VK_DELETE, false, false, false, u"eacute;"},
        {u"a&eacute;", 9, 9, VK_BACK, true, true, false, u"a&eacute;"}, // read-only: nothing changes
    };
    for (const auto &c : cases) {
        const QString text = QString::fromUtf16(c.Text);
        SCOPED_TRACE(Trace(text, c.Caret) + (c.Key == VK_BACK ? " Backspace" : " Delete"));
        TFakeEventHost host;
        TEditorEvents events(host);
        events.EntityEditing = c.Editing;
        TSyntaxEditor &editor = host.Editor();
        LoadText(editor, text, c.Anchor, c.Caret);
        editor.ReadOnly = c.ReadOnly;

        int key = c.Key;
        events.EditorKeyDown(editor, key, Qt::NoModifier);
        EXPECT_EQ(key == 0, c.Taken);
        if (c.Taken) {
            EXPECT_EQ(editor.Core().Text(), QString::fromUtf16(c.After));
            const qint64 removed = text.size() - editor.Core().Text().size();
            EXPECT_EQ(editor.SelStart(), c.Key == VK_BACK ? c.Caret - removed : c.Caret)
                << "the caret stands where the entity was";
            EXPECT_EQ(editor.SelLength(), 0);
            editor.Core().Undo();
            EXPECT_EQ(editor.Core().Text(), text) << "one undo step brings the entity back";
            EXPECT_FALSE(editor.Core().CanUndo());
            continue;
        }
        // Not taken: text and caret are as they were, for the editor's own deletion.
        EXPECT_EQ(editor.Core().Text(), text);
        EXPECT_EQ(editor.Core().SelAnchor(), c.Anchor);
        EXPECT_EQ(editor.Core().SelCaret(), c.Caret);
        EXPECT_FALSE(editor.Core().CanUndo()) << "no empty undo step is left";
        if (!c.ReadOnly)
            editor.ExecuteCommand(c.Key == VK_BACK ? caBACKSPACE : caDELETE, 0, false);
        EXPECT_EQ(editor.Core().Text(), QString::fromUtf16(c.After));
    }
}

// An undo group the caller holds open (a grouped macro run) is not closed by the
// entity deletion.
TEST(EditorEvents, EntityDeletionKeepsAnOuterUndoGroupOpen)
{
    TFakeEventHost host;
    TEditorEvents events(host);
    TSyntaxEditor &editor = host.Editor();
    LoadText(editor, QStringLiteral("ab&eacute;"), 10, 10);
    editor.Core().UndoGroupBegin(ShellUndoGroup);
    editor.SetSelText(u"!");
    int key = VK_BACK;
    editor.SetSelection(10, 10);
    events.EditorKeyDown(editor, key, Qt::NoModifier);
    EXPECT_EQ(key, 0);
    EXPECT_TRUE(editor.Core().GetUndoStack()->GroupOpen);
    editor.Core().UndoGroupEnd(ShellUndoGroup);
    EXPECT_EQ(editor.Core().Text(), QStringLiteral("ab!"));
    editor.Core().Undo();
    EXPECT_EQ(editor.Core().Text(), QStringLiteral("ab&eacute;"));
    EXPECT_FALSE(editor.Core().CanUndo());
}

// Typed 169 and 174 always become entities; 161 to 255 only with entity editing.
TEST(EditorEvents, TypedLatin1CharactersBecomeEntities)
{
    const struct {
        char16_t Char;
        bool Editing;
        const char16_t *Text;
        qint64 Anchor, Caret;
        const char16_t *After; // empty when the key is left to the editor
    } cases[] = {
        {169, false, u"", 0, 0, u"&copy;"},
        {174, false, u"", 0, 0, u"&reg;"},
        {169, true, u"ab", 1, 1, u"a&copy;b"},
        {233, false, u"", 0, 0, nullptr},
        {233, true, u"", 0, 0, u"&eacute;"},
        {161, true, u"", 0, 0, u"&iexcl;"},
        {255, true, u"", 0, 0, u"&yuml;"},
        {201, true, u"xyz", 0, 3, u"&Eacute;"}, // replaces the selection as typing does
        {160, true, u"", 0, 0, nullptr},
        {256, true, u"", 0, 0, nullptr},
        {u'a', true, u"", 0, 0, nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.Char) + (c.Editing ? " editing" : " plain"));
        TFakeEventHost host;
        TEditorEvents events(host);
        events.EntityEditing = c.Editing;
        TSyntaxEditor &editor = host.Editor();
        LoadText(editor, QString::fromUtf16(c.Text), c.Anchor, c.Caret);
        QChar key(c.Char);
        events.EditorKeyPress(editor, key);
        if (!c.After) {
            EXPECT_EQ(key, QChar(c.Char));
            EXPECT_EQ(editor.Core().Text(), QString::fromUtf16(c.Text));
            continue;
        }
        EXPECT_TRUE(key.isNull());
        EXPECT_EQ(editor.Core().Text(), QString::fromUtf16(c.After));
        const QString entity = EntityOfChar(c.Char) + QLatin1Char(';');
        EXPECT_EQ(editor.SelStart(), c.Anchor + entity.size());
        editor.Core().Undo();
        EXPECT_EQ(editor.Core().Text(), QString::fromUtf16(c.Text));
    }
}

// The Code Quick timer on typed characters: the delay from the settings, the
// caret + 1 as Tag, skipped once when suppressed; never for another editor or
// while the window shows.
TEST(EditorEvents, KeyPressArmsTheCodeQuickTimer)
{
    const struct {
        const char *Delay; // the [General] cqdelay value; null: none
        bool Suppressed, Visible, Foreign;
        bool Armed;
        int Interval;
    } cases[] = {
        {nullptr, false, false, false, true, 800},
        {"300", false, false, false, true, 300},
        {"abc", false, false, false, true, 800},
        {"300", true, false, false, false, 0},
        {"300", false, true, false, false, 0},
        {"300", false, false, true, false, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.Delay ? c.Delay : "-") + (c.Suppressed ? " suppressed" : "") +
                     (c.Visible ? " visible" : "") + (c.Foreign ? " foreign" : ""));
        TFakeEventHost host;
        if (c.Delay)
            host.Ini().WriteString(QStringLiteral("General"), QStringLiteral("cqdelay"), QString::fromLatin1(c.Delay));
        TEditorEvents events(host);
        events.CQSuppressed = c.Suppressed;
        host.FormVisible = c.Visible;
        TSyntaxEditor other;
        TSyntaxEditor &editor = c.Foreign ? other : host.Editor();
        LoadText(editor, QStringLiteral("<p>ab"), 4, 4);
        QChar key(u'x');
        events.EditorKeyPress(editor, key);
        EXPECT_EQ(key, QChar(u'x'));
        EXPECT_EQ(host.CQ->Enabled(), c.Armed);
        if (c.Armed) {
            EXPECT_EQ(host.CQ->Interval(), c.Interval);
            EXPECT_EQ(host.CQ->Tag, 5);
            EXPECT_TRUE(host.CQ->IsRunning());
        }
        const bool triggered = !c.Visible && !c.Foreign;
        EXPECT_EQ(host.Timers.Active(), triggered);
        EXPECT_EQ(events.CQSuppressed, triggered ? false : c.Suppressed);
        EXPECT_TRUE(host.ListKeys.empty());
    }
}

// Keys while the Code Quick window shows: Esc suppresses and hides it, Backspace
// re-arms it, list keys go to the list; a foreign editor's keys do nothing.
TEST(EditorEvents, KeyDownFeedsTheCodeQuickWindow)
{
    const struct {
        int Key;
        Qt::KeyboardModifiers Shift;
        bool Visible, ListVisible, Suppressed, Foreign;
        bool Taken;
        std::vector<int> ListKeys;
        bool Armed;
    } cases[] = {
        {VK_DOWN, Qt::NoModifier, true, true, false, false, true, {VK_DOWN}, false},
        {VK_UP, Qt::NoModifier, true, true, false, false, true, {VK_UP}, false},
        {VK_PRIOR, Qt::NoModifier, true, true, false, false, true, {VK_PRIOR}, false},
        {VK_NEXT, Qt::NoModifier, true, true, false, false, true, {VK_NEXT}, false},
        {VK_HOME, Qt::NoModifier, true, true, false, false, true, {VK_HOME}, false},
        {VK_END, Qt::NoModifier, true, true, false, false, true, {VK_END}, false},
        {VK_RETURN, Qt::ControlModifier, true, true, false, false, true, {VK_RETURN}, false},
        {VK_RETURN, Qt::NoModifier, true, true, false, false, false, {}, false},
        {VK_DOWN, Qt::NoModifier, true, false, false, false, false, {}, false}, // list hidden
        {VK_DOWN, Qt::NoModifier, false, false, false, false, false, {}, false},
        {VK_BACK, Qt::NoModifier, true, true, false, false, false, {}, true},
        {VK_BACK, Qt::NoModifier, true, true, true, false, false, {}, false},
        {VK_DOWN, Qt::NoModifier, true, true, false, true, false, {}, false},
        {VK_BACK, Qt::NoModifier, true, true, false, true, false, {}, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.Key) + (c.Visible ? " visible" : "") + (c.ListVisible ? " list" : "") +
                     (c.Suppressed ? " suppressed" : "") + (c.Foreign ? " foreign" : ""));
        TFakeEventHost host;
        TEditorEvents events(host);
        events.CQSuppressed = c.Suppressed;
        host.FormVisible = c.Visible;
        host.ListVisible = c.ListVisible;
        TSyntaxEditor other;
        TSyntaxEditor &editor = c.Foreign ? other : host.Editor();
        LoadText(editor, QStringLiteral("<p><b"), 5, 5);
        int key = c.Key;
        events.EditorKeyDown(editor, key, c.Shift);
        EXPECT_EQ(key == 0, c.Taken);
        EXPECT_EQ(host.ListKeys, c.ListKeys);
        EXPECT_EQ(host.CQ->Enabled(), c.Armed);
        if (c.Armed) {
            EXPECT_EQ(host.CQ->Interval(), 50);
            EXPECT_EQ(host.CQ->Tag, 4);
            EXPECT_TRUE(host.Timers.Active());
            EXPECT_FALSE(events.CQSuppressed);
        }
        EXPECT_EQ(editor.Core().Text(), QStringLiteral("<p><b")) << "the editor does the deleting itself";
    }

    // Esc: suppressed, hidden, selection collapsed at the caret, key left to the editor.
    TFakeEventHost host;
    TEditorEvents events(host);
    host.FormVisible = host.ListVisible = true;
    LoadText(host.Editor(), QStringLiteral("<p><b"), 1, 4);
    int key = VK_ESCAPE;
    events.EditorKeyDown(host.Editor(), key, Qt::NoModifier);
    EXPECT_EQ(key, int(VK_ESCAPE));
    EXPECT_TRUE(events.CQSuppressed);
    EXPECT_EQ(host.HideCalls, 1);
    EXPECT_EQ(host.Editor().Core().SelAnchor(), 4);
    EXPECT_EQ(host.Editor().Core().SelCaret(), 4);

    // Enter typed while the list shows is the list's.
    host.ListVisible = host.FormVisible = true;
    QChar enter(u'\r');
    events.EditorKeyPress(host.Editor(), enter);
    EXPECT_TRUE(enter.isNull());
    EXPECT_EQ(host.ListKeys, std::vector<int>{VK_RETURN});

    // A list that lets Enter go leaves it to the editor, typed or with Ctrl.
    host.ListKeys.clear();
    host.ListTakes = false;
    enter = u'\r';
    events.EditorKeyPress(host.Editor(), enter);
    EXPECT_EQ(enter, QChar(u'\r'));
    key = VK_RETURN;
    events.EditorKeyDown(host.Editor(), key, Qt::ControlModifier);
    EXPECT_EQ(key, int(VK_RETURN));
    EXPECT_EQ(host.ListKeys, (std::vector<int>{VK_RETURN, VK_RETURN}));
}

// A change of the current editor refreshes the status bar; with the Code Quick
// window showing, a text change re-arms its timer and a caret move stops it.
TEST(EditorEvents, ChangeRefreshesStatusAndCodeQuick)
{
    TFakeEventHost host;
    TEditorEvents events(host);
    TSyntaxEditor &editor = host.Editor();
    editor.OnChange = [&](TCustomSyntaxEditor &sender) { events.EditorChange(sender); };
    TSyntaxEditor other;
    other.OnChange = [&](TCustomSyntaxEditor &sender) { events.EditorChange(sender); };

    host.FormVisible = true;
    host.CQ->Tag = 7;
    editor.SetSelText(u"ab\rcd");
    EXPECT_EQ(host.Panels[PositionPanel], QStringLiteral("2 : 3"));
    EXPECT_EQ(host.Panels[LineEndPanel], QStringLiteral("Ansi"));
    EXPECT_TRUE(host.CQ->Enabled());
    EXPECT_EQ(host.CQ->Interval(), 50);
    EXPECT_EQ(host.CQ->Tag, 7);
    EXPECT_TRUE(host.Timers.Active());

    // A caret moved without typing stops the timer and takes an open list away.
    const int hidden = host.HideCalls;
    editor.SetSelection(1, 1);
    EXPECT_EQ(host.Panels[PositionPanel], QStringLiteral("1 : 2"));
    EXPECT_FALSE(host.CQ->Enabled());
    EXPECT_EQ(host.HideCalls, hidden + 1);
    // Hidden, a typed change keeps the delay its key armed; a caret move still stops it.
    host.CQ->SetEnabled(true);
    editor.SetSelText(u"t");
    EXPECT_TRUE(host.CQ->Enabled());
    editor.SetSelection(0, 0);
    EXPECT_FALSE(host.CQ->Enabled());
    EXPECT_EQ(host.HideCalls, hidden + 1);

    // Suppressed: the next trigger is skipped and the flag cleared.
    host.FormVisible = true;
    events.CQSuppressed = true;
    editor.SetSelText(u"x");
    EXPECT_FALSE(host.CQ->Enabled());
    EXPECT_FALSE(events.CQSuppressed);

    // Another editor's change leaves panels and timer alone.
    const int writes = host.PanelWrites;
    other.SetSelText(u"zzz\rzz");
    EXPECT_EQ(host.PanelWrites, writes);
    EXPECT_FALSE(host.CQ->Enabled());

    // Without the window, changes only refresh the status bar.
    host.FormExists = false;
    host.CQ->SetEnabled(true);
    editor.SetSelText(u"y");
    EXPECT_TRUE(host.CQ->Enabled());
}

// The position panel in display columns (a TAB counts the columns it fills, a
// wide character two): display rows by default off, file lines with
// ShowUnwrappedRowCol; the line-end panel by the entry's mode.
TEST(EditorEvents, StatusPanelsFollowTheCaret)
{
    const QString wrapped = LongLine(3000) + QStringLiteral("\rxy"); // rows of 2047, 953 + CR, 2
    const QString tabbed = LongLine(2047) + QStringLiteral("\tb");         // the TAB opens the second row
    const struct {
        QString Text;
        qint64 Caret;
        bool Unwrapped, Unix;
        const char *Position;
    } cases[] = {
        {QStringLiteral("abc\rde"), 6, false, false, "2 : 3"},
        {QStringLiteral("abc\rde"), 6, true, true, "2 : 3"},
        {QStringLiteral("\tab"), 3, true, false, "1 : 7"}, // a TAB counts the four columns it fills
        {QStringLiteral("\tab"), 3, false, false, "1 : 7"},
        {QString::fromUtf16(u"\u4e00\u4e8cz"), 2, false, false, "1 : 5"}, // a wide character two
        {QString::fromUtf16(u"\u4e00\u4e8cz"), 3, true, false, "1 : 6"},
        {QString::fromUtf16(u"\U0001F600z"), 2, true, false, "1 : 3"}, // a pair two in all
        {QStringLiteral("ab\r"), 3, true, false, "2 : 1"}, // the empty line after a final CR
        {QString(), 0, true, false, "1 : 1"},
        {wrapped, 2100, false, false, "2 : 54"},
        {wrapped, 2100, true, false, "1 : 2101"},
        {wrapped, 3003, false, true, "3 : 3"},
        {wrapped, 3003, true, true, "2 : 3"},
        {tabbed, 2049, false, false, "2 : 6"},
        {tabbed, 2049, true, false, "1 : 2050"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(Trace(c.Text, c.Caret) + (c.Unwrapped ? " unwrapped" : " wrapped"));
        TFakeEventHost host;
        TEditorEvents events(host);
        events.ShowUnwrappedRowCol = c.Unwrapped;
        host.Entry.UnixMode = c.Unix;
        LoadText(host.Editor(), c.Text, c.Caret, c.Caret);
        events.UpdateStatusPosition();
        EXPECT_EQ(host.Panels[PositionPanel], QString::fromLatin1(c.Position));
        EXPECT_EQ(host.Panels[LineEndPanel], c.Unix ? QStringLiteral("Unix") : QStringLiteral("Ansi"));
        // Panels are written only when their text changes.
        const int writes = host.PanelWrites;
        events.UpdateStatusPosition();
        EXPECT_EQ(host.PanelWrites, writes);
    }

    TFakeEventHost host;
    TEditorEvents events(host);
    host.Current = nullptr;
    events.UpdateStatusPosition();
    EXPECT_EQ(host.PanelWrites, 0);
}

TEST(EditorEvents, ConvertColorWord)
{
    const struct {
        const char *Word, *Result;
    } cases[] = {
        {"#FF8000", "255,128,0"}, {"#00ff00", "0,255,0"}, {"#aBcDeF", "171,205,239"},
        {"255,128,0", "#FF8000"}, {"0,255,0", "#00FF00"},  {"1, 2, 3", "#010203"},
        {"300,0,0", "#12C0000"}, // a part above 255 gives more than two digits
        {"#12345g", ""},          {"#1234567", ""},         {"#12345", ""},
        {"1,2", ""},              {"1,2,3,4", ""},          {"a,b,c", ""},
        {"-1,0,0", ""},           {"", ""},                 {"red", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ConvertColorWord(QString::fromLatin1(c.Word)), QString::fromLatin1(c.Result)) << c.Word;
}

// Ctrl+Alt+C at the caret or on the selection: the value is found from the
// caret's character column, a TAB before it stays, one undo step.
TEST(EditorEvents, ConvertColorInTheDocument)
{
    const struct {
        const char16_t *Text;
        qint64 Anchor, Caret;
        const char16_t *After;
        qint64 AnchorAfter, CaretAfter;
    } cases[] = {
        {u"<font color=\"#00ff00\">", 15, 15, u"<font color=\"0,255,0\">", 15, 15},
        {u"<font color=\"0,255,0\">", 15, 15, u"<font color=\"#00FF00\">", 15, 15},
        {u"<font color=\"#00ff00\">", 20, 20, u"<font color=\"0,255,0\">", 20, 20}, // caret before the quote
        {u"<font color=\"#00ff00\">", 13, 13, u"<font color=\"0,255,0\">", 13, 13}, // caret after the quote
        {u"color=\t#ff0000 size=2", 10, 10, u"color=\t255,0,0 size=2", 10, 10},
        {u"color=\"\t#ff0000\"", 10, 10, u"color=\"\t255,0,0\"", 10, 10},
        {u"\t\t<font color=\"#FF8000\">", 18, 18, u"\t\t<font color=\"255,128,0\">", 18, 18},
        {u"<p>\r<td bgcolor=#000000 width=1>", 20, 20, u"<p>\r<td bgcolor=0,0,0 width=1>", 20, 20},
        {u"x 255,128,0 y", 2, 11, u"x #FF8000 y", 2, 9},
        {u"x 255,128,0 y", 11, 2, u"x #FF8000 y", 2, 9},
        {u"x #ff8000 y", 2, 9, u"x 255,128,0 y", 2, 11},
        // Nothing to convert: text, selection and undo history stay.
        {u"<font color=\"#12345g\">", 15, 15, nullptr, 15, 15},
        {u"<font color=\"red\">", 14, 14, nullptr, 14, 14},
        {u"x 1,2 y", 2, 5, nullptr, 2, 5},
        {u"", 0, 0, nullptr, 0, 0},
    };
    for (const auto &c : cases) {
        const QString text = QString::fromUtf16(c.Text);
        SCOPED_TRACE(Trace(text, c.Caret));
        TFakeEventHost host;
        TEditorEvents events(host);
        TSyntaxEditor &editor = host.Editor();
        LoadText(editor, text, c.Anchor, c.Caret);
        int key = 'C';
        events.EditorKeyDown(editor, key, Qt::ControlModifier | Qt::AltModifier);
        EXPECT_EQ(key, 0);
        const QString after = c.After ? QString::fromUtf16(c.After) : text;
        EXPECT_EQ(editor.Core().Text(), after);
        EXPECT_EQ(editor.Core().SelAnchor(), c.AnchorAfter);
        EXPECT_EQ(editor.Core().SelCaret(), c.CaretAfter);
        EXPECT_TRUE(editor.Painting()) << "painting is on again";
        if (!c.After) {
            EXPECT_FALSE(editor.Core().CanUndo());
            continue;
        }
        editor.Core().Undo();
        EXPECT_EQ(editor.Core().Text(), text);
        EXPECT_FALSE(editor.Core().CanUndo());
    }

    // Other modifiers leave the key to the editor; a read-only document is not touched.
    TFakeEventHost host;
    TEditorEvents events(host);
    LoadText(host.Editor(), QStringLiteral("#00ff00"), 3, 3);
    int key = 'C';
    events.EditorKeyDown(host.Editor(), key, Qt::ControlModifier);
    EXPECT_EQ(key, int('C'));
    host.Editor().ReadOnly = true;
    events.convertcolor();
    EXPECT_EQ(host.Editor().Text(), QStringLiteral("#00ff00"));
}

// Search marks (track data 1 and 2) of the current editor are inverted right of
// the gutter; other tracks and other editors' marks are not painted.
TEST(EditorEvents, DrawMarkInvertsSearchMarksRightOfTheGutter)
{
    TFakeEventHost host;
    TEditorEvents events(host);
    TSyntaxEditor &editor = host.Editor();
    LoadText(editor, QStringLiteral("abcdef"), 0, 0);
    const int found = editor.AddTrack(0, 3, 1);
    const int second = editor.AddTrack(1, 3, 2);
    const int other = editor.AddTrack(2, 3, 5);
    const int gutter = editor.Gutter();
    ASSERT_GT(gutter, 0);
    TSyntaxEditor foreign;
    foreign.SetSelText(u"abc");
    const int foreignTrack = foreign.AddTrack(0, 3, 1);

    const struct {
        TCustomSyntaxEditor *Sender;
        int Mark;
        bool GutterShown;
        QRect In;
        QRect Inverted; // null: nothing painted
    } cases[] = {
        {&editor, found, true, QRect(QPoint(gutter + 10, 2), QPoint(gutter + 40, 9)),
         QRect(QPoint(gutter + 10, 2), QPoint(gutter + 40, 9))},
        {&editor, second, true, QRect(QPoint(5, 0), QPoint(gutter + 20, 9)),
         QRect(QPoint(gutter + 2, 0), QPoint(gutter + 20, 9))},
        {&editor, found, false, QRect(QPoint(0, 0), QPoint(20, 9)), QRect(QPoint(2, 0), QPoint(20, 9))},
        {&editor, found, true, QRect(QPoint(5, 0), QPoint(gutter - 1, 9)), QRect()}, // inside the gutter
        {&editor, other, true, QRect(QPoint(gutter + 10, 0), QPoint(gutter + 40, 9)), QRect()},
        {&editor, 12345, true, QRect(QPoint(gutter + 10, 0), QPoint(gutter + 40, 9)), QRect()},
        {&foreign, foreignTrack, true, QRect(QPoint(gutter + 10, 0), QPoint(gutter + 40, 9)), QRect()},
    };
    const QColor paper(10, 20, 30);
    const QColor inverted(245, 235, 225);
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.Mark) + (c.GutterShown ? " gutter" : " no gutter"));
        for (TCustomSyntaxEditor *e : {static_cast<TCustomSyntaxEditor *>(&editor), static_cast<TCustomSyntaxEditor *>(&foreign)})
            e->SetOptions(c.GutterShown ? e->Options() | smoShowGutter : e->Options() & ~quint32(smoShowGutter));
        QImage image(gutter + 60, 12, QImage::Format_RGB32);
        image.fill(paper);
        QRect rect = c.In;
        {
            QPainter painter(&image);
            events.EditorDrawMark(*c.Sender, &painter, &rect, c.Mark);
        }
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const bool in = !c.Inverted.isNull() && c.Inverted.contains(x, y);
                ASSERT_EQ(image.pixelColor(x, y), in ? inverted : paper) << x << "," << y;
            }
        }
        if (!c.Inverted.isNull()) {
            EXPECT_EQ(rect, c.Inverted);
        }
    }
}
