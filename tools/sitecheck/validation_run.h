// Validation without its window: the HTML checker run over one document after
// the other, its command line, and its output read into lines of the validation list.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace orv {

// The checker program beside the program.
QString CheckerPath(const QString &programFolder);

// "-A -q" folder, then "-f" folder/zlv-wl.ini only when that file exists, then
// "-x Microsoft -x Netscape" and the checked file: one argument each, whatever
// blanks or quotes a name holds.
QStringList CheckerArguments(const QString &settingsFolder, const QString &checkedFile);

// The checker's output, one character at a time, into whole lines. A line that
// begins with the checked file names the document there instead.
class TValidatorOutput {
public:
    TValidatorOutput(const QString &documentFile, const QString &checkedFile);
    // True when ch was the line feed that ended a line, which is then in line.
    // A carriage return is dropped; a line without its line feed never comes.
    bool Add(QChar ch, QString &line);

private:
    QString FDocumentFile, FCheckedFile, FOutputLine;
};

// "2~" document ": * Validation aborted *".
QString ValidationAbortedLine(const QString &documentFile);
// "2~" document ": * The HTML checker could not be started: " reason " *".
QString CheckerNotStartedLine(const QString &documentFile, const QString &reason);
// "2~" document ": * The temporary copy could not be written: " reason " *".
QString CopyNotWrittenLine(const QString &documentFile, const QString &reason);

// What the run asks of the window that holds it.
struct TValidationHost {
    // Before each document.
    std::function<void(const QString &documentFile)> Progress;
    // Lets the window's events through (Cancel).
    std::function<void()> Pump;
    std::function<bool()> Cancelled;
    // The file the checker reads for the document: the document itself, or a
    // temporary copy of its editor's text. Empty, with the reason, when no copy
    // could be written.
    std::function<QString(const QString &documentFile, QString &reason)> CheckedFile;
    // Lines for the validation list, each "2~" and a message, in the order the
    // checker printed them; many at a time while a checker writes fast.
    std::function<void(const QStringList &lines)> Report;
    std::function<void(const QString &text)> Status;
    // After each document, once its lines are in.
    std::function<void()> Ran;
};

struct TValidationSetup {
    QString Checker;        // the program's path
    QString SettingsFolder; // the settings file's folder
};

// Checks the documents in order until the host says it is cancelled; a run
// stopped before its end reports the document it had reached as aborted. True
// when every document was checked.
bool ValidateDocuments(const QStringList &documents, const TValidationSetup &setup, const TValidationHost &host);
// One document; false when it was cancelled.
bool RunValidator(const QString &documentFile, const TValidationSetup &setup, const TValidationHost &host);

} // namespace orv
