// Automatic axis limits and the check of a user's step, against the
// worked values of the design and a few of our own worked by hand; the
// step texts are read in the "C" locale whatever the environment says.
#include <gtest/gtest.h>

#include <clocale>
#include <limits>
#include <string>

#include "objects/plot/settings/scale.h"

namespace {

struct Scaled {
    long double low, high, step;
};

Scaled scaled(long double low, long double high, long double length, int vertical, int narrow = 0, bool log = false) {
    qGraphScale s;
    if (log) s.flags |= qGraphScale::scaleLogarithmic;
    s.autoScale(low, high, length, vertical, narrow);
    return {s.autoMinimum, s.autoMaximum, s.autoStep};
}

TEST(AutoScale, LinearAxes) {
    const struct {
        long double low, high, length;
        int vertical, narrow;
        long double min, max, step;
    } cases[] = {
        {0, 100, 120, 0, 0, 0, 100, 20},
        {0, 100, 40, 1, 0, 0, 100, 20},
        {0.3L, 9.7L, 30, 0, 0, 0, 10, 5},
        {1, 9, 100, 0, 0, 0, 10, 2},
        {0, 3.1L, 62, 0, 0, 0, 3.5L, 1},           // the maximum moves half a step down
        {0, 0, 50, 1, 0, -1, 1, 0.5L},              // a constant 0 is scaled as -1 to 1
        {50, 50, 50, 1, 0, 44, 56, 2},              // a constant 50 as 45 to 55
        {0, 100, 5, 1, 0, 0, 100, 100},             // an axis under 10 mm counts as 10 mm
        {0, 30, 20, 0, 1, 0, 40, 20},               // narrow: 10 mm apart is enough
        {0, 30, 20, 0, 0, 0, 50, 50},               // not narrow: 12 mm needed, the next candidate
        {0.375L, 2, 100, 0, 0, 0, 2.25L, 0.5L},     // a wide low margin: up half a step
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(static_cast<double>(c.low)) + ".." + std::to_string(static_cast<double>(c.high)) +
                     " on " + std::to_string(static_cast<double>(c.length)) + " mm");
        const Scaled s = scaled(c.low, c.high, c.length, c.vertical, c.narrow);
        EXPECT_NEAR(static_cast<double>(s.low), static_cast<double>(c.min), 1e-12);
        EXPECT_NEAR(static_cast<double>(s.high), static_cast<double>(c.max), 1e-12);
        EXPECT_NEAR(static_cast<double>(s.step), static_cast<double>(c.step), 1e-12);
    }
}

TEST(AutoScale, LogarithmicAxesCountDecades) {
    const struct {
        long double low, high;
        long double min, max, step;
    } cases[] = {{0, 6, 0, 6, 1}, {-3, 9, -3, 9, 2}, {2, 2, 2, 3, 1}, {0, 3, 0, 3, 1}, {0, 40, 0, 40, 7}};
    for (const auto& c : cases) {
        const Scaled s = scaled(c.low, c.high, 40, 1, 0, true);
        EXPECT_EQ(s.low, c.min);
        EXPECT_EQ(s.high, c.max);
        EXPECT_EQ(s.step, c.step) << static_cast<double>(c.low) << ".." << static_cast<double>(c.high);
    }
}

TEST(AutoScale, LimitsThatAreNoNumbersScaleAsZero) {
    const long double inf = std::numeric_limits<long double>::infinity();
    for (long double bad : {inf, -inf, std::numeric_limits<long double>::quiet_NaN()}) {
        const Scaled s = scaled(bad, 5, 50, 1);
        EXPECT_EQ(s.low, -1);
        EXPECT_EQ(s.high, 1);
    }
    // A span beyond the long double's range still gives finite ticks' worth.
    const Scaled wide = scaled(-1e4930L, 1e4930L, 50, 1);
    EXPECT_GT(wide.step, 0);
}

long double userStep(const char* text, long double min = 0, long double max = 10, long double length = 50) {
    qGraphScale s;
    s.stepText = text;
    s.minimum = min;
    s.maximum = max;
    s.step = 123;
    s.checkManualStep(length);
    return s.step;
}

void checkUserSteps() {
    const struct {
        const char* text;
        long double step;
    } cases[] = {
        {"-2", 2},   {"20", 10},    {"0.001", 0},  {"", 0},        {"nan", 0},   {"inf", 0},
        {"0x10", 0}, {" 2.5e0", 2.5L}, {"1e5000", 10}, {"2,5", 2}, {"abc", 0},   {"0.25", 0.25L},
    };
    for (const auto& c : cases) EXPECT_EQ(userStep(c.text), c.step) << '"' << c.text << '"';
    EXPECT_EQ(userStep("10", 0, 10, 0.5L), 10);  // a length under 1 mm counts as 1
}

TEST(AutoScale, UserSteps) { checkUserSteps(); }

TEST(AutoScale, UserStepsUnderAGermanLocale) {
    const std::string was = std::setlocale(LC_ALL, nullptr);
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8")) GTEST_SKIP() << "de_DE.UTF-8 is not installed";
    checkUserSteps();
    std::setlocale(LC_ALL, was.c_str());
}

}  // namespace
