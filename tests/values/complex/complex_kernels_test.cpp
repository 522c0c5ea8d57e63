/*
 * Checks the complex kernels as plain functions on pairs of doubles, first against the reference
 * file and then at chosen points where a branch, a signed zero or an overflow decides the result.
 * The floating-point status is shared between calls, so a test that checks it clears it first and
 * takes the code after the operations it covers. Exact comparisons are used where a value or a
 * zero's sign matters.
 */
#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>

#include "complex_support.h"
#include "core/runtime/fpstatus.h"
#include "values/complex/complexkernels.h"

using complextest::complexError;
using complextest::referenceCases;
using complextest::sameBits;

namespace {

// The argument tests compare with this double exactly, so rounding it differently would break
// them.
constexpr double kPi = 3.141592653589793;

}  // namespace

TEST(ComplexKernels, ArithmeticAndPowersMatchReferenceValues) {
    struct Kernel {
        const char* name;
        qComplexPair (*fn)(qComplexPair, qComplexPair);
        double tolerance;
    };
    const Kernel kernels[] = {
        {"multiply", complexMultiply, 1e-15},
        {"divide", complexDivide, 1e-15},
        {"powc", complexPowComplex, 1e-14},
        {"powr", [](qComplexPair z, qComplexPair p) { return complexPowReal(z, p.real()); }, 1e-14},
    };
    for (const Kernel& k : kernels) {
        for (const auto& c : referenceCases(k.name)) {
            // Reads four arguments, though referenceCases only ensures two: a line for these
            // kernels needs six numbers, the last two being the wanted value.
            const qComplexPair a(c.args[0], c.args[1]), b(c.args[2], c.args[3]);
            EXPECT_LE(complexError(k.fn(a, b), c.want), k.tolerance) << k.name << " " << a << " " << b;
        }
    }
}

TEST(ComplexKernels, ScaledDivisionTakesTheBranchOfTheLargerDivisorPart) {
    // |4| > |3|: r = 0.75, inv = 1/6.25, so the parts are exact quotients.
    const qComplexPair q = complexDivide({1, 2}, {3, 4});
    // The real part is (1 * 0.75 + 2) / 6.25 = 0.44, the imaginary part (2 * 0.75 - 1) / 6.25 =
    // 0.08.
    EXPECT_DOUBLE_EQ(q.real(), 0.44);
    EXPECT_DOUBLE_EQ(q.imag(), 0.08);
    // No square of the divisor is formed: the huge operands do not overflow.
    fpu::clearStatus();
    EXPECT_EQ(complexDivide({1e300, 1e300}, {1e300, 1e300}), qComplexPair(1, 0));
    EXPECT_EQ(complexDivide({-6, 8}, {0, 2}), qComplexPair(4, 3));
    EXPECT_EQ(fpu::takeStatusCode(), 0);
}

TEST(ComplexKernels, DivisionByZeroIsAnInvalidOperationNotADivisionByZero) {
    fpu::clearStatus();
    const qComplexPair q = complexDivide({1, 2}, {0, 0});
    EXPECT_TRUE(std::isnan(q.real()));
    EXPECT_TRUE(std::isnan(q.imag()));
    // Testing the flags does not clear them, so the status code can still be taken afterwards.
    EXPECT_TRUE(std::fetestexcept(FE_INVALID));
    EXPECT_FALSE(std::fetestexcept(FE_DIVBYZERO));
    EXPECT_EQ(fpu::takeStatusCode(), 4);
}

TEST(ComplexKernels, ReciprocalKeepsTheSquaredModulusInExtendedPrecision) {
    // u*u + v*v = 2e400 overflows a double but not the extended sum.
    const qComplexPair r = complexReciprocal({1e200, -1e200});
    EXPECT_DOUBLE_EQ(r.real(), 5e-201);
    EXPECT_DOUBLE_EQ(r.imag(), 5e-201);
    EXPECT_EQ(complexReciprocal({0, 2}), qComplexPair(0, -0.5));
}

TEST(ComplexKernels, ArgumentOfZeroIsZeroAndTheZeroSignPicksTheSideOfTheCut) {
    struct Case {
        double re, im, arg;
    };
    // A plain atan2 would give pi or -pi for the two points with real part -0; here both must give
    // 0.
    const Case cases[] = {
        {-1, -0.0, -kPi}, {-1, 0.0, kPi}, {0, 0, 0}, {-0.0, 0, 0}, {-0.0, -0.0, 0}, {0, 2, kPi / 2}, {3, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(complexArg({c.re, c.im}), c.arg) << c.re << " " << c.im;
    }
    // The logarithm uses the same argument: ln(-0 + 0i) has imaginary part 0.
    fpu::clearStatus();
    const qComplexPair l = complexLog({-0.0, 0.0});
    EXPECT_EQ(l.real(), -INFINITY);
    // Compared by bits, since == would also accept -0.
    EXPECT_TRUE(sameBits(l.imag(), 0.0));
    EXPECT_EQ(fpu::takeStatusCode(), 2);
    EXPECT_EQ(complexLog({-1, -0.0}).imag(), -kPi);
    EXPECT_DOUBLE_EQ(complexLog10({-100, 0}).real(), 2.0);
    EXPECT_DOUBLE_EQ(complexLog10({-100, 0}).imag(), kPi * 0.4342944819032518);
}

TEST(ComplexKernels, PowersOfZero) {
    EXPECT_EQ(complexPowReal({0, 0}, 2), qComplexPair(0, 0));
    // Going through ln 0 = -infinity, the factor 5i would make the angle infinite and the result
    // NaN.
    EXPECT_EQ(complexPowComplex({0, 0}, {1, 5}), qComplexPair(0, 0));
    EXPECT_EQ(complexModulus({3, -4}), 5.0);
}

TEST(ComplexKernels, InverseHyperbolicFunctionsFollowTheirLogarithmForms) {
    // At zero only the signs of the zeros may differ.
    const qComplexPair t = complexAtanh({0, 0});
    EXPECT_EQ(t.real(), 0.0);
    EXPECT_EQ(t.imag(), 0.0);
    const qComplexPair c = complexAcoth({2, 0});
    // acoth(2) = 0.5 * ln((2 + 1) / (2 - 1)).
    EXPECT_DOUBLE_EQ(c.real(), 0.5 * std::log(3.0));
    EXPECT_EQ(c.imag(), 0.0);
    // Left of the imaginary axis acosh is minus the principal value: the
    // system's own cut, not the library's.
    const qComplexPair a = complexAcosh({-2, 1});
    EXPECT_NEAR(a.real(), -1.4693517443681852, 1e-15);
    EXPECT_NEAR(a.imag(), -2.6342363503726487, 1e-15);
}
