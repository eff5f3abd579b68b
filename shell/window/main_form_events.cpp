// The main window as the host of its editor event handlers.
#include "shell/window/main_form.h"

#include "editor/control/syntax_editor.h"

namespace orv {

namespace {

// Lets the editor's event handlers reach the main window through the TEditorEventHost interface
// alone. TMainForm::newEventHost builds the host and returns it as that interface, and each call
// is then forwarded to the window, its writing aids or one of its objects. Nothing is cached, so
// an answer reflects the window at the moment of the call.
class TMainFormEventHost final : public TEditorEventHost {
public:
    explicit TMainFormEventHost(TMainForm &form) : FForm(form) {}

    TCustomSyntaxEditor *CurrentEditor() const override { return FForm.CurrentEditor(); }
    TEditorEntry *CurrentEntry() const override { return FForm.CurrentEntry(); }

    QString StatusPanelText(int panel) const override { return FForm.StatusPanelText(panel); }
    void SetStatusPanelText(int panel, const QString &text) override { FForm.SetStatusPanelText(panel, text); }

    // The Code Quick popup belongs to the writing aids.
    bool CQFormExists() const override { return FForm.Aids().CQFormExists(); }
    bool CQFormVisible() const override { return FForm.Aids().CQFormVisible(); }
    bool CQListVisible() const override { return FForm.Aids().CQListVisible(); }
    bool CQListKeyDown(int key) override { return FForm.Aids().CQListKeyDown(key); }
    void hidecq() override { FForm.Aids().hidecq(); }

    TTimerList &Timerlist() override { return *FForm.Timerlist; }
    TTimerEvent &CQTimer() override { return *FForm.CQTimer; }
    TIniFile &Ini() override { return *FForm.Ini; }

private:
    // A plain reference without ownership: the window must outlive the host.
    TMainForm &FForm;
};

} // namespace

std::unique_ptr<TEditorEventHost> TMainForm::newEventHost(TMainForm &form)
{
    return std::make_unique<TMainFormEventHost>(form);
}

} // namespace orv
