/*
 * Gives callers fixed key codes, reading neither button state nor swap setting.
 */
#include "shell/common/mouse_buttons.h"

namespace orv {

int PrimaryMouseButtonKey()
{
    return kVkLButton;
}

int SecondaryMouseButtonKey()
{
    return kVkRButton;
}

} // namespace orv
