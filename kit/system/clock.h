// The millisecond clock. Time slices, waits and timings read it through
// kit::nowMs(), so tests can put a manual clock in its place and move time by
// hand instead of sleeping.
#pragma once

#include <atomic>
#include <csignal>
#include <cstdint>

namespace kit {

class Deadline;

// Milliseconds as a 32-bit count, like the tick count the system's timing
// arithmetic was written for: it wraps after about 49.7 days, so intervals
// are taken as unsigned differences (later - earlier), which stay right
// across the wrap.
using Millis = std::uint32_t;

class Clock {
public:
    virtual ~Clock() = default;
    virtual Millis now() const = 0;
    // Waits until `ms` milliseconds of this clock have passed.
    virtual void sleep(Millis ms) = 0;
    // Begins and ends watching a deadline of this clock (see Deadline). A
    // clock without a watcher calls the deadline near at once, so that its
    // holder reads the clock at every test.
    virtual void watch(Deadline& d);
    virtual void unwatch(Deadline& d) {}
};

// Monotonic milliseconds since the process started (steady_clock).
class SystemClock final : public Clock {
public:
    Millis now() const override;
    void sleep(Millis ms) override;
    // A timer of the system calls the deadline near a little before its
    // moment (see Deadline).
    void watch(Deadline& d) override;
    void unwatch(Deadline& d) override;
};

// A clock that stands still until a test moves it; sleeping on it moves it
// by the time slept and returns at once.
class ManualClock final : public Clock {
public:
    explicit ManualClock(Millis start = 0) : now_(start) {}
    Millis now() const override { return now_; }
    void sleep(Millis ms) override { now_ += ms; }
    void set(Millis ms) { now_ = ms; }
    void advance(Millis ms) { now_ += ms; }

private:
    Millis now_;
};

// The clock in use; the system clock unless one was set.
Clock& clock();

// Puts `c` in place of the clock in use (null restores the system clock) and
// returns the clock it replaces. The caller keeps ownership of `c`.
Clock* setClock(Clock* c);

// Whether the clock in use is the system clock (no test clock is set).
bool usingSystemClock();

// The time and the wait of the clock in use.
inline Millis nowMs() { return clock().now(); }
inline void sleepMs(Millis ms) { clock().sleep(ms); }

namespace detail {
// What a deadline's watcher writes: it may be a signal handler, so the
// fields are ones a handler may write, and the cell outlives its deadline
// (see kit/system/clock.cpp).
struct DeadlineCell {
    std::atomic<bool> near{true};
    // The stop word: raised with `near` and by the loop's own endings of
    // its quiet steps, lowered only by an allowance.
    volatile std::sig_atomic_t stop = 1;
    // The count of quiet steps: the owning thread's alone, so that a loop
    // may keep it in a register while it reads the stop word.
    std::int32_t quietSteps = 0;
};
}  // namespace detail

// A moment of the clock in use that a loop waits for without reading the
// clock at every step. The loop tests near(), one load, and reads the clock
// only once near() answers true, so that reached() answers exactly what a
// clock read would. The system clock calls a deadline near `lead`
// milliseconds before its moment, through a timer that interrupts the
// thread that armed it (which must be the thread that tests it); any other
// clock calls a deadline near at once. checkNear() samples the clock, for a
// loop that wants to be safe should the timer fail it.
//
// A loop with more to watch than the deadline can take its steps on a
// count instead: after allowQuietSteps(n) the next n calls of quietStep()
// answer true, each a test of the stop word and a decrement, unless the
// deadline is called near or endQuietSteps() is called first (then false
// until the next allowance). The loop calls allowQuietSteps only when
// nothing else it watches is due, and endQuietSteps whenever that changes.
// The watcher writes only the stop word, never the count, so a loop may
// take the count into a register (quietStepsLeft), test the stop word at
// each step itself (stopWord) and give back what is left (keepQuietSteps)
// when it ends: its steps then cost no write to memory.
class Deadline {
public:
    static constexpr Millis lead = 1;

    Deadline();
    ~Deadline();
    Deadline(const Deadline&) = delete;
    Deadline& operator=(const Deadline&) = delete;

    // Watches for the moment `at`, a reading of the clock in use; an earlier
    // arming ends first.
    void arm(Millis at);
    // Stops watching. A deadline that is not armed counts as near, so that
    // a loop that tests near() goes to its clock and finds it unarmed.
    void disarm();
    bool armed() const { return clock_ != nullptr; }
    Millis at() const { return at_; }

    bool near() const { return cell_->near.load(std::memory_order_relaxed); }
    // Reads the clock and calls the deadline near when the moment is `lead`
    // or less away.
    void checkNear();
    // The clock in use has reached the moment (compared across the wrap).
    bool reached() const;

    // For the clocks' watchers: the moment is near (no quiet step is left).
    void setNear() {
        cell_->stop = 1;
        cell_->near.store(true, std::memory_order_relaxed);
    }

    // The count of quiet steps (see above).
    bool quietStep() {
        if (cell_->stop) return false;
        if (--cell_->quietSteps >= 0) return true;
        cell_->stop = 1;  // spent: no count wraps, however long the loop waits
        return false;
    }
    void allowQuietSteps(std::int32_t n) {
        cell_->quietSteps = n;
        cell_->stop = 0;
        // A watcher that calls the deadline near after this store raises
        // the stop word itself; one that did so before it is seen here.
        std::atomic_signal_fence(std::memory_order_seq_cst);
        if (near()) cell_->stop = 1;
    }
    void endQuietSteps() { cell_->stop = 1; }
    // For a loop that counts its quiet steps in a register: each step is
    // quiet while the word reads 0 and the count stays at or above 0.
    const volatile std::sig_atomic_t* stopWord() const { return &cell_->stop; }
    std::int32_t quietStepsLeft() const { return cell_->quietSteps; }
    void keepQuietSteps(std::int32_t n) {
        cell_->quietSteps = n;
        if (n < 0) cell_->stop = 1;
    }

private:
    friend class SystemClock;
    detail::DeadlineCell* cell_;  // outlives the deadline (see kit/system/clock.cpp)
    Millis at_ = 0;
    Clock* clock_ = nullptr;
    void* timer_ = nullptr;  // the system clock's timer, made on first use
};

// Uses a clock for the lifetime of the guard, then restores the previous one.
class ScopedClock {
public:
    explicit ScopedClock(Clock& c) : previous_(setClock(&c)) {}
    ~ScopedClock() { setClock(previous_); }
    ScopedClock(const ScopedClock&) = delete;
    ScopedClock& operator=(const ScopedClock&) = delete;

private:
    Clock* previous_;
};

// --- the wall clock -------------------------------------------------------------
// The date and time of day, read through kit::wallSeconds() so that tests can
// fix the moment as they fix the millisecond clock.

// Seconds since 1970-01-01 00:00:00 UTC.
using WallSeconds = std::int64_t;

class WallClock {
public:
    virtual ~WallClock() = default;
    virtual WallSeconds now() const = 0;
};

// The system's real-time clock.
class SystemWallClock final : public WallClock {
public:
    WallSeconds now() const override;
};

// A wall clock that shows the moment a test sets.
class ManualWallClock final : public WallClock {
public:
    explicit ManualWallClock(WallSeconds start = 0) : now_(start) {}
    WallSeconds now() const override { return now_; }
    void set(WallSeconds s) { now_ = s; }
    void advance(WallSeconds s) { now_ += s; }

private:
    WallSeconds now_;
};

// The wall clock in use; the system's unless one was set.
WallClock& wallClock();
// Puts `c` in place of the wall clock in use (null restores the system's) and
// returns the one it replaces. The caller keeps ownership of `c`.
WallClock* setWallClock(WallClock* c);
inline WallSeconds wallSeconds() { return wallClock().now(); }

class ScopedWallClock {
public:
    explicit ScopedWallClock(WallClock& c) : previous_(setWallClock(&c)) {}
    ~ScopedWallClock() { setWallClock(previous_); }
    ScopedWallClock(const ScopedWallClock&) = delete;
    ScopedWallClock& operator=(const ScopedWallClock&) = delete;

private:
    WallClock* previous_;
};

// A moment as the local calendar and clock show it, in the time zone of the
// environment (TZ, read again at every call).
struct LocalTime {
    int year = 1970;
    int month = 1;    // 1 to 12
    int day = 1;      // 1 to 31
    int weekday = 4;  // 0 Sunday to 6 Saturday
    int hour = 0;
    int minute = 0;
    int second = 0;
};
// A moment that the calendar cannot show gives 1970-01-01 00:00:00.
LocalTime localTime(WallSeconds t);

}  // namespace kit
