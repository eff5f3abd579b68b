// The one window of a tool that lives while its flag is set: made and placed
// on first use, then shown, raised and given the keyboard on each call.
#pragma once

#include "platform/window_placement.h"
#include "shell/common/shell_context.h"

#include <QPointer>
#include <QWidget>

namespace orv {

template <class TForm>
TForm &ShowToolWindowOnce(QPointer<TForm> &window, bool &open, TShellContext &mainForm, const QString &placeSection,
                          int scope)
{
    if (!window || !open) {
        delete window.data();
        window = new TForm(mainForm, dynamic_cast<QWidget *>(&mainForm));
        open = true;
        RestoreWindowPlacement(mainForm.Ini(), *window, placeSection, QString(), window->size(),
                               window->parentWidget());
    }
    window->Tag = scope;
    if (!window->isVisible()) {
        window->FormShow();
        window->show();
    }
    window->raise();
    // The keys typed next go to the window: a window manager gives none to a
    // tool window it maps, nor to one that was open already.
    window->activateWindow();
    return *window;
}

} // namespace orv
