// The main window's own input: keys anywhere in it before its controls, the
// wheel, the document tab row's right click, where a drop of files lands, the
// File menu as it opens, and the hidden developer items.
#include "shell/window/main_form.h"

#include "editor/control/syntax_editor.h"
#include "platform/key_table.h"
#include "platform/message_dlg.h"
#include "platform/status_bar.h"
#include "shell/common/editor_entry.h"
#include "shell/window/file_list_pane.h"
#include "shell/common/project_tree_view.h"
#include "shell/window/wheel_mouse.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QTabBar>
#include <QTreeView>
#include <QWheelEvent>

namespace orv {

namespace {

bool isWithin(const QWidget *widget, const QWidget *pane)
{
    for (const QWidget *w = widget; w; w = w->parentWidget())
        if (w == pane)
            return true;
    return false;
}

// Every press of the program passes the window's filter, some to objects of
// libraries built without type information. Asking whether one is a widget
// reads a flag; the sanitizer's type check cannot follow such objects.
__attribute__((no_sanitize("vptr"))) bool isWidgetObject(const QObject *object)
{
    return object->isWidgetType();
}

} // namespace

bool TMainForm::formInputEvent(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::ShortcutOverride && type != QEvent::Wheel
        && type != QEvent::MouseButtonPress)
        return false;
    if (AppClosing || !isWidgetObject(watched))
        return false;
    auto *widget = static_cast<QWidget *>(watched);
    // Dialogs and pop-ups of the window have keys and wheels of their own.
    if (widget->window() != this)
        return false;
    switch (type) {
    case QEvent::ShortcutOverride:
        // A key that a menu item takes never arrives as a key press: it still counts as work.
        restartIdleTimer();
        return false;
    case QEvent::KeyPress: {
        // A key the focused control leaves goes on to its parents: only the first delivery counts.
        const QWidget *first = QApplication::focusWidget();
        if (first ? widget != first : widget != this)
            return false;
        const auto *key = static_cast<QKeyEvent *>(event);
        FormKeyDown(key->key(), key->modifiers());
        return false;
    }
    case QEvent::Wheel: {
        // The wheel goes to the window's handler first, once per turn however far it propagates.
        if (!WheelMouse1 || !WheelMouse1->IsNewTurn(watched, event))
            return false;
        const auto *wheel = static_cast<QWheelEvent *>(event);
        return FormMouseWheel(widget, wheel->angleDelta().y(), wheel->globalPosition().toPoint());
    }
    case QEvent::MouseButtonPress:
        if (widget == UpperPC) {
            const auto *mouse = static_cast<QMouseEvent *>(event);
            UpperPCMouseDown(mouse->button(), mouse->position().toPoint());
        }
        return false;
    default:
        return false;
    }
}

void TMainForm::restartIdleTimer()
{
    // A paused project clock runs again and the idle wait starts over.
    if (ProjectTimerState == 2) {
        ProjectTimerState = 1;
        WorkTimer->SetEnabled(true);
        StatusBar1->RepaintPanel(3);
    }
    SnoozeTimer->Restart();
}

void TMainForm::FormKeyDown(int key, Qt::KeyboardModifiers shift)
{
    restartIdleTimer();
    const TVirtualKey vk = VirtualKeyFromQt(key, shift);
    const bool shiftInsert = vk.Key == VK_INSERT && vk.Shift == ssShift;
    if (!(vk.Shift & (ssCtrl | ssAlt)) && !shiftInsert)
        return;
    const TShortCut value = ShortCut(vk.Key, vk.Shift);
    if (value == 0)
        return;
    // Only short-cuts no menu item carries are left in the list: menu keys never come here twice.
    for (const TShortcutEntry &entry : std::as_const(ShortcutList))
        if (entry.ShortCut == value) {
            MIdoactionnum->setData(entry.Command);
            RunCommandSafely(MIdoactionnum);
            return;
        }
}

bool TMainForm::FormMouseWheel(QWidget *receiver, int delta, QPoint globalPos)
{
    return WheelMouse1 && WheelMouse1->HandleWheel(delta, globalPos, receiver);
}

void TMainForm::UpperPCMouseDown(Qt::MouseButton button, QPoint pos)
{
    if (button != Qt::RightButton)
        return;
    const TEditorEntry *entry = TabEntry(UpperPC->tabAt(pos));
    if (!entry)
        return;
    // The same tab a second time turns the redirection off again.
    if (RedirectFile == entry->FileName)
        RedirectFile.clear();
    else
        RedirectFile = entry->FileName;
    RepaintTabs();
}

bool TMainForm::dropsOnPane(QPoint pos) const
{
    // The project tree, the folder tree and the file list take their drops themselves.
    const QWidget *target = childAt(pos);
    for (const QWidget *pane : {static_cast<const QWidget *>(projecttree), static_cast<const QWidget *>(DirTree),
                                static_cast<const QWidget *>(FileList)})
        if (pane && isWithin(target, pane))
            return true;
    return false;
}

void TMainForm::File1Click(QMenu *file)
{
    fillReopenMenu();
    UpdateMenuState(file);
    Reopen1->menuAction()->setEnabled(!RecentFiles.isEmpty());
}

void TMainForm::Edit1Click(QMenu *edit)
{
    updateCheckMarks(edit);
    // A key of these items brings them up to date before it is matched, so
    // disabling them here costs the keys nothing once text is selected.
    const TSyntaxEditor *editor = CurrentEditor();
    const bool selected = editor && editor->SelLength() != 0;
    for (QAction *item : edit->actions()) {
        const int tag = MenuItemTag(item);
        if (tag == 22 || tag == 24 || tag == 25 || (item->menu() && item->menu()->objectName() == u"Case1"))
            item->setEnabled(selected);
    }
}

void TMainForm::Misc1Click(QMenu *tasks)
{
    UpdateMenuState(tasks);
}

void TMainForm::Ontheflyspellcheck1Click(QMenu *options)
{
    UpdateMenuState(options);
}

void TMainForm::createDeveloperItems(QMenu *help, QMenu *misc)
{
    // Never shown: aids for the developer, who triggers them by name.
    auto hidden = [](QMenu *menu, const QString &name) {
        QAction *item = menu->addAction(name);
        item->setObjectName(name);
        item->setVisible(false);
        return item;
    };
    connect(hidden(misc, QStringLiteral("stylesasstring")), &QAction::triggered, this, [this] {
        if (TSyntaxEditor *editor = CurrentEditor())
            editor->SetSelText(QStringLiteral("mini.ReadString('General','PerlParser','") + PerlParser.StyleString()
                               + QStringLiteral(");\n"));
    });
    const auto showKeyValue = [this] {
        MessageDlg(QString::number(ShortCut('T', ssCtrl | ssAlt)), mtCustom, mbOK);
    };
    connect(hidden(help, QStringLiteral("debug")), &QAction::triggered, this, showKeyValue);
    connect(hidden(misc, QStringLiteral("debug:")), &QAction::triggered, this, showKeyValue);
}

} // namespace orv
