// The crash log: reports of fatal signals, uncaught exceptions and exceptions
// caught at the event-loop edge, each with the call stack, appended to one file.
#pragma once

#include <QString>

namespace orv {

// Installs the signal handlers (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT) and the
// terminate handler, which write a report to logFile and end the program.
// Call once, early; programTitle heads every report.
void InstallCrashLog(const QString &logFile, const QString &programTitle);

// The file given to InstallCrashLog, or empty before it.
QString CrashLogFile();

// Appends a report with the caller's call stack. Not for signal handlers.
void WriteCrashReport(const QString &what);

} // namespace orv
