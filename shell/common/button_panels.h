// Which command sits on which button of the tag bars: [panel<k>] in the settings.
// Panel 0 is the upper small bar, 1 the lower one, and 2 + i the large bar while
// tab i of the tag-bar tab row is selected.
#pragma once

#include "platform/ini_file.h"

#include <QStringList>

namespace orv {

constexpr int PanelOfTab(int tabIndex) { return 2 + tabIndex; }

// No bar holds more buttons: a damaged count would otherwise read settings for hours.
constexpr int kMaxPanelButtons = 1000;

// [panel<k>] num; a negative count counts as none, one above kMaxPanelButtons as that many.
int PanelButtonCount(const TIniFile &ini, int panel);
// [panel<k>] id<index>; -1 (no command) when missing.
int GetPanelButtonId(const TIniFile &ini, int panel, int index);
void WritePanelButton(TIniFile &ini, int index, int panel, int command);

// The tag-bar tab captions, [General] ButtonTabs as a comma text.
QStringList ButtonTabCaptions(const TIniFile &ini);

} // namespace orv
