// A stand-in program for the single-instance tests, started by them as a real process.
//
//   helper DIR serve COUNT            first copy: print "first", then one line
//                                     "handover\t<name>\t<name>..." per hand-over;
//                                     exit 0 after COUNT of them (3 after 20 s)
//   helper DIR hold MS COUNT          become the first copy but run no event loop
//                                     for MS milliseconds (a copy still starting), then serve
//   helper DIR lockonly MS            hold the lock for MS milliseconds and never listen
//   helper DIR crash                  become the first copy and die at once,
//                                     leaving the lock file and the socket behind
//   helper DIR second RETRY FILES...  a later start: exit 0 when handed over,
//                                     1 (message on stderr) when it failed, 2 when it was first
#include "platform/single_instance.h"

#include <QCoreApplication>
#include <QLockFile>
#include <QThread>
#include <QTimer>

#include <cstdio>
#include <unistd.h>

using orv::TSingleInstance;

namespace {

int serve(TSingleInstance &instance, int count, unsigned long startingMs = 0)
{
    if (instance.CheckSingleInstance({}) != TSingleInstance::Outcome::First || !instance.IsListening()) {
        std::fprintf(stderr, "not first: %s\n", qPrintable(instance.ErrorString()));
        return 4;
    }
    if (startingMs) {
        // Lock taken, event loop not running yet: as while the main window is built.
        std::printf("holding\n");
        std::fflush(stdout);
        QThread::msleep(startingMs);
    }
    std::printf("first\n");
    std::fflush(stdout);
    int received = 0;
    QObject::connect(&instance, &TSingleInstance::HandedOver, [&](const QStringList &names) {
        std::printf("handover");
        for (const QString &n : names)
            std::printf("\t%s", n.toUtf8().constData());
        std::printf("\n");
        std::fflush(stdout);
        if (++received == count)
            QCoreApplication::exit(0);
    });
    instance.StartDelivery();
    QTimer::singleShot(20000, [] { QCoreApplication::exit(3); });
    return QCoreApplication::exec();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3)
        return 5;
    const QString dir = args[1];
    const QString mode = args[2];
    TSingleInstance instance(dir);

    if (mode == QLatin1String("serve") && args.size() == 4)
        return serve(instance, args[3].toInt());

    if (mode == QLatin1String("lockonly") && args.size() == 4) {
        QLockFile lock(instance.LockFileName());
        lock.setStaleLockTime(0);
        if (!lock.tryLock(0))
            return 4;
        std::printf("holding\n");
        std::fflush(stdout);
        QThread::msleep(args[3].toULong());
        return 0;
    }

    if (mode == QLatin1String("hold") && args.size() == 5)
        return serve(instance, args[4].toInt(), args[3].toULong());

    if (mode == QLatin1String("crash")) {
        if (instance.CheckSingleInstance({}) != TSingleInstance::Outcome::First || !instance.IsListening())
            return 4;
        std::fflush(stdout);
        _exit(0);
    }

    if (mode == QLatin1String("second") && args.size() >= 4) {
        switch (instance.CheckSingleInstance(args.mid(4), args[3].toInt())) {
        case TSingleInstance::Outcome::HandedOver:
            return 0;
        case TSingleInstance::Outcome::Failed:
            std::fprintf(stderr, "%s\n", qPrintable(instance.ErrorString()));
            return 1;
        case TSingleInstance::Outcome::First:
            return 2;
        }
    }
    return 5;
}
