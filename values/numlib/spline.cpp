/*
 * Interpolates, integrates, differentiates and finds a zero of sampled data, using straight lines
 * or a natural cubic spline. A builder checks that xs runs strictly one way and makes coefficients
 * per segment; evaluation then locates a point's segment and works from the offset to its start.
 * The integral, derivative and zero routines build the spline themselves and free it on return,
 * while the interpolation routines take tables the caller built beforehand. Rising and falling xs
 * both work, the direction being read from the first two samples. Failures are stored in *err,
 * which success leaves as it was.
 */
#include "values/numlib/spline.h"

#include <cmath>
#include <utility>

#include "core/runtime/errors.h"
#include "core/runtime/heap.h"
#include "values/numlib/brent.h"
#include "values/signword.h"

namespace {

constexpr int kNotConverging = errNotConverging;
constexpr int kNotMonotonic = errNotMonotonic;
constexpr int kNoMemory = errMemory;

// Reads two elements, so the table must hold at least two points. The rest of the table is not
// looked at; the builders check every step against this direction.
bool isIncreasing(const double* xs) { return xs[0] < xs[1]; }

// Finds the segment of successive points, starting from the previous
// point's segment and trying its neighbours before bisecting, so sorted
// points cost a constant number of comparisons each. The segment found is
// always the one the bracket search over the whole table would give.
class SegmentFinder {
public:
    // count must be at least 2, since count - 2 would wrap around below that.
    SegmentFinder(const double* xs, std::uint32_t count)
        : xs_(xs), last_(count - 2), hi_(count - 1), increasing_(isIncreasing(xs)) {}

    // Bisects the full table and neither reads nor moves k_, so calls may come in any order.
    std::uint32_t whole(double x) const {
        return increasing_ ? searchAscending(x, xs_, 0, hi_) : searchDescending(x, xs_, 0, hi_);
    }

    std::uint32_t next(double x) {
        k_ = increasing_ ? nextAscending(x) : nextDescending(x);
        return k_;
    }

private:
    std::uint32_t nextAscending(double x) const {
        const std::uint32_t k = k_;
        // Points before the table stay in segment 0 and points past its end in last_, so callers
        // extrapolate from the end segments.
        if (x < xs_[k]) {
            if (k == 0) return 0;
            if (k - 1 == 0 || xs_[k - 1] <= x) return k - 1;
            // xs_[k - 1] is already known to lie above x, so it can serve as the exclusive upper
            // end of the search.
            return searchAscending(x, xs_, 0, k - 1);
        }
        if (k >= last_ || x < xs_[k + 1]) return k;
        if (k + 1 >= last_ || x < xs_[k + 2]) return k + 1;
        return searchBeyond<true>(x, k + 2);
    }

    // The bracket search beyond k + 2 first tries ranges that double from
    // there (up to 64 segments), so a short jump stays near the previous
    // segment in memory; a longer one bisects the whole rest of the table.
    // Either way the segment found is the same. xs[lo] is on the near side
    // of x.
    template <bool Ascending>
    std::uint32_t searchBeyond(double x, std::uint32_t lo) const {
        auto beyond = [&](std::uint32_t i) { return Ascending ? xs_[i] <= x : xs_[i] >= x; };
        std::uint32_t hi = hi_;
        // From lo = 10 the probes are 11, 13, 17, 25 and so on. For a point in segment 20 the
        // probe at 25 fails, leaving 17 to 25 to bisect.
        for (std::uint32_t step = 1; step <= 64; step *= 2) {
            // Keeps lo + step below the last point, so a probe cannot read past the table.
            if (hi_ - lo <= step) break;
            if (!beyond(lo + step)) {
                hi = lo + step;
                break;
            }
            lo += step;
        }
        return Ascending ? searchAscending(x, xs_, lo, hi) : searchDescending(x, xs_, lo, hi);
    }

    std::uint32_t nextDescending(double x) const {
        const std::uint32_t k = k_;
        if (x > xs_[k]) {
            if (k == 0) return 0;
            if (k - 1 == 0 || xs_[k - 1] >= x) return k - 1;
            return searchDescending(x, xs_, 0, k - 1);
        }
        if (k >= last_ || x > xs_[k + 1]) return k;
        if (k + 1 >= last_ || x > xs_[k + 2]) return k + 1;
        return searchBeyond<false>(x, k + 2);
    }

    const double* xs_;
    std::uint32_t last_;  // the last segment, count - 2
    std::uint32_t hi_;    // the last point, count - 1
    bool increasing_;
    std::uint32_t k_ = 0;
};

// The spline's tables for the duration of one routine; freed on every path.
struct SplineTables {
    double* b = nullptr;
    double* c = nullptr;
    double* d = nullptr;

    // When the build fails, or count is below 2, the three pointers stay null; the second case
    // stores no error, so users test built() as well as *err.
    SplineTables(const double* ys, const double* xs, std::uint32_t count, int* err) {
        buildNaturalSpline(ys, xs, count, &b, &c, &d, err);
    }
    ~SplineTables() {
        heap::free(b);
        heap::free(c);
        heap::free(d);
    }
    SplineTables(const SplineTables&) = delete;
    SplineTables& operator=(const SplineTables&) = delete;

    // Testing b is enough because buildNaturalSpline hands over all three tables or none.
    bool built() const { return b != nullptr; }

    // Integral of segment i from its start over the offset u.
    double segmentIntegral(const double* ys, std::uint32_t i, double u) const {
        // The cubic integrated term by term, y u + b u^2/2 + c u^3/3 + d u^4/4, in nested form.
        // With falling xs u is negative and so the result carries the direction of travel.
        return u * (ys[i] + u * (b[i] / 2 + u * (c[i] / 3 + u * d[i] / 4)));
    }
};

// A zero or a NaN on either side gives false.
bool sameStrictSign(double u, double v) { return (u > 0 && v > 0) || (u < 0 && v < 0); }

}  // namespace

std::uint32_t searchAscending(double x, const double* table, std::uint32_t lo, std::uint32_t hi) {
    // Keeps the answer in [lo, hi) and returns the last index whose entry is <= x, or the initial
    // lo if there is none. In 0, 1, 2, 3 both x = 2 and x = 3 give 2, the last segment. Testing hi
    // > lo first keeps the unsigned difference from wrapping.
    while (hi > lo && hi - lo > 1) {
        const std::uint32_t mid = lo + (hi - lo) / 2;
        if (table[mid] <= x)
            lo = mid;
        else
            hi = mid;
    }
    return lo;
}

std::uint32_t searchDescending(double x, const double* table, std::uint32_t lo,
                               std::uint32_t hi) {
    while (hi > lo && hi - lo > 1) {
        const std::uint32_t mid = lo + (hi - lo) / 2;
        if (table[mid] >= x)
            lo = mid;
        else
            hi = mid;
    }
    return lo;
}

void buildSlopeTable(const double* ys, const double* xs, std::uint32_t count, double** slopes,
                     int* err) {
    // Fewer than two points have no slope: *slopes and *err are both left untouched.
    if (count <= 1) return;
    double* s = heap::allocArray<double>(count - 1, false);
    if (!s) {
        *slopes = nullptr;
        *err = kNoMemory;
        return;
    }
    const bool increasing = isIncreasing(xs);
    for (std::uint32_t i = 0; i + 1 < count; ++i) {
        const double step = xs[i + 1] - xs[i];
        // Written as a negated comparison so that a NaN step is rejected too, along with repeated
        // points and reversals.
        if (increasing ? !(step > 0) : !(step < 0)) {
            heap::free(s);
            *slopes = nullptr;
            *err = kNotMonotonic;
            return;
        }
        s[i] = (ys[i + 1] - ys[i]) / step;
    }
    *slopes = s;
}

void interpolateLinearTable(const double* ys, const double* xs, std::uint32_t count,
                            const double* slopes, double* out, const double* points,
                            std::uint32_t pointCount) {
    if (count < 2 || !slopes) return;
    SegmentFinder finder(xs, count);
    for (std::uint32_t j = 0; j < pointCount; ++j) {
        const double x = points[j];
        // A single point has no earlier segment to start from, so it goes straight to the full
        // bisection.
        const std::uint32_t k = pointCount == 1 ? finder.whole(x) : finder.next(x);
        // With xs 0, 1, 3 and ys 0, 2, 3 the slopes are 2 and 0.5; x = 5 extends the last line to
        // 2 + 0.5 * 4 = 4.
        out[j] = ys[k] + slopes[k] * (x - xs[k]);
    }
}

void buildNaturalSpline(const double* ys, const double* xs, std::uint32_t count, double** b,
                        double** c, double** d, int* err) {
    *b = *c = *d = nullptr;
    if (count < 2) return;
    const std::uint32_t n = count - 1;  // segments
    double* bt = heap::allocArray<double>(n, false);
    double* ct = heap::allocArray<double>(n, false);
    double* dt = heap::allocArray<double>(n, false);
    double* h = heap::allocArray<double>(n, false);
    auto freeAll = [&] {
        heap::free(h);
        heap::free(dt);
        heap::free(ct);
        heap::free(bt);
    };
    if (!bt || !ct || !dt || !h) {
        freeAll();
        *err = kNoMemory;
        return;
    }

    // The sign test reads the step's high word, as every sign test of the
    // values does, so a step too small to reach that word counts as no step.
    const bool increasing = isIncreasing(xs);
    for (std::uint32_t i = 0; i < n; ++i) {
        h[i] = xs[i + 1] - xs[i];
        const std::uint32_t w = signword::highUnsigned(h[i]);
        // Rising needs a clear sign bit and a non-zero high word; falling needs the sign bit set
        // and something besides it, which rules out -0.0.
        const bool ok = increasing ? static_cast<std::int32_t>(w) > 0
                                   : (w & 0x80000000u) != 0 && (w & 0x7FFFFFFFu) != 0;
        // A NaN has a non-zero high word and can pass the word test, hence the separate check.
        if (!ok || std::isnan(h[i])) {
            freeAll();
            *err = kNotMonotonic;
            return;
        }
    }

    // Tridiagonal system for c (half the second derivative) at the inner
    // points; mu is kept in b and z in d until the coefficients replace them.
    double* mu = bt;
    double* z = dt;
    // Zero here makes c vanish at the first point, the natural condition at that end.
    mu[0] = 0;
    z[0] = 0;
    // Forward elimination. For xs 0, 1, 2 and ys 0, 1, 0: l = 4, mu[1] = 0.25 and z[1] = 3 * (-2)
    // / 4 = -1.5.
    for (std::uint32_t i = 1; i < n; ++i) {
        const double span = xs[i + 1] - xs[i - 1];
        const double l = 2 * span - h[i - 1] * mu[i - 1];
        mu[i] = h[i] / l;
        z[i] = (3 * (ys[i + 1] * h[i - 1] - span * ys[i] + ys[i - 1] * h[i]) / (h[i - 1] * h[i]) -
                h[i - 1] * z[i - 1]) /
               l;
    }
    ct[n - 1] = z[n - 1];
    // Back substitution must finish before the next loop, which overwrites mu and z through bt and
    // dt. With one segment it does not run, c is 0 and the spline is a straight line.
    for (std::uint32_t j = n - 1; j-- > 0;) ct[j] = z[j] - mu[j] * ct[j + 1];

    for (std::uint32_t j = 0; j + 1 < n; ++j) {
        // Continuing the example, c is 0 and -1.5, so b[0] = 1 + 0.5 = 1.5 and d[0] = -0.5, which
        // reaches 1 at t = 1.
        bt[j] = (ys[j + 1] - ys[j]) / h[j] - (2 * ct[j] + ct[j + 1]) * h[j] / 3;
        dt[j] = (ct[j + 1] - ct[j]) / (3 * h[j]);
    }
    // The last segment ends at the natural end, where c is 0.
    const std::uint32_t j = n - 1;
    bt[j] = (ys[j + 1] - ys[j]) / h[j] - ct[j] * h[j] * 2 / 3;
    dt[j] = -ct[j] / (3 * h[j]);

    heap::free(h);
    *b = bt;
    *c = ct;
    *d = dt;
}

void evaluateSpline(const double* ys, const double* xs, std::uint32_t count, const double* b,
                    const double* c, const double* d, double* out, const double* points,
                    std::uint32_t pointCount) {
    if (count < 2 || !b || !c || !d) return;
    SegmentFinder finder(xs, count);
    for (std::uint32_t j = 0; j < pointCount; ++j) {
        const double x = points[j];
        const std::uint32_t k = pointCount == 1 ? finder.whole(x) : finder.next(x);
        const double t = x - xs[k];
        out[j] = ((d[k] * t + c[k]) * t + b[k]) * t + ys[k];
    }
}

void integrateSplineRunning(const double* ys, const double* xs, double* out, std::uint32_t count,
                            int* err) {
    if (count == 0) return;
    if (count == 1) {
        out[0] = 0;
        return;
    }
    SplineTables s(ys, xs, count, err);
    // *err is read as well as written, so the caller must initialise it; a hard error already
    // there also stops the routine, with out unwritten.
    if (isHardError(*err) || !s.built()) return;
    // out must not overlap ys or xs, because earlier samples are read again after their out
    // element is stored.
    out[0] = 0;
    for (std::uint32_t i = 1; i < count; ++i)
        out[i] = out[i - 1] + s.segmentIntegral(ys, i - 1, xs[i] - xs[i - 1]);
}

double integrateSplineTotal(const double* ys, const double* xs, std::uint32_t count, int* err) {
    if (count < 2) return 0;
    SplineTables s(ys, xs, count, err);
    if (isHardError(*err) || !s.built()) return 0;
    double total = 0;
    for (std::uint32_t i = 0; i + 1 < count; ++i)
        total += s.segmentIntegral(ys, i, xs[i + 1] - xs[i]);
    return total;
}

double integrateSplineBetween(const double* ys, const double* xs, std::uint32_t count,
                              double lower, double upper, int* err) {
    if (lower == upper || count < 2) return 0;
    SplineTables s(ys, xs, count, err);
    if (isHardError(*err) || !s.built()) return 0;

    const bool increasing = isIncreasing(xs);
    double sign = 1;
    // Puts the bounds in table order, so that k1 <= k2 below, and remembers the reversal in sign.
    if (increasing ? upper < lower : upper > lower) {
        std::swap(lower, upper);
        sign = -1;
    }
    const double lo = increasing ? xs[0] : xs[count - 1];
    const double hi = increasing ? xs[count - 1] : xs[0];
    auto clamp = [&](double v) { return v < lo ? lo : (v > hi ? hi : v); };
    // Nothing outside the samples is integrated, unlike evaluateSpline, which extrapolates.
    lower = clamp(lower);
    upper = clamp(upper);
    if (lower == upper) return 0;

    SegmentFinder finder(xs, count);
    const std::uint32_t k1 = finder.whole(lower);
    const std::uint32_t k2 = finder.whole(upper);
    double sum;
    if (k1 == k2) {
        // Segment integrals start at the segment's first point, so a part of one is the difference
        // of two.
        sum = s.segmentIntegral(ys, k1, upper - xs[k1]) - s.segmentIntegral(ys, k1, lower - xs[k1]);
    } else {
        sum = s.segmentIntegral(ys, k1, xs[k1 + 1] - xs[k1]) -
              s.segmentIntegral(ys, k1, lower - xs[k1]);
        for (std::uint32_t j = k1 + 1; j < k2; ++j)
            sum += s.segmentIntegral(ys, j, xs[j + 1] - xs[j]);
        sum += s.segmentIntegral(ys, k2, upper - xs[k2]);
    }
    return sign * sum;
}

void differentiateSplineAtSamples(const double* ys, const double* xs, double* out,
                                  std::uint32_t count, int* err) {
    if (count == 0) return;
    if (count == 1) {
        out[0] = 0;
        return;
    }
    SplineTables s(ys, xs, count, err);
    if (isHardError(*err) || !s.built()) return;
    const std::uint32_t last = count - 2;
    // At a segment's start the offset is 0 and the cubic's derivative is just b.
    for (std::uint32_t i = 0; i <= last; ++i) out[i] = s.b[i];
    const double h = xs[count - 1] - xs[count - 2];
    // The final sample starts no segment, so the last cubic is differentiated at its far end.
    out[count - 1] = s.b[last] + 2 * s.c[last] * h + 3 * s.d[last] * h * h;
}

double findSplineZeroCrossing(const double* ys, const double* xs, std::uint32_t count, int* err) {
    if (count == 0) {
        *err = kNotConverging;
        return 0;
    }
    if ((signword::highUnsigned(ys[0]) & 0x7FFFFFFFu) == 0) return xs[0];
    // count stands for "no sign change found"; a real k is at most count - 2, so k + 1 is a valid
    // sample.
    std::uint32_t k = count;
    for (std::uint32_t i = 1; i < count; ++i) {
        if (std::fabs(ys[i]) < 1e-15) return xs[i];
        if (std::signbit(ys[i]) != std::signbit(ys[0])) {
            k = i - 1;
            break;
        }
    }
    if (k == count) {
        *err = kNotConverging;
        return 0;
    }
    SplineTables s(ys, xs, count, err);
    if (!s.built()) return 0;

    // Brent's method on the segment's cubic, t from 0 to the step.
    auto p = [&](double t) { return ((s.d[k] * t + s.c[k]) * t + s.b[k]) * t + ys[k]; };
    double a = 0, fa = ys[k];
    double b = xs[k + 1] - xs[k], fb = ys[k + 1];
    double c = b, fc = fb;
    double d = b - a, e = d;
    for (int iter = 0; iter < 100; ++iter) {
        // The zero must stay between b and c. When their values share a sign, c goes back to a,
        // the previous estimate; this also happens on the first pass, where c starts equal to b.
        if (sameStrictSign(fb, fc)) {
            c = a;
            fc = fa;
            d = e = b - a;
        }
        // Keeps b the estimate with the smaller residual.
        if (std::fabs(fc) < std::fabs(fb)) {
            a = b, b = c, c = a;
            fa = fb, fb = fc, fc = fa;
        }
        const double tol1 = 0x1p-51 * std::fabs(b) + 5e-16;
        const double xm = 0.5 * (c - b);
        if (std::fabs(xm) <= tol1 || fb == 0) {
            if (sameStrictSign(fb, fc) && std::fabs(fb) > 5e-16) *err = kNotConverging;
            // b is an offset within the segment, so the segment's start is added back.
            return xs[k] + b;
        }
        brent::chooseStep(a, b, c, fa, fb, fc, xm, tol1, d, e);
        a = b;
        fa = fb;
        // Moves by at least tol1 towards c, so that tiny steps cannot stall the search.
        b += std::fabs(d) > tol1 ? d : std::copysign(tol1, xm);
        fb = p(b);
    }
    *err = kNotConverging;
    return 0;
}
