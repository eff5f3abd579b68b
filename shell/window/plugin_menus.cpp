// The plug-in (tag wizard) menu items, built once from the plug-in table: into
// the Experts menu, one of its submenus, or a top-level menu of their own.
#include "shell/window/main_form.h"

#include "shell/common/plugin_table.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include <cstdio>

namespace orv {

namespace {

// Turns rows of the plug-in table into actions that run through RunCommandSafely, and places them
// by number: 0 in the Experts menu, 1 in a submenu of it, 2 in a top-level menu. Group menus are
// found by translated caption and made when first needed, so rows of one group share a menu. The
// actions also join FCommandActions, so applyAllShortcuts must run afterwards to give them keys.
QIcon imageOf(const QList<QIcon> &images, int index)
{
    // An index outside the list, such as -1, gives an empty icon.
    return index >= 0 && index < images.size() ? images[index] : QIcon();
}

QMenu *submenuCaptioned(QMenu *parent, const QString &caption)
{
    for (QAction *action : parent->actions())
        if (action->menu() && action->text() == caption)
            return action->menu();
    return nullptr;
}

} // namespace

void TMainForm::BuildPluginMenus()
{
    QMenuBar *bar = menuBar();
    QMenu *experts = bar->findChild<QMenu *>(QStringLiteral("Experts1"));
    for (const TPluginRow &row : ReadPluginTable(*Ini)) {
        if (!row.PlacementOk) {
            // The rest of the table and the start go on without it.
            std::fprintf(stderr, "[Plugins] row %d: MenuName \"%s\" has no integer placement; row skipped\n",
                         row.Row, qPrintable(row.MenuName));
            continue;
        }
        const QString group = Translate(row.Group);
        auto *item = new QAction(Translate(row.Caption), this);
        item->setData(row.ID);
        item->setIcon(imageOf(ImageList1, row.ImgIndex));
        connect(item, &QAction::triggered, this, [this, item] { RunCommandSafely(item); });
        FCommandActions << item;

        QMenu *target = nullptr;
        if (row.Placement == 0) {
            target = experts;
        } else if (row.Placement == 1 && experts) {
            target = submenuCaptioned(experts, group);
            if (!target) {
                target = experts->addMenu(group);
                target->setIcon(imageOf(ImageList1, row.ImgIndexP));
            }
        } else if (row.Placement == 2) {
            for (QAction *top : bar->actions())
                if (top->menu() && top->text() == group)
                    target = top->menu();
            if (!target) {
                target = new QMenu(group, bar);
                target->setIcon(imageOf(ImageList1, row.ImgIndexP));
                const QList<QAction *> tops = bar->actions();
                // With Experts at position 5 of 8, a new menu goes in at 6. Later groups therefore
                // stand before earlier ones. Without Experts the menu goes at the end.
                const qsizetype at = experts ? tops.indexOf(experts->menuAction()) + 1 : tops.size();
                if (at < tops.size())
                    bar->insertMenu(tops[at], target);
                else
                    bar->addMenu(target);
            }
        }
        // An item without a target stays owned by the form and listed in FCommandActions, but
        // appears on no menu.
        if (target)
            target->addAction(item);

        if (!row.Tag.isEmpty()) {
            const QString prefix = PluginTagPrefix(row.Tag);
            // The first row with a prefix keeps it; later rows don't replace its row number.
            if (!ExpertTagPrefixes.contains(prefix))
                ExpertTagPrefixes.insert(prefix, row.Row);
        }
    }
}

} // namespace orv
