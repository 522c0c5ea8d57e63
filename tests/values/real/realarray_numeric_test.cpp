// The real array's numerical operations: interpolation, fits, integrals and
// derivatives of samples against scipy/numpy reference values
// (tools/numref/realarray.py), and the walks over program functions and
// linear systems against closed forms.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "core/runtime/heap.h"
#include "realarray_fixtures.h"
#include "tests/values/support/table_evaluator.h"
#include "values/real/qreal.h"

namespace {

using arrays::reals;
using arrays::values;
using Case = std::map<std::string, std::vector<double>>;

// The committed reference: "set NAME" starts a case, each other line is a
// key and its numbers.
std::map<std::string, Case> reference() {
    std::map<std::string, Case> sets;
    std::ifstream in(std::string(PELMOR_TEST_DATA) + "/realarray.txt");
    // EXPECT is used because ASSERT cannot return from a function that has a result. If the file
    // does not open, the loop reads nothing and an empty map comes back.
    EXPECT_TRUE(in.good());
    std::string text, current;
    while (std::getline(in, text)) {
        std::istringstream words(text);
        std::string key, word;
        words >> key;
        if (key == "set") {
            words >> current;
            continue;
        }
        // A case comes into being with its first key, and a key that occurs twice in a case
        // gathers the numbers of both lines. The numbers are read as words and converted with
        // strtod because it accepts "nan", which marks points without a reference value.
        std::vector<double>& v = sets[current][key];
        while (words >> word) v.push_back(std::strtod(word.c_str(), nullptr));
    }
    return sets;
}

void expectClose(const std::vector<double>& got, const std::vector<double>& expected, double tol, const char* what) {
    // ASSERT leaves this helper alone, not the calling test. It protects the loop, which uses the
    // index of got for expected too.
    ASSERT_EQ(got.size(), expected.size()) << what;
    for (std::size_t i = 0; i < got.size(); ++i) {
        if (std::isnan(expected[i])) continue;  // outside the reference's range
        // The allowance grows with the expected value: it is tol for 0 and 100 * tol for 99.
        EXPECT_NEAR(got[i], expected[i], tol * (1 + std::fabs(expected[i]))) << what << " at " << i;
    }
}

// --- interpolation and sampled data ---------------------------------------------------------------

TEST(RealArrayNumeric, InterpolationAndSplineQuantitiesMatchTheReference) {
    // Both directions are run because the routines accept any monotonic table, whether the
    // abscissas rise or fall.
    for (const char* name : {"increasing", "decreasing"}) {
        Case c = reference()[name];
        // The references into c remain valid while later lookups add keys, since inserting into a
        // std::map does not move its other elements.
        const std::vector<double>& xs = c["x"];
        const std::vector<double>& ys = c["y"];
        const std::uint32_t count = xs.size(), n = c["points"].size();
        // A separate copy of the points is kept for the spline's From form, because the linear
        // call replaces its own points with the interpolated values.
        auto points = reals(c["points"]);
        int err = 0;

        auto linear = reals(c["points"]);
        linear->interpolateLinearInPlace(ys.data(), xs.data(), count, &n, &err);
        expectClose(values(*linear, n), c["linear"], 1e-15, name);
        auto spline = reals(std::vector<double>(n, 9));
        spline->interpolateSplineFrom(ys.data(), xs.data(), count, points.get(), &n, &err);
        expectClose(values(*spline, n), c["spline"], 1e-14, name);

        // The ordinates are replaced by the running integral, one value for each sample, so the
        // derivative further down starts from a new copy of ys.
        auto samples = reals(ys);
        auto abscissas = reals(xs);
        samples->integrateSamplesInPlace(abscissas.get(), &count, &err);
        expectClose(values(*samples, count), c["running"], 1e-14, name);
        auto slopes = reals(std::vector<double>(count, 9));
        slopes->differentiateSamplesFrom(reals(ys).get(), abscissas.get(), &count, &err);
        expectClose(values(*slopes, count), c["derivative"], 1e-13, name);
        EXPECT_EQ(err, 0) << name;
    }
}

TEST(RealArrayNumeric, LinearInterpolationKnownCaseAndNonMonotonicTable) {
    const double ys[] = {0, 10, 40};
    const double xs[] = {0, 1, 2}, unordered[] = {0, 2, 1};
    const std::uint32_t n = 2;
    auto a = reals({0.5, 1.5});
    int err = 0;
    // At 0.5 the value is half of 10, which is 5. At 1.5 it is 10 + 0.5 * 30 = 25.
    a->interpolateLinearInPlace(ys, xs, 3, &n, &err);
    EXPECT_EQ(values(*a, 2), (std::vector<double>{5, 25}));
    auto b = reals({0.5, 1.5});
    // The abscissas 0, 2, 1 turn back, so the call must report 5 and leave the points in the
    // array.
    b->interpolateLinearInPlace(ys, unordered, 3, &n, &err);
    EXPECT_EQ(err, 5);
    EXPECT_EQ(values(*b, 2), (std::vector<double>{0.5, 1.5}));
    // The code is cleared so that the 5 expected next can come from nothing but the spline call.
    err = 0;
    b->interpolateSplineInPlace(ys, unordered, 3, &n, &err);
    EXPECT_EQ(err, 5);
}

TEST(RealArrayNumeric, WorkTablesThatCannotBeMadeLeaveTheArrayAlone) {
    const double ys[] = {0, 10, 40}, xs[] = {0, 1, 2};
    const std::uint32_t n = 2;
    auto samplesAt = reals({0, 1});
    // Each round takes one operation that needs a work table and gives it a new array, so one
    // failure cannot affect the next check.
    for (int op = 0; op < 3; ++op) {
        auto a = reals({0.5, 1.5});
        int err = 0;
        {
            // The operands exist before the guard, so the allocation that fails belongs to the
            // operation under test. The guard ends with the block, ahead of the checks.
            heap::FailureGuard guard(0);
            if (op == 0) a->interpolateLinearInPlace(ys, xs, 3, &n, &err);
            if (op == 1) a->interpolateSplineInPlace(ys, xs, 3, &n, &err);
            if (op == 2) a->integrateSamplesInPlace(samplesAt.get(), &n, &err);
        }
        EXPECT_EQ(err, 36) << op;
        EXPECT_EQ(values(*a, 2), (std::vector<double>{0.5, 1.5})) << op;
    }
}

TEST(RealArrayNumeric, PreparedTablesEvaluateAsTheOneStepForms) {
    const double ys[] = {1, 3, 2, 5}, xs[] = {0, 1, 2, 4};
    // There is one slope for each interval, hence three for four samples. The last interval is 2
    // wide, so its slope is (5 - 2) / 2 = 1.5.
    const double slopes[] = {2, -1, 1.5};
    const std::uint32_t n = 3;
    auto a = reals({0.5, 3, -1});
    a->interpolateLinearWithSlopesInPlace(ys, xs, 4, slopes, &n);
    // At 0.5 the value is 1 + 0.5 * 2 = 2 and at 3 it is 2 + 1 * 1.5 = 3.5. The point -1 lies
    // before the table and continues the first interval: 1 - 1 * 2 = -1.
    EXPECT_EQ(values(*a, 3), (std::vector<double>{2, 3.5, -1}));
    // A straight line through the samples is its own natural spline.
    const double line[] = {1, 3, 5, 9}, b[] = {2, 2, 2}, c[] = {0, 0, 0}, d[] = {0, 0, 0};
    // The samples lie on 1 + 2x, so b holds the slope 2 and the tables c and d are zero. The point
    // 5 is past the last abscissa and is extrapolated from it: 9 + 2 * 1 = 11.
    auto r = reals({9, 9, 9});
    r->interpolateSplineWithTablesFrom(line, xs, 4, b, c, d, reals({0.25, 3, 5}).get(), &n);
    EXPECT_EQ(values(*r, 3), (std::vector<double>{1.5, 7, 11}));
}

// --- fits ---------------------------------------------------------------------------------------------

TEST(RealArrayNumeric, FitsMatchWeightedLeastSquares) {
    Case c = reference()["fit"];
    const std::uint32_t n = c["x"].size();
    auto xs = reals(c["x"]);
    auto ys = reals(c["y"]);
    auto sig = reals(c["sigma"]);
    auto line = reals({9, 9});
    line->fitLine(xs.get(), ys.get(), sig.get(), &n);
    expectClose(values(*line, 2), c["line_weighted"], 1e-13, "weighted line");
    // A null sigma gives the unweighted fit. The same result array is reused, so both of its
    // coefficients must be written anew.
    line->fitLine(xs.get(), ys.get(), nullptr, &n);
    expectClose(values(*line, 2), c["line"], 1e-13, "line");

    int err = 0;
    auto power = reals({9, 9, 9});
    // The first argument selects the basis, 1 for powers and 0 for Chebyshev polynomials. The
    // second is the number of coefficients, so 3 means degree 2.
    power->fitPolynomial(1, 3, xs.get(), ys.get(), sig.get(), &n, &err);
    expectClose(values(*power, 3), c["power3"], 1e-12, "power basis");
    auto cheb = reals({9, 9, 9});
    cheb->fitPolynomial(0, 3, xs.get(), ys.get(), sig.get(), &n, &err);
    expectClose(values(*cheb, 3), c["cheb3"], 1e-12, "Chebyshev basis");

    // Basis columns 1, x, sin x, one row per point.
    arrays::qTestMatrix basis{};
    for (double x : c["x"]) basis.rows_.push_back(reals({1.0, x, std::sin(x)}));
    // The dimensions are rows first, one for each point, and then columns, one for each
    // coefficient.
    const std::uint32_t dims[] = {n, 3};
    auto coef = reals({9, 9, 9});
    coef->fitLinearCombination(&basis, ys.get(), sig.get(), dims, &err);
    expectClose(values(*coef, 3), c["basis_sin"], 1e-12, "basis");
    EXPECT_EQ(err, 0);

    int failed = 0;
    // The guard stays active to the end of the test, so it comes last, after the matrix, the
    // operands and the result exist.
    heap::FailureGuard guard(0);
    coef->fitLinearCombination(&basis, ys.get(), sig.get(), dims, &failed);
    EXPECT_EQ(failed, 36);
}

// --- linear systems -----------------------------------------------------------------------------------------

void fillRows(arrays::qTestMatrix& m, const std::vector<double>& flat, std::uint32_t cols) {
    // The flat numbers are cut into rows, so 15 values with 3 columns make 5 rows. The size must
    // be a multiple of cols, or the last slice would run past the end of the vector.
    for (std::size_t i = 0; i < flat.size(); i += cols)
        m.rows_.push_back(reals(std::vector<double>(flat.begin() + i, flat.begin() + i + cols)));
}

TEST(RealArrayNumeric, LinearAndLeastSquaresSystems) {
    auto sets = reference();
    {
        Case c = sets["solve"];
        arrays::qTestMatrix a{};
        fillRows(a, c["a"], 4);
        // A square system needs a single count, which serves the rows, the columns and the
        // right-hand side.
        const std::uint32_t n = 4;
        auto x = reals({9, 9, 9, 9});
        int err = 0;
        x->solveLinearFrom(&a, reals(c["b"]).get(), &n, &err);
        EXPECT_EQ(err, 0);
        expectClose(values(*x, 4), c["x"], 1e-14, "solve");
    }
    {
        Case c = sets["lstsq"];
        arrays::qTestMatrix a{};
        fillRows(a, c["a"], 3);
        // Five equations in three unknowns: b has five elements but the result has three.
        const std::uint32_t dims[] = {5, 3};
        auto x = reals({9, 9, 9});
        int err = 0;
        x->solveLeastSquaresFrom(&a, reals(c["b"]).get(), dims, &err);
        EXPECT_EQ(err, 0);
        expectClose(values(*x, 3), c["x"], 1e-13, "least squares");
    }
}

TEST(RealArrayNumeric, SolveLeavesTheMatrixAndReportsASingularOne) {
    arrays::qTestMatrix a{{2, 0}, {0, 4}};
    const std::uint32_t n = 2;
    auto x = reals({9, 9});
    int err = 0;
    x->solveLinearFrom(&a, reals({2, 8}).get(), &n, &err);
    EXPECT_EQ(values(*x, 2), (std::vector<double>{1, 2}));
    // The rows are compared after the solve because elimination changes the matrix it works on;
    // the caller's own rows must come through unchanged.
    EXPECT_EQ(values(*a.rows_[0], 2), (std::vector<double>{2, 0}));
    EXPECT_EQ(values(*a.rows_[1], 2), (std::vector<double>{0, 4}));
    // The second row is twice the first, so the determinant 1 * 4 - 2 * 2 is 0 and the system has
    // no unique solution.
    arrays::qTestMatrix singular{{1, 2}, {2, 4}};
    x->solveLinearFrom(&singular, reals({1, 1}).get(), &n, &err);
    EXPECT_EQ(err, 24);
}

// --- program functions ----------------------------------------------------------------------------------------

TEST(RealArrayNumeric, RootsAreAllTriedAndNonConvergenceReportedOnce) {
    // cos x = x at 0.739085133215160641655 (the Dottie number).
    qTableEvaluator f([](double x) { return std::cos(x) - x; });
    const std::uint32_t n = 2;
    // The elements are the starting points of the search and are replaced by the roots found. Both
    // starts must reach the same root.
    auto a = reals({0, 1});
    int err = 0;
    a->findRootInPlace(&f, &n, 1e-12, &err);
    EXPECT_EQ(err, 0);
    EXPECT_NEAR(a->data()[0], 0.7390851332151607, 1e-11);
    EXPECT_NEAR(a->data()[1], 0.7390851332151607, 1e-11);

    // From -5 the search widens to the left, where 1 + e^x never changes
    // sign; from 1 it finds the root 0.5.
    qTableEvaluator g([](double x) { return x > 0 ? x - 0.5 : 1 + std::exp(x); });
    auto b = reals({-5, 1});
    b->findRootInPlace(&g, &n, 1e-12, &err);
    // The code 3 comes from the first element and is still there after the second has found its
    // root, so a search that does not converge neither ends the walk nor is hidden by a later
    // success.
    EXPECT_EQ(err, 3);
    EXPECT_NEAR(b->data()[1], 0.5, 1e-11);
}

TEST(RealArrayNumeric, AFunctionErrorEndsTheRootWalk) {
    qTableEvaluator f([](double x) { return x - 2; });
    // Calls are counted from 0, so the very first evaluation fails with 32. Unlike a search that
    // does not converge, an error from the function ends the walk.
    f.failAtCall(0, 32);
    const std::uint32_t n = 2;
    auto a = reals({1, 1});
    int err = 0;
    a->findRootInPlace(&f, &n, 1e-10, &err);
    EXPECT_EQ(err, 32);
    EXPECT_EQ(a->data()[1], 1);  // not reached
}

TEST(RealArrayNumeric, IntegralsOfAProgramFunction) {
    qTableEvaluator one([](double) { return 1.0; });
    const std::uint32_t n = 3;
    // Each element becomes the integral from the first grid point up to it. For the constant 1 on
    // a grid that starts at 0, that is the grid itself.
    auto grid = reals({0, 1, 3});
    int err = 0;
    grid->integrateFunctionCumulativeInPlace(&one, &n, 1e-10, &err);
    EXPECT_EQ(values(*grid, 3), (std::vector<double>{0, 1, 3}));

    qTableEvaluator exp([](double x) { return std::exp(x); });
    // The limits are taken in pairs, 0 to 1 and 1 to 2, so the results are e - 1 and e^2 - e.
    auto from = reals({0, 1});
    auto limits = reals({1, 2});
    auto r = reals({9, 9});
    const std::uint32_t two = 2;
    r->integrateFunctionFrom(&exp, from.get(), limits.get(), &two, 1e-12, &err);
    EXPECT_EQ(err, 0);
    EXPECT_NEAR(r->data()[0], std::numbers::e - 1, 1e-10);
    EXPECT_NEAR(r->data()[1], std::exp(2.0) - std::numbers::e, 1e-10);
}

TEST(RealArrayNumeric, AnIntegralThatFailsStopsTheWalk) {
    // A step off the halving grid: the estimates settle only linearly, far
    // too slowly for the tolerance.
    qTableEvaluator odd([](double x) { return x < 0.3 ? 0.0 : 1.0; });
    const std::uint32_t n = 3;
    // The elements are lower limits and the scalar 1 is the common upper limit. The integrand is 1
    // from 0.3 onwards, so the exact integral is 0.7 from -1 and from 0 alike.
    auto a = reals({-1, 0, 0});
    qReal limit(1);
    int err = 0;
    a->integrateFunctionInPlace(&odd, &limit, &n, 1e-12, &err);
    EXPECT_EQ(err, 3);
    EXPECT_NEAR(a->data()[0], 0.7, 1e-4);  // the routine's last estimate
    // A finished integral would have left 0.7 here. The 0 shows that the walk stopped at the first
    // failure, where the root search would have gone on.
    EXPECT_EQ(a->data()[1], 0);
    EXPECT_EQ(a->data()[2], 0);

    qTableEvaluator broken([](double x) { return x; });
    // The second evaluation fails with 26. A complete run would have turned the grid into 0, 0.5,
    // 2, so the unchanged grid shows that no partial result was stored.
    broken.failAtCall(1, 26);
    auto grid = reals({0, 1, 2});
    int code = 0;
    grid->integrateFunctionCumulativeInPlace(&broken, &n, 1e-10, &code);
    EXPECT_EQ(code, 26);
    EXPECT_EQ(values(*grid, 3), (std::vector<double>{0, 1, 2}));  // the grid stays
}

TEST(RealArrayNumeric, DerivativesOfAProgramFunction) {
    qTableEvaluator f([](double x) { return std::sin(x); });
    const std::uint32_t n = 3;
    // The points equal their indices, which lets the check below use std::cos(i) for the
    // derivative of the sine at element i.
    auto a = reals({0, 1, 2});
    int err = 0;
    a->differentiateFunctionInPlace(&f, &n, &err);
    EXPECT_EQ(err, 0);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(a->data()[i], std::cos(i), 1e-9);
}

}  // namespace
