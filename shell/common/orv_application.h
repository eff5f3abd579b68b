// The program's application object: no exception crosses the event loop.
#pragma once

#include <QApplication>
#include <functional>

namespace orv {

class TOrvApplication : public QApplication {
public:
    TOrvApplication(int &argc, char **argv);

    // An exception that an event handler lets out is written to the crash log
    // and shown to the user; the event counts as not handled.
    bool notify(QObject *receiver, QEvent *event) override;

    // Logs the exception being handled (call inside a catch block) and reports it.
    void HandleCurrentException(const QString &where);

    // What shows a caught exception's message; by default an error box.
    void SetExceptionReporter(std::function<void(const QString &message)> reporter);

private:
    std::function<void(const QString &)> FReporter;
    int FReporting = 0;
};

// The message of the exception being handled, in a catch block.
QString CurrentExceptionMessage();

} // namespace orv
