#include "platform/window_placement.h"

#include "platform/ini_file.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <optional>

namespace orv {

namespace {

// A placement is usable when this much of its title area lies on a screen, so
// the user can still reach the window to move it.
constexpr int kMinVisible = 40;

bool readNumber(const TIniFile &ini, const QString &section, const QString &key, int &value)
{
    if (!ini.ValueExists(section, key))
        return false;
    qint32 n = 0;
    if (!ParseIniInteger(ini.ReadString(section, key, QString()).trimmed(), n))
        return false;
    value = n;
    return true;
}

} // namespace

TStoredPlacement ReadWindowPlacement(const TIniFile &ini, const QString &section, const QString &prefix)
{
    TStoredPlacement stored;
    int x = 0, y = 0, w = 0, h = 0;
    stored.Complete = readNumber(ini, section, prefix + QStringLiteral("Left"), x)
        && readNumber(ini, section, prefix + QStringLiteral("Top"), y)
        && readNumber(ini, section, prefix + QStringLiteral("Width"), w)
        && readNumber(ini, section, prefix + QStringLiteral("Height"), h);
    stored.Geometry = QRect(x, y, w, h);
    stored.Maximized = ini.ReadInteger(section, prefix + QStringLiteral("State"), 0) == 2;
    return stored;
}

namespace {

// The screen on which the stored placement's title area shows, if any.
std::optional<QRect> storedPlacementScreen(const TStoredPlacement &stored, const QList<QRect> &screens)
{
    const QRect &r = stored.Geometry;
    if (!stored.Complete || r.width() <= 0 || r.height() <= 0 || r.width() > 100000 || r.height() > 100000)
        return std::nullopt;
    const QRect titleArea(r.x(), r.y(), r.width(), qMin(r.height(), kMinVisible));
    for (const QRect &screen : screens) {
        const QRect on = screen.intersected(titleArea);
        if (on.width() >= qMin(kMinVisible, r.width()) && on.height() > 0)
            return screen;
    }
    return std::nullopt;
}

std::optional<QRect> screenHolding(QPoint point, const QList<QRect> &screens)
{
    for (const QRect &screen : screens)
        if (screen.contains(point))
            return screen;
    return std::nullopt;
}

} // namespace

QRect FittedInside(const QRect &rect, const QRect &area)
{
    if (area.isEmpty())
        return rect;
    const QRect fitted(rect.topLeft(), rect.size().boundedTo(area.size()));
    return KeptInside(fitted, area);
}

QRect PlacementRect(const TStoredPlacement &stored, const QList<QRect> &screens, QSize defaultSize,
                    const QRect &centreOn)
{
    // A place whose title shows is kept, but all of the window goes on that
    // screen: moved in, and made smaller where it is larger than the screen.
    if (const std::optional<QRect> screen = storedPlacementScreen(stored, screens))
        return FittedInside(stored.Geometry, *screen);
    QRect placed(QPoint(0, 0), defaultSize);
    placed.moveCenter(centreOn.center());
    // Centred, it stays on the screen of its centre as well.
    if (const std::optional<QRect> screen = screenHolding(placed.center(), screens))
        return FittedInside(placed, *screen);
    return placed;
}

QRect KeptInside(const QRect &rect, const QRect &area)
{
    const auto axis = [](int at, int length, int start, int areaLength) {
        if (length >= areaLength)
            return start;
        return qBound(start, at, start + areaLength - length);
    };
    QRect kept = rect;
    kept.moveTo(axis(rect.x(), rect.width(), area.x(), area.width()),
                axis(rect.y(), rect.height(), area.y(), area.height()));
    return kept;
}

QRect AvailableScreenArea(const QWidget *window)
{
    const QScreen *best = nullptr;
    if (window) {
        const QRect frame = window->frameGeometry();
        qint64 bestArea = -1;
        for (const QScreen *screen : QGuiApplication::screens()) {
            const QRect on = screen->geometry().intersected(frame);
            const qint64 area = on.isEmpty() ? 0 : qint64(on.width()) * on.height();
            if (area > bestArea && area > 0) {
                bestArea = area;
                best = screen;
            }
        }
        if (!best)
            best = window->screen();
    }
    if (!best)
        best = QGuiApplication::primaryScreen();
    return best ? best->availableGeometry() : QRect();
}

QList<QRect> AvailableScreenAreas()
{
    QList<QRect> areas;
    for (const QScreen *screen : QGuiApplication::screens())
        areas << screen->availableGeometry();
    return areas;
}

QPoint ToolWindowPlace(QPoint stored, QSize size, const QWidget *owner)
{
    const QRect area = AvailableScreenArea(owner);
    TStoredPlacement placement;
    placement.Complete = true;
    placement.Geometry = QRect(stored, size);
    const QRect placed = PlacementRect(placement, AvailableScreenAreas(), size, owner ? owner->frameGeometry() : area);
    if (placed == placement.Geometry || area.isEmpty())
        return placed.topLeft();
    return KeptInside(placed, area).topLeft();
}

namespace {

const char kFramePlacementName[] = "orv-frame-placement";

// Before its first show a window's frame is not known, and move() places its
// client area where the frame was asked for: under a window manager the window
// then creeps by its title bar at each opening. Asked at the show, the native
// window places its frame instead; but a size its layout gives it after the
// show has it place its client area again, so the frame is asked for again
// after each resize until the frame is known, and once more if it is not there.
class TFramePlacement : public QObject {
public:
    TFramePlacement(QWidget &window, QPoint topLeft) : QObject(&window), FWindow(window), FTopLeft(topLeft)
    {
        setObjectName(QLatin1StringView(kFramePlacementName));
        window.installEventFilter(this);
    }

    void Retarget(QPoint topLeft) { FTopLeft = topLeft; }
    // Once the frame is known, the window is moved in again where its frame
    // would cross the area's edges.
    void KeepInside(const QRect &area) { FArea = area; }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != &FWindow)
            return false;
        switch (event->type()) {
        case QEvent::Show:
            FShown = true;
            place();
            break;
        case QEvent::Resize:
        case QEvent::Move:
        case QEvent::Paint:
            if (!FShown)
                break;
            if (FWindow.frameGeometry() != FWindow.geometry()) {
                keepInside();
                finish();
            } else if (event->type() == QEvent::Resize) {
                place();
            } else if (event->type() == QEvent::Paint) {
                finish(); // no window manager: nothing frames it
            }
            break;
        case QEvent::Hide:
            finish();
            break;
        default:
            break;
        }
        return false;
    }

private:
    void place()
    {
        QWindow *native = FWindow.windowHandle();
        const Qt::WindowStates special = Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen;
        if (!native || (FWindow.windowState() & special))
            return;
        native->resize(FWindow.size());
        native->setFramePosition(FTopLeft);
    }

    void keepInside()
    {
        if (FArea.isEmpty())
            return;
        QRect frame = FWindow.frameGeometry();
        // A frame larger than the area is made smaller first, as far as the window allows.
        const QSize excess(qMax(0, frame.width() - FArea.width()), qMax(0, frame.height() - FArea.height()));
        if (excess.width() > 0 || excess.height() > 0) {
            const QSize inner = (FWindow.size() - excess).expandedTo(FWindow.minimumSize());
            frame.setSize(frame.size() - (FWindow.size() - inner));
            FWindow.resize(inner);
        }
        const QRect kept = KeptInside(frame, FArea);
        if (kept.topLeft() != frame.topLeft())
            FWindow.move(kept.topLeft()); // a shown window's move() places its frame
    }

    void finish()
    {
        FWindow.removeEventFilter(this);
        deleteLater();
    }

    QWidget &FWindow;
    QPoint FTopLeft;
    QRect FArea;
    bool FShown = false;
};

// The window's pending placement, made for topLeft; none for a shown window,
// whose move() places its frame.
TFramePlacement *placeFrame(QWidget &window, QPoint topLeft)
{
    window.move(topLeft);
    QObject *found = window.findChild<QObject *>(QLatin1StringView(kFramePlacementName), Qt::FindDirectChildrenOnly);
    auto *placement = static_cast<TFramePlacement *>(found);
    // A placement still waiting for the frame of a shown window would put it
    // back where it was asked for before.
    if (placement)
        placement->Retarget(topLeft);
    if (window.isVisible())
        return nullptr;
    return placement ? placement : new TFramePlacement(window, topLeft);
}

// The available area of the screen that holds point, else of the one nearest to it.
QRect availableAreaAt(QPoint point)
{
    const QScreen *nearest = nullptr;
    qint64 nearestDistance = 0;
    for (const QScreen *screen : QGuiApplication::screens()) {
        const QRect area = screen->geometry();
        const qint64 dx = point.x() < area.left() ? area.left() - point.x() : qMax(0, point.x() - area.right());
        const qint64 dy = point.y() < area.top() ? area.top() - point.y() : qMax(0, point.y() - area.bottom());
        const qint64 distance = dx * dx + dy * dy;
        if (!nearest || distance < nearestDistance) {
            nearest = screen;
            nearestDistance = distance;
        }
    }
    return nearest ? nearest->availableGeometry() : QRect();
}

} // namespace

void MoveFrameTo(QWidget &window, QPoint topLeft)
{
    placeFrame(window, topLeft);
}

void MoveFrameOnScreen(QWidget &window, QPoint topLeft, QPoint onScreenOf)
{
    const QRect area = availableAreaAt(onScreenOf);
    if (area.isEmpty()) {
        MoveFrameTo(window, topLeft);
        return;
    }
    // Before the first show the frame is the client area alone: its edges are
    // known only at the show, and the placement keeps them inside then.
    const QRect kept = KeptInside(QRect(topLeft, window.frameGeometry().size()), area);
    if (TFramePlacement *placement = placeFrame(window, kept.topLeft()))
        placement->KeepInside(area);
}

QPoint CentredFramePlace(const QWidget &dialog, const QWidget *anchor)
{
    const QRect area = AvailableScreenArea(anchor);
    if (area.isEmpty())
        return dialog.frameGeometry().topLeft();
    // The frame is what must fit (before the first show it is the client size).
    QRect placed(QPoint(0, 0), dialog.frameGeometry().size());
    placed.moveCenter(area.center());
    return KeptInside(placed, area).topLeft();
}

void CentreOnScreen(QWidget &dialog, const QWidget *anchor)
{
    if (AvailableScreenArea(anchor).isEmpty())
        return;
    MoveFrameTo(dialog, CentredFramePlace(dialog, anchor));
}

void SaveWindowPlacement(TIniFile &ini, const QWidget &window, const QString &section, const QString &prefix)
{
    const bool special = window.isMaximized() || window.isMinimized() || window.isFullScreen();
    const QRect inner = special ? window.normalGeometry() : window.geometry();
    const QPoint at = special ? inner.topLeft() : window.frameGeometry().topLeft();
    ini.WriteValues(section, {{prefix + QStringLiteral("Left"), QString::number(at.x())},
                              {prefix + QStringLiteral("Top"), QString::number(at.y())},
                              {prefix + QStringLiteral("Width"), QString::number(inner.width())},
                              {prefix + QStringLiteral("Height"), QString::number(inner.height())},
                              {prefix + QStringLiteral("State"),
                               window.isMaximized() ? QStringLiteral("2") : QStringLiteral("0")}});
}

bool RestoreWindowPlacement(const TIniFile &ini, QWidget &window, const QString &section, const QString &prefix,
                            QSize defaultSize, const QWidget *owner)
{
    const TStoredPlacement stored = ReadWindowPlacement(ini, section, prefix);
    // Without the panels: a window kept on a screen is not kept under one.
    const QList<QRect> screens = AvailableScreenAreas();
    const std::optional<QRect> screen = storedPlacementScreen(stored, screens);
    QRect centre;
    if (owner)
        centre = owner->frameGeometry();
    else if (const QScreen *primary = QGuiApplication::primaryScreen())
        centre = primary->availableGeometry();
    else
        centre = QRect(QPoint(0, 0), defaultSize);
    const QRect placed = PlacementRect(stored, screens, defaultSize, centre);
    const bool used = screen.has_value();
    const std::optional<QRect> keptOn = used ? screen : screenHolding(placed.center(), screens);
    window.setWindowState(window.windowState() & ~(Qt::WindowMaximized | Qt::WindowMinimized));
    window.resize(placed.size());
    // A maximized window's stored place is its normal client area's, as saved.
    if (used && stored.Maximized) {
        window.move(placed.topLeft());
        window.setWindowState(window.windowState() | Qt::WindowMaximized);
    } else if (TFramePlacement *placement = placeFrame(window, placed.topLeft()); placement && keptOn) {
        // Its frame, known only once shown, is brought onto the screen then.
        placement->KeepInside(*keptOn);
    }
    return used;
}

} // namespace orv
