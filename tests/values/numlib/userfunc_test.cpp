/*
 * Checks the root finder, integrator and differentiator that work on a function supplied by the
 * program. Each solver hands batches of points to an evaluator, which overwrites them with
 * function values or reports a code. The evaluator here records every batch, so tests can check
 * not only the result but which points were asked for, in what groups, and when the solver
 * stopped. Codes travel through an int error word: 3 means no convergence, 36 a failed allocation,
 * and a code from the evaluator must come out unchanged.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <numbers>
#include <vector>

#include "core/runtime/heap.h"
#include "tests/values/numlib/reference_tables.h"
#include "values/numlib/userfunc.h"

namespace {

using Fn = std::function<double(double)>;
using reftables::WorstError;

// Stands in for the interpreter: evaluates a C++ function on each batch,
// records the batches, and can fail one chosen call with a code the way a
// failing program function or a user interrupt does.
class TableEvaluator : public qFunctionEvaluator {
public:
    explicit TableEvaluator(Fn f) : f_(std::move(f)) {}

    // Calls are counted from zero, so failAtCall(0, code) fails the very first batch.
    void failAtCall(std::size_t call, int code) {
        failCall_ = call;
        failCode_ = code;
    }

    void evaluate(double* x, std::uint32_t count, int* err) override {
        // The batch is copied before the loop below overwrites the points with their values.
        // Recording it even when the call fails makes calls.size() - 1 the index of the current
        // call, and lets tests count the failing call too.
        calls.emplace_back(x, x + count);
        if (calls.size() - 1 == failCall_) {
            *err = failCode_;
            return;
        }
        for (std::uint32_t i = 0; i < count; ++i) x[i] = f_(x[i]);
    }

    std::uint64_t points() const {
        std::uint64_t n = 0;
        for (const auto& c : calls) n += c.size();
        return n;
    }

    std::vector<std::vector<double>> calls;

private:
    Fn f_;
    // No call index reaches this value, so an evaluator succeeds throughout unless failAtCall is
    // used.
    std::size_t failCall_ = SIZE_MAX;
    int failCode_ = 0;
};

constexpr double kPi = std::numbers::pi;

// ---------------------------------------------------------------------------

TEST(FindRoot, FindsKnownRoots) {
    struct Case {
        const char* name;
        Fn f;
        double x0, tol, want;
    } cases[] = {
        {"x^2 - 2 from 1", [](double x) { return x * x - 2; }, 1, 1e-6, std::sqrt(2.0)},
        {"cos from 1", [](double x) { return std::cos(x); }, 1, 1e-9, kPi / 2},
        {"exp - 10 from 0", [](double x) { return std::exp(x) - 10; }, 0, 1e-8, std::log(10.0)},
        // Even about x0: both sides stay equal, and the first left point
        // brackets the root together with the right end.
        {"x^2 - 4 from 0", [](double x) { return x * x - 4; }, 0, 1e-6, 2},
        // scipy.optimize.brentq on [1, 2] gives 1.5213797068045676.
        {"x^3 - x - 2 from -3", [](double x) { return x * x * x - x - 2; }, -3, 1e-10,
         1.5213797068045676},
        {"tolerance 0 acts as 1e-15", [](double x) { return x * x - 2; }, 1, 0, std::sqrt(2.0)},
    };
    WorstError worst("root (relative to tolerance)");
    for (const Case& k : cases) {
        TableEvaluator ev(k.f);
        int err = 0;
        const long double root = findRoot(ev, k.x0, k.tol, &err);
        EXPECT_EQ(err, 0) << k.name;
        // Mirrors the solver's own lower limit on the tolerance, so the case with tolerance 0 is
        // judged against 1e-15.
        const double tol = k.tol > 1e-15 ? k.tol : 1e-15;
        const double e = std::fabs(static_cast<double>(root) - k.want);
        worst.add(e / tol);
        // The extra term allows about two rounding units of the expected root. For the square root
        // of 2 at tolerance 1e-15 it adds 6.4e-16, without which rounding alone could take up much
        // of the limit.
        EXPECT_LE(e, tol + 4.5e-16 * std::fabs(k.want)) << k.name;
        for (const auto& c : ev.calls) EXPECT_LE(c.size(), 2u) << k.name;
    }
}

TEST(FindRoot, WidensOnTheSideOfTheSmallerValue) {
    TableEvaluator ev([](double x) { return x * x - 2; });
    int err = 0;
    findRoot(ev, 1, 1e-6, &err);
    // The first batch is the start minus and plus the tolerance. Here f is about -1.000002 on the
    // left and -0.999998 on the right, so the search widens to the right, towards 1.414.
    ASSERT_EQ(ev.calls[0], (std::vector<double>{1 - 1e-6, 1 + 1e-6}));
    // Every later point lies to the right of the start: f is smaller in
    // size there.
    for (std::size_t i = 1; i < ev.calls.size(); ++i) EXPECT_GT(ev.calls[i][0], 1.0);
}

TEST(FindRoot, ZeroToleranceSearchesExactlyAsTheSmallestOne) {
    const Fn f = [](double x) { return std::cos(x) - x; };
    // Separate evaluators keep separate records, so the zero and 1e-15 runs can be compared point
    // by point and not just by their roots.
    TableEvaluator zero(f), smallest(f), nan(f);
    int err = 0;
    const long double a = findRoot(zero, 0.5, 0, &err);
    const long double b = findRoot(smallest, 0.5, 1e-15, &err);
    // NaN is not greater than any limit, so it too has to fall back to the smallest tolerance.
    const long double c = findRoot(nan, 0.5, NAN, &err);
    EXPECT_EQ(a, b);
    EXPECT_EQ(a, c);
    EXPECT_EQ(zero.calls, smallest.calls);
    EXPECT_EQ(err, 0);
    EXPECT_NEAR(static_cast<double>(a), 0.7390851332151607, 1e-15);
}

// The function is at least 1 everywhere, so no widening can bracket a root, and the search has to
// give up by itself from any start.
TEST(FindRoot, NoSignChangeIsNotConverging) {
    for (double x0 : {0.0, 3.0, -1e3}) {
        TableEvaluator ev([](double x) { return x * x + 1; });
        int err = 0;
        findRoot(ev, x0, 1e-6, &err);
        EXPECT_EQ(err, 3) << x0;
    }
}

TEST(FindRoot, AnEarlierCodeInTheWordDoesNotStopTheSearch) {
    TableEvaluator ev([](double x) { return x * x - 2; });
    // Unlike the spline routines, which skip their work when they find 24 in the word, the root
    // finder runs on with a 3 there. It does not clear the code either, so a 3 after a good root
    // says nothing about that search.
    int err = 3;  // left by an earlier element that did not converge
    const long double root = findRoot(ev, 1, 1e-9, &err);
    EXPECT_NEAR(static_cast<double>(root), std::sqrt(2.0), 1e-9);
    EXPECT_EQ(err, 3);
}

// ---------------------------------------------------------------------------

TEST(IntegrateFunction, MatchesAnalyticIntegrals) {
    struct Case {
        const char* name;
        Fn f;
        double a, b, want;
    } cases[] = {
        {"sin on [0, pi]", [](double x) { return std::sin(x); }, 0, kPi, 2},
        {"sin on [pi, 0]", [](double x) { return std::sin(x); }, kPi, 0, -2},
        {"exp on [0, 1]", [](double x) { return std::exp(x); }, 0, 1, std::exp(1.0) - 1},
        {"1/x on [1, 2]", [](double x) { return 1 / x; }, 1, 2, std::log(2.0)},
        {"sqrt on [0, 1]", [](double x) { return std::sqrt(x); }, 0, 1, 2.0 / 3},
        {"gaussian on [-3, 3]", [](double x) { return std::exp(-x * x); }, -3, 3,
         std::sqrt(kPi) * std::erf(3.0)},
    };
    WorstError worst("integral");
    for (const Case& k : cases) {
        TableEvaluator ev(k.f);
        int err = 0;
        // fa carries f(a) in and f(b) out. The caller supplies the first value because the
        // integrator does not ask the evaluator for it.
        double fa = k.f(k.a);
        const double got = integrateFunction(ev, k.a, k.b, &fa, 1e-6, &err);
        EXPECT_EQ(err, 0) << k.name;
        // A floor of 0 makes the error purely relative, which works because none of the expected
        // integrals is zero.
        const double e = reftables::relativeError(got, k.want, 0);
        worst.add(e);
        EXPECT_LT(e, 1e-6) << k.name;
        EXPECT_EQ(fa, k.f(k.b)) << k.name;
    }
}

TEST(IntegrateFunction, CubicIsExactAfterTheFirstRefinement) {
    TableEvaluator ev([](double x) { return x * x * x; });
    int err = 0;
    double fa = 0;
    // The first batch gives f(2) = 8 and f(1) = 1, and Simpson's rule yields (2 / 6) * (0 + 4 * 1
    // + 8) = 4. Adding 0.5 and 1.5 gives (0.5 / 3) * (0 + 4 * 3.5 + 2 * 1 + 8) = 4 again, so the
    // search settles after two calls.
    EXPECT_EQ(integrateFunction(ev, 0, 2, &fa, 1e-6, &err), 4.0);
    EXPECT_EQ(fa, 8.0);
    EXPECT_EQ(err, 0);
    ASSERT_EQ(ev.calls.size(), 2u);
    EXPECT_EQ(ev.calls[0], (std::vector<double>{2, 1}));
    EXPECT_EQ(ev.calls[1], (std::vector<double>{0.5, 1.5}));

    TableEvaluator same([](double x) { return x * x * x; });
    fa = 27;
    // An interval of no width integrates to zero, whatever value is passed in for its start.
    EXPECT_EQ(integrateFunction(same, 3, 3, &fa, 1e-6, &err), 0.0);
    EXPECT_EQ(err, 0);
}

TEST(IntegrateFunction, SuccessiveIntervalsPassTheEndValueOn) {
    TableEvaluator ev([](double x) { return x * x; });
    int err = 0;
    double f = 0, sum = 0;
    // The four pieces share one f: the end value of each becomes the start value of the next, so
    // no joint is evaluated twice. Steps of 0.5 are exact in binary, so the loop ends exactly at
    // 2.
    for (double a = 0; a < 2; a += 0.5) sum += integrateFunction(ev, a, a + 0.5, &f, 1e-9, &err);
    EXPECT_NEAR(sum, 8.0 / 3, 1e-14);
    EXPECT_EQ(f, 4.0);
    EXPECT_EQ(err, 0);
}

TEST(IntegrateFunction, BatchesOfAtMost256AndNotConvergingAfter16Halvings) {
    // Values with no smooth structure never settle.
    TableEvaluator ev([](double x) { return std::sin(1e7 * x) + 2; });
    int err = 0;
    double fa = 2;
    const double got = integrateFunction(ev, 0, 1, &fa, 1e-12, &err);
    EXPECT_EQ(err, 3);
    // Running out of halvings still returns the last estimate, so a usable number comes back
    // together with the 3.
    EXPECT_TRUE(std::isfinite(got));
    // 2 points, then 2, 4, ... 65536 new points: 2^17 in all.
    EXPECT_EQ(ev.points(), 131072u);
    for (const auto& c : ev.calls) {
        EXPECT_LE(c.size(), 256u);
    }
    // One call takes the first two points. The levels of 2 to 256 new points fit in one batch
    // each, which makes 8. The levels of 512 to 65536 need 2, 4, ... 256 batches, which makes 510.
    EXPECT_EQ(ev.calls.size(), 1u + 8u + 510u);
}

// ---------------------------------------------------------------------------

TEST(DifferentiateFunction, MatchesAnalyticDerivatives) {
    struct Case {
        const char* name;
        Fn f;
        double x, want;
    } cases[] = {
        {"sin at 0", [](double x) { return std::sin(x); }, 0, 1},
        {"exp at 1", [](double x) { return std::exp(x); }, 1, std::exp(1.0)},
        {"x^3 at 2", [](double x) { return x * x * x; }, 2, 12},
        {"log at 10", [](double x) { return std::log(x); }, 10, 0.1},
        {"x^2 at -3", [](double x) { return x * x; }, -3, -6},
        {"atan at 0.05", [](double x) { return std::atan(x); }, 0.05, 1 / (1 + 0.0025)},
        {"cos at 0 (derivative 0)", [](double x) { return std::cos(x); }, 0, 0},
    };
    WorstError worst("derivative");
    for (const Case& k : cases) {
        TableEvaluator ev(k.f);
        int err = 0;
        const double got = differentiateFunction(ev, k.x, &err);
        EXPECT_EQ(err, 0) << k.name;
        const double e = reftables::relativeError(got, k.want, 1e-300);
        // When the true derivative is 0, dividing by the floor of 1e-300 would blow up the
        // slightest rounding error, so the absolute error is used instead.
        worst.add(k.want == 0 ? std::fabs(got) : e);
        EXPECT_LT(k.want == 0 ? std::fabs(got) : e, 1e-6) << k.name;
        for (const auto& c : ev.calls) EXPECT_EQ(c.size(), 2u);
    }
}

TEST(DifferentiateFunction, FirstStepIsHalfOfMaxOfAbsXAndOneTenth) {
    struct Case {
        // At -4 the step is 4 / 2 = 2, which samples -6 and -2. At 0 and 0.09 the lower limit of
        // 0.1 applies and gives 0.05, so the step does not vanish near zero.
        double x, h;
    } cases[] = {{0, 0.05}, {0.09, 0.05}, {0.1, 0.05}, {-4, 2}};
    for (const Case& k : cases) {
        TableEvaluator ev([](double x) { return std::sin(x); });
        int err = 0;
        differentiateFunction(ev, k.x, &err);
        EXPECT_EQ(ev.calls[0], (std::vector<double>{k.x - k.h, k.x + k.h})) << k.x;
    }
}

TEST(DifferentiateFunction, AJumpDoesNotConverge) {
    // Across the jump the difference quotient is 2 / (2h) = 1 / h: 20 at the first step of 0.05,
    // and larger as the step shrinks, so the estimates never agree. The bound on calls shows that
    // the retries end.
    TableEvaluator ev([](double x) { return x > 0 ? 1.0 : -1.0; });
    int err = 0;
    differentiateFunction(ev, 0, &err);
    EXPECT_EQ(err, 3);
    EXPECT_LE(ev.calls.size(), 640u);
}

// ---------------------------------------------------------------------------

// Each routine is run cleanly to learn how many calls it makes; then every
// one of those calls is made to fail in turn with 32 "User Break" (and
// another code): the routine must make no further call, keep the code and
// return its designated value.
TEST(UserFunctionSolvers, EvaluatorErrorStopsAtOnceAndStaysInTheWord) {
    struct Routine {
        const char* name;
        Fn f;
        std::function<double(TableEvaluator&, int*)> run;
        // True when any failed call gives 0. The other two return 0 only if the very first call
        // fails, because after that they have an estimate to give back.
        bool returnsZero;
    } routines[] = {
        {"findRoot", [](double x) { return x * x - 2; },
         [](TableEvaluator& ev, int* err) {
             return static_cast<double>(findRoot(ev, 1, 1e-6, err));
         },
         true},
        {"findRoot without sign change", [](double x) { return x * x + 1; },
         [](TableEvaluator& ev, int* err) {
             return static_cast<double>(findRoot(ev, 1, 1e-6, err));
         },
         true},
        {"integrateFunction", [](double x) { return std::sqrt(x); },
         [](TableEvaluator& ev, int* err) {
             double fa = 0;
             return integrateFunction(ev, 0, 1, &fa, 1e-6, err);
         },
         false},
        {"differentiateFunction", [](double x) { return std::exp(x); },
         [](TableEvaluator& ev, int* err) { return differentiateFunction(ev, 1, err); }, false},
    };
    for (const Routine& r : routines) {
        TableEvaluator clean(r.f);
        int err = 0;
        r.run(clean, &err);
        const std::size_t calls = clean.calls.size();
        // With more than two calls, the loop below covers failures in the middle and at the end of
        // a run as well as at the start.
        ASSERT_GT(calls, 2u) << r.name;
        for (int code : {32, 26}) {
            for (std::size_t k = 0; k < calls; ++k) {
                // A new evaluator for each failure, because call indexes count from its creation.
                TableEvaluator ev(r.f);
                ev.failAtCall(k, code);
                int word = 0;
                const double got = r.run(ev, &word);
                EXPECT_EQ(word, code) << r.name << " call " << k;
                // Calls 0 to k were recorded and nothing after them, so the solver stopped at the
                // failing call.
                EXPECT_EQ(ev.calls.size(), k + 1) << r.name << " call " << k;
                if (r.returnsZero || k == 0) {
                    EXPECT_EQ(got, 0.0) << r.name << " call " << k;
                }
            }
        }
    }
}

// The program's function itself searches a root, and the user breaks the
// run inside that inner search. The inner search stops with 32 in the run's
// error word; the interpreter's nested loop reports that code for the outer
// evaluation; the outer search must stop with it too.
TEST(UserFunctionSolvers, NestedSearchKeepsTheUserBreak) {
    int runWord = 0;
    // The inner root is 1, so the outer function is x - 1 and would have a root too: only the
    // break can end the outer search with an error.
    TableEvaluator inner([&](double y) { return y - 1; });
    inner.failAtCall(3, 32);
    class Outer : public qFunctionEvaluator {
    public:
        Outer(TableEvaluator& inner, int& runWord) : inner_(inner), runWord_(runWord) {}
        void evaluate(double* x, std::uint32_t count, int* err) override {
            for (std::uint32_t i = 0; i < count; ++i) {
                x[i] = x[i] - static_cast<double>(findRoot(inner_, x[i], 1e-6, &runWord_));
                // Checked after each point, not after the batch: otherwise the second point would
                // start another inner search after the break.
                if (runWord_ != 0) {
                    *err = runWord_;
                    return;
                }
            }
        }

    private:
        TableEvaluator& inner_;
        int& runWord_;
    } outer(inner, runWord);
    int err = 0;
    EXPECT_EQ(findRoot(outer, 0, 1e-6, &err), 0.0L);
    EXPECT_EQ(err, 32);
    // Call index 3 is the fourth, so a count of four shows that neither search asked for anything
    // more once the break was reported.
    EXPECT_EQ(inner.calls.size(), 4u);
}

TEST(IntegrateFunction, AnErrorInARefinementReturnsTheLastEstimate) {
    TableEvaluator ev([](double x) { return std::sqrt(x); });
    // Call 0 supplies the end and the midpoint, and call 1 is the first refinement. One estimate
    // therefore exists when the error arrives: about 0.638, against a true integral of 2/3.
    ev.failAtCall(1, 32);
    int err = 0;
    double fa = 0;
    const double got = integrateFunction(ev, 0, 1, &fa, 1e-6, &err);
    EXPECT_EQ(err, 32);
    // Simpson's rule on [0, 1] with one midpoint.
    EXPECT_NEAR(got, (0 + 4 * std::sqrt(0.5) + 1) / 6, 1e-15);
}

TEST(UserFunctionSolvers, AllocationFailureGives36AndZero) {
    TableEvaluator ev([](double x) { return x; });
    int err = 0;
    double fa = 0;
    {
        heap::FailureGuard guard(0);
        EXPECT_EQ(integrateFunction(ev, 0, 1, &fa, 1e-6, &err), 0.0);
        EXPECT_EQ(err, 36);
    }
    for (std::uint64_t n : {0u, 1u}) {  // the tableau's row table, then its cells
        heap::FailureGuard guard(n);
        // Cleared each time, because the 36 from the previous failure would otherwise satisfy the
        // check by itself.
        err = 0;
        EXPECT_EQ(differentiateFunction(ev, 1, &err), 0.0);
        EXPECT_EQ(err, 36);
    }
    // Memory is obtained before the first evaluation, so the program's function does not run at
    // all when there is none.
    EXPECT_TRUE(ev.calls.empty());
}

}  // namespace
