// The key short-cuts of the command definitions file on the menus. Qt fires no
// action when two live actions share a key, so each command's key is live on one
// action: its main-menu item, or else an action on the pane whose pop-up menu
// holds the command; every other item of the command shows the key as text.
#include "shell/window/main_form.h"

#include "shell/window/file_list_pane.h"

#include <QAction>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QSet>
#include <QStackedWidget>

namespace orv {

namespace {

const char *const kShortCutProperty = "orvShortCut";

// The part of a caption before the short-cut text put after a tab.
QString captionOf(const QAction *action)
{
    const QString text = action->text();
    const qsizetype tab = text.indexOf(u'\t');
    return tab < 0 ? text : text.left(tab);
}

void collectItems(const QList<QAction *> &actions, QSet<QAction *> &into)
{
    for (QAction *action : actions) {
        into.insert(action);
        if (QMenu *sub = action->menu())
            collectItems(sub->actions(), into);
    }
}

} // namespace

TShortCut TMainForm::GetCommandShortcut(int n)
{
    for (TShortcutEntry &entry : ShortcutList) {
        if (entry.Command != n)
            continue;
        entry.Used = 1;
        return entry.ShortCut;
    }
    return 0;
}

void TMainForm::ApplyShortcuts(QAction *item)
{
    if (!item)
        return;
    const int n = MenuItemTag(item);
    if (n > 0)
        item->setProperty(kShortCutProperty, int(GetCommandShortcut(n)));
    if (QMenu *sub = item->menu())
        for (QAction *child : sub->actions())
            ApplyShortcuts(child);
}

void TMainForm::applyAllShortcuts()
{
    // A second load (after the settings dialog) starts from bare items.
    qDeleteAll(FShortcutProxies);
    FShortcutProxies.clear();
    FLiveMainKeys.clear();
    for (QAction *action : std::as_const(FCommandActions)) {
        action->setShortcut(QKeySequence());
        action->setText(captionOf(action));
        action->setProperty(kShortCutProperty, QVariant());
    }

    // The editor pop-up's own items with its two task submenus (the only home of the
    // tasks for all open documents), then the file-list and project pop-ups, then the main menu.
    const auto popupItem = [this](int n) {
        for (QAction *item : EPopup->actions())
            if (!item->menu() && MenuItemTag(item) == n)
                ApplyShortcuts(item);
    };
    const auto popupSubmenu = [this](const QString &name) {
        for (QAction *item : EPopup->actions())
            if (item->menu() && item->menu()->objectName() == name)
                ApplyShortcuts(item);
    };
    popupItem(3);
    popupSubmenu(QStringLiteral("Actions1"));
    popupSubmenu(QStringLiteral("Actions2"));
    for (const int n : {207, 657, 214, 200, 30, 243})
        popupItem(n);
    for (QMenu *menu : {Filelistpopup, Projectpopup})
        for (QAction *item : menu->actions())
            ApplyShortcuts(item);
    for (QAction *item : menuBar()->actions())
        ApplyShortcuts(item);
    ShortcutList.removeIf([](const TShortcutEntry &e) { return e.Used != 0; });
    activateShortcuts();
}

void TMainForm::activateShortcuts()
{
    QSet<QAction *> mainItems, editorItems, fileListItems, projectItems;
    collectItems(menuBar()->actions(), mainItems);
    collectItems(EPopup->actions(), editorItems);
    collectItems(Filelistpopup->actions(), fileListItems);
    collectItems(Projectpopup->actions(), projectItems);

    // Each command's items with a usable key, in creation order.
    QMap<int, QList<QAction *>> itemsOf;
    for (QAction *action : std::as_const(FCommandActions)) {
        const TShortCut sc = TShortCut(action->property(kShortCutProperty).toInt());
        if (sc != 0 && ShortCutToKey(sc).key() != Qt::Key_unknown)
            itemsOf[MenuItemTag(action)] << action;
    }
    for (auto it = itemsOf.cbegin(); it != itemsOf.cend(); ++it) {
        const QList<QAction *> &items = it.value();
        QAction *live = nullptr;
        for (QAction *item : items)
            if (!live && mainItems.contains(item))
                live = item;
        const TShortCut sc = TShortCut(items.constFirst()->property(kShortCutProperty).toInt());
        const QKeyCombination key = ShortCutToKey(sc);
        if (live) {
            live->setShortcut(QKeySequence(key));
            FLiveMainKeys.insert(key.toCombined(), live);
        } else {
            // A pop-up's key acts while its pane has the focus, as it did with the pop-up's owner.
            for (QAction *item : items) {
                QWidget *pane = editorItems.contains(item)     ? static_cast<QWidget *>(DocumentStack)
                                : fileListItems.contains(item) ? static_cast<QWidget *>(FileList)
                                : projectItems.contains(item)  ? static_cast<QWidget *>(projecttree)
                                                               : nullptr;
                if (!pane)
                    continue;
                auto *proxy = new QAction(captionOf(item), pane);
                proxy->setShortcut(QKeySequence(key));
                proxy->setShortcutContext(Qt::WidgetWithChildrenShortcut);
                connect(proxy, &QAction::triggered, this, [this, target = QPointer<QAction>(item)] {
                    if (target && target->isEnabled())
                        RunCommandSafely(target);
                });
                pane->addAction(proxy);
                FShortcutProxies << proxy;
                break;
            }
        }
        const QString keyText = QKeySequence(key).toString(QKeySequence::NativeText);
        for (QAction *item : items)
            if (item != live)
                item->setText(captionOf(item) + u'\t' + keyText);
    }
}

bool TMainForm::refreshBeforeShortcut(QEvent *event)
{
    // As a menu that opens brings its items up to date, so does a key of one of
    // them before the key is matched: Save is enabled by then once the text changed.
    if (event->type() != QEvent::ShortcutOverride || FLiveMainKeys.isEmpty())
        return false;
    const auto *key = static_cast<QKeyEvent *>(event);
    QAction *item = FLiveMainKeys.value(key->keyCombination().toCombined());
    if (!item)
        return false;
    QList<QMenu *> chain;
    for (QObject *o : item->associatedObjects())
        if (auto *menu = qobject_cast<QMenu *>(o))
            for (QMenu *m = menu; m; m = qobject_cast<QMenu *>(m->parentWidget()))
                chain.prepend(m);
    for (QMenu *menu : std::as_const(chain))
        emit menu->aboutToShow();
    return false;
}

} // namespace orv
