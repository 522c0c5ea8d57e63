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
#include "values/string/strarray.h"

namespace {

using Holds = bool (*)(const qData&, std::uint32_t, bool);

struct Kind {
    const char* name;
    std::function<qData*()> make;                     // one element
    std::function<void(qData&, std::uint32_t)> mark;  // element i made non-zero
    Holds holds;                                      // element i as marked, or as new when not
    std::uint64_t buffers;                            // blocks the heap holds for it
};

bool holdsNumber(const qData& a, std::uint32_t i, bool marked) { return a.getRealAt(i) == (marked ? 1.0L : 0.0L); }

// A text short enough to live inside its element: it moves with the block,
// and the table handed to outside code must follow it.
const qString text = "abcdef";

bool holdsText(const qData& a, std::uint32_t i, bool marked) {
    const auto& texts = static_cast<const qStrArray&>(a);
    const qString& s = texts.getStringAt(i);
    return s == (marked ? text : qString()) && texts.charTable() && texts.charTable()[i] == s.data();
}

const Kind kinds[] = {
    {"real", [] { return new qRealArray(1); },
     [](qData& a, std::uint32_t i) {
         const double x = 1;
         a.setRealAt(i, &x);
     },
     holdsNumber, 1},
    {"boolean", [] { return new qBoolArray(1); },
     [](qData& a, std::uint32_t i) {
         const char b = 1;
         a.setBoolAt(i, &b);
     },
     holdsNumber, 1},
    {"complex", [] { return new qComplexArray(1); },
     [](qData& a, std::uint32_t i) {
         const double x = 1;
         a.setRealAt(i, &x);
         a.setImagAt(i, &x);
     },
     holdsNumber, 2},
    // A variable's text vector: its elements and the table of their
    // characters.
    {"text", [] { return new qStrArray(1, true); }, [](qData& a, std::uint32_t i) { a.setStringAt(i, text); },
     holdsText, 2},
};

// Grows a from `from` to `to` elements one at a time, as a store past the
// end grows a variable, marking each new one after checking that it came
// as a new element does.
void growOneByOne(const Kind& kind, qData& a, std::uint32_t from, std::uint32_t to) {
    for (std::uint32_t n = from; n < to; ++n) {
        const std::uint32_t before[] = {n}, after[] = {n + 1};
        int err = 0;
        a.resizeDeep(before, after, 1, 0, &err);
        ASSERT_EQ(err, 0) << kind.name << " at " << n;
        ASSERT_TRUE(kind.holds(a, n, false)) << kind.name << " at " << n;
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
        for (std::uint32_t i = 0; i < length; ++i) ASSERT_TRUE(kind.holds(*a, i, true)) << kind.name << " at " << i;

        const std::uint32_t full[] = {length}, half[] = {length / 2};
        int err = 0;
        a->resize(full, half, &err);
        heap::resetCounters();
        growOneByOne(kind, *a, length / 2, length / 2 + 1);
        EXPECT_EQ(heap::attempts(), kind.buffers) << kind.name;
        for (std::uint32_t i = 0; i < length / 2; ++i) ASSERT_TRUE(kind.holds(*a, i, true)) << kind.name << " at " << i;
        EXPECT_EQ(err, 0);
    }
}

}  // namespace
