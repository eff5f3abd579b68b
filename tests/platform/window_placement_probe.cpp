// Opens and closes windows under the X server and window manager of $DISPLAY,
// each opening where the last one closed: first placed by its frame, as the
// find window does, then through a stored placement, as the other tool windows
// do. Prints each opening; exits 0 when every frame came where it was put, 1
// when one did not, 3 when no window manager framed the first window.
#include "platform/ini_file.h"
#include "platform/window_placement.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <cstdio>
#include <functional>
#include <memory>

using namespace orv;

namespace {

bool waitFor(const std::function<bool()> &condition, int ms)
{
    QDeadlineTimer deadline(ms);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

bool framed(const QWidget &window)
{
    return window.isVisible() && window.frameGeometry() != window.geometry();
}

// A dialog of some height, so that its layout sizes it at the show.
void fill(QDialog &dialog)
{
    auto *layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLineEdit);
    layout->addWidget(new QLineEdit);
    layout->addWidget(new QPushButton(QStringLiteral("OK")));
}

// Shown, it must have its frame at want; true when it has.
bool came(QDialog &dialog, QPoint want, const char *route, int round)
{
    dialog.show();
    const bool there = waitFor([&] { return framed(dialog) && dialog.frameGeometry().topLeft() == want; }, 5000);
    std::printf("%s %d: asked %d,%d, frame %d,%d, client %d,%d\n", route, round, want.x(), want.y(),
                dialog.frameGeometry().x(), dialog.frameGeometry().y(), dialog.geometry().x(), dialog.geometry().y());
    std::fflush(stdout);
    return there;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    // A window mapped before the manager is up may stay unframed: a new one is
    // shown until one is framed.
    std::unique_ptr<QWidget> owner;
    QDeadlineTimer managed(30000);
    while (!owner || !framed(*owner)) {
        if (managed.hasExpired()) {
            std::printf("no window manager framed the window\n");
            std::fflush(stdout);
            return 3;
        }
        owner = std::make_unique<QWidget>();
        owner->resize(500, 300);
        owner->move(40, 40);
        owner->show();
        waitFor([&] { return framed(*owner); }, 2000);
    }

    QPoint at(200, 150);
    for (int round = 0; round < 4; ++round) {
        QDialog dialog(owner.get());
        fill(dialog);
        MoveFrameTo(dialog, at);
        if (!came(dialog, at, "frame", round))
            return 1;
        at = dialog.pos(); // what a close writes
        dialog.close();
    }

    QTemporaryDir dir;
    TIniFile ini(dir.filePath(QStringLiteral("placement.ini")));
    QPoint stored;
    for (int round = 0; round < 4; ++round) {
        QDialog dialog(owner.get());
        fill(dialog);
        RestoreWindowPlacement(ini, dialog, QStringLiteral("tool"), QString(), QSize(320, 200), owner.get());
        if (round == 0) {
            // Nothing stored yet: placed by the default, read back once framed.
            dialog.show();
            if (!waitFor([&] { return framed(dialog); }, 5000))
                return 1;
            stored = dialog.frameGeometry().topLeft();
        } else if (!came(dialog, stored, "stored", round)) {
            return 1;
        }
        SaveWindowPlacement(ini, dialog, QStringLiteral("tool"), QString());
        dialog.close();
    }
    return 0;
}
