/*
 * Pins down the mask rules, first on single elements through senseSelects, then through a test
 * vector's assignment and clearing. The two vector tests run a table of cases, each on a new
 * target, and compare all four elements afterwards.
 */
#include <gtest/gtest.h>

#include <array>
#include <memory>

#include "values/support/test_vector.h"
#include "values/value/mask.h"

namespace {

using Four = std::array<double, 4>;
// Passed as the dims of each assignment and clearing; it must match the four elements that
// vectorOf allocates.
const std::uint32_t kDims[] = {4};

std::unique_ptr<qTestVector> vectorOf(const Four& v) {
    auto p = std::make_unique<qTestVector>(4);
    for (std::uint32_t i = 0; i < 4; ++i) p->setRealAt(i, &v[i]);
    return p;
}

// Narrowing from long double loses nothing here, as the elements are stored as double.
Four contents(const qTestVector& v) {
    Four out;
    for (std::uint32_t i = 0; i < 4; ++i) out[i] = static_cast<double>(v.getRealAt(i));
    return out;
}

TEST(Mask, SenseZeroSelectsTrueElementsAndNonZeroSenseFalseOnes) {
    struct Case { int element, sense; bool selects; };
    const Case cases[] = {
        {1, 0, true}, {1, 1, false}, {0, 0, false}, {0, 1, true},
        {7, 0, true},  // any non-zero mask byte is true
        {0, -3, true}, {1, 2, false},  // any non-zero sense is the false sense
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "element " << c.element << " sense " << c.sense);
        EXPECT_EQ(senseSelects(c.element, c.sense), c.selects);
    }
}

// Source and target values differ at every index, so each result shows which elements were
// written. With mask 1,0,1,0 and sense 0, elements 0 and 2 take 1 and 3, while 20 and 40 stay.
TEST(Mask, AssignmentUnderMaskAndSense) {
    auto mask = vectorOf({1, 0, 1, 0});
    // A flag gives the same answer at every index, so it selects the whole vector or nothing.
    qTestFlag flagTrue(1), flagFalse(0);
    auto src = vectorOf({1, 2, 3, 4});
    struct Case { const char* name; const qData* mask; int sense; Four expected; };
    const Case cases[] = {
        {"vector mask, sense 0", mask.get(), 0, {1, 20, 3, 40}},
        {"vector mask, sense 1", mask.get(), 1, {10, 2, 30, 4}},
        {"null mask, sense 0", nullptr, 0, {1, 2, 3, 4}},
        {"null mask, sense 1", nullptr, 1, {1, 2, 3, 4}},
        {"scalar true, sense 0", &flagTrue, 0, {1, 2, 3, 4}},
        {"scalar true, sense 1", &flagTrue, 1, {10, 20, 30, 40}},
        {"scalar false, sense 1", &flagFalse, 1, {1, 2, 3, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Assignment changes the target in place, so a shared one would carry values into the next
        // case.
        auto target = vectorOf({10, 20, 30, 40});
        target->assignFrom(src.get(), kDims, c.mask, c.sense);
        EXPECT_EQ(contents(*target), c.expected);
    }
}

// Flag 1 clears where the mask is false, turning 1,2,3,4 into 1,0,3,0, whereas sense 1 in an
// assignment selects those same false elements for writing. A null mask clears nothing under
// either flag, though it lets an assignment write everything.
TEST(Mask, ClearByMaskFlagNamesTheOtherWayRound) {
    auto mask = vectorOf({1, 0, 1, 0});
    struct Case { const char* name; const qData* mask; int zeroWhereFalse; Four expected; };
    const Case cases[] = {
        {"flag 1 zeroes where false", mask.get(), 1, {1, 0, 3, 0}},
        {"flag 0 zeroes where true", mask.get(), 0, {0, 2, 0, 4}},
        {"null mask zeroes nothing", nullptr, 1, {1, 2, 3, 4}},
        {"null mask, flag 0, zeroes nothing", nullptr, 0, {1, 2, 3, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto target = vectorOf({1, 2, 3, 4});
        target->clearByMask(kDims, c.mask, c.zeroWhereFalse);
        EXPECT_EQ(contents(*target), c.expected);
    }
}

}  // namespace
