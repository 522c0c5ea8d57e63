/*
 * Checks that resetting the run settings puts the tested fields back to their defaults while the
 * working directory survives, and that the error word calls for a stop only above code 4.
 */
#include <gtest/gtest.h>

#include "values/runsettings.h"

namespace {

TEST(RunSettings, ResetRestoresEveryDefaultButTheWorkingDirectory) {
    qRunSettings s;
    s.workDir = "/home/user/programs";
    s.errorCode = 36;
    s.errorName = "x";
    s.indexBase = 0;
    s.listCount = 5;
    s.fieldWidth = 12;
    s.precision = 9;
    s.formatFlags = 0x1000;
    s.zeroThreshold = 1e-3;
    s.fftCentring = 1;
    s.resetSettings();
    EXPECT_EQ(s.errorCode, 0);
    EXPECT_EQ(s.errorName, nullptr);
    EXPECT_EQ(s.indexBase, 1);
    EXPECT_EQ(s.listCount, 0);
    EXPECT_EQ(s.fieldWidth, 0);
    EXPECT_EQ(s.precision, 4);
    EXPECT_EQ(s.formatFlags, 0u);
    EXPECT_EQ(s.zeroThreshold, 1e-15);
    EXPECT_EQ(s.fftCentring, 0);
    EXPECT_EQ(s.workDir, "/home/user/programs");
}

}  // namespace

#include "values/errorword.h"

namespace {

TEST(ErrorWord, CodesAboveFourStopAndNothingClearsTheWord) {
    struct Case { int word; bool stops; };
    const Case cases[] = {{0, false}, {1, false}, {3, false}, {4, false}, {5, true}, {32, true}, {36, true}};
    for (const Case& c : cases) EXPECT_EQ(valueerror::stops(&c.word), c.stops) << c.word;

    int err = 3;
    valueerror::store(&err, 0);
    // Storing 0 must leave the 3 in place, otherwise a later success would hide an earlier code;
    // storing 36 afterwards does replace it.
    EXPECT_EQ(err, 3);
    valueerror::store(&err, 36);
    EXPECT_EQ(err, 36);
}

}  // namespace
