// The check window of the link check and of validation, and the module that
// shows it. It is shown modally, off the screen and transparent, so that only
// its dialogs appear until its run brings it to the middle of the screen; the
// run starts from the main window's one-shot timer and closes the window.
#pragma once

#include "platform/http_get.h"
#include "shell/common/link_list.h"
#include "shell/common/service_defaults.h"

#include <QDialog>
#include <QPointer>

class QLabel;
class QPushButton;

namespace orv {

class TShellContext;

// Left -3000 alone is not enough: a window manager may pull the window back on
// the screen. The window therefore stays transparent until CenterValidateForm.
// Modal until the window is done; hiding it meanwhile does not end that.
int ExecCheckWindow(QDialog &window);

// The middle of the window's screen, opaque again and shown, repainted at once.
void CenterValidateForm(QWidget &window);

// The product's own agent for the link check's requests; the referrer is the
// home page the build names (ORV_HOME_PAGE), none when it names none.
inline constexpr char kLinkCheckAgent[] = "OrvaneHTML/0.8 (link check)";

class Tvalidateform : public QDialog {
    Q_OBJECT
public:
    Tvalidateform(TShellContext &mainForm, QWidget *parent);
    ~Tvalidateform() override;

    // 1, 2, 3 check the links of the current document, the open documents or
    // the selected project files; 10 to 12 validate them.
    int Tag = 0;
    // A run is going on.
    bool Running = false;
    // No HTTP request is pending.
    bool RequestDone = true;

    void RunCheck();
    // Ends the pending request, which is then reported as aborted.
    void AbortRequest();
    void Button1Click();
    void Button2Click();
    bool CancelRequested() const { return FCancelled; }

    // The progress and the buttons, named as the window's definition names them.
    QLabel *label1c = nullptr, *Label1 = nullptr, *Label2c = nullptr, *Label2 = nullptr, *Label3 = nullptr;
    QPushButton *Button1 = nullptr, *Button2 = nullptr;
    THttpGet Http;

protected:
    void showEvent(QShowEvent *event) override;
    // While the run holds the window, closing it only asks the run to end.
    void done(int result) override;

private:
    void FormShow();
    void FormClose();
    void collectLinks(const TLinkCheckOptions &options, TLinkList &links, QStringList &collectorLines);
    void CheckLinks(const TLinkList &links, bool unused);
    void RunValidation();
    // The file the checker reads for the document: the document, or a copy of its open editor's text.
    QString validatedFile(const QString &documentFile, QString &reason);
    void reportValidationLines(const QStringList &lines);
    // One request for the link check: a HEAD, or a GET of the status and headers only.
    THttpResult request(const QString &url, bool head);
    void cancel();

    TShellContext &MainForm;
    bool FShown = false, FCancelled = false, FRunEnded = false, FClosed = false;
    // The document whose checker lines come in now.
    QString FValidatedDocument;
};

// The link check's and the validation's commands.
class TSiteCheckTools : public TDefaultSiteTools {
public:
    explicit TSiteCheckTools(TShellContext &mainForm) : TDefaultSiteTools(mainForm) {}
    void ShowValidation(int tag) override;
    void RunCheck() override;
    void AbortLinkCheckRequest() override;
    // The window that is shown, for the tests.
    Tvalidateform *Window() const { return FWindow; }

private:
    QPointer<Tvalidateform> FWindow;
};

} // namespace orv
