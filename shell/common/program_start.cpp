// The program's main block: crash log, application object, main window, event loop.
#include "shell/common/program_start.h"

#include "platform/crash_log.h"
#include "platform/message_dlg.h"
#include "shell/common/orv_application.h"
#include "shell/common/program_paths.h"

#include <QDir>
#include <QFileInfo>
#include <QWidget>

#include <memory>

namespace orv {

// Runs the program from start to exit code, with the caller's factories and callbacks filling in
// the parts. The crash log comes first, then the application object, the single-instance check,
// the windows and the event loop. Each step can end the start early.
const char *const kProgramTitle = "Orvane HTML";

int ProgramMain(int argc, char **argv, const TProgramStart &start)
{
    QString logFile = start.CrashLogFile;
    if (logFile.isEmpty())
        logFile = CrashLogFileFor(ProgramDir());
    QDir().mkpath(QFileInfo(logFile).absolutePath());
    InstallCrashLog(logFile, QString::fromLatin1(kProgramTitle));

    TOrvApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("orvanehtml"));
    QCoreApplication::setApplicationVersion(QStringLiteral("0.8"));
    // Not the display name: Qt would append it to every caption the program sets.
    SetMessageDlgTitle(QString::fromLatin1(kProgramTitle));
    if (start.ReportError)
        app.SetExceptionReporter(start.ReportError);

    if (start.SingleInstanceCheck) {
        const int rc = start.SingleInstanceCheck(QCoreApplication::arguments().mid(1));
        if (rc >= 0)
            return rc;
    }

    if (!start.CreateMainWindow)
        return 0;
    // Declared after app and so destroyed before it: a widget must not outlive the application
    // object.
    std::unique_ptr<QWidget> mainWindow;
    // notify guards only events being delivered. The factories run outside it, so their exceptions
    // need a catch here.
    try {
        mainWindow.reset(start.CreateMainWindow());
        if (start.CreateCodeQuickPopup)
            start.CreateCodeQuickPopup();
    } catch (...) {
        app.HandleCurrentException(QStringLiteral("Exception while the program started"));
        return 1;
    }
    if (!mainWindow)
        return 0;
    mainWindow->show();
    return app.exec();
}

} // namespace orv
