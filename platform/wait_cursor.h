// The hourglass while a scope runs, restored on every way out. Needs only QtGui.
#pragma once

#include <QCursor>
#include <QGuiApplication>

namespace orv {

class TWaitCursor {
public:
    TWaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TWaitCursor() { QGuiApplication::restoreOverrideCursor(); }
    TWaitCursor(const TWaitCursor &) = delete;
    TWaitCursor &operator=(const TWaitCursor &) = delete;
};

} // namespace orv
