// The storage of the flat arrays as a loop grows them: v(i) = x past the
// end, once a statement, is how a program collects its results.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

#include "core/runtime/heap.h"
#include "values/bool/boolarray.h"
#include "values/complex/complexarray.h"
#include "values/real/realarray.h"

namespace {

struct Kind {
    const char* name;
    std::function<qData*()> make;          // one element
    std::function<void(qData&, std::uint32_t)> mark;  // element i made non-zero
    std::uint64_t buffers;                 // blocks the heap holds for it
};

const Kind kinds[] = {
    {"real", [] { return new qRealArray(1); },
     [](qData& a, std::uint32_t i) {
         const double x = 1;
         a.setRealAt(i, &x);
     },
     1},
    {"boolean", [] { return new qBoolArray(1); },
     [](qData& a, std::uint32_t i) {
         const char b = 1;
         a.setBoolAt(i, &b);
     },
     1},
    {"complex", [] { return new qComplexArray(1); },
     [](qData& a, std::uint32_t i) {
         const double x = 1;
         a.setRealAt(i, &x);
         a.setImagAt(i, &x);
     },
     2},
};

// Grows a from `from` to `to` elements one at a time, marking each new one
// after checking that it came as zero.
void growOneByOne(const Kind& kind, qData& a, std::uint32_t from, std::uint32_t to) {
    for (std::uint32_t n = from; n < to; ++n) {
        const std::uint32_t before[] = {n}, after[] = {n + 1};
        int err = 0;
        a.resize(before, after, &err);
        ASSERT_EQ(err, 0) << kind.name << " at " << n;
        ASSERT_EQ(a.getRealAt(n), 0.0L) << kind.name << " at " << n;
        kind.mark(a, n);
    }
}

// The block moves a logarithmic number of times as the array grows one
// element at a time, and a shrink gives the spare room back: the next
// growth needs the heap again.
TEST(ArrayStorage, GrowingOneAtATimeMovesTheBlockLogarithmically) {
    constexpr std::uint32_t length = 20000;
    for (const Kind& kind : kinds) {
        std::unique_ptr<qData> a(kind.make());
        kind.mark(*a, 0);
        heap::resetCounters();
        growOneByOne(kind, *a, 1, length);
        const std::uint64_t moves = heap::attempts() / kind.buffers;
        EXPECT_LE(moves, 2 * std::log2(length)) << kind.name;
        for (std::uint32_t i = 0; i < length; ++i) ASSERT_EQ(a->getRealAt(i), 1.0L) << kind.name << " at " << i;

        const std::uint32_t full[] = {length}, half[] = {length / 2};
        int err = 0;
        a->resize(full, half, &err);
        heap::resetCounters();
        growOneByOne(kind, *a, length / 2, length / 2 + 1);
        EXPECT_EQ(heap::attempts(), kind.buffers) << kind.name;
        EXPECT_EQ(a->getRealAt(length / 2 - 1), 1.0L) << kind.name;
        EXPECT_EQ(err, 0);
    }
}

}  // namespace
