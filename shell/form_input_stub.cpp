// Stand-in for the main window's input handlers, until they are built: the
// wheel goes to the wheel-mouse component, which says whether it took the turn.
#include "shell/main_form.h"

#include "shell/wheel_mouse.h"

namespace orv {

bool TMainForm::FormMouseWheel(QWidget *receiver, int delta, QPoint globalPos)
{
    return WheelMouse1 && WheelMouse1->HandleWheel(delta, globalPos, receiver);
}

} // namespace orv
