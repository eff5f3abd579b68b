#include "shell/common/timer_list.h"

#include <QTest>
#include <gtest/gtest.h>

using namespace orv;

namespace {

TEST(TimerList, NoTimerFiresWhileTheListIsOff)
{
    TTimerList list;
    int cycled = 0, once = 0;
    TTimerEvent *repeat = list.Add(QStringLiteral("repeat"), 10, true, true);
    TTimerEvent *single = list.Add(QStringLiteral("single"), 10, false, true);
    TTimerEvent *off = list.Add(QStringLiteral("off"), 10, true, false);
    repeat->OnTimer = [&](TTimerEvent *) { ++cycled; };
    single->OnTimer = [&](TTimerEvent *sender) {
        EXPECT_FALSE(sender->Enabled()); // a one-shot is off again when its handler runs
        ++once;
    };
    off->OnTimer = [](TTimerEvent *) { ADD_FAILURE() << "a disabled timer fired"; };

    // Off, no timer runs, so none can fire whatever the events do.
    QCoreApplication::processEvents();
    EXPECT_EQ(cycled, 0);
    EXPECT_EQ(once, 0);
    EXPECT_FALSE(repeat->IsRunning());
    EXPECT_FALSE(single->IsRunning());
    EXPECT_FALSE(off->IsRunning());

    list.SetActive(true);
    EXPECT_TRUE(QTest::qWaitFor([&] { return cycled >= 3; }, 3000));
    EXPECT_EQ(once, 1);
    EXPECT_FALSE(single->Enabled());

    list.SetActive(false);
    const int stopped = cycled;
    EXPECT_FALSE(repeat->IsRunning());
    QCoreApplication::processEvents();
    EXPECT_EQ(cycled, stopped);
    // Switching the list on again keeps each timer's own state.
    list.SetActive(true);
    EXPECT_TRUE(repeat->IsRunning());
    EXPECT_FALSE(single->IsRunning());
    EXPECT_FALSE(off->IsRunning());
}

} // namespace
