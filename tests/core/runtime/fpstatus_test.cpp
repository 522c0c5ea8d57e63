#include <gtest/gtest.h>

#include <cfenv>

#include "core/runtime/fpstatus.h"

TEST(FpuStatus, CodeFollowsThePriorityOfTheRaisedFlagsAndTheStatusIsCleared) {
    const struct {
        int raised;
        int code;
    } cases[] = {
        {FE_OVERFLOW | FE_DIVBYZERO, 1},
        {FE_OVERFLOW | FE_INVALID | FE_INEXACT, 1},
        {FE_DIVBYZERO | FE_INVALID, 2},
        {FE_INVALID, 4},
        {FE_INVALID | FE_UNDERFLOW, 4},
        {FE_INEXACT | FE_UNDERFLOW, 0},
        {0, 0},
    };
    for (const auto& c : cases) {
        fpu::clearStatus();
        std::feraiseexcept(c.raised);
        EXPECT_EQ(fpu::takeStatusCode(), c.code) << "flags " << c.raised;
        EXPECT_EQ(std::fetestexcept(FE_ALL_EXCEPT), 0) << "flags " << c.raised;
    }
}

// Double arithmetic runs on SSE, long double arithmetic on the x87: the
// check must see the flags of both units.
TEST(FpuStatus, SeesFlagsOfDoubleAndLongDoubleArithmetic) {
    volatile double big = 1e308;
    volatile long double zero = 0.0L;
    volatile long double one = 1.0L;

    fpu::clearStatus();
    volatile double overflowed = big * 10.0;
    (void)overflowed;
    EXPECT_EQ(fpu::takeStatusCode(), 1);

    volatile long double divided = one / zero;
    (void)divided;
    EXPECT_EQ(fpu::takeStatusCode(), 2);

    volatile long double invalid = zero / zero;
    (void)invalid;
    EXPECT_EQ(fpu::takeStatusCode(), 4);
    EXPECT_EQ(fpu::takeStatusCode(), 0);
}

TEST(FpuStatus, CheckStoresOnlyIntoAnEmptyErrorWord) {
    int word = 0;
    fpu::clearStatus();
    std::feraiseexcept(FE_DIVBYZERO);
    EXPECT_EQ(fpu::checkFpuStatus(&word), 2);
    EXPECT_EQ(word, 2);

    // An earlier code stays; the status is cleared all the same.
    word = 26;
    std::feraiseexcept(FE_OVERFLOW);
    EXPECT_EQ(fpu::checkFpuStatus(&word), 1);
    EXPECT_EQ(word, 26);
    EXPECT_EQ(std::fetestexcept(FE_ALL_EXCEPT), 0);

    // Nothing raised: the word is left alone, never cleared.
    word = 4;
    EXPECT_EQ(fpu::checkFpuStatus(&word), 0);
    EXPECT_EQ(word, 4);
}

// The inline test of the run loop: only the flags that stand for a code
// count, from either unit, and nothing is cleared.
TEST(FpuStatus, CodeFlagRaisedSeesCodeFlagsOfBothUnitsAndClearsNothing) {
    fpu::clearStatus();
    EXPECT_FALSE(fpu::codeFlagRaised());
    std::feraiseexcept(FE_INEXACT | FE_UNDERFLOW);
    EXPECT_FALSE(fpu::codeFlagRaised());
    EXPECT_NE(std::fetestexcept(FE_INEXACT), 0);

    volatile double big = 1e308;
    volatile double overflowed = big * 10.0;  // SSE
    (void)overflowed;
    EXPECT_TRUE(fpu::codeFlagRaised());
    EXPECT_TRUE(fpu::codeFlagRaised());
    EXPECT_EQ(fpu::takeStatusCode(), 1);
    EXPECT_FALSE(fpu::codeFlagRaised());

    volatile long double zero = 0.0L;
    volatile long double quotient = 1.0L / zero;  // x87
    (void)quotient;
    EXPECT_TRUE(fpu::codeFlagRaised());
    EXPECT_EQ(fpu::takeStatusCode(), 2);
}
