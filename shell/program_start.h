// The program's main block: crash log, application object, main window, event loop.
#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace orv {

struct TProgramStart {
    // Runs before anything else; false ends the start at once (another instance took over).
    std::function<bool(int argc, char **argv)> SingleInstanceCheck;
    // Creates the main window (owned by the caller of the factory from then on).
    std::function<QWidget *()> CreateMainWindow;
    // Created after the main window.
    std::function<void()> CreateCodeQuickPopup;
    // Empty: beside the program, else in the user's configuration folder.
    QString CrashLogFile;
};

// Returns the program's exit code. Without a main window there is nothing to run
// and the result is 0.
int ProgramMain(int argc, char **argv, const TProgramStart &start);

extern const char *const kProgramTitle; // "Orvane HTML"

} // namespace orv
