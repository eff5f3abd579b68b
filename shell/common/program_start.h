// The program's main block: crash log, application object, main window, event loop.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

namespace orv {

struct TProgramStart {
    // Runs as soon as the application object exists (a hand-over needs its
    // event loop machinery), before any window: a result of 0 or more ends the
    // start at once with that exit code, a negative one goes on.
    std::function<int(const QStringList &params)> SingleInstanceCheck;
    // Creates the main window (owned by the caller of the factory from then on).
    std::function<QWidget *()> CreateMainWindow;
    // Created after the main window.
    std::function<void()> CreateCodeQuickPopup;
    // Empty: beside the program, else in the user's configuration folder.
    QString CrashLogFile;
    // Shows an error that ended the start or an event handler; empty: a message box.
    std::function<void(const QString &message)> ReportError;
};

// Returns the program's exit code. Without a main window there is nothing to run
// and the result is 0.
int ProgramMain(int argc, char **argv, const TProgramStart &start);

extern const char *const kProgramTitle; // "Orvane HTML"

} // namespace orv
