#include <gtest/gtest.h>

#include <cerrno>
#include <cfenv>
#include <cfloat>
#include <cmath>
#include <functional>
#include <limits>

#include "core/runtime/fpstatus.h"
#include "core/runtime/matherr.h"

namespace {

const double infValue = std::numeric_limits<double>::infinity();
const double nanValue = std::numeric_limits<double>::quiet_NaN();

struct Case {
    const char* call;
    std::function<long double()> run;
    long double expected;  // NaN: any NaN
    int flag;
};

// Runs each case from a clear flag and a clear status, and checks the
// result, the flag, and that the call leaves no status code behind (a
// classified error is reported through the flag only).
void check(const Case& c) {
    SCOPED_TRACE(c.call);
    mathcall::clearMathError();
    fpu::clearStatus();
    const long double r = c.run();
    if (std::isnan(c.expected))
        EXPECT_TRUE(std::isnan(r)) << static_cast<double>(r);
    else
        EXPECT_EQ(r, c.expected);
    EXPECT_EQ(mathcall::mathErrorFlag, c.flag);
    EXPECT_EQ(fpu::takeStatusCode(), 0);
}

}  // namespace

TEST(MathCall, DoubleErrorsGetTheirSubstitutesAndFlags) {
    const Case cases[] = {
        // overflow: the largest double with the sign of the true result
        {"exp(1000)", [] { return mathcall::exp(1000); }, DBL_MAX, 1},
        {"sinh(-1000)", [] { return mathcall::sinh(-1000); }, -DBL_MAX, 1},
        {"cosh(-1000)", [] { return mathcall::cosh(-1000); }, DBL_MAX, 1},
        {"pow(-10, 309)", [] { return mathcall::pow(-10, 309); }, -DBL_MAX, 1},
        {"ldexp(1, 5000)", [] { return mathcall::ldexp(1, 5000); }, DBL_MAX, 1},
        // underflow: 0, no flag
        {"exp(-1000)", [] { return mathcall::exp(-1000); }, 0.0, 0},
        {"pow(10, -400)", [] { return mathcall::pow(10, -400); }, 0.0, 0},
        {"ldexp(1, -5000)", [] { return mathcall::ldexp(1, -5000); }, 0.0, 0},
        // domain errors: NaN, flag 4
        {"log(-1)", [] { return mathcall::log(-1); }, nanValue, 4},
        {"sqrt(-1)", [] { return mathcall::sqrt(-1); }, nanValue, 4},
        {"asin(2)", [] { return mathcall::asin(2); }, nanValue, 4},
        {"acos(-1.5)", [] { return mathcall::acos(-1.5); }, nanValue, 4},
        {"sin(inf)", [] { return mathcall::sin(infValue); }, nanValue, 4},
        {"fmod(inf, 2)", [] { return mathcall::fmod(infValue, 2); }, nanValue, 4},
        {"pow(-8, 1/3)", [] { return mathcall::pow(-8, 1.0 / 3.0); }, nanValue, 4},
        // poles: the library's infinity, flag 4
        {"log(0)", [] { return mathcall::log(0); }, -infValue, 4},
        {"log10(0)", [] { return mathcall::log10(0); }, -infValue, 4},
        {"log2(0)", [] { return mathcall::log2(0); }, -infValue, 4},
        {"pow(0, -1)", [] { return mathcall::pow(0, -1); }, infValue, 4},
        // the system's own results
        {"pow(0, 0)", [] { return mathcall::pow(0, 0); }, 1.0, 4},
        {"pow(-0, 0)", [] { return mathcall::pow(-0.0, 0); }, 1.0, 4},
        {"fmod(5, 0)", [] { return mathcall::fmod(5, 0); }, 0.0, 0},
        // no error
        {"exp(1)", [] { return mathcall::exp(1); }, 2.718281828459045, 0},
        {"atan2(1, 1)", [] { return mathcall::atan2(1, 1); }, 0.7853981633974483, 0},
        {"fmod(-7, 3)", [] { return mathcall::fmod(-7, 3); }, -1.0, 0},
        {"pow(2, 0.5)", [] { return mathcall::pow(2, 0.5); }, 1.4142135623730951, 0},
        {"exp(inf)", [] { return mathcall::exp(infValue); }, infValue, 0},
        {"exp(nan)", [] { return mathcall::exp(nanValue); }, nanValue, 0},
    };
    for (const Case& c : cases) check(c);
}

TEST(MathCall, LongDoubleFormsFollowTheSameRules) {
    const Case cases[] = {
        {"expl(20000)", [] { return mathcall::expl(20000); }, DBL_MAX, 1},
        {"powl(-10, 5001)", [] { return mathcall::powl(-10, 5001); }, -DBL_MAX, 1},
        {"expl(-20000)", [] { return mathcall::expl(-20000); }, 0.0L, 0},
        {"exp2l(16384)", [] { return mathcall::exp2l(16384); }, DBL_MAX, 1},
        {"exp2l(-17000)", [] { return mathcall::exp2l(-17000); }, 0.0L, 0},
        {"exp2l(-16400)", [] { return mathcall::exp2l(-16400); }, 0x1p-16400L, 0},  // exact subnormal stands
        {"logl(-1)", [] { return mathcall::logl(-1); }, nanValue, 4},
        {"sqrtl(-1)", [] { return mathcall::sqrtl(-1); }, nanValue, 4},
        {"logl(0)", [] { return mathcall::logl(0); }, -infValue, 4},
        {"powl(0, 0)", [] { return mathcall::powl(0, 0); }, 1.0L, 4},
        {"fmodl(5, 0)", [] { return mathcall::fmodl(5, 0); }, 0.0L, 0},
    };
    for (const Case& c : cases) check(c);

    // Beyond the double range but within the long double range: no error.
    mathcall::clearMathError();
    const long double e1000 = mathcall::expl(1000);
    EXPECT_NEAR(static_cast<double>(e1000 / 1.9700711140170469939e434L), 1.0, 1e-15);
    // sqrt(2) to the 64-bit mantissa, which a double could not hold.
    EXPECT_NEAR(static_cast<double>(mathcall::sqrtl(2) - 1.4142135623730950488L), 0.0, 2e-19);
    EXPECT_EQ(mathcall::mathErrorFlag, 0);
}

TEST(MathCall, StatusPendingBeforeAHookedCallStaysPending) {
    fpu::clearStatus();
    std::feraiseexcept(FE_INVALID);
    mathcall::clearMathError();
    EXPECT_EQ(mathcall::exp(1000), DBL_MAX);
    EXPECT_EQ(mathcall::mathErrorFlag, 1);
    // The overflow went to the flag; the earlier invalid operation is still
    // there for the status check.
    EXPECT_EQ(fpu::takeStatusCode(), 4);
}

TEST(MathCall, FlagHoldsTheLastErrorAndIsCopiedOnlyIntoAnEmptyWord) {
    mathcall::clearMathError();
    int word = 0;
    mathcall::copyMathError(&word);
    EXPECT_EQ(word, 0);

    errno = EINTR;
    mathcall::log(0);
    EXPECT_EQ(mathcall::mathErrorFlag, 4);
    mathcall::exp(1000);
    EXPECT_EQ(mathcall::mathErrorFlag, 1);
    EXPECT_EQ(errno, EINTR);  // the caller's errno is not disturbed

    mathcall::copyMathError(&word);
    EXPECT_EQ(word, 1);
    word = 26;
    mathcall::copyMathError(&word);
    EXPECT_EQ(word, 26);
    fpu::clearStatus();
}
