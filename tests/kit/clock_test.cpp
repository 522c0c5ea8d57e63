/*
 * Checks the replaceable clock behind nowMs() and sleepMs(), the wrap of its 32-bit count and the
 * system clock's order.
 */
#include <gtest/gtest.h>

#include "kit/clock.h"

namespace {

TEST(Clock, AManualClockStandsInForTheSystemClockWhileItsGuardLives) {
    kit::Clock* system = &kit::clock();
    {
        kit::ManualClock manual(1000);
        kit::ScopedClock use(manual);
        EXPECT_EQ(kit::nowMs(), 1000u);
        manual.advance(62);
        EXPECT_EQ(kit::nowMs(), 1062u);
        kit::sleepMs(100);  // moves the manual clock, returns at once
        // The sleep adds its 100 to 1062 without any real waiting.
        EXPECT_EQ(manual.now(), 1162u);
        {
            kit::ManualClock inner(5);
            kit::ScopedClock useInner(inner);
            EXPECT_EQ(kit::nowMs(), 5u);
        }
        // The inner guard's end brings back the outer manual clock, not the system clock.
        EXPECT_EQ(kit::nowMs(), 1162u);
    }
    EXPECT_EQ(&kit::clock(), system);
}

TEST(Clock, IntervalsStayRightAcrossTheWrapOfTheMillisecondCount) {
    kit::ManualClock manual(0xFFFFFFF0u);
    kit::Millis start = manual.now();
    // 0xFFFFFFF0 + 0x30 wraps to 0x20; unsigned subtraction still gives the 0x30 that passed.
    manual.advance(0x30);
    EXPECT_EQ(manual.now(), 0x20u);
    EXPECT_EQ(static_cast<kit::Millis>(manual.now() - start), 0x30u);
}

TEST(Clock, TheSystemClockNeverGoesBack) {
    kit::SystemClock c;
    kit::Millis previous = c.now();
    for (int i = 0; i < 1000; ++i) {
        kit::Millis now = c.now();
        ASSERT_GE(now, previous);
        previous = now;
    }
}

}  // namespace
