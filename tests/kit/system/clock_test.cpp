#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

#include "kit/system/clock.h"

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
        EXPECT_EQ(manual.now(), 1162u);
        {
            kit::ManualClock inner(5);
            kit::ScopedClock useInner(inner);
            EXPECT_EQ(kit::nowMs(), 5u);
        }
        EXPECT_EQ(kit::nowMs(), 1162u);
    }
    EXPECT_EQ(&kit::clock(), system);
}

TEST(Clock, IntervalsStayRightAcrossTheWrapOfTheMillisecondCount) {
    kit::ManualClock manual(0xFFFFFFF0u);
    kit::Millis start = manual.now();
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

// A deadline of a clock without a watcher is near at once, so that its
// holder reads the clock at every test; reached() follows that clock.
TEST(Deadline, OfAManualClockIsNearAtOnceAndReachedByTheClock) {
    kit::ManualClock manual(0xFFFFFFF0u);
    kit::ScopedClock use(manual);
    kit::Deadline d;
    EXPECT_FALSE(d.armed());
    EXPECT_TRUE(d.near());  // unarmed counts as near
    d.arm(manual.now() + 62);
    EXPECT_TRUE(d.armed());
    EXPECT_TRUE(d.near());
    EXPECT_FALSE(d.reached());
    manual.advance(61);
    EXPECT_FALSE(d.reached());
    manual.advance(1);  // across the wrap of the count
    EXPECT_TRUE(d.reached());
    d.disarm();
    EXPECT_FALSE(d.armed());
    EXPECT_FALSE(d.reached());
}

// The system clock's timer calls a deadline near shortly before its
// moment: not for a moment an hour away, at once for one already passed.
TEST(Deadline, OfTheSystemClockIsNearOnlyWhenItsMomentIsClose) {
    kit::Deadline later;
    later.arm(kit::nowMs() + 3600 * 1000);
    EXPECT_TRUE(later.armed());
    EXPECT_FALSE(later.near());
    EXPECT_FALSE(later.reached());
    later.checkNear();
    EXPECT_FALSE(later.near());
    later.disarm();
    EXPECT_TRUE(later.near());

    kit::Deadline passed;
    passed.arm(kit::nowMs() - 5);
    EXPECT_TRUE(passed.near());
    EXPECT_TRUE(passed.reached());
    // Arming again moves the moment.
    passed.arm(kit::nowMs() + 3600 * 1000);
    EXPECT_FALSE(passed.near());
}

// A clock whose deadlines nobody watches: they are near only once a
// reading of the holder finds them so.
class UnwatchedClock final : public kit::Clock {
public:
    kit::Millis now() const override { return now_; }
    void sleep(kit::Millis ms) override { now_ += ms; }
    void watch(kit::Deadline&) override {}
    kit::Millis now_ = 500;
};

int quietStepsTaken(kit::Deadline& d) {
    int n = 0;
    while (d.quietStep() && n < 100) ++n;
    return n;
}

// The steps allowed are taken one by one; whatever calls the deadline near,
// moves it or ends the steps leaves none, and a deadline already near is
// allowed none.
TEST(Deadline, QuietStepsAreAllowedOnlyWhileNothingEndsThem) {
    UnwatchedClock unwatched;
    kit::ScopedClock use(unwatched);
    struct Case {
        const char* what;
        void (*between)(kit::Deadline&, UnwatchedClock&);
        int expected;
    };
    const Case cases[] = {
        {"nothing", [](kit::Deadline&, UnwatchedClock&) {}, 7},
        {"called near", [](kit::Deadline& d, UnwatchedClock&) { d.setNear(); }, 0},
        {"ended", [](kit::Deadline& d, UnwatchedClock&) { d.endQuietSteps(); }, 0},
        {"armed again", [](kit::Deadline& d, UnwatchedClock& c) { d.arm(c.now() + 100); }, 0},
        {"disarmed", [](kit::Deadline& d, UnwatchedClock&) { d.disarm(); }, 0},
        {"sampled far", [](kit::Deadline& d, UnwatchedClock&) { d.checkNear(); }, 7},
        {"sampled near",
         [](kit::Deadline& d, UnwatchedClock& c) {
             c.now_ = d.at() - kit::Deadline::lead;
             d.checkNear();
         },
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        kit::Deadline d;
        EXPECT_EQ(quietStepsTaken(d), 0);  // unarmed: near
        d.arm(unwatched.now() + 62);
        EXPECT_EQ(quietStepsTaken(d), 0);  // none allowed yet
        d.allowQuietSteps(10);
        EXPECT_TRUE(d.quietStep());
        EXPECT_TRUE(d.quietStep());
        EXPECT_TRUE(d.quietStep());
        c.between(d, unwatched);
        EXPECT_EQ(quietStepsTaken(d), c.expected);
        EXPECT_FALSE(d.quietStep());
    }

    kit::Deadline unarmed;
    unarmed.allowQuietSteps(10);
    EXPECT_EQ(quietStepsTaken(unarmed), 0);
    kit::ManualClock manual(0);
    kit::ScopedClock useManual(manual);
    kit::Deadline nearAtOnce;
    nearAtOnce.arm(62);
    nearAtOnce.allowQuietSteps(10);
    EXPECT_EQ(quietStepsTaken(nearAtOnce), 0);
}

// A loop may hold the count in a register: it reads the stop word at each
// step and gives back what it did not take, and the count goes on from
// there. Whatever ends the steps raises the word while the count is held,
// and a count spent (in the register or by quietStep) raises it too, so
// that no count wraps round to more steps.
TEST(Deadline, QuietStepsHeldInARegisterEndAtTheStopWord) {
    UnwatchedClock unwatched;
    kit::ScopedClock use(unwatched);
    kit::Deadline d;
    d.arm(unwatched.now() + 62);
    EXPECT_NE(*d.stopWord(), 0);  // none allowed yet
    d.allowQuietSteps(10);
    ASSERT_EQ(*d.stopWord(), 0);
    ASSERT_EQ(d.quietStepsLeft(), 10);
    d.keepQuietSteps(d.quietStepsLeft() - 4);
    EXPECT_EQ(quietStepsTaken(d), 6);

    struct Case {
        const char* what;
        void (*end)(kit::Deadline&, UnwatchedClock&);
    };
    const Case cases[] = {
        {"called near", [](kit::Deadline& d, UnwatchedClock&) { d.setNear(); }},
        {"ended", [](kit::Deadline& d, UnwatchedClock&) { d.endQuietSteps(); }},
        {"armed again", [](kit::Deadline& d, UnwatchedClock& c) { d.arm(c.now() + 100); }},
        {"disarmed", [](kit::Deadline& d, UnwatchedClock&) { d.disarm(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (!d.armed()) d.arm(unwatched.now() + 62);
        d.allowQuietSteps(10);
        const std::int32_t held = d.quietStepsLeft();
        c.end(d, unwatched);
        EXPECT_NE(*d.stopWord(), 0);
        d.keepQuietSteps(held - 1);
        EXPECT_EQ(quietStepsTaken(d), 0);
    }

    d.arm(unwatched.now() + 62);
    d.allowQuietSteps(3);
    d.keepQuietSteps(-1);
    EXPECT_NE(*d.stopWord(), 0);
    EXPECT_EQ(quietStepsTaken(d), 0);
    d.allowQuietSteps(2);
    EXPECT_EQ(quietStepsTaken(d), 2);
    EXPECT_NE(*d.stopWord(), 0);
    d.keepQuietSteps(5);  // a count given back after the end: still none
    EXPECT_EQ(quietStepsTaken(d), 0);
}

// The system clock's timer ends the quiet steps when it calls the deadline
// near, between two steps of a loop that never reads the clock.
TEST(Deadline, TheSystemClocksTimerEndsTheQuietSteps) {
    kit::Deadline d;
    d.arm(kit::nowMs() + 20);
    ASSERT_FALSE(d.near());
    d.allowQuietSteps(0x7fffffff);
    std::uint64_t steps = 0;
    while (d.quietStep()) ++steps;
    // Called near by the timer, not out of steps.
    EXPECT_TRUE(d.near());
    EXPECT_LT(steps, 0x7fffffffu);
}

TEST(WallClock, AManualWallClockFixesTheMoment) {
    const kit::WallSeconds real = kit::wallSeconds();
    // 2020-01-01 or later: the system clock, not a default.
    EXPECT_GT(real, 1577836800);
    {
        kit::ManualWallClock manual(1678179903);
        kit::ScopedWallClock use(manual);
        EXPECT_EQ(kit::wallSeconds(), 1678179903);
        manual.advance(7);
        EXPECT_EQ(kit::wallSeconds(), 1678179910);
    }
    EXPECT_GE(kit::wallSeconds(), real);
}

// Sets TZ for one test and puts it back.
class TimeZone {
public:
    explicit TimeZone(const char* zone) {
        if (const char* v = std::getenv("TZ")) old_ = v;
        setenv("TZ", zone, 1);
    }
    ~TimeZone() {
        if (old_)
            setenv("TZ", old_->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    std::optional<std::string> old_;
};

TEST(WallClock, LocalTimeFollowsTheTimeZoneOfTheEnvironment) {
    // 2023-03-07 09:05:03 UTC, a Tuesday.
    const kit::WallSeconds t = 1678179903;
    struct Case {
        const char* zone;
        int day, weekday, hour;
    } cases[] = {
        {"UTC0", 7, 2, 9},
        {"CET-1", 7, 2, 10},
        // Four hours behind: still the same day; ten behind, the Monday.
        {"<-04>4", 7, 2, 5},
        {"<-10>10", 6, 1, 23},
    };
    for (const Case& c : cases) {
        TimeZone zone(c.zone);
        const kit::LocalTime lt = kit::localTime(t);
        EXPECT_EQ(lt.year, 2023) << c.zone;
        EXPECT_EQ(lt.month, 3) << c.zone;
        EXPECT_EQ(lt.day, c.day) << c.zone;
        EXPECT_EQ(lt.weekday, c.weekday) << c.zone;
        EXPECT_EQ(lt.hour, c.hour) << c.zone;
        EXPECT_EQ(lt.minute, 5) << c.zone;
        EXPECT_EQ(lt.second, 3) << c.zone;
    }
}

}  // namespace
