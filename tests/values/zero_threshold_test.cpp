#include <gtest/gtest.h>

#include <limits>

#include "values/zerothreshold.h"

namespace {

TEST(ZeroThreshold, SmallMagnitudesAreWrittenAsZeroWhileZeroingIsOn) {
    struct Case { double x; double t; bool onAtNineTenths; bool zero; };
    const Case cases[] = {
        {5e-11, 1e-10, true, true},
        {-5e-11, 1e-10, true, true},
        {1e-10, 1e-10, true, false},  // the threshold itself is kept
        {-1e-10, 1e-10, true, false},
        {0.5, 1.0, true, false},      // above 0.9: zeroing off
        {0.5, 0.9, true, true},       // exactly 0.9: on for most forms
        {0.5, 0.9, false, false},     // off for the forms that say so
        {0.5, 0.8, false, true},
        {std::numeric_limits<double>::quiet_NaN(), 1e-3, true, false},
        {-0.0, 1e-15, true, true},
        {0.0, 0.0, true, false},      // a zero threshold zeroes nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "x " << c.x << " t " << c.t);
        EXPECT_EQ(writesAsZero(c.x, c.t, c.onAtNineTenths), c.zero);
    }
}

}  // namespace
