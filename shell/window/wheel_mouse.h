// The mouse wheel of one window: every turn counted into notches and reported,
// and for controls given a treatment of their own, turned into scroll-bar
// steps or arrow keys.
//
// Qt hands the wheel to the widget under the pointer and moves the bars of
// scroll areas itself; what is left to do here is the notch arithmetic, the
// two events and the special controls.
#pragma once

#include "platform/wheel_notches.h"

#include <QList>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <stdexcept>

class QEvent;

namespace orv {

class EWheelMouseError : public std::runtime_error {
public:
    explicit EWheelMouseError(const QString &message) : std::runtime_error(message.toStdString()), text(message) {}
    QString text;
};

// A list index out of range.
class EListError : public EWheelMouseError {
public:
    using EWheelMouseError::EWheelMouseError;
};

// How a special control takes the wheel.
enum : quint8 {
    wtDefault = 0, // as any other widget: Qt delivers it
    wtMessage = 1, // the widget's own wheel handling, which Qt delivers too
    wtEmulate = 2, // scroll-bar steps or key presses, by direction
};

// Directions of wtEmulate.
enum : quint8 {
    wdVertical = 0,   // the vertical bar
    wdHorizontal = 1, // the horizontal bar
    wdEitherBar = 2,  // the vertical bar when there is one, else the horizontal
    wdUpDown = 3,     // Up and Down keys
    wdLeftRight = 4,  // Left and Right keys
};

// Controls with a treatment of their own. A control that is destroyed leaves the list.
class TWheelCtrlList {
public:
    struct TEntry {
        QPointer<QWidget> Control;
        quint8 Treatment = wtDefault;
        quint8 Direction = wdVertical;
        const QObject *Key = nullptr; // the control, also while it is being destroyed
    };

    // Connections to the controls live as long as the context.
    explicit TWheelCtrlList(QObject *context) : FContext(context) {}

    // The new entry's index; -1 without a control.
    int Add(QWidget *control, quint8 treatment, quint8 direction);
    // Raises EListError "Invalid index to Delete procedure" outside 0 to Count() - 1.
    void Delete(int index);
    int IndexOf(const QWidget *control) const;
    void Clear() { FEntries.clear(); }
    void Assign(const TWheelCtrlList &other);
    int Count() const { return int(FEntries.size()); }
    const TEntry &Item(int index) const { return FEntries.at(index); }

private:
    void watch(QWidget *control);

    QObject *FContext;
    QList<TEntry> FEntries;
};

class TWheelMouse : public QObject {
    Q_OBJECT
public:
    // The owner must be a window: raises "Owner must be a TCustomForm descendant" otherwise.
    explicit TWheelMouse(QWidget *owner);

    // Lines per notch, -1 for a page; the desktop's setting as it is now.
    static int ScrollLines();
    TWheelCtrlList &SpecialCtrls() { return FSpecialCtrls; }

    // Every movement routed to a control: the control, the keys held, the point
    // in its coordinates, notches times lines per notch, and pages in page mode.
    std::function<void(QWidget *sender, Qt::KeyboardModifiers shift, int x, int y, int numLines, int pageOffset)>
        OnScroll;
    // Every movement routed, raw: the delta, the screen point and the lines per notch.
    std::function<void(int zDelta, int x, int y, int scrollLines)> OnRawScroll;

    // Routes one movement over the receiver (by default the widget at the screen
    // point). True when a special control took it over, so that the receiver
    // must not get it too; false when Qt's own delivery is to handle it, and
    // while the component is sending keys or steps itself.
    bool HandleWheel(int delta, QPoint screenPoint, QWidget *receiver = nullptr);
    int Remainder() const { return FNotches.Remainder(); }

    // A wheel event that Qt passes to the parents of a widget that ignored it is
    // one turn: true only for its first receiver inside the owner's window.
    bool IsNewTurn(QObject *watched, const QEvent *event);

private:
    void emulate(QWidget *target, quint8 direction, int delta, const TWheelStep &step);

    QWidget *FOwner;
    TWheelCtrlList FSpecialCtrls{this};
    TWheelNotches FNotches;
    bool FSending = false;
    QPointer<QWidget> FLastReceiver;
    quint64 FLastTime = 0;
    QPoint FLastDelta;
};

} // namespace orv
