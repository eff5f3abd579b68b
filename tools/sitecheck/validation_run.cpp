/*
 * Runs the HTML checker over documents one by one and passes its output on as lines of the
 * validation list. RunValidator asks the host which file to check, starts the program and feeds
 * its output by characters to a TValidatorOutput, whose finished lines gather in batches for
 * host.Report. The window is reached only through the host's callbacks, and the pump among them
 * lets a cancel in while the checker runs. A cancel ends the whole series, while a document that
 * could not be checked leaves a line and the next one follows.
 */
#include "tools/sitecheck/validation_run.h"

#include "platform/process_runner.h"
#include "platform/translation.h"

#include <QElapsedTimer>
#include <QFileInfo>

namespace orv {

namespace {

const QLatin1String kPrefix("2~");

// A batch of output lines ends at this many lines or after this long, whichever comes first.
constexpr qsizetype LinesPerBatch = 2048;
constexpr qint64 BatchIntervalMs = 50;

void reportAborted(const QString &documentFile, const TValidationHost &host)
{
    host.Report({ValidationAbortedLine(documentFile)});
    host.Status(Translate(QStringLiteral("Validation aborted")));
}

} // namespace

QString CheckerPath(const QString &programFolder)
{
    return programFolder + QStringLiteral("/zlv-wl");
}

QStringList CheckerArguments(const QString &settingsFolder, const QString &checkedFile)
{
    QStringList args{QStringLiteral("-A"), QStringLiteral("-q"), settingsFolder};
    const QString ini = settingsFolder + QStringLiteral("/zlv-wl.ini");
    if (QFileInfo::exists(ini))
        args << QStringLiteral("-f") << ini;
    args << QStringLiteral("-x") << QStringLiteral("Microsoft") << QStringLiteral("-x") << QStringLiteral("Netscape")
         << checkedFile;
    return args;
}

TValidatorOutput::TValidatorOutput(const QString &documentFile, const QString &checkedFile)
    : FDocumentFile(documentFile), FCheckedFile(checkedFile)
{
}

bool TValidatorOutput::Add(QChar ch, QString &line)
{
    if (ch == u'\r')
        return false;
    if (ch != u'\n') {
        FOutputLine += ch;
        return false;
    }
    line = FOutputLine;
    FOutputLine.clear();
    // Only a temporary copy needs its name swapped: with /tmp/c1.html checked for /site/a.html,
    // "/tmp/c1.html:12: x" becomes "/site/a.html:12: x". The name further inside a line is left
    // alone.
    if (FCheckedFile != FDocumentFile && line.startsWith(FCheckedFile))
        line.replace(0, FCheckedFile.size(), FDocumentFile);
    return true;
}

QString ValidationAbortedLine(const QString &documentFile)
{
    return kPrefix + documentFile + Translate(QStringLiteral(": * Validation aborted *"));
}

QString CheckerNotStartedLine(const QString &documentFile, const QString &reason)
{
    return kPrefix + documentFile + QStringLiteral(": * ")
           + Translate(QStringLiteral("The HTML checker could not be started: ")) + reason + QStringLiteral(" *");
}

QString CopyNotWrittenLine(const QString &documentFile, const QString &reason)
{
    return kPrefix + documentFile + QStringLiteral(": * ")
           + Translate(QStringLiteral("The temporary copy could not be written: ")) + reason + QStringLiteral(" *");
}

bool RunValidator(const QString &documentFile, const TValidationSetup &setup, const TValidationHost &host)
{
    host.Progress(documentFile);
    host.Pump();
    // Catches a cancel that came between two documents, before a copy is asked for or the checker
    // started. Ran is not called in this case.
    if (host.Cancelled()) {
        reportAborted(documentFile, host);
        return false;
    }
    QString reason;
    const QString checkedFile = host.CheckedFile(documentFile, reason);
    if (checkedFile.isEmpty()) {
        host.Report({CopyNotWrittenLine(documentFile, reason)});
        host.Ran();
        return true;
    }

    TValidatorOutput output(documentFile, checkedFile);
    TRunProcess runner;
    runner.UseShow = -2;
    runner.UseWait = true;
    runner.CommandList = QStringList{setup.Checker} + CheckerArguments(setup.SettingsFolder, checkedFile);
    bool stopped = false;
    // The lines go to the list in batches, each followed by a pump: a line and a
    // pump at a time cost far more than the checker takes to print them.
    QStringList pending;
    QElapsedTimer sinceBatch;
    sinceBatch.start();
    // pending is emptied before the pump, so lines already handed over cannot be reported twice,
    // and the clock restarts after it, so time spent in the pump does not count. An empty batch
    // leaves the clock running: a line that comes after 80 ms of silence goes out at once.
    const auto reportPending = [&] {
        if (pending.isEmpty())
            return;
        host.Report(pending);
        pending.clear();
        host.Pump();
        sinceBatch.restart();
    };
    runner.OnRedirectChar = [&](TRunProcess *, QChar ch) {
        QString line;
        if (!output.Add(ch, line))
            return;
        pending << kPrefix + line;
        if (pending.size() >= LinesPerBatch || sinceBatch.elapsed() >= BatchIntervalMs)
            reportPending();
    };
    // Asked every 100 ms, so Cancel also stops a checker that prints nothing.
    runner.OnTaskSwitch = [&](TRunProcess *) {
        reportPending();
        // reportPending pumps only when it had lines, so a silent checker needs this pump for a
        // cancel to get in.
        host.Pump();
        stopped = host.Cancelled();
        return !stopped;
    };
    runner.OnComplete = [&](TRunProcess *) {
        // The remaining lines go first, so that the aborted line comes last. stopped is set only
        // in OnTaskSwitch: a cancel let in by this last pump does not abort this document, but is
        // asked for again before the next.
        reportPending();
        if (stopped)
            reportAborted(documentFile, host);
        else
            host.Status(QString());
        return true;
    };
    // A checker that never ran must not read as a page without faults.
    if (!runner.Execute())
        host.Report({CheckerNotStartedLine(documentFile, qt_error_string(runner.LastError()))});
    host.Ran();
    return !stopped;
}

bool ValidateDocuments(const QStringList &documents, const TValidationSetup &setup, const TValidationHost &host)
{
    for (const QString &document : documents)
        if (!RunValidator(document, setup, host))
            return false;
    return true;
}

} // namespace orv
