// Colour values as the settings and schemes store them, and their conversion to QColor.
#include "platform/win_colors.h"

#include <QGuiApplication>

namespace orv {

namespace {

using G = QPalette::ColorGroup;
using R = QPalette::ColorRole;

// System colour index -> the palette entry nearest to what it paints.
//
//  idx  system colour            palette entry          why
//   0   scroll bar track         Active   Midlight      light grey between face and shadow
//   1   desktop background       Active   Shadow        no desktop in a palette; dark
//   2   active caption           Active   Highlight     title bar of the active window
//   3   inactive caption         Inactive Highlight     same, window not active
//   4   menu background          Active   Window        menus paint on Window
//   5   window (edit background) Active   Base          text areas paint on Base
//   6   window frame             Active   Shadow        thin dark frame line
//   7   menu text                Active   WindowText    text on Window
//   8   window text              Active   Text          text on Base
//   9   caption text             Active   HighlightedText  text on the active caption
//  10   active border            Active   Mid           grey frame
//  11   inactive border          Inactive Mid
//  12   application workspace    Active   Dark          grey behind child windows
//  13   highlight                Active   Highlight     selection background
//  14   highlight text           Active   HighlightedText  selected text
//  15   button face              Active   Button
//  16   button shadow            Active   Dark          3D shadow
//  17   grey (disabled) text     Disabled Text
//  18   button text              Active   ButtonText
//  19   inactive caption text    Inactive HighlightedText
//  20   button highlight         Active   Light         3D light edge
//  21   3D dark shadow           Active   Shadow
//  22   3D light                 Active   Midlight
//  23   tooltip text             Active   ToolTipText
//  24   tooltip background       Active   ToolTipBase
//  25   (none)                   -                      black, as the system answers
//  26   hot-tracked item         Active   Link
//  27   active caption gradient  Active   Highlight     no gradients: the caption's colour
//  28   inactive caption grad.   Inactive Highlight
//  29   menu highlight           Active   Highlight
//  30   menu bar                 Active   Window
constexpr SystemColorSource kSystemColorTable[kLastSystemColorIndex + 1] = {
    {G::Active, R::Midlight},
    {G::Active, R::Shadow},
    {G::Active, R::Highlight},
    {G::Inactive, R::Highlight},
    {G::Active, R::Window},
    {G::Active, R::Base},
    {G::Active, R::Shadow},
    {G::Active, R::WindowText},
    {G::Active, R::Text},
    {G::Active, R::HighlightedText},
    {G::Active, R::Mid},
    {G::Inactive, R::Mid},
    {G::Active, R::Dark},
    {G::Active, R::Highlight},
    {G::Active, R::HighlightedText},
    {G::Active, R::Button},
    {G::Active, R::Dark},
    {G::Disabled, R::Text},
    {G::Active, R::ButtonText},
    {G::Inactive, R::HighlightedText},
    {G::Active, R::Light},
    {G::Active, R::Shadow},
    {G::Active, R::Midlight},
    {G::Active, R::ToolTipText},
    {G::Active, R::ToolTipBase},
    {G::Active, R::NoRole},
    {G::Active, R::Link},
    {G::Active, R::Highlight},
    {G::Inactive, R::Highlight},
    {G::Active, R::Highlight},
    {G::Active, R::Window},
};

// The system ignores every bit of a system colour but the index byte.
int systemIndex(TColor color) { return int(std::uint32_t(color) & 0xFF); }

QColor fromPlain(TColor color)
{
    const auto v = std::uint32_t(color);
    return QColor(int(v & 0xFF), int(v >> 8 & 0xFF), int(v >> 16 & 0xFF));
}

QPalette applicationPalette()
{
    // Without a GUI application (a command-line tool) the default palette stands in.
    return qobject_cast<QGuiApplication *>(QCoreApplication::instance()) ? QGuiApplication::palette()
                                                                         : QPalette();
}

} // namespace

SystemColorSource SystemColorRole(int index)
{
    if (index < 0 || index > kLastSystemColorIndex)
        return {G::Active, R::NoRole};
    return kSystemColorTable[index];
}

QColor ColorToQColor(TColor color, const QPalette &palette)
{
    if (color == clNone)
        return QColor(Qt::transparent);
    if (!IsSystemColor(color))
        return fromPlain(color);
    const SystemColorSource src = SystemColorRole(systemIndex(color));
    if (src.role == R::NoRole)
        return QColor(Qt::black);
    QColor c = palette.color(src.group, src.role);
    c.setAlpha(255);
    return c;
}

QColor ColorToQColor(TColor color)
{
    return ColorToQColor(color, applicationPalette());
}

TColor ColorToRGB(TColor color, const QPalette &palette)
{
    if (!IsSystemColor(color))
        return TColor(std::uint32_t(color) & 0xFFFFFF);
    return QColorToColor(ColorToQColor(color, palette));
}

TColor ColorToRGB(TColor color)
{
    return ColorToRGB(color, applicationPalette());
}

TColor QColorToColor(const QColor &color)
{
    if (!color.isValid() || color.alpha() == 0)
        return clNone;
    const QColor rgb = color.toRgb();
    return RGBColor(rgb.red(), rgb.green(), rgb.blue());
}

} // namespace orv
