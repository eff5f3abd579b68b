// Stand-ins for the wizard dialogs that are not built yet: each has its dialog
// class's name, caption and help, says so, and offers only Cancel, so the
// call returns -1 and the document stays as it is.
#pragma once

#include "wizards/wizard_call.h"

namespace orv {

class TStubWizard : public TWizardDialog {
public:
    // className names the dialog ("TForm1"), caption its title until the
    // entry point sets one, entryName the export shown in the text.
    TStubWizard(QWidget *owner, const QString &className, const QString &caption, const QString &entryName,
                int helpContext);

    void SelectPage(const QString &page) override { FPage = page; }
    QString Page() const { return FPage; }
    // "Not available yet: <entry>" in the call's language.
    void ShowNotAvailable();

private:
    QString FPage, FEntryName;
};

} // namespace orv
