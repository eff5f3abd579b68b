/*
 * Checks the key table from several sides: Qt key events to virtual keys, virtual keys packed into
 * shortcuts, characters to key codes, and shortcuts to text. Fixed tables pin single values, while
 * loops over the key codes prove that the conversions undo each other under each mix of modifiers.
 * Symbols are tied to the key and Shift state that produce them in the table, not to what the
 * user's layout needed.
 */
#include "platform/key_table.h"

#include <gtest/gtest.h>

#include <vector>

using namespace orv;

namespace {

// The eight mixes of Shift, Ctrl and Alt.
std::vector<TShortCut> modifierMixes()
{
    std::vector<TShortCut> mixes;
    // Bits 0, 1 and 2 of m switch Shift, Ctrl and Alt, so m = 5 gives Shift+Alt, 0xA000.
    for (int m = 0; m < 8; ++m)
        mixes.push_back(TShortCut(((m & 1) ? scShift : 0) | ((m & 2) ? scCtrl : 0) | ((m & 4) ? scAlt : 0)));
    return mixes;
}

// Runs a key event through both steps, translation and packing. The Shift state comes from the
// translated key, not directly from the event, because translation may add or remove Shift for a
// symbol.
TShortCut eventShortCut(int qtKey, Qt::KeyboardModifiers modifiers)
{
    TVirtualKey k = VirtualKeyFromQt(qtKey, modifiers);
    return ShortCut(k.Key, k.Shift);
}

} // namespace

TEST(KeyTable, ShortCutValues)
{
    EXPECT_EQ(ShortCut('A', 0), 0x41);
    EXPECT_EQ(ShortCut('A', ssShift | ssCtrl | ssAlt), 0xE041);
    EXPECT_EQ(ShortCut(VK_F1, ssAlt), 0x8070);
    // A key outside one byte gives 0 as a whole; the Ctrl bit does not survive on its own.
    EXPECT_EQ(ShortCut(256, ssCtrl), 0);
    EXPECT_EQ(ShortCut(-1, 0), 0);
    quint16 key;
    TShiftState shift;
    // The reverse split: 0x604B falls into key 0x4B and the bits 0x2000 and 0x4000.
    ShortCutToKey(0x604B, key, shift);
    EXPECT_EQ(key, 0x4B);
    EXPECT_EQ(shift, ssShift | ssCtrl);
}

TEST(KeyTable, QtKeyEventsToVirtualKeys)
{
    const Qt::KeyboardModifiers none = Qt::NoModifier, shift = Qt::ShiftModifier, ctrl = Qt::ControlModifier,
                                alt = Qt::AltModifier, keypad = Qt::KeypadModifier;
    struct Case {
        const char *name;
        int qtKey;
        Qt::KeyboardModifiers modifiers;
        TShortCut expected;
    };
    // For symbols the character decides about Shift, not the modifier held: Key_ParenLeft without
    // Shift still gives 0x2039, and Key_Semicolon with Shift gives plain 0xBA. Letters keep the
    // Shift state of the event. A key without a code yields key 0 but keeps its modifiers, so the
    // media key with Ctrl ends as 0x4000 and not 0.
    const Case cases[] = {
        {"letter", Qt::Key_J, none, 0x4A},
        {"letter with Ctrl", Qt::Key_J, ctrl, 0x404A},
        {"letter with Shift", Qt::Key_A, shift, 0x2041},
        {"letter with every modifier", Qt::Key_Z, shift | ctrl | alt, 0xE05A},
        {"Meta is not a modifier here", Qt::Key_Z, Qt::MetaModifier, 0x5A},
        {"digit", Qt::Key_1, none, 0x31},
        {"digit with Ctrl", Qt::Key_0, ctrl, 0x4030},
        {"shifted digit as Qt reports it", Qt::Key_Exclam, shift | ctrl, 0x6031},
        {"shifted 9", Qt::Key_ParenLeft, shift, 0x2039},
        {"symbol needing Shift", Qt::Key_Colon, shift, 0x20BA},
        {"symbol a layout types with Shift", Qt::Key_Semicolon, shift, 0xBA},
        {"symbol a layout types without Shift", Qt::Key_ParenLeft, none, 0x2039},
        {"symbol with Ctrl", Qt::Key_Equal, ctrl, 0x40BB},
        {"bracket", Qt::Key_BracketLeft, none, 0xDB},
        {"F1", Qt::Key_F1, none, 0x70},
        {"F12 with Alt", Qt::Key_F12, alt, 0x807B},
        {"F24", Qt::Key_F24, none, 0x87},
        {"Left", Qt::Key_Left, none, 0x25},
        {"Ctrl+Shift+Right", Qt::Key_Right, ctrl | shift, 0x6027},
        {"Up", Qt::Key_Up, none, 0x26},
        {"Down", Qt::Key_Down, none, 0x28},
        {"Home", Qt::Key_Home, ctrl, 0x4024},
        {"End", Qt::Key_End, none, 0x23},
        {"Page Up", Qt::Key_PageUp, none, 0x21},
        {"Page Down", Qt::Key_PageDown, shift, 0x2022},
        {"Insert", Qt::Key_Insert, none, 0x2D},
        {"Delete", Qt::Key_Delete, ctrl, 0x402E},
        {"Backspace", Qt::Key_Backspace, ctrl, 0x4008},
        {"Return", Qt::Key_Return, none, 0x0D},
        {"keypad Enter", Qt::Key_Enter, keypad, 0x0D},
        {"Tab", Qt::Key_Tab, none, 0x09},
        {"Shift+Tab as Qt reports it", Qt::Key_Backtab, shift, 0x2009},
        {"Space with Shift", Qt::Key_Space, shift, 0x2020},
        {"Escape", Qt::Key_Escape, none, 0x1B},
        {"keypad digit", Qt::Key_5, keypad, 0x65},
        {"keypad operator", Qt::Key_Plus, keypad, 0x6B},
        {"keypad Home without Num Lock", Qt::Key_Home, keypad, 0x24},
        {"modifier key alone", Qt::Key_Control, ctrl, 0x4011},
        {"key without a code", Qt::Key_Eacute, none, 0},
        {"media key", Qt::Key_VolumeUp, ctrl, 0x4000},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(eventShortCut(c.qtKey, c.modifiers), c.expected);
    }
}

TEST(KeyTable, EveryStoredShortCutMapsToQtAndBack)
{
    // Counts the codes that have a Qt key, since the loop skips the others without a failure; the
    // total of 116 shows when a table entry is lost or added.
    int mapped = 0;
    for (int vk = 1; vk <= 255; ++vk) {
        if (QtKeyFromShortCut(TShortCut(vk)).key() == Qt::Key_unknown)
            continue;
        ++mapped;
        for (TShortCut mix : modifierMixes()) {
            const TShortCut shortCut = TShortCut(vk | mix);
            // The Qt key has to be fetched again for each mix because Shift can change it: 0x31 is
            // Key_1, while 0x2031 is Key_Exclam.
            const QKeyCombination qt = QtKeyFromShortCut(shortCut);
            EXPECT_EQ(eventShortCut(qt.key(), qt.keyboardModifiers()), shortCut) << std::hex << shortCut;
        }
    }
    // Letters, digits, 24 F-keys, 11 symbol keys, 15 keypad keys and the named keys.
    EXPECT_EQ(mapped, 26 + 10 + 24 + 11 + 15 + 30);
    EXPECT_EQ(QtKeyFromShortCut(0x4041), QKeyCombination(Qt::ControlModifier, Qt::Key_A));
    EXPECT_EQ(QtKeyFromShortCut(0x2031), QKeyCombination(Qt::ShiftModifier, Qt::Key_Exclam));
    EXPECT_EQ(QtKeyFromShortCut(0x6B), QKeyCombination(Qt::KeypadModifier, Qt::Key_Plus));
    EXPECT_EQ(QtKeyFromShortCut(0x07).key(), Qt::Key_unknown);
}

TEST(KeyTable, VkKeyScan)
{
    struct Case {
        char16_t ch;
        quint16 expected;
    };
    // The low byte is the key; 0x100 adds Shift and 0x200 adds Ctrl. Thus 'A' is 0x141, the
    // control character 0x01 is Ctrl+A as 0x241, and a line feed is Ctrl+Enter as 0x20D. 0xFFFF
    // means that no key types the character, which includes the null character.
    const Case cases[] = {
        {u'a', 0x41},  {u'z', 0x5A},   {u'A', 0x141}, {u'0', 0x30},   {u'9', 0x39},   {u'!', 0x131},
        {u'(', 0x139}, {u')', 0x130},  {u';', 0xBA},  {u':', 0x1BA},  {u',', 0xBC},   {u'.', 0xBE},
        {u'=', 0xBB},  {u'+', 0x1BB},  {u'[', 0xDB},  {u']', 0xDD},   {u'{', 0x1DB},  {u'\\', 0xDC},
        {u'|', 0x1DC}, {u'\'', 0xDE},  {u'"', 0x1DE}, {u'`', 0xC0},   {u'~', 0x1C0},  {u'/', 0xBF},
        {u'?', 0x1BF}, {u'-', 0xBD},   {u'_', 0x1BD}, {u' ', 0x20},   {u'\t', 0x09},  {u'\r', 0x0D},
        {u'\n', 0x20D}, {u'\b', 0x08}, {0x1B, 0x1B},  {0x01, 0x241},  {u'é', 0xFFFF}, {0x20AC, 0xFFFF},
        {0, 0xFFFF},
    };
    for (const Case &c : cases)
        EXPECT_EQ(VkKeyScan(c.ch), c.expected) << int(c.ch);
}

TEST(KeyTable, TypedCharactersMatchVkKeyScanWhateverTheLayout)
{
    // A trigger character's code from VkKeyScan must equal the code of the key event
    // that typed it, whether the layout needed Shift for it or not.
    auto keyCode = [](TVirtualKey k) {
        // Repacks the modifiers into the VkKeyScan layout, where Shift is 0x100 and not the 0x2000
        // of a shortcut. Without this the two codes could not be compared.
        return quint16(k.Key | ((k.Shift & ssShift) ? 0x100 : 0) | ((k.Shift & ssCtrl) ? 0x200 : 0)
                       | ((k.Shift & ssAlt) ? 0x400 : 0));
    };
    // Covers printable ASCII from '!' to '~'. The space is left to the separate checks after the
    // loop.
    for (char16_t ch = 0x21; ch < 0x7F; ++ch) {
        SCOPED_TRACE(int(ch));
        // Qt uses the uppercase code for both cases of a letter, so 'a' (0x61) becomes 0x41 and
        // only Shift tells the two apart.
        if ((ch >= u'A' && ch <= u'Z') || (ch >= u'a' && ch <= u'z')) {
            const bool upper = ch <= u'Z';
            const int qtKey = upper ? ch : ch - 32;
            EXPECT_EQ(keyCode(VirtualKeyFromQt(qtKey, upper ? Qt::ShiftModifier : Qt::NoModifier)), VkKeyScan(ch));
            continue;
        }
        if (ch >= u'0' && ch <= u'9') {
            EXPECT_EQ(keyCode(VirtualKeyFromQt(ch, Qt::NoModifier)), VkKeyScan(ch));
            continue;
        }
        // Qt's codes for these symbols equal their ASCII values, so ch can serve as the key. Both
        // Shift states must agree: '(' gives 0x139 either way.
        for (Qt::KeyboardModifiers held : {Qt::KeyboardModifiers(Qt::NoModifier), Qt::KeyboardModifiers(Qt::ShiftModifier)})
            EXPECT_EQ(keyCode(VirtualKeyFromQt(ch, held)), VkKeyScan(ch));
    }
    EXPECT_EQ(keyCode(VirtualKeyFromQt(Qt::Key_Space, Qt::NoModifier)), VkKeyScan(u' '));
    EXPECT_EQ(keyCode(VirtualKeyFromQt(Qt::Key_Return, Qt::NoModifier)), VkKeyScan(u'\r'));
    EXPECT_EQ(keyCode(VirtualKeyFromQt(Qt::Key_Tab, Qt::NoModifier)), VkKeyScan(u'\t'));
}

TEST(KeyTable, ShortCutTexts)
{
    struct Case {
        TShortCut shortCut;
        const char *text;
    };
    // Modifiers are written in the fixed order Shift, Ctrl, Alt. A code without a name gives an
    // empty text even when a modifier is set, as with 0x4000.
    const Case cases[] = {
        {0x404A, "Ctrl+J"},        {0x605A, "Shift+Ctrl+Z"},        {0x8022, "Alt+PgDn"},
        {0xE07B, "Shift+Ctrl+Alt+F12"}, {0x0070, "F1"},             {0x0087, "F24"},
        {0x002E, "Del"},           {0x402D, "Ctrl+Ins"},            {0x0008, "BkSp"},
        {0x000D, "Enter"},         {0x001B, "Esc"},                 {0x2020, "Shift+Space"},
        {0x0021, "PgUp"},          {0x0024, "Home"},                {0x0023, "End"},
        {0x0025, "Left"},          {0x0026, "Up"},                  {0x0027, "Right"},
        {0x0028, "Down"},          {0x0009, "Tab"},                 {0x4031, "Ctrl+1"},
        {0x40BB, "Ctrl+="},        {0x20BA, "Shift+;"},             {0x40DC, "Ctrl+\\"},
        {0x4061, "Ctrl+Num 1"},    {0x006B, "Num +"},               {0x0000, ""},
        {0x4000, ""},              {0x0007, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ShortCutToText(c.shortCut), c.text);
        // Empty text reads back as 0, so it cannot restore codes such as 0x4000 or 0x0007.
        if (*c.text) {
            EXPECT_EQ(TextToShortCut(c.text), c.shortCut);
        }
    }
}

TEST(KeyTable, TextToShortCutReadsOtherSpellings)
{
    struct Case {
        const char *text;
        TShortCut expected;
    };
    // Case, outer blanks and modifier order do not matter. A symbol brings its own Shift: in
    // "Ctrl++" the last plus is the key, Shift with 0xBB, which makes 0x60BB. One unknown part
    // voids the whole text, so "Hyper+J" gives 0 and not J alone, and F-numbers must lie in 1 to
    // 24 without a leading zero.
    const Case cases[] = {
        {"ctrl+j", 0x404A},          {"CTRL+J", 0x404A},          {" Ctrl+J ", 0x404A},
        {"Ctrl+Shift+Z", 0x605A},    {"Alt+Ctrl+Backspace", 0xC008}, {"Control+Escape", 0x401B},
        {"Ctrl++", 0x60BB},          {"Ctrl+!", 0x6031},           {"Ctrl+PageDown", 0x4022},
        {"Page Up", 0x0021},         {"Return", 0x000D},           {"Delete", 0x002E},
        {"f13", 0x007C},             {"+", 0x20BB},                {"Shift+Ctrl+Num 0", 0x6060},
        {"", 0},                     {"Ctrl+", 0},                 {"Hyper+J", 0},
        {"F0", 0},                   {"F25", 0},                   {"F01", 0},
        {"Ctrl+é", 0},               {"Nothing", 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TextToShortCut(QString::fromUtf8(c.text)), c.expected) << c.text;
}

TEST(KeyTable, EveryNamedShortCutSurvivesItsText)
{
    // Also shows that names are unique: if two codes shared a text, one of them could not read
    // back as itself.
    for (int vk = 1; vk <= 255; ++vk) {
        if (ShortCutToText(TShortCut(vk)).isEmpty())
            continue;
        for (TShortCut mix : modifierMixes()) {
            const TShortCut shortCut = TShortCut(vk | mix);
            EXPECT_EQ(TextToShortCut(ShortCutToText(shortCut)), shortCut) << ShortCutToText(shortCut).toStdString();
        }
    }
}
