// Starts an outside program, waits for it while the caller keeps the program
// responsive, and hands its console output on one character at a time.
#pragma once

#include "platform/text_codec.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>

class QProcess;

namespace orv {

// The whole value of an environment variable; empty when it is unset.
QString GetEnvVar(const QString &name);

// The program a name without "/" stands for: the first executable regular file
// of that name in PATH's absolute entries, in order; "" when there is none or the
// name holds "/". The current folder is never searched, also not through an empty
// or relative entry, so a same-named file there cannot run instead of the program.
// Every lookup of a program by name goes through here.
QString FindOnPath(const QString &name);

// The full path of the program that a command line names, or "" when none is
// found. The name is the command's first word (quotes group it). A name holding
// "/" is a path, taken from the current folder when relative; any other name is
// looked up with FindOnPath. exeFirst stays for the callers: programs here carry
// no extension whose order it could choose.
QString FindProgram(const QString &command, bool exeFirst = true);

class TRunProcess : public QObject {
public:
    explicit TRunProcess(QObject *owner = nullptr);
    ~TRunProcess() override;

    // 0 success, 87 empty command, 2 program not found, else the errno of the failed start.
    int LastError() const { return FLastError; }

    // The program followed by its arguments.
    QString Command;
    // The program and its arguments one entry each, handed over as they stand (a
    // blank or a quote stays inside its argument); when set, Command is not read
    // and no shell is used.
    QStringList CommandList;
    // Execute returns when the program has ended (or the wait was aborted).
    bool UseWait = true;
    // Runs the command through /bin/sh -c.
    bool UseComSpec = false;
    // -2: standard output and standard error come to OnRedirectChar; a run sets it
    // to 0, so callers set -2 again before each run. Other values only keep the
    // program's output where it goes anyway.
    int UseShow = -2;

    std::function<void(TRunProcess *sender, const QString &msg)> OnError;
    std::function<void(TRunProcess *sender, const QString &msg)> OnDebug;
    // Asked every 100 ms while waiting; false aborts the wait.
    std::function<bool(TRunProcess *sender)> OnTaskSwitch;
    // One character of the redirected output, handed on as it arrives during the wait.
    std::function<void(TRunProcess *sender, QChar ch)> OnRedirectChar;
    // The run is over; fires after every run that started a program. Its result is not used.
    std::function<bool(TRunProcess *sender)> OnComplete;

    // True when the program was started (also when the wait was aborted), false
    // otherwise, with LastError telling why. Clears the abort flag first. A call
    // while a run waits is refused with a message and changes nothing.
    bool Execute();

    // Ends the current wait at its next step, as a false OnTaskSwitch does.
    void Abort() { FAborted = true; }
    bool Aborted() const { return FAborted; }

    // The last started program's process id, which is also its process group; 0 before.
    qint64 ProcessId() const { return FProcessId; }

protected:
    virtual void DoError(const QString &msg);
    virtual void DoDebug(const QString &msg);
    // True when no handler is set.
    virtual bool DoTaskSwitch();
    virtual void DoRedirectChar(QChar ch);
    virtual void DoComplete();

private:
    struct TLaunch;
    bool prepare(TLaunch &launch);
    bool failStart(int error);
    bool runDetached(TLaunch &launch);
    bool runAndWait(TLaunch &launch);
    // Waits up to one step for the program to end, handing its output on as it
    // comes; false when this object went away in a handler.
    bool waitStep(QProcess &process, bool redirect);
    // Hands every byte the program wrote so far on; false when this object went
    // away in a handler.
    bool FlushRedirection(QProcess &process);
    bool handOn(const char16_t *units, qsizetype count, const QPointer<TRunProcess> &self);
    // The command as the messages show it.
    QString shownCommand() const;

    int FLastError = 0;
    bool FAborted = false;
    bool FRunning = false;
    qint64 FProcessId = 0;
    Utf8StreamDecoder FDecoder;
};

} // namespace orv
