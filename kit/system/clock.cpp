#include "clock.h"

#include <csignal>
#include <chrono>
#include <cstring>
#include <ctime>
#include <mutex>
#include <thread>
#include <vector>

#include <sys/syscall.h>
#include <unistd.h>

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

// --- deadlines of the system clock ---------------------------------------------------------
//
// A deadline of the system clock is called near by a timer of the system
// that sends a real-time signal to the thread that armed it; the handler
// only sets the deadline's flag and raises its stop word. A signal reaches its thread before that
// thread runs on, so the flag is up in time however the threads are
// scheduled (a watcher thread could wake late on a busy machine). The
// handler is installed with SA_RESTART, so that the system calls it
// interrupts go on.
//
// The cell a timer writes outlives its deadline: a signal may still be
// under way when a deadline goes, so cells are never freed, only handed to
// the next deadline (which at worst starts near and reads the clock).

using detail::DeadlineCell;

std::mutex cellsMutex;
std::vector<DeadlineCell*>* spareCells = nullptr;

DeadlineCell* takeCell() {
    std::lock_guard<std::mutex> lock(cellsMutex);
    if (spareCells && !spareCells->empty()) {
        DeadlineCell* c = spareCells->back();
        spareCells->pop_back();
        c->stop = 1;
        c->near.store(true, std::memory_order_relaxed);
        return c;
    }
    return new DeadlineCell;
}

void giveCell(DeadlineCell* c) {
    std::lock_guard<std::mutex> lock(cellsMutex);
    if (!spareCells) spareCells = new std::vector<DeadlineCell*>;
    spareCells->push_back(c);
}

int deadlineSignal() { return SIGRTMIN + 4; }

void raiseNear(int, siginfo_t* info, void*) {
    if (info && info->si_code == SI_TIMER && info->si_value.sival_ptr) {
        auto* cell = static_cast<DeadlineCell*>(info->si_value.sival_ptr);
        cell->stop = 1;
        cell->near.store(true, std::memory_order_relaxed);
    }
}

// Installs the handler once; false when the signal cannot reach this thread.
bool signalReady() {
    static const bool installed = [] {
        struct sigaction action;
        std::memset(&action, 0, sizeof action);
        action.sa_sigaction = raiseNear;
        action.sa_flags = SA_SIGINFO | SA_RESTART;
        sigemptyset(&action.sa_mask);
        return sigaction(deadlineSignal(), &action, nullptr) == 0;
    }();
    if (!installed) return false;
    sigset_t blocked;
    return pthread_sigmask(SIG_BLOCK, nullptr, &blocked) == 0 && sigismember(&blocked, deadlineSignal()) == 0;
}

static_assert(sizeof(timer_t) <= sizeof(void*), "a timer handle fits the deadline's slot");

}  // namespace

void Clock::watch(Deadline& d) { d.setNear(); }

void SystemClock::watch(Deadline& d) {
    // The moment `lead` before the deadline as an instant of CLOCK_MONOTONIC
    // (steady_clock's clock), from the reading now, so that the wrap of the
    // millisecond count is no matter.
    const auto elapsed =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - processStart);
    const auto now = static_cast<Millis>(static_cast<std::uint64_t>(elapsed.count()));
    const auto ahead = static_cast<std::int32_t>(d.at() - now) - static_cast<std::int32_t>(Deadline::lead);
    if (ahead <= 0 || !signalReady()) {
        d.setNear();
        return;
    }
    if (!d.timer_) {
        sigevent event;
        std::memset(&event, 0, sizeof event);
        event.sigev_notify = SIGEV_THREAD_ID;
        event.sigev_signo = deadlineSignal();
        event.sigev_value.sival_ptr = d.cell_;
        event._sigev_un._tid = static_cast<pid_t>(syscall(SYS_gettid));
        timer_t id;
        if (timer_create(CLOCK_MONOTONIC, &event, &id) != 0) {
            d.setNear();
            return;
        }
        std::memcpy(&d.timer_, &id, sizeof id);
    }
    const auto due = (processStart + elapsed + std::chrono::milliseconds(ahead)).time_since_epoch();
    itimerspec when;
    std::memset(&when, 0, sizeof when);
    when.it_value.tv_sec = static_cast<time_t>(std::chrono::duration_cast<std::chrono::seconds>(due).count());
    when.it_value.tv_nsec = static_cast<long>((due - std::chrono::duration_cast<std::chrono::seconds>(due)).count());
    timer_t id;
    std::memcpy(&id, &d.timer_, sizeof id);
    if (timer_settime(id, TIMER_ABSTIME, &when, nullptr) != 0) d.setNear();
}

void SystemClock::unwatch(Deadline& d) {
    if (!d.timer_) return;
    timer_t id;
    std::memcpy(&id, &d.timer_, sizeof id);
    itimerspec off;
    std::memset(&off, 0, sizeof off);
    timer_settime(id, 0, &off, nullptr);
}

Deadline::Deadline() : cell_(takeCell()) {}

Deadline::~Deadline() {
    disarm();
    if (timer_) {
        timer_t id;
        std::memcpy(&id, &timer_, sizeof id);
        timer_delete(id);
    }
    giveCell(cell_);
}

void Deadline::arm(Millis at) {
    disarm();
    at_ = at;
    clock_ = &clock();
    cell_->stop = 1;
    cell_->near.store(false, std::memory_order_relaxed);
    clock_->watch(*this);
}

void Deadline::disarm() {
    if (clock_) clock_->unwatch(*this);
    clock_ = nullptr;
    setNear();
}

void Deadline::checkNear() {
    if (clock_ && !near() && static_cast<std::int32_t>(nowMs() - (at_ - lead)) >= 0) setNear();
}

bool Deadline::reached() const { return armed() && near() && static_cast<std::int32_t>(nowMs() - at_) >= 0; }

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
