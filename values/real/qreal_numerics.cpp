// The real scalar's numerical operations: interpolation in a table, the
// polynomial, and the library's root, integral, derivative and spline
// quantities.
#include "core/runtime/heap.h"
#include "qreal.h"
#include "values/errorword.h"
#include "values/numlib/spline.h"
#include "values/numlib/userfunc.h"

namespace {

double numberOf(const qData* v) { return static_cast<double>(v->getReal()); }

// True when xs runs strictly one way: the first pair gives the direction.
bool isMonotonic(const double* xs, std::uint32_t points) {
    if (xs[0] < xs[1]) {
        for (std::uint32_t i = 1; i + 1 < points; ++i)
            if (!(xs[i] < xs[i + 1])) return false;
        return true;
    }
    for (std::uint32_t i = 0; i + 1 < points; ++i)
        if (!(xs[i] > xs[i + 1])) return false;
    return true;
}

// The line through the table's segment that holds x (the end segments
// extend the table). Leaves x alone and stores 5 for a table that is not
// monotonic; a table of fewer than two points has no segment and leaves x
// alone.
void interpolateLinear(const double* ys, const double* xs, std::uint32_t points, double* x, int* err) {
    if (points < 2) return;
    if (!isMonotonic(xs, points)) {
        valueerror::store(err, valueerror::kNotMonotonic);
        return;
    }
    const std::uint32_t k = xs[0] < xs[1] ? searchAscending(*x, xs, 0, points - 1)
                                          : searchDescending(*x, xs, 0, points - 1);
    const long double t = (static_cast<long double>(*x) - xs[k]) * (static_cast<long double>(ys[k + 1]) - ys[k]);
    *x = static_cast<double>(ys[k] + t / (static_cast<long double>(xs[k + 1]) - xs[k]));
}

void interpolateSpline(const double* ys, const double* xs, std::uint32_t points, double* x, int* err) {
    double* b = nullptr;
    double* c = nullptr;
    double* d = nullptr;
    buildNaturalSpline(ys, xs, points, &b, &c, &d, err);
    if (!valueerror::stops(err)) evaluateSpline(ys, xs, points, b, c, d, x, x, 1);
    heap::free(b);
    heap::free(c);
    heap::free(d);
}

// Horner's scheme over the coefficients in ascending powers. A null or
// zero count makes the result the first coefficient. A scalar coefficient
// value has no buffer and answers every index itself.
double polynomial(const qData* coeffs, const std::uint32_t* coeffDims, double x) {
    if (coeffDims == nullptr || coeffDims[0] == 0) return numberOf(coeffs);
    const double* c = coeffs->getRealBuffer();
    const std::uint32_t m = coeffDims[0];
    auto coefficient = [&](std::uint32_t k) -> long double { return c ? c[k] : coeffs->getRealAt(k); };
    long double r = coefficient(m - 1);
    for (std::uint32_t k = m - 1; k-- > 0;) r = r * x + coefficient(k);
    return static_cast<double>(r);
}

// The integral of the program's function from a to b. The library needs
// f(a) first; a failure there is the function's own and ends the
// operation with its code. Codes already in the word do not stop it.
bool integrate(qFunctionEvaluator* function, double a, double b, double tolerance, int* err, double* out) {
    double fa = a;
    int first = 0;
    function->evaluate(&fa, 1, &first);
    if (first != 0) {
        valueerror::store(err, first);
        return false;
    }
    *out = integrateFunction(*function, a, b, &fa, tolerance, err);
    return true;
}

}  // namespace

void qReal::interpolateLinearInPlace(const double* ys, const double* xs, std::uint32_t points,
                                     const std::uint32_t*, int* err) {
    interpolateLinear(ys, xs, points, &value, err);
}

void qReal::interpolateLinearFrom(const double* ys, const double* xs, std::uint32_t points, const qData* src,
                                  const std::uint32_t*, int* err) {
    double x = numberOf(src);
    int code = 0;
    interpolateLinear(ys, xs, points, &x, &code);
    valueerror::store(err, code);
    value = code == 0 ? x : 0.0;
}

void qReal::interpolateSplineInPlace(const double* ys, const double* xs, std::uint32_t points,
                                     const std::uint32_t*, int* err) {
    interpolateSpline(ys, xs, points, &value, err);
}

void qReal::interpolateSplineFrom(const double* ys, const double* xs, std::uint32_t points, const qData* src,
                                  const std::uint32_t*, int* err) {
    double x = numberOf(src);
    interpolateSpline(ys, xs, points, &x, err);
    value = valueerror::stops(err) ? 0.0 : x;
}

void qReal::polyvalInPlace(const qData* coeffs, const std::uint32_t* coeffDims, const std::uint32_t*) {
    value = polynomial(coeffs, coeffDims, value);
}

void qReal::polyvalFrom(const qData* coeffs, const std::uint32_t* coeffDims, const qData* src,
                        const std::uint32_t*) {
    value = polynomial(coeffs, coeffDims, numberOf(src));
}

void qReal::findZeroCrossingFrom(const qData* ys, const qData* xs, const std::uint32_t* dims, int* err) {
    const double* y = ys->getRealBuffer();
    const double* x = xs->getRealBuffer();
    value = y == nullptr || x == nullptr || dims == nullptr ? 0.0 : findSplineZeroCrossing(y, x, dims[0], err);
}

void qReal::findRootInPlace(qFunctionEvaluator* function, const std::uint32_t*, double tolerance, int* err) {
    if (function) value = static_cast<double>(findRoot(*function, value, tolerance, err));
}

void qReal::findRootFrom(qFunctionEvaluator* function, const qData* src, const std::uint32_t*, double tolerance,
                         int* err) {
    value = function ? static_cast<double>(findRoot(*function, numberOf(src), tolerance, err)) : 0.0;
}

void qReal::integrateSamplesDefiniteFrom(const qData* ys, const qData* xs, const std::uint32_t* dims,
                                         const qData* lower, const qData* upper, int* err) {
    const double* y = ys->getRealBuffer();
    const double* x = xs->getRealBuffer();
    value = 0.0;
    if (y == nullptr || x == nullptr || dims == nullptr) return;
    if (lower == nullptr || upper == nullptr)
        value = integrateSplineTotal(y, x, dims[0], err);
    else
        value = integrateSplineBetween(y, x, dims[0], numberOf(lower), numberOf(upper), err);
}

void qReal::integrateFunctionInPlace(qFunctionEvaluator* function, const qData* limit, const std::uint32_t*,
                                     double tolerance, int* err) {
    double r = 0.0;
    if (function && integrate(function, value, numberOf(limit), tolerance, err, &r)) value = r;
}

// A function that fails at the first point leaves no integral: 0, as in a
// new result.
void qReal::integrateFunctionFrom(qFunctionEvaluator* function, const qData* src, const qData* limit,
                                  const std::uint32_t*, double tolerance, int* err) {
    double r = 0.0;
    value = function && integrate(function, numberOf(src), numberOf(limit), tolerance, err, &r) ? r : 0.0;
}

void qReal::differentiateFunctionInPlace(qFunctionEvaluator* function, const std::uint32_t*, int* err) {
    if (function) value = differentiateFunction(*function, value, err);
}

void qReal::differentiateFunctionFrom(qFunctionEvaluator* function, const qData* src, const std::uint32_t*,
                                      int* err) {
    value = function ? differentiateFunction(*function, numberOf(src), err) : 0.0;
}
