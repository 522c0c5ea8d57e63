// Segments cut to a data area of 100 x 50 (y upward from its bottom): the
// cases of each branch against crossings worked out by hand, and any
// numbers at all (NaN, infinities, the largest doubles) kept inside.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <random>

#include "objects/graph/clipsegment.h"

// Runs each row through clipSegment and compares the return value, then the two clipped points. A
// row expecting 0 leaves nothing of the segment inside the area, so its points stay empty and are
// not compared.
TEST(ClipSegment, Table) {
    const long double inf = std::numeric_limits<long double>::infinity();
    const long double nan = std::numeric_limits<long double>::quiet_NaN();
    struct Case {
        const char* what;
        long double xs, ys, xe, ye;
        // In the rows, true goes with an end outside the area, except for the end of "horizontal
        // above", which is outside with false.
        bool so, eo;
        int result;
        // Expected points are crossings truncated to whole units. From (200, 60) to (50, 10) the
        // slope is 1/3, so at x = 100 y is 10 + 50/3 = 26.67, giving (100, 26).
        kit::Point start, end;
    } cases[] = {
        {"both inside: truncated", 10.7L, 20.2L, 30.9L, 40.99L, false, false, 1, {10, 20}, {30, 40}},
        {"both left", -10, 5, -20, 30, true, true, 0, {}, {}},
        {"both below", 10, -5, 80, -1, true, true, 0, {}, {}},
        {"both above", 10, 55, 80, 51, true, true, 0, {}, {}},
        {"toward +inf on both axes", 10, 10, inf, inf, false, true, 1, {10, 10}, {50, 50}},
        {"toward a NaN x", 10, 10, nan, 20, false, true, 1, {10, 10}, {100, 10}},
        {"toward a NaN y (vertical)", 10, 10, 10, nan, false, true, 1, {10, 10}, {10, 50}},
        {"vertical across", 30, -10, 30, 60, true, true, 1, {30, 0}, {30, 50}},
        {"vertical right of the area", 120, -10, 120, 20, true, true, 0, {}, {}},
        {"horizontal across from the largest doubles", -1.797693e308L, 25, 1.797693e308L, 25, true, true, 1,
         {0, 25}, {100, 25}},
        {"horizontal above", -5, 60, 50, 60, true, false, 0, {}, {}},
        {"leftward from the upper right", 200, 60, 50, 10, true, false, 1, {100, 26}, {50, 10}},
        {"falling from the upper left", -50, 100, 50, 0, true, false, 1, {0, 50}, {50, 0}},
        {"from -inf to +inf", -inf, -inf, inf, inf, true, true, 1, {0, 0}, {50, 50}},
        {"passing beside a corner", -10, 40, 20, 80, true, true, 0, {}, {}},
        {"entering from the left", -20, 10, 30, 20, true, false, 1, {0, 14}, {30, 20}},
    };
    for (const Case& c : cases) {
        // No row expects -1, so a point left unwritten cannot pass for a clipped one.
        kit::Point s{-1, -1}, e{-1, -1};
        const int r = clipSegment(100, 50, c.xs, c.ys, c.xe, c.ye, s, e, c.so, c.eo);
        EXPECT_EQ(r, c.result) << c.what;
        // A wrong result is already reported above; comparing the points then would only add
        // noise.
        if (r == 1 && c.result == 1) {
            EXPECT_EQ(s, c.start) << c.what << ": start " << s.x << "," << s.y;
            EXPECT_EQ(e, c.end) << c.what << ": end " << e.x << "," << e.y;
        }
    }
}

TEST(ClipSegment, AnyNumbersStayInside) {
    const long double specials[] = {std::numeric_limits<long double>::quiet_NaN(),
                                    std::numeric_limits<long double>::infinity(),
                                    -std::numeric_limits<long double>::infinity(),
                                    1e308L, -1e308L, 1e300L, DBL_MAX, -DBL_MAX, 0, 100, 50, -0.0L, 1e-300L};
    std::mt19937 random(42);
    // Both bounds are inclusive: with 13 specials the index runs 0 to 26, so 13 of 27 draws take a
    // special and 14 an ordinary number.
    std::uniform_int_distribution<int> pick(0, 2 * static_cast<int>(std::size(specials)));
    // Reaches well past both edges of each axis, so ordinary draws also cross the area or miss it.
    std::uniform_real_distribution<double> any(-300, 400);
    auto value = [&] {
        const int i = pick(random);
        return i < static_cast<int>(std::size(specials)) ? specials[i] : static_cast<long double>(any(random));
    };
    for (int i = 0; i < 20000; ++i) {
        kit::Point s, e;
        // Only a result of 1 promises points to check. Both flags stay true here, even for ends
        // that happen to fall inside.
        if (clipSegment(100, 50, value(), value(), value(), value(), s, e, true, true) != 1) continue;
        // The far edges 100 and 50 count as inside.
        ASSERT_TRUE(s.x >= 0 && s.x <= 100 && s.y >= 0 && s.y <= 50) << i;
        ASSERT_TRUE(e.x >= 0 && e.x <= 100 && e.y >= 0 && e.y <= 50) << i;
    }
}
