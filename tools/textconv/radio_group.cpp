#include "tools/textconv/radio_group.h"

#include <QButtonGroup>
#include <QRadioButton>
#include <QVBoxLayout>

namespace orv {

TRadioGroup::TRadioGroup(const QString &caption, const QStringList &items, int itemIndex, QWidget *parent)
    : QGroupBox(caption, parent), FGroup(new QButtonGroup(this))
{
    auto *layout = new QVBoxLayout(this);
    for (const QString &item : items) {
        auto *button = new QRadioButton(item, this);
        FGroup->addButton(button, int(FButtons.size()));
        FButtons << button;
        layout->addWidget(button);
    }
    SetItemIndex(itemIndex);
}

int TRadioGroup::ItemIndex() const
{
    return FGroup->checkedId();
}

void TRadioGroup::SetItemIndex(int index)
{
    if (QRadioButton *button = Button(index))
        button->setChecked(true);
}

} // namespace orv
