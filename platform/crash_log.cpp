// The crash log: reports of fatal signals and exceptions with their call stacks.
#include "platform/crash_log.h"

#include <QDateTime>
#include <QFile>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <cxxabi.h>
#include <exception>
#include <execinfo.h>
#include <fcntl.h>
#include <typeinfo>
#include <unistd.h>

namespace orv {

namespace {

// The deepest call stack a report shows; outer frames beyond it are left out.
constexpr int kMaxFrames = 64;
constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

// Fixed buffers, filled at install time, so the signal handler needs no allocation.
char gLogPath[4096];
char gTitle[256];
// The path as a QString for the reports made outside a signal handler; the handler itself uses
// only gLogPath.
QString gLogFile;
volatile sig_atomic_t gInHandler = 0;
// Room to run the handler on when the stack itself overflowed.
alignas(16) char gAltStack[64 * 1024];

// A write may take only part of the bytes, so the rest is offered again; an error ends the output
// quietly, as there is nowhere left to report it.
void putAll(int fd, const char *s, size_t n)
{
    while (n > 0) {
        const ssize_t w = ::write(fd, s, n);
        if (w <= 0)
            return;
        s += w;
        n -= size_t(w);
    }
}

void putText(int fd, const char *s) { putAll(fd, s, std::strlen(s)); }

// Digits are filled in from the end of the buffer, with zeros in front up to width: 5 with width 2
// gives "05". The loop runs at least once, so 0 gives "0". The 24 bytes hold the 20 digits of the
// largest 64-bit value.
void putNumber(int fd, unsigned long long v, int width = 0)
{
    char buf[24];
    int i = sizeof buf;
    do {
        buf[--i] = char('0' + v % 10);
        v /= 10;
        --width;
    } while (v != 0 || width > 0);
    putAll(fd, buf + i, sizeof buf - size_t(i));
}

// Sixteen digits and the "0x" take 18 of the 20 bytes at most.
void putHex(int fd, unsigned long long v)
{
    char buf[20];
    int i = sizeof buf;
    do {
        buf[--i] = "0123456789abcdef"[v & 15];
        v >>= 4;
    } while (v != 0);
    buf[--i] = 'x';
    buf[--i] = '0';
    putAll(fd, buf + i, sizeof buf - size_t(i));
}

// "YYYY-MM-DD hh:mm:ss UTC" from the clock, without library calls that may allocate.
void putUtcTime(int fd)
{
    const long long t = (long long)::time(nullptr);
    long long days = t / 86400, secs = t % 86400;
    // Civil date from days since 1970-01-01.
    days += 719468;
    // Years are counted from 1 March here, so a leap day falls at the end of its year, and 146097
    // days make one 400-year era. For 1970-01-01 days is 719468, which gives era 4, doe 135080,
    // yoe 369, y 1969 and doy 306.
    const long long era = days / 146097;
    const long long doe = days - era * 146097;
    const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    long long y = yoe + era * 400;
    const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // mp counts months from March as 0. With doy 306 it is 10, so d is 1 and m is 1.
    const long long mp = (5 * doy + 2) / 153;
    const long long d = doy - (153 * mp + 2) / 5 + 1;
    const long long m = mp < 10 ? mp + 3 : mp - 9;
    // January and February belong to the March-based year before, so 1969 becomes 1970 in the
    // example.
    if (m <= 2)
        ++y;
    putNumber(fd, (unsigned long long)y, 4);
    putText(fd, "-");
    putNumber(fd, (unsigned long long)m, 2);
    putText(fd, "-");
    putNumber(fd, (unsigned long long)d, 2);
    putText(fd, " ");
    putNumber(fd, (unsigned long long)(secs / 3600), 2);
    putText(fd, ":");
    putNumber(fd, (unsigned long long)(secs / 60 % 60), 2);
    putText(fd, ":");
    putNumber(fd, (unsigned long long)(secs % 60), 2);
    putText(fd, " UTC");
}

const char *signalName(int sig)
{
    switch (sig) {
    case SIGSEGV: return "SIGSEGV (invalid memory access)";
    case SIGBUS: return "SIGBUS (bus error)";
    case SIGFPE: return "SIGFPE (arithmetic error)";
    case SIGILL: return "SIGILL (illegal instruction)";
    case SIGABRT: return "SIGABRT (abort)";
    default: return "signal";
    }
}

// Runs in signal context, so it writes through the put functions and fixed buffers, not through
// Qt. The signal raised at the end stays blocked until the handler returns, and then takes its
// default action.
void onFatalSignal(int sig, siginfo_t *info, void *)
{
    if (!gInHandler) {
        // Another fatal signal raised while the report is being written finds this set, skips the
        // report and goes straight to ending the program.
        gInHandler = 1;
        const int fd = ::open(gLogPath, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        // The report goes to the log and to standard error; if the log can't be opened, standard
        // error still gets it.
        for (int out : {fd, int(STDERR_FILENO)}) {
            if (out < 0)
                continue;
            putText(out, "\n==== ");
            putUtcTime(out);
            putText(out, "  ");
            putText(out, gTitle);
            putText(out, "\nFatal signal ");
            putNumber(out, (unsigned long long)sig);
            putText(out, ": ");
            putText(out, signalName(sig));
            // For these two signals si_addr holds the memory address that faulted, which an abort
            // does not have.
            if (info && (sig == SIGSEGV || sig == SIGBUS)) {
                putText(out, " at address ");
                putHex(out, (unsigned long long)(uintptr_t)info->si_addr);
            }
            putText(out, "\nCall stack:\n");
            void *frames[kMaxFrames];
            const int n = ::backtrace(frames, kMaxFrames);
            ::backtrace_symbols_fd(frames, n, out);
        }
        if (fd >= 0)
            ::close(fd);
    }
    // The handler was reset on entry: raising again ends the program the default way.
    ::raise(sig);
}

QString demangledFrame(const char *symbol)
{
    // "module(mangled+0x1f) [0x...]": demangle the name part where there is one.
    const char *open = std::strchr(symbol, '(');
    // A frame without a symbol name, as in "module(+0x1f)", has the plus right after the bracket
    // and is shown unchanged.
    const char *plus = open ? std::strchr(open, '+') : nullptr;
    if (!open || !plus || plus == open + 1)
        return QString::fromLocal8Bit(symbol);
    // The demangler needs a null-ended string, so the name is copied out of the frame text.
    const std::string mangled(open + 1, plus);
    int status = 0;
    char *name = abi::__cxa_demangle(mangled.c_str(), nullptr, nullptr, &status);
    if (status != 0 || !name)
        return QString::fromLocal8Bit(symbol);
    const QString s = QString::fromLocal8Bit(symbol, open + 1 - symbol) + QString::fromLocal8Bit(name)
                      + QString::fromLocal8Bit(plus);
    std::free(name);
    return s;
}

// Leaves out the innermost skip frames, which belong to the reporting code, and numbers the rest
// from 0. If the symbols can't be had, the stack is empty.
QString callStack(int skip)
{
    void *frames[kMaxFrames];
    const int n = ::backtrace(frames, kMaxFrames);
    char **symbols = ::backtrace_symbols(frames, n);
    QString s;
    for (int i = skip; symbols && i < n; ++i)
        s += QStringLiteral("  #%1 ").arg(i - skip) + demangledFrame(symbols[i]) + QLatin1Char('\n');
    // backtrace_symbols returns one block holding the array and its strings, so one free releases
    // them all.
    std::free(symbols);
    return s;
}

// Allocates and uses Qt, so it must not be called from the signal handler.
void appendReport(const QString &what, int skip)
{
    const QString report = QStringLiteral("\n==== ")
                           + QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")) + QStringLiteral(" UTC") + QStringLiteral("  ")
                           + QString::fromUtf8(gTitle) + QLatin1Char('\n') + what
                           + QStringLiteral("\nCall stack:\n") + callStack(skip);
    QFile f(gLogFile);
    if (f.open(QIODevice::WriteOnly | QIODevice::Append))
        f.write(report.toUtf8());
    fputs(report.toLocal8Bit().constData(), stderr);
}

[[noreturn]] void onTerminate()
{
    QString what = QStringLiteral("Uncaught exception");
    if (std::exception_ptr e = std::current_exception()) {
        const std::type_info *type = abi::__cxa_current_exception_type();
        if (type) {
            int status = 0;
            char *name = abi::__cxa_demangle(type->name(), nullptr, nullptr, &status);
            // When demangling fails, the raw type name is shown instead.
            what += QStringLiteral(" of type ") + QString::fromLocal8Bit(status == 0 && name ? name : type->name());
            std::free(name);
        }
        // Rethrowing is how the message is reached through the exception pointer. An exception not
        // derived from std::exception ends in the empty catch and is reported by its type alone.
        try {
            std::rethrow_exception(e);
        } catch (const std::exception &ex) {
            what += QStringLiteral(": ") + QString::fromUtf8(ex.what());
        } catch (...) {
        }
    } else {
        // std::terminate can also be called with no exception in flight, for instance when a
        // joinable std::thread is destroyed.
        what = QStringLiteral("Program terminated without an exception");
    }
    appendReport(what, 2);
    // Already reported: the abort below must not write a second report.
    std::signal(SIGABRT, SIG_DFL);
    std::abort();
}

} // namespace

void InstallCrashLog(const QString &logFile, const QString &programTitle)
{
    gLogFile = logFile;
    const QByteArray path = QFile::encodeName(logFile);
    // Copying one byte less than the size leaves the last zero of the static buffer in place, so
    // the path always ends in a null; the title is handled the same way.
    std::strncpy(gLogPath, path.constData(), sizeof gLogPath - 1);
    const QByteArray title = programTitle.toUtf8();
    std::strncpy(gTitle, title.constData(), sizeof gTitle - 1);

    // The first backtrace loads the unwinder; done here, not in a signal handler.
    void *frames[2];
    ::backtrace(frames, 2);

    // The alternate stack applies to the thread that makes this call.
    stack_t ss{};
    ss.ss_sp = gAltStack;
    ss.ss_size = sizeof gAltStack;
    ::sigaltstack(&ss, nullptr);

    struct sigaction sa{};
    sa.sa_sigaction = onFatalSignal;
    // SA_ONSTACK makes the handler use the alternate stack, and SA_RESETHAND restores the default
    // action on entry, which the raise at the handler's end relies on; without it the signal would
    // come back to the handler again and again.
    sa.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESETHAND;
    sigemptyset(&sa.sa_mask);
    for (int sig : kFatalSignals)
        ::sigaction(sig, &sa, nullptr);

    std::set_terminate(onTerminate);
}

QString CrashLogFile() { return gLogFile; }

void WriteCrashReport(const QString &what)
{
    appendReport(what, 2);
}

} // namespace orv
