// Interpolation in tables, least-squares fits, polynomial values, the
// exchange of array halves and the complex Fourier transforms. The numbers
// are the values' own; these routines check the operands, decide where the
// result goes and keep the stack in order.
#include <cmath>
#include <cstdint>

#include "builtin_support.h"
#include "builtins.h"
#include "core/runtime/errors.h"
#include "core/runtime/matherr.h"
#include "values/typecodes.h"

namespace builtins {
namespace {

// Sigmas at or below 0 have no weight to give: 20 naming them.
bool sigmasPositive(qExecutor& ex, const qVar* s) {
    return !s || passes(ex, s->value->anyNonPositive(s->dims) ? errNotPositive : 0, s);
}

// The vector lengths of a fit: Y and S as long as X, at least 2 points;
// 18 without a name.
bool fitLengths(qExecutor& ex, std::uint32_t points, const qVar* y, const qVar* s) {
    const bool fits = y->dims[0] == points && (!s || s->dims[0] == points) && points >= 2;
    return passes(ex, fits ? 0 : errLengthMismatch, nullptr);
}

// A fit's coefficient vector of the given length, or null (36).
qVar* coefficientVector(qExecutor& ex, std::uint32_t length) {
    return newRecord(ex, qVar::KIND_PLAIN, kTypeReal, 1, &length);
}

// The result replaces operand 1 after the `pops` entries above it were
// popped; a computation that stopped with a code above 4 leaves operand 1
// and deletes the result.
void placeOverOperands(qExecutor& ex, qVar* r, int pops) {
    ex.stack->popN(pops);
    if (isHardError(ex.errorCode))
        delete r;
    else
        ex.replaceTop(r);
}

void swapEveryDimension(qVar* t) {
    t->value->swapHalvesInPlace(t->dims);
    refreshLeafTables(t);
}

// Exchanging along dimension k of count moves element pointers of a
// nested array unless k is the innermost dimension.
void swapAlong(qVar* t, int k) {
    const int count = t->dimCount;
    t->value->swapHalvesAlongInPlace(count + 1 - k, static_cast<std::uint32_t>(count), t->dims);
    if (k < count) refreshLeafTables(t);
}

}  // namespace

void interpolate(qExecutor& ex, bool spline) {
    mathcall::clearMathError();
    qVar* y = ex.stack->below(2);
    qVar* x = ex.stack->below(1);
    qVar* p = ex.stack->top();
    bool ok = gateOpen(ex) && allPresent(ex, {y, x, p}) && allDefined(ex, {y, x}) && allReal(ex, {y, x}) &&
              passes(ex, p->type == kTypeComplex ? errComplexIllegal : 0, p) && allVectors(ex, {y, x}) &&
              passes(ex, y->dims[0] != x->dims[0] || x->dims[0] < 2 ? errLengthMismatch : 0, x);
    qVar* r = nullptr;
    if (ok) {
        r = ex.resultTemp(p, 0);
        ok = !isHardError(ex.errorCode);
    }
    if (!ok) {
        delete r;
        keepTopAsOperandOne(ex, 3);
        finishMath(ex);
        return;
    }
    const double* ys = y->value->getRealBuffer();
    const double* xs = x->value->getRealBuffer();
    const std::uint32_t m = x->dims[0];
    const char* xName = x->reportName();  // x may be a temporary that goes with the pops
    int* err = &ex.errorCode;
    if (!r) {
        if (spline)
            p->value->interpolateSplineInPlace(ys, xs, m, p->dims, err);
        else
            p->value->interpolateLinearInPlace(ys, xs, m, p->dims, err);
        keepTopAsOperandOne(ex, 3);
    } else {
        if (spline)
            r->value->interpolateSplineFrom(ys, xs, m, p->value, r->dims, err);
        else
            r->value->interpolateLinearFrom(ys, xs, m, p->value, r->dims, err);
        ex.stack->popN(2);
        ex.replaceTop(r);
    }
    // Abscissas that are not strictly monotonic are the table's fault.
    if (ex.errorCode == errNotMonotonic)
        ex.errorName = xName;
    else
        finishMath(ex);
}

void lineFit(qExecutor& ex) {
    mathcall::clearMathError();
    qVar* x = ex.stack->below(2);
    qVar* y = ex.stack->below(1);
    qVar* s = ex.stack->top();
    const bool ok = gateOpen(ex) && allPresent(ex, {x, y}) && allDefined(ex, {x, y, s}) && allReal(ex, {x, y, s}) &&
                    allVectors(ex, {x, y, s}) && fitLengths(ex, x->dims[0], y, s) && sigmasPositive(ex, s);
    qVar* r = ok ? coefficientVector(ex, 2) : nullptr;
    if (r) {
        r->value->fitLine(x->value, y->value, s ? s->value : nullptr, x->dims);
        placeOverOperands(ex, r, 2);
    } else {
        ex.stack->popN(2);
    }
    finishMath(ex);
}

void chebyshevFit(qExecutor& ex, int toPowers) {
    mathcall::clearMathError();
    qVar* g = ex.stack->below(3);
    qVar* x = ex.stack->below(2);
    qVar* y = ex.stack->below(1);
    qVar* s = ex.stack->top();
    bool ok = gateOpen(ex) && allPresent(ex, {g, x, y}) && allDefined(ex, {g, x, y, s}) &&
              allReal(ex, {g, x, y, s}) && passes(ex, g->dimCount != 0 ? errDimension : 0, g) && allVectors(ex, {x, y, s}) &&
              fitLengths(ex, x->dims[0], y, s) && sigmasPositive(ex, s);
    std::uint32_t terms = 0;
    if (ok) {
        // The degree is an integer below the number of points; a NaN fails
        // the quiet test of the fraction, an infinity the range, before
        // anything is converted.
        const long double d = g->value->getReal();
        ok = passes(ex, std::floor(d) == d && d >= 0 && d <= 2147483647.0L && d < x->dims[0] ? 0 : errBadDegree, g);
        if (ok) terms = static_cast<std::uint32_t>(d) + 1;
    }
    qVar* r = ok ? coefficientVector(ex, terms) : nullptr;
    if (r) {
        r->value->fitPolynomial(toPowers, terms, x->value, y->value, s ? s->value : nullptr, x->dims,
                                &ex.errorCode);
        placeOverOperands(ex, r, 3);
    } else {
        ex.stack->popN(3);
    }
    finishMath(ex);
}

void basisFit(qExecutor& ex) {
    mathcall::clearMathError();
    qVar* b = ex.stack->below(2);
    qVar* y = ex.stack->below(1);
    qVar* s = ex.stack->top();
    const bool ok = gateOpen(ex) && allPresent(ex, {b, y}) && allDefined(ex, {b, y, s}) && allReal(ex, {b, y, s}) &&
                    passes(ex, b->dimCount != 2 ? errDimension : 0, b) && allVectors(ex, {y, s}) &&
                    fitLengths(ex, b->dims[0], y, s) && passes(ex, b->dims[1] > b->dims[0] ? errBadDegree : 0, b) &&
                    sigmasPositive(ex, s);
    // The fit works in the basis matrix itself: a named one is copied
    // (null and 36 when the copy cannot be made).
    qVar* copy = ok && !b->isTemporary() ? b->clone(&ex.errorCode) : nullptr;
    qVar* r = ok && !isHardError(ex.errorCode) ? coefficientVector(ex, b->dims[1]) : nullptr;
    if (r) {
        const qVar* basis = copy ? copy : b;
        r->value->fitLinearCombination(basis->value, y->value, s ? s->value : nullptr, b->dims, &ex.errorCode);
        placeOverOperands(ex, r, 2);
    } else {
        ex.stack->popN(2);
    }
    delete copy;
    finishMath(ex);
}

void polyEval(qExecutor& ex) {
    mathcall::clearMathError();
    qVar* c = ex.stack->below(1);
    qVar* p = ex.stack->top();
    bool ok = gateOpen(ex) && allPresent(ex, {c}) && allDefined(ex, {c}) && passes(ex, isNumeric(c) ? 0 : errType, c) &&
              passes(ex, c->dimCount >= 2 ? errDimension : 0, c);
    qVar* r = nullptr;
    if (ok) {
        // Complex coefficients make a complex result.
        const int type = p && p->type > c->type ? p->type : c->type;
        r = ex.resultTemp(p, type);
        ok = !isHardError(ex.errorCode);
    }
    if (!ok) {
        delete r;
        ex.stack->pop();
    } else if (!r) {
        p->value->polyvalInPlace(c->value, c->dims, p->dims);
        keepTopAsOperandOne(ex, 2);
    } else {
        r->value->polyvalFrom(c->value, c->dims, p->value, r->dims);
        ex.replaceBelowTop(r);
        ex.stack->pop();
    }
    finishMath(ex);
}

void swapHalves(qExecutor& ex, int form) {
    qVar* a = ex.stack->top();
    if (form == 0) {
        qVar* r = ex.resultTemp(a, 0);
        if (isHardError(ex.errorCode)) {
            delete r;
        } else if (!r) {
            swapEveryDimension(a);
        } else {
            // A scalar has no halves: its result is itself.
            if (a->dimCount == 0)
                r->value->assignFrom(a->value, nullptr, nullptr, 0);
            else
                r->value->swapHalvesFrom(a->value, r->dims);
            ex.replaceTop(r);
        }
        return;
    }
    if (gateOpen(ex) && allPresent(ex, {a}) && allDefined(ex, {a}) && passes(ex, isNumeric(a) ? 0 : errType, a)) {
        swapEveryDimension(a);
        a->markChanged();
    }
    ex.stack->pop();
}

void swapHalvesAlong(qExecutor& ex, int form) {
    qVar* a = ex.stack->below(1);
    qVar* d = ex.stack->top();
    int k = 0;
    const bool ok = gateOpen(ex) && allPresent(ex, {a, d}) && allDefined(ex, {a, d}) &&
                    passes(ex, isNumeric(a) ? 0 : errType, a) && passes(ex, d->type != kTypeReal ? errType : 0, d) &&
                    passes(ex, a->dimCount == 0 ? errDimension : 0, a) && passes(ex, d->dimCount != 0 ? errDimension : 0, d) &&
                    passes(ex, isDimensionNumber(d->value->getReal(), a->dimCount, &k) ? 0 : errDimension, d);
    ex.stack->pop();
    if (!ok) {
        if (form != 0) ex.stack->pop();
        return;
    }
    if (form == 0 && !a->isTemporary()) {
        qVar* r = newShapedLike(ex, a, a->type);
        if (!r) return;
        const int count = a->dimCount;
        r->value->swapHalvesAlongFrom(a->value, count + 1 - k, static_cast<std::uint32_t>(count), r->dims);
        // The copy was exchanged in place after it was made: its leaf
        // tables need the new order as well.
        if (k < count) refreshLeafTables(r);
        ex.replaceTop(r);
        return;
    }
    swapAlong(a, k);
    if (form != 0) {
        a->markChanged();
        ex.stack->pop();
    }
}

void complexFft(qExecutor& ex, int direction, int form) {
    const bool centre = ex.operand != 0;
    mathcall::clearMathError();
    qVar* a = ex.stack->top();
    qVar* r = prepareComplexFft(ex, a, form != 0);
    if (!isHardError(ex.errorCode)) {
        qVar* t = r ? r : a;
        // Centring puts the zero frequency in the middle: the halves are
        // exchanged after a forward and before an inverse transform.
        if (centre && direction < 0) swapEveryDimension(t);
        t->value->fftInPlace(static_cast<std::uint32_t>(t->dimCount), t->dims, direction, &ex.errorCode);
        if (centre && direction > 0 && !isHardError(ex.errorCode)) swapEveryDimension(t);
    }
    if (isHardError(ex.errorCode))
        delete r;
    else if (r)
        ex.replaceTop(r);
    if (form != 0) {
        if (a) a->markChanged();
        ex.stack->pop();
    }
    finishMath(ex);
}

void complexFftAlong(qExecutor& ex, int direction, int form) {
    const bool centre = ex.operand != 0;
    mathcall::clearMathError();
    qVar* a = ex.stack->below(1);
    qVar* d = ex.stack->top();
    int k = 0;
    qVar* r = prepareComplexFftAlong(ex, a, d, &k, form != 0);
    if (!isHardError(ex.errorCode)) {
        qVar* t = r ? r : a;
        if (centre && direction < 0) swapAlong(t, k);
        t->value->fftAlongInPlace(k, static_cast<std::uint32_t>(t->dimCount), t->dims, direction, &ex.errorCode);
        if (centre && direction > 0 && !isHardError(ex.errorCode)) swapAlong(t, k);
    }
    if (isHardError(ex.errorCode))
        delete r;
    else if (r)
        ex.replaceBelowTop(r);
    ex.stack->pop();
    if (form != 0) {
        if (a) a->markChanged();
        ex.stack->pop();
    }
    finishMath(ex);
}

}  // namespace builtins
