// How the check window of the link check and of validation is shown: modally,
// off the screen and transparent, so that only its dialogs appear until its run
// brings it to the middle of the screen.
#pragma once

class QDialog;
class QWidget;

namespace orv {

// Left -3000 alone is not enough: a window manager may pull the window back on
// the screen. The window therefore stays transparent until CenterValidateForm.
int ExecCheckWindow(QDialog &window);

// The middle of the window's screen, opaque again, repainted at once.
void CenterValidateForm(QWidget &window);

} // namespace orv
