// zlv-wl: checks one HTML page with tidy and prints one message a line, each
// located as "<file>(line): ..." so that the validation can mark the line.
//   zlv-wl [-A] [-q settings-folder] [-f ini-file] [-x name]... [--] file
// The page is named in every line as it was given. Exit status: 0 when the page
// was checked (whatever tidy found) or could not be read (one line says why),
// 1 when tidy is missing or failed, 2 for a bad command line.
#include "platform/process_runner.h"
#include "platform/text_codec.h"
#include "tools/checker/checker_command_line.h"
#include "tools/checker/tidy_report.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryFile>

#include <cstdio>

using namespace orv;

namespace {

// Every line ends with a line feed and goes out at once: the validation reports
// a line only when its line feed has come.
void printLine(std::FILE *out, const QString &line)
{
    const QByteArray bytes = line.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), out);
    std::fflush(out);
}

void printLines(const QStringList &lines)
{
    for (const QString &line : lines)
        printLine(stdout, line);
}

// The page's bytes, or false with the reason it cannot be read.
bool readPage(const QString &name, QByteArray &bytes, QString &reason)
{
    const QFileInfo info(name);
    if (!info.exists()) {
        reason = QStringLiteral("File not found");
        return false;
    }
    // Also keeps a FIFO from blocking the read.
    if (!info.isFile()) {
        reason = QStringLiteral("Not a regular file");
        return false;
    }
    QFile file(name);
    if (!file.open(QIODevice::ReadOnly)) {
        reason = QStringLiteral("Cannot open the file: %1").arg(file.errorString());
        return false;
    }
    bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        reason = QStringLiteral("Cannot read the file: %1").arg(file.errorString());
        return false;
    }
    return true;
}

int runTidy(const QString &tidy, const QStringList &args, const QString &file)
{
    // tidy writes its report a few bytes at a time; through a pipe each write
    // woke this program, which cost more than tidy's own run. A file takes them
    // without a switch, and the report is read once tidy has ended.
    QTemporaryFile output(QDir::tempPath() + QStringLiteral("/zlv-wl-XXXXXX"));
    if (!output.open()) {
        printLine(stderr, QStringLiteral("zlv-wl: no file for tidy's report: %1").arg(output.errorString()));
        return 1;
    }
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(output.fileName());
    process.start(tidy, args, QIODevice::ReadOnly);
    if (!process.waitForStarted(-1)) {
        printLine(stderr, QStringLiteral("zlv-wl: tidy could not be started: %1").arg(process.errorString()));
        return 1;
    }
    process.waitForFinished(-1);
    TTidyReport report(file);
    printLines(report.Add(output.readAll()));
    printLines(report.Finish());

    // 1 and 2 are tidy's warnings and errors, the page's business.
    if (process.exitStatus() != QProcess::NormalExit) {
        printLine(stderr, QStringLiteral("zlv-wl: tidy stopped before the end of its report"));
        return 1;
    }
    if (process.exitCode() > 2) {
        printLine(stderr, QStringLiteral("zlv-wl: tidy ended with exit status %1").arg(process.exitCode()));
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    // Taken before QCoreApplication may claim any of them.
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    QCoreApplication app(argc, argv);

    TCheckerOptions options;
    QString complaint;
    if (!ParseCheckerArguments(args, options, complaint)) {
        printLine(stderr, QStringLiteral("zlv-wl: %1; %2").arg(complaint, CheckerUsage()));
        return 2;
    }

    QByteArray bytes;
    QString reason;
    if (!readPage(options.File, bytes, reason)) {
        printLine(stdout, options.File + QStringLiteral(": ") + reason);
        return 0;
    }

    const QString tidy = FindProgram(QStringLiteral("tidy"));
    if (tidy.isEmpty()) {
        printLine(stderr, QStringLiteral("zlv-wl: tidy was not found on PATH; install it with \"sudo apt-get install tidy\""));
        return 1;
    }
    const TextEncoding encoding = DecodeText(bytes).encoding;
    bytes.clear();
    return runTidy(tidy, TidyArguments(TidyConfigFile(options.IniFile), encoding, options.File), options.File);
}
