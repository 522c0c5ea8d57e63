// The complex array's numerical operations: interpolation and splines on
// both parts, polynomials, sampled integrals and derivatives, the linear
// solve, the half swap and the Fourier transform against numpy.
#include <gtest/gtest.h>

#include <cmath>

#include "core/runtime/heap.h"
#include "values/complex/complex.h"
#include "complexarray_support.h"

using namespace complexarraytest;

namespace {

class qTestMatrix : public qData {
public:
    explicit qTestMatrix(std::vector<qData*> rows) : rows_(std::move(rows)) {}
    qData* getElementAt(std::uint32_t i) const override { return rows_[i]; }

private:
    std::vector<qData*> rows_;
};

double largestError(const std::vector<Z>& got, const std::vector<Z>& want) {
    double scale = 0, worst = 0;
    for (const Z& z : want) scale = std::max(scale, std::abs(z));
    for (std::size_t i = 0; i < got.size(); ++i) worst = std::max(worst, std::abs(got[i] - want[i]));
    return scale > 0 ? worst / scale : worst;
}

}  // namespace

TEST(ComplexArrayNumeric, InterpolationTakesEachPartOnItsOwn) {
    const double xs[] = {0, 1}, ys[] = {0, 10};
    const std::uint32_t d1[] = {1};
    auto a = complexArray({{0.5, 0.25}});
    int err = 0;
    a->interpolateLinearInPlace(ys, xs, 2, d1, &err);
    EXPECT_EQ(err, 0);
    EXPECT_EQ(elements(*a, 1)[0], Z(5, 2.5));

    // A table that is not monotonic stops before anything changes in place;
    // from a source it leaves no points, 0 whatever the result held.
    const double flat[] = {1, 1};
    auto b = complexArray({{0.5, 0.25}});
    b->interpolateLinearInPlace(ys, flat, 2, d1, &err);
    EXPECT_EQ(err, 5);
    EXPECT_EQ(elements(*b, 1)[0], Z(0.5, 0.25));
    auto out = complexArray({{-77, 77}});
    err = 0;
    out->interpolateSplineFrom(ys, flat, 2, b.get(), d1, &err);
    EXPECT_EQ(err, 5);
    EXPECT_EQ(elements(*out, 1)[0], Z(0, 0));

    // The natural spline through y = x^2 samples; a point's parts come out
    // as the spline gives them on the real line, from either form.
    const double sx[] = {0, 1, 2, 3}, sy[] = {0, 1, 4, 9};
    auto p = complexArray({{1.5, 2.5}, {0, 3}});
    const std::uint32_t d2[] = {2};
    err = 0;
    out = complexArray({{-77, 77}, {-77, 77}});
    out->interpolateSplineFrom(sy, sx, 4, p.get(), d2, &err);
    p->interpolateSplineInPlace(sy, sx, 4, d2, &err);
    EXPECT_EQ(err, 0);
    EXPECT_EQ(elements(*out, 2), elements(*p, 2));
    // At the knots the spline passes through the samples.
    EXPECT_DOUBLE_EQ(p->imagData()[1], 9.0);
    EXPECT_DOUBLE_EQ(p->realData()[1], 0.0);
    // The natural spline through (0,0), (1,1), (2,4), (3,9) (from scipy's
    // CubicSpline with natural ends): S(1.5) = 2.2, S(2.5) = 6.35.
    EXPECT_NEAR(p->realData()[0], 2.2, 1e-14);
    EXPECT_NEAR(p->imagData()[0], 6.35, 1e-14);
}

TEST(ComplexArrayNumeric, PolynomialsWithComplexOrRealCoefficients) {
    const std::uint32_t d2[] = {2}, k3[] = {3};
    auto onePlusZSquared = complexArray({{1, 0}, {0, 0}, {1, 0}});
    auto points = complexArray({{0, 1}, {1, 1}});
    points->polyvalInPlace(onePlusZSquared.get(), k3, d2);
    EXPECT_EQ(elements(*points, 2), (std::vector<Z>{{0, 0}, {1, 2}}));

    // Real coefficients (2 - 3z + z^2) at a real source: the roots 1 and 2.
    auto coeffs = realArray({2, -3, 1});
    auto roots = realArray({1, 2});
    auto out = complexArray({{-77, 77}, {-77, 77}});
    out->polyvalFrom(coeffs.get(), k3, roots.get(), d2);
    EXPECT_EQ(elements(*out, 2), (std::vector<Z>{{0, 0}, {0, 0}}));

    // No count: the coefficient value itself.
    qComplex c(2, -1);
    out->polyvalFrom(&c, nullptr, roots.get(), d2);
    EXPECT_EQ(elements(*out, 2), (std::vector<Z>{{2, -1}, {2, -1}}));
}

TEST(ComplexArrayNumeric, SampledIntegralsAndDerivativesOfBothParts) {
    // Samples of (1 + 2i) x on a grid: the spline is exact for a line.
    auto grid = realArray({0, 1, 2, 4});
    auto samples = complexArray({{0, 0}, {1, 2}, {2, 4}, {4, 8}});
    const std::uint32_t d4[] = {4};
    int err = 0;
    auto integral = complexArray(std::vector<Z>(4, Z(-77, 77)));
    integral->integrateSamplesFrom(samples.get(), grid.get(), d4, &err);
    auto derivative = complexArray(std::vector<Z>(4, Z(-77, 77)));
    derivative->differentiateSamplesFrom(samples.get(), grid.get(), d4, &err);
    samples->integrateSamplesInPlace(grid.get(), d4, &err);
    EXPECT_EQ(err, 0);
    const std::vector<Z> wantIntegral{{0, 0}, {0.5, 1}, {2, 4}, {8, 16}};
    EXPECT_LE(largestError(elements(*samples, 4), wantIntegral), 1e-15);
    EXPECT_LE(largestError(elements(*integral, 4), wantIntegral), 1e-15);
    EXPECT_LE(largestError(elements(*derivative, 4), std::vector<Z>(4, Z(1, 2))), 1e-15);

    // A grid that doubles back stops the run with 5 before the imaginary parts.
    auto bad = realArray({0, 1, 1, 2});
    auto s = complexArray({{1, 5}, {1, 5}, {1, 5}, {1, 5}});
    err = 0;
    s->differentiateSamplesInPlace(bad.get(), d4, &err);
    EXPECT_EQ(err, 5);
    EXPECT_EQ(s->imagData()[3], 5.0);
}

TEST(ComplexArrayNumeric, SolvesRealAndComplexSystems) {
    const std::uint32_t d2[] = {2};
    auto r0 = realArray({2, 0});
    auto r1 = realArray({0, 4});
    qTestMatrix real({r0.get(), r1.get()});
    auto rhs = complexArray({{2, 2}, {4, -4}});
    auto x = complexArray({{-77, 77}, {-77, 77}});
    int err = 0;
    x->solveLinearFrom(&real, rhs.get(), d2, &err);
    EXPECT_EQ(err, 0);
    EXPECT_EQ(elements(*x, 2), (std::vector<Z>{{1, 1}, {1, -1}}));

    // [[1, i], [i, 2]] x = b with x = (1 - i, 2 + i): b = (1 - i + 2i - 1, i + 1 + 4 + 2i).
    auto c0 = complexArray({{1, 0}, {0, 1}});
    auto c1 = complexArray({{0, 1}, {2, 0}});
    qTestMatrix complexMatrix({c0.get(), c1.get()});
    auto b = complexArray({{0, 1}, {5, 3}});
    x->solveLinearFrom(&complexMatrix, b.get(), d2, &err);
    EXPECT_EQ(err, 0);
    EXPECT_LE(largestError(elements(*x, 2), {{1, -1}, {2, 1}}), 1e-15);

    // Singular, and a row table that cannot be had.
    auto s0 = realArray({1, 2});
    auto s1 = realArray({2, 4});
    qTestMatrix singular({s0.get(), s1.get()});
    x->solveLinearFrom(&singular, rhs.get(), d2, &err);
    EXPECT_EQ(err, 24);
    err = 0;
    {
        heap::FailureGuard guard(0);
        x->solveLinearFrom(&real, rhs.get(), d2, &err);
    }
    EXPECT_EQ(err, 36);
}

TEST(ComplexArrayNumeric, HalfSwapsCentreASpectrum) {
    struct Case {
        std::vector<double> in, want;
    };
    const Case cases[] = {
        {{1, 2, 3, 4, 5}, {4, 5, 3, 1, 2}},
        {{1, 2, 3, 4}, {3, 4, 1, 2}},
        {{1}, {1}},
    };
    for (const Case& c : cases) {
        std::vector<Z> in, want;
        for (double x : c.in) in.emplace_back(x, -x);
        for (double x : c.want) want.emplace_back(x, -x);
        const std::uint32_t dims[] = {static_cast<std::uint32_t>(in.size())};
        auto a = complexArray(in);
        auto out = complexArray(std::vector<Z>(in.size(), Z(-77, 77)));
        out->swapHalvesFrom(a.get(), dims);
        EXPECT_EQ(elements(*out, dims[0]), want);
        a->swapHalvesAlongInPlace(1, 1, dims);
        EXPECT_EQ(elements(*a, dims[0]), want);
        // Without a scratch block the pairs change places one by one.
        auto b = complexArray(in);
        {
            heap::FailureGuard guard(0);
            b->swapHalvesInPlace(dims);
        }
        EXPECT_EQ(elements(*b, dims[0]), want);
    }
}

TEST(ComplexArrayNumeric, FourierTransformsMatchNumpyAndRoundTrip) {
    for (const char* name : {"v1", "v2", "v8", "v64"}) {
        SCOPED_TRACE(name);
        const std::vector<Z> in = referenceVector(std::string(name) + ".in");
        const std::vector<Z> minus = referenceVector(std::string(name) + ".minus");
        const std::vector<Z> plus = referenceVector(std::string(name) + ".plus");
        ASSERT_FALSE(in.empty());
        const std::uint32_t n = static_cast<std::uint32_t>(in.size());
        const std::uint32_t dims[] = {n};
        int err = 0;

        auto a = complexArray(in);
        a->fftInPlace(1, dims, -1, &err);
        EXPECT_LE(largestError(elements(*a, n), minus), 1e-14);
        // Back with the other direction: n times the data, no scaling.
        a->fftInPlace(1, dims, 1, &err);
        std::vector<Z> scaled;
        for (const Z& z : in) scaled.push_back(z * static_cast<double>(n));
        EXPECT_LE(largestError(elements(*a, n), scaled), 1e-14);

        // Along the one dimension a vector has: the same transform.
        auto b = complexArray(in);
        b->fftAlongInPlace(1, 1, dims, 1, &err);
        EXPECT_LE(largestError(elements(*b, n), plus), 1e-14);
        EXPECT_EQ(err, 0);
    }
    // A length that is not a power of two is refused, the data untouched.
    auto c = complexArray({{1, 0}, {2, 0}, {3, 0}});
    const std::uint32_t three[] = {3};
    int err = 0;
    c->fftInPlace(1, three, -1, &err);
    EXPECT_EQ(err, 17);
    EXPECT_EQ(elements(*c, 3), (std::vector<Z>{{1, 0}, {2, 0}, {3, 0}}));
}
