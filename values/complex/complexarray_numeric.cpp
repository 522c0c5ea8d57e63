// The complex array's numerical operations: they hand its two buffers to the
// numerical library. Routines of real data (interpolation, splines, sampled
// integrals and derivatives) take the real parts and then the imaginary
// parts, with the same table or grid; the linear solve and the Fourier
// transform work on both buffers at once.
#include <cstring>

#include "complexarray.h"
#include "complexarray_operand.h"
#include "core/runtime/errors.h"
#include "core/runtime/heap.h"
#include "values/arraystore.h"
#include "values/errorword.h"
#include "values/numlib/fft.h"
#include "values/numlib/linalg.h"
#include "values/numlib/spline.h"

using arraystore::countOf;
using complexarray::Operand;
using LD = long double;

namespace {

// Copies src's elements into (re, im): a real source has imaginary parts 0,
// a scalar answers for every index. Nothing is copied onto itself.
void copyElements(const qData* src, double* re, double* im, std::uint32_t n) {
    const Operand s(src);
    if (s.re == re && s.im == im) return;
    for (std::uint32_t i = 0; i < n; ++i) {
        const std::uint32_t j = s.isArray() ? i : 0;
        re[i] = s.r(j);
        im[i] = s.m(j);
    }
}

// A table of a single point has no segment to interpolate on: it stands
// for the constant it holds, in each part. An empty table changes nothing.
bool constantTable(const double* ys, std::uint32_t points, double* re, double* im, std::uint32_t n) {
    if (points != 1) return false;
    for (std::uint32_t i = 0; i < n; ++i) re[i] = im[i] = ys[0];
    return true;
}

}  // namespace

// --- linear interpolation ------------------------------------------------------------------------------

void qComplexArray::interpolateLinearInPlace(const double* ys, const double* xs, std::uint32_t points,
                                             const std::uint32_t* dims, int* err) {
    const std::uint32_t n = countOf(dims);
    if (constantTable(ys, points, realBuffer_, imagBuffer_, n)) return;
    double* slopes = nullptr;
    buildSlopeTable(ys, xs, points, &slopes, err);
    if (slopes != nullptr && !valueerror::stops(err)) {
        interpolateLinearTable(ys, xs, points, slopes, realBuffer_, realBuffer_, n);
        interpolateLinearTable(ys, xs, points, slopes, imagBuffer_, imagBuffer_, n);
    }
    heap::free(slopes);
}

void qComplexArray::interpolateLinearFrom(const double* ys, const double* xs, std::uint32_t points, const qData* src,
                                          const std::uint32_t* dims, int* err) {
    const std::uint32_t n = countOf(dims);
    if (constantTable(ys, points, realBuffer_, imagBuffer_, n)) return;
    double* slopes = nullptr;
    buildSlopeTable(ys, xs, points, &slopes, err);
    // The points are taken only once the table stands: a failed table leaves
    // no points, 0 as in a new result.
    if (!valueerror::stops(err)) {
        copyElements(src, realBuffer_, imagBuffer_, n);
        interpolateLinearWithSlopesInPlace(ys, xs, points, slopes, dims);
    } else {
        clear(dims);
    }
    heap::free(slopes);
}

void qComplexArray::interpolateLinearWithSlopesInPlace(const double* ys, const double* xs, std::uint32_t points,
                                                       const double* slopes, const std::uint32_t* dims) {
    const std::uint32_t n = countOf(dims);
    if (constantTable(ys, points, realBuffer_, imagBuffer_, n)) return;
    interpolateLinearTable(ys, xs, points, slopes, realBuffer_, realBuffer_, n);
    interpolateLinearTable(ys, xs, points, slopes, imagBuffer_, imagBuffer_, n);
}

void qComplexArray::interpolateLinearWithSlopesFrom(const double* ys, const double* xs, std::uint32_t points,
                                                    const double* slopes, const qData* src,
                                                    const std::uint32_t* dims) {
    copyElements(src, realBuffer_, imagBuffer_, countOf(dims));
    interpolateLinearWithSlopesInPlace(ys, xs, points, slopes, dims);
}

// --- cubic splines ---------------------------------------------------------------------------------------

void qComplexArray::interpolateSplineInPlace(const double* ys, const double* xs, std::uint32_t points,
                                             const std::uint32_t* dims, int* err) {
    const std::uint32_t n = countOf(dims);
    if (constantTable(ys, points, realBuffer_, imagBuffer_, n)) return;
    double *b = nullptr, *c = nullptr, *d = nullptr;
    buildNaturalSpline(ys, xs, points, &b, &c, &d, err);
    if (b != nullptr && !valueerror::stops(err)) interpolateSplineWithTablesInPlace(ys, xs, points, b, c, d, dims);
    heap::free(b);
    heap::free(c);
    heap::free(d);
}

void qComplexArray::interpolateSplineFrom(const double* ys, const double* xs, std::uint32_t points, const qData* src,
                                          const std::uint32_t* dims, int* err) {
    const std::uint32_t n = countOf(dims);
    if (constantTable(ys, points, realBuffer_, imagBuffer_, n)) return;
    double *b = nullptr, *c = nullptr, *d = nullptr;
    buildNaturalSpline(ys, xs, points, &b, &c, &d, err);
    if (!valueerror::stops(err)) {
        copyElements(src, realBuffer_, imagBuffer_, n);
        if (b != nullptr) interpolateSplineWithTablesInPlace(ys, xs, points, b, c, d, dims);
    } else {
        clear(dims);
    }
    heap::free(b);
    heap::free(c);
    heap::free(d);
}

void qComplexArray::interpolateSplineWithTablesInPlace(const double* ys, const double* xs, std::uint32_t points,
                                                       const double* b, const double* c, const double* d,
                                                       const std::uint32_t* dims) {
    const std::uint32_t n = countOf(dims);
    if (constantTable(ys, points, realBuffer_, imagBuffer_, n)) return;
    evaluateSpline(ys, xs, points, b, c, d, realBuffer_, realBuffer_, n);
    evaluateSpline(ys, xs, points, b, c, d, imagBuffer_, imagBuffer_, n);
}

void qComplexArray::interpolateSplineWithTablesFrom(const double* ys, const double* xs, std::uint32_t points,
                                                    const double* b, const double* c, const double* d,
                                                    const qData* src, const std::uint32_t* dims) {
    copyElements(src, realBuffer_, imagBuffer_, countOf(dims));
    interpolateSplineWithTablesInPlace(ys, xs, points, b, c, d, dims);
}

// --- polynomials ---------------------------------------------------------------------------------------------

namespace {

// c0 + c1 z + ... + c(k-1) z^(k-1) at every point of (re, im), by Horner's
// scheme in extended precision. Without a count every element becomes the
// coefficient value itself.
void evaluatePolynomial(const qData* coeffs, const std::uint32_t* coeffDims, const Operand& points, double* re,
                        double* im, std::uint32_t n) {
    const std::uint32_t k = coeffDims ? coeffDims[0] : 0;
    if (k == 0) {
        const double cr = static_cast<double>(coeffs->getReal()), ci = static_cast<double>(coeffs->getImag());
        for (std::uint32_t i = 0; i < n; ++i) {
            re[i] = cr;
            im[i] = ci;
        }
        return;
    }
    const Operand c(coeffs);
    for (std::uint32_t i = 0; i < n; ++i) {
        const std::uint32_t at = points.isArray() ? i : 0;
        // The point is read before the element is overwritten.
        const LD x = points.r(at), y = points.m(at);
        LD pr = c.r(k - 1), pi = c.m(k - 1);
        for (std::uint32_t j = k - 1; j-- > 0;) {
            const LD nextRe = pr * x - pi * y + c.r(j);
            pi = pr * y + c.m(j) + pi * x;
            pr = nextRe;
        }
        re[i] = static_cast<double>(pr);
        im[i] = static_cast<double>(pi);
    }
}

}  // namespace

void qComplexArray::polyvalInPlace(const qData* coeffs, const std::uint32_t* coeffDims, const std::uint32_t* dims) {
    evaluatePolynomial(coeffs, coeffDims, Operand(this), realBuffer_, imagBuffer_, countOf(dims));
}

void qComplexArray::polyvalFrom(const qData* coeffs, const std::uint32_t* coeffDims, const qData* src,
                                const std::uint32_t* dims) {
    evaluatePolynomial(coeffs, coeffDims, Operand(src), realBuffer_, imagBuffer_, countOf(dims));
}

// --- sampled integrals and derivatives -------------------------------------------------------------------------

namespace {

using SampleRoutine = void (*)(const double* ys, const double* xs, double* out, std::uint32_t count, int* err);

// Runs the routine on the real parts and, unless that stopped with a code
// above 4, on the imaginary parts. The routine writes its results while it
// still reads the samples, so samples and results never share a buffer: an
// in-place run goes through a work block (36 when it cannot be had).
void runOnParts(SampleRoutine routine, const Operand& samples, const qData* grid, double* re, double* im,
                std::uint32_t n, int* err) {
    const double* xs = grid ? grid->getRealBuffer() : nullptr;
    if (xs == nullptr || !samples.isArray()) return;
    double* work = nullptr;
    if (samples.re == re || samples.im == im) {
        work = static_cast<double*>(arraystore::allocElements(n, sizeof(double), false));
        if (work == nullptr) {
            valueerror::store(err, valueerror::kMemoryAllocationFailed);
            return;
        }
    }
    const auto runPart = [&](const double* ys, double* out) {
        if (ys == nullptr) {
            // A real sample vector has imaginary parts 0, whose integral and
            // derivative are 0.
            if (n > 0) std::memset(out, 0, n * sizeof(double));
            return;
        }
        double* target = work ? work : out;
        routine(ys, xs, target, n, err);
        if (work && !valueerror::stops(err) && n > 0) std::memcpy(out, work, n * sizeof(double));
    };
    runPart(samples.re, re);
    if (!valueerror::stops(err)) runPart(samples.im, im);
    heap::free(work);
}

}  // namespace

void qComplexArray::integrateSamplesInPlace(const qData* xs, const std::uint32_t* dims, int* err) {
    runOnParts(integrateSplineRunning, Operand(this), xs, realBuffer_, imagBuffer_, countOf(dims), err);
}

// Samples or a grid that fail leave nothing, as in a new result.
void qComplexArray::integrateSamplesFrom(const qData* ys, const qData* xs, const std::uint32_t* dims, int* err) {
    runOnParts(integrateSplineRunning, Operand(ys), xs, realBuffer_, imagBuffer_, countOf(dims), err);
    if (valueerror::stops(err)) clear(dims);
}

void qComplexArray::differentiateSamplesInPlace(const qData* xs, const std::uint32_t* dims, int* err) {
    runOnParts(differentiateSplineAtSamples, Operand(this), xs, realBuffer_, imagBuffer_, countOf(dims), err);
}

void qComplexArray::differentiateSamplesFrom(const qData* ys, const qData* xs, const std::uint32_t* dims,
                                             int* err) {
    runOnParts(differentiateSplineAtSamples, Operand(ys), xs, realBuffer_, imagBuffer_, countOf(dims), err);
    if (valueerror::stops(err)) clear(dims);
}

// --- linear systems -----------------------------------------------------------------------------------------------

void qComplexArray::solveLinearFrom(const qData* matrix, const qData* rhs, const std::uint32_t* dims, int* err) {
    const std::uint32_t k = countOf(dims);
    if (k == 0 || matrix == nullptr || rhs == nullptr) return;
    // A matrix is a nested array of rows, all real or all complex; anything
    // else has no rows to hand the solver.
    const qData* first = matrix->getElementAt(0);
    const bool complexMatrix = first && first->getImagBuffer() != nullptr;
    for (std::uint32_t i = 0; i < k; ++i) {
        const qData* row = matrix->getElementAt(i);
        if (row == nullptr || row->getRealBuffer() == nullptr || (complexMatrix && row->getImagBuffer() == nullptr)) {
            valueerror::store(err, valueerror::kInternalError);
            return;
        }
    }
    const double** realRows = heap::allocArray<const double*>(k);
    const double** imagRows = complexMatrix ? heap::allocArray<const double*>(k) : nullptr;
    if (realRows == nullptr || (complexMatrix && imagRows == nullptr)) {
        heap::free(realRows);
        heap::free(imagRows);
        valueerror::store(err, valueerror::kMemoryAllocationFailed);
        return;
    }
    for (std::uint32_t i = 0; i < k; ++i) {
        const qData* row = matrix->getElementAt(i);
        realRows[i] = row->getRealBuffer();
        if (imagRows) imagRows[i] = row->getImagBuffer();
    }
    // The right-hand side becomes the solution in place; a real one has
    // imaginary parts 0.
    copyElements(rhs, realBuffer_, imagBuffer_, k);
    if (complexMatrix)
        solveLinearComplex(realRows, imagRows, realBuffer_, imagBuffer_, k, err);
    else
        solveLinearRealComplex(realRows, realBuffer_, imagBuffer_, k, err);
    heap::free(realRows);
    heap::free(imagRows);
}

// --- the half swap ---------------------------------------------------------------------------------------------------

namespace {

// Exchanges elements 0 .. h-1 with s .. s+h-1 (h = n/2 rounded down, s
// rounded up); an odd count's middle element stays. Through a scratch block
// when the heap gives one, else pair by pair.
void swapHalves(double* p, std::uint32_t n, double* scratch) {
    const std::uint32_t h = n / 2, s = n - h;
    if (h == 0) return;
    const std::size_t bytes = static_cast<std::size_t>(h) * sizeof(double);
    if (scratch != nullptr) {
        std::memcpy(scratch, p, bytes);
        std::memcpy(p, p + s, bytes);
        std::memcpy(p + s, scratch, bytes);
        return;
    }
    for (std::uint32_t i = 0; i < h; ++i) {
        const double t = p[i];
        p[i] = p[s + i];
        p[s + i] = t;
    }
}

// src's halves exchanged into out (a different buffer).
void swapHalvesInto(double* out, const double* src, std::uint32_t n) {
    const std::uint32_t h = n / 2, s = n - h;
    const std::size_t bytes = static_cast<std::size_t>(h) * sizeof(double);
    if (h > 0) {
        std::memcpy(out, src + s, bytes);
        std::memcpy(out + s, src, bytes);
    }
    if (s > h) out[h] = src[h];
}

}  // namespace

void qComplexArray::swapHalvesInPlace(const std::uint32_t* dims) {
    const std::uint32_t n = countOf(dims);
    double* scratch = static_cast<double*>(arraystore::allocElements(n / 2, sizeof(double), false));
    swapHalves(realBuffer_, n, scratch);
    swapHalves(imagBuffer_, n, scratch);
    heap::free(scratch);
}

void qComplexArray::swapHalvesFrom(const qData* src, const std::uint32_t* dims) {
    const Operand s(src);
    const std::uint32_t n = countOf(dims);
    if (s.re == realBuffer_ && s.im == imagBuffer_) {
        swapHalvesInPlace(dims);
        return;
    }
    if (s.isRealArray()) {
        swapHalvesInto(realBuffer_, s.re, n);
        if (n > 0) std::memset(imagBuffer_, 0, n * sizeof(double));
        return;
    }
    if (!s.isArray()) {
        // A scalar is the same at both ends.
        copyElements(src, realBuffer_, imagBuffer_, n);
        return;
    }
    swapHalvesInto(realBuffer_, s.re, n);
    swapHalvesInto(imagBuffer_, s.im, n);
}

void qComplexArray::swapHalvesAlongInPlace(int, std::uint32_t, const std::uint32_t* dims) { swapHalvesInPlace(dims); }

void qComplexArray::swapHalvesAlongFrom(const qData* src, int, std::uint32_t, const std::uint32_t* dims) {
    swapHalvesFrom(src, dims);
}

// --- the Fourier transform -------------------------------------------------------------------------------------------

void qComplexArray::fftInPlace(std::uint32_t, const std::uint32_t* dims, int direction, int* err) {
    // The language checks the length before it asks for a transform; a
    // length that slipped past is reported rather than silently ignored.
    if (!fftRadix2(countOf(dims), realBuffer_, imagBuffer_, direction)) valueerror::store(err, errNotPowerOfTwo);
}

void qComplexArray::fftAlongInPlace(int, std::uint32_t dimCount, const std::uint32_t* dims, int direction,
                                    int* err) {
    fftInPlace(dimCount, dims, direction, err);
}
