// The mouse wheel of one window.
#include "shell/window/wheel_mouse.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QKeyEvent>
#include <QScrollBar>
#include <QWheelEvent>

#include <cstdlib>

namespace orv {

namespace {

// The control's bar of that orientation, when it shows one.
QScrollBar *shownBar(QWidget *control, Qt::Orientation orientation)
{
    // A scroll area hands out its bars even while they are hidden, hence the visibility test at
    // the end. A control that is itself a scroll bar counts only for its own orientation.
    QScrollBar *bar = nullptr;
    if (auto *area = qobject_cast<QAbstractScrollArea *>(control))
        bar = orientation == Qt::Vertical ? area->verticalScrollBar() : area->horizontalScrollBar();
    else if (auto *own = qobject_cast<QScrollBar *>(control); own && own->orientation() == orientation)
        bar = own;
    return bar && bar->isVisible() ? bar : nullptr;
}

} // namespace

// ---- TWheelCtrlList

int TWheelCtrlList::Add(QWidget *control, quint8 treatment, quint8 direction)
{
    if (!control)
        return -1;
    // The control is stored twice: the guarded pointer clears itself when the control dies, while
    // Key keeps the address so that the entry can still be found. The returned index shifts once
    // an earlier entry is removed.
    FEntries.append({control, treatment, direction, control});
    watch(control);
    return int(FEntries.size()) - 1;
}

// The address of the dying object is only compared, not used. The connection lasts as long as
// FContext, which must therefore not outlive this list.
void TWheelCtrlList::watch(QWidget *control)
{
    QObject::connect(control, &QObject::destroyed, FContext, [this](QObject *gone) {
        FEntries.removeIf([gone](const TEntry &entry) { return entry.Key == gone || entry.Control.isNull(); });
    });
}

void TWheelCtrlList::Delete(int index)
{
    if (index < 0 || index >= FEntries.size())
        throw EListError(QStringLiteral("Invalid index to Delete procedure"));
    FEntries.removeAt(index);
}

int TWheelCtrlList::IndexOf(const QWidget *control) const
{
    // Without this test a null argument would match an entry whose control is already gone.
    if (!control)
        return -1;
    for (int i = 0; i < FEntries.size(); ++i)
        if (FEntries[i].Control == control)
            return i;
    return -1;
}

void TWheelCtrlList::Assign(const TWheelCtrlList &other)
{
    // Clearing the list first would otherwise empty the source as well.
    if (&other == this)
        return;
    FEntries.clear();
    // Going through Add makes this list watch the controls itself. Entries with a dead control are
    // left out, so indexes can differ from those of the other list.
    for (const TEntry &entry : other.FEntries)
        if (entry.Control)
            Add(entry.Control, entry.Treatment, entry.Direction);
}

// ---- TWheelMouse

TWheelMouse::TWheelMouse(QWidget *owner) : QObject(owner), FOwner(owner)
{
    if (!owner || !owner->isWindow())
        throw EWheelMouseError(QStringLiteral("Owner must be a TCustomForm descendant"));
}

int TWheelMouse::ScrollLines()
{
    return QApplication::wheelScrollLines();
}

// Qt passes a wheel event that a widget ignores on to its parent, so one turn can be seen several
// times. The caller must pass wheel events only, because the event is cast unchecked.
bool TWheelMouse::IsNewTurn(QObject *watched, const QEvent *event)
{
    if (!watched->isWidgetType())
        return false;
    auto *widget = static_cast<QWidget *>(watched);
    if (widget->window() != FOwner)
        return false;
    const auto *wheel = static_cast<const QWheelEvent *>(event);
    // Same time, same delta and a receiver inside this widget mean the same turn climbing up. From
    // a child to its parent to the window, only the child's call returns true; a second turn on
    // the same widget counts as new.
    const bool passedOn = FLastReceiver && FLastReceiver != widget && widget->isAncestorOf(FLastReceiver) &&
                          wheel->timestamp() == FLastTime && wheel->angleDelta() == FLastDelta;
    FLastReceiver = widget;
    FLastTime = wheel->timestamp();
    FLastDelta = wheel->angleDelta();
    return !passedOn;
}

// True means a listed control with wtEmulate took the turn, even if it was disabled or hidden and
// nothing moved.
bool TWheelMouse::HandleWheel(int delta, QPoint screenPoint, QWidget *receiver)
{
    // Refuses calls that arrive while emulate is sending its own keys or bar steps.
    if (FSending)
        return false;
    if (!receiver)
        receiver = QApplication::widgetAt(screenPoint);
    if (!receiver || receiver->window() != FOwner)
        return false;
    // A special control takes the turns over all of its parts.
    QWidget *target = receiver;
    int entry = -1;
    // Climbs from the receiver up to and including the window; the nearest listed control wins.
    for (QWidget *w = receiver; w; w = w->isWindow() ? nullptr : w->parentWidget())
        if ((entry = FSpecialCtrls.IndexOf(w)) >= 0) {
            target = w;
            break;
        }

    const int lines = ScrollLines();
    const TWheelStep step = FNotches.Add(delta, lines, reinterpret_cast<std::uintptr_t>(target));
    const QPointer<QWidget> alive(target);
    if (OnScroll) {
        const QPoint local = target->mapFromGlobal(screenPoint);
        OnScroll(target, QGuiApplication::keyboardModifiers(), local.x(), local.y(), step.Lines(), step.Pages);
    }
    if (OnRawScroll)
        OnRawScroll(delta, screenPoint.x(), screenPoint.y(), lines);
    // The handlers may have changed the list or closed the control.
    if (entry < 0 || !alive || (entry = FSpecialCtrls.IndexOf(target)) < 0)
        return false;
    // A copy, so the list may change while the turn is emulated.
    const TWheelCtrlList::TEntry special = FSpecialCtrls.Item(entry);
    if (special.Treatment != wtEmulate)
        return false;
    if (target->isEnabled() && target->isVisible())
        emulate(target, special.Direction, delta, step);
    return true;
}

void TWheelMouse::emulate(QWidget *target, quint8 direction, int delta, const TWheelStep &step)
{
    const bool pages = step.Pages != 0;
    // Pages take precedence over notches. The sign of delta picks the direction below, and count
    // gives only the amount.
    const int count = pages ? step.Pages : step.Notches;
    if (count == 0)
        return;
    FSending = true;
    const QPointer<QWidget> alive(target);
    if (direction == wdUpDown || direction == wdLeftRight) {
        const Qt::Key key = direction == wdUpDown ? (delta > 0 ? Qt::Key_Up : Qt::Key_Down)
                                                  : (delta > 0 ? Qt::Key_Right : Qt::Key_Left);
        // A key press may destroy the target, so it is checked before each press and again before
        // the release.
        for (int i = 0; i < std::abs(count) && alive; ++i) {
            QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier);
            QCoreApplication::sendEvent(target, &down);
            if (!alive)
                break;
            QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier);
            QCoreApplication::sendEvent(target, &up);
        }
    } else if (direction <= wdEitherBar) {
        QScrollBar *bar = nullptr;
        if (direction == wdVertical)
            bar = shownBar(target, Qt::Vertical);
        else if (direction == wdHorizontal)
            bar = shownBar(target, Qt::Horizontal);
        else if (!(bar = shownBar(target, Qt::Vertical)))
            bar = shownBar(target, Qt::Horizontal);
        const QAbstractSlider::SliderAction action =
            pages ? (delta > 0 ? QAbstractSlider::SliderPageStepSub : QAbstractSlider::SliderPageStepAdd)
                  : (delta > 0 ? QAbstractSlider::SliderSingleStepSub : QAbstractSlider::SliderSingleStepAdd);
        const QPointer<QScrollBar> guard(bar);
        // Two notches of three lines make six single steps. Without a visible bar the guard is
        // null and nothing happens; it also ends the loop if a step destroys the bar.
        for (int i = std::abs(count * step.LinesPerNotch); i > 0 && guard; --i)
            bar->triggerAction(action);
    }
    FSending = false;
}

} // namespace orv
