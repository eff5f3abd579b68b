// Starting the program on settings files that cannot serve: each start either
// ends with a message naming the cause, or starts with the old file kept
// aside; never a crash or a hang, and the single-copy lock is always released.
#include "../test_files.h"
#include "platform/single_instance.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Serves as both the user id and the group id, for setpriv and for the ownership of the test
// folders.
constexpr uid_t kOtherUser = 65534;

// What one run of the probe left behind. An exitCode of -1 stands for a crash or a kill and
// matches no exit code the cases expect.
struct StartResult {
    bool finished = false;
    int exitCode = -1;
    QByteArray out, err;
};

// Runs the probe without a display and waits for its end. For another user it goes through
// setpriv, which replaces itself with the probe, so the exit code and the output are the probe's
// own.
StartResult start(const QString &programDir, const QString &runtimeDir, bool asOtherUser)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    if (asOtherUser) {
        // The leak checker cannot stop the threads of a process that changed users.
        env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
        // The inherited HOME belongs to the user running the tests; the program folder is handed
        // to the other user before the start.
        env.insert(QStringLiteral("HOME"), programDir);
        p.setProcessEnvironment(env);
        p.start(QStringLiteral("setpriv"),
                {QStringLiteral("--reuid=%1").arg(kOtherUser), QStringLiteral("--regid=%1").arg(kOtherUser),
                 QStringLiteral("--clear-groups"), QStringLiteral(ORV_STARTUP_PROBE), programDir, runtimeDir});
    } else {
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(ORV_STARTUP_PROBE), {programDir, runtimeDir});
    }
    StartResult r;
    // QProcess keeps reading both output channels while it waits, so a program that writes much
    // does not block on a full pipe.
    r.finished = p.waitForFinished(60000);
    if (!r.finished) {
        p.kill();
        p.waitForFinished(5000);
    }
    // exitCode() means something only after a normal exit.
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}

// Returns void because ASSERT_EQ leaves the function without a value; a failure ends this
// function, not the calling test.
void chownTree(const QString &dir, uid_t uid)
{
    // The iterator lists only what is inside the folder, so the folder itself is changed first.
    ASSERT_EQ(::chown(QFile::encodeName(dir).constData(), uid, uid), 0);
    // Hidden brings in dot files, and System brings in FIFOs and broken links.
    QDirIterator it(dir, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    // lchown changes a link itself, not the file it points to.
    while (it.hasNext())
        ASSERT_EQ(::lchown(QFile::encodeName(it.next()).constData(), uid, uid), 0);
}

// The other user must reach the probe, its libraries and the shipped data.
bool otherUserCanRun()
{
    // Only root can switch to another user.
    if (::geteuid() != 0 || !QFileInfo::exists(QStringLiteral("/usr/bin/setpriv")))
        return false;
    QProcess p;
    // Run as the other user, "test -x" also fails when a folder on the way to the probe is closed
    // to that user.
    p.start(QStringLiteral("setpriv"), {QStringLiteral("--reuid=%1").arg(kOtherUser),
                                        QStringLiteral("--regid=%1").arg(kOtherUser), QStringLiteral("--clear-groups"),
                                        QStringLiteral("test"), QStringLiteral("-x"), QStringLiteral(ORV_STARTUP_PROBE)});
    return p.waitForFinished(10000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

TEST(StartUp, SettingsFilesThatCannotServe)
{
    enum Kind { Directory, Fifo, Binary, Truncated, Unreadable, Oversize, OversizeCommands };
    struct Case {
        const char *name;
        Kind kind;
        int exitCode;
        const char *stderrHas; // with the settings file's name after it
        const char *file = "ORVHTML.ini";
    };
    // Exit code 0 goes with a notice and a window, 1 with an error and no window. The prefixes
    // "error: " and "notice: " are those the probe puts before the messages.
    const Case cases[] = {
        {"a directory", Directory, 1, "error: Unable to write to "},
        {"a FIFO", Fifo, 1, "error: Unable to write to "},
        {"binary", Binary, 0, "notice: The settings file "},
        {"truncated", Truncated, 0, "notice: The settings file "},
        {"mode 000, read by another user", Unreadable, 1, "error: Unable to read "},
        // Set aside at once rather than read into memory.
        {"3 GB", Oversize, 0, "notice: The settings file "},
        // The command file cannot be set aside: the start ends with its name, the file kept.
        {"3 GB of commands", OversizeCommands, 1, "error: Unable to read ", "function.dat"},
    };
    // As 37 is odd, the 1024 bytes run through all 256 values four times, starting 11, 48, 85, so
    // NUL bytes and bytes that are no valid UTF-8 are among them.
    QByteArray binary;
    for (int i = 0; i < 1024; ++i)
        binary.append(char((i * 37 + 11) & 0xFF));
    // Breaks off inside the second entry, without a line end, although num=2 announces two.
    const QByteArray truncated = "[Filters]\r\nnum=2\r\n1=*.htm;*.html;\r\n2=*.j";

    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const bool other = c.kind == Unreadable;
        if (other && !otherUserCanRun()) {
            // Goes on with the next case; GTEST_SKIP would end the whole test and drop the cases
            // after this one.
            std::printf("skipped \"%s\": no second user to be had\n", c.name);
            continue;
        }
        // Fresh folders for each case, removed when the loop body ends, so no case sees the files
        // of another.
        QTemporaryDir programDir, runtimeDir;
        const QString settings = programDir.path() + QStringLiteral("/configs/config1/settings");
        ASSERT_TRUE(QDir().mkpath(settings));
        const QString ini = settings + u'/' + QLatin1String(c.file);
        switch (c.kind) {
        case Directory: ASSERT_TRUE(QDir().mkpath(ini)); break;
        case Fifo: ASSERT_EQ(::mkfifo(QFile::encodeName(ini).constData(), 0600), 0); break;
        case Binary: WriteFile(ini, binary); break;
        case Truncated: WriteFile(ini, truncated); break;
        case Unreadable: WriteFile(ini, "[General]\r\nfirstversion=0.8\r\n"); break;
        case Oversize:
        case OversizeCommands:
            WriteFile(ini, truncated);
            // Growing a file this way leaves a hole where the file system supports it, so the
            // 3221225472 bytes take hardly any disk space. The cast comes before the shift because
            // the value does not fit in an int.
            ASSERT_TRUE(QFile::resize(ini, qint64(3) << 30));
            break;
        }
        if (other) {
            chownTree(programDir.path(), kOtherUser);
            chownTree(runtimeDir.path(), kOtherUser);
            // Mode 0 shuts out the owner too, but not root, which is why this case needs the
            // second user.
            ASSERT_EQ(::chmod(QFile::encodeName(ini).constData(), 0), 0);
        }

        const StartResult r = start(programDir.path(), runtimeDir.path(), other);
        ASSERT_TRUE(r.finished) << "the start hangs";
        EXPECT_EQ(r.exitCode, c.exitCode) << r.err.toStdString();
        const QByteArray expected = QByteArray(c.stderrHas) + ini.toUtf8();
        // Exactly one: the cause must be named with the full path and not be repeated.
        EXPECT_EQ(r.err.count(expected), 1) << r.err.toStdString();
        EXPECT_FALSE(r.err.contains("Sanitizer")) << r.err.toStdString();
        EXPECT_FALSE(r.err.contains("runtime error")) << r.err.toStdString();
        EXPECT_EQ(r.out.contains("shown"), c.exitCode == 0);

        // The lock went with the program.
        {
            // The TSingleInstance here only supplies the lock's file name. tryLock(0) does not
            // wait, so a lock still held fails at once. The block gives the lock back before the
            // second start below, which would otherwise not count as the first copy.
            QLockFile lock(orv::TSingleInstance(runtimeDir.path()).LockFileName());
            EXPECT_TRUE(lock.tryLock(0));
        }

        if (c.kind == Binary || c.kind == Truncated) {
            // The file set aside must equal the old one byte for byte, while a new settings file
            // has taken its place.
            EXPECT_EQ(ReadFile(ini + QStringLiteral(".bad")), c.kind == Binary ? binary : truncated);
            EXPECT_TRUE(ReadFile(ini).contains("firstversion=0.8"));
            // The second start finds sound settings and says nothing.
            const StartResult again = start(programDir.path(), runtimeDir.path(), false);
            EXPECT_EQ(again.exitCode, 0);
            EXPECT_FALSE(again.err.contains("was damaged")) << again.err.toStdString();
        }
        if (c.kind == OversizeCommands) {
            EXPECT_EQ(QFileInfo(ini).size(), qint64(3) << 30);
        }
        if (c.kind == Oversize) {
            // The size alone is compared, which avoids reading 3 GB into memory.
            EXPECT_EQ(QFileInfo(ini + QStringLiteral(".bad")).size(), qint64(3) << 30);
            EXPECT_TRUE(ReadFile(ini).contains("firstversion=0.8"));
        }
        if (c.kind == Fifo) {
            struct stat st;
            // lstat does not open the file; opening a FIFO for reading would block until a writer
            // came.
            ASSERT_EQ(::lstat(QFile::encodeName(ini).constData(), &st), 0);
            EXPECT_TRUE(S_ISFIFO(st.st_mode));
        }
        if (other)
            chownTree(programDir.path(), 0);
    }
}

} // namespace
