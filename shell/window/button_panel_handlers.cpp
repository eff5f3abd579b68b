// The main window's handlers of its three tag bars and of the tag-bar tab row:
// buttons map to commands through [panel<k>] of the settings, and commands to
// their look through the command definitions file.
#include "shell/window/main_form.h"

#include "shell/window/button_glyphs.h"
#include "shell/common/button_panels.h"
#include "shell/common/command_definitions.h"

#include <QAction>

#include <algorithm>

namespace orv {

namespace {

constexpr int kRecordMacro = 602;
constexpr int kMacroRecording = 2;

// Opened for each request, so that a change the settings dialog made shows at once.
TIniFile commandDefinitions(const QString &configDir)
{
    return TIniFile(configDir + QStringLiteral("settings/function.dat"));
}

} // namespace

void TMainForm::BtnPanel1GetButtonInfo(TBtnPanel *panel, int index, TBtnInfo &info)
{
    const int command = GetPanelButtonId(panel, index);
    if (command < 0)
        return;
    if (info.ImageIndex != TBtnPanel::StateOnly) {
        if (command == kRecordMacro && MacroState == kMacroRecording) {
            info.ImageIndex = kRecordingImage;
        } else {
            const TIniFile definitions = commandDefinitions(ConfigDir);
            info.ImageIndex = GetButtonGlyph(command, definitions);
            info.Caption = GetButtonCaption(command, definitions);
        }
    }
    if (CurrentEntry())
        GetCommandState(command, info.Down, info.Disabled, true);
}

QString TMainForm::BtnPanelGetButtonHint(TBtnPanel *panel, int index)
{
    const int command = GetPanelButtonId(panel, index);
    if (command < 0)
        return QString();
    return GetButtonHint(command, commandDefinitions(ConfigDir));
}

void TMainForm::BtnPanelClick(TBtnPanel *panel, int index)
{
    const int command = GetPanelButtonId(panel, index);
    if (command < 0)
        return;
    // ExecuteCommand, with what the command raises shown here, at the edge of the mouse event.
    MIdoactionnum->setData(command);
    RunCommandSafely(MIdoactionnum);
}

void TMainForm::ButtontabChange()
{
    const int panel = PanelOfTab(std::max(0, Buttontab->currentIndex()));
    BtnPanel->SetPanel(panel);
    BtnPanel->SetNumButs(PanelButtonCount(*Ini, panel));
    // Each tab opens on its first buttons, whatever the last one was scrolled to.
    BtnPanel->ResetScroll();
}

} // namespace orv
