// The mapping between stored key values and Qt's keys and modifiers.
#include "platform/key_table.h"

#include <iterator>

namespace orv {

namespace {

// Translates keys between four forms: stored shortcut values, Qt keys, readable text and typed
// characters. Constant tables hold the named, keypad and symbol keys, while letters, digits and
// function keys are handled by ranges. Several functions search the same tables, so a new row can
// change both the conversion to Qt and the text form. The order of the tests matters, because Qt
// uses one key value for a keypad key and its main-keyboard twin, and because some character
// ranges overlap.
struct NamedKey {
    quint8 vk;
    Qt::Key qt;
    const char *name; // as ShortCutToText writes it
};

// Keys with a name of their own. Keypad keys are in kKeypadKeys.
constexpr NamedKey kNamedKeys[] = {
    {VK_BACK, Qt::Key_Backspace, "BkSp"},
    {VK_TAB, Qt::Key_Tab, "Tab"},
    {VK_CLEAR, Qt::Key_Clear, "Clear"},
    {VK_RETURN, Qt::Key_Return, "Enter"},
    {VK_SHIFT, Qt::Key_Shift, "Shift"},
    {VK_CONTROL, Qt::Key_Control, "Ctrl"},
    {VK_MENU, Qt::Key_Alt, "Alt"},
    {VK_PAUSE, Qt::Key_Pause, "Pause"},
    {VK_CAPITAL, Qt::Key_CapsLock, "Caps Lock"},
    {VK_ESCAPE, Qt::Key_Escape, "Esc"},
    {VK_SPACE, Qt::Key_Space, "Space"},
    {VK_PRIOR, Qt::Key_PageUp, "PgUp"},
    {VK_NEXT, Qt::Key_PageDown, "PgDn"},
    {VK_END, Qt::Key_End, "End"},
    {VK_HOME, Qt::Key_Home, "Home"},
    {VK_LEFT, Qt::Key_Left, "Left"},
    {VK_UP, Qt::Key_Up, "Up"},
    {VK_RIGHT, Qt::Key_Right, "Right"},
    {VK_DOWN, Qt::Key_Down, "Down"},
    {VK_SELECT, Qt::Key_Select, "Select"},
    {VK_EXECUTE, Qt::Key_Execute, "Execute"},
    {VK_SNAPSHOT, Qt::Key_Print, "Print Screen"},
    {VK_INSERT, Qt::Key_Insert, "Ins"},
    {VK_DELETE, Qt::Key_Delete, "Del"},
    {VK_HELP, Qt::Key_Help, "Help"},
    {VK_LWIN, Qt::Key_Super_L, "Left Win"},
    {VK_RWIN, Qt::Key_Super_R, "Right Win"},
    {VK_APPS, Qt::Key_Menu, "Apps"},
    {VK_NUMLOCK, Qt::Key_NumLock, "Num Lock"},
    {VK_SCROLL, Qt::Key_ScrollLock, "Scroll Lock"},
};

// Further Qt keys that arrive for the same codes.
constexpr NamedKey kQtAliases[] = {
    {VK_TAB, Qt::Key_Backtab, nullptr},
    {VK_RETURN, Qt::Key_Enter, nullptr},
    {VK_MENU, Qt::Key_AltGr, nullptr},
    {VK_LWIN, Qt::Key_Meta, nullptr},
};

// Names TextToShortCut accepts besides those ShortCutToText writes.
struct NameAlias {
    const char *name;
    quint8 vk;
};
// These names are only read, never written. "Menu" means VK_APPS here, while VK_MENU goes by the
// name "Alt".
constexpr NameAlias kNameAliases[] = {
    {"Backspace", VK_BACK},   {"Return", VK_RETURN},      {"Escape", VK_ESCAPE},
    {"PageUp", VK_PRIOR},     {"Page Up", VK_PRIOR},      {"PageDown", VK_NEXT},
    {"Page Down", VK_NEXT},   {"PgDown", VK_NEXT},        {"Insert", VK_INSERT},
    {"Delete", VK_DELETE},    {"Control", VK_CONTROL},    {"Menu", VK_APPS},
};

// The Qt keys in these rows are also those of main-keyboard keys, so a row may be matched by Qt
// key only when the keypad modifier is present.
struct KeypadKey {
    quint8 vk;
    Qt::Key qt;
    const char *name;
};
constexpr KeypadKey kKeypadKeys[] = {
    {VK_NUMPAD0 + 0, Qt::Key_0, "Num 0"}, {VK_NUMPAD0 + 1, Qt::Key_1, "Num 1"},
    {VK_NUMPAD0 + 2, Qt::Key_2, "Num 2"}, {VK_NUMPAD0 + 3, Qt::Key_3, "Num 3"},
    {VK_NUMPAD0 + 4, Qt::Key_4, "Num 4"}, {VK_NUMPAD0 + 5, Qt::Key_5, "Num 5"},
    {VK_NUMPAD0 + 6, Qt::Key_6, "Num 6"}, {VK_NUMPAD0 + 7, Qt::Key_7, "Num 7"},
    {VK_NUMPAD0 + 8, Qt::Key_8, "Num 8"}, {VK_NUMPAD0 + 9, Qt::Key_9, "Num 9"},
    {VK_MULTIPLY, Qt::Key_Asterisk, "Num *"}, {VK_ADD, Qt::Key_Plus, "Num +"},
    {VK_SUBTRACT, Qt::Key_Minus, "Num -"},    {VK_DECIMAL, Qt::Key_Period, "Num ."},
    {VK_DIVIDE, Qt::Key_Slash, "Num /"},
};

// The fixed layout of the symbol keys: each symbol character, its key, and whether
// it needs Shift there.
struct SymbolKey {
    char16_t ch;
    quint8 vk;
    bool shifted;
};
// A symbol key needs both an unshifted and a shifted row, because QtKeyFromShortCut looks up
// either one. The digit keys have only shifted rows; their plain character is the code itself.
constexpr SymbolKey kSymbolKeys[] = {
    {u'!', '1', true},           {u'"', VK_OEM_7, true},      {u'#', '3', true},
    {u'$', '4', true},           {u'%', '5', true},           {u'&', '7', true},
    {u'\'', VK_OEM_7, false},    {u'(', '9', true},           {u')', '0', true},
    {u'*', '8', true},           {u'+', VK_OEM_PLUS, true},   {u',', VK_OEM_COMMA, false},
    {u'-', VK_OEM_MINUS, false}, {u'.', VK_OEM_PERIOD, false}, {u'/', VK_OEM_2, false},
    {u':', VK_OEM_1, true},      {u';', VK_OEM_1, false},     {u'<', VK_OEM_COMMA, true},
    {u'=', VK_OEM_PLUS, false},  {u'>', VK_OEM_PERIOD, true}, {u'?', VK_OEM_2, true},
    {u'@', '2', true},           {u'[', VK_OEM_4, false},     {u'\\', VK_OEM_5, false},
    {u']', VK_OEM_6, false},     {u'^', '6', true},           {u'_', VK_OEM_MINUS, true},
    {u'`', VK_OEM_3, false},     {u'{', VK_OEM_4, true},      {u'|', VK_OEM_5, true},
    {u'}', VK_OEM_6, true},      {u'~', VK_OEM_3, true},
};

// The result points into the constant table, or is null. Letters, digits and the space have no
// row, so callers handle them separately.
const SymbolKey *symbolOfChar(char16_t ch)
{
    for (const SymbolKey &s : kSymbolKeys)
        if (s.ch == ch)
            return &s;
    return nullptr;
}

// The character the key gives with or without Shift on the fixed layout; 0 when
// it has no symbol there.
char16_t symbolOfKey(quint8 vk, bool shifted)
{
    for (const SymbolKey &s : kSymbolKeys)
        if (s.vk == vk && s.shifted == shifted)
            return s.ch;
    return 0;
}

// An unshifted row marks a symbol key; digits do not count, since their own ranges deal with them.
bool isOemKey(quint8 vk)
{
    return symbolOfKey(vk, false) != 0 && !(vk >= '0' && vk <= '9');
}

QString lowered(const char *text)
{
    return QString::fromLatin1(text).toLower();
}

} // namespace

// The ss bits are ordered Shift, Alt, Ctrl and the sc bits Shift, Ctrl, Alt, so each is translated
// by itself rather than shifted into place. Key 0x4A with ssCtrl gives 0x404A.
TShortCut ShortCut(int key, TShiftState shift)
{
    if (key < 0 || key > 255)
        return 0;
    TShortCut result = TShortCut(key);
    if (shift & ssShift)
        result |= scShift;
    if (shift & ssCtrl)
        result |= scCtrl;
    if (shift & ssAlt)
        result |= scAlt;
    return result;
}

void ShortCutToKey(TShortCut shortCut, quint16 &key, TShiftState &shift)
{
    // Only the low byte is the key; bits 8 to 12 belong neither to it nor to a modifier and are
    // ignored.
    key = shortCut & 0xFF;
    shift = 0;
    if (shortCut & scShift)
        shift |= ssShift;
    if (shortCut & scCtrl)
        shift |= ssCtrl;
    if (shortCut & scAlt)
        shift |= ssAlt;
}

// Other Qt modifiers, the keypad one among them, are lost here, so VirtualKeyFromQt tests the
// keypad modifier on the original value.
TShiftState ShiftStateFromQt(Qt::KeyboardModifiers modifiers)
{
    TShiftState shift = 0;
    if (modifiers & Qt::ShiftModifier)
        shift |= ssShift;
    if (modifiers & Qt::ControlModifier)
        shift |= ssCtrl;
    if (modifiers & Qt::AltModifier)
        shift |= ssAlt;
    return shift;
}

Qt::KeyboardModifiers QtModifiers(TShiftState shift)
{
    Qt::KeyboardModifiers modifiers;
    if (shift & ssShift)
        modifiers |= Qt::ShiftModifier;
    if (shift & ssCtrl)
        modifiers |= Qt::ControlModifier;
    if (shift & ssAlt)
        modifiers |= Qt::AltModifier;
    return modifiers;
}

TVirtualKey VirtualKeyFromQt(int qtKey, Qt::KeyboardModifiers modifiers)
{
    TVirtualKey result;
    result.Shift = ShiftStateFromQt(modifiers);
    // Keypad keys come first, or keypad 5 would pass the digit test below and give 0x35 instead of
    // 0x65. A key with the keypad modifier but no row here, such as an arrow, goes on to the later
    // tests.
    if (modifiers & Qt::KeypadModifier)
        for (const KeypadKey &k : kKeypadKeys)
            if (k.qt == qtKey) {
                result.Key = k.vk;
                return result;
            }
    // Qt's values for these keys equal their capital ASCII codes, which are the virtual-key codes
    // as well.
    if ((qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) || (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)) {
        result.Key = quint16(qtKey);
        return result;
    }
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24) {
        result.Key = quint16(VK_F1 + (qtKey - Qt::Key_F1));
        return result;
    }
    if (qtKey > 0x20 && qtKey < 0x7F) {
        if (const SymbolKey *s = symbolOfChar(char16_t(qtKey))) {
            result.Key = s->vk;
            // The Shift that was held is replaced by the one the fixed layout needs. If Shift+7
            // typed "/", the result is VK_OEM_2 without Shift; "?" has Shift set even if the event
            // came without it.
            result.Shift = TShiftState((result.Shift & ~ssShift) | (s->shifted ? ssShift : 0));
        }
        return result;
    }
    for (const NamedKey &k : kNamedKeys)
        if (k.qt == qtKey) {
            result.Key = k.vk;
            return result;
        }
    // These rows serve only this direction. Key_Enter becomes VK_RETURN, but VK_RETURN turns back
    // into Key_Return.
    for (const NamedKey &k : kQtAliases)
        if (k.qt == qtKey) {
            result.Key = k.vk;
            return result;
        }
    // Key stays 0 for an unknown key, while Shift still holds the modifiers; callers must test
    // Key.
    return result;
}

// The symbol is chosen so that VirtualKeyFromQt finds the same key and Shift again: 0x2031 gives
// Shift with Key_Exclam, which maps back to key 1 with Shift.
QKeyCombination QtKeyFromShortCut(TShortCut shortCut)
{
    quint16 vk;
    TShiftState shift;
    ShortCutToKey(shortCut, vk, shift);
    Qt::KeyboardModifiers modifiers = QtModifiers(shift);
    const bool shifted = shift & ssShift;
    if (vk >= 'A' && vk <= 'Z')
        return QKeyCombination(modifiers, Qt::Key(vk));
    if (vk >= '0' && vk <= '9') {
        // Qt reports a shifted digit as the symbol the fixed layout types.
        char16_t symbol = shifted ? symbolOfKey(quint8(vk), true) : char16_t(0);
        return QKeyCombination(modifiers, Qt::Key(symbol ? symbol : vk));
    }
    if (vk >= VK_F1 && vk <= VK_F24)
        return QKeyCombination(modifiers, Qt::Key(Qt::Key_F1 + (vk - VK_F1)));
    if (isOemKey(quint8(vk)))
        return QKeyCombination(modifiers, Qt::Key(symbolOfKey(quint8(vk), shifted)));
    // The code alone tells that this is a keypad key, so the modifier is added again; the stored
    // value has no bit for it.
    for (const KeypadKey &k : kKeypadKeys)
        if (k.vk == vk)
            return QKeyCombination(modifiers | Qt::KeypadModifier, k.qt);
    // Qt reports Shift+Tab as Key_Backtab. This must come before the table search, which would
    // answer Key_Tab.
    if (vk == VK_TAB && shifted)
        return QKeyCombination(modifiers, Qt::Key_Backtab);
    for (const NamedKey &k : kNamedKeys)
        if (k.vk == vk)
            return QKeyCombination(modifiers, k.qt);
    return QKeyCombination(modifiers, Qt::Key_unknown);
}

// The low byte of the result is the key and the high byte its modifiers: "j" gives 0x004A, "J"
// 0x014A and "?" 0x01BF.
quint16 VkKeyScan(char16_t ch)
{
    constexpr quint16 shiftFlag = 0x100, ctrlFlag = 0x200;
    if (ch >= u'a' && ch <= u'z')
        return quint16(ch - 32);
    if (ch >= u'A' && ch <= u'Z')
        return quint16(ch | shiftFlag);
    if (ch >= u'0' && ch <= u'9')
        return quint16(ch);
    if (const SymbolKey *s = symbolOfChar(ch))
        return quint16(s->vk | (s->shifted ? shiftFlag : 0));
    // These must come before the control range below, which would turn tab into Ctrl+I, carriage
    // return into Ctrl+M and backspace into Ctrl+H.
    switch (ch) {
    case u' ': return VK_SPACE;
    case u'\t': return VK_TAB;
    case u'\r': return VK_RETURN;
    case u'\n': return quint16(VK_RETURN | ctrlFlag);
    case u'\b': return VK_BACK;
    case 0x1B: return VK_ESCAPE;
    default: break;
    }
    // Control characters 1 to 26 are Ctrl with A to Z: character 3 gives "C" with Ctrl, 0x0243.
    if (ch >= 1 && ch <= 26)
        return quint16(('A' + ch - 1) | ctrlFlag);
    return 0xFFFF;
}

QString ShortCutToText(TShortCut shortCut)
{
    const quint8 vk = quint8(shortCut & 0xFF);
    QString name;
    if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9'))
        name = QChar(vk);
    else if (vk >= VK_F1 && vk <= VK_F24)
        name = QStringLiteral("F%1").arg(vk - VK_F1 + 1);
    else if (isOemKey(vk))
        name = QChar(symbolOfKey(vk, false));
    else {
        // No code occurs twice in these two tables, so the loops need no break. With a second row
        // for a code the last name would win here, while QtKeyFromShortCut takes the first row.
        for (const NamedKey &k : kNamedKeys)
            if (k.vk == vk)
                name = QString::fromLatin1(k.name);
        for (const KeypadKey &k : kKeypadKeys)
            if (k.vk == vk)
                name = QString::fromLatin1(k.name);
    }
    // A code without a name gives no text at all, not a bare "Ctrl+".
    if (name.isEmpty())
        return QString();
    // The order of the modifiers is fixed: 0x6070 gives "Shift+Ctrl+F1". Symbol keys show their
    // unshifted character, so 0x20BF is "Shift+/".
    QString text;
    if (shortCut & scShift)
        text += QStringLiteral("Shift+");
    if (shortCut & scCtrl)
        text += QStringLiteral("Ctrl+");
    if (shortCut & scAlt)
        text += QStringLiteral("Alt+");
    return text + name;
}

TShortCut TextToShortCut(const QString &text)
{
    struct Prefix {
        const char *prefix;
        TShortCut bit;
    };
    static constexpr Prefix kPrefixes[] = {
        {"shift+", scShift}, {"ctrl+", scCtrl}, {"control+", scCtrl}, {"alt+", scAlt}};
    QString rest = text.trimmed();
    TShortCut modifiers = 0;
    // Passes repeat until one removes nothing, which allows any order: "Ctrl+Shift+J" loses
    // "Ctrl+" in the first pass and "Shift+" in the second. Each removal shortens the text, so the
    // loop ends.
    for (bool found = true; found;) {
        found = false;
        for (const Prefix &p : kPrefixes) {
            const QString prefix = QString::fromLatin1(p.prefix);
            // "Ctrl++" holds the key "+": a prefix needs something after it.
            if (rest.size() > prefix.size() && rest.startsWith(prefix, Qt::CaseInsensitive)) {
                rest = rest.mid(prefix.size());
                modifiers |= p.bit;
                found = true;
            }
        }
    }
    if (rest.isEmpty())
        return 0;
    if (rest.size() == 1) {
        const char16_t ch = rest[0].unicode();
        // Clearing bit 0x20 makes the letter a capital. Its case does not imply Shift: "Ctrl+j"
        // and "Ctrl+J" both give 0x404A.
        if ((ch >= u'a' && ch <= u'z') || (ch >= u'A' && ch <= u'Z'))
            return TShortCut((ch & ~0x20) | modifiers);
        if (ch >= u'0' && ch <= u'9')
            return TShortCut(ch | modifiers);
        // A shifted symbol does bring its Shift along: "Ctrl+?" gives 0x60BF, the same as
        // "Shift+Ctrl+/".
        if (const SymbolKey *s = symbolOfChar(ch))
            return TShortCut(s->vk | modifiers | (s->shifted ? scShift : 0));
        return 0;
    }
    const QString name = rest.toLower();
    // "F5" gives 0x74. "F0", "F25" and "F05" are refused here and match no name below; the single
    // letter "F" was handled above.
    if (name.size() >= 2 && name[0] == u'f') {
        bool ok = false;
        const int n = name.mid(1).toInt(&ok);
        if (ok && n >= 1 && n <= 24 && !name.mid(1).startsWith(u'0'))
            return TShortCut((VK_F1 + n - 1) | modifiers);
    }
    // Both sides are lowered, so letter case is ignored, but the spaces within names such as "Caps
    // Lock" must match.
    for (const NamedKey &k : kNamedKeys)
        if (lowered(k.name) == name)
            return TShortCut(k.vk | modifiers);
    for (const KeypadKey &k : kKeypadKeys)
        if (lowered(k.name) == name)
            return TShortCut(k.vk | modifiers);
    for (const NameAlias &a : kNameAliases)
        if (lowered(a.name) == name)
            return TShortCut(a.vk | modifiers);
    return 0;
}

QKeyCombination ShortCutToKey(TShortCut shortCut)
{
    return QtKeyFromShortCut(shortCut);
}

TShortCut KeyToShortCut(QKeyCombination key)
{
    const TVirtualKey vk = VirtualKeyFromQt(key.key(), key.keyboardModifiers());
    // Without this test, Ctrl with an unknown key would give 0x4000, a value with a modifier but
    // no key.
    return vk.Key ? ShortCut(vk.Key, vk.Shift) : 0;
}

} // namespace orv
