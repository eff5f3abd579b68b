// The document-information and publishing windows as a user works with them, on
// the real main window under a virtual X screen: real drags by xdotool, and a
// picture of each step (run by hand).
//
//   probe OUTDIR   writes OUTDIR/i77_*.png and reports each step on stdout
#include "shell/common/project_tree_view.h"
#include "shell/window/main_form.h"
#include "tools/docinfo/info_window.h"
#include "tools/publish/publish_window.h"
#include "tools/site_tools.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cstdio>

using namespace orv;

namespace {

// Set once by main from its argument, before the first picture; shot() only appends a file name,
// so the folder has to exist beforehand.
QString outDir;

// Flushes after the line, so that with stdout going to a pipe the steps still appear as they
// happen and none is lost in a buffer.
void say(const QString &text)
{
    std::printf("%s\n", text.toUtf8().constData());
    std::fflush(stdout);
}

// Runs the pending events first, so that layouts and repaints caused by the last step are in the
// picture. The grab renders the widget itself, so another window lying over it does not show.
void shot(QWidget &w, const char *name)
{
    QApplication::processEvents();
    w.grab().save(outDir + QStringLiteral("/i77_") + QLatin1String(name) + QStringLiteral(".png"));
}

// Replaces what the file held. The QFile closes as it goes out of scope, so the bytes are on disk
// for the next reader when this returns.
void put(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
}

// Takes a rectangle in viewport coordinates, as visualItemRect() gives it, and returns its centre
// in screen coordinates, which xdotool works in.
QPoint global(QWidget *viewport, const QRect &rect)
{
    return viewport->mapToGlobal(rect.center());
}

// A real mouse drag through the X server, from one point to another.
void drag(QPoint from, QPoint to)
{
    // Detached, because this process must go on running its event loop to receive the press, the
    // moves and the drop; the caller waits for the effect with waitFor(). The small first move is
    // there to pass Qt's drag start distance, and the later stops give the target moves to react
    // to. From (1000, 100) to (200, 300) the pointer visits (1020, 105), (600, 200) and (200, 300)
    // before the release.
    QProcess::startDetached(
        QStringLiteral("sh"),
        {QStringLiteral("-c"), QStringLiteral("xdotool mousemove %1 %2 sleep 0.3 mousedown 1 sleep 0.3 mousemove %3 %4 "
                                              "sleep 0.3 mousemove %5 %6 sleep 0.3 mousemove %7 %8 sleep 0.5 mouseup 1")
                                   .arg(from.x()).arg(from.y()).arg(from.x() + 20).arg(from.y() + 5)
                                   .arg((from.x() + to.x()) / 2).arg((from.y() + to.y()) / 2).arg(to.x()).arg(to.y())});
}

// Processes events while it polls, which is what lets a drag started by drag() arrive at all.
// Returns false once ms have passed without the condition holding.
bool waitFor(const std::function<bool()> &done, int ms = 15000)
{
    return QTest::qWaitFor(done, ms);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // Every early return has its own exit code, so a run that stops tells by the code alone which
    // step it did not get past.
    if (argc < 2)
        return 5;
    outDir = QString::fromLocal8Bit(argv[1]);
    QTemporaryDir programDir, home;
    // Has to be set before the main form is built, so that settings looked up under this variable
    // come from a temporary folder that goes away with the run.
    qputenv("XDG_CONFIG_HOME", home.path().toLocal8Bit());
    const QString site = programDir.path() + QStringLiteral("/site");
    QDir().mkpath(site + QStringLiteral("/img"));
    // The page names gone.png, which is never written, so the list is built from present files and
    // a missing one.
    put(site + QStringLiteral("/index.htm"),
        "<html><body><img src=\"img/logo.gif\"><img src=\"img/photo.jpg\"><img src=\"img/gone.png\">\r\n"
        "<a href=\"about.htm\">About</a></body></html>\r\n");
    put(site + QStringLiteral("/about.htm"), "<p>About</p>\n");
    // The two sizes differ widely and are known, so the printed figures can be checked: both
    // pictures selected come to 1843 + 250000 = 251843 bytes.
    put(site + QStringLiteral("/img/logo.gif"), QByteArray(1843, 'g'));
    put(site + QStringLiteral("/img/photo.jpg"), QByteArray(250000, 'j'));
    QFile old(site + QStringLiteral("/img/logo.gif"));
    // Makes logo.gif three days older than the other files, so that sorting by modification time
    // has something to order. ReadWrite keeps the content, and the file must be open for its time
    // to be set.
    if (!old.open(QIODevice::ReadWrite) ||
        !old.setFileTime(QDateTime::currentDateTime().addDays(-3), QFileDevice::FileModificationTime))
        return 9;
    old.close();

    TMainFormSetup setup;
    setup.ProgramDir = programDir.path();
    setup.SystemDataDir = QStringLiteral(ORV_PROBE_DATA_DIR);
    TMainForm form(setup);
    form.SetServices(nullptr, std::make_unique<TSiteTools>(form));
    // The three windows are laid out side by side, because a drag lands on whatever is on top at
    // that point. The form takes x 0 to 900, the list 920 to 1880 and the publish window 920 to
    // 1680 below it, down to y 960, so the virtual screen must be at least 1880 by 960.
    form.resize(900, 700);
    form.move(0, 0);
    form.show();
    if (!QTest::qWaitForWindowExposed(&form))
        return 8;
    form.OpenFile(site + QStringLiteral("/index.htm"), false, false, false);

    // The options dialog before the list: its defaults, accepted.
    QTimer accept;
    // A modal dialog runs its own event loop inside the call that opened it, and only a timer gets
    // a turn there. Input dialogs are passed over, since accepting one here would take its text
    // before the session step has filled it in.
    QObject::connect(&accept, &QTimer::timeout, [] {
        if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
            if (!qobject_cast<QInputDialog *>(dialog))
                dialog->accept();
    });
    // Started before the command, which does not return while its options dialog is up.
    accept.start(50);
    form.ExecuteCommand(361);
    auto *info = app.findChild<TInfoForm *>();
    // Goes through the top-level widgets, since a window need not be a child of the application
    // object, where findChild() looks.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *f = qobject_cast<TInfoForm *>(w))
            info = f;
    if (!info)
        return 6;
    info->move(920, 0);
    info->resize(960, 360);
    waitFor([&] { return info->isVisible(); });
    shot(*info, "info_rows");
    say(QStringLiteral("rows %1, %2, total %3 %4").arg(info->files->topLevelItemCount())
            .arg(info->Label1->text(), info->TotalSize->text(), info->TotalWeight->text()));

    QHeaderView *header = info->files->header();
    // The middle of column 5 in the header's viewport: a section starting at 400 and 100 wide is
    // clicked at 450.
    const int x = header->sectionViewportPosition(5) + header->sectionSize(5) / 2;
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, header->height() / 2));
    shot(*info, "info_modified_1");
    QStringList order;
    for (int i = 0; i < info->files->topLevelItemCount(); ++i)
        order << info->files->topLevelItem(i)->text(0);
    say(QStringLiteral("modified once: ") + order.join(u' '));
    // Clicks the same section again, so that the two printed orders can be compared.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, header->height() / 2));
    order.clear();
    for (int i = 0; i < info->files->topLevelItemCount(); ++i)
        order << info->files->topLevelItem(i)->text(0);
    say(QStringLiteral("modified twice: ") + order.join(u' '));
    shot(*info, "info_modified_2");

    // Two rows with the pictures: click, then Ctrl+click.
    QTreeWidget *files = info->files;
    // Found by name, because the header clicks have moved the rows; the item pointers stay good
    // through a sort.
    QTreeWidgetItem *first = nullptr, *second = nullptr;
    for (int i = 0; i < files->topLevelItemCount(); ++i) {
        const QString name = files->topLevelItem(i)->text(0);
        if (name == QLatin1String("logo.gif"))
            first = files->topLevelItem(i);
        if (name == QLatin1String("photo.jpg"))
            second = files->topLevelItem(i);
    }
    QTest::mouseClick(files->viewport(), Qt::LeftButton, {}, files->visualItemRect(first).center());
    // Without Ctrl this click would replace the first row's selection instead of adding to it.
    QTest::mouseClick(files->viewport(), Qt::LeftButton, Qt::ControlModifier, files->visualItemRect(second).center());
    shot(*info, "info_selected");
    say(QStringLiteral("selected %1 %2").arg(info->SelSize->text(), info->SelWeight->text()));

    // Onto a group of the project.
    TProjectTreeView &tree = *form.projecttree;
    QTreeWidgetItem *root = tree.topLevelItem(0);
    // The parent passed here makes the tree own the group. It is expanded into view next, as an
    // item inside a collapsed branch has no rectangle to drop on.
    auto *group = new QTreeWidgetItem(root, {QStringLiteral("Pictures")});
    tree.expandAll();
    QApplication::processEvents();
    // The press falls on a row that is already selected, so the drag takes both rows, and the wait
    // is for two children.
    drag(global(files->viewport(), files->visualItemRect(first)), global(tree.viewport(), tree.visualItemRect(group)));
    const bool added = waitFor([&] { return group->childCount() == 2; });
    // The group got its children after the first expandAll(), so it is opened again for the
    // picture.
    tree.expandAll();
    shot(form, "project_tree");
    QStringList children;
    for (int i = 0; i < group->childCount(); ++i)
        children << group->child(i)->text(0);
    say(QStringLiteral("project group: %1 %2").arg(added ? "added" : "NOT added", children.join(u' ')));

    // The publish window takes the same rows.
    form.ExecuteCommand(351);
    TPublishform *publish = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *f = qobject_cast<TPublishform *>(w))
            publish = f;
    if (!publish)
        return 7;
    publish->move(920, 400);
    publish->resize(760, 560);
    // The tree takes a drop only while its page is the one showing, so the page is switched and
    // the two roots are filled in before the drag.
    publish->PageControl1->setCurrentWidget(publish->What);
    publish->Localroot->setText(site);
    publish->Remoteroot->setText(QStringLiteral("/www"));
    waitFor([&] { return publish->isVisible(); });
    QApplication::processEvents();
    // Puts the selection back to exactly the two pictures, whatever the first drag left selected.
    for (int i = 0; i < files->topLevelItemCount(); ++i)
        files->topLevelItem(i)->setSelected(files->topLevelItem(i) == first || files->topLevelItem(i) == second);
    drag(global(files->viewport(), files->visualItemRect(first)),
         global(publish->TreeView1->viewport(), publish->TreeView1->viewport()->rect()));
    // Waits for three top-level nodes although two rows are dragged. Running out of time only
    // changes the printed word; the steps go on.
    const bool dropped = waitFor([&] { return publish->TreeView1->topLevelItemCount() == 3; });
    publish->Button3Click();
    publish->TreeView1->expandAll();
    shot(*publish, "publish_tree");
    QStringList nodes;
    // Prints a node, its first child and the state numbers of both, as in "a -> b [1/0]"; it
    // relies on every top-level node having a child.
    for (int i = 0; i < publish->TreeView1->topLevelItemCount(); ++i)
        nodes << publish->TreeView1->topLevelItem(i)->text(0) + QStringLiteral(" -> ") +
                     publish->TreeView1->topLevelItem(i)->child(0)->text(0) +
                     QStringLiteral(" [%1/%2]").arg(publish->TreeView1->topLevelItem(i)->data(0, kPublishStateRole).toInt())
                         .arg(publish->TreeView1->topLevelItem(i)->child(0)->data(0, kPublishStateRole).toInt());
    say(QStringLiteral("publish %1: %2").arg(dropped ? "dropped" : "NOT dropped", nodes.join(QStringLiteral("; "))));

    // A new session, away and back.
    publish->PageControl1->setCurrentWidget(publish->TabSheet1);
    publish->FTPServer->setText(QStringLiteral("ftp.first.example"));
    QTimer name;
    // Answers the name prompt from inside the click on NewButton, which blocks until the prompt is
    // closed.
    QObject::connect(&name, &QTimer::timeout, [] {
        if (auto *dialog = qobject_cast<QInputDialog *>(QApplication::activeModalWidget())) {
            dialog->setTextValue(QStringLiteral("Mirror"));
            dialog->accept();
        }
    });
    name.start(50);
    publish->NewButton->click();
    name.stop();
    publish->FTPServer->setText(QStringLiteral("ftp.mirror.example"));
    shot(*publish, "publish_new_session");
    // Setting the index from code does not send activated(), which Qt keeps for a choice by the
    // user, so it is emitted by hand to make the window switch sessions.
    publish->Session->setCurrentIndex(publish->Session->findText(QStringLiteral("Session1")));
    emit publish->Session->activated(publish->Session->currentIndex());
    say(QStringLiteral("Session1: ") + publish->FTPServer->text());
    publish->Session->setCurrentIndex(publish->Session->findText(QStringLiteral("Mirror")));
    emit publish->Session->activated(publish->Session->currentIndex());
    say(QStringLiteral("Mirror: ") + publish->FTPServer->text());
    shot(*publish, "publish_session_back");
    // Both windows close while the accept timer still runs, so a dialog raised on closing cannot
    // hold the run up.
    publish->close();
    info->close();
    accept.stop();
    // Gives every message box the same fixed answer, so that closing the form does not wait for a
    // user.
    form.OnMessageDlg = [](const QString &, int, int) { return 7; };
    form.close();
    return 0;
}
