// Runs a command of the main window while watching for the check window it shows.
#pragma once

#include "shell/window/main_form.h"
#include "tools/sitecheck/check_window.h"

#include <QApplication>
#include <QTimer>

#include <functional>

namespace orv::testing {

// during sees the check window every few milliseconds while it is shown.
inline void ExecuteWatchingCheckWindow(TMainForm &form, int command,
                                       const std::function<void(Tvalidateform &)> &during)
{
    QTimer watch;
    watch.setInterval(5);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (auto *window = qobject_cast<Tvalidateform *>(widget); window && window->isVisible() && during)
                during(*window);
    });
    watch.start();
    form.ExecuteCommand(command);
}

} // namespace orv::testing
