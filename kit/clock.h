// The millisecond clock. Time slices, waits and timings read it through
// kit::nowMs(), so tests can put a manual clock in its place and move time by
// hand instead of sleeping.
#pragma once

#include <cstdint>

namespace kit {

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
};

// Monotonic milliseconds since the process started (steady_clock).
class SystemClock final : public Clock {
public:
    Millis now() const override;
    void sleep(Millis ms) override;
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

}  // namespace kit
