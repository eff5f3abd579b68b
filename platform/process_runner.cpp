// Starts an outside program, waits for it while the caller keeps the program
// responsive, and hands its console output on one character at a time.
#include "platform/process_runner.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QProcess>

#include <cerrno>
#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

namespace orv {

namespace {

// How long an aborted program may take to end on SIGTERM before its group gets SIGKILL.
constexpr int kTerminateGraceMs = 2000;
constexpr int kWaitStepMs = 100;
constexpr qint64 kReadBlock = 1024;

// 0 when the file is a regular file the user may execute, else the errno that says why not.
int executableError(const QString &path)
{
    const QByteArray native = QFile::encodeName(path);
    struct stat st;
    if (::stat(native.constData(), &st) != 0)
        return errno;
    if (!S_ISREG(st.st_mode))
        return EACCES;
    return ::access(native.constData(), X_OK) == 0 ? 0 : errno;
}

// Where the command's first word ends; double quotes group it, as they do when
// QProcess splits the command.
qsizetype firstWordEnd(const QString &command)
{
    qsizetype i = 0;
    while (i < command.size() && command[i].isSpace())
        ++i;
    bool quoted = false;
    for (; i < command.size(); ++i) {
        if (command[i] == u'"')
            quoted = !quoted;
        else if (!quoted && command[i].isSpace())
            break;
    }
    return i;
}

// QProcess reports a failed start as text only; the errno is the one whose
// system text ends the message.
int startErrno(const QString &message)
{
    for (int e = 1; e < 256; ++e) {
        const QString text = qt_error_string(e);
        if (!text.isEmpty() && message.endsWith(QLatin1String(": ") + text))
            return e;
    }
    return EIO;
}

// SIGTERM to the program's group; SIGKILL to whatever of it is left after the
// grace; the program itself is reaped.
void stopGroup(QProcess &process)
{
    const qint64 pid = process.processId();
    if (pid <= 0)
        return;
    ::kill(-pid_t(pid), SIGTERM);
    process.waitForFinished(kTerminateGraceMs);
    ::kill(-pid_t(pid), SIGKILL);
    process.waitForFinished(-1);
}

} // namespace

QString GetEnvVar(const QString &name)
{
    return qEnvironmentVariable(name.toLocal8Bit().constData());
}

namespace {

QString findProgramNamed(const QString &name)
{
    if (name.isEmpty())
        return QString();
    if (name.contains(u'/')) {
        const QString path = QDir::cleanPath(QFileInfo(name).absoluteFilePath());
        return executableError(path) == 0 ? path : QString();
    }
    return FindOnPath(name);
}

} // namespace

QString FindOnPath(const QString &name)
{
    if (name.isEmpty() || name.contains(u'/'))
        return QString();
    const QStringList folders = GetEnvVar(QStringLiteral("PATH")).split(u':');
    for (const QString &folder : folders) {
        // An empty or relative entry names the working folder, often the site
        // being edited, whose files nobody vetted.
        if (folder.isEmpty() || QDir::isRelativePath(folder))
            continue;
        const QString path = QDir::cleanPath(folder + u'/' + name);
        if (executableError(path) == 0)
            return path;
    }
    return QString();
}

QString FindProgram(const QString &command, bool /*exeFirst*/)
{
    return findProgramNamed(QProcess::splitCommand(command).value(0));
}

struct TRunProcess::TLaunch {
    QString Program;
    QStringList Arguments;
    bool Redirect = false;
};

TRunProcess::TRunProcess(QObject *owner) : QObject(owner) {}

TRunProcess::~TRunProcess() = default;

void TRunProcess::DoError(const QString &msg)
{
    if (OnError)
        OnError(this, msg);
}

void TRunProcess::DoDebug(const QString &msg)
{
    if (OnDebug)
        OnDebug(this, msg);
}

bool TRunProcess::DoTaskSwitch()
{
    return OnTaskSwitch ? OnTaskSwitch(this) : true;
}

void TRunProcess::DoRedirectChar(QChar ch)
{
    if (OnRedirectChar)
        OnRedirectChar(this, ch);
}

void TRunProcess::DoComplete()
{
    if (OnComplete)
        OnComplete(this);
}

QString TRunProcess::shownCommand() const
{
    return CommandList.isEmpty() ? Command : CommandList.join(u' ');
}

bool TRunProcess::failStart(int error)
{
    FLastError = error;
    DoError(QStringLiteral("CreateProcess Error (%1) %2").arg(error).arg(shownCommand()));
    return false;
}

bool TRunProcess::prepare(TLaunch &launch)
{
    if (CommandList.isEmpty() ? Command.isEmpty() : CommandList.first().isEmpty()) {
        FLastError = 87;
        DoError(QStringLiteral("Process Command Empty"));
        return false;
    }
    QString commandLine;
    if (!CommandList.isEmpty()) {
        const QString &name = CommandList.first();
        launch.Program = findProgramNamed(name);
        if (launch.Program.isEmpty()) {
            // A path says why it cannot run; a bare name was not found.
            if (name.contains(u'/'))
                return failStart(executableError(QDir::cleanPath(QFileInfo(name).absoluteFilePath())));
            FLastError = 2;
            DoError(QStringLiteral("Process not found: \"") + name + u'"');
            return false;
        }
        DoDebug(QStringLiteral("Process Full File Name: ") + launch.Program);
        launch.Arguments = CommandList.mid(1);
        commandLine = (QStringList{launch.Program} + launch.Arguments).join(u' ');
    } else if (UseComSpec) {
        launch.Program = QStringLiteral("/bin/sh");
        launch.Arguments = {QStringLiteral("-c"), Command};
        DoDebug(QStringLiteral("Using COMSPEC=") + launch.Program);
        commandLine = launch.Program + QStringLiteral(" -c ") + Command;
    } else {
        launch.Program = FindProgram(Command, true);
        if (launch.Program.isEmpty()) {
            FLastError = 2;
            DoError(QStringLiteral("Process not found: \"") + Command + u'"');
            return false;
        }
        DoDebug(QStringLiteral("Process Full File Name: ") + launch.Program);
        launch.Arguments = QProcess::splitCommand(Command).mid(1);
        commandLine = launch.Program + Command.mid(firstWordEnd(Command));
    }
    launch.Redirect = UseShow == -2;
    if (launch.Redirect) {
        DoDebug(QStringLiteral("Creating Redirection Handles"));
        UseShow = 0;
    }
    DoDebug(QStringLiteral("Creating Process: [") + commandLine + u']');
    // The file may have gone or changed since it was found; QProcess would only say so in words.
    if (const int error = executableError(launch.Program))
        return failStart(error);
    return true;
}

bool TRunProcess::Execute()
{
    // One program at a time; a call from a handler of the running one changes nothing.
    if (FRunning) {
        DoError(QStringLiteral("Process already running: \"") + shownCommand() + u'"');
        return false;
    }
    FAborted = false;
    FLastError = 0;
    FDecoder.Reset();
    TLaunch launch;
    if (!prepare(launch))
        return false;
    if (!UseWait)
        return runDetached(launch);

    FRunning = true;
    struct RunningFlag {
        QPointer<TRunProcess> Runner;
        ~RunningFlag()
        {
            if (Runner)
                Runner->FRunning = false;
        }
    } running{this};
    return runAndWait(launch);
}

bool TRunProcess::runDetached(TLaunch &launch)
{
    QProcess process;
    process.setProgram(launch.Program);
    process.setArguments(launch.Arguments);
    process.setStandardInputFile(QProcess::nullDevice());
    // Nobody reads the output of a program that is not waited for; a pipe
    // closed behind it would kill it at its first write.
    if (launch.Redirect) {
        process.setStandardOutputFile(QProcess::nullDevice());
        process.setStandardErrorFile(QProcess::nullDevice());
    }
    qint64 pid = 0;
    if (!process.startDetached(&pid))
        return failStart(startErrno(process.errorString()));
    FProcessId = pid;
    DoDebug(QStringLiteral("Closing Process/Thread handles"));
    if (launch.Redirect)
        DoDebug(QStringLiteral("Closing Redirection Handles"));
    DoComplete();
    return true;
}

bool TRunProcess::runAndWait(TLaunch &launch)
{
    QProcess process;
    process.setProgram(launch.Program);
    process.setArguments(launch.Arguments);
    process.setStandardInputFile(QProcess::nullDevice());
    // One pipe for both streams keeps their bytes in the order they were written.
    process.setProcessChannelMode(launch.Redirect ? QProcess::MergedChannels : QProcess::ForwardedChannels);
    // A group of its own, so that an abort reaches the programs it started too.
    process.setChildProcessModifier([] { ::setpgid(0, 0); });
    process.start(QIODevice::ReadOnly);
    if (!process.waitForStarted(-1))
        return failStart(startErrno(process.errorString()));
    FProcessId = process.processId();
    FLastError = 0;

    // A handler may delete the runner while it pumps events; the program is
    // then stopped and nothing more is reported.
    QPointer<TRunProcess> self(this);
    DoDebug(QStringLiteral("Begin Wait Process Completion"));
    if (launch.Redirect)
        DoDebug(QStringLiteral("Begin Redirection"));
    for (;;) {
        if (!waitStep(process, launch.Redirect)) {
            stopGroup(process);
            return true;
        }
        if (process.state() == QProcess::NotRunning)
            break;
        const bool goOn = !FAborted && DoTaskSwitch();
        if (!self) {
            stopGroup(process);
            return true;
        }
        if (!goOn || FAborted) {
            DoError(QStringLiteral("Force Exit: Process Wait Completion Aborted"));
            stopGroup(process);
            DoDebug(QStringLiteral("Closing Process/Thread handles"));
            if (launch.Redirect)
                DoDebug(QStringLiteral("Closing Redirection Handles"));
            FDecoder.Reset();
            DoComplete();
            return true;
        }
    }
    if (launch.Redirect) {
        if (!FlushRedirection(process))
            return true;
        char16_t rest[Utf8StreamDecoder::MaxUnits(0)];
        if (!handOn(rest, FDecoder.Finish(rest), self))
            return true;
        DoDebug(QStringLiteral("End Redirection"));
    }
    DoDebug(QStringLiteral("End Wait Process Completion"));
    DoDebug(QStringLiteral("Closing Process/Thread handles"));
    if (launch.Redirect)
        DoDebug(QStringLiteral("Closing Redirection Handles"));
    DoComplete();
    return true;
}

bool TRunProcess::waitStep(QProcess &process, bool redirect)
{
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        const int left = kWaitStepMs - int(clock.elapsed());
        if (left <= 0 || process.state() == QProcess::NotRunning)
            return true;
        if (!redirect) {
            process.waitForFinished(left);
            return true;
        }
        if (process.waitForReadyRead(left)) {
            if (!FlushRedirection(process))
                return false;
            continue;
        }
        // No more output can come, or the step is over: the rest of it waits for the end.
        const int rest = kWaitStepMs - int(clock.elapsed());
        if (rest > 0 && process.state() != QProcess::NotRunning)
            process.waitForFinished(rest);
        return true;
    }
}

bool TRunProcess::FlushRedirection(QProcess &process)
{
    QPointer<TRunProcess> self(this);
    char block[kReadBlock];
    char16_t units[Utf8StreamDecoder::MaxUnits(kReadBlock)];
    while (process.bytesAvailable() > 0) {
        DoDebug(QStringLiteral("Flush Redirection (bytes: %1)").arg(process.bytesAvailable()));
        const qint64 n = process.read(block, kReadBlock);
        if (n <= 0)
            break;
        if (!handOn(units, FDecoder.Add(block, n, units), self))
            return false;
    }
    return true;
}

bool TRunProcess::handOn(const char16_t *units, qsizetype count, const QPointer<TRunProcess> &self)
{
    for (qsizetype k = 0; k < count; ++k) {
        DoRedirectChar(QChar(units[k]));
        if (!self)
            return false;
    }
    return true;
}

} // namespace orv
