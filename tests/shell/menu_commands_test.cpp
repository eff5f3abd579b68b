// Every command of the menu bar, run once in menu order on an open page: what the
// status line and the prompts say. The table in tests/data/menu_commands.txt pins
// it, so that moving code between files and libraries changes no command.
#include "main_form_fixture.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QKeySequence>
#include <QMap>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>

using namespace orv;
using namespace orv::testing;

namespace {

// Commands that leave the program, start other programs (user functions among
// them), print, load the settings library, or show a web page; the rest run.
bool runsHere(int n)
{
    static const int skipped[] = {4, 9, 10, 12, 42, 43, 44, 45, 400, 401, 402, 403};
    return n < 100000 && std::find(std::begin(skipped), std::end(skipped), n) == std::end(skipped);
}

void collect(QMenu *menu, QList<QAction *> &actions)
{
    for (QAction *action : menu->actions()) {
        if (action->menu()) {
            collect(action->menu(), actions);
            continue;
        }
        bool ok = false;
        const int n = action->data().toInt(&ok);
        if (ok && n > 0 && runsHere(n))
            actions << action;
    }
}

using MenuCommands = MainWindowFixture;

// The visible items of a menu (or of the menu bar) that share an underlined
// letter, each clash as "letter: caption | caption"; the submenus are visited
// too, the plug-ins' own menu excepted, whose captions the plug-in table gives.
void letterClashes(const QString &where, const QList<QAction *> &items, QStringList &clashes)
{
    QMap<QString, QStringList> byLetter;
    for (QAction *item : items) {
        if (item->isSeparator() || !item->isVisible())
            continue;
        const QString letter = QKeySequence::mnemonic(item->text()).toString();
        if (!letter.isEmpty())
            byLetter[letter] << item->text().section(u'\t', 0, 0);
        if (QMenu *menu = item->menu(); menu && menu->objectName() != QLatin1String("Experts1")) {
            emit menu->aboutToShow();
            letterClashes(item->text(), menu->actions(), clashes);
        }
    }
    for (auto it = byLetter.cbegin(); it != byLetter.cend(); ++it)
        if (it.value().size() > 1)
            clashes << where + u' ' + it.key() + QStringLiteral(": ") + it.value().join(QStringLiteral(" | "));
}

// Alt and a letter reach one item of the open menu: no two items of one menu
// share their letter, but for pairs whose captions both come as they are.
TEST_F(MenuCommands, NoTwoItemsOfAMenuShareTheirUnderlinedLetter)
{
    ASSERT_TRUE(page("<p>x</p>\r\n"));
    QStringList clashes;
    letterClashes(QStringLiteral("(menu bar)"), form->menuBar()->actions(), clashes);
    const QStringList given{
        QStringLiteral("&File Alt+A: Save &as... | Close &all"),
        QStringLiteral("&File Alt+R: &Reopen | P&rinter setup..."),
    };
    EXPECT_EQ(clashes.join(u'\n').toStdString(), given.join(u'\n').toStdString());
}

TEST_F(MenuCommands, EveryMenuCommandSaysWhatItDid)
{
    form->OnOpenUrl = [](const QUrl &) { return false; };
    form->OnOpenDialog = [](TOpenDialogResult &) { return false; };
    form->OnInputQuery = [](const QString &, const QString &, QString &) { return false; };
    form->OnMacroFileDialog = [](bool, const TSaveDialogSetup &) { return QString(); };
    form->OnPrinterSetup = [](QPrinter &) {};
    // Paste and what follows it read the clipboard: empty, whatever a test before left there.
    QGuiApplication::clipboard()->clear();
    TSyntaxEditor *editor = page("<html><body>\r\n<p>abc <b>def</b></p>\r\n</body></html>\r\n", 10, 13);
    ASSERT_TRUE(editor);

    QList<QAction *> actions;
    for (QAction *top : form->menuBar()->actions())
        if (top->menu())
            collect(top->menu(), actions);
    ASSERT_GT(actions.size(), 100);

    // A window that runs modally is closed at once and named in the row.
    QString modal;
    QTimer closer;
    closer.setInterval(5);
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (QWidget *w = QApplication::activeModalWidget()) {
            modal = QString::fromLatin1(w->metaObject()->className());
            if (auto *dialog = qobject_cast<QDialog *>(w))
                dialog->reject();
            else
                w->close();
        }
    });
    closer.start();

    const QString docsPath = docs.path(), programPath = programDir.path();
    auto plain = [&](QString text) {
        text.replace(docsPath, QStringLiteral("<docs>"));
        text.replace(programPath, QStringLiteral("<program>"));
        text.replace(u'\r', QStringLiteral("\\r"));
        text.replace(u'\n', QStringLiteral("\\n"));
        return text;
    };
    QStringList rows;
    for (QAction *action : actions) {
        const int n = action->data().toInt();
        const qsizetype promptsBefore = prompts.size();
        modal.clear();
        form->ClearStatusMessage();
        if (action->isEnabled())
            action->trigger();
        QCoreApplication::processEvents();
        QStringList said;
        for (qsizetype i = promptsBefore; i < prompts.size(); ++i)
            said << plain(prompts[i].Text);
        rows << QStringLiteral("%1\t%2\t%3\t%4\t%5")
                    .arg(n)
                    .arg(plain(action->text()), plain(form->StatusPanelText(5).trimmed()), said.join(u'|'), modal);
        // Each command starts from the page again.
        if (!form->CurrentEntry())
            page("<p>again</p>");
    }
    closer.stop();

    const QString table = rows.join(u'\n') + u'\n';
    QFile expected(QStringLiteral(ORV_TEST_DATA "/menu_commands.txt"));
    if (qEnvironmentVariableIsSet("ORV_WRITE_MENU_TABLE")) {
        ASSERT_TRUE(expected.open(QIODevice::WriteOnly | QIODevice::Truncate));
        expected.write(table.toUtf8());
        return;
    }
    ASSERT_TRUE(expected.open(QIODevice::ReadOnly)) << "tests/data/menu_commands.txt";
    const QStringList want = QString::fromUtf8(expected.readAll()).split(u'\n');
    const QStringList got = table.split(u'\n');
    for (qsizetype i = 0; i < std::max(want.size(), got.size()); ++i)
        EXPECT_EQ(got.value(i).toStdString(), want.value(i).toStdString()) << "row " << i + 1;
}

} // namespace
