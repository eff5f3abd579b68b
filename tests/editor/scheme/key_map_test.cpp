/*
 * Checks the map that turns key presses into editor commands: one- and two-stroke lookup, refusal
 * of clashing bindings, listing by command, command names and the binary stream form. Tests that
 * need the stock bindings and change or feed a map work on a clone of the shared default. Key
 * presses go through KeyFeed, which installs itself as the map's event handler and collects the
 * reported commands. Maps are compared as a set of bindings where order is irrelevant, and as
 * stream bytes where it matters.
 */
#include "editor/scheme/char_group.h"
#include "editor/scheme/editor_commands.h"
#include "editor/scheme/key_map.h"
#include "editor/scheme/scheme_stream.h"

#include "tests/editor/scheme_object_streams.h"

#include <gtest/gtest.h>

#include <QBuffer>

#include <set>
#include <tuple>
#include <vector>

using namespace orv;

namespace {

using BindingSet = std::set<std::tuple<TShortCut, TShortCut, qint32>>;

// Collects the bindings in a set, so two maps compare equal whatever order they list their
// bindings in.
BindingSet bindingSet(const TKeyboardActionContoller &map)
{
    BindingSet set;
    for (const TKeyStore::TBinding &b : map.Bindings())
        set.insert({b.First, b.Second, b.Command});
    return set;
}

// Feeds key presses and records what the key map makes of them.
struct KeyFeed {
    // The handler captures this, so a feed must stay at its address while attached. It replaces
    // any handler the map had.
    explicit KeyFeed(TKeyboardActionContoller &map) : Map(map)
    {
        Map.OnKeyboardAction = [this](TKeyboardActionContoller &sender, int &code) {
            EXPECT_EQ(&sender, &Map);
            Commands.push_back(code);
        };
    }
    // Detaches the handler before its captured this dangles. The map must still be alive here, so
    // declare it before the feed.
    ~KeyFeed() { Map.OnKeyboardAction = nullptr; }

    // Whether the key map took the key; a key it leaves comes back unchanged.
    bool Press(quint16 key, TShiftState shift = 0)
    {
        // ProcessKey changes its arguments in place; the copies keep the originals for the
        // comparison below.
        quint16 k = key;
        TShiftState s = shift;
        // Starts as true, so a key counts as left alone only when ProcessKey clears the flag
        // itself.
        bool handled = true;
        Map.ProcessKey(k, s, handled);
        if (handled) {
            // A key that is taken is zeroed together with its modifiers.
            EXPECT_EQ(k, 0);
            EXPECT_EQ(s, 0);
        } else {
            EXPECT_EQ(k, key);
            EXPECT_EQ(s, shift);
        }
        return handled;
    }

    TKeyboardActionContoller &Map;
    std::vector<int> Commands;
};

// The caller owns the clone and can add bindings or leave a sequence half typed without touching
// the shared default map.
std::unique_ptr<TKeyboardActionContoller> defaultMapCopy()
{
    return CloneOf(DefaultKeyMap());
}

} // namespace

TEST(KeyMap, TwoStrokeSequencesSwallowTheFirstStroke)
{
    auto map = defaultMapCopy();
    KeyFeed feed(*map);

    // Ctrl+K on its own has no command: the map takes it, reports nothing and waits for the next
    // key.
    EXPECT_TRUE(feed.Press('K', ssCtrl));
    EXPECT_TRUE(feed.Commands.empty());
    EXPECT_TRUE(map->WaitingForSecondStroke());
    EXPECT_TRUE(feed.Press('I'));
    EXPECT_EQ(feed.Commands, std::vector<int>{caBLOCKIND});
    EXPECT_FALSE(map->WaitingForSecondStroke());

    // The second stroke is matched without its modifiers.
    EXPECT_TRUE(feed.Press('K', ssCtrl));
    EXPECT_TRUE(feed.Press('I', ssCtrl));
    EXPECT_EQ(feed.Commands.back(), caBLOCKIND);

    // An unbound second stroke ends the sequence and reaches the control as it is.
    EXPECT_TRUE(feed.Press('K', ssCtrl));
    EXPECT_FALSE(feed.Press('X'));
    EXPECT_FALSE(map->WaitingForSecondStroke());
    // Ctrl+X is looked up as a first stroke again, which shows that the broken sequence left no
    // state behind.
    EXPECT_TRUE(feed.Press('X', ssCtrl));
    EXPECT_EQ(feed.Commands.back(), caCUT);

    // A key code beyond a byte is no shortcut at all.
    EXPECT_FALSE(feed.Press(0x1025, ssCtrl));
    EXPECT_FALSE(feed.Press(VK_F1));
    // Two block indents and one cut; the keys left alone reported nothing.
    EXPECT_EQ(feed.Commands.size(), 3u);
}

TEST(KeyMap, ConflictingBindingsAreRefusedBeforeAnythingChanges)
{
    // A second stroke of 0 makes a one-stroke binding. otherName is the command already bound, as
    // the message quotes it.
    struct Case {
        const char *name;
        TShortCut first;
        TShortCut second;
        const char *otherName;
    };
    // A first stroke holds either one command or a list of second strokes, not both. Second
    // strokes lose their modifiers, so Ctrl+P clashes with P, and Shift without a key counts as 0,
    // which makes it the plain VK_LEFT binding.
    const Case cases[] = {
        {"one stroke on a key that starts sequences", scCtrl | 'K', 0, "Indent selected block"},
        {"sequence on a key bound alone", scCtrl | 'X', 'A', "Cut to clipboard"},
        {"sequence bound twice", scCtrl | 'K', 'U', "Un-indent selected block"},
        {"sequence bound twice through modifiers", scCtrl | 'K', scCtrl | 'P', "Print selection"},
        {"one stroke bound twice", VK_LEFT, 0, "Cursor left"},
        {"one stroke bound twice with a second stroke of no key", VK_LEFT, scShift, "Cursor left"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto map = defaultMapCopy();
        // The stream bytes cover names and bindings, so comparing them afterwards shows up a
        // partly made insertion.
        const QByteArray before = streamOf(*map);
        try {
            map->AddKey(c.first, c.second, caDOWN);
            // FAIL returns from the test, so an accepted clash also ends the remaining cases.
            FAIL() << "accepted";
        } catch (const EAmbigiousKeyPair &e) {
            EXPECT_EQ(e.Message(), QString("Duplicate key sequence definition for\r\n\"Down one line\" and \"%1\"")
                                       .arg(c.otherName));
        }
        EXPECT_EQ(streamOf(*map), before);
    }

    // A command without a name shows as an empty name.
    TKeyboardActionContoller bare;
    bare.AddKey('A', 0, 1);
    try {
        bare.AddKey('A', 0, 2);
        FAIL() << "accepted";
    } catch (const EKeyControllerException &e) {
        EXPECT_EQ(e.Message(), "Duplicate key sequence definition for\r\n\"\" and \"\"");
    }
}

TEST(KeyMap, EnumeratesACommandsBindingsInTrieOrder)
{
    TKeyboardActionContoller map;
    map.AddKey('A', 0, 1);
    map.AddKey(scCtrl | 'K', 'B', 1);
    map.AddKey('C', 0, 2);
    map.AddKey(scCtrl | 'Q', 'D', 1);
    map.AddKey(scCtrl | 'Q', 'E', 1);
    map.AddKey('F', 0, 1);
    // Not the order of adding: Ctrl+K was bound before Ctrl+Q but is listed after it. The two zero
    // pairs at the end check that an exhausted search stays exhausted.
    const std::vector<std::pair<TShortCut, TShortCut>> expected = {
        {'A', 0}, {'F', 0}, {scCtrl | 'Q', 'D'}, {scCtrl | 'Q', 'E'}, {scCtrl | 'K', 'B'}, {0, 0}, {0, 0}};
    std::vector<std::pair<TShortCut, TShortCut>> found;
    // Nonzero start values show that FindKeysFirst overwrites both.
    TShortCut first = 1, second = 1;
    map.FindKeysFirst(1, first, second);
    found.push_back({first, second});
    // Bounded by the expected size, so an enumeration that fails to end cannot hang the test.
    while (found.size() < expected.size()) {
        map.FindKeysNext(1, first, second);
        found.push_back({first, second});
    }
    EXPECT_EQ(found, expected);

    map.FindKeysFirst(2, first, second);
    EXPECT_EQ(first, 'C');
    map.FindKeysFirst(99, first, second);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 0);
}

TEST(KeyMap, CommandNamesAreReplacedAndKeptWithinAShortString)
{
    TKeyboardActionContoller map;
    map.SetCommandName(3, "first");
    map.SetCommandName(4, "other");
    map.SetCommandName(3, "second");
    EXPECT_EQ(map.GetCommandName(3), "second");
    EXPECT_EQ(map.GetCommandName(5), "");
    ASSERT_EQ(map.CommandNames().size(), 2u);
    // Renaming command 3 drops its old entry and appends the new one, so it now follows command 4.
    EXPECT_EQ(map.CommandNames().back().second, 3);

    // Cut when set, so that the one-byte length of the stream form cannot wrap.
    const QString euro = QString::fromUtf8("€");
    map.SetCommandName(6, euro.repeated(100));
    // The euro sign takes three bytes in UTF-8: 85 of them fill exactly 255 bytes, while 100 would
    // need 300.
    EXPECT_EQ(map.GetCommandName(6), euro.repeated(85));
    TKeyboardActionContoller copy;
    copy.Assign(map);
    EXPECT_EQ(copy.GetCommandName(6), euro.repeated(85));
    EXPECT_EQ(streamOf(copy), streamOf(map));
}

TEST(KeyMap, StreamFormIsExact)
{
    TKeyboardActionContoller map;
    map.SetCommandName(1, "Ab");
    map.AddKey(scCtrl | 'K', 'I', 17);
    map.AddKey('X', 0, 1);
    // Numbers are little-endian: a name count, then command, length byte and text per name; a
    // binding count, then two 16-bit strokes and a 32-bit command per binding. That gives 4+7+4+16
    // = 31 bytes. The explicit length is needed because of the embedded zeros, and the split
    // literals keep \x02 from swallowing the A as a hex digit.
    const QByteArray expected = QByteArray("\x01\0\0\0" "\x01\0\0\0" "\x02" "Ab"
                                           "\x02\0\0\0"
                                           "X\0" "\0\0" "\x01\0\0\0"
                                           "K\x40" "I\0" "\x11\0\0\0",
                                           31);
    EXPECT_EQ(streamOf(map).toHex(' '), expected.toHex(' '));
}

TEST(KeyMap, SavedMapReadsBackWithTheSameBindingsAndNames)
{
    const TKeyboardActionContoller &defaults = DefaultKeyMap();
    const QByteArray bytes = streamOf(defaults);
    TKeyboardActionContoller copy;
    // Leftovers that loading must replace, not merge with.
    copy.AddKey('Z', 0, 3);
    copy.SetCommandName(60, "stale");
    loadInto(copy, bytes);
    EXPECT_EQ(bindingSet(copy), bindingSet(defaults));
    EXPECT_EQ(copy.CommandNames(), defaults.CommandNames());
    EXPECT_FALSE(copy.WaitingForSecondStroke());
    // The binding count written is the number of complete bindings.
    EXPECT_EQ(bytes.mid(bytes.size() - 48 * 8 - 4, 4), QByteArray("\x30\0\0\0", 4));

    // A map read back writes the same bytes again, two-stroke lists included.
    EXPECT_EQ(streamOf(copy).toHex(' '), bytes.toHex(' '));

    // Assign and Clone go through the same form; the event stays with its map.
    TKeyboardActionContoller assigned;
    int fired = 0;
    assigned.OnKeyboardAction = [&](TKeyboardActionContoller &, int &) { ++fired; };
    assigned.Assign(defaults);
    EXPECT_EQ(bindingSet(assigned), bindingSet(defaults));
    quint16 key = 'C';
    TShiftState shift = ssCtrl;
    // Starts as false here, so the map has to set it for a key it takes.
    bool handled = false;
    assigned.ProcessKey(key, shift, handled);
    EXPECT_TRUE(handled);
    EXPECT_EQ(fired, 1);
}

TEST(KeyMap, BadSourcesAndStreamsFail)
{
    TKeyboardActionContoller map;
    TSM_CharGroup group;
    try {
        map.Assign(group);
        FAIL() << "assigned a group";
    } catch (const ESyntaxEditor &e) {
        EXPECT_EQ(e.Message(), "Cannot assign a TSM_CharGroup to a TKeyboardActionContoller");
    }

    // A stream holding the same sequence twice.
    const QByteArray clash("\0\0\0\0" "\x02\0\0\0" "A\0\0\0\x01\0\0\0" "A\0\0\0\x02\0\0\0", 24);
    // No names and two bindings, both for A alone, to commands 1 and 2. Loading refuses the clash
    // just as AddKey does.
    EXPECT_THROW(loadInto(map, clash), EAmbigiousKeyPair);

    const QByteArray bytes = streamOf(DefaultKeyMap());
    // The cuts fall inside the name count, among the names and inside the last binding's command.
    for (qsizetype cut : {qsizetype(2), qsizetype(40), bytes.size() - 3}) {
        SCOPED_TRACE(cut);
        EXPECT_THROW(loadInto(map, bytes.left(cut)), EReadError);
    }
}
