// The program becomes the active one: the open documents are checked for changes on disk.
#include "shell/window/main_form.h"

#include "shell/common/document_routines.h"

namespace orv {

void TMainForm::AppEvents1Activate()
{
    CheckFileChanged(*this);
}

} // namespace orv
