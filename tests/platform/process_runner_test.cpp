/*
 * Runs real programs, mostly small perl and sh scripts written into a temporary folder, and checks
 * what TRunProcess reports about them. The fixture's callbacks collect output, errors, debug steps
 * and completions, and the tests compare these after Execute() returns. PATH and the current
 * folder belong to the whole test process, so the two hold classes change them for a scope and
 * restore them. A runner is often used for several runs in one test, so collected results and
 * UseShow carry over unless they are reset.
 */
#include "platform/process_runner.h"

#include "../test_files.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <csignal>
#include <gtest/gtest.h>

using namespace orv;

namespace {

// Sets an environment variable for one test and puts the old value back.
class EnvHold {
public:
    // FOld and FHad are read in the initialiser list, before the body overwrites the variable.
    EnvHold(const char *name, const QByteArray &value) : FName(name), FOld(qgetenv(name)), FHad(qEnvironmentVariableIsSet(name))
    {
        qputenv(name, value);
    }
    ~EnvHold()
    {
        // A variable that was unset is removed again, not left behind as an empty one.
        if (FHad)
            qputenv(FName, FOld);
        else
            qunsetenv(FName);
    }

private:
    // Only the pointer is kept, so the name must outlive the object; the tests pass string
    // literals.
    const char *FName;
    QByteArray FOld;
    bool FHad;
};

// Switches the current folder for a scope, so that scripts and the files they write can be named
// relatively.
class CurrentDirHold {
public:
    explicit CurrentDirHold(const QString &dir) : FOld(QDir::currentPath()) { QDir::setCurrent(dir); }
    ~CurrentDirHold() { QDir::setCurrent(FOld); }

private:
    QString FOld;
};

// Processes of the group that still run (zombies have ended, whoever reaps them).
int liveProcessesOfGroup(qint64 group)
{
    int live = 0;
    QDirIterator it(QStringLiteral("/proc"), QDir::Dirs | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        const QString pid = QFileInfo(it.next()).fileName();
        bool numeric = false;
        pid.toLongLong(&numeric);
        // /proc also lists folders that are no processes, such as /proc/sys.
        if (!numeric)
            continue;
        const QByteArray stat = ReadFile(QStringLiteral("/proc/") + pid + QStringLiteral("/stat"));
        // pid (comm) state ppid pgrp ...: comm may hold blanks, so count from its end.
        const qsizetype close = stat.lastIndexOf(')');
        // A process can end between the listing and the read; text without a ")" is passed over.
        if (close < 0)
            continue;
        // Skipping ") " makes the state field 0, the parent field 1 and the group field 2: "12
        // (sh) S 1 12 ..." gives "S", "1", "12".
        const QList<QByteArray> fields = stat.mid(close + 2).split(' ');
        if (fields.size() > 2 && fields[2].toLongLong() == group && fields[0] != "Z")
            ++live;
    }
    return live;
}

// Shared setup: the callbacks append to the members below, and a test that runs several commands
// clears what it wants to compare afresh.
class RunProcessTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    TRunProcess runner;
    QStringList errors, debug;
    QString output;
    int completes = 0;

    void SetUp() override
    {
        runner.OnError = [this](TRunProcess *, const QString &msg) { errors << msg; };
        runner.OnDebug = [this](TRunProcess *, const QString &msg) { debug << msg; };
        runner.OnRedirectChar = [this](TRunProcess *, QChar ch) { output += ch; };
        runner.OnComplete = [this](TRunProcess *) {
            ++completes;
            return true;
        };
    }
    QString file(const QString &name) const { return dir.filePath(name); }
    // Writes an executable file into the temporary folder and returns its full path; the name may
    // include a subfolder that already exists.
    QString script(const QString &name, const QByteArray &text)
    {
        const QString path = file(name);
        WriteFile(path, text);
        QFile::setPermissions(path, QFile::permissions(path) | QFile::ExeOwner | QFile::ExeUser);
        return path;
    }
};

TEST_F(RunProcessTest, RunsPerlFromThePathWithTheRestOfTheCommand)
{
    const CurrentDirHold cwd(dir.path());
    WriteFile(file("x.pl"), "print \"warnings $^W args @ARGV\\n\";\n");
    runner.Command = QStringLiteral("perl -w x.pl");
    ASSERT_TRUE(runner.Execute()) << errors.join(u'\n').toStdString();
    EXPECT_EQ(runner.LastError(), 0);
    // The 1 shows that -w reached perl, and the blank before the line end comes from the empty
    // argument list.
    EXPECT_EQ(output, QStringLiteral("warnings 1 args \n"));
    EXPECT_EQ(completes, 1);
    EXPECT_TRUE(errors.isEmpty());
    const QString perl = QStandardPaths::findExecutable(QStringLiteral("perl"));
    // How many flush messages appear depends on how the output is cut into reads, so they are
    // dropped before the exact order of the other steps is compared.
    QStringList steps = debug.filter(QRegularExpression(QStringLiteral("^(?!Flush Redirection)")));
    EXPECT_EQ(steps, QStringList({"Process Full File Name: " + perl, "Creating Redirection Handles",
                                  "Creating Process: [" + perl + " -w x.pl]", "Begin Wait Process Completion",
                                  "Begin Redirection", "End Redirection", "End Wait Process Completion",
                                  "Closing Process/Thread handles", "Closing Redirection Handles"}));
    // A redirected run leaves the property asking for no redirection.
    EXPECT_EQ(runner.UseShow, 0);
}

TEST_F(RunProcessTest, ASameNamedProgramInTheCurrentFolderNeverStandsIn)
{
    const QString perl = QStandardPaths::findExecutable(QStringLiteral("perl"));
    script(QStringLiteral("perl"), "#!/bin/sh\necho impostor\n");
    const CurrentDirHold cwd(dir.path());
    // Empty and relative entries would mean the current folder too.
    const EnvHold path("PATH", ":.:" + qgetenv("PATH") + ":");
    // Only the first word is looked up. The script of the same name in the current folder must
    // lose although PATH names that folder in several ways.
    EXPECT_EQ(FindProgram(QStringLiteral("perl -e 1")), perl);
    runner.Command = QStringLiteral("perl -e \"print q(real)\"");
    ASSERT_TRUE(runner.Execute());
    EXPECT_EQ(output, QStringLiteral("real"));
    // A name holding "/" is a path, relative ones from the current folder.
    EXPECT_EQ(FindProgram(QStringLiteral("./perl")), file("perl"));
    // Quotes around the program are taken off and the argument after them is ignored.
    EXPECT_EQ(FindProgram(QStringLiteral("\"") + file("perl") + QStringLiteral("\" -x")), file("perl"));
    EXPECT_EQ(FindProgram(QString()), QString());
    EXPECT_EQ(FindProgram(QStringLiteral("./x.pl")), QString());
    // Nor does the program's own folder: only PATH names where programs are.
    const QString own = QCoreApplication::applicationDirPath() + QStringLiteral("/orv-own-folder-probe");
    WriteFile(own, "#!/bin/sh\n");
    QFile::setPermissions(own, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_EQ(FindOnPath(QStringLiteral("orv-own-folder-probe")), QString());
    EXPECT_EQ(FindProgram(QStringLiteral("orv-own-folder-probe")), QString());
    // The probe lies beside the test program, not in the temporary folder, so nothing else would
    // remove it.
    QFile::remove(own);
}

TEST_F(RunProcessTest, ALongPathIsSearchedToItsEnd)
{
    QDir(dir.path()).mkdir(QStringLiteral("bin"));
    script(QStringLiteral("bin/orv-found"), "#!/bin/sh\necho found \"$@\"\n");
    QByteArray path;
    // Adds folders that do not exist until the value has at least 5000 bytes; the one folder that
    // holds the program then comes last, so a search that stops early or cuts the value short
    // misses it.
    for (int i = 0; path.size() < 5000; ++i)
        path += "/nonexistent/folder-number-" + QByteArray::number(i) + ':';
    path += QFile::encodeName(file("bin"));
    ASSERT_GT(path.size(), 5000);
    const EnvHold hold("PATH", path);
    EXPECT_EQ(GetEnvVar(QStringLiteral("PATH")).size(), path.size());
    EXPECT_EQ(FindProgram(QStringLiteral("orv-found")), file("bin/orv-found"));
    runner.Command = QStringLiteral("orv-found a b");
    ASSERT_TRUE(runner.Execute());
    EXPECT_EQ(output, QStringLiteral("found a b\n"));
}

TEST_F(RunProcessTest, OutputArrivesWholeAndInOrder)
{
    // Both streams into the one pipe, a line at a time.
    QByteArray expected;
    for (int i = 0; i < 200; ++i)
        expected += "out " + QByteArray::number(i) + "\nerr " + QByteArray::number(i) + "\n";
    // $| = 1 makes perl flush standard output after each print. Without it the "out" lines would
    // gather in a buffer and arrive behind the "err" lines.
    WriteFile(file("both.pl"), "$| = 1; for (0..199) { print STDOUT \"out $_\\n\"; print STDERR \"err $_\\n\"; }\n");
    runner.Command = QStringLiteral("perl ") + file("both.pl");
    ASSERT_TRUE(runner.Execute());
    EXPECT_EQ(output.toUtf8(), expected);

    // Far more than a pipe holds, so nothing may wait for the next poll to be read.
    output.clear();
    // The run above left UseShow at 0, which would give no output here, so redirection is asked
    // for again.
    runner.UseShow = -2;
    WriteFile(file("big.pl"), "for my $i (0..16383) { printf \"%063d\\n\", $i }\n");
    runner.Command = QStringLiteral("perl ") + file("big.pl");
    ASSERT_TRUE(runner.Execute());
    // 16384 lines of 63 digits and a line end are 16384 * 64 = 1048576 characters, which is 1 <<
    // 20.
    ASSERT_EQ(output.size(), 1 << 20);
    QByteArray big;
    big.reserve(1 << 20);
    for (int i = 0; i < 16384; ++i)
        big += QByteArray::number(i).rightJustified(63, '0') + '\n';
    // Compared inside EXPECT_TRUE so that a mismatch does not print both megabytes.
    EXPECT_TRUE(output.toLatin1() == big);
}

TEST_F(RunProcessTest, ACharacterSplitBetweenTwoReadsArrivesOnce)
{
    // The second byte is written only after the first has been read.
    script(QStringLiteral("split.sh"),
           "#!/bin/sh\nprintf '\\303'\nwhile [ ! -e go ]; do sleep 0.02; done\nprintf '\\251'\n");
    const CurrentDirHold cwd(dir.path());
    bool firstRead = false;
    QElapsedTimer clock;
    clock.start();
    // Replaces the fixture's debug collector: a flush message is the sign that the first byte has
    // been read.
    runner.OnDebug = [&](TRunProcess *, const QString &msg) { firstRead |= msg.startsWith("Flush Redirection"); };
    // Creates "go" only after that first read, which releases the script's loop and lets it write
    // the second byte. The two halves therefore cannot arrive in one read.
    runner.OnTaskSwitch = [&](TRunProcess *) {
        if (firstRead && !QFileInfo::exists(file("go")))
            WriteFile(file("go"), "");
        return clock.elapsed() < 60000; // a broken run ends instead of hanging
    };
    runner.Command = file("split.sh");
    ASSERT_TRUE(runner.Execute());
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
    // The bytes are octal 303 and 251, that is C3 A9, the UTF-8 form of U+00E9.
    EXPECT_EQ(output, QString(QChar(0xE9)));
}

TEST_F(RunProcessTest, AnAbortedWaitEndsTheProgramAndEverythingItStarted)
{
    // The three ways a wait can end early: the callback returns false, it calls Abort(), or it
    // deletes the runner while Execute() is still on the stack.
    enum How { TaskSwitchFalse, AbortFlag, RunnerDeleted };
    for (How how : {TaskSwitchFalse, AbortFlag, RunnerDeleted}) {
        SCOPED_TRACE(int(how));
        errors.clear();
        completes = 0;
        // Made on the heap because one of the three cases deletes it from within its own callback.
        auto *r = new TRunProcess;
        r->OnError = runner.OnError;
        r->OnComplete = runner.OnComplete;
        // sh forks sleep rather than becoming it, so the group holds two processes.
        r->Command = QStringLiteral("sh -c \"sleep 30; true\"");
        qint64 group = 0;
        int polls = 0;
        // Starts as true, so the check below passes only if the nested Execute() really ran and
        // refused.
        bool reentered = true;
        r->OnTaskSwitch = [&](TRunProcess *sender) {
            ++polls;
            // The process id is used as the group id afterwards, which relies on the runner
            // starting the program as leader of its own group.
            group = sender->ProcessId();
            reentered = sender->Execute();
            switch (how) {
            case TaskSwitchFalse:
                return false;
            case AbortFlag:
                sender->Abort();
                return true;
            case RunnerDeleted:
                // Nothing of the runner or of the captures is touched after this; the callback
                // only returns a constant.
                delete sender;
                return true;
            }
            return true;
        };
        // An aborted wait still counts as a successful run, even if the runner is gone by the time
        // Execute() returns.
        EXPECT_TRUE(r->Execute());
        EXPECT_EQ(polls, 1);
        EXPECT_FALSE(reentered);
        ASSERT_GT(group, 0);
        // The limit of 20 seconds is shorter than the sleep of 30, so the group cannot pass by
        // ending on its own.
        EXPECT_TRUE(QTest::qWaitFor([&] { return liveProcessesOfGroup(group) == 0; }, 20000));
        // The runner no longer exists here, so the checks below and the final delete must be
        // skipped.
        if (how == RunnerDeleted) {
            EXPECT_EQ(completes, 0);
            continue;
        }
        // The first message comes from the nested Execute(), the second from the abort itself.
        EXPECT_EQ(errors, QStringList({"Process already running: \"sh -c \"sleep 30; true\"\"",
                                       "Force Exit: Process Wait Completion Aborted"}));
        EXPECT_EQ(completes, 1);
        EXPECT_EQ(r->LastError(), 0);
        // Only Abort() raises the flag; a callback that returns false ends the wait without it.
        EXPECT_EQ(r->Aborted(), how == AbortFlag);
        // The next run starts with the flag down.
        r->OnTaskSwitch = {};
        r->Command = QStringLiteral("true");
        EXPECT_TRUE(r->Execute());
        EXPECT_FALSE(r->Aborted());
        delete r;
    }
}

TEST_F(RunProcessTest, ProgramsThatCannotRunAreReportedWithoutOutputOrCompletion)
{
    // Executable, but with neither a "#!" line nor a binary format: it is found, and the failure
    // comes only when it is started.
    const QString bad = script(QStringLiteral("garbage"), "this is no program\n");
    struct Case {
        QString command;
        int error;
        QString message;
    };
    const Case cases[] = {
        {QString(), 87, QStringLiteral("Process Command Empty")},
        {QStringLiteral("orv-no-such-program --x"), 2, QStringLiteral("Process not found: \"orv-no-such-program --x\"")},
        {bad + QStringLiteral(" arg"), ENOEXEC, QStringLiteral("CreateProcess Error (%1) %2 arg").arg(ENOEXEC).arg(bad)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.command.toStdString());
        errors.clear();
        runner.Command = c.command;
        EXPECT_FALSE(runner.Execute());
        EXPECT_EQ(runner.LastError(), c.error);
        EXPECT_EQ(errors, QStringList{c.message});
        EXPECT_EQ(completes, 0);
        EXPECT_TRUE(output.isEmpty());
    }
}

TEST_F(RunProcessTest, AListHandsEachEntryOverAsOneArgument)
{
    // The script's own name holds a blank and quotes, which would break it apart if the list were
    // joined and parsed again.
    const QString echo = script(QStringLiteral("echo \"args\""), "#!/bin/sh\nfor a; do printf '[%s]\\n' \"$a\"; done\n");
    runner.CommandList = {echo, QStringLiteral("a b"), QStringLiteral("\"q\""), QString()};
    // A list never goes through the shell.
    runner.UseComSpec = true;
    ASSERT_TRUE(runner.Execute()) << errors.join(u'\n').toStdString();
    EXPECT_EQ(output, QStringLiteral("[a b]\n[\"q\"]\n[]\n"));
    // The debug line joins the entries with blanks, so the empty last one shows as the blank
    // before the bracket.
    EXPECT_TRUE(debug.contains("Creating Process: [" + echo + " a b \"q\" ]")) << debug.join(u'\n').toStdString();
    EXPECT_EQ(completes, 1);

    // A path that cannot run says why.
    const QString plain = file(QStringLiteral("plain"));
    WriteFile(plain, "#!/bin/sh\n");
    struct Case {
        QString program;
        int error;
    };
    // A path is reported with the reason it cannot run: missing, not executable, or a folder. A
    // bare name that PATH does not yield and an empty name give the same codes as with Command.
    const Case cases[] = {
        {file(QStringLiteral("none")), ENOENT},
        {plain, EACCES},
        {dir.path(), EACCES},
        {QStringLiteral("orv-no-such-program"), 2},
        {QString(), 87},
    };
    for (const Case &c : cases) {
        runner.CommandList = {c.program, QStringLiteral("x")};
        EXPECT_FALSE(runner.Execute()) << c.program.toStdString();
        EXPECT_EQ(runner.LastError(), c.error) << c.program.toStdString();
    }
    // Still the one from the first run: a failed start does not call OnComplete.
    EXPECT_EQ(completes, 1);
}

TEST_F(RunProcessTest, TheShellRunsACommandLine)
{
    runner.UseComSpec = true;
    runner.Command = QStringLiteral("echo a && echo b >&2; exit 3");
    // The command exits with 3, yet Execute() returns true: the result does not reflect the exit
    // code.
    ASSERT_TRUE(runner.Execute());
    EXPECT_EQ(output, QStringLiteral("a\nb\n"));
    EXPECT_EQ(debug.value(0), QStringLiteral("Using COMSPEC=/bin/sh"));
    EXPECT_TRUE(debug.contains(QStringLiteral("Creating Process: [/bin/sh -c echo a && echo b >&2; exit 3]")));
    // Without redirection nothing comes back, and the run still waits and completes.
    output.clear();
    runner.UseShow = 1;
    runner.Command = QStringLiteral("echo shown > shown.txt; cat");
    // Must stand before Execute(), since shown.txt is written relative to the current folder.
    const CurrentDirHold cwd(dir.path());
    ASSERT_TRUE(runner.Execute()); // cat reads an empty input rather than waiting for one
    EXPECT_TRUE(output.isEmpty());
    EXPECT_EQ(ReadFile(file("shown.txt")), QByteArray("shown\n"));
    EXPECT_EQ(completes, 2);
}

TEST_F(RunProcessTest, AProgramNotWaitedForWritesOnAfterItsOutput)
{
    const CurrentDirHold cwd(dir.path());
    runner.UseWait = false;
    // The marker is written last, so finding it shows that the program got past both writes
    // although nobody collected them.
    runner.Command = QStringLiteral("sh -c \"echo printed; echo more >&2; echo done > marker\"");
    ASSERT_TRUE(runner.Execute());
    EXPECT_EQ(completes, 1);
    EXPECT_EQ(runner.UseShow, 0);
    // Execute() came back without waiting, so the marker may not exist yet.
    EXPECT_TRUE(QTest::qWaitFor([&] { return ReadFile(file("marker")) == "done\n"; }, 20000));
    EXPECT_TRUE(output.isEmpty());
}

} // namespace
