// Which command sits on which button of the tag bars.
#include "shell/common/button_panels.h"

#include "platform/comma_text.h"
#include "shell/common/settings_defaults.h"

#include <algorithm>

namespace orv {

namespace {

// Reads and writes the button layout in the settings, where each panel has a section with a "num"
// count and "id" keys numbered from 0. WritePanelButton stores one id and leaves "num" alone, so a
// caller that adds a button must store the count too.
QString panelSection(int panel) { return QStringLiteral("panel") + QString::number(panel); }

} // namespace

int PanelButtonCount(const TIniFile &ini, int panel)
{
    return std::clamp(ini.ReadInteger(panelSection(panel), QStringLiteral("num"), 0), 0, kMaxPanelButtons);
}

int GetPanelButtonId(const TIniFile &ini, int panel, int index)
{
    return ini.ReadInteger(panelSection(panel), QStringLiteral("id") + QString::number(index), -1);
}

// The index comes before the panel here, the reverse of GetPanelButtonId, and a swap still
// compiles.
void WritePanelButton(TIniFile &ini, int index, int panel, int command)
{
    ini.WriteInteger(panelSection(panel), QStringLiteral("id") + QString::number(index), command);
}

QStringList ButtonTabCaptions(const TIniFile &ini)
{
    return ParseCommaText(
        ini.ReadString(QStringLiteral("General"), QStringLiteral("ButtonTabs"), QString::fromLatin1(kDefaultButtonTabs)));
}

} // namespace orv
