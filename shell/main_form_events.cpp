// The main window as the host of its editor event handlers.
#include "shell/main_form.h"

#include "editor/control/syntax_editor.h"

#include <QLabel>

namespace orv {

namespace {

class TMainFormEventHost final : public TEditorEventHost {
public:
    explicit TMainFormEventHost(TMainForm &form) : FForm(form) {}

    TCustomSyntaxEditor *CurrentEditor() const override { return FForm.CurrentEditor(); }
    TEditorEntry *CurrentEntry() const override { return FForm.CurrentEntry(); }

    QString StatusPanelText(int panel) const override { return FForm.StatusPanelText(panel); }
    void SetStatusPanelText(int panel, const QString &text) override
    {
        if (panel >= 0 && panel < FForm.StatusPanels.size())
            FForm.StatusPanels[panel]->setText(text);
    }

    // The Code Quick window comes with its own work; until then it never exists.
    bool CQFormExists() const override { return false; }
    bool CQFormVisible() const override { return false; }
    bool CQListVisible() const override { return false; }
    void CQListKeyDown(int) override {}
    void hidecq() override {}

    TTimerList &Timerlist() override { return *FForm.Timerlist; }
    TTimerEvent &CQTimer() override { return *FForm.CQTimer; }
    TIniFile &Ini() override { return *FForm.Ini; }

private:
    TMainForm &FForm;
};

} // namespace

std::unique_ptr<TEditorEventHost> TMainForm::newEventHost(TMainForm &form)
{
    return std::make_unique<TMainFormEventHost>(form);
}

} // namespace orv
