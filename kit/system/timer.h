// Timers on the kit clock: a call made once after an interval, or again
// and again at an interval, from the event loop. The caret's blinking and
// the auto-repeat of buttons run on them. Under a test clock (ManualClock)
// nothing fires by itself: the test moves the clock and runs the due timers.
#pragma once

#include <cstdint>
#include <functional>

#include "clock.h"

namespace kit {

// Names a timer; 0 never names one.
using TimerId = std::uint64_t;

// Starts a timer that calls `call` `interval` milliseconds from now on the
// kit clock, and with `repeat` every `interval` milliseconds after each call
// (a repeating timer that fell behind calls once and goes on from then).
TimerId startTimer(Millis interval, std::function<void()> call, bool repeat);

// Stops a timer; false when the id names none (a one-shot timer that has
// fired is gone). A timer may stop itself, or another, from its call.
bool stopTimer(TimerId id);
bool timerRunning(TimerId id);

// Makes the calls of every timer that is due on the kit clock, in the order
// they fell due; answers how many calls were made.
int runDueTimers();

}  // namespace kit
