// Cell and field number texts against the C library's printf forms worked
// out by hand: the three formats, the automatic precision steps, the star
// fill of a cell, complex parts and the field's whole-number rule.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "objects/table/cellformat.h"

namespace {

using cellformat::NumberText;

// Serves both tests; margin matters only to formatCell, so the value cases leave it 0. A sign of 0
// means that no sign character stands between the parts. When there is one, imag holds the size
// without its sign: 3 - 4i is "3", '-', "4". With a zero real part, real is empty and imag carries
// its own minus, as in "-2".
struct Case {
    long double re, im;
    int width, margin, format, digits;
    const char* real;
    char sign;
    const char* imag;
};

std::string stars(int n) { return std::string(static_cast<std::size_t>(n), '*'); }

// The room is width less margin. 1e20 with two decimals needs 24 characters but has 14, so stars
// fill the room. The complex 3.5 - 4i becomes one star for each part with a room of 6, and a
// single star with a room of 5. In the last exponent pair, 1.2E+05 counts as 9, too long for a
// room of 8 but not for 9.
TEST(CellFormat, CellTexts) {
    const long double inf = std::numeric_limits<long double>::infinity();
    const long double nan = std::numeric_limits<long double>::quiet_NaN();
    // Must outlive the cases, which keep only a pointer to its characters.
    const std::string fourteen = stars(14);
    const Case cases[] = {
        {0.5L, 0, 16, 2, 0, 2, "0.5", 0, ""},
        {1234.5L, 0, 16, 2, 0, 2, "1234.5", 0, ""},
        {123456.7L, 0, 16, 2, 0, 2, "1.23E+05", 0, ""},
        {0, 0, 16, 2, 0, 2, "0", 0, ""},
        {-0.0L, 0, 16, 2, 0, 2, "-0", 0, ""},
        {3.14159L, 0, 16, 2, 1, 2, "3.14", 0, ""},
        {1e20L, 0, 16, 2, 1, 2, fourteen.c_str(), 0, ""},
        {1e300L, 0, 16, 2, 1, 2, fourteen.c_str(), 0, ""},
        {1234, 0, 16, 2, 2, 2, "1.23E+03", 0, ""},
        {1234, 0, 16, 2, 7, 2, "1.23E+03", 0, ""},
        {3, -4, 16, 2, 0, 2, "3", '-', "4"},
        {3.5L, -4, 8, 2, 0, 2, "*", '-', "*"},
        {3.5L, -4, 7, 2, 0, 2, "*", 0, ""},
        {0, -2, 16, 2, 0, 2, "", 0, "-2"},
        {3, 0, 16, 2, 0, 2, "3", 0, ""},
        {nan, 0, 16, 2, 0, 2, "NAN", 0, ""},
        {inf, 0, 16, 2, 0, 2, "INF", 0, ""},
        {-inf, 0, 16, 2, 1, 2, "-inf", 0, ""},
        {-inf, 0, 16, 2, 0, 2, "-INF", 0, ""},
        {0.5L, 0, 30, 0, 1, 20, "0.5000000000000000", 0, ""},
        {0.5L, 0, 30, 0, 1, 16, "0.5000000000000000", 0, ""},
        {2.5L, 0, 16, 2, 1, -1, "2.500000", 0, ""},
        {0.25L, 0, 16, 2, 0, -1, "0.25", 0, ""},
        {1234, 0, 16, 0, 2, -1, "1.234000E+03", 0, ""},
        // An exponent counts two characters more: 1.2E+05 is 7 long.
        {123456.7L, 0, 10, 2, 0, 1, "********", 0, ""},
        {123456.7L, 0, 11, 2, 0, 1, "1.2E+05", 0, ""},
        {1, 1, 2, 0, 0, 2, "*", 0, ""},
    };
    for (const Case& c : cases) {
        // A fresh text for each case, so that nothing left from the one before can satisfy the
        // checks.
        NumberText t;
        cellformat::formatCell(c.re, c.im, c.width, c.margin, c.format, c.digits, t);
        SCOPED_TRACE(testing::Message() << double(c.re) << " " << double(c.im) << " w" << c.width << " f" << c.format
                                        << " d" << c.digits);
        EXPECT_EQ(t.real, c.real);
        EXPECT_EQ(t.sign, c.sign);
        EXPECT_EQ(t.imag, c.imag);
    }
}

TEST(CellFormat, ValueTexts) {
    const Case cases[] = {
        {3.14159L, 0, 6, 0, 0, 2, "3.14", 0, ""},
        {0, 0, 6, 0, 0, 2, "0", 0, ""},
        {12345.678L, 0, 6, 0, 0, 2, "12345.68", 0, ""},
        {1234.7L, 0, 6, 0, 0, 0, "1235", 0, ""},
        {123456.7L, 0, 6, 0, 0, 0, "1E+05", 0, ""},
        {123456.7L, 0, 8, 0, 0, 0, "123457", 0, ""},
        {0.7L, 0, 6, 0, 0, 0, "0.7", 0, ""},
        {1234.7L, 0, -5, 0, 0, 0, "1235", 0, ""},
        {12345.7L, 0, -5, 0, 0, 0, "12346", 0, ""},
        {2, 0, 6, 0, 1, 3, "2.000", 0, ""},
        {1234, 0, 6, 0, 2, 2, "1.23E+03", 0, ""},
        {1, 2, 6, 0, 0, 2, "1", '+', "2"},
        {1, -2.5L, 6, 0, 0, 2, "1", '-', "2.5"},
        {0, 2, 6, 0, 0, 2, "", 0, "2"},
        {-3, 0, 6, 0, 0, 2, "-3", 0, ""},
        {0, 0, 6, 0, 1, 1, "0.0", 0, ""},
        // The whole-number rule decides each part by its own value.
        {1.4L, 123456.7L, 6, 0, 0, 0, "1", '+', "1E+05"},
    };
    for (const Case& c : cases) {
        NumberText t;
        // Takes no margin, unlike formatCell.
        cellformat::formatValue(c.re, c.im, c.width, c.format, c.digits, t);
        SCOPED_TRACE(testing::Message() << double(c.re) << " " << double(c.im) << " w" << c.width << " f" << c.format
                                        << " d" << c.digits);
        EXPECT_EQ(t.real, c.real);
        EXPECT_EQ(t.sign, c.sign);
        EXPECT_EQ(t.imag, c.imag);
    }
}

}  // namespace
