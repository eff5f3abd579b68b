#include "aids/esi/esi_value_editor.h"

#include "shell/window/main_form.h"
#include "shell/common/service_defaults.h"

namespace orv {

// The window is not built yet: it names itself in the status line and changes nothing.
bool EditEsiValue(TMainForm &form, const QString &, bool, QString &)
{
    form.ShowStatusMessage(NotAvailableMessage(QStringLiteral("Edit escaped ESI string")));
    return false;
}

} // namespace orv
