#include <gtest/gtest.h>

#include <cstring>

#include "core/runtime/heap.h"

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
