// A tag bar: a row of command buttons whose look its owner supplies.
#include "shell/tag_bar.h"

#include <QHBoxLayout>
#include <QToolButton>

namespace orv {

TBtnPanel::TBtnPanel(int panel, QWidget *parent) : QWidget(parent), FPanel(panel), FLayout(new QHBoxLayout(this))
{
    FLayout->setContentsMargins(1, 1, 1, 1);
    FLayout->setSpacing(1);
    FLayout->addStretch(1);
}

void TBtnPanel::SetPanel(int panel)
{
    FPanel = panel;
    Refresh();
}

void TBtnPanel::SetImages(const QList<QIcon> &images, QSize size)
{
    FImages = images;
    FImageSize = size;
    Refresh();
}

void TBtnPanel::SetNumButs(int count)
{
    count = qBound(0, count, 1000);
    while (FButtons.size() > count)
        delete FButtons.takeLast();
    while (FButtons.size() < count) {
        auto *button = new QToolButton(this);
        button->setAutoRaise(true);
        button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        button->setFocusPolicy(Qt::NoFocus);
        const int index = int(FButtons.size());
        connect(button, &QToolButton::clicked, this, [this, index] {
            if (OnClick)
                OnClick(this, index);
        });
        FLayout->insertWidget(index, button);
        FButtons << button;
    }
    FNumButs = count;
    Refresh();
}

void TBtnPanel::Refresh()
{
    for (int i = 0; i < FButtons.size(); ++i)
        DrawButton(i);
}

void TBtnPanel::DrawButton(int index)
{
    if (index < 0 || index >= FButtons.size())
        return;
    QToolButton *button = FButtons[index];
    TBtnInfo info;
    if (OnGetButtonInfo)
        OnGetButtonInfo(this, index, info);
    button->setEnabled(!info.Disabled);
    button->setCheckable(info.Down);
    button->setChecked(info.Down);
    button->setIconSize(FImageSize);
    if (info.ImageIndex >= 0 && info.ImageIndex < FImages.size()) {
        button->setIcon(FImages[info.ImageIndex]);
        button->setText(QString());
        button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    } else {
        button->setIcon(QIcon());
        // A caption's "&" is shown, not taken as a mnemonic.
        button->setText(QString(info.Caption).replace(u'&', QStringLiteral("&&")));
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    }
    button->setToolTip(OnGetButtonHint ? OnGetButtonHint(this, index) : QString());
}

} // namespace orv
