// The module of the text conversion and image dimensions dialogs.
#pragma once

#include "shell/common/service_defaults.h"

#include <QPointer>

namespace orv {

class TReassignForm;
class TShellContext;

class TTextConvTools : public TDefaultSiteTools {
public:
    explicit TTextConvTools(TShellContext &mainForm) : TDefaultSiteTools(mainForm), FMainForm(mainForm) {}
    void ShowConversion(int scope) override;
    // The number of images the dialog located.
    int ShowReassignDimensions(int scope) override;
    // The one-shot timer's job: only a dialog still open is scanned.
    void ScanImages() override;

private:
    TShellContext &FMainForm;
    QPointer<TReassignForm> FReassign;
};

} // namespace orv
