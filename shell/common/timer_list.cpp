// The main window's timers, all under one switch.
#include "shell/common/timer_list.h"

namespace orv {

// The list becomes the QObject parent and so owns the timer. Nothing starts here; Add calls
// update() once the event is listed.
TTimerEvent::TTimerEvent(TTimerList *list, const QString &name, int interval, bool cycled, bool enabled)
    : QObject(list), FList(list), FInterval(qMax(1, interval)), FCycled(cycled), FEnabled(enabled)
{
    setObjectName(name);
    FTimer.setSingleShot(true);
    connect(&FTimer, &QTimer::timeout, this, &TTimerEvent::fire);
}

void TTimerEvent::SetEnabled(bool enabled)
{
    if (FEnabled == enabled)
        return;
    FEnabled = enabled;
    update();
}

void TTimerEvent::SetInterval(int ms)
{
    ms = qMax(1, ms);
    if (ms == FInterval)
        return;
    FInterval = ms;
    // A running timer begins the new interval from zero.
    if (FTimer.isActive())
        FTimer.start(FInterval);
}

void TTimerEvent::Restart()
{
    // The stop is needed because update() leaves a running timer alone.
    FTimer.stop();
    update();
}

void TTimerEvent::update()
{
    const bool run = FEnabled && FList->Active();
    if (!run)
        FTimer.stop();
    else if (!FTimer.isActive())
        FTimer.start(FInterval);
}

// Rearming or disabling comes before the handler, so the handler has the last word: a one-shot
// timer that calls SetEnabled(true) there starts again.
void TTimerEvent::fire()
{
    if (!FEnabled || !FList->Active())
        return;
    if (FCycled)
        FTimer.start(FInterval);
    else
        FEnabled = false;
    if (OnTimer)
        OnTimer(this);
}

TTimerEvent *TTimerList::Add(const QString &name, int interval, bool cycled, bool enabled)
{
    auto *event = new TTimerEvent(this, name, interval, cycled, enabled);
    FEvents.append(event);
    event->update();
    return event;
}

// Switching off discards the time already waited; switching on starts each enabled timer with its
// full interval.
void TTimerList::SetActive(bool active)
{
    if (FActive == active)
        return;
    FActive = active;
    for (TTimerEvent *event : FEvents)
        event->update();
}

void TTimerList::Refresh()
{
    for (TTimerEvent *event : FEvents)
        event->update();
}

} // namespace orv
