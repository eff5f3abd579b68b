// Drives the real main window for a look at a file drop under a virtual screen:
//
//   probe PROGRAMDIR PAGE FILE...   opens the page, drops the files on its editor
//                                    after the first "<p>" as a drop from the file
//                                    list hands them over, waits 4 s (screenshot
//                                    time), undoes once, waits 4 s and ends
#include "editor/control/editor_messages.h"
#include "editor/control/syntax_editor.h"
#include "shell/common/editor_entry.h"
#include "shell/window/main_form.h"

#include <QApplication>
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
    setup.Params = {QString::fromLocal8Bit(argv[2])};
    QStringList files;
    for (int i = 3; i < argc; ++i)
        files << QString::fromLocal8Bit(argv[i]);
    orv::TMainForm form(setup);
    form.resize(1000, 700);
    form.show();
    QTimer::singleShot(1500, [&] {
        TSyntaxEditor *editor = form.CurrentEditor();
        if (!editor || !editor->OnFilesDropped)
            return QCoreApplication::exit(2);
        editor->setFocus();
        const qint64 at = editor->Store().Text().indexOf(QStringLiteral("<p>")) + 3;
        QPoint point;
        editor->PerformMessage(EM_POSFROMCHAR, quintptr(&point), at);
        editor->OnFilesDropped(*editor, files, point + QPoint(1, 1));
        std::printf("dropped modified=%d\n%s\n", int(form.CurrentEntry()->Modified), qPrintable(editor->Core().Text()));
        std::fflush(stdout);
        QTimer::singleShot(4000, [&, editor] {
            form.ExecuteCommand(20);
            std::printf("undone\n%s\n", qPrintable(editor->Core().Text()));
            std::fflush(stdout);
            QTimer::singleShot(4000, [&] {
                form.close();
                QCoreApplication::exit(0);
            });
        });
    });
    return app.exec();
}
