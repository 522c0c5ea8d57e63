#include <gtest/gtest.h>

#include <atomic>
#include <cfenv>
#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

#include "core/runtime/heap.h"
#include "core/runtime/workers.h"

namespace {

// Every test leaves the pool at the processors' count, as it found it.
struct WorkersTest : ::testing::Test {
    void TearDown() override { workers::setThreadLimit(0); }
};

TEST_F(WorkersTest, EveryTaskRunsExactlyOnceForAnyCountAndThreadNumber) {
    for (unsigned threads : {1u, 2u, 3u, 8u}) {
        workers::setThreadLimit(threads);
        EXPECT_EQ(workers::threadCount(), threads);
        for (std::size_t count : {0u, 1u, 2u, 7u, 1000u}) {
            std::vector<std::atomic<int>> runs(count);
            workers::forEach(count, [&](std::size_t t) { runs[t].fetch_add(1); });
            for (std::size_t t = 0; t < count; ++t)
                ASSERT_EQ(runs[t].load(), 1) << threads << " threads, task " << t << " of " << count;
        }
        EXPECT_EQ(workers::started(), threads > 1);
    }
}

// As many tasks as threads, each waiting until all have begun, so that each
// runs on a thread of its own (the wait is bounded, in case the system gave
// the pool fewer threads).
template <class F>
void oneTaskPerThread(unsigned threads, F&& body) {
    std::atomic<unsigned> arrived{0};
    workers::forEach(threads, [&](std::size_t t) {
        arrived.fetch_add(1);
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (arrived.load() < threads && std::chrono::steady_clock::now() < until) {
        }
        body(t);
    });
}

TEST_F(WorkersTest, FlagsRaisedOnWorkersReachTheCallingThread) {
    workers::setThreadLimit(4);
    const auto caller = std::this_thread::get_id();
    std::atomic<int> elsewhere{0};
    std::feclearexcept(FE_ALL_EXCEPT);
    oneTaskPerThread(4, [&](std::size_t) {
        if (std::this_thread::get_id() == caller) return;
        ++elsewhere;
        volatile double zero = 0, one = 1;
        volatile double q = one / zero;  // division by zero, on a worker only
        (void)q;
        volatile long double big = 1e4000L;
        volatile long double sq = big * big;  // x87 overflow
        (void)sq;
    });
    ASSERT_GT(elsewhere.load(), 0);
    EXPECT_TRUE(std::fetestexcept(FE_DIVBYZERO));
    EXPECT_TRUE(std::fetestexcept(FE_OVERFLOW));
    EXPECT_FALSE(std::fetestexcept(FE_INVALID));
    std::feclearexcept(FE_ALL_EXCEPT);
}

#if defined(__x86_64__) || defined(__i386__)
// With the x87 precision set to 53 bits on the caller, extended sums on the
// workers round to 53 bits too.
TEST_F(WorkersTest, WorkersAdoptTheCallersPrecisionControl) {
    workers::setThreadLimit(3);
    unsigned short saved, fiftyThree;
    asm volatile("fnstcw %0" : "=m"(saved));
    fiftyThree = static_cast<unsigned short>((saved & ~0x300) | 0x200);
    for (unsigned short cw : {fiftyThree, saved}) {
        asm volatile("fldcw %0" : : "m"(cw));
        std::vector<long double> sums(3);
        oneTaskPerThread(3, [&](std::size_t t) {
            volatile long double one = 1, tiny = 0x1p-60L;
            sums[t] = one + tiny;
        });
        asm volatile("fldcw %0" : : "m"(saved));
        for (long double s : sums) EXPECT_EQ(s == 1, cw == fiftyThree);
    }
}
#endif

TEST_F(WorkersTest, ATaskListStartedInsideATaskRunsOnItsThread) {
    workers::setThreadLimit(4);
    std::vector<std::atomic<int>> inner(40);
    std::vector<std::thread::id> innerThread(40), outerThread(8);
    workers::forEach(8, [&](std::size_t o) {
        outerThread[o] = std::this_thread::get_id();
        workers::forEach(5, [&](std::size_t i) {
            inner[o * 5 + i].fetch_add(1);
            innerThread[o * 5 + i] = std::this_thread::get_id();
        });
    });
    for (std::size_t k = 0; k < 40; ++k) {
        EXPECT_EQ(inner[k].load(), 1);
        EXPECT_EQ(innerThread[k], outerThread[k / 5]);
    }
}

// The threads' table comes from the heap: when it cannot be had, the tasks
// run on the calling thread, and the next task list tries again.
TEST_F(WorkersTest, WithoutItsThreadsThePoolRunsTasksOnTheCaller) {
    workers::setThreadLimit(4);
    const auto caller = std::this_thread::get_id();
    std::vector<std::thread::id> ran(16);
    {
        heap::FailureGuard guard(0);
        workers::forEach(16, [&](std::size_t t) { ran[t] = std::this_thread::get_id(); });
    }
    EXPECT_FALSE(workers::started());
    for (const auto& id : ran) EXPECT_EQ(id, caller);
    workers::forEach(16, [&](std::size_t) {});
    EXPECT_TRUE(workers::started());
}

}  // namespace
