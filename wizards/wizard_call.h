// One wizard call: the dialog prepared from the entry point's arguments, shown
// modally over the program's window, and released on every way out; and the
// base every wizard dialog derives from.
#pragma once

#include "platform/translation.h"

#include <QDialog>
#include <QString>

#include <cstdint>
#include <functional>

class QKeyEvent;
class QStackedWidget;

namespace orv {

class TIniFile;

// What every wizard dialog carries of its call.
struct TWizardCall {
    QString IniFileName;
    QString FolderPath;
    QString ExchangeFileName;
    QString SelectedText;
    QString DocumentFileName;
    QString ExchangeText; // the dialogs that read the exchange file only
    bool IsNewTag = true; // the exchange file was missing at the call
    int32_t Result = -1;  // -1 until OK wrote the output, then its split position
};

// The entry point's arguments as the program passed them.
struct TWizardArguments {
    void *AppWindow = nullptr;
    const char *IniFileName = nullptr;
    const char *ExchangeFileName = nullptr;
    const char *FolderPath = nullptr;
    const char *SelectedText = nullptr;
    const char *DocumentFileName = nullptr;
    int32_t MouseX = 0;
    int32_t MouseY = 0;
};

inline constexpr int kWizardHelpContext = 19;

class TWizardDialog : public QDialog {
public:
    // helpContext 0: the dialog has none.
    TWizardDialog(QWidget *owner, int helpContext);
    ~TWizardDialog() override;

    TWizardCall Call;
    TTranslationDictionary Dictionary;

    // The paged dialogs show the page an entry point asks for and set
    // themselves up for the mode their caption names.
    virtual void SelectPage(const QString &page) { Q_UNUSED(page); }
    virtual void pcChange() {}

    // The last step of OK: the result becomes splitPosition and the exchange
    // file gets the output. A failed write names the file and the error and
    // leaves the result at -1; the dialog then stays open.
    bool WriteOutput(const QString &output, int splitPosition);
    // A settings write of OK; a refusal is shown, and false.
    bool WriteSettings(const std::function<void(TIniFile &)> &write);

    // The dialog's help requests.
    void Help();

protected:
    // Shows the page of that object name; only the shown page counts for the
    // dialog's size.
    static void ShowStackedPage(QStackedWidget *pages, const QString &page);
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    bool FArrowShown = false;
};

struct TWizardKind {
    // Makes the dialog, owned by the program's window.
    std::function<TWizardDialog *(QWidget *owner)> Create;
    bool ReadsExchangeFile = false;
    bool StoresSelectedText = true;
    // The entry point's own step before the dialog is shown (page and caption,
    // placement); may be empty.
    std::function<void(TWizardDialog &, const TWizardArguments &)> Step;
};

// Prepares, shows and releases the dialog; never throws. The dialog's result,
// -1 when the user cancelled or the call failed (the failure shown).
int32_t RunWizard(const TWizardArguments &arguments, const TWizardKind &kind);

// The common dialog step of the paged dialogs: page, translated caption, pcChange.
void SelectWizardPage(TWizardDialog &dialog, const QString &page, const QString &caption);

} // namespace orv
