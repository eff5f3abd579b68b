#include "tools/sitecheck/check_window.h"

#include <QDialog>
#include <QGuiApplication>
#include <QScreen>

namespace orv {

int ExecCheckWindow(QDialog &window)
{
    window.setWindowOpacity(0);
    window.move(-3000, window.y());
    return window.exec();
}

void CenterValidateForm(QWidget &window)
{
    const QScreen *screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
    if (screen) {
        const QRect area = screen->geometry();
        window.move(area.x() + (area.width() - window.width()) / 2, area.y() + (area.height() - window.height()) / 2);
    }
    window.setWindowOpacity(1);
    window.repaint();
}

} // namespace orv
