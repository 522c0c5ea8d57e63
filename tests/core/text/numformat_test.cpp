/*
 * Pins down how real numbers and short texts are laid out from a StreamFormat holding precision,
 * width, flags and fill character. The table tests run appendReal and appendPadded on growing
 * strings, and a separate one covers the step that turns a locale's decimal point into a dot. The
 * BoundedText tests then send the same formatting into a fixed buffer, where a write that does not
 * fit keeps its beginning and blocks later writes until clear().
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

#include "core/text/numformat.h"

using namespace numformat;

namespace {

// Starts from an empty string, so the result is exactly what appendReal added. That appendReal
// keeps text already present is tested separately below.
qString format(long double value, int precision, int width, unsigned flags, char fill = ' ') {
    qString out;
    appendReal(out, value, StreamFormat{precision, width, flags, fill});
    return out;
}

const long double infValue = std::numeric_limits<long double>::infinity();
const long double nanValue = std::numeric_limits<long double>::quiet_NaN();

}  // namespace

// Expected texts follow the C printf conversions %g, %f and %e with the
// precision, the "+" and "#" flags, and the padding rules of the adjust bits.
TEST(NumberFormat, TextsForPrecisionWidthAndFlags) {
    // General notation counts significant digits, fixed and scientific count decimals: with
    // precision 4, 1234.5678 gives "1235" in general form but "1234.5678" in fixed form. General
    // form turns to an exponent once the exponent reaches the precision, so 123456 (exponent 5)
    // becomes "1.235e+05".
    const struct {
        long double value;
        int precision;
        int width;
        unsigned flags;
        const char* text;
    } cases[] = {
        // notations
        {1234.5678L, 4, 0, 0, "1235"},
        {1234.5678L, 4, 0, fmtFixed, "1234.5678"},
        {1234.5678L, 4, 0, fmtScientific, "1.2346e+03"},
        {1234.5678L, 4, 0, fmtScientific | fmtUppercase, "1.2346E+03"},
        {1234.5678L, 4, 0, fmtFixed | fmtScientific, "1235"},  // both bits: general
        {123456.0L, 4, 0, 0, "1.235e+05"},
        {1e-10L, 4, 0, fmtUppercase, "1E-10"},
        {0.0001234L, 4, 0, 0, "0.0001234"},
        {0.00001234L, 4, 0, 0, "1.234e-05"},
        {1e100L, 4, 0, 0, "1e+100"},
        {1e4000L, 2, 0, fmtScientific, "1.00e+4000"},  // beyond the double range
        {-1e-5L, 4, 0, fmtFixed, "-0.0000"},
        // precision edge values
        {0.26L, 0, 0, 0, "0.3"},  // general precision 0 counts as 1
        {2.7L, 0, 0, fmtFixed, "3"},
        {2.7L, 0, 0, fmtFixed | fmtShowPoint, "3."},
        {3.14159265L, -1, 0, 0, "3.14159"},  // negative: the default 6
        {1.0L / 3.0L, 19, 0, 0, "0.3333333333333333333"},  // long double digits
        // showpoint and showpos
        {2.0L, 4, 0, fmtShowPoint, "2.000"},
        {100000.0L, 4, 0, fmtShowPoint, "1.000e+05"},
        {0.5L, 4, 0, fmtShowPos, "+0.5"},
        {0.0L, 4, 0, fmtShowPos, "+0"},
        {-0.5L, 4, 0, fmtShowPos, "-0.5"},
        // padding
        {-3.0L, 4, 8, fmtLeft, "-3      "},
        {-3.0L, 4, 8, fmtRight, "      -3"},
        {-3.0L, 4, 8, fmtInternal, "-      3"},
        {-3.0L, 4, 8, 0, "      -3"},
        {-3.0L, 4, 8, fmtLeft | fmtInternal, "-3      "},  // left wins
        {3.0L, 4, 4, fmtInternal, "   3"},                 // no sign: before the digits
        {5.0L, 4, 4, fmtInternal | fmtShowPos, "+  5"},
        {1234.5678L, 4, 2, 0, "1235"},  // never cut to the width
        // infinities and NaNs
        {infValue, 4, 0, 0, "inf"},
        {-infValue, 4, 0, 0, "-inf"},
        {nanValue, 4, 0, 0, "nan"},
        {-nanValue, 4, 0, 0, "nan"},
        {infValue, 4, 0, fmtUppercase | fmtFixed, "INF"},
        {-infValue, 4, 0, fmtUppercase, "-INF"},
        {nanValue, 4, 0, fmtUppercase | fmtScientific, "NAN"},
        {infValue, 4, 0, fmtShowPos, "+inf"},
        {-infValue, 4, 6, fmtInternal, "-  inf"},
        {nanValue, 4, 5, 0, "  nan"},
    };
    // The message states all the settings because many rows share a value. std::hex comes last,
    // since it would otherwise turn the precision and width hexadecimal too.
    for (const auto& c : cases)
        EXPECT_EQ(format(c.value, c.precision, c.width, c.flags), c.text)
            << static_cast<double>(c.value) << " precision " << c.precision << " width " << c.width
            << " flags 0x" << std::hex << c.flags;
}

TEST(NumberFormat, FillCharacterAndAppendingToExistingText) {
    // The sign and digit take two of the six places, and the four fill characters go between them.
    EXPECT_EQ(format(5, 4, 6, fmtInternal | fmtShowPos, '*'), "+****5");
    // The fill is used literally even where it changes how the number reads: 5 padded on the right
    // with zeros looks like 500.
    EXPECT_EQ(format(5, 4, 3, fmtLeft, '0'), "500");

    qString out = "x=";
    appendReal(out, 1234.5678L, StreamFormat{4, 0, 0, ' '});
    EXPECT_EQ(out, "x=1235");
}

TEST(NumberFormat, TextsArePaddedByTheAdjustBits) {
    const struct {
        int width;
        unsigned flags;
        const char* text;
    } cases[] = {
        {4, 0, "   T"},
        {4, fmtLeft, "T   "},
        {4, fmtInternal, "   T"},
        {0, 0, "T"},
    };
    for (const auto& c : cases) {
        qString out;
        // Internal adjustment splits a text only after a sign; "T" has none, so it is padded in
        // front, as with no adjust bit.
        appendPadded(out, "T", StreamFormat{6, c.width, c.flags, ' '});
        EXPECT_EQ(out, c.text) << c.width << " 0x" << std::hex << c.flags;
    }
}

TEST(NumberFormat, RunawaySettingsAreBounded) {
    qString wide;
    // The width is cut down to maxWidth before padding, so a huge setting cannot demand a string
    // of INT_MAX characters.
    appendReal(wide, 1, StreamFormat{4, INT_MAX, 0, ' '});
    EXPECT_EQ(wide.size(), static_cast<std::size_t>(maxWidth));
    // Padding goes in front by default, so the digit must still be the last character after the
    // width is bounded.
    EXPECT_EQ(wide.back(), '1');

    // "0." and maxPrecision digits.
    EXPECT_EQ(format(0.5L, INT_MAX, 0, fmtFixed).size(), static_cast<std::size_t>(maxPrecision) + 2);
}

TEST(NumberFormat, LocaleDecimalPointIsReplacedByDot) {
    // The point is a string, not a char, because some locales use several bytes for it; the whole
    // sequence must give way to one dot. The literal is split after \xab because a hex escape
    // would otherwise swallow the following "25e".
    const struct {
        const char* printed;
        const char* point;
        const char* text;
    } cases[] = {
        {"1,5", ",", "1.5"},
        {"-2\xd9\xab" "25e+03", "\xd9\xab", "-2.25e+03"},  // a two-byte point
        {"1.5", ".", "1.5"},
        {"nan", ",", "nan"},
    };
    for (const auto& c : cases) {
        qString text = c.printed;
        // Passing the point as an argument lets the test run without such a locale installed. Text
        // without a point, such as "nan", stays as it is.
        detail::useDotDecimalPoint(text, c.point);
        EXPECT_EQ(text, c.text);
    }
}

TEST(BoundedText, KeepsWhatFitsThenRefusesEveryWrite) {
    // Eight bytes hold seven characters and the terminating NUL. After "12345" two places are
    // left, so "6789" contributes "67" and the write reports false.
    char buffer[8];
    BoundedText text(buffer, sizeof buffer);
    EXPECT_TRUE(text.write("12345"));
    EXPECT_FALSE(text.full());

    EXPECT_FALSE(text.write("6789"));  // room for two characters and the NUL
    EXPECT_TRUE(text.full());
    EXPECT_STREQ(text.text(), "1234567");

    // Once a write has been cut, even an empty one is refused, so later pieces cannot follow a gap
    // in the text.
    EXPECT_FALSE(text.write(""));
    EXPECT_FALSE(text.writeReal(1, StreamFormat{}));
    EXPECT_EQ(text.view(), "1234567");

    // clear() lifts the full state as well as emptying the text, so the same buffer can be used
    // again.
    text.clear();
    EXPECT_TRUE(text.writeReal(-3, StreamFormat{4, 4, fmtInternal, ' '}));
    EXPECT_STREQ(text.text(), "-  3");
}

TEST(BoundedText, ExactFitIsNotFullAndPaddingStopsAtTheEnd) {
    char buffer[5];
    BoundedText text(buffer, sizeof buffer);
    EXPECT_TRUE(text.write("abcd"));
    // full() tells that a write was cut or refused, not that no room is left: four characters and
    // the NUL fill all five bytes, yet it stays false until "e" arrives.
    EXPECT_FALSE(text.full());
    EXPECT_FALSE(text.write("e"));

    char small[4];
    BoundedText padded(small, sizeof small);
    // The padding alone uses up the three usable places, so the 7 is never reached and the result
    // is blanks with a NUL.
    EXPECT_FALSE(padded.writeReal(7, StreamFormat{4, INT_MAX, 0, ' '}));
    EXPECT_STREQ(padded.text(), "   ");

    // With no storage there is not even room for a NUL, so the object is full from the start and
    // must not write through the null pointer.
    BoundedText none(nullptr, 0);
    EXPECT_TRUE(none.full());
    EXPECT_FALSE(none.write("x"));
    EXPECT_EQ(none.length(), 0u);
}
