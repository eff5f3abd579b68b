// The main window's timers, all under one switch: none fires while the list is off.
#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>

namespace orv {

class TTimerList;

// One timer of the list. It runs only while it is enabled and its list is active;
// a one-shot timer switches itself off when it fires.
class TTimerEvent : public QObject {
    Q_OBJECT
public:
    TTimerEvent(TTimerList *list, const QString &name, int interval, bool cycled, bool enabled);

    QString Name() const { return objectName(); }
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool enabled);
    int Interval() const { return FInterval; }
    // A running timer keeps its phase when set to the interval it already has.
    void SetInterval(int ms);
    bool Cycled() const { return FCycled; }
    // Starts the wait over, as a disable and enable would.
    void Restart();
    // True while the timer would fire: enabled and its list active.
    bool IsRunning() const { return FTimer.isActive(); }

    int Tag = 0;
    std::function<void(TTimerEvent *sender)> OnTimer;

private:
    friend class TTimerList;
    void update();
    void fire();

    TTimerList *FList;
    QTimer FTimer;
    int FInterval;
    bool FCycled;
    bool FEnabled;
};

class TTimerList : public QObject {
    Q_OBJECT
public:
    explicit TTimerList(QObject *parent = nullptr) : QObject(parent) {}

    TTimerEvent *Add(const QString &name, int interval, bool cycled, bool enabled);
    bool Active() const { return FActive; }
    void SetActive(bool active);
    // Brings every timer in line with its enabled flag and the switch.
    void Refresh();
    const QList<TTimerEvent *> &Events() const { return FEvents; }

private:
    bool FActive = false;
    QList<TTimerEvent *> FEvents;
};

} // namespace orv
