/*
 * Starts a separate probe program that fails in a chosen way and checks how it ended, what it
 * printed and what it logged. The failure needs its own process, since a fatal signal would
 * otherwise end the test run too.
 */
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct ProbeRun {
    QProcess::ExitStatus status;
    int exitCode;
    QString out;
    QString log;
};

// The log is read before the temporary folder goes away on return. A log that was never written
// gives an empty string.
ProbeRun runProbe(const char *mode)
{
    QTemporaryDir dir;
    const QString log = dir.filePath("exceptns.log");
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    // Leave the fatal signals to the program's own handlers; a dying program leaks by design.
    env.insert("ASAN_OPTIONS", "handle_segv=0:handle_abort=0:detect_leaks=0");
    p.setProcessEnvironment(env);
    p.start(ORV_CRASH_PROBE, {mode, log});
    EXPECT_TRUE(p.waitForFinished(60000));
    QFile f(log);
    f.open(QIODevice::ReadOnly);
    return {p.exitStatus(), p.exitCode(), QString::fromLocal8Bit(p.readAllStandardOutput()),
            QString::fromUtf8(f.readAll())};
}

// Frames listed after "Call stack:" in the one report of the log.
int stackFrames(const QString &log)
{
    const qsizetype at = log.indexOf("Call stack:\n");
    if (at < 0)
        return 0;
    // 12 is the length of "Call stack:" with its line break.
    return int(log.mid(at + 12).split('\n', Qt::SkipEmptyParts).size());
}

} // namespace

TEST(CrashLog, AnExceptionInAnEventHandlerIsLoggedShownAndSurvived)
{
    const ProbeRun r = runProbe("notify");
    EXPECT_EQ(r.status, QProcess::NormalExit);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_TRUE(r.out.contains("box: Error|probe failure in a handler")) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains("survived"));
    EXPECT_TRUE(r.log.contains("Orvane HTML\nException in an event handler: probe failure in a handler"))
        << r.log.toStdString();
    EXPECT_GE(stackFrames(r.log), 3) << r.log.toStdString();
}

TEST(CrashLog, AFatalSignalIsLoggedWithItsCallStack)
{
    const ProbeRun r = runProbe("signal");
    // Logging must not swallow the signal: the process still has to end as crashed.
    EXPECT_EQ(r.status, QProcess::CrashExit);
    EXPECT_TRUE(r.log.contains("probe\nFatal signal 11: SIGSEGV")) << r.log.toStdString();
    EXPECT_GE(stackFrames(r.log), 3) << r.log.toStdString();
}

TEST(CrashLog, AnUncaughtExceptionIsLoggedOnce)
{
    const ProbeRun r = runProbe("terminate");
    EXPECT_EQ(r.status, QProcess::CrashExit);
    EXPECT_TRUE(r.log.contains("Uncaught exception of type std::runtime_error: probe terminate"))
        << r.log.toStdString();
    // An uncaught exception ends in abort, whose signal must not add a second report.
    EXPECT_EQ(r.log.count("===="), 1) << r.log.toStdString();
    EXPECT_GE(stackFrames(r.log), 3) << r.log.toStdString();
}
