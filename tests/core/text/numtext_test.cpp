/*
 * Checks the conversions between numbers and text: integers in a radix, reals in general and fixed
 * form, and the parser that clamps to the number limits. Tables fix the chosen edge cases, and a
 * seeded random run compares the real conversions with snprintf. Locale is process-wide state that
 * affects the C library's number formatting, so tests that change it save the old setting and put
 * it back. The parser tests also check which text comes back beside the value.
 */
#include <gtest/gtest.h>

#include <climits>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <random>
#include <string>

#include "core/text/numtext.h"

namespace {

struct IntegerCase {
    std::int32_t value;
    int radix;
    const char* text;
};

// Only radix 10 writes a minus sign. For -10 in radix 8 the digits are those of 2^32 - 10 =
// 4294967286, which is 37777777766 in octal. An invalid radix yields an empty string, not an
// error.
const IntegerCase integerCases[] = {
    {0, 10, "0"},
    {-123, 10, "-123"},
    {INT32_MIN, 10, "-2147483648"},
    {INT32_MAX, 10, "2147483647"},
    {255, 16, "ff"},
    {35, 36, "z"},
    {5, 2, "101"},
    // Outside radix 10 a negative value is its 32-bit two's complement.
    {-1, 16, "ffffffff"},
    {-1, 2, "11111111111111111111111111111111"},
    {-2, 2, "11111111111111111111111111111110"},
    {INT32_MIN, 16, "80000000"},
    {-10, 8, "37777777766"},
    {-1, 36, "1z141z3"},
    // No radix outside 2..36.
    {7, 1, ""},
    {7, 37, ""},
    {7, 0, ""},
};

TEST(IntegerText, WritesEachRadixAsTheRuntimeDid) {
    for (const auto& c : integerCases) {
        SCOPED_TRACE(std::to_string(c.value) + " radix " + std::to_string(c.radix));
        EXPECT_EQ(intToString(c.value, c.radix), c.text);
        // Both functions must agree on the same 32-bit values, so longToString gives eight hex
        // digits for -1, not sixteen.
        EXPECT_EQ(longToString(c.value, c.radix), c.text);
    }
}

const double quietNaN = std::numeric_limits<double>::quiet_NaN();
const double infinity = std::numeric_limits<double>::infinity();

struct GeneralCase {
    double value;
    int precision;
    const char* text;
};

// Precision counts significant digits here. The exponent form starts when the exponent is below -4
// or reaches the precision: 0.0001 stays plain while 0.00001 becomes "1e-05", and 100 with
// precision 2 becomes "1e+02". A negative precision acts as the default.
const GeneralCase generalCases[] = {
    {0.1, 0, "0.1"},  // precision 0 is "%g", six digits
    {2.0 / 3.0, 3, "0.667"},
    {2.0 / 3.0, 0, "0.666667"},
    {123456789.0, 0, "1.23457e+08"},
    {0.0001, 0, "0.0001"},
    {0.00001, 0, "1e-05"},
    {100.0, 2, "1e+02"},
    {1.0 / 3.0, 17, "0.33333333333333331"},
    {0.5, -3, "0.5"},
    {-0.0, 0, "-0"},
    {1e300, 0, "1e+300"},
    {infinity, 0, "inf"},
    {-infinity, 4, "-inf"},
    {quietNaN, 0, "nan"},
};

TEST(RealText, DoubleGeneralFormMatchesPrintfG) {
    for (const auto& c : generalCases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(doubleToString(c.value, c.precision), c.text);
    }
}

struct FixedCase {
    double value;
    int width;
    int precision;
    const char* text;
};

// Precision counts decimals here, and 0 really means none, unlike in the general form, where 0
// asks for the default six digits. A negative precision gives six decimals. Width is a minimum:
// "3.14" in width 8 gets four blanks, while 1e21 in width 0 is still written in full.
const FixedCase fixedCases[] = {
    {3.14159, 8, 2, "    3.14"},
    {3.14159, -8, 2, "3.14    "},  // a negative width pads on the right
    {3.14159, 2, 2, "3.14"},       // a narrow width never cuts
    {-1.5, 6, 1, "  -1.5"},
    {2.5, 0, 0, "2"},       // exact ties round to even
    {0.125, 0, 2, "0.12"},
    {2.675, 0, 2, "2.67"},  // 2.675 is stored just below the tie
    {1.0, 0, -1, "1.000000"},
    {1e21, 0, 0, "1000000000000000000000"},
    {infinity, 6, 2, "   inf"},
};

TEST(RealText, DoubleFixedFormMatchesPrintfF) {
    for (const auto& c : fixedCases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(doubleToFixedString(c.value, c.width, c.precision), c.text);
    }
}

TEST(RealText, LongDoubleFormsKeepTheExtendedDigits) {
    // 1 + 2^-60 is 1.000000000000000000867...; a double would hold only 1.
    const long double onePlus = 1.0L + std::ldexp(1.0L, -60);
    // Nineteen significant digits leave eighteen decimals, so the tail 0.867... rounds up to a
    // final 1. The fixed form below keeps two more decimals and shows 87.
    EXPECT_EQ(longDoubleToString(onePlus, 19), "1.000000000000000001");
    EXPECT_EQ(longDoubleToFixedString(onePlus, 0, 20), "1.00000000000000000087");
    // The number takes 22 characters, so width 25 adds three blanks in front.
    EXPECT_EQ(longDoubleToFixedString(onePlus, 25, 20), "   1.00000000000000000087");
    // This value and the next lie outside the range of double, so a detour through double would
    // give infinity here and zero there.
    EXPECT_EQ(longDoubleToString(1e309L, 0), "1e+309");
    EXPECT_EQ(longDoubleToString(-1e-400L, 3), "-1e-400");
    EXPECT_EQ(longDoubleToString(2.0L / 3.0L, 0), "0.666667");
}

TEST(RealText, WildPrecisionAndWidthStayBounded) {
    // Every digit of a double's exact value still comes out.
    EXPECT_EQ(doubleToString(0.1, INT_MAX), "0.1000000000000000055511151231257827021181583404541015625");
    // Fixed form keeps trailing zeros, so the length shows the bound directly: "0." plus
    // maxNumberTextPrecision decimals. The general form above drops them and ends with the last
    // nonzero digit.
    const qString fixed = doubleToFixedString(0.5, 0, INT_MAX);
    EXPECT_EQ(fixed.size(), 2u + maxNumberTextPrecision);
    EXPECT_EQ(fixed.substr(0, 6), "0.5000");
    // INT_MIN has no positive counterpart in int, so the width cannot simply be negated. It still
    // means padding on the right, and the total length is held to the same bound as the precision.
    const qString wide = doubleToFixedString(1.0, INT_MIN, 1);
    EXPECT_EQ(wide.size(), static_cast<std::size_t>(maxNumberTextPrecision));
    EXPECT_EQ(wide.substr(0, 4), "1.0 ");
}

// Sets the numeric locale for one test and restores it however the test ends.
class NumericLocale {
public:
    // The name is copied into saved_ before the body runs, because setlocale may reuse the storage
    // behind the returned pointer on its next call.
    explicit NumericLocale(const char* name) : saved_(std::setlocale(LC_NUMERIC, nullptr)) {
        std::setlocale(LC_NUMERIC, name);
    }
    ~NumericLocale() { std::setlocale(LC_NUMERIC, saved_.c_str()); }

private:
    std::string saved_;
};

// The C library's printf, in the "C" locale, is the reference for a spread of
// magnitudes, precisions and widths.
TEST(RealText, AgreesWithTheCLibraryOverManyValues) {
    const NumericLocale cLocale("C");
    // A fixed seed repeats the same sequence, so the index in the trace leads back to a failing
    // value.
    std::mt19937_64 random(20261214);
    std::uniform_real_distribution<double> mantissa(-10.0, 10.0);
    // The ends of this range are deliberate extremes for double: 10^-320 is subnormal, and a
    // mantissa such as 9 with exponent 308 overflows to infinity.
    std::uniform_int_distribution<int> exponent(-320, 308);
    std::uniform_int_distribution<int> precision(0, 25);
    std::uniform_int_distribution<int> width(-30, 30);
    char expected[512];
    for (int i = 0; i < 3000; ++i) {
        const double d = mantissa(random) * std::pow(10.0, exponent(random));
        // Dividing in long double fills digits that a double cannot hold, so a conversion that
        // narrows the value would show up.
        const long double ld = static_cast<long double>(d) / 3.0L;
        const int p = precision(random), w = width(random);
        SCOPED_TRACE(std::to_string(i));
        // Precision 0 must be compared with plain "%g", because "%.0g" would give one significant
        // digit instead of six.
        if (p) std::snprintf(expected, sizeof expected, "%0.*g", p, d);
        else std::snprintf(expected, sizeof expected, "%g", d);
        ASSERT_EQ(doubleToString(d, p), expected);
        if (p) std::snprintf(expected, sizeof expected, "%0.*Lg", p, ld);
        else std::snprintf(expected, sizeof expected, "%Lg", ld);
        ASSERT_EQ(longDoubleToString(ld, p), expected);
        // Fixed form writes out each digit before the point. Below 1e60 that is at most 60 digits,
        // plus sign, point and 25 decimals, well inside the buffer; infinities are left out as
        // well.
        if (std::fabs(d) < 1e60) {
            // A negative width passed through * means left alignment, which is the convention the
            // functions under test follow.
            std::snprintf(expected, sizeof expected, "%*.*f", w, p, d);
            ASSERT_EQ(doubleToFixedString(d, w, p), expected);
            std::snprintf(expected, sizeof expected, "%*.*Lf", w, p, ld);
            ASSERT_EQ(longDoubleToFixedString(ld, w, p), expected);
        }
    }
}

// The application object sets LC_NUMERIC from the environment; numbers must
// still use the decimal point. Runs where a comma-decimal locale is installed.
class CommaLocale : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = std::setlocale(LC_ALL, nullptr);
        for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "de_DE", "fr_FR.UTF-8", "fr_FR.utf8",
                                 "ru_RU.UTF-8", "it_IT.UTF-8", "es_ES.UTF-8", "nl_NL.UTF-8"}) {
            // setlocale returns null for a locale that is not installed. The decimal point is
            // checked too, since a name alone does not prove that the locale uses a comma.
            if (std::setlocale(LC_ALL, name) && std::localeconv()->decimal_point[0] == ',') return;
        }
        // A candidate may have been set and then turned down for its decimal point, so the old
        // locale is restored before skipping.
        std::setlocale(LC_ALL, saved_.c_str());
        GTEST_SKIP() << "no comma-decimal locale installed";
    }
    void TearDown() override { std::setlocale(LC_ALL, saved_.c_str()); }

private:
    std::string saved_;
};

TEST_F(CommaLocale, NumbersAreWrittenAndReadWithAPoint) {
    EXPECT_EQ(doubleToString(0.5, 0), "0.5");
    EXPECT_EQ(doubleToFixedString(1234.5, 0, 1), "1234.5");
    EXPECT_EQ(longDoubleToString(0.25L, 0), "0.25");
    EXPECT_EQ(longDoubleToFixedString(0.25L, 6, 2), "  0.25");
    // std::to_string follows the locale and gives "0,500000", with the comma at index 1. Without
    // this check the test could pass under a locale that uses a point.
    EXPECT_EQ(std::to_string(0.5).find(','), 1u);  // the locale is really active
    qString text;
    long double value = 0;
    // A locale-dependent parser would stop at the point here and return 12.
    parseClampedNumber("12.5", text, &value);
    EXPECT_EQ(value, 12.5L);
    parseClampedNumber("1e400", text, &value);
    EXPECT_EQ(text, "1e+309");
}

TEST(NumberLimits, HoldPlusAndMinusTenToThe309BeforeAndAfterStartUp) {
    EXPECT_EQ(upperNumberLimit(), 1e309L);
    EXPECT_EQ(lowerNumberLimit(), -1e309L);
    // The limits must be usable before this call, and the call must leave them unchanged.
    initNumberLimits();
    EXPECT_EQ(upperNumberLimit(), 1e309L);
    EXPECT_EQ(lowerNumberLimit(), -1e309L);
}

struct ParseCase {
    const char* text;
    long double value;
    const char* outText;
};

// The text is replaced only when the value is clamped: "2e309" becomes "1e+309", but "1e309"
// equals the limit and keeps its spelling. Underflow gives 0 and keeps the text. Leading white
// space is skipped and trailing characters are ignored for the value, yet both stay in the text.
const ParseCase parseCases[] = {
    {"1e400", 1e309L, "1e+309"},
    {"-1e400", -1e309L, "-1e+309"},
    {"12.5", 12.5L, "12.5"},
    {"1e309", 1e309L, "1e309"},  // the limit itself is not above it
    {"2e309", 1e309L, "1e+309"},
    {"1e99999", 1e309L, "1e+309"},  // beyond even long double
    {"-1e99999", -1e309L, "-1e+309"},
    {"1e-99999", 0.0L, "1e-99999"},
    {"  -3.25xyz", -3.25L, "  -3.25xyz"},
    {"\t\n+7", 7.0L, "\t\n+7"},
    {".5", 0.5L, ".5"},
    {"5.", 5.0L, "5."},
    {"1.5e", 1.5L, "1.5e"},  // an exponent needs digits
    {"1e+2", 100.0L, "1e+2"},
    {"0.1", 0.1L, "0.1"},  // converted in extended precision, not via double
    // Not numbers: 0, text kept.
    {"abc", 0.0L, "abc"},
    {"", 0.0L, ""},
    {"-", 0.0L, "-"},
    {".e5", 0.0L, ".e5"},
    {"inf", 0.0L, "inf"},
    {"nan", 0.0L, "nan"},
    {"0x10", 0.0L, "0x10"},  // no hexadecimal: the 0 before the x
};

TEST(ParseClampedNumber, ClampsToTheLimitsAndKeepsOtherTexts) {
    for (const auto& c : parseCases) {
        SCOPED_TRACE(c.text);
        // Both outputs start with values that no row expects, so a parser that left either
        // untouched on bad input would fail.
        qString text = "previous";
        long double value = -99.0L;
        parseClampedNumber(c.text, text, &value);
        EXPECT_EQ(value, c.value);
        EXPECT_EQ(text, c.outText);
    }
}

// The sign of the exponent alone misleads when the mantissa is very long. "1" with 5000 zeros and
// e-10 is still far too large, and a 1 after 5000 zeros behind the point is still far too small
// despite e+10.
TEST(ParseClampedNumber, OverflowOrUnderflowFollowsTheFirstDigitNotTheExponentSign) {
    const std::string zeros(5000, '0');
    const std::string huge = "1" + zeros + "e-10";      // 1e4990
    const std::string tiny = "-0." + zeros + "1e+10";  // -1e-4991
    qString text;
    long double value = -99.0L;
    parseClampedNumber(huge.c_str(), text, &value);
    EXPECT_EQ(value, 1e309L);
    EXPECT_EQ(text, "1e+309");
    parseClampedNumber(tiny.c_str(), text, &value);
    EXPECT_EQ(value, 0.0L);
    // The long input comes back whole, since reaching zero is not clamping.
    EXPECT_EQ(text, tiny);
}

TEST(ParseClampedNumber, NullTextIsEmptyAndNullValueIsSkipped) {
    qString text = "previous";
    long double value = -99.0L;
    parseClampedNumber(nullptr, text, &value);
    EXPECT_EQ(value, 0.0L);
    EXPECT_EQ(text, "");
    // Without a place for the value the text is still clamped, so a caller can ask for the text
    // alone.
    parseClampedNumber("1e400", text, nullptr);
    EXPECT_EQ(text, "1e+309");
}

}  // namespace
