/*
 * Checks the least-squares fits (a straight line, a general basis, a Chebyshev series) and the
 * conversion from Chebyshev to power coefficients. Small cases worked out by hand sit beside
 * larger ones compared with tables loaded from fit.txt. In the table tests, points from the "data"
 * set go through a fit, and expectClose holds the coefficients against the expected ones while a
 * WorstError collects the errors. The error code comes back through a pointer: 0 for success, 24
 * for a singular problem, 36 for a failed allocation.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "core/runtime/heap.h"
#include "tests/values/numlib/reference_tables.h"
#include "values/numlib/fit.h"

namespace {

using Vec = std::vector<double>;
using reftables::WorstError;

const std::map<std::string, reftables::Table>& reference() {
    // Loaded on the first call and then shared by the tests, so the table must be treated as
    // read-only.
    static const auto sets = reftables::load("fit.txt");
    return sets;
}

std::uint32_t size(const Vec& v) { return static_cast<std::uint32_t>(v.size()); }

// A design matrix as row pointers over one vector.
struct Design {
    // The row pointers lead into this object's own cells, so a copy would still point at the
    // original's block. Build a new Design instead of copying one.
    std::uint32_t cols;
    Vec cells;
    std::vector<double*> rows;
    Design(const Vec& xs, std::uint32_t n) : cols(n), cells(xs.size() * n), rows(xs.size()) {
        for (std::size_t i = 0; i < xs.size(); ++i) {
            // Row i starts at cell i * n: with n = 4, row 2 begins at cell 8. The pointers stay
            // good because cells already has its final size.
            rows[i] = cells.data() + i * n;
            const double x = xs[i];
            // There are four functions, so n may be at most 4. At x = 0 the row is 1, 0, 1, 0.
            const double basis[] = {1, std::sin(x), std::exp(-x / 2), x * x};
            for (std::uint32_t k = 0; k < n; ++k) rows[i][k] = basis[k];
        }
    }
};

void expectClose(const Vec& got, const Vec& want, double tolerance, WorstError& worst,
                 const char* what) {
    // An ASSERT here leaves only this helper, which keeps the loop from reading past the shorter
    // vector; the calling test goes on.
    ASSERT_EQ(got.size(), want.size()) << what;
    for (std::size_t k = 0; k < got.size(); ++k) {
        const double e = reftables::relativeError(got[k], want[k]);
        worst.add(e);
        // A NaN error fails as well, since no comparison with NaN is true.
        EXPECT_LT(e, tolerance) << what << " coefficient " << k;
    }
}

// ---------------------------------------------------------------------------

TEST(FitStraightLine, ExactLineAndEqualSigmas) {
    // The points lie on y = 2 + 3x, for instance 2 + 3 * 7 = 23, and the intercept comes first in
    // the result. Equal sigmas scale all the residuals alike, so they must not move the line.
    const Vec xs{-1, 0, 0.5, 2, 7}, ys{-1, 2, 3.5, 8, 23}, sigmas(5, 0.3);
    double plain[2], weighted[2];
    fitStraightLine(xs.data(), ys.data(), nullptr, 5, plain);
    EXPECT_DOUBLE_EQ(plain[0], 2);
    EXPECT_DOUBLE_EQ(plain[1], 3);
    fitStraightLine(xs.data(), ys.data(), sigmas.data(), 5, weighted);
    EXPECT_DOUBLE_EQ(weighted[0], plain[0]);
    EXPECT_DOUBLE_EQ(weighted[1], plain[1]);
}

TEST(FitStraightLine, MatchesReferenceWithAndWithoutWeights) {
    const auto& data = reference().at("data");
    const auto& want = reference().at("line");
    WorstError worst("straight line");
    Vec result(2);
    fitStraightLine(data["x"].data(), data["yline"].data(), nullptr, size(data["x"]),
                    result.data());
    expectClose(result, want["plain"], 1e-13, worst, "plain");
    fitStraightLine(data["x"].data(), data["yline"].data(), data["sigma"].data(),
                    size(data["x"]), result.data());
    expectClose(result, want["weighted"], 1e-13, worst, "weighted");
}

TEST(FitBasis, MatchesReferenceWithAndWithoutWeights) {
    const auto& data = reference().at("data");
    const auto& want = reference().at("basis");
    WorstError worst("basis fit");
    for (bool weighted : {false, true}) {
        // Built again for each round, so the second fit can't see cells the first may have
        // changed.
        Design design(data["x"], 4);
        Vec coefficients(4);
        int err = 0;
        fitBasis(design.rows.data(), 4, data["ycurve"].data(),
                 weighted ? data["sigma"].data() : nullptr, size(data["x"]), coefficients.data(),
                 &err);
        EXPECT_EQ(err, 0);
        expectClose(coefficients, want[weighted ? "weighted" : "plain"], 1e-12, worst,
                    weighted ? "weighted" : "plain");
    }
}

TEST(FitBasis, DependentColumnsGiveSingularWithAMinimumNormSolution) {
    // y = 1 + 2x with the x column given twice: the minimum-norm split
    // is 1 + x + x.
    const Vec xs{0, 1, 2, 3}, ys{1, 3, 5, 7};
    Vec cells;
    for (double x : xs) cells.insert(cells.end(), {1.0, x, x});
    // Taken only after the last insert, since a growing vector moves its cells and would leave
    // earlier pointers dangling.
    std::vector<double*> rows{&cells[0], &cells[3], &cells[6], &cells[9]};
    Vec coefficients(3);
    int err = 0;
    fitBasis(rows.data(), 3, ys.data(), nullptr, 4, coefficients.data(), &err);
    // Code 24 still comes with usable coefficients, unlike 36, which leaves them unwritten. Any
    // split of the slope 2 over the twin columns fits the points; 1 and 1 has the smallest norm.
    EXPECT_EQ(err, 24);
    EXPECT_NEAR(coefficients[0], 1, 1e-12);
    EXPECT_NEAR(coefficients[1], 1, 1e-12);
    EXPECT_NEAR(coefficients[2], 1, 1e-12);
}

TEST(FitChebyshev, SquareOnZeroToFourInBothForms) {
    const Vec xs{0, 0.5, 1, 2, 2.5, 3, 4};
    Vec ys;
    for (double x : xs) ys.push_back(x * x);
    Vec cheb(3), power(3);
    int err = 0;
    fitChebyshev(false, xs.data(), ys.data(), nullptr, size(xs), cheb.data(), 3, &err);
    fitChebyshev(true, xs.data(), ys.data(), nullptr, size(xs), power.data(), 3, &err);
    EXPECT_EQ(err, 0);
    // The range 0 to 4 maps to t = (x - 2) / 2, so x * x = 4 + 8t + 4t^2. With t^2 = (1 + T2) / 2
    // that is 6 + 8 T1 + 2 T2, the constant term being stored whole, not halved.
    const double wantCheb[] = {6, 8, 2}, wantPower[] = {0, 0, 1};
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(cheb[k], wantCheb[k], 1e-13) << k;
        EXPECT_NEAR(power[k], wantPower[k], 1e-13) << k;
    }
}

TEST(FitChebyshev, MatchesReferenceForSeveralDegrees) {
    const auto& data = reference().at("data");
    WorstError worstCheb("Chebyshev fit");
    WorstError worstPower("Chebyshev fit in powers");
    for (std::uint32_t terms : {1u, 2u, 4u, 6u}) {
        const auto& want = reference().at("cheb" + std::to_string(terms));
        for (bool weighted : {false, true}) {
            const double* sigmas = weighted ? data["sigma"].data() : nullptr;
            for (bool toPower : {false, true}) {
                Vec coefficients(terms);
                int err = 0;
                fitChebyshev(toPower, data["x"].data(), data["ycurve"].data(), sigmas,
                             size(data["x"]), coefficients.data(), terms, &err);
                EXPECT_EQ(err, 0);
                // The four keys are "plain", "weighted", "power" and "powerweighted"; the
                // unweighted power form has no "plain" in its key.
                const std::string key = std::string(toPower ? "power" : "") +
                                        (weighted ? "weighted" : (toPower ? "" : "plain"));
                expectClose(coefficients, want[key], 1e-11, toPower ? worstPower : worstCheb,
                            key.c_str());
            }
        }
    }
}

TEST(FitChebyshev, AllPointsAtOneAbscissaAreSingularNotNaN) {
    const Vec xs{2, 2, 2}, ys{1, 2, 3};
    Vec one(1), two(2);
    int err = 0;
    fitChebyshev(true, xs.data(), ys.data(), nullptr, 3, one.data(), 1, &err);
    EXPECT_EQ(err, 0);
    // One term is just the mean, (1 + 2 + 3) / 3 = 2, which needs no spread in x.
    EXPECT_NEAR(one[0], 2, 1e-14);
    fitChebyshev(false, xs.data(), ys.data(), nullptr, 3, two.data(), 2, &err);
    // Two terms can't be told apart at a single x. The constant keeps the mean and the other
    // coefficient must be exactly 0, although the range to map has no width.
    EXPECT_EQ(err, 24);
    EXPECT_NEAR(two[0], 2, 1e-14);
    EXPECT_EQ(two[1], 0);
}

TEST(ChebyshevToPower, ConvertsThroughTheMapping) {
    const auto& r = reference().at("convert");
    Vec c = r["cheb"];
    int err = 0;
    // Converts in place; the last two arguments are the scale and the midpoint of the mapping, in
    // that order.
    chebyshevToPower(c.data(), size(c), &err, r["map"][0], r["map"][1]);
    EXPECT_EQ(err, 0);
    WorstError worst("Chebyshev to power");
    expectClose(c, r["power"], 1e-14, worst, "convert");

    // One or two terms: only the mapping acts (t = (x - mid) * scale).
    Vec single{4.5};
    chebyshevToPower(single.data(), 1, &err, 3, 7);
    EXPECT_EQ(single[0], 4.5);
    Vec pair{1, 2};
    chebyshevToPower(pair.data(), 2, &err, 0.5, 4);  // 1 + 2 (x - 4) / 2 = -3 + x
    EXPECT_EQ(pair, (Vec{-3, 1}));
    EXPECT_EQ(err, 0);
}

TEST(Fits, AllocationFailuresGive36AndWriteNothing) {
    const auto& data = reference().at("data");
    for (bool weighted : {false, true}) {
        for (bool toPower : {false, true}) {
            int err = 0;
            // The failure point moves on with n until a run gets through with code 0. If none does
            // within 50 rounds, err is still nonzero and the check after the loop fails.
            for (std::uint64_t n = 0; n < 50; ++n) {
                // The -7 marks the output, so that any write before the failure shows.
                Vec coefficients(4, -7.0);
                err = 0;
                {
                    // The guard ends with this block, before the checks below build vectors of
                    // their own.
                    heap::FailureGuard guard(n);
                    fitChebyshev(toPower, data["x"].data(), data["ycurve"].data(),
                                 weighted ? data["sigma"].data() : nullptr, size(data["x"]),
                                 coefficients.data(), 4, &err);
                }
                if (err == 0) break;
                EXPECT_EQ(err, 36) << n;
                EXPECT_EQ(coefficients, Vec(4, -7.0)) << n;
            }
            EXPECT_EQ(err, 0);
        }
        int err = 0;
        for (std::uint64_t n = 0; n < 50; ++n) {
            Design design(data["x"], 4);
            const Vec before = design.cells;
            Vec coefficients(4, -7.0);
            err = 0;
            {
                heap::FailureGuard guard(n);
                fitBasis(design.rows.data(), 4, data["ycurve"].data(),
                         weighted ? data["sigma"].data() : nullptr, size(data["x"]),
                         coefficients.data(), &err);
            }
            if (err == 0) break;
            EXPECT_EQ(err, 36) << n;
            EXPECT_EQ(coefficients, Vec(4, -7.0)) << n;
        }
        EXPECT_EQ(err, 0);
    }
    // Three terms, because this length needs working memory. The input is also the output here, so
    // a failure must leave 1, 2, 3 as they were.
    Vec c{1, 2, 3};
    int err = 0;
    heap::FailureGuard guard(0);
    chebyshevToPower(c.data(), 3, &err, 2, 1);
    EXPECT_EQ(err, 36);
    EXPECT_EQ(c, (Vec{1, 2, 3}));
}

}  // namespace
