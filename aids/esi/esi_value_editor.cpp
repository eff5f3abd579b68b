#include "aids/esi/esi_value_editor.h"

#include "shell/common/shell_context.h"
#include "shell/common/service_defaults.h"

namespace orv {

// The window is not built yet: it names itself in the status line and changes nothing.
bool EditEsiValue(TShellContext &mainForm, const QString &, bool, QString &)
{
    mainForm.ShowStatusMessage(NotAvailableMessage(QStringLiteral("Edit escaped ESI string")));
    return false;
}

} // namespace orv
