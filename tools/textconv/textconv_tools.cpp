/*
 * Opens the two dialogs modally on the stack; the guarded pointer to the second lets a timer reach
 * it while its event loop runs, and turns null once the dialog is gone.
 */
#include "tools/textconv/textconv_tools.h"

#include "shell/common/shell_context.h"
#include "tools/textconv/convert_form.h"
#include "tools/textconv/reassign_form.h"

#include <QListWidget>

namespace orv {

void TTextConvTools::ShowConversion(int scope)
{
    Tconvertform window(FMainForm, scope, &FMainForm.MainWindow());
    window.exec();
}

int TTextConvTools::ShowReassignDimensions(int scope)
{
    TReassignForm window(FMainForm, scope, &FMainForm.MainWindow());
    FReassign = &window;
    window.exec();
    return window.files->count();
}

void TTextConvTools::ScanImages()
{
    if (FReassign && FReassign->isVisible())
        FReassign->ScanImages();
}

} // namespace orv
