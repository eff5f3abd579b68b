// The one mapping between the key values the program stores (Windows virtual-key
// codes and 16-bit shortcut values) and Qt's keys and modifiers. Stored values keep
// their Windows form; only this table knows Qt's.
#pragma once

#include <QKeyCombination>
#include <QString>
#include <QtGlobal>

namespace orv {

// Shortcut value: low byte the virtual-key code, plus these modifier bits; 0 is no key.
using TShortCut = quint16;
constexpr TShortCut scShift = 0x2000;
constexpr TShortCut scCtrl = 0x4000;
constexpr TShortCut scAlt = 0x8000;

// The modifier state of a key event.
using TShiftState = quint8;
constexpr TShiftState ssShift = 1;
constexpr TShiftState ssAlt = 2;
constexpr TShiftState ssCtrl = 4;

// Virtual-key codes. Letters and digits are their capital ASCII codes.
constexpr quint8 VK_BACK = 0x08;
constexpr quint8 VK_TAB = 0x09;
constexpr quint8 VK_CLEAR = 0x0C;
constexpr quint8 VK_RETURN = 0x0D;
constexpr quint8 VK_SHIFT = 0x10;
constexpr quint8 VK_CONTROL = 0x11;
constexpr quint8 VK_MENU = 0x12;
constexpr quint8 VK_PAUSE = 0x13;
constexpr quint8 VK_CAPITAL = 0x14;
constexpr quint8 VK_ESCAPE = 0x1B;
constexpr quint8 VK_SPACE = 0x20;
constexpr quint8 VK_PRIOR = 0x21;
constexpr quint8 VK_NEXT = 0x22;
constexpr quint8 VK_END = 0x23;
constexpr quint8 VK_HOME = 0x24;
constexpr quint8 VK_LEFT = 0x25;
constexpr quint8 VK_UP = 0x26;
constexpr quint8 VK_RIGHT = 0x27;
constexpr quint8 VK_DOWN = 0x28;
constexpr quint8 VK_SELECT = 0x29;
constexpr quint8 VK_EXECUTE = 0x2B;
constexpr quint8 VK_SNAPSHOT = 0x2C;
constexpr quint8 VK_INSERT = 0x2D;
constexpr quint8 VK_DELETE = 0x2E;
constexpr quint8 VK_HELP = 0x2F;
constexpr quint8 VK_LWIN = 0x5B;
constexpr quint8 VK_RWIN = 0x5C;
constexpr quint8 VK_APPS = 0x5D;
constexpr quint8 VK_NUMPAD0 = 0x60;
constexpr quint8 VK_MULTIPLY = 0x6A;
constexpr quint8 VK_ADD = 0x6B;
constexpr quint8 VK_SUBTRACT = 0x6D;
constexpr quint8 VK_DECIMAL = 0x6E;
constexpr quint8 VK_DIVIDE = 0x6F;
constexpr quint8 VK_F1 = 0x70;
constexpr quint8 VK_F24 = 0x87;
constexpr quint8 VK_NUMLOCK = 0x90;
constexpr quint8 VK_SCROLL = 0x91;
constexpr quint8 VK_OEM_1 = 0xBA;      // ; :
constexpr quint8 VK_OEM_PLUS = 0xBB;   // = +
constexpr quint8 VK_OEM_COMMA = 0xBC;  // , <
constexpr quint8 VK_OEM_MINUS = 0xBD;  // - _
constexpr quint8 VK_OEM_PERIOD = 0xBE; // . >
constexpr quint8 VK_OEM_2 = 0xBF;      // / ?
constexpr quint8 VK_OEM_3 = 0xC0;      // ` ~
constexpr quint8 VK_OEM_4 = 0xDB;      // [ {
constexpr quint8 VK_OEM_5 = 0xDC;      // \ |
constexpr quint8 VK_OEM_6 = 0xDD;      // ] }
constexpr quint8 VK_OEM_7 = 0xDE;      // ' "

// A key code above 255 gives 0.
TShortCut ShortCut(int key, TShiftState shift);
void ShortCutToKey(TShortCut shortCut, quint16 &key, TShiftState &shift);

TShiftState ShiftStateFromQt(Qt::KeyboardModifiers modifiers);
Qt::KeyboardModifiers QtModifiers(TShiftState shift);

struct TVirtualKey {
    quint16 Key = 0; // 0 for a Qt key without a virtual-key code
    TShiftState Shift = 0;
};

// A Qt key event as the program sees it. Symbol characters map to their key on a
// fixed (US) layout, whatever layout typed them, and carry the Shift that layout
// needs for them: Ctrl+Shift+1 is key 1 with Shift and Ctrl, ":" is the ";" key
// with Shift. Letters, digits and named keys keep the Shift held.
TVirtualKey VirtualKeyFromQt(int qtKey, Qt::KeyboardModifiers modifiers);
// The Qt key and modifiers that VirtualKeyFromQt maps back to the shortcut;
// Qt::Key_unknown for a code without a Qt key.
QKeyCombination QtKeyFromShortCut(TShortCut shortCut);

// The same two conversions on whole key combinations.
QKeyCombination ShortCutToKey(TShortCut shortCut);
TShortCut KeyToShortCut(QKeyCombination key);

// The key code that types the character, with Shift 1, Ctrl 2 and Alt 4 in the high
// byte, on the same fixed layout; 0xFFFF for a character no key types.
quint16 VkKeyScan(char16_t ch);

// "Ctrl+J", "Shift+Ctrl+F1", "Alt+PgDn"; "" for 0 or a code without a name.
QString ShortCutToText(TShortCut shortCut);
// Reads what ShortCutToText writes, with modifiers in any order and any letter case,
// and the usual other key names ("Backspace", "PageDown", "Escape"); 0 when unknown.
TShortCut TextToShortCut(const QString &text);

} // namespace orv
