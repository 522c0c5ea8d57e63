#include "kit/clock.h"

#include <chrono>
#include <thread>

namespace kit {

namespace {

// Taken during static initialisation, so "since start" means since the
// process started rather than since the first reading.
const std::chrono::steady_clock::time_point processStart = std::chrono::steady_clock::now();

SystemClock& systemClock() {
    static SystemClock c;
    return c;
}

Clock* current = nullptr;

}  // namespace

Millis SystemClock::now() const {
    auto elapsed = std::chrono::steady_clock::now() - processStart;
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count();
    return static_cast<Millis>(static_cast<std::uint64_t>(ms));  // wraps by design
}

void SystemClock::sleep(Millis ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

Clock& clock() { return current ? *current : systemClock(); }

bool usingSystemClock() { return current == nullptr || current == &systemClock(); }

Clock* setClock(Clock* c) {
    Clock* previous = current;
    current = c;
    return previous;
}

}  // namespace kit
