// The maximise button on a splitter's handle.
#include "shell/window/pane_splitter.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionButton>

namespace orv {

// Puts a button in the middle of the splitter handle and shares the mouse between it and the
// ordinary drag. A left press on the button is remembered until the release, which toggles the
// splitter if it also lands there; other presses reach QSplitterHandle unless OnCanResize refuses.
// The maximised flag lives in the splitter, and the handle reads it through ButtonWidth to size
// the button.
TPaneSplitterHandle::TPaneSplitterHandle(Qt::Orientation orientation, TPaneSplitter *parent)
    : QSplitterHandle(orientation, parent)
{
}

TPaneSplitter &TPaneSplitterHandle::splitter() const
{
    return *static_cast<TPaneSplitter *>(QSplitterHandle::splitter());
}

QRect TPaneSplitterHandle::ButtonRect() const
{
    const bool across = orientation() == Qt::Horizontal; // a vertical bar between left and right
    const int length = across ? height() : width();
    // A 400 pixel handle gives a 40 pixel button starting at 180; a 50 pixel one would give 5, so
    // it is raised to 8. Maximised, the button fills the handle from 0.
    const int button = qMax(8, length * splitter().ButtonWidth() / 100);
    const int start = (length - button) / 2;
    return across ? QRect(0, start, width(), button) : QRect(start, 0, button, height());
}

void TPaneSplitterHandle::paintEvent(QPaintEvent *event)
{
    QSplitterHandle::paintEvent(event);
    QPainter painter(this);
    const QRect button = ButtonRect();
    painter.fillRect(button, palette().button());
    painter.setPen(palette().color(QPalette::Mid));
    // The outline of drawRect reaches one pixel beyond the given width and height, hence the
    // smaller rectangle.
    painter.drawRect(button.adjusted(0, 0, -1, -1));
    // Small dots along the button, as a grip.
    painter.setPen(palette().color(QPalette::Dark));
    const QPoint centre = button.center();
    for (int i = -2; i <= 2; ++i) {
        if (orientation() == Qt::Horizontal)
            painter.drawPoint(centre.x(), centre.y() + i * 3);
        else
            painter.drawPoint(centre.x() + i * 3, centre.y());
    }
}

void TPaneSplitterHandle::mousePressEvent(QMouseEvent *event)
{
    FPressedOnButton = event->button() == Qt::LeftButton && ButtonRect().contains(event->position().toPoint());
    if (FPressedOnButton) {
        event->accept();
        return;
    }
    if (splitter().OnCanResize && !splitter().OnCanResize(splitter())) {
        event->accept();
        return;
    }
    QSplitterHandle::mousePressEvent(event);
}

void TPaneSplitterHandle::mouseMoveEvent(QMouseEvent *event)
{
    // OnCanResize is asked again on each move, so a drag under way stops when the answer changes.
    if (FPressedOnButton || (splitter().OnCanResize && !splitter().OnCanResize(splitter()))) {
        event->accept();
        return;
    }
    QSplitterHandle::mouseMoveEvent(event);
}

void TPaneSplitterHandle::mouseReleaseEvent(QMouseEvent *event)
{
    if (FPressedOnButton) {
        FPressedOnButton = false;
        // Letting go outside the button cancels the click.
        if (ButtonRect().contains(event->position().toPoint()))
            splitter().ToggleMaximized();
        event->accept();
        return;
    }
    QSplitterHandle::mouseReleaseEvent(event);
}

TPaneSplitter::TPaneSplitter(Qt::Orientation orientation, QWidget *parent) : QSplitter(orientation, parent)
{
}

QSplitterHandle *TPaneSplitter::createHandle()
{
    return new TPaneSplitterHandle(orientation(), this);
}

void TPaneSplitter::ToggleMaximized()
{
    if (FMaximized) {
        if (OnRestore)
            OnRestore();
        else
            SetMaximized(false);
    } else {
        if (OnMaximize)
            OnMaximize();
        else
            SetMaximized(true);
    }
}

void TPaneSplitter::SetMaximized(bool maximized)
{
    FMaximized = maximized;
    // The button's size follows the flag, so the handles must be repainted.
    for (int i = 0; i < count(); ++i)
        if (QSplitterHandle *h = handle(i))
            h->update();
}

} // namespace orv
