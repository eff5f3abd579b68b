// A look at replace in files as a user works with it (run by hand under a virtual
// screen): Replace, the "Replace in files" tab over a folder of three pages with
// "Confirm replace", the first question, then All and the search results, then a
// search for the replacement with its hits. The
// whole screen is saved after each step into the folder given as the first argument.
#include "platform/message_dlg.h"
#include "shell/window/main_form.h"
#include "tools/find/find_window.h"
#include "tools/find/wait_window.h"
#include "tools/site_tools.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cstdio>

using namespace orv;

namespace {

QString gFolder;

void Shot(const QString &name)
{
    QTest::qWait(400);
    const QString file = gFolder + u'/' + name + QStringLiteral(".png");
    QGuiApplication::primaryScreen()->grabWindow(0).save(file);
    std::printf("%s\n", qPrintable(file));
}

} // namespace

int main(int argc, char **argv)
{
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    QApplication app(argc, argv);
    gFolder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    QTemporaryDir programDir, site;
    const char *pages[] = {
        "<html>\n<body>\n<p>Our old price list.</p>\n<table>\n<tr><td>old</td><td>12</td></tr>\n</table>\n</body>\n</html>\n",
        "<html>\n<body>\n<h1>News</h1>\n<p>Nothing old here, only news.</p>\n</body>\n</html>\n",
        "<html>\n<body>\n<p>Contact</p>\n<p>Old address: Main street 1.</p>\n</body>\n</html>\n",
    };
    const char *names[] = {"prices.htm", "news.htm", "contact.htm"};
    for (int i = 0; i < 3; ++i) {
        QFile f(site.filePath(QString::fromLatin1(names[i])));
        if (f.open(QIODevice::WriteOnly))
            f.write(pages[i]);
    }

    TMainFormSetup setup;
    setup.ProgramDir = programDir.path();
    setup.SystemDataDir = QStringLiteral(ORV_DATA_DIR);
    TMainForm form(setup);
    // A box of the first run would wait for a hand; it is named and answered No.
    form.OnMessageDlg = [](const QString &text, int, int) {
        std::printf("box: %s\n", qPrintable(text));
        return int(mrNo);
    };
    form.SetServices(nullptr, std::make_unique<TSiteTools>(form));
    form.resize(1000, 700);
    form.show();
    if (!QTest::qWaitForWindowExposed(&form))
        return 1;

    int step = 0;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        if (auto *find = qobject_cast<TFindform *>(modal); find && step == 0) {
            step = 1;
            // Out of the poll: the click runs the wait window's modal loop, and a
            // timer does not fire again while its own handler runs.
            QTimer::singleShot(0, find, [&, find] {
            QTest::keyClick(find, Qt::Key_Tab, Qt::ControlModifier);
            find->findtext->setEditText(QStringLiteral("old"));
            find->replacetext->setEditText(QStringLiteral("<b>former</b>"));
            find->AMRadioButton3->setChecked(true);
            find->Dirs->setEditText(site.path());
            find->Recursive->setChecked(true);
            find->confirm->setChecked(true);
            Shot(QStringLiteral("i76_replace_in_files_tab"));
            find->Find->click();
            });
        } else if (auto *wait = qobject_cast<TWaitForm *>(modal); wait && step == 1 && wait->Button2->isEnabled()) {
            step = 2;
            Shot(QStringLiteral("i76_confirmation"));
            wait->Button6->click();
        }
    });
    poll.start();
    form.ExecuteCommand(82);
    poll.stop();
    Shot(QStringLiteral("i76_results"));

    // A search writes one line per hit, the hit in bold.
    form.ExecuteCommand(85);
    if (auto *find = form.findChild<TFindform *>()) {
        find->findtext->setEditText(QStringLiteral("former"));
        find->Find->click();
    }
    Shot(QStringLiteral("i76_hits"));
    return 0;
}
