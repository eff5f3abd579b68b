/*
 * Runs tables through the two colour conversions: reading names, $ hex, 0x hex and decimal
 * numbers, and writing a name or eight hex digits. The second test also reads each written text
 * back, so a change to one direction must keep the other in step.
 */
#include "platform/colour_text.h"

#include <gtest/gtest.h>

using namespace orv;

TEST(ColourText, ReadTable)
{
    struct Case {
        const char *text;
        bool ok;
        qint32 color;
    };
    // Red sits in the lowest byte, so clRed is 0x0000FF and clBlue 0xFF0000. System colours set
    // the top bit and are negative as qint32: -2147483633 is 0x8000000F.
    const Case cases[] = {
        {"clFuchsia", true, 0xFF00FF},   {"clfuchsia", true, 0xFF00FF}, {"CLBLUE", true, 0xFF0000},
        {"clRed", true, 0x0000FF},       {"clBlack", true, 0},          {"clWhite", true, 0xFFFFFF},
        {"clScrollBar", true, clSystemColor}, {"clBtnFace", true, qint32(0x8000000Fu)},
        {"clInfoBk", true, qint32(0x80000018u)}, {"clNone", true, clNone},
        {" clLime ", true, 0x00FF00},    {"$00FF8040", true, 0xFF8040}, {"$80000005", true, qint32(0x80000005u)},
        {"16777215", true, 0xFFFFFF},    {"-2147483633", true, qint32(0x8000000Fu)},
        {"0x10", true, 16},              {"clPink", false, 0},          {"", false, 0},
        {"$GG", false, 0},               {"red", false, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        qint32 color = -7;
        EXPECT_EQ(TryStringToColor(c.text, color), c.ok);
        // The colour counts only when the text was accepted; its value after a failed read is left
        // open.
        if (c.ok) {
            EXPECT_EQ(color, c.color);
        }
    }
}

TEST(ColourText, WritesTheNameOrEightHexDigits)
{
    struct Case {
        qint32 color;
        const char *text;
    };
    const Case cases[] = {
        {0xFF00FF, "clFuchsia"}, {0x808080, "clGray"}, {qint32(0x80000012u), "clBtnText"},
        {qint32(0x80000015u), "cl3DDkShadow"}, {clNone, "clNone"}, {0xFF8040, "$00FF8040"},
        {0x00000001, "$00000001"}, {qint32(0x80000019u), "$80000019"}, {-1, "$FFFFFFFF"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ColorToString(c.color), c.text);
        qint32 back;
        ASSERT_TRUE(TryStringToColor(ColorToString(c.color), back));
        EXPECT_EQ(back, c.color);
    }
}
