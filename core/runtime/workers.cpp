// The worker pool: threads that sleep on one condition variable between task
// lists. A task list is published under the pool's lock with a new
// generation number and stays open while the caller takes tasks; a worker
// that wakes while it is open joins it and takes task numbers from one
// atomic counter until none are left. When the caller runs out of tasks it
// closes the list and waits only for the workers that joined, so a worker
// the system has not scheduled in time (a busy machine) costs nothing but
// its share, which the others take. Waking the workers costs microseconds,
// which is why callers keep small work to themselves.
#include "workers.h"

#include <algorithm>
#include <atomic>
#include <cfenv>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>

#include "heap.h"
#include "kit/system/system.h"

namespace workers {

namespace {

class Pool {
public:
    ~Pool() { stop(); }

    // Starts `count` worker threads; false when none could be had.
    bool start(unsigned count) {
        threads_ = heap::allocArray<std::thread>(count, false);
        if (!threads_) return false;
        stopping_ = false;
        size_ = 0;
        for (unsigned i = 0; i < count; ++i) {
            try {
                new (&threads_[i]) std::thread(&Pool::serve, this);
            } catch (const std::system_error&) {
                break;
            }
            ++size_;
        }
        if (size_ == 0) {
            heap::free(threads_);
            threads_ = nullptr;
        }
        return size_ > 0;
    }

    bool running() const { return threads_ != nullptr; }

    void stop() {
        if (!threads_) return;
        {
            std::lock_guard<std::mutex> guard(lock_);
            stopping_ = true;
        }
        wake_.notify_all();
        for (unsigned i = 0; i < size_; ++i) {
            threads_[i].join();
            threads_[i].~thread();
        }
        heap::free(threads_);
        threads_ = nullptr;
        size_ = 0;
    }

    // Runs a task list on the workers and the calling thread.
    void run(std::size_t count, TaskBody body, void* context) {
        {
            std::lock_guard<std::mutex> guard(lock_);
            body_ = body;
            context_ = context;
            count_ = count;
            next_.store(0, std::memory_order_relaxed);
            open_ = true;
            joined_ = 0;
            raised_ = 0;
            std::fegetenv(&env_);
            ++generation_;
        }
        // As many workers as there are tasks beside the caller's first.
        const std::size_t wanted = std::min<std::size_t>(size_, count - 1);
        if (wanted == size_) wake_.notify_all();
        else for (std::size_t w = 0; w < wanted; ++w) wake_.notify_one();
        take();
        int raised;
        {
            std::unique_lock<std::mutex> guard(lock_);
            open_ = false;
            done_.wait(guard, [this] { return joined_ == 0; });
            raised = raised_;
        }
        if (raised) std::feraiseexcept(raised);
    }

private:
    void take() {
        for (std::size_t t; (t = next_.fetch_add(1, std::memory_order_relaxed)) < count_;)
            body_(context_, t);
    }

    void serve() {
        std::uint64_t seen = 0;
        std::unique_lock<std::mutex> guard(lock_);
        for (;;) {
            wake_.wait(guard, [&] { return stopping_ || generation_ != seen; });
            if (stopping_) return;
            seen = generation_;
            if (!open_) continue;  // woke too late: the caller has done it all
            ++joined_;
            guard.unlock();
            // The caller's rounding and precision; its flags are cleared so
            // that only what these tasks raise is handed back.
            std::fesetenv(&env_);
            std::feclearexcept(FE_ALL_EXCEPT);
            take();
            const int raised = std::fetestexcept(FE_ALL_EXCEPT);
            guard.lock();
            raised_ |= raised;
            if (--joined_ == 0) done_.notify_one();
        }
    }

    std::thread* threads_ = nullptr;
    unsigned size_ = 0;

    std::mutex lock_;
    std::condition_variable wake_;
    std::condition_variable done_;
    bool stopping_ = false;
    std::uint64_t generation_ = 0;
    TaskBody body_ = nullptr;
    void* context_ = nullptr;
    std::size_t count_ = 0;
    std::atomic<std::size_t> next_{0};
    bool open_ = false;     // workers may still join the list
    unsigned joined_ = 0;   // workers that joined and have not reported back
    int raised_ = 0;
    std::fenv_t env_{};
};

// Held while a task list runs, so that there is never more than one.
std::mutex listLock;
// Guards the limit and the pool's starting and stopping.
std::mutex setupLock;
unsigned limit = 0;
Pool pool;

unsigned processors() {
    static const unsigned count = kit::processorCount();
    return count;
}

void runHere(std::size_t count, TaskBody body, void* context) {
    for (std::size_t t = 0; t < count; ++t) body(context, t);
}

}  // namespace

unsigned threadCount() {
    std::lock_guard<std::mutex> guard(setupLock);
    return limit ? limit : processors();
}

void setThreadLimit(unsigned threads) {
    std::lock_guard<std::mutex> list(listLock);
    std::lock_guard<std::mutex> guard(setupLock);
    pool.stop();
    limit = threads;
}

bool started() {
    std::lock_guard<std::mutex> guard(setupLock);
    return pool.running();
}

void runTasks(std::size_t count, TaskBody body, void* context) {
    if (count < 2) return runHere(count, body, context);
    std::unique_lock<std::mutex> list(listLock, std::try_to_lock);
    if (!list.owns_lock()) return runHere(count, body, context);
    {
        std::lock_guard<std::mutex> guard(setupLock);
        const unsigned threads = limit ? limit : processors();
        if (threads < 2) return runHere(count, body, context);
        if (!pool.running() && !pool.start(threads - 1)) return runHere(count, body, context);
    }
    pool.run(count, body, context);
}

}  // namespace workers
