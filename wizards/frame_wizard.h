// The Frame wizard: three steps to a frameset, with a preview of the layout.
#pragma once

#include "wizards/wizard_call.h"

namespace orv {

TWizardDialog *CreateFrameWizard(QWidget *owner);

} // namespace orv
