/*
 * Checks interpolation in tables of samples, by straight lines and by natural cubic spline, and
 * the derivatives, integrals and zero crossings taken from the spline. Typically a test builds
 * coefficient tables through a small owning struct, evaluates them, and compares the result with
 * spline.txt, with numbers worked by hand, or with a second route to the same value. Tables run in
 * rising and in falling order, since the routines accept both. Outcomes arrive in an int error
 * word: 0 for success, 3 for no zero found, 5 for a table that is not monotonic, 36 for a failed
 * allocation. A code left in that word can stop a later call, so its state between calls matters.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "core/runtime/heap.h"
#include "tests/values/numlib/reference_tables.h"
#include "values/numlib/spline.h"

namespace {

using Vec = std::vector<double>;
using reftables::WorstError;

// Loaded on first use and kept for the whole run, so the file is read once and a read failure is
// reported inside the test that asked first. Callers go through at(), which throws on an unknown
// set name.
const std::map<std::string, reftables::Table>& reference() {
    static const auto sets = reftables::load("spline.txt");
    return sets;
}

Vec reversed(Vec v) {
    std::reverse(v.begin(), v.end());
    return v;
}

std::uint32_t size(const Vec& v) { return static_cast<std::uint32_t>(v.size()); }

// Owns the tables a build routine hands back.
struct Spline {
    // Null until a build stores something. The destructor hands these to heap::free either way,
    // and the refusal tests rely on the null start to see that no table came back.
    double* b = nullptr;
    double* c = nullptr;
    double* d = nullptr;
    int err = 0;
    // The library takes the values before the positions, while this constructor and at() take xs
    // first. Both are plain double pointers, so a swap would still compile.
    Spline(const Vec& xs, const Vec& ys) {
        buildNaturalSpline(ys.data(), xs.data(), size(xs), &b, &c, &d, &err);
    }
    ~Spline() {
        heap::free(b);
        heap::free(c);
        heap::free(d);
    }
    // Only the coefficients are kept here, so xs and ys must be the table the constructor was
    // given, in the same order.
    Vec at(const Vec& xs, const Vec& ys, const Vec& points) const {
        Vec out(points.size());
        evaluateSpline(ys.data(), xs.data(), size(xs), b, c, d, out.data(), points.data(),
                       size(points));
        return out;
    }
};

// Owns its table as Spline does, but a straight line needs just one coefficient per segment, the
// slope.
struct Slopes {
    double* s = nullptr;
    int err = 0;
    Slopes(const Vec& xs, const Vec& ys) { buildSlopeTable(ys.data(), xs.data(), size(xs), &s, &err); }
    ~Slopes() { heap::free(s); }
    Vec at(const Vec& xs, const Vec& ys, const Vec& points) const {
        Vec out(points.size());
        interpolateLinearTable(ys.data(), xs.data(), size(xs), s, out.data(), points.data(),
                               size(points));
        return out;
    }
};

// ---------------------------------------------------------------------------

TEST(BracketSearch, FindsTheSegmentOfTheDataModel) {
    // Five knots make segments 0 to 3. An inner knot belongs to the segment that starts at it in
    // table order: 4 gives 3 in the rising table, and 1 in the falling one {8, 4, 2, 1, 0}. Points
    // outside the table get the nearest end segment, and so does the last knot, which starts none.
    const Vec up{0, 1, 2, 4, 8};
    const Vec down = reversed(up);
    struct Case {
        double x;
        std::uint32_t ascending, descending;
    } cases[] = {
        {-5, 0, 3}, {0, 0, 3}, {0.5, 0, 3}, {1, 1, 3}, {3.9, 2, 1},
        {4, 3, 1},  {7, 3, 0}, {8, 3, 0},   {9, 3, 0},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(searchAscending(k.x, up.data(), 0, 4), k.ascending) << k.x;
        EXPECT_EQ(searchDescending(k.x, down.data(), 0, 4), k.descending) << k.x;
    }
    // A sub-range search never leaves its range.
    EXPECT_EQ(searchAscending(100, up.data(), 1, 3), 2u);
    // The bounds are knot indexes, so knots 2 to 4 hold segments 2 and 3, and a point far to the
    // left gets the lower one.
    EXPECT_EQ(searchAscending(-100, up.data(), 2, 4), 2u);
}

TEST(LinearInterpolation, ExtendsTheEndLinesInBothDirections) {
    const Vec xs{0, 1, 2, 4}, ys{0, 10, 20, 60};
    // The slopes are 10, 10 and 20. At -1 the first line gives 0 - 10 = -10, at 3 the last gives
    // 20 + 20 = 40, and at 5 it carries on to 60 + 20 = 80. These values are exact in binary, so
    // the comparison can be exact too.
    const Vec points{-1, 0.5, 3, 5}, want{-10, 5, 40, 80};
    for (bool reverse : {false, true}) {
        const Vec x = reverse ? reversed(xs) : xs, y = reverse ? reversed(ys) : ys;
        Slopes t(x, y);
        ASSERT_EQ(t.err, 0);
        EXPECT_EQ(t.at(x, y, points), want) << "reversed " << reverse;
        for (std::size_t j = 0; j < points.size(); ++j)
            EXPECT_EQ(t.at(x, y, {points[j]})[0], want[j]);
    }
}

TEST(LinearInterpolation, MatchesReferenceInPlaceAndOnePointAtATime) {
    const auto& r = reference().at("smooth");
    WorstError worst("linear");
    for (bool reverse : {false, true}) {
        const Vec xs = reverse ? reversed(r["x"]) : r["x"];
        const Vec ys = reverse ? reversed(r["y"]) : r["y"];
        Slopes t(xs, ys);
        ASSERT_EQ(t.err, 0);
        // Points and results share one buffer here, so each point has to be read before its result
        // is stored over it. The one-point calls below use separate buffers and must give
        // identical bits.
        Vec inPlace = r["points"];
        interpolateLinearTable(ys.data(), xs.data(), size(xs), t.s, inPlace.data(), inPlace.data(),
                               size(inPlace));
        for (std::size_t j = 0; j < inPlace.size(); ++j) {
            worst.add(reftables::relativeError(inPlace[j], r["linear"][j]));
            EXPECT_EQ(inPlace[j], t.at(xs, ys, {r["points"][j]})[0]);
        }
    }
    EXPECT_LT(worst.worst(), 1e-14);
}

TEST(Interpolation, NonMonotonicTablesAreRefusedWithError5) {
    // Subnormals count in units of 2^-1074, so 2^-1043 is 2^31 units and sets only bit 31, in the
    // low word. 2^-1042 sets bit 32, which makes the high word 1; that one doubling separates the
    // accepted steps from the refused ones below.
    const double tiny = std::ldexp(1.0, -1043);  // its high word is 0
    struct Case {
        Vec xs;
        bool slopeOk, splineOk;
    } cases[] = {
        {{0, 1, 1, 4}, false, false},
        {{0, 0, 1}, false, false},  // a first pair that does not rise means decreasing
        {{3, 2, 2.5}, false, false},
        {{0, NAN, 2}, false, false},
        {{0, 1, 3}, true, true},
        {{3, 1, 0}, true, true},
        // The spline's sign test reads only the high word of each step.
        {{0, std::ldexp(1.0, -1042)}, true, true},
        {{0, -std::ldexp(1.0, -1042)}, true, true},
        {{0, tiny}, true, false},
        {{0, -tiny}, true, false},
    };
    for (const Case& k : cases) {
        // Constant values leave the spacing of xs as the only reason to refuse a table.
        const Vec ys(k.xs.size(), 1.0);
        Slopes t(k.xs, ys);
        EXPECT_EQ(t.err, k.slopeOk ? 0 : 5) << k.xs[1];
        EXPECT_EQ(t.s != nullptr, k.slopeOk);
        Spline s(k.xs, ys);
        EXPECT_EQ(s.err, k.splineOk ? 0 : 5) << k.xs[1];
        EXPECT_EQ(s.b != nullptr && s.c != nullptr && s.d != nullptr, k.splineOk);
        // The line above only shows that the three pointers are not all set; after a refusal each
        // one must be null, with no partial result.
        EXPECT_TRUE(k.splineOk || (!s.b && !s.c && !s.d));
    }
}

TEST(Interpolation, TablesOfFewerThanTwoPointsBuildNothing) {
    const Vec one{1.0};
    // A recognisable address that is not null shows that the builder leaves the pointer alone,
    // rather than storing null in it. It points at a local, so it must not reach heap::free.
    double marker = 0;
    double* slopes = &marker;
    int err = 0;
    buildSlopeTable(one.data(), one.data(), 1, &slopes, &err);
    EXPECT_EQ(slopes, &marker);
    EXPECT_EQ(err, 0);
    Spline s(one, one);
    EXPECT_EQ(s.b, nullptr);
    EXPECT_EQ(s.err, 0);
    // Nothing reads tables that were not built.
    Vec out{7.0};
    evaluateSpline(one.data(), one.data(), 1, nullptr, nullptr, nullptr, out.data(), one.data(), 1);
    interpolateLinearTable(one.data(), one.data(), 1, nullptr, out.data(), one.data(), 1);
    EXPECT_EQ(out[0], 7.0);
}

TEST(Interpolation, EveryAllocationFailureGives36AndNoTable) {
    const Vec xs{0, 1, 2, 3}, ys{1, 0, 1, 0};
    // n picks the allocation that fails, counting from zero. Since all four values must end in 36,
    // a build makes at least four allocations, one more than the three tables it hands back.
    for (std::uint64_t n = 0; n < 4; ++n) {
        heap::FailureGuard guard(n);
        Spline s(xs, ys);
        EXPECT_EQ(s.err, 36) << n;
        EXPECT_TRUE(!s.b && !s.c && !s.d) << n;
    }
    {
        // The guard covers the whole block, so the total below meets a failing allocation of its
        // own, starting from a clean error word.
        heap::FailureGuard guard(0);
        Slopes t(xs, ys);
        EXPECT_EQ(t.err, 36);
        EXPECT_EQ(t.s, nullptr);
        int err = 0;
        EXPECT_EQ(integrateSplineTotal(ys.data(), xs.data(), 4, &err), 0.0);
        EXPECT_EQ(err, 36);
        Vec out(4, 9.0);
        // err still holds 36 from the total. The 9.0 fill shows that neither routine writes to its
        // output when it gives up.
        integrateSplineRunning(ys.data(), xs.data(), out.data(), 4, &err);
        differentiateSplineAtSamples(ys.data(), xs.data(), out.data(), 4, &err);
        EXPECT_EQ(out, Vec(4, 9.0));
    }
}

// ---------------------------------------------------------------------------

TEST(NaturalSpline, HasTheKnownCoefficientsOfTheWorkedExample) {
    const auto& r = reference().at("example");
    Spline s(r["x"], r["y"]);
    ASSERT_EQ(s.err, 0);
    const double want[] = {0, -4.19857142857143, 9.32857142857143, -6.03285714285714};
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(s.c[i], want[i], 1e-13) << i;
    // Exact, not approximate: a natural spline has zero curvature at its first point, so this
    // coefficient is set rather than solved for.
    EXPECT_EQ(s.c[0], 0.0);
}

TEST(NaturalSpline, TwoPointsGiveTheStraightLine) {
    // The slope is (6 - 2) / (3 - 1) = 2, and the line continues outside the table: 2 - 2 * 2 = -2
    // at -1, and 2 + 2 * 9 = 20 at 10.
    const Vec xs{1, 3}, ys{2, 6};
    Spline s(xs, ys);
    ASSERT_EQ(s.err, 0);
    EXPECT_EQ(s.at(xs, ys, {-1, 1, 2, 3, 10}), (Vec{-2, 2, 4, 6, 20}));
}

TEST(NaturalSpline, MatchesReferenceValuesInBothTableDirections) {
    WorstError worst("spline values");
    for (const char* name : {"smooth", "example"}) {
        const auto& r = reference().at(name);
        for (bool reverse : {false, true}) {
            const Vec xs = reverse ? reversed(r["x"]) : r["x"];
            const Vec ys = reverse ? reversed(r["y"]) : r["y"];
            Spline s(xs, ys);
            ASSERT_EQ(s.err, 0);
            const Vec got = s.at(xs, ys, r["points"]);
            for (std::size_t j = 0; j < got.size(); ++j) {
                worst.add(reftables::relativeError(got[j], r["spline"][j]));
                // A call with a single point has no earlier segment to start from, so identical
                // bits mean that the batch picked the same segment for this point.
                EXPECT_EQ(got[j], s.at(xs, ys, {r["points"][j]})[0]) << name << " " << j;
            }
        }
    }
    EXPECT_LT(worst.worst(), 1e-13);
}

// The search that starts from the previous point's segment must land where
// the bracket search over the whole table does, whatever order the points
// come in, for points on the knots too, and for tables of 2 and 3 points
// where the neighbour tests reach the ends.
TEST(NaturalSpline, SegmentReuseAgreesWithTheFullSearchForAnyPointOrder) {
    // The fixed seed repeats the same draws on each run, so a failure can be reproduced.
    std::mt19937 random(12345);
    for (std::uint32_t count : {2u, 3u, 4u, 17u, 200u}) {
        Vec xs(count), ys(count);
        for (std::uint32_t i = 0; i < count; ++i) {
            // Uneven but strictly rising knots: 0, 1.75, 3.5, 4.5, 6.25 and so on, with steps of
            // 1.75, 1.75 and 1 in turn.
            xs[i] = i * 1.5 + (i % 3) * 0.25;
            ys[i] = std::cos(xs[i]);
        }
        for (bool reverse : {false, true}) {
            const Vec x = reverse ? reversed(xs) : xs, y = reverse ? reversed(ys) : ys;
            Vec points;
            std::uniform_real_distribution<double> u(x.front() - 3, x.back() + 3);
            std::uniform_int_distribution<std::uint32_t> knot(0, count - 1);
            // One point in three, 100 of the 300, is exactly a knot. There the two neighbouring
            // segments agree up to rounding, so a wrong choice can show only in the last bits,
            // which is why the checks below compare exactly.
            for (int j = 0; j < 300; ++j)
                points.push_back(j % 3 == 0 ? x[knot(random)] : u(random));
            Vec sorted = points;
            std::sort(sorted.begin(), sorted.end());
            Spline s(x, y);
            Slopes t(x, y);
            // The random order jumps between distant segments, while the two sorted orders move
            // steadily up or down and so exercise staying put and stepping to a neighbour.
            for (const Vec& p : {points, sorted, reversed(sorted)}) {
                const Vec many = s.at(x, y, p), manyLinear = t.at(x, y, p);
                for (std::size_t j = 0; j < p.size(); ++j) {
                    ASSERT_EQ(many[j], s.at(x, y, {p[j]})[0]) << count << " " << p[j];
                    ASSERT_EQ(manyLinear[j], t.at(x, y, {p[j]})[0]) << count << " " << p[j];
                }
            }
        }
    }
}

TEST(NaturalSpline, DerivativesAndIntegralsMatchReference) {
    WorstError worstDeriv("spline derivative at samples");
    WorstError worstRunning("spline running integral");
    WorstError worstBetween("spline integral between limits");
    for (const char* name : {"smooth", "example", "zero2"}) {
        const auto& r = reference().at(name);
        const Vec& xs = r["x"];
        const Vec& ys = r["y"];
        const std::uint32_t n = size(xs);
        // One error word serves all the calls for a set and is checked only after each group, so a
        // stopping code from any of them is still there to be seen.
        int err = 0;
        Vec out(n);
        differentiateSplineAtSamples(ys.data(), xs.data(), out.data(), n, &err);
        for (std::uint32_t i = 0; i < n; ++i)
            worstDeriv.add(reftables::relativeError(out[i], r["deriv"][i]));
        integrateSplineRunning(ys.data(), xs.data(), out.data(), n, &err);
        for (std::uint32_t i = 0; i < n; ++i)
            worstRunning.add(reftables::relativeError(out[i], r["running"][i]));
        EXPECT_NEAR(integrateSplineTotal(ys.data(), xs.data(), n, &err), r["total"][0], 1e-13);
        // all() gives an empty list for a missing key, so a set without such rows skips this loop,
        // whereas operator[] would report a failure.
        for (const auto& row : r.all("between")) {
            const double got = integrateSplineBetween(ys.data(), xs.data(), n, row[0], row[1], &err);
            worstBetween.add(reftables::relativeError(got, row[2]));
        }
        EXPECT_EQ(err, 0);

        // The reversed table is the same curve: the same derivatives, a total
        // taken in table order (negative), and the same integral between
        // limits.
        const Vec rx = reversed(xs), ry = reversed(ys);
        differentiateSplineAtSamples(ry.data(), rx.data(), out.data(), n, &err);
        for (std::uint32_t i = 0; i < n; ++i)
            worstDeriv.add(reftables::relativeError(out[n - 1 - i], r["deriv"][i]));
        EXPECT_NEAR(integrateSplineTotal(ry.data(), rx.data(), n, &err), -r["total"][0], 1e-13);
        integrateSplineRunning(ry.data(), rx.data(), out.data(), n, &err);
        // Only the last entry can be compared. The sums now start from the other end of the curve,
        // so the inner entries do not match the stored ones.
        EXPECT_NEAR(out[n - 1], -r["total"][0], 1e-13);
        for (const auto& row : r.all("between")) {
            const double got = integrateSplineBetween(ry.data(), rx.data(), n, row[0], row[1], &err);
            worstBetween.add(reftables::relativeError(got, row[2]));
        }
        EXPECT_EQ(err, 0);
    }
    EXPECT_LT(worstDeriv.worst(), 1e-13);
    EXPECT_LT(worstRunning.worst(), 1e-13);
    EXPECT_LT(worstBetween.worst(), 1e-13);
}

TEST(NaturalSpline, IntegralBetweenLimitsEdgeCases) {
    const auto& r = reference().at("example");
    const Vec& xs = r["x"];
    const Vec& ys = r["y"];
    int err = 0;
    auto between = [&](double lo, double hi) {
        return integrateSplineBetween(ys.data(), xs.data(), 5, lo, hi, &err);
    };
    const double total = integrateSplineTotal(ys.data(), xs.data(), 5, &err);
    // Limits beyond the table are pulled in to its ends, so -3 to 10 covers exactly the whole
    // table. Swapping the limits changes only the sign.
    EXPECT_EQ(between(-3, 10), total);
    EXPECT_EQ(between(10, -3), -total);
    EXPECT_EQ(between(2.2, 2.2), 0.0);
    EXPECT_EQ(between(6, 9), 0.0);  // both clamped onto the last point
    EXPECT_EQ(between(0.5, 4), -between(4, 0.5));
    EXPECT_EQ(err, 0);
}

TEST(NaturalSpline, FewPointTablesAndEarlierErrors) {
    const Vec one{2.0};
    Vec out{5.0};
    int err = 0;
    integrateSplineRunning(one.data(), one.data(), out.data(), 1, &err);
    // With one point the routine still writes its output, a zero. The buffer is set back to 5.0
    // before each call so that a write can be told from no write; with a count of 0 the 5.0 has to
    // survive.
    EXPECT_EQ(out[0], 0.0);
    out[0] = 5.0;
    differentiateSplineAtSamples(one.data(), one.data(), out.data(), 1, &err);
    EXPECT_EQ(out[0], 0.0);
    out[0] = 5.0;
    integrateSplineRunning(one.data(), one.data(), out.data(), 0, &err);
    EXPECT_EQ(out[0], 5.0);
    EXPECT_EQ(integrateSplineTotal(one.data(), one.data(), 1, &err), 0.0);
    EXPECT_EQ(err, 0);

    // A bad table, or a stopping error already in the word, skips the work.
    const Vec xs{0, 1, 1}, ys{1, 2, 3}, good{0, 1, 2};
    Vec three(3, 5.0);
    integrateSplineRunning(ys.data(), xs.data(), three.data(), 3, &err);
    EXPECT_EQ(err, 5);
    EXPECT_EQ(three, Vec(3, 5.0));
    EXPECT_EQ(integrateSplineBetween(ys.data(), xs.data(), 3, 0, 1, &err), 0.0);
    // The positions are good from here on, so the 24 already in the word is the only reason to
    // skip the work, and it must not be replaced.
    err = 24;
    differentiateSplineAtSamples(ys.data(), good.data(), three.data(), 3, &err);
    EXPECT_EQ(three, Vec(3, 5.0));
    EXPECT_EQ(integrateSplineTotal(ys.data(), good.data(), 3, &err), 0.0);
    EXPECT_EQ(err, 24);
}

// ---------------------------------------------------------------------------

TEST(SplineZeroCrossing, FindsTheFirstSignChange) {
    // A tolerance of 0 asks for the exact position. A first value of zero, of either sign, is
    // answered at once, even though {5, 1, 2} is not monotonic, and a sample of 1e-16 counts as
    // zero at its own knot. For -0.5 and 0.5 at 1 and 2 a straight line would cross at 1.5; the
    // spline bends and crosses at 1.573.
    struct Case {
        Vec xs, ys;
        double want;
        double tolerance;
    } cases[] = {
        {{0, 1, 2}, {0, 1, 2}, 0, 0},
        {{5, 1, 2}, {-0.0, 1, 2}, 5, 0},
        {{0, 1, 2}, {1, 1e-16, -1}, 1, 0},
        {{0, 1, 2}, {-1, -1e-16, 1}, 1, 0},
        {{0, 1, 2, 3}, {-1, -0.5, 0.5, 2}, 1.5733844181517584, 1e-14},
        {{3, 2, 1, 0}, {2, 0.5, -0.5, -1}, 1.5733844181517584, 1e-14},
        {reference().at("zero2")["x"], reference().at("zero2")["y"],
         reference().at("zero2")["zero"][0], 1e-14},
    };
    for (const Case& k : cases) {
        int err = 0;
        const double got = findSplineZeroCrossing(k.ys.data(), k.xs.data(), size(k.xs), &err);
        EXPECT_NEAR(got, k.want, k.tolerance) << k.ys[1];
        EXPECT_EQ(err, 0);
    }
}

TEST(SplineZeroCrossing, NoSignChangeOrBadTableIsReported) {
    struct Case {
        Vec xs, ys;
        int err;
    } cases[] = {
        {{0, 1, 2}, {1, 2, 0.5}, 3},
        {{0, 1, 2}, {-1, -2, -0.5}, 3},
        {{}, {}, 3},
        {{0, 1, 1, 2}, {1, 2, -1, 0.5}, 5},
    };
    for (const Case& k : cases) {
        int err = 0;
        // Failure also returns 0.0, which is a valid crossing in the test above, so only the error
        // word tells the two apart. The last table changes sign, but its repeated 1 gives 5.
        EXPECT_EQ(findSplineZeroCrossing(k.ys.data(), k.xs.data(), size(k.xs), &err), 0.0);
        EXPECT_EQ(err, k.err);
    }
}

}  // namespace
