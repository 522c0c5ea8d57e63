#include <gtest/gtest.h>

#include <string>

#include "kit/system/application.h"
#include "kit/system/clock.h"
#include "kit/system/timer.h"

namespace {

TEST(Timers, UnderAManualClockTheDueTimersRunWhenTheTestSaysSo) {
    kit::ManualClock clock(1000);
    kit::ScopedClock use(clock);
    std::string log;
    const kit::TimerId once = kit::startTimer(100, [&] { log += "O"; }, false);
    kit::TimerId repeating = 0;
    int ticks = 0;
    repeating = kit::startTimer(30, [&] {
        log += "R";
        if (++ticks == 4) kit::stopTimer(repeating);  // a timer may stop itself
    }, true);
    EXPECT_NE(once, 0u);
    EXPECT_TRUE(kit::timerRunning(repeating));

    clock.advance(29);
    EXPECT_EQ(kit::runDueTimers(), 0);
    clock.advance(1);
    EXPECT_EQ(kit::runDueTimers(), 1);
    EXPECT_EQ(log, "R");
    // Behind by more than one interval: one call, and the next interval
    // counts from now.
    clock.advance(70);  // 1100: both due, the repeating one first (fell due at 1060)
    EXPECT_EQ(kit::runDueTimers(), 2);
    EXPECT_EQ(log, "RRO");
    EXPECT_FALSE(kit::timerRunning(once));  // a one-shot timer is gone after its call
    EXPECT_FALSE(kit::stopTimer(once));
    clock.advance(29);
    EXPECT_EQ(kit::runDueTimers(), 0);
    clock.advance(1);
    kit::runDueTimers();
    clock.advance(30);
    kit::runDueTimers();
    EXPECT_EQ(log, "RRORR");
    EXPECT_FALSE(kit::timerRunning(repeating));
    clock.advance(300);
    EXPECT_EQ(kit::runDueTimers(), 0);

    const kit::TimerId cancelled = kit::startTimer(10, [&] { log += "X"; }, false);
    EXPECT_TRUE(kit::stopTimer(cancelled));
    clock.advance(10);
    EXPECT_EQ(kit::runDueTimers(), 0);
}

TEST(Timers, OnTheSystemClockTheEventLoopRunsThem) {
    kit::Application& app = *kit::Application::instance();
    int calls = 0;
    const kit::TimerId id = kit::startTimer(0, [&] { ++calls; }, false);
    for (int i = 0; i < 100 && calls == 0; ++i) app.pumpEvents();
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(kit::timerRunning(id));
}

}  // namespace
