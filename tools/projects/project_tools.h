// The module of the template and project choosers and of the backup restore.
#pragma once

#include "shell/common/service_defaults.h"

namespace orv {

class TShellContext;

class TProjectTools : public TDefaultSiteTools {
public:
    explicit TProjectTools(TShellContext &mainForm) : TDefaultSiteTools(mainForm), FMainForm(mainForm) {}
    void ShowTemplateChooser() override;
    void ShowProjectChooser(const TProjectChooserSetup &setup) override;
    void ShowRestoreWindow() override;

private:
    TShellContext &FMainForm;
};

} // namespace orv
