#include "kit/system/timer.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <vector>

namespace kit {

namespace {

struct Entry {
    TimerId id;
    Millis due;
    Millis interval;
    bool repeat;
    std::function<void()> call;
};

struct Timers {
    std::vector<Entry> entries;
    TimerId nextId = 1;
    QPointer<QTimer> driver;  // wakes the event loop at the next due time; the application owns it
};

Timers& timers() {
    static Timers t;
    return t;
}

// Whether `due` has come at `now`; the clock wraps, so the test is on the
// signed difference.
bool isDue(Millis due, Millis now) { return static_cast<std::int32_t>(now - due) >= 0; }

void arm() {
    Timers& t = timers();
    if (!QCoreApplication::instance()) return;
    if (!t.driver) {
        t.driver = new QTimer(QCoreApplication::instance());
        t.driver->setSingleShot(true);
        QObject::connect(t.driver, &QTimer::timeout, t.driver, [] { runDueTimers(); });
    }
    if (t.entries.empty() || !usingSystemClock()) {
        t.driver->stop();
        return;
    }
    const Millis now = nowMs();
    std::int32_t wait = 0x7FFFFFFF;
    for (const Entry& e : t.entries) wait = std::min(wait, static_cast<std::int32_t>(e.due - now));
    t.driver->start(std::max(wait, 0));
}

}  // namespace

TimerId startTimer(Millis interval, std::function<void()> call, bool repeat) {
    if (!call) return 0;
    Timers& t = timers();
    const TimerId id = t.nextId++;
    t.entries.push_back(Entry{id, nowMs() + interval, interval, repeat, std::move(call)});
    arm();
    return id;
}

bool stopTimer(TimerId id) {
    auto& entries = timers().entries;
    const auto it = std::find_if(entries.begin(), entries.end(), [id](const Entry& e) { return e.id == id; });
    if (it == entries.end()) return false;
    entries.erase(it);
    arm();
    return true;
}

bool timerRunning(TimerId id) {
    const auto& entries = timers().entries;
    return std::any_of(entries.begin(), entries.end(), [id](const Entry& e) { return e.id == id; });
}

int runDueTimers() {
    Timers& t = timers();
    int calls = 0;
    // Each round takes the timer that fell due first; calls may start and
    // stop timers, so the list is searched afresh every time. A timer that
    // a call makes due at once waits for the next run.
    const Millis now = nowMs();
    std::vector<TimerId> ran;
    for (;;) {
        auto next = t.entries.end();
        for (auto it = t.entries.begin(); it != t.entries.end(); ++it) {
            if (!isDue(it->due, now) || std::find(ran.begin(), ran.end(), it->id) != ran.end()) continue;
            if (next == t.entries.end() || static_cast<std::int32_t>(it->due - next->due) < 0) next = it;
        }
        if (next == t.entries.end()) break;
        const TimerId id = next->id;
        ran.push_back(id);
        std::function<void()> call = next->call;
        if (next->repeat) {
            next->due = now + next->interval;
        } else {
            t.entries.erase(next);
        }
        call();
        ++calls;
    }
    arm();
    return calls;
}

}  // namespace kit
