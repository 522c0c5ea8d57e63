#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "values/signword.h"

namespace {

constexpr double kSmallestSubnormal = std::numeric_limits<double>::denorm_min();
// The smallest magnitude whose bits reach the high word: 2^-1042.
const double kSmallestWithHighWord = std::ldexp(1.0, -1042);

struct SignCase {
    const char* name;
    double x;
    // real elements: positive, non-negative, negative, non-positive, zero, non-zero
    bool pos, nonNeg, neg, nonPos, zero, nonZero;
    // complex parts: positive, non-negative, negative, non-positive, zero
    bool partPos, partNonNeg, partNeg, partNonPos, partZero;
    bool strictlyNegative;
};

// Expected classes worked out from the bit patterns: +0.0 is 0x00000000
// high, -0.0 0x80000000, the smallest subnormal 0x00000000 (its one bit is in
// the low word), the quiet NaN 0x7FF80000, -NaN 0xFFF80000.
const SignCase kCases[] = {
    // name            x                      pos    nonNeg neg    nonPos zero   nonZero  pPos   pNonNeg pNeg   pNonPos pZero  strictNeg
    {"+0.0",            0.0,                  false, true,  false, true,  true,  false,   false, true,   false, true,   true,  false},
    {"-0.0",            -0.0,                 false, false, true,  true,  false, true,    false, true,   false, true,   true,  false},
    {"+subnormal",      kSmallestSubnormal,   false, true,  false, true,  true,  false,   false, true,   false, true,   true,  false},
    {"-subnormal",      -kSmallestSubnormal,  false, false, true,  true,  false, true,    false, true,   false, true,   true,  false},
    {"+2^-1042",        kSmallestWithHighWord, true, true,  false, false, false, true,    true,  true,   false, false,  false, false},
    {"-2^-1042",       -kSmallestWithHighWord, false, false, true, true,  false, true,    false, false,  true,  true,   false, true},
    {"1.5",             1.5,                  true,  true,  false, false, false, true,    true,  true,   false, false,  false, false},
    {"-1.5",            -1.5,                 false, false, true,  true,  false, true,    false, false,  true,  true,   false, true},
    {"NaN",             std::numeric_limits<double>::quiet_NaN(),
                                              true,  true,  false, false, false, true,    true,  true,   false, false,  false, false},
    {"-NaN",            -std::numeric_limits<double>::quiet_NaN(),
                                              false, false, true,  true,  false, true,    false, false,  true,  true,   false, true},
    {"-inf",            -HUGE_VAL,            false, false, true,  true,  false, true,    false, false,  true,  true,   false, true},
};

TEST(SignWord, RealAndComplexFamiliesReadTheHighWord) {
    for (const SignCase& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(signword::isPositive(c.x), c.pos);
        EXPECT_EQ(signword::isNonNegative(c.x), c.nonNeg);
        EXPECT_EQ(signword::isNegative(c.x), c.neg);
        EXPECT_EQ(signword::isNonPositive(c.x), c.nonPos);
        EXPECT_EQ(signword::isZero(c.x), c.zero);
        EXPECT_EQ(signword::isNonZero(c.x), c.nonZero);

        EXPECT_EQ(signword::partIsPositive(c.x), c.partPos);
        EXPECT_EQ(signword::partIsNonNegative(c.x), c.partNonNeg);
        EXPECT_EQ(signword::partIsNegative(c.x), c.partNeg);
        EXPECT_EQ(signword::partIsNonPositive(c.x), c.partNonPos);
        EXPECT_EQ(signword::partIsZero(c.x), c.partZero);
        EXPECT_EQ(signword::partIsNonZero(c.x), !c.partZero);

        EXPECT_EQ(signword::isStrictlyNegative(c.x), c.strictlyNegative);
        // The scalar's anyNegative takes the sign bit, the array's only a
        // strictly negative word.
        EXPECT_EQ(signword::scalarCountsNegative(c.x), c.neg);
        EXPECT_EQ(signword::arrayCountsNegative(c.x), c.strictlyNegative);
    }
}

TEST(SignWord, HighWordIsTheUpperHalfOfTheBits) {
    EXPECT_EQ(signword::highUnsigned(1.0), 0x3FF00000u);
    EXPECT_EQ(signword::highUnsigned(-2.0), 0xC0000000u);
    EXPECT_EQ(signword::high(-2.0), static_cast<std::int32_t>(0xC0000000u));
    EXPECT_EQ(signword::highUnsigned(-0.0), 0x80000000u);
}

}  // namespace
