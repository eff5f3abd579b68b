// Drives the real main window as a user would, for a look under a virtual screen:
//
//   probe PROGRAMDIR FILE1 FILE2   opens both files, types "Edited: " at the start
//                                   of the second, saves it, waits 4 s (screenshot
//                                   time), closes it and ends the program
#include "editor/control/syntax_editor.h"
#include "shell/common/editor_entry.h"
#include "shell/window/main_form.h"

#include <QApplication>
#include <QTest>
#include <QTimer>

#include <cstdio>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc < 4)
        return 5;
    orv::TMainFormSetup setup;
    setup.ProgramDir = QString::fromLocal8Bit(argv[1]);
    setup.SystemDataDir = QStringLiteral(ORV_PROBE_DATA_DIR);
    setup.Params = {QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3])};
    orv::TMainForm form(setup);
    form.resize(1000, 700);
    form.show();
    QTimer::singleShot(1500, [&] {
        TSyntaxEditor *editor = form.CurrentEditor();
        if (!editor)
            return QCoreApplication::exit(2);
        editor->setFocus();
        editor->SetSelStart(0);
        QTest::keyClicks(editor, QStringLiteral("Edited: "));
        // Without the editor's key input the text goes in as an edit of its own.
        if (!editor->Core().Text().startsWith(QLatin1String("Edited: ")))
            editor->SetSelText(u"Edited: ");
        std::printf("modified=%d tabs=%d\n", int(form.CurrentEntry()->Modified), form.TabCount());
        form.ExecuteCommand(6);
        std::printf("saved modified=%d title=%s\n", int(form.CurrentEntry()->Modified),
                    qPrintable(form.windowTitle()));
        std::fflush(stdout);
        QTimer::singleShot(4000, [&] {
            form.ExecuteCommand(3);
            std::printf("closed tabs=%d\n", form.TabCount());
            std::fflush(stdout);
            form.close();
            QCoreApplication::exit(0);
        });
    });
    return app.exec();
}
