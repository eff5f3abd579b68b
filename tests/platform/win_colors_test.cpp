/*
 * Checks the conversions between TColor, whose low byte is red, and QColor. Plain values are
 * compared byte by byte, clNone as transparency, and system colours through palettes built so that
 * the result shows which entry was read. Most palettes are passed in as an argument; the last test
 * instead changes the application's palette for a moment, because that is what a call without a
 * palette reads.
 */
#include "platform/win_colors.h"

#include <QGuiApplication>
#include <gtest/gtest.h>

using namespace orv;

namespace {

// Gives every role in every group the same colour. A test then changes single entries, and a
// result that differs from the base can only come from those.
QPalette uniformPalette(const QColor &c)
{
    QPalette p;
    for (int g = 0; g < int(QPalette::NColorGroups); ++g)
        for (int r = 0; r < int(QPalette::NColorRoles); ++r)
            p.setColor(QPalette::ColorGroup(g), QPalette::ColorRole(r), c);
    return p;
}

} // namespace

// The stored byte order against Qt's own colour names, which use #RRGGBB.
TEST(WinColors, PlainValuesAreBlueGreenRed)
{
    struct Case {
        TColor stored;
        const char *name;
    };
    // The last row shows the order: in 0x123456 the low byte 0x56 is red, 0x34 green and 0x12
    // blue, which Qt writes as #563412. Greys and other symmetric values would pass with the bytes
    // swapped, so rows such as red and blue carry the check.
    const Case cases[] = {
        {0x000000, "black"},   {0x000080, "maroon"}, {0x008000, "green"},  {0x008080, "olive"},
        {0x800000, "navy"},    {0x800080, "purple"}, {0x808000, "teal"},   {0x808080, "gray"},
        {0xC0C0C0, "silver"},  {0x0000FF, "red"},    {0x00FF00, "lime"},   {0x00FFFF, "yellow"},
        {0xFF0000, "blue"},    {0xFF00FF, "fuchsia"}, {0xFFFF00, "aqua"},  {0xFFFFFF, "white"},
        {0x3399FF, "#ff9933"}, {0x123456, "#563412"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QColor expected(QString::fromLatin1(c.name));
        ASSERT_TRUE(expected.isValid());
        EXPECT_EQ(ColorToQColor(c.stored), expected);
        EXPECT_EQ(QColorToColor(expected), c.stored);
        EXPECT_EQ(ColorToRGB(c.stored), c.stored);
    }
}

TEST(WinColors, HighByteOfAPlainValueIsIgnored)
{
    // Palette-relative forms (0x01, 0x02 in the high byte) still carry their RGB bytes.
    EXPECT_EQ(ColorToQColor(TColor(0x02123456)), QColor(0x56, 0x34, 0x12));
    // The 0x02 is dropped here, not carried along, so the result is a plain value.
    EXPECT_EQ(ColorToRGB(TColor(0x02123456)), TColor(0x123456));
    EXPECT_EQ(ColorToQColor(TColor(0x20000000)), QColor(Qt::black));
}

TEST(WinColors, NoneIsTransparentBothWays)
{
    EXPECT_EQ(ColorToQColor(clNone).alpha(), 0);
    // Zero alpha and an invalid QColor both become clNone, so the two cannot be told apart after a
    // conversion.
    EXPECT_EQ(QColorToColor(QColor(Qt::transparent)), clNone);
    EXPECT_EQ(QColorToColor(QColor()), clNone);
    EXPECT_EQ(QColorToColor(ColorToQColor(clNone)), clNone);
    // As raw bytes (colour tables of an export) clNone is white.
    EXPECT_EQ(ColorToRGB(clNone), TColor(0xFFFFFF));
}

TEST(WinColors, QColorToColorTakesAnySpecAndDropsPartialAlpha)
{
    // Hue 0 at full strength is pure red, hence 0x0000FF; yellow ink alone is red plus green,
    // hence 0x00FFFF. Both specs must be turned into RGB before their channels are read.
    EXPECT_EQ(QColorToColor(QColor::fromHsv(0, 255, 255)), TColor(0x0000FF));
    EXPECT_EQ(QColorToColor(QColor::fromCmykF(0, 0, 1, 0)), TColor(0x00FFFF));
    // Only the alpha is lost: 128 is neither transparent nor mixed into the channels.
    EXPECT_EQ(QColorToColor(QColor(10, 20, 30, 128)), RGBColor(10, 20, 30));
}

// The colours the editor's settings default to, and those a user picks most.
TEST(WinColors, SystemColoursComeFromTheirPaletteRoles)
{
    // Each entry gets its own grey, and the expected number in the table below names it. A lookup
    // of the wrong role or group shows up as another number, or as 0 for an entry left black.
    QPalette p = uniformPalette(Qt::black);
    p.setColor(QPalette::Active, QPalette::Button, QColor(1, 1, 1));
    p.setColor(QPalette::Active, QPalette::ButtonText, QColor(2, 2, 2));
    p.setColor(QPalette::Active, QPalette::Highlight, QColor(3, 3, 3));
    p.setColor(QPalette::Active, QPalette::HighlightedText, QColor(4, 4, 4));
    p.setColor(QPalette::Active, QPalette::Base, QColor(5, 5, 5));
    p.setColor(QPalette::Active, QPalette::Text, QColor(6, 6, 6));
    p.setColor(QPalette::Active, QPalette::Window, QColor(7, 7, 7));
    p.setColor(QPalette::Active, QPalette::WindowText, QColor(8, 8, 8));
    // The group counts as well as the role: grey text is the Disabled form of Text, and the
    // inactive caption further down is the Inactive form of Highlight.
    p.setColor(QPalette::Disabled, QPalette::Text, QColor(9, 9, 9));
    p.setColor(QPalette::Active, QPalette::ToolTipBase, QColor(10, 10, 10));
    p.setColor(QPalette::Active, QPalette::ToolTipText, QColor(11, 11, 11));
    p.setColor(QPalette::Inactive, QPalette::Highlight, QColor(12, 12, 12));
    p.setColor(QPalette::Active, QPalette::Light, QColor(13, 13, 13));
    p.setColor(QPalette::Active, QPalette::Dark, QColor(14, 14, 14));
    struct Case {
        TColor color;
        int expected;
    };
    const Case cases[] = {
        {clBtnFace, 1},     {clBtnText, 2},      {clHighlight, 3},       {clHighlightText, 4},
        {clWindow, 5},      {clWindowText, 6},   {clMenu, 7},            {clMenuText, 8},
        {clGrayText, 9},    {clInfoBk, 10},      {clInfoText, 11},       {clInactiveCaption, 12},
        {clBtnHighlight, 13}, {clBtnShadow, 14}, {clActiveCaption, 3},   {clMenuHighlight, 3},
    };
    for (const Case &c : cases) {
        // The low byte of a system colour is its index, enough to tell which row failed.
        SCOPED_TRACE(std::uint32_t(c.color) & 0xFF);
        EXPECT_EQ(ColorToQColor(c.color, p), QColor(c.expected, c.expected, c.expected));
        EXPECT_EQ(ColorToRGB(c.color, p), RGBColor(c.expected, c.expected, c.expected));
    }
}

// No system colour is fixed: each follows the palette, so a theme change shows.
TEST(WinColors, EverySystemColourFollowsThePalette)
{
    const QPalette a = uniformPalette(QColor(0x11, 0x22, 0x33));
    const QPalette b = uniformPalette(QColor(0xAA, 0xBB, 0xCC));
    for (int i = 0; i <= kLastSystemColorIndex; ++i) {
        // Index 25 lies inside the range but has no colour; the next test expects black for it
        // under any palette entry.
        if (i == 25)
            continue;
        SCOPED_TRACE(i);
        // The top bit marks a system colour and the low byte is the index: 15 gives 0x8000000F,
        // the button face.
        const TColor c = TColor(0x80000000u | unsigned(i));
        EXPECT_EQ(ColorToQColor(c, a), QColor(0x11, 0x22, 0x33));
        EXPECT_EQ(ColorToQColor(c, b), QColor(0xAA, 0xBB, 0xCC));
    }
}

TEST(WinColors, SystemIndexesWithoutAColourGiveBlack)
{
    // No entry is black, so a black result cannot have come from the palette.
    const QPalette p = uniformPalette(QColor(0x11, 0x22, 0x33));
    for (unsigned index : {25u, 31u, 0xFFu}) {
        SCOPED_TRACE(index);
        EXPECT_EQ(ColorToQColor(TColor(0x80000000u | index), p), QColor(Qt::black));
        EXPECT_EQ(ColorToRGB(TColor(0x80000000u | index), p), TColor(0));
    }
}

TEST(WinColors, OnlyTheLowByteNamesTheSystemColour)
{
    QPalette p = uniformPalette(Qt::black);
    p.setColor(QPalette::Active, QPalette::Button, QColor(1, 2, 3));
    // Both values end in 0x0F and so give the Button entry, whatever the bits between the top bit
    // and the low byte hold.
    EXPECT_EQ(ColorToQColor(TColor(0xFF00000Fu), p), QColor(1, 2, 3));
    EXPECT_EQ(ColorToQColor(TColor(0x8012340Fu), p), QColor(1, 2, 3));
}

TEST(WinColors, TranslucentPaletteEntriesAreMadeOpaque)
{
    const QPalette p = uniformPalette(QColor(40, 50, 60, 100));
    // QColor compares alpha too, so this fails if the 100 of the palette entry comes through
    // instead of 255.
    EXPECT_EQ(ColorToQColor(clHighlight, p), QColor(40, 50, 60));
}

TEST(WinColors, DefaultPaletteIsTheApplicationPalette)
{
    const QPalette saved = QGuiApplication::palette();
    QPalette p = saved;
    p.setColor(QPalette::Active, QPalette::Highlight, QColor(0x12, 0x34, 0x56));
    QGuiApplication::setPalette(p);
    const QColor seen = ColorToQColor(clHighlight);
    const TColor rgb = ColorToRGB(clHighlight);
    // The palette is shared by the whole process. Both colours are read before this line and
    // compared after it, so the old palette is back even when a comparison fails.
    QGuiApplication::setPalette(saved);
    EXPECT_EQ(seen, QColor(0x12, 0x34, 0x56));
    EXPECT_EQ(rgb, TColor(0x563412));
}
