#include "kit/clock.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <ctime>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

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

using Instant = std::chrono::steady_clock::time_point;

// The thread that calls the system clock's deadlines near. It sleeps until
// the earliest one is due, raises it and forgets it; nothing else runs on
// it. It starts with the first deadline and is left to the end of the
// process (so that no order of static destruction can pull it away from a
// deadline that is still armed).
class DeadlineWatcher {
public:
    static DeadlineWatcher& instance() {
        static DeadlineWatcher* w = new DeadlineWatcher;
        return *w;
    }

    // False when no thread could be started: the caller then raises the
    // deadline itself.
    bool add(Deadline* d, Instant due) {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!started_) {
            try {
                std::thread([this] { loop(); }).detach();
            } catch (const std::system_error&) {
                return false;
            }
            started_ = true;
        }
        waiting_.push_back({d, due});
        wake_.notify_one();
        return true;
    }

    void remove(Deadline* d) {
        std::lock_guard<std::mutex> lock(mutex_);
        waiting_.erase(std::remove_if(waiting_.begin(), waiting_.end(), [d](const Entry& e) { return e.deadline == d; }),
                       waiting_.end());
    }

private:
    struct Entry {
        Deadline* deadline;
        Instant due;
    };

    [[noreturn]] void loop() {
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            if (waiting_.empty()) {
                wake_.wait(lock);
                continue;
            }
            const auto first = std::min_element(waiting_.begin(), waiting_.end(),
                                                [](const Entry& a, const Entry& b) { return a.due < b.due; });
            const Instant due = first->due;
            if (std::chrono::steady_clock::now() < due) {
                wake_.wait_until(lock, due);
                continue;  // woken early, or the list changed: look again
            }
            first->deadline->setNear();
            waiting_.erase(first);
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::vector<Entry> waiting_;
    bool started_ = false;
};

}  // namespace

void Clock::watch(Deadline& d) { d.setNear(); }

void SystemClock::watch(Deadline& d) {
    // The moment as an instant of steady_clock: the reading it stands for,
    // taken from the reading now so that the wrap of the count is no matter.
    const auto elapsed =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - processStart);
    const auto now = static_cast<Millis>(static_cast<std::uint64_t>(elapsed.count()));
    const auto ahead = static_cast<std::int32_t>(d.at() - now) - static_cast<std::int32_t>(Deadline::lead);
    if (ahead <= 0) {
        d.setNear();
        return;
    }
    const Instant due = processStart + elapsed + std::chrono::milliseconds(ahead);
    if (!DeadlineWatcher::instance().add(&d, due)) d.setNear();
}

void SystemClock::unwatch(Deadline& d) { DeadlineWatcher::instance().remove(&d); }

void Deadline::arm(Millis at) {
    disarm();
    at_ = at;
    clock_ = &clock();
    near_.store(false, std::memory_order_relaxed);
    clock_->watch(*this);
}

void Deadline::disarm() {
    if (clock_) clock_->unwatch(*this);
    clock_ = nullptr;
    near_.store(true, std::memory_order_relaxed);
}

bool Deadline::reached() const { return armed() && near() && static_cast<std::int32_t>(nowMs() - at_) >= 0; }

Millis SystemClock::now() const {
    auto elapsed = std::chrono::steady_clock::now() - processStart;
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count();
    return static_cast<Millis>(static_cast<std::uint64_t>(ms));  // wraps by design
}

void SystemClock::sleep(Millis ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

Clock& clock() { return current ? *current : systemClock(); }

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
