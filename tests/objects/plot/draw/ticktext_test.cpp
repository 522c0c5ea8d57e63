// Tick-number texts against the C library's printf forms worked out by
// hand (also under a German locale, whose decimal comma must not appear),
// and the minor-tick offsets of linear and logarithmic axes.
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>

#include "core/runtime/heap.h"
#include "objects/plot/draw/ticktext.h"

namespace {

// Runs the automatic form on an empty string, so the returned text is wholly the call's own.
std::string automatic(long double v, int digits) {
    qString t;
    ticktext::formatTickNumber(t, v, digits);
    return t;
}
std::string decade(long double v) {
    qString t;
    ticktext::formatLogTickNumber(t, v);
    return t;
}
// As the expectations below show, kind 0 is the automatic form, 1 the fixed and 2 the exponent
// form. With log set, v is the exponent of ten to label, not the value itself.
std::string tick(long double v, int kind, int digits, long double factor = 1, bool log = false) {
    qString t;
    ticktext::tickText(t, v, kind, digits, factor, log);
    return t;
}

// Shared by both locale tests, so exactly the same expectations hold under a decimal point and
// under a decimal comma.
void checkTexts() {
    const long double nan = std::numeric_limits<long double>::quiet_NaN();
    EXPECT_EQ(automatic(0.5L, 2), "0.5");
    EXPECT_EQ(automatic(1.25L, 2), "1.25");
    EXPECT_EQ(automatic(12.5L, 2), "12.5");
    EXPECT_EQ(automatic(99999, 2), "99999");
    EXPECT_EQ(automatic(123456, 2), "1.23E+05");
    EXPECT_EQ(automatic(-123.456L, 2), "-123.46");
    EXPECT_EQ(automatic(0.26L, 0), "0.3");  // precision 0 counts as 1
    EXPECT_EQ(automatic(3, 0), "3");
    EXPECT_EQ(automatic(0.5L, -1), "0.5");  // precision -1: as if omitted (6)
    // With one significant digit, the exponent 1 of 12.5 is not below the precision, so printf's G
    // form turns to 1E+01.
    EXPECT_EQ(automatic(12.5L, -1), "1E+01");
    EXPECT_EQ(automatic(nan, 2), "NAN");

    EXPECT_EQ(decade(1), "1");
    EXPECT_EQ(decade(0.001L), "0.001");
    EXPECT_EQ(decade(0.0001L), "0.0001");
    EXPECT_EQ(decade(100000), "1E+05");
    // The G form stays plain down to exponent -4 and changes at -5, hence the pair 0.0001 and
    // 1E-05.
    EXPECT_EQ(decade(0.00001L), "1E-05");

    // Logarithmic axes label exponents; 2.9 and -0.5 cut toward zero.
    EXPECT_EQ(tick(0, 0, 2, 1, true), "1");
    EXPECT_EQ(tick(1, 0, 2, 1, true), "10");
    EXPECT_EQ(tick(2, 0, 2, 1, true), "100");
    EXPECT_EQ(tick(2.9L, 0, 2, 1, true), "100");
    EXPECT_EQ(tick(-0.5L, 0, 2, 1, true), "1");
    EXPECT_EQ(tick(5, 0, 2, 1, true), "1E+05");
    // An infinite exponent is held at 309 and still gives a finite label; a NaN counts as exponent
    // 0, so 10^0 gives "1".
    EXPECT_EQ(tick(std::numeric_limits<long double>::infinity(), 0, 2, 1, true), "1E+309");
    EXPECT_EQ(tick(nan, 0, 2, 1, true), "1");
    EXPECT_EQ(tick(2, 1, 1, 1, true), "100.0");

    EXPECT_EQ(tick(0, 2, 2), "0.00");  // zero never in the exponent form
    EXPECT_EQ(tick(1500, 2, 2), "1.50E+03");
    EXPECT_EQ(tick(0.5L, 1, 2, 1000), "500.00");  // the factor first
    EXPECT_EQ(tick(1.0L / 3, 1, 20), "0.3333333333333333");  // digits above 16 count as 16
    EXPECT_EQ(tick(1.0L / 3, 1, -1), "0.333333");
    EXPECT_EQ(tick(0.5L, 0, 20), "0.5");
    // 10^300 has 301 digits, so this fails if a long fixed text is cut. Only the leading digits
    // are compared because a long double cannot hold the value exactly.
    const std::string big = tick(1e300L, 1, 0);
    EXPECT_EQ(big.size(), 301u);
    EXPECT_EQ(big.substr(0, 4), "1000");
}

}  // namespace

TEST(TickText, PrintfForms) { checkTexts(); }

TEST(TickText, PrintfFormsUnderAGermanLocale) {
    // Copied into a string because a later setlocale call may overwrite the text behind the
    // returned pointer.
    const std::string before = std::setlocale(LC_ALL, nullptr);
    bool comma = false;
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "de_DE", "fr_FR.UTF-8", "fr_FR.utf8"})
        if (std::setlocale(LC_ALL, name) && std::localeconv()->decimal_point[0] == ',') {
            comma = true;
            break;
        }
    if (!comma) {
        // A locale from the list may have been set and then found to have no comma, so the old one
        // is restored before skipping too.
        std::setlocale(LC_ALL, before.c_str());
        GTEST_SKIP() << "no comma-decimal locale installed";
    }
    checkTexts();
    std::setlocale(LC_ALL, before.c_str());
}

TEST(MinorTickOffsets, LinearAndLogarithmic) {
    // The call below gives one axis unit a length of 100. Linear offsets are i * step * 100 /
    // subdivisions, rounded: step 0.5 in 3 parts gives 16.7 and 33.3, so 17 and 33. A logarithmic
    // step of 3 decades gets its minor ticks on the whole decades, 100 and 200.
    struct Case {
        int subdivisions;
        long double step;
        bool log;
        std::vector<int> offsets;
    } cases[] = {
        {5, 1, false, {20, 40, 60, 80}},
        {10, 1, true, {30, 48, 60, 70, 78, 85, 90, 95}},
        {2, 1, true, {69}},
        {5, 3, true, {100, 200}},
        {3, 0.5L, false, {17, 33}},
        {1, 1, false, {}},
        {0, 1, false, {}},
        {5, 0, false, {}},
    };
    for (const Case& c : cases) {
        int* offsets = nullptr;
        // Neither start value is a valid result, so the call must set the count to 0 itself when
        // there are no offsets.
        int count = -1;
        ticktext::minorTickOffsets(c.subdivisions, c.step, c.log, 100, &offsets, &count);
        EXPECT_EQ(std::vector<int>(offsets, offsets + count), c.offsets) << c.subdivisions << " " << double(c.step);
        EXPECT_EQ(offsets == nullptr, c.offsets.empty());
        // The array belongs to the caller and must go back to the same heap it came from.
        heap::free(offsets);
    }
    // A non-null start value, never dereferenced, proves that the call itself clears the pointer
    // on failure. The arguments are those of the first case, which otherwise yields four offsets.
    int* offsets = reinterpret_cast<int*>(1);
    int count = -1;
    {
        heap::FailureGuard fail(0);
        ticktext::minorTickOffsets(5, 1, false, 100, &offsets, &count);
    }
    EXPECT_EQ(offsets, nullptr);
    EXPECT_EQ(count, 0);
}
