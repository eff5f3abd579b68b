/*
 * Lets the user pick strings by moving them between two lists and hands back those on the right.
 * The caller fills the left list through SetItems, runs the dialog and reads SelectedItems
 * afterwards. Buttons and double clicks end in MoveSelected or MoveAll, which transfer the list
 * items themselves, so an item is in one list at a time. The move buttons are enabled from the
 * state of both lists, which updateButtons reads anew after a move or a selection change.
 */
#include "shell/window/dual_list_dialog.h"

#include "platform/translation.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace orv {

TDualListDialog::TDualListDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("DualListDialog"));
    auto *grid = new QGridLayout(this);
    Label1 = new QLabel(this);
    Label2 = new QLabel(this);
    List1 = new QListWidget(this);
    List2 = new QListWidget(this);
    List1->setObjectName(QStringLiteral("List1"));
    List2->setObjectName(QStringLiteral("List2"));
    for (QListWidget *list : {List1, List2})
        list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    Label1->setBuddy(List1);
    Label2->setBuddy(List2);

    auto *moves = new QVBoxLayout;
    IncBtn = new QPushButton(QStringLiteral(">"), this);
    IncAllBtn = new QPushButton(QStringLiteral(">>"), this);
    ExclBtn = new QPushButton(QStringLiteral("<"), this);
    ExclAllBtn = new QPushButton(QStringLiteral("<<"), this);
    moves->addStretch(1);
    for (QPushButton *button : {IncBtn, IncAllBtn, ExclBtn, ExclAllBtn}) {
        // Push buttons in a dialog are auto-default, so Enter on a focused move button would press
        // it. Turned off, Enter goes to the default button, OK.
        button->setAutoDefault(false);
        moves->addWidget(button);
    }
    moves->addStretch(1);

    auto *buttons = new QHBoxLayout;
    OkBtn = new QPushButton(Translate(QStringLiteral("OK")), this);
    CancelBtn = new QPushButton(Translate(QStringLiteral("Cancel")), this);
    OkBtn->setDefault(true);
    buttons->addStretch(1);
    buttons->addWidget(OkBtn);
    buttons->addWidget(CancelBtn);

    grid->addWidget(Label1, 0, 0);
    grid->addWidget(Label2, 0, 2);
    grid->addWidget(List1, 1, 0);
    grid->addLayout(moves, 1, 1);
    grid->addWidget(List2, 1, 2);
    grid->addLayout(buttons, 2, 0, 1, 3);
    resize(460, 300);
    // The keyboard goes from the offered tasks through the move buttons to the chosen ones.
    QWidget *order[] = {List1, IncBtn, IncAllBtn, ExclBtn, ExclAllBtn, List2, OkBtn, CancelBtn};
    // Links neighbours in pairs: eight widgets give seven links, and the bound i + 1 keeps order[i
    // + 1] inside the array.
    for (size_t i = 0; i + 1 < std::size(order); ++i)
        QWidget::setTabOrder(order[i], order[i + 1]);

    connect(IncBtn, &QPushButton::clicked, this, [this] { MoveSelected(true); });
    connect(ExclBtn, &QPushButton::clicked, this, [this] { MoveSelected(false); });
    connect(IncAllBtn, &QPushButton::clicked, this, [this] { MoveAll(true); });
    connect(ExclAllBtn, &QPushButton::clicked, this, [this] { MoveAll(false); });
    connect(List1, &QListWidget::itemDoubleClicked, this, [this] { MoveSelected(true); });
    connect(List2, &QListWidget::itemDoubleClicked, this, [this] { MoveSelected(false); });
    for (QListWidget *list : {List1, List2})
        connect(list, &QListWidget::itemSelectionChanged, this, [this] { updateButtons(); });
    connect(OkBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    updateButtons();
}

// Starts over: items chosen earlier are dropped as well, and an empty list leaves all four move
// buttons disabled.
void TDualListDialog::SetItems(const QStringList &available)
{
    List1->clear();
    List2->clear();
    List1->addItems(available);
    if (List1->count() > 0)
        List1->setCurrentRow(0);
    updateButtons();
}

QStringList TDualListDialog::SelectedItems() const
{
    QStringList items;
    for (int i = 0; i < List2->count(); ++i)
        items << List2->item(i)->text();
    return items;
}

void TDualListDialog::MoveSelected(bool toRight)
{
    QListWidget *from = toRight ? List1 : List2;
    QListWidget *to = toRight ? List2 : List1;
    int firstRow = -1;
    // The index advances only past items that stay, because taking one moves the next into its
    // row. From A, B, C, D with B and C selected, both are taken at row 1, and D ends up there.
    for (int i = 0; i < from->count();) {
        if (!from->item(i)->isSelected()) {
            ++i;
            continue;
        }
        if (firstRow < 0)
            firstRow = i;
        // takeItem gives up the list's ownership and addItem passes it to the other list, so the
        // item must be added or it would leak.
        QListWidgetItem *item = from->takeItem(i);
        to->addItem(item);
        item->setSelected(false);
    }
    // The current row stays where the first item was taken, limited to the last row left: if the
    // bottom two of four went, firstRow 2 becomes 1. Nothing selected leaves firstRow at -1 and
    // the row alone.
    if (firstRow >= 0 && from->count() > 0)
        from->setCurrentRow(std::min(firstRow, from->count() - 1));
    updateButtons();
}

void TDualListDialog::MoveAll(bool toRight)
{
    QListWidget *from = toRight ? List1 : List2;
    QListWidget *to = toRight ? List2 : List1;
    // Taking row 0 each time keeps the order of the items as they are appended to the other list.
    while (from->count() > 0) {
        QListWidgetItem *item = from->takeItem(0);
        to->addItem(item);
        item->setSelected(false);
    }
    updateButtons();
}

// The buttons for all items depend on counts, which the selection signal does not reliably report,
// so methods that fill or empty a list call this at their end.
void TDualListDialog::updateButtons()
{
    IncBtn->setEnabled(!List1->selectedItems().isEmpty());
    IncAllBtn->setEnabled(List1->count() > 0);
    ExclBtn->setEnabled(!List2->selectedItems().isEmpty());
    ExclAllBtn->setEnabled(List2->count() > 0);
}

} // namespace orv
