/*
 * Checks the default key map and the lookup tables around it: command names, display names, key
 * names and the version text. Commands are numbered from 0 to EditorCommandCount - 1, and several
 * tests rely on that range having no gaps. Key map searches run on a clone, so the shared default
 * map stays untouched. The order of the bindings is tested as well as their content, so moving a
 * binding can fail a test even when every key still works.
 */
#include "editor/scheme/editor_commands.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <utility>
#include <vector>

using namespace orv;

TEST(DefaultKeyMap, BindsEveryCommandToItsKeys)
{
    // A second stroke of 0 means that the command has a single stroke. The low byte of a stroke is
    // the key and the higher bits are modifiers: 0x4058 is 0x4000 with "X", 0x58.
    struct Case {
        int command;
        TShortCut first;
        TShortCut second;
    };
    const TShortCut ctrlK = scCtrl | 'K', ctrlQ = scCtrl | 'Q';
    std::vector<Case> cases = {
        {caLEFT, 0x25, 0},           {caRIGHT, 0x27, 0},         {caLINEHOME, 0x24, 0},
        {caLINEEND, 0x23, 0},        {caUP, 0x26, 0},            {caDOWN, 0x28, 0},
        {caPAGEUP, 0x21, 0},         {caPAGEDOWN, 0x22, 0},      {caWORDLEFT, 0x4025, 0},
        {caWORDRIGHT, 0x4027, 0},    {caDOCSTART, 0x4024, 0},    {caDOCEND, 0x4023, 0},
        {caCUT, 0x4058, 0},          {caCOPY, 0x4043, 0},        {caPASTE, 0x4056, 0},
        {caDELETE, 0x2E, 0},         {caBACKSPACE, 0x08, 0},     {caBLOCKIND, ctrlK, 'I'},
        {caBLOCKUND, ctrlK, 'U'},    {caINSTOGGLE, 0x2D, 0},     {caDELETELINE, 0x4059, 0},
        {caUNDO, 0x405A, 0},         {caREDO, 0x605A, 0},        {caDELPREVWORD, 0x4008, 0},
        {caPRINTSEL, ctrlK, 'P'},    {caDELNEXTWORD, 0x402E, 0}, {caSCROLLUP, 0x4026, 0},
        {caSCROLLDOWN, 0x4028, 0},
    };
    // Relies on the ten codes of each bookmark group being consecutive. For n = 3 the bindings are
    // Ctrl+K then 3 to set, and Ctrl+Q then 3 to go.
    for (int n = 0; n < 10; ++n) {
        cases.push_back({caSETBOOKMARK0 + n, ctrlK, TShortCut('0' + n)});
        cases.push_back({caGOTOBOOKMARK0 + n, ctrlQ, TShortCut('0' + n)});
    }
    // The 28 rows above and 20 bookmark rows make 48. A new command without a row here stops the
    // test at this point.
    ASSERT_EQ(cases.size(), size_t(EditorCommandCount));

    auto copy = CloneOf(DefaultKeyMap());
    TKeyboardActionContoller &map = *copy;
    EXPECT_EQ(map.Bindings().size(), size_t(EditorCommandCount));
    for (const Case &c : cases) {
        SCOPED_TRACE(EditorCommandName(c.command).toStdString());
        TShortCut first = 0, second = 0;
        map.FindKeysFirst(c.command, first, second);
        EXPECT_EQ(first, c.first);
        EXPECT_EQ(second, c.second);
        // FindKeysNext continues the search that FindKeysFirst began, so the order of the calls
        // matters. Two zeros mean that no further binding exists, which shows that each command
        // has exactly one.
        map.FindKeysNext(c.command, first, second);
        EXPECT_EQ(first, 0);
        EXPECT_EQ(second, 0);
    }
}

TEST(DefaultKeyMap, BindingsKeepTheOrderTheyWereAddedIn)
{
    std::vector<int> order;
    for (const TKeyStore::TBinding &b : DefaultKeyMap().Bindings())
        order.push_back(b.Command);
    // The 2 + 17 + 6 = 25 commands with one stroke come first, then 10 + 13 = 23 with two, 48 in
    // all.
    std::vector<int> expected = {43, 45};
    for (int c = 0; c <= 16; ++c)
        expected.push_back(c);
    for (int c : {19, 40, 41, 42, 46, 47})
        expected.push_back(c);
    // Then the second strokes: Ctrl+Q's list, the later first stroke, before Ctrl+K's.
    for (int c = 30; c <= 39; ++c)
        expected.push_back(c);
    for (int c : {17, 18, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 44})
        expected.push_back(c);
    EXPECT_EQ(order, expected);
}

TEST(DefaultKeyMap, ShiftExtendKeysOfTheMovementCommands)
{
    // The editor builds its shift-extend key set from these commands' first strokes.
    auto copy = CloneOf(DefaultKeyMap());
    TKeyboardActionContoller &map = *copy;
    std::set<int> keys;
    for (int command : {0, 1, 4, 5, 2, 3, 6, 7, 8, 9, 10, 11, 16}) {
        TShortCut first, second;
        for (map.FindKeysFirst(command, first, second); first != 0; map.FindKeysNext(command, first, second))
            keys.insert(first & 0xFF);
    }
    EXPECT_EQ(keys, (std::set<int>{8, 33, 34, 35, 36, 37, 38, 39, 40}));
}

TEST(EditorCommands, NamesAndDisplayNames)
{
    const std::map<int, std::pair<const char *, const char *>> samples = {
        {caLEFT, {"caLEFT", "Cursor left"}},
        {caBACKSPACE, {"caBACKSPACE", "Delete character before caret"}},
        {caINSTOGGLE, {"caINSTOGGLE", "Toggle insert/overwrite mode"}},
        {caSETBOOKMARK0 + 7, {"caSETBOOKMARK7", "Set Bookmark 7"}},
        {caGOTOBOOKMARK0, {"caGOTOBOOKMARK0", "Goto Bookmark 0"}},
        {caGOTOBOOKMARK0 + 9, {"caGOTOBOOKMARK9", "Goto Bookmark 9"}},
        {caREDO, {"caREDO", "Redo"}},
        {caSCROLLDOWN, {"caSCROLLDOWN", "Scroll display down one line"}},
    };
    for (const auto &[command, names] : samples) {
        EXPECT_EQ(EditorCommandName(command), names.first);
        EXPECT_EQ(EditorCommandDisplayName(command), names.second);
        // GetCommandName returns the readable display name, not the identifier that
        // EditorCommandName gives.
        EXPECT_EQ(DefaultKeyMap().GetCommandName(command), names.second);
    }
    std::set<QString> distinct;
    for (int command = 0; command < EditorCommandCount; ++command) {
        EXPECT_FALSE(EditorCommandDisplayName(command).isEmpty()) << command;
        // A set drops duplicates, so its size equals the command count only if no two commands
        // share a name.
        distinct.insert(EditorCommandName(command));
    }
    EXPECT_EQ(distinct.size(), size_t(EditorCommandCount));
    // Codes just outside the range on either side give an empty string.
    EXPECT_EQ(EditorCommandName(48), "");
    EXPECT_EQ(EditorCommandDisplayName(-1), "");
}

TEST(EditorCommands, KeyNameListIsSortedAndSearchable)
{
    const QList<TKeyName> &names = KeyNameList();
    EXPECT_EQ(names.size(), 26);
    // Strictly less also rules out duplicates that differ only in letter case.
    for (qsizetype i = 1; i < names.size(); ++i)
        EXPECT_LT(QString::compare(names[i - 1].Name, names[i].Name, Qt::CaseInsensitive), 0);
    // Lookup ignores case, so "return" and "Return" both give 13. Names outside the list, the
    // empty one included, give -1.
    const std::pair<const char *, int> cases[] = {
        {"backspace", 8}, {"delete", 0x2E}, {"down", 0x28}, {"end", 0x23}, {"home", 0x24},
        {"insert", 0x2D}, {"left", 0x25}, {"f1", 0x70}, {"f9", 0x78}, {"f10", 0x79},
        {"f12", 0x7B}, {"pagedown", 0x22}, {"pageup", 0x21}, {"return", 13}, {"right", 0x27},
        {"space", 0x20}, {"tab", 9}, {"up", 0x26}, {"Return", 13}, {"f13", -1}, {"", -1}, {"esc", -1},
    };
    for (const auto &[name, code] : cases)
        EXPECT_EQ(FindKeyName(name), code) << name;
}

TEST(EditorCommands, VersionText)
{
    EXPECT_EQ(SyntaxEditorVersionText(), "<TSyntaxEditor>:3.00.39");
}
