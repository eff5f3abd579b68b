// A look at the control's find and replace dialogs as a user works with them (run
// by hand under a virtual screen): finds down and up in the find dialog, one
// replace with the question showing, then replace all; the whole screen is saved
// after each step into the folder given as the first argument.
#include "editor/control/find_dialogs.h"
#include "editor/control/syntax_editor.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <cstdio>

namespace {

QString gFolder;

void Shot(const QString &name)
{
    QTest::qWait(300);
    const QString file = gFolder + u'/' + name + QStringLiteral(".png");
    QGuiApplication::primaryScreen()->grabWindow(0).save(file);
    std::printf("%s\n", qPrintable(file));
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    gFolder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");

    TSyntaxEditor editor;
    editor.setWindowTitle(QStringLiteral("Find and replace"));
    editor.resize(640, 360);
    editor.move(20, 20);
    const QString text = QStringLiteral(
        "<p>The cat sat on the mat.</p>\r<p>A cat and another cat.</p>\r<p>No dog here, only a cat.</p>\r");
    editor.SetTextMessage(&text);
    editor.show();
    if (!QTest::qWaitForWindowExposed(&editor))
        return 1;

    // Find down twice, then up once.
    editor.SetSelection(0, 0);
    editor.DoSearch(0, QStringLiteral("cat"));
    TFindDialog &find = *editor.FindDialog();
    find.move(360, 420);
    find.FindNextButton()->click();
    find.FindNextButton()->click();
    Shot(QStringLiteral("1-find-down"));
    find.SetOptions(find.Options() & ~quint32(frDown));
    find.FindNextButton()->click();
    Shot(QStringLiteral("2-find-up"));

    // One replace, with the question on screen.
    editor.SetSelection(0, 0);
    editor.ReplaceDialog(0);
    TReplaceDialog &replace = *editor.ReplaceDialogWindow();
    replace.move(360, 420);
    replace.SetFindText(QStringLiteral("cat"));
    replace.SetReplaceText(QStringLiteral("lion"));
    Shot(QStringLiteral("3-replace-dialog"));
    int questions = 0;
    QTimer answer;
    answer.setInterval(50);
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        ++questions;
        Shot(QStringLiteral("4-question"));
        for (QAbstractButton *b : box->buttons())
            if (b->text() == (questions == 1 ? QStringLiteral("&Yes") : QStringLiteral("Cancel")))
                b->click();
    });
    answer.start();
    replace.ReplaceButton()->click();
    answer.stop();
    Shot(QStringLiteral("5-replaced-once"));

    editor.SetSelection(0, 0);
    replace.ReplaceAllButton()->click();
    Shot(QStringLiteral("6-replaced-all"));
    std::printf("%s\n", qPrintable(editor.Core().Text().replace(u'\r', u'\n')));
    return 0;
}
