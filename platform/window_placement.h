// A window's position, size and state in the settings file, under a section and
// key prefix the caller names ("Left", "Top", "Width", "Height", "State" after
// the prefix; State 2 is maximised).
//
// A stored placement that is missing, of no positive size, or off every screen
// is not used: the window gets its default size, centred on its owner window, or
// on the primary screen when it has none. One that shows is moved and fitted
// wholly onto its screen, its frame too once the window is shown. Negative
// positions are kept: they lie on a screen left of or above the primary one.
#pragma once

#include <QList>
#include <QRect>
#include <QString>

class QWidget;

namespace orv {

class TIniFile;

struct TStoredPlacement {
    bool Complete = false; // all four values present and numbers
    QRect Geometry;        // frame position and inner size
    bool Maximized = false;
};

TStoredPlacement ReadWindowPlacement(const TIniFile &ini, const QString &section, const QString &prefix);

// Where a window of defaultSize goes: the stored rectangle when its title area
// shows on one of the screens, moved wholly onto that screen and made no larger
// than it; else defaultSize centred on centreOn, kept and fitted so on the
// screen that holds its centre.
QRect PlacementRect(const TStoredPlacement &stored, const QList<QRect> &screens, QSize defaultSize,
                    const QRect &centreOn);

// rect moved so that it lies wholly inside area; a side longer than the area's
// starts at the area's left or top edge.
QRect KeptInside(const QRect &rect, const QRect &area);
// rect made no larger than area, then kept inside it.
QRect FittedInside(const QRect &rect, const QRect &area);

// The available geometry (without panels) of the screen that holds most of
// window, else of the primary screen; empty when there is no screen at all.
QRect AvailableScreenArea(const QWidget *window);

// The available geometry (without panels) of every screen.
QList<QRect> AvailableScreenAreas();

// Where a tool window of frame size goes for a stored frame position: there when
// the rule of PlacementRect finds it usable on the screens' available areas,
// else centred on owner (the primary screen without one), kept wholly on
// that screen's available area.
QPoint ToolWindowPlace(QPoint stored, QSize size, const QWidget *owner);

// Puts window's frame at topLeft, as a stored Left and Top mean it, also for a
// window not shown yet, whose frame is not known: move() alone would put its
// client area there, and it would creep by its title bar at each opening.
void MoveFrameTo(QWidget &window, QPoint topLeft);

// Puts window's frame at topLeft, kept wholly on the available area of the
// screen that holds onScreenOf (the nearest screen when none does); a window
// not shown yet is moved in again once its frame is known.
void MoveFrameOnScreen(QWidget &window, QPoint topLeft, QPoint onScreenOf);

// Centres dialog's frame on the available area of the screen that holds
// anchor (the primary screen without one), kept wholly on that area.
void CentreOnScreen(QWidget &dialog, const QWidget *anchor);
// Where CentreOnScreen puts the frame's top-left for the frame's present size.
QPoint CentredFramePlace(const QWidget &dialog, const QWidget *anchor);

void SaveWindowPlacement(TIniFile &ini, const QWidget &window, const QString &section, const QString &prefix);
// owner null: the window is centred on the primary screen. True when the stored
// placement was used, moved or fitted onto its screen where it had to be.
bool RestoreWindowPlacement(const TIniFile &ini, QWidget &window, const QString &section, const QString &prefix,
                            QSize defaultSize, const QWidget *owner);

} // namespace orv
