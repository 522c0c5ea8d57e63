#include "kit/clock.h"

#include <chrono>
#include <ctime>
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

SystemWallClock& systemWallClock() {
    static SystemWallClock c;
    return c;
}

WallClock* currentWall = nullptr;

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

WallSeconds SystemWallClock::now() const {
    using namespace std::chrono;
    return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

WallClock& wallClock() { return currentWall ? *currentWall : systemWallClock(); }

WallClock* setWallClock(WallClock* c) {
    WallClock* previous = currentWall;
    currentWall = c;
    return previous;
}

LocalTime localTime(WallSeconds t) {
    LocalTime out;
    // localtime_r need not look at TZ again; tzset makes a changed zone count.
    ::tzset();
    const std::time_t moment = static_cast<std::time_t>(t);
    std::tm parts{};
    if (!::localtime_r(&moment, &parts)) return out;
    out.year = parts.tm_year + 1900;
    out.month = parts.tm_mon + 1;
    out.day = parts.tm_mday;
    out.weekday = parts.tm_wday;
    out.hour = parts.tm_hour;
    out.minute = parts.tm_min;
    out.second = parts.tm_sec;
    return out;
}

}  // namespace kit
