// The mouse buttons as virtual keys.
#pragma once

namespace orv {

// The window system applies a left-handed button mapping before the program
// sees a click, so the primary button always arrives as the left one.
inline constexpr int kVkLButton = 0x01;
inline constexpr int kVkRButton = 0x02;
int PrimaryMouseButtonKey();
int SecondaryMouseButtonKey();

} // namespace orv
