/*
 * Feeds sequences of wheel deltas to TWheelNotches and checks, after each one, the whole notches
 * given out and the rest kept for the next. A notch is 120 units. The rest lives in the wheel
 * object, so the order of the moves in a case matters, and each case starts with a fresh object.
 */
#include "platform/wheel_notches.h"

#include <climits>
#include <gtest/gtest.h>

using namespace orv;

// Movements in order, each with what it should give and leave.
TEST(WheelNotches, DeltasAddUpToNotchesKeepingTheSignedRest)
{
    struct Move {
        int delta;
        std::uintptr_t target;
        int notches;
        int remainder;
    };
    struct Case {
        const char *name;
        int linesPerNotch;
        std::vector<Move> moves;
    };
    // Opposite signs, traced: -100 gives nothing, the next -100 makes -200, which is one notch
    // down with -80 left, and 200 then makes 120, one notch up with nothing left. INT_MAX leaves a
    // rest of 7, so the second huge delta must leave 14.
    const Case cases[] = {
        {"three fine deltas make a notch on the third", 3, {{40, 1, 0, 40}, {40, 1, 0, 80}, {40, 1, 1, 0}}},
        {"one notch down, then half a notch up stays", 3, {{-120, 1, -1, 0}, {60, 1, 0, 60}}},
        {"a rest of one sign is used up by the other", 3, {{-100, 1, 0, -100}, {-100, 1, -1, -80}, {200, 1, 1, 0}}},
        {"several notches at once", 3, {{360, 1, 3, 0}, {-250, 1, -2, -10}}},
        {"another target drops the rest", 3, {{80, 1, 0, 80}, {80, 2, 0, 80}, {40, 2, 1, 0}, {80, 1, 0, 80}}},
        {"a huge delta does not overflow", 3, {{INT_MAX, 1, INT_MAX / 120, INT_MAX % 120}, {INT_MAX, 1, INT_MAX / 120, (INT_MAX % 120) * 2}}},
    };
    for (const Case &c : cases) {
        TWheelNotches wheel;
        for (const Move &m : c.moves) {
            const TWheelStep step = wheel.Add(m.delta, c.linesPerNotch, m.target);
            EXPECT_EQ(step.Notches, m.notches) << c.name << " delta " << m.delta;
            EXPECT_EQ(step.Lines(), m.notches * c.linesPerNotch) << c.name;
            EXPECT_EQ(step.Pages, 0) << c.name;
            EXPECT_EQ(wheel.Remainder(), m.remainder) << c.name << " delta " << m.delta;
        }
    }
}

TEST(WheelNotches, PageModeTurnsNotchesIntoPages)
{
    TWheelNotches wheel;
    // PageMode stands in place of a line count: 240 units are two notches and so two pages, while
    // each notch counts as one line.
    TWheelStep step = wheel.Add(240, TWheelNotches::PageMode);
    EXPECT_EQ(step.Notches, 2);
    EXPECT_EQ(step.Pages, 2);
    EXPECT_EQ(step.LinesPerNotch, 1);
    EXPECT_EQ(step.Lines(), 2);
    step = wheel.Add(-60, TWheelNotches::PageMode);
    EXPECT_EQ(step.Pages, 0);
    EXPECT_EQ(wheel.Remainder(), -60);
    wheel.Reset();
    EXPECT_EQ(wheel.Remainder(), 0);
}
