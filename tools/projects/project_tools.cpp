/*
 * Opens the template chooser, the project chooser and the restore window as modal dialogs over the
 * main window.
 */
#include "tools/projects/project_tools.h"

#include "shell/common/shell_context.h"
#include "shell/common/site_tools_services.h"
#include "tools/projects/restore_form.h"
#include "tools/projects/template_form.h"

#include "platform/wait_cursor.h"

#include <memory>

namespace orv {

void TProjectTools::ShowTemplateChooser()
{
    Ttemplateform window(FMainForm, Ttemplateform::TagTemplates, &FMainForm.MainWindow());
    window.exec();
}

void TProjectTools::ShowProjectChooser(const TProjectChooserSetup &setup)
{
    Ttemplateform window(FMainForm, Ttemplateform::TagProjects, &FMainForm.MainWindow());
    window.ApplySetup(setup);
    window.exec();
}

void TProjectTools::ShowRestoreWindow()
{
    // Declared outside the inner block so that the window outlives the wait cursor, which covers
    // only the construction, where the log is read and the copies are looked up.
    std::unique_ptr<TRestoreForm> window;
    {
        const TWaitCursor wait;
        window = std::make_unique<TRestoreForm>(FMainForm, &FMainForm.MainWindow());
    }
    window->exec();
}

} // namespace orv
