#include "values/numlib/userfunc.h"

#include "core/heap.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace {

constexpr int kNotConverging = 3;
constexpr int kNoMemory = 36;

// One call of the program's function on n points. The evaluator gets a
// word of its own, so a code left in the caller's word by earlier work does
// not look like a failure of this call, and a failure is never lost: its
// code goes into the caller's word and the routine stops.
bool evaluate(qFunctionEvaluator& evaluator, double* x, std::uint32_t n, int* err) {
    int code = 0;
    evaluator.evaluate(x, n, &code);
    if (code == 0) return true;
    *err = code;
    return false;
}

// Sign tests rather than products: a product of two tiny values of opposite
// sign can underflow to zero and hide the sign change.
bool oppositeSigns(double u, double v) { return (u < 0 && v > 0) || (u > 0 && v < 0); }
bool sameStrictSign(double u, double v) { return (u > 0 && v > 0) || (u < 0 && v < 0); }

}  // namespace

long double findRoot(qFunctionEvaluator& evaluator, double x0, double tol, int* err) {
    if (!(tol > 1e-15)) tol = 1e-15;

    double p[2] = {x0 - tol, x0 + tol};
    double a = p[0], b = p[1];
    if (!evaluate(evaluator, p, 2, err)) return 0;
    double fa = p[0], fb = p[1];
    const double fa0 = fa;
    double step = tol;

    // Widen outward on the side whose value is smaller in size, which is
    // the side the root most likely lies on.
    for (int i = 0; i < 100 && !oppositeSigns(fa, fb); ++i) {
        step = 1.6 * step;
        if (std::fabs(fa) < std::fabs(fb)) {
            a = a - step;
            p[0] = a;
            if (!evaluate(evaluator, p, 1, err)) return 0;
            fa = p[0];
        } else if (std::fabs(fb) < std::fabs(fa)) {
            b = b + step;
            p[0] = b;
            if (!evaluate(evaluator, p, 1, err)) return 0;
            fb = p[0];
        } else {
            a = a - step;
            b = b + step;
            p[0] = a;
            p[1] = b;
            if (!evaluate(evaluator, p, 2, err)) return 0;
            fa = p[0];
            fb = p[1];
            // A function symmetric about x0 keeps both sides equal; the
            // first point on the left may still bracket the root with b.
            if (oppositeSigns(fa0, fb)) {
                a = x0 - tol;
                fa = fa0;
                break;
            }
        }
    }

    // Brent's method.
    double c = b, fc = fb;
    double d = b - a, e = d;
    for (int iter = 0; iter < 100; ++iter) {
        if (sameStrictSign(fb, fc)) {
            c = a;
            fc = fa;
            d = e = b - a;
        }
        if (std::fabs(fc) < std::fabs(fb)) {
            a = b, b = c, c = a;
            fa = fb, fb = fc, fc = fa;
        }
        if (fb == 0) return b;
        const double tol1 = 0x1p-51 * std::fabs(b) + 0.5 * tol;
        const double xm = 0.5 * (c - b);
        if (std::fabs(xm) <= tol1) {
            if (sameStrictSign(fb, fc) && std::fabs(fb) > 0.5 * tol) *err = kNotConverging;
            return b;
        }
        if (std::fabs(e) >= tol1 && std::fabs(fa) > std::fabs(fb)) {
            const double s = fb / fa;
            double pp, q;
            if (a == c) {
                pp = 2 * xm * s;
                q = 1 - s;
            } else {
                q = fa / fc;
                const double r = fb / fc;
                pp = s * (2 * xm * q * (q - r) - (b - a) * (r - 1));
                q = (q - 1) * (r - 1) * (s - 1);
            }
            if (pp > 0) q = -q;
            pp = std::fabs(pp);
            const double min1 = 3 * xm * q - std::fabs(tol1 * q);
            const double min2 = std::fabs(e * q);
            if (2 * pp < (min1 < min2 ? min1 : min2)) {
                e = d;
                d = pp / q;
            } else {
                d = xm;
                e = d;
            }
        } else {
            d = xm;
            e = d;
        }
        a = b;
        fa = fb;
        b += std::fabs(d) > tol1 ? d : std::copysign(tol1, xm);
        p[0] = b;
        if (!evaluate(evaluator, p, 1, err)) return 0;
        fb = p[0];
    }
    *err = kNotConverging;
    return 0;
}

double integrateFunction(qFunctionEvaluator& evaluator, double a, double b, double* fa,
                         double tol, int* err) {
    constexpr std::uint32_t kBatch = 256;
    double* x = heap::allocArray<double>(kBatch, false);
    if (!x) {
        *err = kNoMemory;
        return 0;
    }

    double h = (b - a) * 0.5;
    x[0] = b;
    x[1] = a + h;
    if (!evaluate(evaluator, x, 2, err)) {
        heap::free(x);
        return 0;
    }
    const double fb = x[0], fm = x[1];
    const double t1 = (*fa + fb) * h;
    double t = h * fm + 0.5 * t1;
    double s = (4 * t - t1) / 3;
    *fa = fb;

    double hh = h * 0.5;
    std::uint32_t np = 2;
    double sNew = s;
    for (int stepNo = 0; stepNo < 16; ++stepNo) {
        // The new points are the midpoints of the current steps, generated by
        // repeated addition and evaluated in batches of at most 256.
        long double sum = 0;
        double next = a + hh;
        for (std::uint32_t done = 0; done < np;) {
            const std::uint32_t n = np - done < kBatch ? np - done : kBatch;
            for (std::uint32_t i = 0; i < n; ++i) {
                x[i] = next;
                next += h;
            }
            if (!evaluate(evaluator, x, n, err)) {
                heap::free(x);
                return s;
            }
            for (std::uint32_t i = 0; i < n; ++i) sum += x[i];
            done += n;
        }
        const double tNew = hh * static_cast<double>(sum) + 0.5 * t;
        sNew = (4 * tNew - t) / 3;
        if (std::fabs(sNew - s) <= std::fabs(s) * tol) {
            heap::free(x);
            return sNew;
        }
        h = hh;
        hh = hh * 0.5;
        np = 2 * np;
        t = tNew;
        s = sNew;
    }
    heap::free(x);
    *err = kNotConverging;
    return sNew;
}

double differentiateFunction(qFunctionEvaluator& evaluator, double x, int* err) {
    constexpr int kSize = 10;
    double** a = heap::allocArray<double*>(kSize, false);
    double* cells = heap::allocArray<double>(kSize * kSize, false);
    if (!a || !cells) {
        heap::free(cells);
        heap::free(a);
        *err = kNoMemory;
        return 0;
    }
    for (int i = 0; i < kSize; ++i) a[i] = cells + i * kSize;
    auto finish = [&](double result) {
        heap::free(cells);
        heap::free(a);
        return result;
    };

    double ans = 0;
    double h = 0.5 * (std::fabs(x) >= 0.1 ? std::fabs(x) : 0.1);
    double p[2];
    auto centralDifference = [&](double* out) {
        p[0] = x - h;
        p[1] = x + h;
        if (!evaluate(evaluator, p, 2, err)) return false;
        *out = (p[1] - p[0]) / (2 * h);
        return true;
    };

    for (int pass = 0; pass < 64; ++pass) {
        if (!centralDifference(&a[0][0])) return finish(ans);
        double estimate = std::numeric_limits<double>::infinity();
        for (int i = 1; i < kSize; ++i) {
            h = 0.5 * h;
            if (!centralDifference(&a[0][i])) return finish(ans);
            double fac = 4;
            for (int j = 1; j <= i; ++j) {
                a[j][i] = (a[j - 1][i] * fac - a[j - 1][i - 1]) / (fac - 1);
                fac = 4 * fac;
                const double errt = std::fmax(std::fabs(a[j][i] - a[j - 1][i]),
                                              std::fabs(a[j][i] - a[j - 1][i - 1]));
                if (errt <= estimate) {
                    estimate = errt;
                    ans = a[j][i];
                }
            }
            // Higher orders no longer help once the diagonal moves away.
            if (std::fabs(a[i][i] - a[i - 1][i - 1]) >= 2 * estimate) break;
        }
        if (estimate <= std::fabs(ans) * 1e-6) return finish(ans);
        if (h < 2.2250738585072014e-308) {
            *err = kNotConverging;
            return finish(ans);
        }
    }
    *err = kNotConverging;
    return finish(ans);
}
