// An X server of the test's own (Xvfb) with a real window manager (openbox)
// on it, for what only a managed display shows: where a manager frames and
// places windows. The programs the test runs there get Environment().
#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>

namespace orv::testing {

class TVirtualScreen {
public:
    // screen as Xvfb takes it, "1024x768x24".
    explicit TVirtualScreen(const QString &screen) : FScreen(screen) {}
    ~TVirtualScreen()
    {
        for (QProcess *process : {&FManager, &FServer})
            if (process->state() != QProcess::NotRunning) {
                process->terminate();
                if (!process->waitForFinished(5000))
                    process->kill();
            }
    }
    TVirtualScreen(const TVirtualScreen &) = delete;
    TVirtualScreen &operator=(const TVirtualScreen &) = delete;

    // Empty when Xvfb and openbox are installed; else what the test skips for.
    static QString Missing()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty() ||
            QStandardPaths::findExecutable(QStringLiteral("openbox")).isEmpty())
            return QStringLiteral("needs Xvfb and openbox (scripts/debian-packages-dev.txt)");
        return QString();
    }

    // Starts the server on a free display and the manager on it; empty, or what failed.
    QString Start()
    {
        int display = 0;
        for (int n = 170 + int(QCoreApplication::applicationPid() % 60); n < 400; ++n)
            if (!QFileInfo::exists(socket(n)) && !QFileInfo::exists(QStringLiteral("/tmp/.X%1-lock").arg(n))) {
                display = n;
                break;
            }
        if (display == 0)
            return QStringLiteral("no free display");
        FDisplay = QStringLiteral(":%1").arg(display);
        FServer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        FServer.start(QStandardPaths::findExecutable(QStringLiteral("Xvfb")),
                      {FDisplay, QStringLiteral("-screen"), QStringLiteral("0"), FScreen, QStringLiteral("-nolisten"),
                       QStringLiteral("tcp")});
        if (!FServer.waitForStarted(10000))
            return QStringLiteral("Xvfb did not start");
        QDeadlineTimer up(20000);
        while (!QFileInfo::exists(socket(display)) && !up.hasExpired() && FServer.state() == QProcess::Running)
            FServer.waitForFinished(20);
        if (FServer.state() != QProcess::Running)
            return QStringLiteral("the X server ended");
        if (!QFileInfo::exists(socket(display)))
            return QStringLiteral("the X server made no socket");
        FManager.setProcessEnvironment(Environment());
        FManager.setProcessChannelMode(QProcess::MergedChannels);
        FManager.setStandardOutputFile(QProcess::nullDevice());
        FManager.start(QStandardPaths::findExecutable(QStringLiteral("openbox")), {});
        if (!FManager.waitForStarted(10000))
            return QStringLiteral("openbox did not start");
        return QString();
    }

    // The display, the X platform and a home of their own; no shards of the test's run.
    QProcessEnvironment Environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), FDisplay);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("HOME"), FHome.path());
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), FHome.path());
        env.remove(QStringLiteral("GTEST_TOTAL_SHARDS"));
        env.remove(QStringLiteral("GTEST_SHARD_INDEX"));
        // The keyboard library reads past a string's end where strict checks would stop it.
        env.insert(QStringLiteral("ASAN_OPTIONS"),
                   env.value(QStringLiteral("ASAN_OPTIONS")) + QStringLiteral(":strict_string_checks=0"));
        return env;
    }

private:
    static QString socket(int display) { return QStringLiteral("/tmp/.X11-unix/X%1").arg(display); }

    QString FScreen, FDisplay;
    QTemporaryDir FHome;
    QProcess FServer, FManager;
};

// Runs the tests of this program that the filter names again, in a process of its
// own on a virtual screen of the given size with a window manager, with the
// variable flag set so that they run there; each must pass and none skip.
inline void RunOnAScreenOfItsOwn(const QString &size, const char *flag, const QString &filter)
{
    if (const QString missing = TVirtualScreen::Missing(); !missing.isEmpty())
        GTEST_SKIP() << missing.toStdString();
    TVirtualScreen screen(size);
    const QString failed = screen.Start();
    ASSERT_TRUE(failed.isEmpty()) << failed.toStdString();
    QProcessEnvironment env = screen.Environment();
    env.insert(QString::fromLatin1(flag), QStringLiteral("1"));
    QProcess run;
    run.setProcessEnvironment(env);
    run.setProcessChannelMode(QProcess::MergedChannels);
    run.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + filter});
    ASSERT_TRUE(run.waitForStarted(10000));
    const bool ended = run.waitForFinished(500000);
    const QString output = QString::fromLocal8Bit(run.readAll());
    if (!ended)
        run.kill();
    ASSERT_TRUE(ended) << output.toStdString();
    EXPECT_EQ(run.exitStatus(), QProcess::NormalExit) << output.toStdString();
    EXPECT_EQ(run.exitCode(), 0) << output.toStdString();
    EXPECT_FALSE(output.contains(QStringLiteral("[  SKIPPED ]"))) << output.toStdString();
}

} // namespace orv::testing
