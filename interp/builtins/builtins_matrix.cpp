// Matrix and array built-ins: transpose, determinant, inverse, trace,
// identity, linear systems, least squares, the singular value
// decomposition, the conversion between complex arrays and interleaved real
// pairs, and the diffraction integral. The arithmetic is the values' own.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "builtin_support.h"
#include "builtins.h"
#include "core/runtime/errors.h"
#include "core/runtime/matherr.h"
#include "values/typecodes.h"

namespace builtins {
namespace {

enum class Square { determinant, inverse, trace };

// Determinant, inverse and trace share their checks: a numeric square
// matrix. Text and boolean matrices have no arithmetic: 25 before the shape.
void squareMatrix(qExecutor& ex, Square op) {
    qVar* m = ex.stack->top();
    if (gateOpen(ex) && allPresent(ex, {m}) && allDefined(ex, {m}) && passes(ex, isNumeric(m) ? 0 : errType, m) &&
        passes(ex, m->dimCount != 2 ? errDimension : 0, m) && passes(ex, m->dims[0] != m->dims[1] ? errNotSquare : 0, m)) {
        qVar* r = op == Square::inverse ? newRecord(ex, kindOf(m), m->type, 2, m->dims)
                                        : newRecord(ex, qVar::KIND_PLAIN, m->type, 0, nullptr);
        if (r) {
            switch (op) {
                case Square::determinant: r->value->determinantFrom(m->value, m->dims, &ex.errorCode); break;
                case Square::trace: r->value->traceFrom(m->value, m->dims); break;
                case Square::inverse: r->value->invertFrom(m->value, r->dims, &ex.errorCode); break;
            }
            // A singular matrix has no inverse: M stays.
            if (isHardError(ex.errorCode))
                delete r;
            else
                ex.replaceTop(r);
        }
    }
    ex.checkFpuStatus();
}

// The checks of the two solvers up to the shape: M below, R on top.
bool systemOperands(qExecutor& ex, qVar* m, qVar* r, bool realOnly) {
    if (!(allPresent(ex, {m, r}) && allDefined(ex, {m, r}))) return false;
    for (qVar* v : {m, r}) {
        const int code = !isNumeric(v) ? errType : realOnly && v->type == kTypeComplex ? errComplexIllegal : 0;
        if (!passes(ex, code, v)) return false;
    }
    if (m->dimCount != 2 || r->dimCount != 1) return passes(ex, errDimension, m->dimCount == 2 ? r : m);
    return true;
}

// The result of a solver replaces M; R is popped in every case.
void finishSystem(qExecutor& ex, qVar* result) {
    if (result) {
        if (isHardError(ex.errorCode))
            delete result;
        else
            ex.replaceBelowTop(result);
    }
    ex.stack->pop();
    ex.checkFpuStatus();
}

// The last extent of an interleaved array is twice that of its complex
// array, and every other extent is the same: 18 naming D otherwise.
bool pairedShapes(qExecutor& ex, const qVar* complexArray, const qVar* realArray, const qVar* d) {
    const int n = complexArray->dimCount;
    if (!passes(ex, complexArray->dimCount != realArray->dimCount ? errDimension : 0, d)) return false;
    bool same = std::uint64_t{realArray->dims[n - 1]} == 2 * std::uint64_t{complexArray->dims[n - 1]};
    for (int k = 0; k + 1 < n; ++k) same = same && realArray->dims[k] == complexArray->dims[k];
    return passes(ex, same ? 0 : errLengthMismatch, d);
}

}  // namespace

void transpose(qExecutor& ex) {
    qVar* a = ex.stack->top();
    if (!(gateOpen(ex) && allPresent(ex, {a}) && allDefined(ex, {a}))) return;
    // A scalar or a vector is its own transpose.
    if (a->dimCount < 2) return;
    const int n = a->dimCount;
    std::uint32_t dims[qVar::kMaxDimensions];
    dims[0] = a->dims[n - 1];
    for (int k = 1; k < n; ++k) dims[k] = a->dims[k - 1];
    qVar* r = newRecord(ex, kindOf(a), a->type, n, dims);
    if (!r) return;
    qVar::rotateIndices(r, a);
    ex.replaceTop(r);
}

void determinant(qExecutor& ex) { squareMatrix(ex, Square::determinant); }
void inverseMatrix(qExecutor& ex) { squareMatrix(ex, Square::inverse); }
void trace(qExecutor& ex) { squareMatrix(ex, Square::trace); }

void identityMatrix(qExecutor& ex) {
    qVar* l = ex.stack->top();
    if (!(gateOpen(ex) && allPresent(ex, {l}) && allDefined(ex, {l}) && passes(ex, isNumeric(l) ? 0 : errType, l) &&
          passes(ex, l->dimCount != 0 ? errDimension : 0, l)))
        return;
    // The operand is the matrix's last index; NaN is no integer, an
    // infinity lies out of range, and only then is anything converted.
    const long double last = l->value->getReal();
    if (!passes(ex, std::floor(last) != last ? errIndexNotInteger : 0, l)) return;
    const long double v = last - ex.indexBase;
    if (!passes(ex, v >= 0 && v <= 536870880.0L ? 0 : errIndexOutOfRange, l)) return;
    const long double side = v + 1;
    if (!sizeFits(ex, side * side, sizeof(double), l)) return;
    const std::uint32_t dims[2] = {static_cast<std::uint32_t>(side), static_cast<std::uint32_t>(side)};
    qVar* r = newRecord(ex, qVar::KIND_MATRIX, kTypeReal, 2, dims);
    if (!r) return;
    r->value->setIdentity(r->dims);
    ex.replaceTop(r);
}

void solveLinear(qExecutor& ex) {
    qVar* m = ex.stack->below(1);
    qVar* rhs = ex.stack->top();
    qVar* x = nullptr;
    if (gateOpen(ex) && systemOperands(ex, m, rhs, false) && passes(ex, m->dims[0] != m->dims[1] ? errNotSquare : 0, m) &&
        passes(ex, m->dims[0] != rhs->dims[0] ? errLengthMismatch : 0, rhs)) {
        x = newShapedLike(ex, rhs, std::max(m->type, rhs->type));
        if (x) x->value->solveLinearFrom(m->value, rhs->value, m->dims, &ex.errorCode);
    }
    finishSystem(ex, x);
}

void leastSquares(qExecutor& ex) {
    qVar* m = ex.stack->below(1);
    qVar* rhs = ex.stack->top();
    qVar* x = nullptr;
    if (gateOpen(ex) && systemOperands(ex, m, rhs, true) && passes(ex, m->dims[0] != rhs->dims[0] ? errLengthMismatch : 0, rhs)) {
        x = newRecord(ex, kindOf(rhs), rhs->type, 1, &m->dims[1]);
        if (x) x->value->solveLeastSquaresFrom(m->value, rhs->value, m->dims, &ex.errorCode);
    }
    finishSystem(ex, x);
}

void singularValues(qExecutor& ex) {
    qVar* m = ex.stack->top();
    if (gateOpen(ex) && allPresent(ex, {m}) && allDefined(ex, {m}) && allReal(ex, {m}) &&
        passes(ex, m->dimCount != 2 ? errDimension : 0, m)) {
        // U (m rows), V (k rows) and the k singular values, k columns wide.
        const long double rows = static_cast<long double>(m->dims[0]) + m->dims[1] + 1;
        if (sizeFits(ex, rows * m->dims[1], sizeof(double), m)) {
            const std::uint32_t dims[2] = {static_cast<std::uint32_t>(rows), m->dims[1]};
            if (qVar* r = newRecord(ex, kindOf(m), m->type, 2, dims)) {
                r->value->svdFrom(m->value, r->dims, &ex.errorCode);
                if (isHardError(ex.errorCode))
                    delete r;
                else
                    ex.replaceTop(r);
            }
        }
    }
    ex.checkFpuStatus();
}

void interleaveComplex(qExecutor& ex, int form) {
    mathcall::clearMathError();
    if (form == 0) {
        qVar* c = ex.stack->top();
        if (gateOpen(ex) && allPresent(ex, {c}) && allDefined(ex, {c}) && passes(ex, c->dimCount == 0 ? errDimension : 0, c) &&
            passes(ex, c->type != kTypeComplex ? errType : 0, c) && passes(ex, c->dims[c->dimCount - 1] >= 268435440u ? errCapacityExceeded : 0, c)) {
            const int n = c->dimCount;
            std::uint32_t dims[qVar::kMaxDimensions];
            std::copy(c->dims, c->dims + n, dims);
            dims[n - 1] *= 2;
            if (sizeFits(ex, elementCount(n, dims), sizeof(double), c)) {
                if (qVar* r = newRecord(ex, kindOf(c), kTypeReal, n, dims)) {
                    r->value->interleaveFrom(c->value, c->dims);
                    ex.replaceTop(r);
                }
            }
        }
    } else {
        qVar* c = ex.stack->below(1);
        qVar* d = ex.stack->top();
        if (gateOpen(ex) && allPresent(ex, {d}) && allDefined(ex, {d}) && passes(ex, d->dimCount == 0 ? errDimension : 0, d) &&
            passes(ex, d->type != kTypeReal ? errType : 0, d) && allPresent(ex, {c}) && allDefined(ex, {c}) &&
            passes(ex, c->type != kTypeComplex ? errType : 0, c) && pairedShapes(ex, c, d, d)) {
            d->value->interleaveFrom(c->value, c->dims);
            d->markChanged();
        }
        ex.stack->popN(2);
    }
    ex.checkFpuStatus();
}

void deinterleaveComplex(qExecutor& ex, int form) {
    mathcall::clearMathError();
    if (form == 0) {
        qVar* r = ex.stack->top();
        if (gateOpen(ex) && allPresent(ex, {r}) && allDefined(ex, {r}) && passes(ex, r->dimCount == 0 ? errDimension : 0, r) &&
            passes(ex, r->type != kTypeReal ? errType : 0, r)) {
            const int n = r->dimCount;
            std::uint32_t dims[qVar::kMaxDimensions];
            std::copy(r->dims, r->dims + n, dims);
            // The odd element of an odd length is dropped; a single element
            // makes no pair.
            dims[n - 1] /= 2;
            if (passes(ex, dims[n - 1] == 0 ? errDimension : 0, r)) {
                if (qVar* c = newRecord(ex, kindOf(r), kTypeComplex, n, dims)) {
                    r->value->deinterleaveInto(c->value, c->dims);
                    ex.replaceTop(c);
                }
            }
        }
    } else {
        qVar* r = ex.stack->below(1);
        qVar* d = ex.stack->top();
        if (gateOpen(ex) && allPresent(ex, {d}) && allDefined(ex, {d}) && passes(ex, d->dimCount == 0 ? errDimension : 0, d) &&
            passes(ex, d->type != kTypeComplex ? errType : 0, d) && allPresent(ex, {r}) && allDefined(ex, {r}) &&
            passes(ex, r->type != kTypeReal ? errType : 0, r) && pairedShapes(ex, d, r, d)) {
            r->value->deinterleaveInto(d->value, d->dims);
            d->markChanged();
        }
        ex.stack->popN(2);
    }
    ex.checkFpuStatus();
}

void diffractionIntegral(qExecutor& ex) {
    mathcall::clearMathError();
    qVar* f = ex.stack->below(6);
    qVar* z = ex.stack->below(5);
    qVar* w = ex.stack->below(4);
    qVar* x = ex.stack->below(3);
    qVar* y = ex.stack->below(2);
    qVar* u = ex.stack->below(1);
    qVar* v = ex.stack->top();
    const bool ok =
        gateOpen(ex) && allPresent(ex, {f, z, w, x, y, u, v}) && allDefined(ex, {f, z, w, x, y, u, v}) &&
        passes(ex, isNumeric(f) ? 0 : errType, f) && allReal(ex, {z, w, x, y, u, v}) &&
        passes(ex, f->dimCount != 2 ? errDimension : 0, f) && passes(ex, z->dimCount != 0 ? errDimension : 0, z) &&
        passes(ex, w->dimCount != 0 ? errDimension : 0, w) && allVectors(ex, {x, y, u, v}) &&
        passes(ex, x->dims[0] != f->dims[1] ? errLengthMismatch : 0, x) && passes(ex, y->dims[0] != f->dims[0] ? errLengthMismatch : 0, y) &&
        passes(ex, std::isgreater(w->value->getReal(), 0.0L) ? 0 : errNotPositive, w) &&
        // The integral divides by the distance: a screen at the aperture has
        // no field to compute. A negative distance is a plane behind it.
        passes(ex, z->value->getReal() == 0 ? errNotPositive : 0, z) &&
        sizeFits(ex, static_cast<long double>(v->dims[0]) * u->dims[0], 2 * sizeof(double), v);
    const std::uint32_t dims[2] = {ok ? v->dims[0] : 0, ok ? u->dims[0] : 0};
    qVar* r = ok ? newRecord(ex, kindOf(f), kTypeComplex, 2, dims) : nullptr;
    if (r) {
        // The value engine keeps the windows alive and asks before it stops
        // at the user's Escape (32); the result takes F's place in any case.
        r->value->diffractionIntegralFrom(r->dims, f->value, f->dims, z->value, w->value, x->value, y->value,
                                          u->value, v->value, &ex.errorCode);
        ex.stack->popN(6);
        ex.replaceTop(r);
    } else {
        keepTopAsOperandOne(ex, 7);
    }
    finishMath(ex);
}

}  // namespace builtins
