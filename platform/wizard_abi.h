// The one interface the program and a wizard library share: the entry type
// and the names the wizard library exports, in its export order.
#pragma once

#include <cstdint>

extern "C" {

// appWindow is the main window's QWidget*, the owner of the wizard's dialog.
// Strings are zero-terminated UTF-8 and live for the call. The result is the
// number of characters of the exchange file's text that go before the
// selection; a negative result means the user cancelled.
typedef int32_t (*TWizardEntry)(void *appWindow, const char *iniFileName, const char *exchangeFileName,
                                const char *folderPath, const char *selectedText, const char *documentFileName,
                                int32_t mouseX, int32_t mouseY);

} // extern "C"

namespace orv {

inline constexpr const char *kWizardEntryNames[] = {
    "FONT",  "BASEFONT", "ANCHOR",   "COLOR",       "EMAIL", "LINK",      "BODY",     "IMAGE",    "TABLE",
    "QTABLE", "QLIST",   "CHECKBOX", "RADIOBUTTON", "FORM",  "TEXTINPUT", "TEXTAREA", "DROPDOWN", "FRAME",
};

} // namespace orv
