// A tag bar: a row of command buttons whose look its owner supplies.
#include "shell/tag_bar.h"

#include <QResizeEvent>
#include <QToolButton>

#include <algorithm>

namespace orv {

namespace {

// In pixels: the margin runs around the whole bar, the spacing lies between buttons and between
// rows.
constexpr int kMargin = 1, kSpacing = 1;

} // namespace

TBtnPanel::TBtnPanel(int panel, QWidget *parent) : QWidget(parent), FPanel(panel)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

// Fills each row from the left and wraps when the next button and the margin no longer fit. With
// width 50 and three buttons of 22 by 20, two stand at x 1 and 24; the third would end at 70, so
// it goes to y 22 and the result is 43.
int TBtnPanel::placeButtons(int width)
{
    int x = kMargin, y = kMargin, rowHeight = 0;
    for (QToolButton *button : std::as_const(FButtons)) {
        const QSize size = button->sizeHint();
        // A row's first button is placed even when wider than the bar; without the x test it would
        // wrap away from an empty row.
        if (x > kMargin && x + size.width() + kMargin > width) {
            x = kMargin;
            y += rowHeight + kSpacing;
            rowHeight = 0;
        }
        button->setGeometry(QRect(QPoint(x, y), size));
        x += size.width() + kSpacing;
        rowHeight = std::max(rowHeight, size.height());
    }
    return y + rowHeight + kMargin;
}

QSize TBtnPanel::sizeHint() const
{
    // The hint describes one row holding all buttons; wrapping shows only in the height that
    // relayout fixes.
    int width = kMargin, height = 0;
    for (const QToolButton *button : FButtons) {
        const QSize size = button->sizeHint();
        width += size.width() + kSpacing;
        height = std::max(height, size.height());
    }
    return QSize(width + kMargin, height + 2 * kMargin);
}

QSize TBtnPanel::minimumSizeHint() const
{
    // The widest button alone sets the least width, so the bar can shrink to one button per row.
    int width = 0;
    for (const QToolButton *button : FButtons)
        width = std::max(width, button->sizeHint().width());
    return QSize(width + 2 * kMargin, 0);
}

void TBtnPanel::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    relayout();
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
    // Buttons are removed and added only at the end, so the index captured by each remaining click
    // handler stays right.
    while (FButtons.size() > count)
        delete FButtons.takeLast();
    while (FButtons.size() < count) {
        auto *button = new QToolButton(this);
        button->setAutoRaise(true);
        button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        button->setFocusPolicy(Qt::NoFocus);
        const int index = int(FButtons.size());
        // OnClick is read at the click, so the owner may set or change it after the buttons exist.
        connect(button, &QToolButton::clicked, this, [this, index] {
            if (OnClick)
                OnClick(this, index);
        });
        button->show();
        FButtons << button;
    }
    FNumButs = count;
    Refresh();
}

void TBtnPanel::relayout()
{
    // More rows or fewer: the panes below give or take the room.
    const int height = FButtons.isEmpty() ? 2 * kMargin : placeButtons(width());
    // A new height can bring another resizeEvent and so another relayout; the test ends that once
    // the height fits the rows.
    if (minimumHeight() != height || maximumHeight() != height)
        setFixedHeight(height);
}

void TBtnPanel::Refresh()
{
    for (int i = 0; i < FButtons.size(); ++i)
        DrawButton(i);
    // Captions and pictures change the buttons' sizes.
    relayout();
}

// Called directly, this does not place the buttons again; a change of caption or picture size
// needs Refresh.
void TBtnPanel::DrawButton(int index)
{
    if (index < 0 || index >= FButtons.size())
        return;
    QToolButton *button = FButtons[index];
    TBtnInfo info;
    if (OnGetButtonInfo)
        OnGetButtonInfo(this, index, info);
    button->setEnabled(!info.Disabled);
    // Checkable only while down, so clicking an ordinary button leaves no pressed look behind.
    button->setCheckable(info.Down);
    button->setChecked(info.Down);
    button->setIconSize(FImageSize);
    // An index outside the strip, the default -1 included, falls back to the caption.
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
