// Starts a program that outlives this one (a browser) and watches its first
// moments, so that one that cannot start or gives up at once is reported
// instead of failing in silence.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class QObject;

namespace orv {

struct TStartFailure {
    QString Program;
    bool Started = false; // false: it never ran; Error says why
    QString Error;        // the system's reason for a start that failed
    int ExitCode = 0;     // its exit code, or the number of the signal that ended it
    bool Signalled = false;
    QString FirstLine;    // the first line it wrote (standard output and error together)
    bool Late = false;    // it ended after the watch, with one of the late codes
};

// Starts program with args as they stand (no shell), in a session of its own,
// with standard input from /dev/null and its output kept for the report. When
// it cannot start, or ends within watchMs with a code other than 0 or by a
// signal, onFailure runs once from the event loop, unless context went first.
// A program still running after watchMs, or ending with 0, is left alone;
// but one that ends later with one of lateCodes (exit codes 1 to 31, a
// program's own "I failed" answers) is reported then, whenever that is, with
// Late set: its watch goes on in the go-between, never in this program's loop.
// program is an absolute path (found on PATH by the caller). False when it is
// not, or when not even the attempt could be made (no process, no pipe).
bool StartWatched(const QString &program, const QStringList &args, int watchMs, QObject *context,
                  std::function<void(const TStartFailure &)> onFailure, const QList<int> &lateCodes = {});

} // namespace orv
