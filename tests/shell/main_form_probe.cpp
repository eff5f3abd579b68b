// A first copy of the program for the hand-over tests: the real main window on a
// configuration folder of the test's choosing, reporting on stdout.
//
//   probe PROGRAMDIR   print "first" once the window is shown, then
//                      "dropped\t<name>..." per hand-over; exit 0 after the first
//                      one (3 after 20 s)
#include "platform/single_instance.h"
#include "shell/window/main_form.h"

#include <QApplication>
#include <QTimer>

#include <cstdio>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc < 2)
        return 5;
    orv::TSingleInstance instance;
    if (instance.CheckSingleInstance({}) != orv::TSingleInstance::Outcome::First || !instance.IsListening()) {
        std::fprintf(stderr, "not first: %s\n", qPrintable(instance.ErrorString()));
        return 4;
    }
    orv::TMainFormSetup setup;
    setup.ProgramDir = QString::fromLocal8Bit(argv[1]);
    setup.SystemDataDir = QStringLiteral(ORV_PROBE_DATA_DIR);
    setup.Instance = &instance;
    setup.ReportError = [](const QString &message) { std::fprintf(stderr, "error: %s\n", qPrintable(message)); };
    orv::TMainForm form(setup);
    QObject::connect(&form, &orv::TMainForm::FilesDropped, [&](const QStringList &names) {
        std::printf("dropped");
        for (const QString &n : names)
            std::printf("\t%s", n.toUtf8().constData());
        std::printf("\n");
        std::fflush(stdout);
        form.close();
    });
    form.show();
    std::printf("first\n");
    std::fflush(stdout);
    QTimer::singleShot(20000, [] { QCoreApplication::exit(3); });
    return app.exec();
}
