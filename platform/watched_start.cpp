// A watched start: a go-between child starts the program, waits for its first
// moments and writes one record of how they went; the program itself is left
// to the system when it runs on, so closing this one never ends it.
#include "platform/watched_start.h"

#include "platform/argument_vector.h"

#include <QDir>
#include <QFile>
#include <QObject>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace orv {

namespace {

enum TRecordKind : int { rkRunning, rkExited, rkSignalled, rkNotStarted, rkLateExited };

struct TRecord {
    int Kind = rkRunning;
    int Value = 0;
};

// Bytes of output read for the first line.
constexpr qint64 OutputPeek = 4096;

// Only async-signal-safe calls from here to the exec: the parent has threads.
[[noreturn]] void runGoBetween(const char *program, char *const *argv, int input, int output, int report,
                               int watchMs, unsigned lateCodes)
{
    struct sigaction dflt {};
    dflt.sa_handler = SIG_DFL;
    ::sigaction(SIGCHLD, &dflt, nullptr);
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGPIPE, &ignore, nullptr);
    sigset_t none;
    ::sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    ::setsid();

    int execFailed[2];
    if (::pipe2(execFailed, O_CLOEXEC) != 0) {
        const TRecord record{rkNotStarted, errno};
        (void)!::write(report, &record, sizeof record);
        ::_exit(0);
    }
    const pid_t child = ::fork();
    if (child == 0) {
        ::sigaction(SIGPIPE, &dflt, nullptr);
        ::dup2(input, 0);
        ::dup2(output, 1);
        ::dup2(output, 2);
        ::execv(program, argv);
        const int error = errno;
        (void)!::write(execFailed[1], &error, sizeof error);
        ::_exit(127);
    }
    ::close(execFailed[1]);
    TRecord record;
    if (child < 0) {
        record = {rkNotStarted, errno};
    } else {
        int error = 0;
        ssize_t got;
        do
            got = ::read(execFailed[0], &error, sizeof error);
        while (got < 0 && errno == EINTR);
        if (got == sizeof error) {
            ::waitpid(child, nullptr, 0);
            record = {rkNotStarted, error};
        } else {
            const timespec step{0, 20 * 1000 * 1000};
            for (int waited = 0;; waited += 20) {
                int status = 0;
                if (::waitpid(child, &status, WNOHANG) == child) {
                    record = WIFSIGNALED(status) ? TRecord{rkSignalled, WTERMSIG(status)}
                                                 : TRecord{rkExited, WEXITSTATUS(status)};
                    break;
                }
                if (waited >= watchMs) {
                    record = {rkRunning, 0};
                    // Past the watch only the late codes count; the wait for them is ours, not the caller's.
                    if (lateCodes != 0) {
                        int late = 0;
                        pid_t ended;
                        do
                            ended = ::waitpid(child, &late, 0);
                        while (ended < 0 && errno == EINTR);
                        if (ended == child && WIFEXITED(late) && WEXITSTATUS(late) < 32
                            && (lateCodes & (1u << WEXITSTATUS(late))))
                            record = {rkLateExited, WEXITSTATUS(late)};
                    }
                    break;
                }
                ::nanosleep(&step, nullptr);
            }
        }
    }
    (void)!::write(report, &record, sizeof record);
    ::_exit(0);
}

// Holds the go-between's ends until its record comes, then reports.
class TStartWatch : public QObject {
public:
    TStartWatch(QObject *context, pid_t goBetween, int report, int output, const QString &program,
                std::function<void(const TStartFailure &)> onFailure)
        : QObject(context), FGoBetween(goBetween), FReport(report), FOutput(output), FProgram(program),
          FOnFailure(std::move(onFailure)), FNotifier(report, QSocketNotifier::Read, this)
    {
        connect(&FNotifier, &QSocketNotifier::activated, this, [this] { readRecord(); });
    }
    ~TStartWatch() override
    {
        FNotifier.setEnabled(false);
        ::close(FReport);
        ::close(FOutput);
        // The go-between ends at its record; one not done yet is reaped by nobody
        // but leaves with this program.
        if (FGoBetween > 0)
            ::waitpid(FGoBetween, nullptr, WNOHANG);
    }

private:
    void readRecord()
    {
        TRecord record;
        ssize_t got;
        do
            got = ::read(FReport, &record, sizeof record);
        while (got < 0 && errno == EINTR);
        if (got < 0 && errno == EAGAIN)
            return;
        FNotifier.setEnabled(false);
        ::waitpid(FGoBetween, nullptr, 0);
        FGoBetween = 0;
        TStartFailure failure;
        failure.Program = FProgram;
        bool failed = true;
        if (got != sizeof record) {
            failure.Error = QStringLiteral("no report of the start");
        } else if (record.Kind == rkNotStarted) {
            failure.Error = QString::fromLocal8Bit(std::strerror(record.Value));
        } else if (record.Kind == rkRunning || (record.Kind == rkExited && record.Value == 0)) {
            failed = false;
        } else {
            failure.Started = true;
            failure.ExitCode = record.Value;
            failure.Signalled = record.Kind == rkSignalled;
            failure.Late = record.Kind == rkLateExited;
            failure.FirstLine = firstLine();
        }
        if (failed && FOnFailure)
            FOnFailure(failure);
        deleteLater();
    }
    QString firstLine() const
    {
        QByteArray bytes(OutputPeek, Qt::Uninitialized);
        const ssize_t got = ::pread(FOutput, bytes.data(), size_t(bytes.size()), 0);
        bytes.truncate(got > 0 ? got : 0);
        const qsizetype end = bytes.indexOf('\n');
        if (end >= 0)
            bytes.truncate(end);
        if (bytes.endsWith('\r'))
            bytes.chop(1);
        QString line = QString::fromLocal8Bit(bytes);
        for (QChar &c : line)
            if (c.unicode() < 0x20 || c.unicode() == 0x7f)
                c = u' ';
        return line.trimmed();
    }

    pid_t FGoBetween;
    int FReport;
    int FOutput;
    QString FProgram;
    std::function<void(const TStartFailure &)> FOnFailure;
    QSocketNotifier FNotifier;
};

} // namespace

bool StartWatched(const QString &program, const QStringList &args, int watchMs, QObject *context,
                  std::function<void(const TStartFailure &)> onFailure, const QList<int> &lateCodes)
{
    unsigned late = 0;
    for (const int code : lateCodes)
        if (code > 0 && code < 32)
            late |= 1u << code;
    // execv searches nothing: a bare name would be looked for in the working folder.
    if (!QDir::isAbsolutePath(program))
        return false;
    // Everything the children need is made before the fork: they may not allocate.
    const TArgumentVector argv(program, args);

    // The output goes to a file nobody else can open: no pipe can break behind
    // a program that runs on, and the file goes with the last descriptor.
    QByteArray pattern = QFile::encodeName(QDir::tempPath() + QStringLiteral("/orv-start-XXXXXX"));
    const int output = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (output < 0)
        return false;
    ::unlink(pattern.constData());
    const int input = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    int report[2];
    if (input < 0 || ::pipe2(report, O_CLOEXEC) != 0) {
        ::close(output);
        if (input >= 0)
            ::close(input);
        return false;
    }
    const pid_t goBetween = ::fork();
    if (goBetween == 0)
        runGoBetween(argv.Program(), argv.Argv(), input, output, report[1], watchMs, late);
    ::close(input);
    ::close(report[1]);
    if (goBetween < 0) {
        ::close(report[0]);
        ::close(output);
        return false;
    }
    ::fcntl(report[0], F_SETFL, ::fcntl(report[0], F_GETFL) | O_NONBLOCK);
    new TStartWatch(context, goBetween, report[0], output, program, std::move(onFailure));
    return true;
}

} // namespace orv
