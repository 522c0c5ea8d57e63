/*
 * Checks the conversion from long double to integer types that drops the fraction and, for values
 * out of range, stops at the nearest end of the type instead of wrapping. NaN gives 0. The first
 * test walks through the 32-bit signed range, the second tries the ends of other widths.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "core/runtime/saturate.h"

namespace {

constexpr long double kNaN = std::numeric_limits<long double>::quiet_NaN();
constexpr long double kInf = std::numeric_limits<long double>::infinity();

}  // namespace

TEST(Saturate, CutsTowardZeroAndHoldsAtTheEnds) {
    struct Case {
        long double x;
        // The lowest value is written as -2147483647 - 1 because 2147483648 does not fit a 32-bit
        // int before the minus applies.
        std::int32_t expected;
    } cases[] = {
        {2.9L, 2},
        {-2.9L, -2},
        {-0.5L, 0},
        {2147483647.0L, 2147483647},
        {2147483647.9L, 2147483647},  // cuts to the end itself
        {2147483648.0L, 2147483647},
        {-2147483648.0L, -2147483647 - 1},
        {-2147483648.9L, -2147483647 - 1},
        {-2147483649.0L, -2147483647 - 1},
        {1e300L, 2147483647},
        {-1e300L, -2147483647 - 1},
        {kInf, 2147483647},
        {-kInf, -2147483647 - 1},
        {kNaN, 0},
        {-kNaN, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(truncateSaturated<std::int32_t>(c.x), c.expected) << static_cast<double>(c.x);
}

TEST(Saturate, TheEndsOfEveryWidthAreExact) {
    // 2^63 and 2^64 are the first values past the 64-bit ends; one below
    // them is still exact in long double.
    constexpr long double two63 = 9223372036854775808.0L;
    // Telling 2^64 - 1 from 2^64 takes a 64-bit mantissa; a double would round both to the same
    // number.
    constexpr long double two64 = 18446744073709551616.0L;
    EXPECT_EQ(truncateSaturated<std::int64_t>(two63 - 1), std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(truncateSaturated<std::int64_t>(two63), std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(truncateSaturated<std::int64_t>(-two63), std::numeric_limits<std::int64_t>::min());
    EXPECT_EQ(truncateSaturated<std::int64_t>(-two63 - 1), std::numeric_limits<std::int64_t>::min());
    EXPECT_EQ(truncateSaturated<std::uint64_t>(two64 - 1), std::numeric_limits<std::uint64_t>::max());
    EXPECT_EQ(truncateSaturated<std::uint64_t>(two64), std::numeric_limits<std::uint64_t>::max());
    // Zero is reached in two ways here: -0.9 loses its fraction and is in range, while -1 is below
    // the range and held at its end.
    EXPECT_EQ(truncateSaturated<std::uint32_t>(-0.9L), 0u);
    EXPECT_EQ(truncateSaturated<std::uint32_t>(-1.0L), 0u);
    EXPECT_EQ(truncateSaturated<std::uint32_t>(-kInf), 0u);
    EXPECT_EQ(truncateSaturated<std::uint32_t>(4294967295.5L), 4294967295u);
    EXPECT_EQ(truncateSaturated<std::uint32_t>(kNaN), 0u);
    EXPECT_EQ(truncateSaturated<std::int16_t>(40000.0L), 32767);
    EXPECT_EQ(truncateSaturated<std::uint8_t>(300.0L), 255);
    // Also shows that the conversion can be evaluated at compile time.
    static_assert(truncateSaturated<std::int32_t>(-7.5L) == -7);
}
