// The main window's own input on the real window: keys before its controls,
// drops of files, the tab row's right click, the File menu and the developer items.
#include "fake_services.h"
#include "main_form_fixture.h"

#include "platform/ini_file.h"
#include "shell/window/file_list_pane.h"
#include "shell/common/project_tree_view.h"

#include <QAction>
#include <QClipboard>
#include <QDialog>
#include <QDragEnterEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QTabBar>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

using namespace orv;
using namespace orv::testing;

namespace {

// Counts the presses of J that reach the object itself.
class KeyCounter : public QObject {
public:
    int JPresses = 0;
    bool eventFilter(QObject *, QEvent *event) override
    {
        // The type is checked first because the cast is valid only for key events. The
        // shortcut-override event that Qt may send ahead of a press has another type and is not
        // counted.
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_J)
            ++JPresses;
        // False lets the event go on to the watched editor, so counting does not change what the
        // key does there.
        return false;
    }
};

// Adds an active window to the base fixture. A widget reports hasFocus() only inside the active
// window, and the focus waits in these tests depend on that.
class MainFormInput : public MainWindowFixture {
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    }
    QString functionDat() const { return configDir() + QStringLiteral("settings/function.dat"); }
    // User functions that wrap the selection in the marks, each on a short-cut value.
    void defineFunctions(const QList<std::tuple<int, int, const char *>> &functions)
    {
        {
            // The inner block destroys this object before LoadSettings runs, so the window rereads
            // the settings with no second user of the definitions file around.
            TIniFile definitions(functionDat());
            for (const auto &[n, shortCut, mark] : functions) {
                const QString section = QString::number(n);
                definitions.WriteString(section, QStringLiteral("type"), QStringLiteral("0"));
                // The mark [j] is stored as ~[j]~, and the post text ~~ is the same frame with
                // nothing between.
                definitions.WriteString(section, QStringLiteral("pretext"), QStringLiteral("~%1~").arg(mark));
                definitions.WriteString(section, QStringLiteral("posttext"), QStringLiteral("~~"));
                definitions.WriteString(section, QStringLiteral("scut"), QString::number(shortCut));
            }
        }
        form->LoadSettings();
    }
    // Waits on the memo's own hasFocus(), since the key tests send their events to that widget.
    // The result is null when the file did not open, so callers assert it first.
    TSyntaxEditor *focusedDocument(const QByteArray &text)
    {
        TEditorEntry *entry = open(put(QStringLiteral("page.htm"), text));
        if (!entry)
            return nullptr;
        entry->Memo->setFocus();
        EXPECT_TRUE(QTest::qWaitFor([&] { return entry->Memo->hasFocus(); }, 5000));
        return entry->Memo.data();
    }
    // A drag of the files from the desktop over the widget, handed over as Qt does:
    // each step to the widget under the point, then up to whoever takes it.
    void dropAt(QWidget *on, const QStringList &files)
    {
        // The MIME data lives on the stack. That is enough because sendEvent returns only after
        // the receiver has handled the event, so no event outlives it.
        QMimeData mime;
        QList<QUrl> urls;
        for (const QString &f : files)
            urls << QUrl::fromLocalFile(f);
        mime.setUrls(urls);
        const QPoint at = on->rect().center();
        const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction;
        QDragEnterEvent enter(at, actions, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(on, &enter);
        // As in a real drag, a target that does not accept the enter event gets neither the move
        // nor the drop, and the call ends without effect.
        if (!enter.isAccepted())
            return;
        QDragMoveEvent move(at, actions, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(on, &move);
        QDropEvent drop(QPointF(at), actions, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(on, &drop);
    }
};

TEST_F(MainFormInput, ShortcutsNoMenuItemCarriesRunOnceAndTheControlGetsTheKeyToo)
{
    // A user function's short-cut stays in the list, as no menu item carries it.
    defineFunctions({{100500, 0x4000 | 'J', "[j]"}});
    // Ctrl is 0x4000 and 'J' is 0x4A, so the stored value to look for is 0x404A.
    ASSERT_TRUE(std::any_of(form->ShortcutList.cbegin(), form->ShortcutList.cend(),
                            [](const TShortcutEntry &e) { return e.Command == 100500 && e.ShortCut == 0x404A; }));
    // The HTML scheme's templates would take Ctrl+J in the control as their key.
    form->HTMLParser.Scheme().Settings().CodeTemplates().Clear();
    ASSERT_TRUE(open(put(QStringLiteral("a.htm"), "a")));
    ASSERT_TRUE(open(put(QStringLiteral("b.htm"), "b")));
    TSyntaxEditor *editor = focusedDocument("");
    ASSERT_TRUE(editor);
    KeyCounter counter;
    editor->installEventFilter(&counter);

    form->ClearStatusMessage();
    QTest::keyClick(editor, Qt::Key_J, Qt::ControlModifier);
    EXPECT_EQ(editor->Core().Text().count(QStringLiteral("[j]")), 1);
    // One press seen by the filter shows that running the command did not swallow the key, and
    // that the key was not sent to the editor a second time.
    EXPECT_EQ(counter.JPresses, 1);

    // Each key runs its command once, however far the key travels up the window.
    const int tabs = form->TabCount();
    // Three tabs keep start, start + 1 and start + 2 apart even after wrapping: from tab 2 of 3
    // they are 2, 0 and 1. A command that ran twice would therefore show.
    ASSERT_GE(tabs, 3);
    form->ShortcutList.prepend({502, 0x4000 | 'Y', 0}); // the next document
    // The two Q entries are bait: plain Q is 0x51 and Shift+Q is 0x2051. Typing "qQ" below must
    // put the letters into the document and leave panel 5 empty, although both values are in the
    // list.
    form->ShortcutList.append({100501, 'Q', 0});
    form->ShortcutList.append({100502, 0x2000 | 'Q', 0});
    // Shift is 0x2000 and Insert 0x2D, so this entry is 0x202D. It runs the same command as
    // Ctrl+Y, which makes a lookup visible as one more tab step.
    form->ShortcutList.prepend({502, 0x2000 | 0x2D, 0});
    const int start = form->TabIndex();
    QTest::keyClick(editor, Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(form->TabIndex(), (start + 1) % tabs);

    // Plain and shifted letters are typed, never looked up; Shift+Insert is looked up.
    editor = form->CurrentEditor();
    // The command has switched tabs, so the keys that follow must go to the editor of the new tab,
    // and it needs the focus first.
    editor->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return editor->hasFocus(); }, 5000));
    form->ClearStatusMessage();
    QTest::keyClicks(editor, QStringLiteral("qQ"));
    EXPECT_TRUE(editor->Core().Text().startsWith(QStringLiteral("qQ")));
    EXPECT_EQ(form->StatusPanelText(5), QString());
    // The control gets the key as well as the window. With an empty clipboard, a paste on
    // Shift+Insert has nothing to insert.
    QGuiApplication::clipboard()->clear();
    QTest::keyClick(editor, Qt::Key_Insert, Qt::ShiftModifier);
    EXPECT_EQ(form->TabIndex(), (start + 2) % tabs);

    // The window's dialogs keep their keys to themselves.
    QDialog dialog(form.get());
    auto *line = new QLineEdit(&dialog);
    (new QVBoxLayout(&dialog))->addWidget(line);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    line->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return line->hasFocus(); }, 5000));
    QTest::keyClick(line, Qt::Key_Y, Qt::ControlModifier);
    // The tab index stays where Shift+Insert left it, although the dialog is a child of the form
    // and Ctrl+Y is still in the list.
    EXPECT_EQ(form->TabIndex(), (start + 2) % tabs);
    editor->removeEventFilter(&counter);
}

TEST_F(MainFormInput, AnyKeyWakesThePausedProjectClock)
{
    TSyntaxEditor *editor = focusedDocument("");
    ASSERT_TRUE(editor);
    // State 2 with the work timer off is the paused clock, set by hand here instead of waiting for
    // the idle time to pass. The key must bring back state 1 and both timers.
    form->ProjectTimerState = 2;
    form->WorkTimer->SetEnabled(false);
    QTest::keyClick(editor, Qt::Key_X);
    EXPECT_EQ(form->ProjectTimerState, 1);
    EXPECT_TRUE(form->WorkTimer->Enabled());
    EXPECT_TRUE(form->SnoozeTimer->Enabled());
}

TEST_F(MainFormInput, FilesDroppedOnTheTabRowOpenAndThePanesKeepTheirOwnDrops)
{
    const QString a = put(QStringLiteral("a.htm"), "a"), b = put(QStringLiteral("b.htm"), "b");
    ASSERT_TRUE(form->UpperPC->isVisible());
    dropAt(form->UpperPC, {a, b});
    // Only the tail of the list is compared, so earlier requests do not matter. The order counts:
    // the file dropped last becomes the current document.
    EXPECT_EQ(form->RequestedFiles.mid(form->RequestedFiles.size() - 2), (QStringList{a, b}));
    EXPECT_EQ(form->CurrentEntry()->FileName, b);

    const QString c = put(QStringLiteral("c.htm"), "c");
    const int requested = form->RequestedFiles.size();
    for (QWidget *pane : {static_cast<QWidget *>(form->FileList), static_cast<QWidget *>(form->DirTree),
                          static_cast<QWidget *>(form->projecttree)}) {
        // A hidden pane cannot be a drop target for the user, so it is left out.
        if (!pane->isVisible())
            continue;
        dropAt(pane, {c});
    }
    // An unchanged count shows that a drop on a pane did not travel up to the window and open the
    // file there.
    EXPECT_EQ(form->RequestedFiles.size(), requested);

    // A name longer than Windows allowed is opened whole.
    QString deep = docs.path();
    // Five folders of a slash and 60 letters add 305 characters, so the full name passes 300
    // whatever the temporary folder is called, while each single folder name stays short.
    for (int i = 0; i < 5; ++i)
        deep += u'/' + QString(60, QChar(u'a' + i));
    ASSERT_TRUE(QDir().mkpath(deep));
    const QString longName = deep + QStringLiteral("/long.htm");
    WriteFile(longName, "x");
    ASSERT_GT(longName.size(), 300);
    dropAt(form->UpperPC, {longName});
    EXPECT_EQ(form->RequestedFiles.constLast(), longName);
    EXPECT_EQ(form->CurrentEntry()->FileName, longName);
}

TEST_F(MainFormInput, RightClickOnATabTurnsItsRedirectionOnAndOff)
{
    ASSERT_TRUE(open(put(QStringLiteral("a.htm"), "a")));
    const QString b = put(QStringLiteral("b.htm"), "b");
    ASSERT_TRUE(open(b));
    // b.htm was opened last, so the current index is its tab. The point is in the tab row's own
    // coordinates, as mouseClick expects.
    const QPoint onB = form->UpperPC->tabRect(form->TabIndex()).center();
    QTest::mouseClick(form->UpperPC, Qt::RightButton, {}, onB);
    EXPECT_EQ(form->RedirectFile, b);
    QTest::mouseClick(form->UpperPC, Qt::RightButton, {}, onB);
    EXPECT_TRUE(form->RedirectFile.isEmpty());
    // The left button only switches tabs.
    QTest::mouseClick(form->UpperPC, Qt::LeftButton, {}, onB);
    EXPECT_TRUE(form->RedirectFile.isEmpty());
}

TEST_F(MainFormInput, TheFileMenuFillsReopenFromTheRecentFilesAfterARestart)
{
    // The menu is looked up anew at each use, because the restart below replaces the form and a
    // kept pointer would dangle.
    auto fileMenu = [this] { return qobject_cast<QMenu *>(form->Reopen1->parentWidget()); };
    ASSERT_TRUE(fileMenu());
    form->RecentFiles.clear();
    // Emitting the signal by hand runs the code that fills the menu without popping it up.
    emit fileMenu()->aboutToShow();
    EXPECT_FALSE(form->Reopen1->menuAction()->isEnabled());

    // doc() only builds the paths, so neither file exists on disk; both are listed all the same.
    const QStringList files = {doc(QStringLiteral("a.htm")), doc(QStringLiteral("b.htm"))};
    form->RecentFiles = files;
    form->SaveSettings();
    // The base TearDown destroys the window without calling close(), which is why SaveSettings
    // comes first. Both temporary folders are members of the fixture and outlive the restart.
    MainWindowFixture::TearDown();
    MainWindowFixture::SetUp();
    emit fileMenu()->aboutToShow();
    EXPECT_TRUE(form->Reopen1->menuAction()->isEnabled());
    const QList<QAction *> items = form->Reopen1->actions();
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[0]->text(), QStringLiteral("&1 ") + files[0]);
    EXPECT_EQ(items[1]->text(), QStringLiteral("&2 ") + files[1]);
}

TEST_F(MainFormInput, TheHiddenDeveloperItems)
{
    TSyntaxEditor *editor = focusedDocument("");
    ASSERT_TRUE(editor);
    auto *styles = form->findChild<QAction *>(QStringLiteral("stylesasstring"));
    ASSERT_TRUE(styles);
    EXPECT_FALSE(styles->isVisible());
    // trigger() runs the action although it is hidden; the result goes into the focused document.
    styles->trigger();
    EXPECT_EQ(editor->Core().Text(), QStringLiteral("mini.ReadString('General','PerlParser','") + form->PerlParser.StyleString()
                                  + QStringLiteral(");\r"));
    for (const char *name : {"debug", "debug:"}) {
        auto *debug = form->findChild<QAction *>(QLatin1String(name));
        ASSERT_TRUE(debug) << name;
        // Cleared in each round, so the count of one belongs to this item alone. The fixture
        // answers the prompt at once with No, and trigger() returns.
        prompts.clear();
        debug->trigger();
        ASSERT_EQ(prompts.size(), 1);
        EXPECT_EQ(prompts[0].Text, QStringLiteral("49236"));
    }
}

} // namespace

TEST_F(MainFormInput, TheEditMenuEnablesItsSelectionItemsOnlyOverASelection)
{
    TSyntaxEditor *editor = focusedDocument("some text");
    ASSERT_TRUE(editor);
    QMenu *edit = nullptr;
    for (QAction *top : form->menuBar()->actions())
        if (top->menu() && top->text() == u"&Edit")
            edit = top->menu();
    ASSERT_TRUE(edit);
    auto item = [&](const QString &caption) -> QAction * {
        // Menu texts may carry a short-cut after a tab, so only the part before it is compared:
        // "Cu&t" is found with or without one.
        for (QAction *a : edit->actions())
            if (a->text().section(u'\t', 0, 0) == caption)
                return a;
        return nullptr;
    };
    const QStringList selectionItems{QStringLiteral("Cu&t"), QStringLiteral("&Copy"), QStringLiteral("&Delete"),
                                     QStringLiteral("Ca&se")};
    for (const QString &caption : selectionItems)
        ASSERT_TRUE(item(caption)) << qPrintable(caption);

    // The mode is changed on the entry only. The check mark follows when the menu is about to
    // show, which is why the signal is emitted again after each change.
    form->CurrentEntry()->UnixMode = true;
    editor->SetSelStart(0);
    editor->SetSelLength(0);
    emit edit->aboutToShow();
    for (const QString &caption : selectionItems)
        EXPECT_FALSE(item(caption)->isEnabled()) << qPrintable(caption);
    EXPECT_TRUE(item(QStringLiteral("&Paste"))->isEnabled());
    EXPECT_TRUE(item(QStringLiteral("Uni&x file mode"))->isChecked());

    form->CurrentEntry()->UnixMode = false;
    // Length 4 from position 0 selects "some", enough to turn the four items on.
    editor->SetSelLength(4);
    emit edit->aboutToShow();
    for (const QString &caption : selectionItems)
        EXPECT_TRUE(item(caption)->isEnabled()) << qPrintable(caption);
    EXPECT_FALSE(item(QStringLiteral("Uni&x file mode"))->isChecked());
}
