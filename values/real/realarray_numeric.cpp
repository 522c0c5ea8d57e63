// The real array's numerical operations over the numerical library:
// interpolation in tables, least-squares fits, integrals and derivatives of
// samples and of program functions, roots, and linear systems.
#include <cstring>

#include "core/runtime/heap.h"
#include "realarray.h"
#include "realarray_loops.h"
#include "values/arraystore.h"
#include "values/errorword.h"
#include "values/numlib/evaluator.h"
#include "values/numlib/fit.h"
#include "values/numlib/linalg.h"
#include "values/numlib/spline.h"
#include "values/numlib/userfunc.h"

using arraystore::countOf;

namespace {

// The points of a from form: src's buffer, or a copy of its elements in
// this array's own buffer when src has none (the routines read memory).
const double* pointsOf(double* own, const qData* src, std::uint32_t n) {
    if (const double* p = src->getRealBuffer()) return p;
    realloop::mapFrom(own, src, n, [](long double x) { return x; });
    return own;
}

const double* bufferOrNull(const qData* v) { return v ? v->getRealBuffer() : nullptr; }

// A table of the first `rows` row buffers of a matrix operand. Null with 36
// when it cannot be allocated, with 35 when a row is not a real vector.
const double** rowTable(const qData* matrix, std::uint32_t rows, int* err) {
    const double** table = heap::allocArray<const double*>(rows);
    if (table == nullptr) {
        valueerror::store(err, valueerror::kMemoryAllocationFailed);
        return nullptr;
    }
    for (std::uint32_t i = 0; i < rows; ++i) {
        const qData* row = matrix->getElementAt(i);
        table[i] = row ? row->getRealBuffer() : nullptr;
        if (table[i] == nullptr) {
            heap::free(table);
            valueerror::store(err, valueerror::kInternalError);
            return nullptr;
        }
    }
    return table;
}

// One point of the program's function: x replaced by f(x).
int evaluateOnce(qFunctionEvaluator* function, double* x) {
    int code = 0;
    function->evaluate(x, 1, &code);
    return code;
}

void linear(const double* ys, const double* xs, std::uint32_t count, double* out, const double* points,
            std::uint32_t n, int* err) {
    double* slopes = nullptr;
    buildSlopeTable(ys, xs, count, &slopes, err);
    if (!valueerror::stops(err)) interpolateLinearTable(ys, xs, count, slopes, out, points, n);
    heap::free(slopes);
}

void spline(const double* ys, const double* xs, std::uint32_t count, double* out, const double* points,
            std::uint32_t n, int* err) {
    double *b = nullptr, *c = nullptr, *d = nullptr;
    buildNaturalSpline(ys, xs, count, &b, &c, &d, err);
    if (!valueerror::stops(err)) evaluateSpline(ys, xs, count, b, c, d, out, points, n);
    heap::free(b);
    heap::free(c);
    heap::free(d);
}

}  // namespace

// --- interpolation ----------------------------------------------------------------------------------

void qRealArray::interpolateLinearInPlace(const double* ys, const double* xs, std::uint32_t points,
                                          const std::uint32_t* dims, int* err) {
    linear(ys, xs, points, buffer_, buffer_, countOf(dims), err);
}

// A table that fails leaves no points: the from forms give 0, as in a new
// result, whatever a recycled one held.
void qRealArray::interpolateLinearFrom(const double* ys, const double* xs, std::uint32_t points, const qData* src,
                                       const std::uint32_t* dims, int* err) {
    const std::uint32_t n = countOf(dims);
    linear(ys, xs, points, buffer_, pointsOf(buffer_, src, n), n, err);
    if (valueerror::stops(err)) clear(dims);
}

void qRealArray::interpolateLinearWithSlopesInPlace(const double* ys, const double* xs, std::uint32_t points,
                                                    const double* slopes, const std::uint32_t* dims) {
    interpolateLinearTable(ys, xs, points, slopes, buffer_, buffer_, countOf(dims));
}

void qRealArray::interpolateLinearWithSlopesFrom(const double* ys, const double* xs, std::uint32_t points,
                                                 const double* slopes, const qData* src,
                                                 const std::uint32_t* dims) {
    const std::uint32_t n = countOf(dims);
    interpolateLinearTable(ys, xs, points, slopes, buffer_, pointsOf(buffer_, src, n), n);
}

void qRealArray::interpolateSplineInPlace(const double* ys, const double* xs, std::uint32_t points,
                                          const std::uint32_t* dims, int* err) {
    spline(ys, xs, points, buffer_, buffer_, countOf(dims), err);
}

void qRealArray::interpolateSplineFrom(const double* ys, const double* xs, std::uint32_t points, const qData* src,
                                       const std::uint32_t* dims, int* err) {
    const std::uint32_t n = countOf(dims);
    spline(ys, xs, points, buffer_, pointsOf(buffer_, src, n), n, err);
    if (valueerror::stops(err)) clear(dims);
}

void qRealArray::interpolateSplineWithTablesInPlace(const double* ys, const double* xs, std::uint32_t points,
                                                    const double* b, const double* c, const double* d,
                                                    const std::uint32_t* dims) {
    evaluateSpline(ys, xs, points, b, c, d, buffer_, buffer_, countOf(dims));
}

void qRealArray::interpolateSplineWithTablesFrom(const double* ys, const double* xs, std::uint32_t points,
                                                 const double* b, const double* c, const double* d,
                                                 const qData* src, const std::uint32_t* dims) {
    const std::uint32_t n = countOf(dims);
    evaluateSpline(ys, xs, points, b, c, d, buffer_, pointsOf(buffer_, src, n), n);
}

// --- fits -----------------------------------------------------------------------------------------------

namespace {
// The tables of the fits and the sampled data are real vectors; anything
// else (the interpreter never passes it) leaves the result alone.
bool tablesPresent(const qData* a, const qData* b, int* err) {
    if (a->getRealBuffer() && b->getRealBuffer()) return true;
    if (err) valueerror::store(err, valueerror::kInternalError);
    return false;
}
}  // namespace

void qRealArray::fitLine(const qData* xs, const qData* ys, const qData* sigmas, const std::uint32_t* dims) {
    if (!tablesPresent(xs, ys, nullptr)) return;
    fitStraightLine(xs->getRealBuffer(), ys->getRealBuffer(), bufferOrNull(sigmas), countOf(dims), buffer_);
}

void qRealArray::fitPolynomial(int toPowerBasis, std::uint32_t nTerms, const qData* xs, const qData* ys,
                               const qData* sigmas, const std::uint32_t* dims, int* err) {
    if (!tablesPresent(xs, ys, err)) return;
    fitChebyshev(toPowerBasis != 0, xs->getRealBuffer(), ys->getRealBuffer(), bufferOrNull(sigmas), countOf(dims),
                 buffer_, nTerms, err);
}

void qRealArray::fitLinearCombination(const qData* basis, const qData* ys, const qData* sigmas,
                                      const std::uint32_t* dims, int* err) {
    // A decomposition that fails writes no coefficients: 0, as in a new
    // result (dims is the basis's shape; the result has dims[1] elements).
    std::memset(buffer_, 0, dims[1] * sizeof(double));
    // The fit works in the rows themselves: the interpreter hands over a copy.
    if (!tablesPresent(ys, ys, err)) return;
    const double** rows = rowTable(basis, dims[0], err);
    if (rows == nullptr) return;
    fitBasis(const_cast<double**>(rows), dims[1], ys->getRealBuffer(), bufferOrNull(sigmas), dims[0], buffer_, err);
    heap::free(rows);
}

// --- sampled data -------------------------------------------------------------------------------------------

namespace {

// The spline routines write the result while they still read the samples,
// so samples that live in the result are copied first.
template <class Routine>
void onSamples(double* out, const double* samples, const double* xs, std::uint32_t n, int* err, Routine routine) {
    if (samples != out) {
        routine(samples, xs, out, n, err);
        return;
    }
    double* copy = heap::allocArray<double>(n, false);
    if (copy == nullptr) {
        valueerror::store(err, valueerror::kMemoryAllocationFailed);
        return;
    }
    std::memcpy(copy, samples, n * sizeof(double));
    routine(copy, xs, out, n, err);
    heap::free(copy);
}

}  // namespace

void qRealArray::integrateSamplesInPlace(const qData* xs, const std::uint32_t* dims, int* err) {
    if (!tablesPresent(xs, this, err)) return;
    onSamples(buffer_, buffer_, xs->getRealBuffer(), countOf(dims), err, integrateSplineRunning);
}

// Samples or a grid that fail leave nothing, as in a new result.
void qRealArray::integrateSamplesFrom(const qData* ys, const qData* xs, const std::uint32_t* dims, int* err) {
    const std::uint32_t n = countOf(dims);
    if (tablesPresent(xs, this, err))
        onSamples(buffer_, pointsOf(buffer_, ys, n), xs->getRealBuffer(), n, err, integrateSplineRunning);
    if (valueerror::stops(err)) clear(dims);
}

void qRealArray::differentiateSamplesInPlace(const qData* xs, const std::uint32_t* dims, int* err) {
    if (!tablesPresent(xs, this, err)) return;
    onSamples(buffer_, buffer_, xs->getRealBuffer(), countOf(dims), err, differentiateSplineAtSamples);
}

void qRealArray::differentiateSamplesFrom(const qData* ys, const qData* xs, const std::uint32_t* dims, int* err) {
    const std::uint32_t n = countOf(dims);
    if (tablesPresent(xs, this, err))
        onSamples(buffer_, pointsOf(buffer_, ys, n), xs->getRealBuffer(), n, err, differentiateSplineAtSamples);
    if (valueerror::stops(err)) clear(dims);
}

// --- program functions ------------------------------------------------------------------------------------------

namespace {

// Roots near each start value. A start that does not converge is noted and
// the walk goes on; the code then reported once, as 3, at the end. Any other
// code (the function's own, or work memory) ends the walk and stays. Each
// element is judged by what its own search reports, whatever the word held.
template <class Start>
void findRoots(double* out, std::uint32_t n, qFunctionEvaluator* function, double tolerance, int* err,
               Start start) {
    int outcome = *err;
    for (std::uint32_t i = 0; i < n; ++i) {
        int code = 0;
        out[i] = static_cast<double>(findRoot(*function, start(i), tolerance, &code));
        if (code == valueerror::kNotConverging) {
            outcome = valueerror::kNotConverging;
        } else if (code != 0) {
            *err = code;
            return;
        }
    }
    *err = outcome;
}

// Integrals from each start to its limit; the first failure ends the walk
// and the later elements keep what they hold.
template <class Start>
void integrals(double* out, std::uint32_t n, qFunctionEvaluator* function, const qData* limit, double tolerance,
               int* err, Start start) {
    realloop::withReader(limit, [&](auto b) {
        for (std::uint32_t i = 0; i < n; ++i) {
            const double a = start(i);
            double fa = a;
            int code = evaluateOnce(function, &fa);
            if (code != 0) {
                valueerror::store(err, code);
                return;
            }
            out[i] = integrateFunction(*function, a, static_cast<double>(b(i)), &fa, tolerance, &code);
            if (code != 0) {
                valueerror::store(err, code);
                return;
            }
        }
    });
}

// The running integral over a grid from its first point; on a failure the
// element being computed and all later ones keep what they hold.
template <class Grid>
void cumulative(double* out, std::uint32_t n, qFunctionEvaluator* function, double tolerance, int* err,
                Grid grid) {
    if (n == 0) return;
    double previous = grid(0);
    double f = previous;
    int code = evaluateOnce(function, &f);
    if (code != 0) {
        valueerror::store(err, code);
        return;
    }
    out[0] = 0.0;
    double sum = 0.0;
    for (std::uint32_t i = 1; i < n; ++i) {
        const double x = grid(i);
        const double piece = integrateFunction(*function, previous, x, &f, tolerance, &code);
        if (code != 0) {
            valueerror::store(err, code);
            return;
        }
        sum = static_cast<double>(static_cast<long double>(sum) + piece);
        out[i] = sum;
        previous = x;
    }
}

}  // namespace

void qRealArray::findRootInPlace(qFunctionEvaluator* function, const std::uint32_t* dims, double tolerance,
                                 int* err) {
    findRoots(buffer_, countOf(dims), function, tolerance, err, [this](std::uint32_t i) { return buffer_[i]; });
}

void qRealArray::findRootFrom(qFunctionEvaluator* function, const qData* src, const std::uint32_t* dims,
                              double tolerance, int* err) {
    const std::uint32_t n = countOf(dims);
    clear(dims);
    realloop::withReader(src, [&](auto x) {
        findRoots(buffer_, n, function, tolerance, err, [&](std::uint32_t i) { return static_cast<double>(x(i)); });
    });
}

void qRealArray::integrateFunctionInPlace(qFunctionEvaluator* function, const qData* limit,
                                          const std::uint32_t* dims, double tolerance, int* err) {
    integrals(buffer_, countOf(dims), function, limit, tolerance, err, [this](std::uint32_t i) { return buffer_[i]; });
}

void qRealArray::integrateFunctionFrom(qFunctionEvaluator* function, const qData* src, const qData* limit,
                                       const std::uint32_t* dims, double tolerance, int* err) {
    const std::uint32_t n = countOf(dims);
    clear(dims);
    realloop::withReader(src, [&](auto x) {
        integrals(buffer_, n, function, limit, tolerance, err,
                  [&](std::uint32_t i) { return static_cast<double>(x(i)); });
    });
}

void qRealArray::integrateFunctionCumulativeInPlace(qFunctionEvaluator* function, const std::uint32_t* dims,
                                                    double tolerance, int* err) {
    // Element i is read before it is overwritten: the grid point before it
    // is kept aside by the walk.
    cumulative(buffer_, countOf(dims), function, tolerance, err, [this](std::uint32_t i) { return buffer_[i]; });
}

void qRealArray::integrateFunctionCumulativeFrom(qFunctionEvaluator* function, const qData* src,
                                                 const std::uint32_t* dims, double tolerance, int* err) {
    const std::uint32_t n = countOf(dims);
    clear(dims);
    realloop::withReader(src, [&](auto x) {
        cumulative(buffer_, n, function, tolerance, err, [&](std::uint32_t i) { return static_cast<double>(x(i)); });
    });
}

void qRealArray::differentiateFunctionInPlace(qFunctionEvaluator* function, const std::uint32_t* dims, int* err) {
    const std::uint32_t n = countOf(dims);
    for (std::uint32_t i = 0; i < n; ++i) buffer_[i] = differentiateFunction(*function, buffer_[i], err);
}

void qRealArray::differentiateFunctionFrom(qFunctionEvaluator* function, const qData* src,
                                           const std::uint32_t* dims, int* err) {
    const std::uint32_t n = countOf(dims);
    realloop::withReader(src, [&](auto x) {
        for (std::uint32_t i = 0; i < n; ++i)
            buffer_[i] = differentiateFunction(*function, static_cast<double>(x(i)), err);
    });
}

// --- linear systems ---------------------------------------------------------------------------------------------

void qRealArray::solveLinearFrom(const qData* matrix, const qData* rhs, const std::uint32_t* dims, int* err) {
    const std::uint32_t c = countOf(dims);
    const double** rows = rowTable(matrix, c, err);
    if (rows == nullptr) return;
    assignFrom(rhs, dims, nullptr, 0);
    solveLinear(rows, buffer_, c, err);
    heap::free(rows);
}

void qRealArray::solveLeastSquaresFrom(const qData* matrix, const qData* rhs, const std::uint32_t* dims,
                                       int* err) {
    const std::uint32_t r = dims[0], c = dims[1];
    // A decomposition that fails writes no solution: 0, as in a new result.
    std::memset(buffer_, 0, c * sizeof(double));
    const double* b = rhs->getRealBuffer();
    if (b == nullptr) {
        valueerror::store(err, valueerror::kInternalError);
        return;
    }
    const double** rows = rowTable(matrix, r, err);
    if (rows == nullptr) return;
    svdSolveKeep(rows, b, buffer_, r, c, err);
    heap::free(rows);
}
