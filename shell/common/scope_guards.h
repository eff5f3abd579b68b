// Guards that undo what a command or tab operation took (a window's painting, a
// counter, the hourglass, an editor's undo group, any clean-up) on every way out,
// also when an exception leaves it.
#pragma once

#include "platform/scope_exit.h"
#include "platform/wait_cursor.h"

#include <QCoreApplication>
#include <QPointer>
#include <QWidget>

namespace orv {

class TScopedCount {
public:
    explicit TScopedCount(int &count) : FCount(count) { ++FCount; }
    ~TScopedCount() { --FCount; }
    TScopedCount(const TScopedCount &) = delete;
    TScopedCount &operator=(const TScopedCount &) = delete;

private:
    int &FCount;
};

// The window paints nothing while held; afterwards it paints again and the
// pending events other than input run once.
class TWindowUpdateLock {
public:
    explicit TWindowUpdateLock(QWidget *window) : FWindow(window), FWasEnabled(window->updatesEnabled())
    {
        window->setUpdatesEnabled(false);
    }
    ~TWindowUpdateLock()
    {
        if (!FWindow)
            return;
        FWindow->setUpdatesEnabled(FWasEnabled);
        if (FWasEnabled)
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    TWindowUpdateLock(const TWindowUpdateLock &) = delete;
    TWindowUpdateLock &operator=(const TWindowUpdateLock &) = delete;

private:
    QPointer<QWidget> FWindow;
    bool FWasEnabled;
};

} // namespace orv
