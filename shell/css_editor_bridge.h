// The bridge to an outside style-sheet editor. None exists on this platform: the
// bridge reports itself absent, and style sheets open in a tab like other text.
#pragma once

#include <QString>

namespace orv {

// True when the outside editor is installed in a usable version.
bool TopStyleAvailable(const QString &programName);
// Opens the sheet in the outside editor; false when it could not.
bool TopStyleEditSheet(const QString &styleSheet, const QString &documentName);

} // namespace orv
