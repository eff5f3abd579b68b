// A small program the crash-log tests start. Its first argument names how it
// fails, its second the crash log to write.
#include "platform/crash_log.h"
#include "shell/common/program_start.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace {

// Throws out of its event handler on a user event and passes other events to QWidget, so it can be
// shown and closed like a plain window.
class ThrowingWidget : public QWidget {
protected:
    bool event(QEvent *e) override
    {
        if (e->type() == QEvent::User)
            throw std::runtime_error("probe failure in a handler");
        return QWidget::event(e);
    }
};

} // namespace

int main(int argc, char **argv)
{
    if (argc < 3)
        return 2;
    const QString log = QString::fromLocal8Bit(argv[2]);
    if (std::strcmp(argv[1], "notify") == 0) {
        orv::TProgramStart start;
        start.CrashLogFile = log;
        start.CreateMainWindow = [] {
            auto *w = new ThrowingWidget;
            // The event is posted from a zero timer, so the throw happens once the event loop runs
            // and not inside CreateMainWindow.
            QTimer::singleShot(0, w, [w] { QCoreApplication::postEvent(w, new QEvent(QEvent::User)); });
            // Answers the error box, then ends the program.
            auto *answer = new QTimer(w);
            // Fires every 10 ms and returns at once until a modal message box is up.
            QObject::connect(answer, &QTimer::timeout, [] {
                auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
                if (!box)
                    return;
                std::printf("box: %s|%s\n", qPrintable(box->windowTitle()), qPrintable(box->text()));
                std::fflush(stdout);
                box->defaultButton()->click();
                // Queued rather than called, so that the box can finish its click before the loop
                // ends.
                QTimer::singleShot(0, qApp, &QCoreApplication::quit);
            });
            answer->start(10);
            return w;
        };
        const int rc = orv::ProgramMain(argc, argv, start);
        std::printf("survived\n");
        return rc;
    }
    orv::InstallCrashLog(log, QStringLiteral("probe"));
    if (std::strcmp(argv[1], "signal") == 0)
        std::raise(SIGSEGV);
    // Nothing here catches this, so it leaves main and ends in std::terminate.
    if (std::strcmp(argv[1], "terminate") == 0)
        throw std::runtime_error("probe terminate");
    // Reached with an unknown first argument, when nothing has failed.
    return 3;
}
