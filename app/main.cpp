// The program: one running copy per user, then the main window with the writing
// aids and the tools.
#include "aids/writing_aids.h"
#include "platform/single_instance.h"
#include "shell/window/main_form.h"
#include "shell/common/program_paths.h"
#include "shell/common/program_start.h"
#include "tools/site_tools.h"

#include <QByteArray>
#include <QCoreApplication>

#include <cstdio>
#include <cstring>
#include <memory>

namespace {

// Without a display Qt would end the program with a terse abort of its own.
bool displayAvailable(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "-platform") == 0)
            return true;
    return !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") || !qEnvironmentVariableIsEmpty("DISPLAY") ||
           !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

} // namespace

int main(int argc, char **argv)
{
    if (!displayAvailable(argc, argv)) {
        std::fprintf(stderr,
                     "orvanehtml: no display to open the window on (neither DISPLAY nor WAYLAND_DISPLAY is set).\n"
                     "Without a screen, run it under a virtual X server:\n"
                     "  xvfb-run -s \"-screen 0 1280x900x24\" %s [files...]\n",
                     argv[0]);
        return 2;
    }

    // The Browser tab's web view shares the window's graphics context; set before the application object.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);

    std::unique_ptr<orv::TSingleInstance> instance;
    QStringList params;
    orv::TProgramStart start;
    start.SingleInstanceCheck = [&](const QStringList &args) {
        params = args;
        instance = std::make_unique<orv::TSingleInstance>();
        switch (instance->CheckSingleInstance(params)) {
        case orv::TSingleInstance::Outcome::First:
            return -1;
        case orv::TSingleInstance::Outcome::HandedOver:
            return 0;
        case orv::TSingleInstance::Outcome::Failed:
            break;
        }
        std::fprintf(stderr, "orvanehtml: %s\n", qPrintable(instance->ErrorString()));
        return 1;
    };
    start.CreateMainWindow = [&]() -> QWidget * {
        orv::TMainFormSetup setup;
        setup.ProgramDir = orv::ProgramDir();
        setup.Params = params;
        setup.Instance = instance.get();
        auto *form = new orv::TMainForm(setup);
        form->SetServices(std::make_unique<orv::TWritingAids>(*form), std::make_unique<orv::TSiteTools>(*form));
        return form;
    };
    const int rc = orv::ProgramMain(argc, argv, start);
    // The window is gone; the lock goes last so no later start finds it half-closed.
    instance.reset();
    return rc;
}
