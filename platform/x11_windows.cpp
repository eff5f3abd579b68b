// Outside windows through the window manager (EWMH): the client list, the
// WM_CLASS property, and the move-resize, state and activation requests; the
// window type of our own tool windows.
#include "platform/x11_windows.h"

#include <QGuiApplication>

#include <xcb/xcb.h>
#include <xcb/xcb_ewmh.h>

#include <cstdlib>
#include <cstring>

namespace orv {

// The shift to the left comes first and the clamp to 0 second, so the left edge wins when both
// cannot hold. A window at 1500 given width 600 on a screen 1920 wide would end at 2100, so it
// moves to 1320.
QRect PlaceBrowserRect(const QRect &window, int width, int screenWidth)
{
    int left = window.left();
    if (left + width > screenWidth)
        left = screenWidth - width;
    // A width of 2000 on a 1920 screen gives -80 above and ends at 0, overhanging on the right. A
    // window that already began left of 0 is brought in here too.
    if (left < 0)
        left = 0;
    return QRect(left, window.top(), width, window.height());
}

bool WindowClassMatches(const QString &instance, const QString &windowClass, const QString &programBaseName)
{
    // FindByClass passes empty strings for a window without the property, and an empty name would
    // equal those.
    if (programBaseName.isEmpty())
        return false;
    return instance.compare(programBaseName, Qt::CaseInsensitive) == 0 ||
           windowClass.compare(programBaseName, Qt::CaseInsensitive) == 0;
}

namespace {

// The connection Qt opened, with the window manager's atoms, while the program runs on X11.
struct TEwmh {
    // Borrowed from Qt, so it is not closed here.
    xcb_connection_t *Connection = nullptr;
    xcb_ewmh_connection_t Ewmh{};
    // Set only once the atoms have arrived. Ewmh, and so Root(), may be used only while this is
    // true.
    bool Ready = false;

    TEwmh()
    {
        // Null before the application object exists, and on platforms other than X11.
        auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
        if (!x11 || !x11->connection())
            return;
        Connection = x11->connection();
        xcb_intern_atom_cookie_t *cookies = xcb_ewmh_init_atoms(Connection, &Ewmh);
        // This waits for the server's answers and frees the cookies.
        Ready = cookies && xcb_ewmh_init_atoms_replies(&Ewmh, cookies, nullptr);
    }
    ~TEwmh()
    {
        if (Ready)
            xcb_ewmh_connection_wipe(&Ewmh);
    }
    // A copy would wipe the same Ewmh data a second time.
    TEwmh(const TEwmh &) = delete;
    TEwmh &operator=(const TEwmh &) = delete;

    xcb_window_t Root() const { return Ewmh.screens[0]->root; }
};

} // namespace

bool TX11Windows::Available()
{
    TEwmh x;
    if (!x.Ready)
        return false;
    xcb_ewmh_get_windows_reply_t list;
    // Success depends on the property being readable, so an empty list still counts as available.
    if (!xcb_ewmh_get_client_list_reply(&x.Ewmh, xcb_ewmh_get_client_list(&x.Ewmh, 0), &list, nullptr))
        return false;
    xcb_ewmh_get_windows_reply_wipe(&list);
    return true;
}

std::uint32_t TX11Windows::FindByClass(const QString &programBaseName)
{
    TEwmh x;
    if (!x.Ready)
        return 0;
    xcb_ewmh_get_windows_reply_t list;
    if (!xcb_ewmh_get_client_list_reply(&x.Ewmh, xcb_ewmh_get_client_list(&x.Ewmh, 0), &list, nullptr))
        return 0;
    std::uint32_t found = 0;
    // 0 is no valid window id, so it serves both as "none" and as the signal to go on; the first
    // match ends the loop.
    for (std::uint32_t i = 0; i < list.windows_len && !found; ++i) {
        const xcb_window_t window = list.windows[i];
        // The length counts 32-bit units, so up to 1024 bytes are read.
        const xcb_get_property_cookie_t cookie =
            xcb_get_property(x.Connection, 0, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 256);
        xcb_get_property_reply_t *reply = xcb_get_property_reply(x.Connection, cookie, nullptr);
        // The window may have closed since the list was fetched; it is skipped.
        if (!reply)
            continue;
        // Two zero-terminated strings: the instance, then the class.
        const int length = xcb_get_property_value_length(reply);
        const char *value = static_cast<const char *>(xcb_get_property_value(reply));
        const QByteArray raw(value, length);
        // "viewer\0Viewer\0" splits into "viewer", "Viewer" and an empty tail; the size checks
        // below cover values with fewer parts.
        const QList<QByteArray> parts = raw.split('\0');
        const QString instance = parts.size() > 0 ? QString::fromLocal8Bit(parts[0]) : QString();
        const QString windowClass = parts.size() > 1 ? QString::fromLocal8Bit(parts[1]) : QString();
        if (WindowClassMatches(instance, windowClass, programBaseName))
            found = window;
        std::free(reply);
    }
    xcb_ewmh_get_windows_reply_wipe(&list);
    return found;
}

QRect TX11Windows::Geometry(std::uint32_t window)
{
    TEwmh x;
    if (!x.Ready || !window)
        return QRect();
    xcb_get_geometry_reply_t *geometry =
        xcb_get_geometry_reply(x.Connection, xcb_get_geometry(x.Connection, window), nullptr);
    if (!geometry)
        return QRect();
    QRect rect(0, 0, geometry->width, geometry->height);
    std::free(geometry);
    // The position in the geometry reply is relative to the parent, often the manager's frame, so
    // the window's own origin is translated to root coordinates instead.
    xcb_translate_coordinates_reply_t *at = xcb_translate_coordinates_reply(
        x.Connection, xcb_translate_coordinates(x.Connection, window, x.Root(), 0, 0), nullptr);
    if (!at)
        return QRect();
    rect.moveTo(at->dst_x, at->dst_y);
    std::free(at);
    return rect;
}

void TX11Windows::RestoreAndPlace(std::uint32_t window, const QRect &rect)
{
    TEwmh x;
    if (!x.Ready || !window)
        return;
    // Out of the maximized state, and mapped again when it was minimized.
    xcb_ewmh_request_change_wm_state(&x.Ewmh, 0, window, XCB_EWMH_WM_STATE_REMOVE, x.Ewmh._NET_WM_STATE_MAXIMIZED_VERT,
                                     x.Ewmh._NET_WM_STATE_MAXIMIZED_HORZ, XCB_EWMH_CLIENT_SOURCE_TYPE_OTHER);
    xcb_ewmh_request_change_wm_state(&x.Ewmh, 0, window, XCB_EWMH_WM_STATE_REMOVE, x.Ewmh._NET_WM_STATE_HIDDEN, 0,
                                     XCB_EWMH_CLIENT_SOURCE_TYPE_OTHER);
    xcb_map_window(x.Connection, window);
    const auto flags = xcb_ewmh_moveresize_window_opt_flags_t(
        XCB_EWMH_MOVERESIZE_WINDOW_X | XCB_EWMH_MOVERESIZE_WINDOW_Y | XCB_EWMH_MOVERESIZE_WINDOW_WIDTH |
        XCB_EWMH_MOVERESIZE_WINDOW_HEIGHT);
    // Static gravity makes the position that of the client area, matching what Geometry returns.
    // Negative coordinates survive the casts as two's complement: -5 is sent as 4294967291 and
    // read back as -5.
    xcb_ewmh_request_moveresize_window(&x.Ewmh, 0, window, XCB_GRAVITY_STATIC, XCB_EWMH_CLIENT_SOURCE_TYPE_OTHER, flags,
                                       std::uint32_t(rect.x()), std::uint32_t(rect.y()), std::uint32_t(rect.width()),
                                       std::uint32_t(rect.height()));
    // Requests are only queued until a flush, and nothing here waits for a reply that would send
    // them.
    xcb_flush(x.Connection);
}

void TX11Windows::Activate(std::uint32_t window)
{
    TEwmh x;
    if (!x.Ready || !window)
        return;
    xcb_ewmh_request_change_active_window(&x.Ewmh, 0, window, XCB_EWMH_CLIENT_SOURCE_TYPE_OTHER, XCB_CURRENT_TIME, 0);
    xcb_flush(x.Connection);
}

void TX11Windows::MarkToolWindow(std::uint32_t window)
{
    TEwmh x;
    if (!x.Ready || !window)
        return;
    // In order of preference: a manager takes the first type it knows.
    xcb_atom_t types[] = {x.Ewmh._NET_WM_WINDOW_TYPE_TOOLBAR, x.Ewmh._NET_WM_WINDOW_TYPE_UTILITY};
    // The 2 is the length of types and must change with it. The call replaces the whole property,
    // including a type set earlier.
    xcb_ewmh_set_wm_window_type(&x.Ewmh, window, 2, types);
    xcb_flush(x.Connection);
}

} // namespace orv
