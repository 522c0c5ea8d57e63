#include "values/numlib/fit.h"

#include "core/runtime/errors.h"
#include "core/runtime/heap.h"
#include "values/numlib/linalg.h"

#include <cstddef>

namespace {

constexpr int kNoMemory = errMemory;

// Solves the (weighted) least-squares system whose rows are `design`;
// with sigmas, every row and its right-hand value are divided by sigma.
void solveWeighted(double** design, std::uint32_t coefCount, const double* ys,
                   const double* sigmas, std::uint32_t count, double* coefficients, int* err) {
    if (count == 0 || coefCount == 0) return;  // nothing to fit
    if (!sigmas) {
        svdSolve(design, ys, coefficients, count, coefCount, err);
        return;
    }
    double* rhs = heap::allocArray<double>(count, false);
    if (!rhs) {
        *err = kNoMemory;
        return;
    }
    for (std::uint32_t i = 0; i < count; ++i) {
        const double w = 1 / sigmas[i];
        for (std::uint32_t k = 0; k < coefCount; ++k) design[i][k] *= w;
        rhs[i] = ys[i] * w;
    }
    svdSolve(design, rhs, coefficients, count, coefCount, err);
    heap::free(rhs);
}

}  // namespace

void fitStraightLine(const double* xs, const double* ys, const double* sigmas,
                     std::uint32_t count, double* result) {
    long double ss = 0, sx = 0, sy = 0;
    if (sigmas) {
        for (std::uint32_t i = 0; i < count; ++i) {
            const long double wt = 1.0L / (static_cast<long double>(sigmas[i]) * sigmas[i]);
            ss += wt;
            sx += xs[i] * wt;
            sy += ys[i] * wt;
        }
    } else {
        for (std::uint32_t i = 0; i < count; ++i) {
            sx += xs[i];
            sy += ys[i];
        }
        ss = count;
    }
    // Centring on the mean abscissa keeps the slope's sums well conditioned.
    const double sxoss = static_cast<double>(sx / ss);
    long double st2 = 0, b = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        if (sigmas) {
            const long double t = (xs[i] - static_cast<long double>(sxoss)) / sigmas[i];
            st2 += t * t;
            b += t * ys[i] / sigmas[i];
        } else {
            const long double t = xs[i] - static_cast<long double>(sxoss);
            st2 += t * t;
            b += t * ys[i];
        }
    }
    b = b / st2;
    result[0] = static_cast<double>((sy - sx * b) / ss);
    result[1] = static_cast<double>(b);
}

void fitBasis(double** design, std::uint32_t coefCount, const double* ys, const double* sigmas,
              std::uint32_t count, double* coefficients, int* err) {
    solveWeighted(design, coefCount, ys, sigmas, count, coefficients, err);
}

void fitChebyshev(bool toPower, const double* xs, const double* ys, const double* sigmas,
                  std::uint32_t count, double* coefficients, std::uint32_t coefCount, int* err) {
    if (count == 0 || coefCount == 0) return;
    double* xx = heap::allocArray<double>(count, false);
    double** rows = heap::allocArray<double*>(count, false);
    double* cells = heap::allocArray<double>(static_cast<std::size_t>(count) * coefCount, false);
    // The solution goes here first, so a conversion that fails for memory
    // leaves the caller's coefficients untouched.
    double* work = heap::allocArray<double>(coefCount, false);
    auto freeAll = [&] {
        heap::free(work);
        heap::free(cells);
        heap::free(rows);
        heap::free(xx);
    };
    if (!xx || !rows || !cells || !work) {
        freeAll();
        *err = kNoMemory;
        return;
    }

    double xmin = xs[0], xmax = xs[0];
    for (std::uint32_t i = 1; i < count; ++i) {
        if (xs[i] < xmin) xmin = xs[i];
        if (xs[i] > xmax) xmax = xs[i];
    }
    // All points at one abscissa leave no interval to map; a plain shift
    // keeps the design matrix finite and lets the solver report the rank.
    const double scale = xmax > xmin ? 2 / (xmax - xmin) : 1.0;
    const double mid = (xmax + xmin) * 0.5;
    const double midScaled = mid * scale;
    for (std::uint32_t i = 0; i < count; ++i) xx[i] = xs[i] * scale - midScaled;

    for (std::uint32_t i = 0; i < count; ++i) {
        double* row = cells + static_cast<std::size_t>(i) * coefCount;
        rows[i] = row;
        row[0] = 1;
        if (coefCount >= 2) row[1] = xx[i];
        for (std::uint32_t k = 2; k < coefCount; ++k) row[k] = 2 * xx[i] * row[k - 1] - row[k - 2];
    }

    for (std::uint32_t k = 0; k < coefCount; ++k) work[k] = coefficients[k];
    solveWeighted(rows, coefCount, ys, sigmas, count, work, err);
    bool keep = true;
    if (toPower && !isHardError(*err)) {
        chebyshevToPower(work, coefCount, err, scale, mid);
        keep = *err != kNoMemory;
    }
    if (keep)
        for (std::uint32_t k = 0; k < coefCount; ++k) coefficients[k] = work[k];
    freeAll();
}

void chebyshevToPower(double* c, std::uint32_t count, int* err, double scale, double mid) {
    if (count == 0) return;
    double* d = heap::allocArray<double>(count, true);
    double* dd = heap::allocArray<double>(count, true);
    if (!d || !dd) {
        heap::free(dd);
        heap::free(d);
        *err = kNoMemory;
        return;
    }
    // Clenshaw-style recurrence from the highest term down, giving the power
    // coefficients in the mapped variable t.
    d[0] = c[count - 1];
    for (std::uint32_t j = count - 2; j >= 1 && j < count; --j) {
        for (std::uint32_t k = count - j; k >= 1; --k) {
            const double sv = d[k];
            d[k] = 2 * d[k - 1] - dd[k];
            dd[k] = sv;
        }
        const double sv = d[0];
        d[0] = c[j] - dd[0];
        dd[0] = sv;
    }
    for (std::uint32_t j = count - 1; j >= 1; --j) c[j] = d[j - 1] - dd[j];
    c[0] = c[0] - dd[0];
    heap::free(dd);
    heap::free(d);

    // Undo the mapping t = (x - mid) * scale: first powers of (x - mid),
    // then the shift by repeated synthetic division.
    double fac = scale;
    for (std::uint32_t j = 1; j < count; ++j) {
        c[j] *= fac;
        fac *= scale;
    }
    for (std::uint32_t j = 0; j + 1 < count; ++j)
        for (std::uint32_t k = count - 1; k >= j + 1; --k) c[k - 1] = c[k - 1] - mid * c[k];
}
