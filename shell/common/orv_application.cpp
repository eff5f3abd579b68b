// The program's application object: no exception crosses the event loop.
#include "shell/common/orv_application.h"

#include "platform/crash_log.h"
#include "platform/message_dlg.h"

#include <exception>

namespace orv {

// Turns whatever an event handler throws into a crash log entry and a message for a replaceable
// reporter, so that the event loop goes on. The message is found by rethrowing the exception in
// flight and catching it by type. That works only inside a catch block; elsewhere the bare throw
// would end the program.
QString CurrentExceptionMessage()
{
    try {
        throw;
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("Unknown exception");
    }
}

TOrvApplication::TOrvApplication(int &argc, char **argv)
    : QApplication(argc, argv),
      FReporter([](const QString &message) { ShowMessageDlg(message, mtError, mbOK); })
{
}

bool TOrvApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        HandleCurrentException(QStringLiteral("Exception in an event handler"));
        return false;
    }
}

void TOrvApplication::HandleCurrentException(const QString &where)
{
    const QString message = CurrentExceptionMessage();
    WriteCrashReport(where + QStringLiteral(": ") + message);
    // An exception raised while the report is on screen is logged, not shown again.
    if (FReporting > 0 || !FReporter)
        return;
    // A reporter that runs an event loop of its own can come back here through notify. The counter
    // stays above 0 until the outer report has returned or thrown.
    ++FReporting;
    try {
        FReporter(message);
    } catch (...) {
        WriteCrashReport(QStringLiteral("Exception while reporting an exception: ") + CurrentExceptionMessage());
    }
    --FReporting;
}

void TOrvApplication::SetExceptionReporter(std::function<void(const QString &)> reporter)
{
    FReporter = std::move(reporter);
}

} // namespace orv
