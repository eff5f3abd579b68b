// Stored shortcut values and their Qt keys.
#include "platform/key_codes.h"

namespace orv {

namespace {

// Converts between stored 16-bit shortcut values and Qt key combinations. Letters, digits and F1
// to F24 are computed in both directions; other keys go through the one table, searched from the
// top, so the order of its rows decides which key wins when a code or a Qt key occurs more than
// once. Modifier bits are translated separately from the key, and the keypad flag tells apart rows
// that share a Qt key.
struct KeyCode {
    quint8 vk;
    Qt::Key key;
    bool keypad = false;
};

// One entry per virtual-key code that has a Qt key; the first entry for a
// code is the one a stored value decodes to.
constexpr KeyCode kKeys[] = {
    {0x08, Qt::Key_Backspace}, {0x09, Qt::Key_Tab},      {0x0C, Qt::Key_Clear},
    {0x0D, Qt::Key_Return},    {0x13, Qt::Key_Pause},    {0x14, Qt::Key_CapsLock},
    {0x1B, Qt::Key_Escape},    {0x20, Qt::Key_Space},    {0x21, Qt::Key_PageUp},
    {0x22, Qt::Key_PageDown},  {0x23, Qt::Key_End},      {0x24, Qt::Key_Home},
    {0x25, Qt::Key_Left},      {0x26, Qt::Key_Up},       {0x27, Qt::Key_Right},
    {0x28, Qt::Key_Down},      {0x29, Qt::Key_Select},   {0x2A, Qt::Key_Printer},
    {0x2B, Qt::Key_Execute},   {0x2C, Qt::Key_Print},    {0x2D, Qt::Key_Insert},
    {0x2E, Qt::Key_Delete},    {0x2F, Qt::Key_Help},     {0x5D, Qt::Key_Menu},
    {0x60, Qt::Key_0, true},   {0x61, Qt::Key_1, true},  {0x62, Qt::Key_2, true},
    {0x63, Qt::Key_3, true},   {0x64, Qt::Key_4, true},  {0x65, Qt::Key_5, true},
    {0x66, Qt::Key_6, true},   {0x67, Qt::Key_7, true},  {0x68, Qt::Key_8, true},
    {0x69, Qt::Key_9, true},   {0x6A, Qt::Key_Asterisk, true}, {0x6B, Qt::Key_Plus, true},
    {0x6C, Qt::Key_Comma, true}, {0x6D, Qt::Key_Minus, true}, {0x6E, Qt::Key_Period, true},
    {0x6F, Qt::Key_Slash, true}, {0x0D, Qt::Key_Enter, true},
    {0x90, Qt::Key_NumLock},   {0x91, Qt::Key_ScrollLock},
    {0xBA, Qt::Key_Semicolon}, {0xBB, Qt::Key_Equal},    {0xBC, Qt::Key_Comma},
    {0xBD, Qt::Key_Minus},     {0xBE, Qt::Key_Period},   {0xBF, Qt::Key_Slash},
    {0xC0, Qt::Key_QuoteLeft}, {0xDB, Qt::Key_BracketLeft}, {0xDC, Qt::Key_Backslash},
    {0xDD, Qt::Key_BracketRight}, {0xDE, Qt::Key_Apostrophe},
    // What a key event reports for these keys with Shift held (US layout).
    {0x09, Qt::Key_Backtab},   {0xBA, Qt::Key_Colon},    {0xBB, Qt::Key_Plus},
    {0xBC, Qt::Key_Less},      {0xBD, Qt::Key_Underscore}, {0xBE, Qt::Key_Greater},
    {0xBF, Qt::Key_Question},  {0xC0, Qt::Key_AsciiTilde}, {0xDB, Qt::Key_BraceLeft},
    {0xDC, Qt::Key_Bar},       {0xDD, Qt::Key_BraceRight}, {0xDE, Qt::Key_QuoteDbl},
    {0x31, Qt::Key_Exclam},    {0x32, Qt::Key_At},       {0x33, Qt::Key_NumberSign},
    {0x34, Qt::Key_Dollar},    {0x35, Qt::Key_Percent},  {0x36, Qt::Key_AsciiCircum},
    {0x37, Qt::Key_Ampersand}, {0x38, Qt::Key_Asterisk}, {0x39, Qt::Key_ParenLeft},
    {0x30, Qt::Key_ParenRight},
};

} // namespace

QKeyCombination ShortCutToKey(quint16 shortCut)
{
    const quint8 vk = quint8(shortCut & 0xFF);
    Qt::KeyboardModifiers mods;
    if (shortCut & scShift)
        mods |= Qt::ShiftModifier;
    if (shortCut & scCtrl)
        mods |= Qt::ControlModifier;
    if (shortCut & scAlt)
        mods |= Qt::AltModifier;
    // This must come before the table search, where the digit codes stand only for shifted
    // symbols: 0x2031 gives Shift with Key_1, not Key_Exclam.
    if ((vk >= 0x30 && vk <= 0x39) || (vk >= 0x41 && vk <= 0x5A))
        return QKeyCombination(mods, Qt::Key(vk)); // Qt's codes for digits and letters are ASCII too
    // The function keys are consecutive in both numberings: 0x74 is 4 past 0x70 and gives Key_F5.
    if (vk >= 0x70 && vk <= 0x87)
        return QKeyCombination(mods, Qt::Key(Qt::Key_F1 + (vk - 0x70)));
    // The first row wins: 0x0D gives Key_Return although Key_Enter has that code too, and 0xBF
    // gives Key_Slash even with Shift.
    for (const KeyCode &k : kKeys)
        if (k.vk == vk)
            return QKeyCombination(k.keypad ? mods | Qt::KeypadModifier : mods, k.key);
    // The modifiers are dropped here, so every code without a key gives the same result.
    return QKeyCombination(Qt::NoModifier, Qt::Key_unknown);
}

quint16 KeyToShortCut(QKeyCombination combination)
{
    const int key = combination.key();
    const Qt::KeyboardModifiers mods = combination.keyboardModifiers();
    quint16 vk = 0;
    // Keypad digits are left to the table, since Qt uses the same key for both: keypad 5 must
    // become 0x65, not 0x35.
    if ((key >= Qt::Key_0 && key <= Qt::Key_9 && !(mods & Qt::KeypadModifier)) || (key >= Qt::Key_A && key <= Qt::Key_Z))
        vk = quint16(key);
    else if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        vk = quint16(0x70 + (key - Qt::Key_F1));
    else {
        const bool keypad = mods & Qt::KeypadModifier;
        // The first search also compares the keypad flag, so keypad "+" finds 0x6B and the main
        // "+" finds 0xBB.
        for (const KeyCode &k : kKeys)
            if (k.key == key && k.keypad == keypad) {
                vk = k.vk;
                break;
            }
        // The second search ignores the flag. It catches keys listed only the other way, such as
        // Key_Left sent with the keypad modifier, which still gives 0x25.
        if (vk == 0)
            for (const KeyCode &k : kKeys)
                if (k.key == key) {
                    vk = k.vk;
                    break;
                }
    }
    // Without a key the result is 0, never modifier bits alone.
    if (vk == 0)
        return 0;
    // Shift is copied as held: Shift with Key_Question and Shift with Key_Slash both give 0x20BF.
    if (mods & Qt::ShiftModifier)
        vk |= scShift;
    if (mods & Qt::ControlModifier)
        vk |= scCtrl;
    if (mods & Qt::AltModifier)
        vk |= scAlt;
    return vk;
}

} // namespace orv
