// Colour values as the settings and schemes store them, and their conversion to QColor.
//
// A stored colour is 0x00BBGGRR (red in the low byte). A value with bit 31 set
// names a system colour: its low byte is the system colour index, resolved from
// the application palette whenever it is converted, so a theme change shows.
#pragma once

#include <QColor>
#include <QPalette>
#include <cstdint>

namespace orv {

// Signed as stored in streams and style strings: system colours are negative.
using TColor = std::int32_t;

// The system colours by index, as settings files name them.
constexpr TColor clScrollBar = TColor(0x80000000u);
constexpr TColor clBackground = TColor(0x80000001u);
constexpr TColor clActiveCaption = TColor(0x80000002u);
constexpr TColor clInactiveCaption = TColor(0x80000003u);
constexpr TColor clMenu = TColor(0x80000004u);
constexpr TColor clWindow = TColor(0x80000005u);
constexpr TColor clWindowFrame = TColor(0x80000006u);
constexpr TColor clMenuText = TColor(0x80000007u);
constexpr TColor clWindowText = TColor(0x80000008u);
constexpr TColor clCaptionText = TColor(0x80000009u);
constexpr TColor clActiveBorder = TColor(0x8000000Au);
constexpr TColor clInactiveBorder = TColor(0x8000000Bu);
constexpr TColor clAppWorkSpace = TColor(0x8000000Cu);
constexpr TColor clHighlight = TColor(0x8000000Du);
constexpr TColor clHighlightText = TColor(0x8000000Eu);
constexpr TColor clBtnFace = TColor(0x8000000Fu);
constexpr TColor clBtnShadow = TColor(0x80000010u);
constexpr TColor clGrayText = TColor(0x80000011u);
constexpr TColor clBtnText = TColor(0x80000012u);
constexpr TColor clInactiveCaptionText = TColor(0x80000013u);
constexpr TColor clBtnHighlight = TColor(0x80000014u);
constexpr TColor cl3DDkShadow = TColor(0x80000015u);
constexpr TColor cl3DLight = TColor(0x80000016u);
constexpr TColor clInfoText = TColor(0x80000017u);
constexpr TColor clInfoBk = TColor(0x80000018u);
// 0x80000019 has no system colour.
constexpr TColor clHotLight = TColor(0x8000001Au);
constexpr TColor clGradientActiveCaption = TColor(0x8000001Bu);
constexpr TColor clGradientInactiveCaption = TColor(0x8000001Cu);
constexpr TColor clMenuHighlight = TColor(0x8000001Du);
constexpr TColor clMenuBar = TColor(0x8000001Eu);

// "No colour": converts to a transparent QColor.
constexpr TColor clNone = TColor(0x1FFFFFFFu);

constexpr int kLastSystemColorIndex = 30;

constexpr bool IsSystemColor(TColor color) { return color < 0; }

// Builds 0x00BBGGRR from its three bytes.
constexpr TColor RGBColor(int red, int green, int blue)
{
    return TColor((red & 0xFF) | (green & 0xFF) << 8 | (blue & 0xFF) << 16);
}

struct SystemColorSource {
    QPalette::ColorGroup group;
    QPalette::ColorRole role;
};

// Where a system colour index is taken from in a QPalette. Indexes without a
// system colour (25, above 30) give {Active, NoRole}: they convert to black,
// as the system answers for them.
SystemColorSource SystemColorRole(int index);

// The QColor a stored colour stands for: system colours from the palette
// (the application palette when none is given), clNone transparent, every
// other value its low three bytes, opaque.
QColor ColorToQColor(TColor color, const QPalette &palette);
QColor ColorToQColor(TColor color);

// The plain value 0x00BBGGRR, with system colours resolved from the palette;
// any other value keeps its low three bytes (clNone gives 0x00FFFFFF).
TColor ColorToRGB(TColor color, const QPalette &palette);
TColor ColorToRGB(TColor color);

// A QColor as stored: 0x00BBGGRR of its RGB value. An invalid or fully
// transparent colour gives clNone; partial alpha is dropped.
TColor QColorToColor(const QColor &color);

} // namespace orv
