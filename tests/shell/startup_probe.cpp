// The program's start as main() runs it, on a program folder of the test's
// choosing: one copy per user (lock and socket in RUNTIMEDIR), the main window,
// which closes as soon as it is shown. Errors and notices go to stderr.
//
//   startup_probe PROGRAMDIR RUNTIMEDIR
//   prints "shown" once the window is up; exits with the program's exit code,
//   after the single-copy lock is released.
#include "platform/message_dlg.h"
#include "platform/single_instance.h"
#include "shell/window/main_form.h"
#include "shell/common/program_start.h"

#include <QTimer>

#include <cstdio>
#include <memory>

int main(int argc, char **argv)
{
    if (argc < 3)
        return 5;
    const QString programDir = QString::fromLocal8Bit(argv[1]);
    const QString runtimeDir = QString::fromLocal8Bit(argv[2]);
    std::unique_ptr<orv::TSingleInstance> instance;
    orv::TProgramStart start;
    start.CrashLogFile = programDir + QStringLiteral("/crash.log");
    start.ReportError = [](const QString &message) {
        std::fprintf(stderr, "error: %s\n", qPrintable(message));
    };
    start.SingleInstanceCheck = [&](const QStringList &) {
        instance = std::make_unique<orv::TSingleInstance>(runtimeDir);
        return instance->CheckSingleInstance({}) == orv::TSingleInstance::Outcome::First ? -1 : 4;
    };
    start.CreateMainWindow = [&]() -> QWidget * {
        orv::TMainFormSetup setup;
        setup.ProgramDir = programDir;
        setup.SystemDataDir = QStringLiteral(ORV_PROBE_DATA_DIR);
        setup.Instance = instance.get();
        setup.ReportError = [](const QString &message) {
            std::fprintf(stderr, "notice: %s\n", qPrintable(message));
        };
        setup.ReportNotice = [](const QString &message) {
            std::fprintf(stderr, "notice: %s\n", qPrintable(message));
        };
        auto *form = new orv::TMainForm(setup);
        form->OnMessageDlg = [](const QString &text, int, int) {
            std::fprintf(stderr, "asked: %s\n", qPrintable(text));
            return int(orv::mrNo);
        };
        // Closed once its first document has been made: a tick that sees the tab
        // may come from inside the tab's creation, the next one cannot.
        auto *ticker = new QTimer(form);
        auto seen = std::make_shared<int>(0);
        QObject::connect(ticker, &QTimer::timeout, form, [form, ticker, seen] {
            if (form->TabCount() == 0 || ++*seen < 2)
                return;
            ticker->stop();
            std::printf("shown\n");
            std::fflush(stdout);
            form->close();
        });
        ticker->start(50);
        return form;
    };
    const int rc = orv::ProgramMain(argc, argv, start);
    instance.reset();
    return rc;
}
