// Top-level windows of other programs on X11, through the window manager's
// conventions: found by their WM_CLASS, moved and resized, brought to the front;
// and the kind of window the manager is told one of ours is.
// Without an X11 display (Wayland, offscreen) nothing is found or told.
#pragma once

#include <QRect>
#include <QString>

#include <cstdint>

namespace orv {

// Where a window goes when it gets the width: left, top and height stay; a right
// edge beyond the screen shifts it left, and a left edge below 0 then goes to 0
// with the width kept.
QRect PlaceBrowserRect(const QRect &window, int width, int screenWidth);

// True when the name is one of the two WM_CLASS strings (instance or class),
// compared without regard to case.
bool WindowClassMatches(const QString &instance, const QString &windowClass, const QString &programBaseName);

class TX11Windows {
public:
    // False when the program does not run on X11 or the window manager keeps no client list.
    static bool Available();
    // The first managed window, in the window manager's order, whose class
    // matches the program's base name; 0 when none.
    static std::uint32_t FindByClass(const QString &programBaseName);
    // The window's place and size on the screen (without the frame); empty when unknown.
    static QRect Geometry(std::uint32_t window);
    // Out of maximized or minimized state, then moved and sized.
    static void RestoreAndPlace(std::uint32_t window, const QRect &rect);
    static void Activate(std::uint32_t window);
    // Asks for a tool window's title bar, with a close box and no minimise or
    // maximise, for one of our windows not mapped yet. Some managers take
    // those buttons from the window type alone and ignore the Motif hints
    // that already refuse them: the window is typed a helper window of the
    // kind they give no such buttons, a utility window for the rest.
    static void MarkToolWindow(std::uint32_t window);
};

} // namespace orv
