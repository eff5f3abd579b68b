// A look at the left pane and the message panel as a user works with them (run by
// hand under a virtual screen):
//
//   probe PROGRAMDIR FOLDER   lists FOLDER sorted by size, renames its first file
//                             to "renamed-<name>", adds search and ESI lines,
//                             double-clicks one, and stays open for a screenshot
#include "platform/file_listing.h"
#include "shell/window/file_list_pane.h"
#include "shell/window/main_form.h"

#include <QApplication>
#include <QFileSystemModel>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <cstdio>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc < 3)
        return 5;
    orv::TMainFormSetup setup;
    setup.ProgramDir = QString::fromLocal8Bit(argv[1]);
    setup.SystemDataDir = QStringLiteral(ORV_PROBE_DATA_DIR);
    setup.ReportError = [](const QString &message) { std::fprintf(stderr, "error: %s\n", qPrintable(message)); };
    orv::TMainForm form(setup);
    form.show();
    const QString folder = QString::fromLocal8Bit(argv[2]);
    QTimer::singleShot(500, &form, [&] {
        form.FileFilter = QStringLiteral("*.*");
        form.DirTree->setCurrentIndex(form.DirModel->index(folder));
        form.FileListColumnClick(1);
        if (form.Listing.Count() > 0) {
            const QString first = form.Listing.GetName(0);
            form.FileListModel->setData(form.FileListModel->index(0, 0), QStringLiteral("renamed-") + first,
                                        Qt::EditRole);
        }
        form.FileList->selectAll();
        orv::TMessageLists &lists = form.MessageLists();
        const QString page = folder + QStringLiteral("/page.htm");
        lists.AddMarker(QStringLiteral("5,9~") + page + QStringLiteral("(3):  <b>bold</b> and more"), 2);
        lists.AddMarker(QStringLiteral("1~") + page + QStringLiteral("(4): an alarm * here"), 2);
        lists.AddMarker(QStringLiteral("0~A line without a location"), 2);
        lists.AddMarker(QStringLiteral("12,15~") + page + QStringLiteral("(2): the second hit here"), 2);
        form.LowerPC->setCurrentIndex(2);
        form.Messages->SetItemIndex(3);
        form.MessagesDblClick();
        form.Messages->SetItemIndex(3);
        std::printf("ready\n");
        std::fflush(stdout);
    });
    QTimer::singleShot(60000, &app, &QApplication::quit);
    return app.exec();
}
