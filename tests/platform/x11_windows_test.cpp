#include "platform/x11_windows.h"

#include <gtest/gtest.h>

using namespace orv;

TEST(X11Windows, ABrowserWindowGetsTheWidthAndStaysOnTheScreen)
{
    const struct {
        QRect window;
        int width, screen;
        QRect placed;
    } cases[] = {
        {{100, 50, 600, 400}, 800, 1280, {100, 50, 800, 400}},   // fits: left and top stay
        {{700, 50, 600, 400}, 800, 1280, {480, 50, 800, 400}},   // shifted left to end at the edge
        {{700, 50, 600, 400}, 1600, 1280, {0, 50, 1600, 400}},   // wider than the screen: at 0, full width
        {{-30, 20, 600, 300}, 640, 1280, {0, 20, 640, 300}},     // left of the screen: back to 0
        {{0, 0, 1280, 900}, 640, 1280, {0, 0, 640, 900}},        // narrower, height kept
    };
    for (const auto &c : cases)
        EXPECT_EQ(PlaceBrowserRect(c.window, c.width, c.screen), c.placed) << c.window.x() << " " << c.width;
}

TEST(X11Windows, AWindowIsFoundByItsProgramsClassNotItsTitle)
{
    EXPECT_TRUE(WindowClassMatches(QStringLiteral("Navigator"), QStringLiteral("firefox"), QStringLiteral("firefox")));
    EXPECT_TRUE(WindowClassMatches(QStringLiteral("chromium"), QStringLiteral("Chromium"), QStringLiteral("Chromium")));
    EXPECT_FALSE(WindowClassMatches(QStringLiteral("opera"), QStringLiteral("Opera"), QStringLiteral("firefox")));
    EXPECT_FALSE(WindowClassMatches(QString(), QString(), QString()));
    // Offscreen there is no X11 display: nothing is found, nothing fails.
    if (!TX11Windows::Available()) {
        EXPECT_EQ(TX11Windows::FindByClass(QStringLiteral("firefox")), 0u);
    }
}
