// A status bar of fixed-width panels laid out from its left edge.
#include "platform/status_bar.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <qdrawutil.h>

namespace orv {

namespace {

// Room between the bar's top edge and the panels.
constexpr int kTopMargin = 2;

} // namespace

TStatusBar::TStatusBar(QWidget *parent) : QStatusBar(parent)
{
    setSizeGripEnabled(true);
}

void TStatusBar::SetPanels(const QList<TStatusPanel> &panels)
{
    FPanels = panels;
    update();
}

QString TStatusBar::PanelText(int index) const
{
    return index >= 0 && index < FPanels.size() ? FPanels[index].Text : QString();
}

// An index out of range is ignored, and an unchanged text costs no repaint.
void TStatusBar::SetPanelText(int index, const QString &text)
{
    if (index < 0 || index >= FPanels.size() || FPanels[index].Text == text)
        return;
    FPanels[index].Text = text;
    RepaintPanel(index);
}

void TStatusBar::SetPanelWidth(int index, int width)
{
    if (index < 0 || index >= FPanels.size() || FPanels[index].Width == width)
        return;
    FPanels[index].Width = width;
    // sizeHint sums the widths, so the layout has to ask again; the panels to the right move too,
    // hence the full repaint.
    updateGeometry();
    update();
}

// Panels have no stored position; the left edge is the sum of the widths before it. With widths
// 50, 80 and 50 in a bar 300 wide, the last starts at 130 and gets 170. In a bar 150 wide it keeps
// its 50 and runs past the edge. An index out of range gives a null rectangle.
QRect TStatusBar::PanelRect(int index) const
{
    if (index < 0 || index >= FPanels.size())
        return {};
    int left = 0;
    for (int i = 0; i < index; ++i)
        left += FPanels[i].Width;
    const int width = index == FPanels.size() - 1 ? qMax(FPanels[index].Width, this->width() - left)
                                                  : FPanels[index].Width;
    return QRect(left, kTopMargin, width, height() - kTopMargin);
}

QRect TStatusBar::PanelInnerRect(int index) const
{
    const QRect rect = PanelRect(index);
    // The null test has to come first, as it keeps a bad index away from FPanels.
    if (rect.isNull() || FPanels[index].Bevel == pbNone)
        return rect;
    // One pixel a side, the line width paintEvent gives the bevel.
    return rect.adjusted(1, 1, -1, -1);
}

void TStatusBar::RepaintPanel(int index)
{
    update(PanelRect(index));
}

QSize TStatusBar::sizeHint() const
{
    int width = 0;
    for (const TStatusPanel &panel : FPanels)
        width += panel.Width;
    // The height leaves 6 pixels beyond the font's; a font 16 high gives 24 with the top margin.
    return QSize(width, fontMetrics().height() + 6 + kTopMargin);
}

// QStatusBar's own painting is not called, so a showMessage text does not appear.
void TStatusBar::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Window));
    for (int i = 0; i < FPanels.size(); ++i) {
        const QRect whole = PanelRect(i);
        // Lets RepaintPanel redraw one panel without drawing the others.
        if (!whole.intersects(event->rect()))
            continue;
        const TStatusPanel &panel = FPanels[i];
        if (panel.Bevel == pbLowered)
            qDrawShadePanel(&painter, whole, palette(), true, 1);
        const QRect inner = PanelInnerRect(i);
        // Saved and restored around each panel, so neither the clip nor a pen set by OnDrawPanel
        // carries over to the next.
        painter.save();
        painter.setClipRect(inner);
        if (panel.Style == psOwnerDraw) {
            // Without a handler an owner-drawn panel shows just its background and bevel.
            if (OnDrawPanel)
                OnDrawPanel(*this, i, painter, inner);
        } else {
            painter.setPen(palette().color(QPalette::WindowText));
            painter.drawText(inner.adjusted(2, 0, -2, 0), int(panel.Alignment | Qt::AlignVCenter) | Qt::TextSingleLine,
                             panel.Text);
        }
        painter.restore();
    }
}

void TStatusBar::mousePressEvent(QMouseEvent *event)
{
    if (OnMouseDown) {
        const QPoint at = event->position().toPoint();
        OnMouseDown(*this, event->button(), at.x(), at.y());
    }
    QStatusBar::mousePressEvent(event);
}

void TStatusBar::mouseDoubleClickEvent(QMouseEvent *event)
{
    // A double click is a second press as well: the zone it lies in is taken first.
    if (OnMouseDown) {
        const QPoint at = event->position().toPoint();
        OnMouseDown(*this, event->button(), at.x(), at.y());
    }
    // Runs after OnMouseDown and gets no position, so a handler that needs one has to keep what
    // OnMouseDown received.
    if (OnDblClick)
        OnDblClick(*this);
    QStatusBar::mouseDoubleClickEvent(event);
}

} // namespace orv
