/*
 * Checks the lists of hot words, code templates and automatic replacements: how names are kept,
 * how typed text is matched, which keys trigger them and what reaches the stream. Words sit both
 * in a sorted list and in a trie keyed by the reversed name, since matching runs backwards from
 * the character before the caret. The stream helpers build expected bytes by hand, so the form is
 * checked apart from the writer. The later tests use a fake control that records calls, and follow
 * a key press to the firing of a word or the opening of the pick list.
 */
#include "editor/scheme/code_templates.h"
#include "editor/scheme/scheme_stream.h"
#include "tests/editor/string_ed_stream.h"

#include "tests/editor/scheme_object_streams.h"

#include <gtest/gtest.h>

#include <QBuffer>

#include <vector>

using namespace orv;

namespace {

// Low byte first: 2 becomes 02 00 00 00. The cast to unsigned keeps the sign bit out of the
// shifts.
QByteArray le32(qint32 v)
{
    QByteArray b;
    for (int i = 0; i < 4; ++i)
        b += char((quint32(v) >> (8 * i)) & 0xFF);
    return b;
}

// One length byte, so a string may have at most 255 bytes here.
QByteArray shortString(const QByteArray &s)
{
    return char(s.size()) + s;
}

QByteArray longString(const QByteArray &s)
{
    return le32(qint32(s.size())) + s;
}

std::vector<QString> namesOf(const TMacroKeywords &list)
{
    std::vector<QString> names;
    for (const auto &word : list.HotWords())
        names.push_back(word->Name);
    return names;
}

// The hot word that fires for the text typed before the caret at its end, or null.
const THotWord *wordBeforeEnd(const TMacroKeywords &list, const QString &text)
{
    // The stream stands on the last character, the one before the caret, and matching goes
    // backwards from there. The text must not be empty.
    StringEdStream stream(text, text.size() - 1);
    qint64 length = 0, start = 0;
    const TKeywordRecord *record = list.Match(stream, false, {0}, length, start, false);
    return record ? &TMacroKeywords::HotWordOf(*record) : nullptr;
}

} // namespace

TEST(AutoReplace, ResetGivesTheDefaultTriggerKeys)
{
    TAutoReplace list;
    list.AddReplacement("teh", "the");
    list.SetTriggerKeys("x");
    list.Reset();
    EXPECT_TRUE(list.HotWords().empty());
    EXPECT_EQ(list.TriggerText(), ";,:.=()[]\\{Return}\\{Tab}\\{Space}");
    // 0x100 marks a key that needs Shift: ":" is Shift with the key of ";", "(" is Shift with 9.
    // The keys are those of a US keyboard, in the order of the text.
    const std::vector<quint16> expected = {VK_OEM_1,         VK_OEM_COMMA,    0x100 | VK_OEM_1,
                                           VK_OEM_PERIOD,    VK_OEM_PLUS,     0x100 | '9',
                                           0x100 | '0',      VK_OEM_4,        VK_OEM_6,
                                           VK_RETURN,        VK_TAB,          VK_SPACE};
    EXPECT_EQ(list.TriggerKeys(), expected);

    struct Case {
        quint16 key;
        TShiftState shift;
        bool trigger;
    };
    // 0x1BA is 0x100 plus VK_OEM_1, the stored form of ":"; passed as a key code it must not
    // match, since Shift comes in the shift argument.
    const Case cases[] = {
        {VK_OEM_1, 0, true},              // ;
        {VK_OEM_1, ssShift, true},        // :
        {VK_OEM_PERIOD, ssShift, false},  // >
        {'9', ssShift, true},             // (
        {'9', 0, false},
        {VK_RETURN, 0, true},
        {VK_SPACE, ssCtrl, false},
        {VK_TAB, 0, true},
        {'A', 0, false},
        {0, 0, false},                    // a key without a code
        {0x1BA, 0, false},                // above 255
    };
    for (const Case &c : cases)
        EXPECT_EQ(list.IsTriggerKey(c.key, c.shift), c.trigger) << c.key << " " << int(c.shift);

    list.Enabled = 0;
    EXPECT_FALSE(list.IsTriggerKey(VK_SPACE, 0));
}

TEST(AutoReplace, TriggerTextItems)
{
    struct Case {
        const char16_t *text;
        std::vector<quint16> keys;
    };
    // Key names are compared without regard to case and hyphens. A small letter gives its key and
    // a capital the key with Shift, but behind a backslash ":" gives no key. Repeated keys are
    // kept once.
    const Case cases[] = {
        {u"\\{Return}", {VK_RETURN}},
        {u"\\{RETURN}", {VK_RETURN}},
        {u"\\{re-turn}", {VK_RETURN}},
        {u"\\n\\N\\r\\R", {VK_RETURN}},
        {u"\\s\\t", {VK_SPACE, VK_TAB}},
        {u"\\{F5}\\{pagedown}", {VK_F1 + 4, VK_NEXT}},
        {u"\\;", {VK_OEM_1}},
        {u"\\:", {}},                // needs Shift: no key
        {u"\\{Nope}", {}},           // not a key name
        {u"\u00e4\u4e2d", {}},       // no key types these
        {u"aA", {'A', 0x100 | 'A'}},
        {u";;", {VK_OEM_1}},
        {u"\\\\", {VK_OEM_5}},
        {u"x\\", {'X', VK_OEM_5}},   // a backslash at the end stands for itself
        {u"", {}},
    };
    TAutoReplace list;
    for (const Case &c : cases) {
        const QString text = QString::fromUtf16(c.text);
        list.SetTriggerKeys(text);
        EXPECT_EQ(list.TriggerKeys(), c.keys) << text.toStdString();
        // The text is kept as written even where part of it gave no key.
        EXPECT_EQ(list.TriggerText(), text);
    }
    // A key name that gives no key does not make key 0 a trigger.
    list.SetTriggerKeys("\\{Nope}");
    EXPECT_FALSE(list.IsTriggerKey(0, 0));
}

TEST(AutoReplace, UnclosedKeyNameIsRejectedWithoutChange)
{
    TAutoReplace list;
    list.Reset();
    for (const char *text : {"\\{Return", "ab\\{", "\\{"}) {
        try {
            list.SetTriggerKeys(QString::fromLatin1(text));
            FAIL() << text;
        } catch (const ESyntaxEditor &e) {
            EXPECT_EQ(e.Message(), "Bad key specifier");
        }
        // "ab\{" begins with two valid items, yet neither is taken over: a failed call has to
        // leave both the text and the keys as they were.
        EXPECT_EQ(list.TriggerText(), TAutoReplace::DefaultTriggerText());
        EXPECT_EQ(list.TriggerKeys().size(), 12u);
    }
}

TEST(AutoReplace, LongTriggerTextKeepsWholeItemsThatReadBack)
{
    TAutoReplace list;
    // 250 characters and the 9 of "\{Return}" make 259, four over the limit. The item is dropped
    // whole, since a cut one would be refused as unclosed when read back.
    const QString head(250, u'a');
    list.SetTriggerKeys(head + "\\{Return}");
    // The short string holds 255 bytes: the key name would be cut inside its braces.
    EXPECT_EQ(list.TriggerText(), head);
    EXPECT_EQ(list.TriggerKeys(), std::vector<quint16>{'A'});

    const QString spaces = QString("\\{Space}").repeated(40);
    list.SetTriggerKeys(spaces);
    // Each item has 8 characters, and 255 / 8 leaves room for 31 of them, 248 bytes.
    EXPECT_EQ(list.TriggerText(), QString("\\{Space}").repeated(31));

    TAutoReplace copy;
    copy.Assign(list);
    EXPECT_EQ(copy.TriggerText(), list.TriggerText());
    EXPECT_EQ(streamOf(copy), streamOf(list));
}

TEST(CodeTemplates, NamesAreKeptOnceInAnyLetterCase)
{
    TCodeTemplates templates;
    templates.AddTemplate("Table", "A table", "<table>|</table>");
    templates.AddTemplate("zeta", "", "z");
    templates.AddTemplate("mid", "", "m");
    templates.AddTemplate("TABLE", "Replaced", "<table border=1>");
    // Names are stored in lower case and sorted; "TABLE" replaced the entry of "Table" instead of
    // adding a fourth.
    EXPECT_EQ(namesOf(templates), (std::vector<QString>{"mid", "table", "zeta"}));

    QString text;
    ASSERT_TRUE(templates.GetTemplate("tAbLe", text));
    EXPECT_EQ(text, "<table border=1>");
    EXPECT_EQ(templates.FindHotWord("table")->Description, "Replaced");
    EXPECT_FALSE(templates.GetTemplate("tab", text));

    // Names enter the trie from the last letter to the first, so "table" is found as "elbat". The
    // single record shows that replacing left no stale one behind.
    const TKeywordNode *node = templates.FindNode("elbat", false);
    ASSERT_NE(node, nullptr);
    ASSERT_EQ(node->Records.size(), 1u);
    EXPECT_EQ(TMacroKeywords::HotWordOf(node->Records[0]).Text, "<table border=1>");

    templates.DeleteTemplate("Mid");
    templates.DeleteTemplate("nothing");
    EXPECT_EQ(namesOf(templates), (std::vector<QString>{"table", "zeta"}));
    // The deleted name has to leave the trie as well as the list, or it would still fire here.
    EXPECT_EQ(wordBeforeEnd(templates, "xmid"), nullptr);
    ASSERT_NE(wordBeforeEnd(templates, "zeta"), nullptr);
    EXPECT_EQ(wordBeforeEnd(templates, "zeta")->Text, "z");

    templates.Reset();
    EXPECT_TRUE(templates.HotWords().empty());
    EXPECT_TRUE(templates.IsEmpty());
}

TEST(CodeTemplates, HotWordMatchesAtTheEndOfALongerWord)
{
    TCodeTemplates templates;
    templates.AddTemplate("tb", "", "<table>");
    templates.AddTemplate("b", "", "<b>");
    struct Case {
        const char *typed;
        const char *text; // nullptr: nothing fires
    };
    // The longest name wins: "xyztb" ends in both "tb" and "b" and fires "tb". "bt" fires nothing,
    // since no name ends with its last letter.
    const Case cases[] = {
        {"xyztb", "<table>"}, {"TB", "<table>"}, {"tb", "<table>"},
        {"xb", "<b>"},        {"bt", nullptr},   {"t", nullptr},
    };
    for (const Case &c : cases) {
        const THotWord *word = wordBeforeEnd(templates, c.typed);
        if (!c.text) {
            EXPECT_EQ(word, nullptr) << c.typed;
        } else {
            ASSERT_NE(word, nullptr) << c.typed;
            EXPECT_EQ(word->Text, c.text) << c.typed;
        }
    }
}

TEST(CodeTemplates, TextsAreStoredWithCrLineEnds)
{
    TCodeTemplates templates;
    // CR LF, LF and LF CR each become one CR; the control character 0x01 becomes a dot, while the
    // tab stays.
    templates.AddTemplate("t", "", QString::fromUtf8("a\r\nb\nc\n\rd\re\x01\tf"));
    QString text;
    ASSERT_TRUE(templates.GetTemplate("t", text));
    EXPECT_EQ(text, "a\rb\rc\rd\re.\tf");
}

TEST(CodeTemplates, NamesBeyondLatin1DoNotCollide)
{
    // Both names look alike to the trie's 256-entry tables.
    TCodeTemplates templates;
    templates.AddTemplate(QString::fromUtf8("日本"), "", "a");
    templates.AddTemplate(QString::fromUtf8("中国"), "", "b");
    QString text;
    // The lookup has to compare the whole names, since the trie alone leads both to the same
    // place.
    ASSERT_TRUE(templates.GetTemplate(QString::fromUtf8("中国"), text));
    EXPECT_EQ(text, "b");
    ASSERT_TRUE(templates.GetTemplate(QString::fromUtf8("日本"), text));
    EXPECT_EQ(text, "a");
    TCodeTemplates copy;
    copy.Assign(templates);
    EXPECT_EQ(streamOf(copy), streamOf(templates));
}

TEST(CodeTemplates, StreamFormIsExact)
{
    TCodeTemplates templates;
    templates.AddTemplate("tb", "Table", "x");
    templates.AddTemplate("a", "", "");
    // The count, then for each word its name, description and text, then the hot key as text and
    // the flag as four bytes. "a" comes first, though added last, because the list is sorted.
    const QByteArray expected = le32(2)
                                + shortString("a") + shortString("") + longString("")
                                + shortString("tb") + shortString("Table") + longString("x")
                                + longString("Ctrl+J") + le32(1);
    EXPECT_EQ(streamOf(templates), expected);

    TAutoReplace list;
    list.AddReplacement("teh", "the");
    list.SetTriggerKeys("\\s");
    list.HotKey = scShift | scCtrl | VK_F1;
    list.Enabled = 0;
    // An automatic list adds its trigger text at the end, as written and not as key codes. The hot
    // key text names Shift before Ctrl.
    const QByteArray expectedList = le32(1) + shortString("teh") + shortString("") + longString("the")
                                    + longString("Shift+Ctrl+F1") + le32(0) + shortString("\\s");
    EXPECT_EQ(streamOf(list), expectedList);
}

TEST(CodeTemplates, RoundTripsByteForByte)
{
    TAutoReplace list;
    list.Reset();
    list.AddReplacement("teh", "the");
    list.AddReplacement(QString::fromUtf8("caf\u00e9"), "cafe\rbar");
    // Both sizes go past a limit: the name is cut to the 255 bytes of a short string, and 70000 is
    // too much for a 16-bit length, so the text needs the four-byte one.
    list.AddReplacement(QString(300, u'n'), QString(70000, u'x'));
    list.HotKey = scAlt | 'K';
    list.Enabled = 0;

    const QByteArray bytes = streamOf(list);
    TAutoReplace copy;
    loadInto(copy, bytes);
    EXPECT_EQ(streamOf(copy), bytes);
    EXPECT_EQ(namesOf(copy), namesOf(list));
    EXPECT_EQ(copy.HotKey, list.HotKey);
    EXPECT_EQ(copy.Enabled, 0);
    EXPECT_EQ(copy.TriggerKeys(), list.TriggerKeys());
    EXPECT_EQ(copy.FindHotWord(QString(255, u'n'))->Text.size(), 70000);
}

TEST(CodeTemplates, AssignNeedsATemplateListThatCarriesAllItHolds)
{
    TAutoReplace replace;
    replace.Reset();
    replace.AddReplacement("teh", "the");
    TCodeTemplates templates;
    templates.AddTemplate("tb", "", "<table>");

    // A template list takes the words of an auto-replace list.
    TCodeTemplates fromReplace;
    fromReplace.Assign(replace);
    EXPECT_EQ(namesOf(fromReplace), std::vector<QString>{"teh"});

    struct Case {
        TSM_Base *target;
        const TSM_Base *source;
        const char *message;
    };
    TSM_CharGroup group;
    // An automatic list has trigger keys that a template list cannot supply, so this direction is
    // refused, while the other one above works.
    const Case cases[] = {
        {&replace, &templates, "Cannot assign TCodeTemplates to TAutoReplace"},
        {&templates, &group, "Cannot assign TSM_CharGroup to TCodeTemplates"},
    };
    for (const Case &c : cases) {
        const QByteArray before = streamOf(*c.target);
        try {
            c.target->Assign(*c.source);
            FAIL() << c.message;
        } catch (const ESyntaxEditor &e) {
            EXPECT_EQ(e.Message(), c.message);
        }
        // Comparing the streams shows that a refused assignment leaves the target as it was.
        EXPECT_EQ(streamOf(*c.target), before);
    }
}

TEST(CodeTemplates, HotKeyAndFlags)
{
    TCodeTemplates templates;
    // 0x4A is the letter J and 0x4000 the Ctrl bit, the "Ctrl+J" of the stream test.
    EXPECT_EQ(templates.HotKey, 0x404A);
    EXPECT_EQ(templates.Enabled + templates.SwallowKey + templates.AutoIndent + templates.CaretMarker
                  + templates.PopupEnabled,
              5);
    TAutoReplace replace;
    EXPECT_EQ(replace.Enabled, 1);
    EXPECT_EQ(replace.SwallowKey + replace.AutoIndent + replace.CaretMarker + replace.PopupEnabled, 0);

    EXPECT_TRUE(templates.IsTriggerKey('J', ssCtrl));
    EXPECT_FALSE(templates.IsTriggerKey('J', ssCtrl | ssShift));
    templates.HotKey = 0;
    // A hot key of 0 means there is none, so a key event without a code must not count as the hot
    // key.
    EXPECT_FALSE(templates.IsTriggerKey(0, 0));
}

TEST(CodeTemplates, DamagedStreamsFail)
{
    TAutoReplace list;
    list.Reset();
    list.AddReplacement("teh", "the");
    const QByteArray bytes = streamOf(list);
    // Cuts the stream at each length short of the full one, so a missing byte in whichever field
    // must raise the read error.
    for (qsizetype n = 0; n < bytes.size(); ++n) {
        TAutoReplace target;
        EXPECT_THROW(loadInto(target, bytes.left(n)), EReadError) << n;
    }
    TCodeTemplates target;
    EXPECT_THROW(loadInto(target, le32(0x7FFFFFFF)), EReadError);
}

namespace {

// An editor as the lists see it, over a text with the caret in it.
class FakeHotWordControl : public THotWordControl {
public:
    // The stream is built from the member Text, so Text has to stay declared before it.
    FakeHotWordControl(const QString &text, qint64 caret) : Text(text), Caret(caret), Stream(Text) {}

    qint64 TextSize() override { return Text.size(); }
    qint64 CaretOffset() override { return Caret; }
    // One stream serves all calls: a second call moves the position that a caller of the first
    // still works with.
    TCustomEdStream &StreamAt(qint64 offset) override
    {
        Stream.SetCharPos(offset);
        return Stream;
    }
    // A digit may continue a word but not begin one.
    bool StartsWord(QChar c) override { return c.isLetter() || c == u'_'; }
    bool IsInWord(QChar c) override { return c.isLetterOrNumber() || c == u'_'; }
    void OpenPickList(TMacroKeywords &list) override { OpenedWith.push_back(list.WordBeforeCaret); }
    void CollapseSelection() override { ++Collapsed; }

    QString Text;
    qint64 Caret;
    StringEdStream Stream;
    std::vector<QString> OpenedWith;
    int Collapsed = 0;
};

struct Fired {
    QString Word;
    QString Text;
};

} // namespace

// The hot key before a name fires it with the word as the text has it; without a
// name the pick list opens on the word before the caret, or on none.
TEST(CodeTemplates, HandleKeyFiresOrOpensThePickList)
{
    struct Case {
        const char *Name;
        QString Text;
        qint64 Caret;
        bool Fires;
        QString Word; // what fired, or the word the pick list opened on
        bool Swallowed;
    };
    // A fired word comes as typed, "TaBle", while the pick list gets it in lower case, "tab". In
    // "tabx" the caret stands inside a longer word, so the list opens on none.
    const std::vector<Case> cases = {
        {"a name", "x TaBle", 7, true, "TaBle", true},
        {"a name ending a longer word", "xtb", 3, true, "tb", true},
        {"a name before a word's end", "tbx", 2, true, "tb", true},
        {"a partial name", "x Tab", 5, false, "tab", false},
        {"a partial name inside a word", "tabx", 3, false, "", false},
        {"no word", "x ", 2, false, "", false},
        // The caret at the start: nothing stands before it, though "tb" follows.
        {"the text start", "tb", 0, false, "", false},
        {"an empty text", "", 0, false, "", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        TCodeTemplates templates;
        templates.AddTemplate("table", "Table", "<table>");
        templates.AddTemplate("tb", "", "<tb/>");
        std::vector<Fired> fired;
        templates.OnFire = [&](TMacroKeywords &, const QString &word, QString &text) { fired.push_back({word, text}); };
        FakeHotWordControl control(c.Text, c.Caret);
        quint16 key = 'J';
        // Starts as true, so a false afterwards must have been written by HandleKey.
        bool handled = true;
        EXPECT_EQ(templates.HandleKey(&control, key, handled, ssCtrl), c.Fires);
        EXPECT_EQ(handled, c.Swallowed);
        if (c.Fires) {
            ASSERT_EQ(fired.size(), 1u);
            EXPECT_EQ(fired[0].Word, c.Word);
            EXPECT_TRUE(control.OpenedWith.empty());
        } else {
            EXPECT_TRUE(fired.empty());
            ASSERT_EQ(control.OpenedWith.size(), 1u);
            EXPECT_EQ(control.OpenedWith[0], c.Word);
        }
    }

    // Other keys, no control, no list to pick from and no pick list wanted.
    TCodeTemplates templates;
    FakeHotWordControl control("x ", 2);
    quint16 key = 'J';
    bool handled = true;
    // An empty list neither fires nor opens a pick list, and the key is reported as not handled.
    EXPECT_FALSE(templates.HandleKey(&control, key, handled, ssCtrl));
    EXPECT_FALSE(handled);
    templates.AddTemplate("tb", "", "<tb/>");
    EXPECT_FALSE(templates.HandleKey(nullptr, key, handled, ssCtrl));
    EXPECT_FALSE(templates.HandleKey(&control, key, handled, ssShift));
    templates.PopupEnabled = 0;
    EXPECT_FALSE(templates.HandleKey(&control, key, handled, ssCtrl));
    EXPECT_TRUE(control.OpenedWith.empty());
}

// A chosen item goes in with an empty word; the selection is kept unless it is a
// word before the caret that the name holds.
TEST(CodeTemplates, InsertHotWordKeepsWhatTheNameDoesNotHold)
{
    struct Case {
        QString WordBeforeCaret;
        QString Chosen;
        int Collapsed;
    };
    // The name may hold the word in another case: "TA" is in "table", so the selection is left
    // alone. "ta" is not in "tb", so the selection is collapsed, as it is with an empty word.
    const std::vector<Case> cases = {
        {"ta", "Table", 0}, {"TA", "table", 0}, {"ta", "tb", 1}, {"", "table", 1}, {"", "tb", 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.WordBeforeCaret.toStdString() + " " + c.Chosen.toStdString());
        TCodeTemplates templates;
        templates.AddTemplate("table", "Table", "<table>");
        templates.AddTemplate("tb", "", "<tb/>");
        std::vector<Fired> fired;
        templates.OnFire = [&](TMacroKeywords &, const QString &word, QString &text) { fired.push_back({word, text}); };
        templates.WordBeforeCaret = c.WordBeforeCaret;
        FakeHotWordControl control("", 0);
        templates.InsertHotWord(control, c.Chosen);
        EXPECT_EQ(control.Collapsed, c.Collapsed);
        ASSERT_EQ(fired.size(), 1u);
        EXPECT_TRUE(fired[0].Word.isEmpty());
        EXPECT_EQ(fired[0].Text, templates.FindHotWord(c.Chosen)->Text);
    }
    // A name that is no longer there, or nobody to insert it, does nothing.
    TCodeTemplates templates;
    templates.AddTemplate("tb", "", "<tb/>");
    FakeHotWordControl control("", 0);
    // No OnFire is set yet, so the selection must not collapse either; the count checked at the
    // end covers this call and the one below.
    templates.InsertHotWord(control, "tb");
    int fired = 0;
    templates.OnFire = [&](TMacroKeywords &, const QString &, QString &) { ++fired; };
    templates.InsertHotWord(control, "gone");
    EXPECT_EQ(fired, 0);
    EXPECT_EQ(control.Collapsed, 0);
}

// The pick list opens on the first name holding the word, else on the first.
TEST(CodeTemplates, PickListStartsOnTheFirstNameHoldingTheWord)
{
    TCodeTemplates templates;
    EXPECT_EQ(templates.PickListStartIndex(), -1);
    for (const char *name : {"b", "tab", "table", "tb"})
        templates.AddTemplate(name, "", "x");
    // The word may stand anywhere in a name: "BL" is found in "table", at 2. "zz" is in none and
    // falls back to 0.
    const std::vector<std::pair<QString, int>> cases = {
        {"", 0}, {"ta", 1}, {"BL", 2}, {"tb", 3}, {"b", 0}, {"zz", 0},
    };
    for (const auto &[word, index] : cases) {
        templates.WordBeforeCaret = word;
        EXPECT_EQ(templates.PickListStartIndex(), index) << word.toStdString();
    }
}

// Typing into the pick list: each character goes on with the search; one that
// continues no name starts a new search with itself; a first character that
// begins no name is left to the list.
TEST(CodeTemplates, PopupSearchKeyJumpsToTheFirstNameBeginningWithTheSearch)
{
    const QStringList names = {"b", "Tab", "table", "tb", "td"};
    struct Case {
        QString SearchBefore;
        QChar Typed;
        int Index;
        bool Consumed;
        QString SearchAfter;
    };
    // After "tab", "l" gives "tabl" and moves to "table", but "b" gives "tabb", which begins no
    // name, so the search restarts as "b". "q" after "tab" is consumed although it begins no name;
    // it just clears the search.
    const std::vector<Case> cases = {
        {"", u't', 1, true, "t"},
        {"t", u'A', 1, true, "tA"},
        {"ta", u'b', 1, true, "tab"},
        {"tab", u'l', 2, true, "tabl"},
        {"t", u'd', 4, true, "td"},
        {"tab", u'b', 0, true, "b"},
        {"tab", u'q', -1, true, ""},
        {"", u'q', -1, false, ""},
        {"", u'B', 0, true, "B"},
    };
    for (const Case &c : cases) {
        QString search = c.SearchBefore;
        const TPopupSearchStep step = PopupSearchKey(names, search, c.Typed);
        SCOPED_TRACE(c.SearchBefore.toStdString() + "+" + QString(c.Typed).toStdString());
        EXPECT_EQ(step.Index, c.Index);
        EXPECT_EQ(step.Consumed, c.Consumed);
        EXPECT_EQ(search, c.SearchAfter);
    }
}
