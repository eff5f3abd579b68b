// What the window manager of the test's own display says of the program's
// windows: the order it stacks them in and whether it has mapped them. For
// tests that run on the xcb platform under a TVirtualScreen.
#pragma once

#include <QGuiApplication>
#include <QList>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>
#include <xcb/xcb_ewmh.h>

#include <cstdint>
#include <cstdlib>

namespace orv::testing {

inline xcb_connection_t *X11Connection()
{
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

// The managed client windows, bottom first (_NET_CLIENT_LIST_STACKING); empty
// without an X11 display or a manager that keeps the list.
inline QList<std::uint32_t> StackingOrder()
{
    QList<std::uint32_t> order;
    xcb_connection_t *connection = X11Connection();
    if (!connection)
        return order;
    xcb_ewmh_connection_t ewmh;
    if (!xcb_ewmh_init_atoms_replies(&ewmh, xcb_ewmh_init_atoms(connection, &ewmh), nullptr))
        return order;
    xcb_ewmh_get_windows_reply_t windows;
    if (xcb_ewmh_get_client_list_stacking_reply(&ewmh, xcb_ewmh_get_client_list_stacking(&ewmh, 0), &windows,
                                                nullptr)) {
        for (std::uint32_t i = 0; i < windows.windows_len; ++i)
            order << windows.windows[i];
        xcb_ewmh_get_windows_reply_wipe(&windows);
    }
    xcb_ewmh_connection_wipe(&ewmh);
    return order;
}

inline std::uint32_t NativeId(const QWidget &window)
{
    return window.windowHandle() ? std::uint32_t(window.windowHandle()->winId()) : 0;
}

// The window's place in the manager's stacking order, 0 at the bottom; -1 when it is not listed.
inline int StackIndex(const QWidget &window)
{
    const std::uint32_t id = NativeId(window);
    return id ? int(StackingOrder().indexOf(id)) : -1;
}

// True when the server shows the window: mapped, and every window above it in its tree too.
inline bool Viewable(const QWidget &window)
{
    xcb_connection_t *connection = X11Connection();
    const std::uint32_t id = NativeId(window);
    if (!connection || !id)
        return false;
    xcb_get_window_attributes_reply_t *attributes =
        xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, id), nullptr);
    const bool viewable = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
    std::free(attributes);
    return viewable;
}

inline bool Framed(const QWidget &window)
{
    return window.isVisible() && window.frameGeometry() != window.geometry();
}

} // namespace orv::testing
