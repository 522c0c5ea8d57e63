#include <gtest/gtest.h>

#include <cstring>
#include <utility>
#include <vector>

#include "core/runtime/heap.h"
#include "tests/support/counted_bytes.h"

TEST(Heap, AllocZeroFillsAndResizeKeepsContentAndZeroFillsTail) {
    auto* p = static_cast<unsigned char*>(heap::alloc(16));
    ASSERT_NE(p, nullptr);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(p[i], 0);
    std::memset(p, 7, 16);
    auto* q = static_cast<unsigned char*>(heap::resize(p, 16, 4096));
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(q[15], 7);
    EXPECT_EQ(q[16], 0);
    EXPECT_EQ(q[4095], 0);
    heap::free(q);
}

TEST(Heap, InjectedFailureHitsTheChosenAllocationAndLater) {
    heap::FailureGuard guard(1);
    void* first = heap::alloc(8);
    EXPECT_NE(first, nullptr);
    EXPECT_EQ(heap::alloc(8), nullptr);
    // A failed resize leaves the old block owned by the caller.
    EXPECT_EQ(heap::resize(first, 8, 64), nullptr);
    heap::free(first);
}

TEST(Heap, FailureEndsWithTheGuard) {
    { heap::FailureGuard guard(0); EXPECT_EQ(heap::alloc(1), nullptr); }
    void* p = heap::alloc(1);
    EXPECT_NE(p, nullptr);
    heap::free(p);
}

TEST(Heap, OversizedArrayRequestFailsWithoutWrapping) {
    EXPECT_EQ(heap::allocArray<double>(SIZE_MAX / 4), nullptr);
}

// A watch is told of every block placed, resized (freed and placed again)
// and freed while it is set, once each and in that order, the block placed
// before it only when it is freed; a null block is nothing to tell, and
// once the watch ends it is told of nothing.
TEST(Heap, AWatchIsToldOfEveryBlockWhileItIsSet) {
    struct Record : heap::BlockWatch {
        std::vector<std::pair<char, void*>> seen;
        void placed(void* block) override { seen.emplace_back('+', block); }
        void freeing(void* block) override { seen.emplace_back('-', block); }
    } record;
    void* before = heap::alloc(1000);
    heap::watchBlocks(&record);
    void* a = heap::alloc(100);
    void* b = heap::alloc(5000, false);
    void* grown = heap::resize(b, 5000, 20000);
    ASSERT_NE(grown, nullptr);
    heap::free(grown);
    heap::free(nullptr);
    heap::free(a);
    heap::free(before);
    heap::watchBlocks(nullptr);
    heap::free(heap::alloc(100000));
    const std::vector<std::pair<char, void*>> expected = {{'+', a},    {'+', b},    {'-', b},
                                                          {'+', grown}, {'-', grown}, {'-', a},
                                                          {'-', before}};
    EXPECT_EQ(record.seen, expected);
}

// The count of bytes handed out follows every block placed, grown and
// freed while it lives (each counting at least what was asked of it) and
// keeps the most there were at once; blocks placed before it began do not
// raise it.
TEST(Heap, CountedBytesFollowTheBlocksAndKeepTheirPeak) {
    void* before = heap::alloc(1000);
    const testsupport::CountedBytes counted;
    EXPECT_EQ(counted.now(), 0);
    void* a = heap::alloc(100);
    void* b = heap::alloc(5000, false);
    EXPECT_GE(counted.now(), 5100);
    EXPECT_LT(counted.now(), 5100 + 64);
    b = heap::resize(b, 5000, 20000);
    ASSERT_NE(b, nullptr);
    EXPECT_GE(counted.now(), 20100);
    EXPECT_LT(counted.now(), 20100 + 64);
    heap::free(b);
    EXPECT_GE(counted.now(), 100);
    EXPECT_LT(counted.now(), 100 + 32);
    heap::free(a);
    EXPECT_EQ(counted.now(), 0);
    heap::free(before);
    EXPECT_LE(counted.now(), -1000);
    EXPECT_GE(counted.peak(), 20100);
    EXPECT_LT(counted.peak(), 20100 + 64);
}
