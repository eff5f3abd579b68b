// Style strings: the one-line text form of the user-editable part of a scheme's
// settings (options, margins, fonts, selection colours, tab stops and the display
// styles), as the program keeps it in its settings file.
#pragma once

#include <QString>

class TSM_Settings;

inline const char *const SInvalidStyleString = "Invalid data in style string"; // 4133

// The current form, version 6.
QString StylesToString(const TSM_Settings &settings);

// Reads versions 1 to 9 into the settings. Raises only ESyntaxEditor: for a wrong
// header (nothing changed), a numeric value that is not an i32 (the items before
// it stay), a bad tab-column list and a bad effects list (the settings reset to
// their defaults). A cut-off or otherwise unreadable rest stops the reading
// quietly; what was read stays.
void StylesFromString(TSM_Settings &settings, const QString &text);
