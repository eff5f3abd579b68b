// The bridge to an outside style-sheet editor, absent on this platform.
#include "shell/css_editor_bridge.h"

namespace orv {

bool TopStyleAvailable(const QString &programName)
{
    Q_UNUSED(programName);
    return false;
}

bool TopStyleEditSheet(const QString &styleSheet, const QString &documentName)
{
    Q_UNUSED(styleSheet);
    Q_UNUSED(documentName);
    return false;
}

} // namespace orv
