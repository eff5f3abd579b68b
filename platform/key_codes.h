// Stored shortcut values (virtual-key code in the low byte, 0x2000 Shift,
// 0x4000 Ctrl, 0x8000 Alt) and their Qt keys.
#pragma once

#include <QKeyCombination>

namespace orv {

constexpr quint16 scShift = 0x2000;
constexpr quint16 scCtrl = 0x4000;
constexpr quint16 scAlt = 0x8000;

// The Qt key and modifiers of a stored value; Qt::Key_unknown for 0 or a key
// code without a Qt key. Numeric-keypad codes carry Qt::KeypadModifier.
QKeyCombination ShortCutToKey(quint16 shortCut);

// The stored value of a key with modifiers, as a key event reports it; 0 when
// the key has no virtual-key code. Shifted symbols ("?" for Shift+"/") map to
// their key's code, so a key press and the stored value agree.
quint16 KeyToShortCut(QKeyCombination key);

} // namespace orv
