// Stand-in for the command-state rules, until they are built: a command's state
// is that of its menu item, and a command without one has no rule.
#include "shell/main_form.h"

#include <QAction>

namespace orv {

bool TMainForm::GetCommandState(int command, bool &checked, bool &disabled, bool record)
{
    Q_UNUSED(record);
    QAction *item = MenuItemOf(command);
    if (!item)
        return false;
    disabled = !item->isEnabled();
    checked = item->isCheckable() && item->isChecked();
    return true;
}

} // namespace orv
