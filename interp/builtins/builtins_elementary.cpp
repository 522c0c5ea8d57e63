// The elementary built-ins: logarithms, trigonometric, hyperbolic and
// inverse functions, the exponential, erf, gamma, the Bessel functions and
// the random numbers. The kernels are the values' own; these routines check
// the operands, choose where the result goes and keep the stack in order.
#include "builtins.h"
#include "core/runtime/errors.h"
#include "values/typecodes.h"

#include <cmath>
#include <cstdint>

#include "builtin_support.h"
#include "core/runtime/crandom.h"
#include "core/runtime/matherr.h"
#include "interp/run/executor.h"
#include "interp/run/frames.h"
#include "kit/system/clock.h"
#include "values/value/qdata.h"

namespace builtins {
namespace {

using Dims = const std::uint32_t*;
using InPlace = void (qData::*)(Dims);
using From = void (qData::*)(const qData*, Dims);

// Which real arguments leave the real domain and need a complex result.
enum class Domain { all, nonNegative, absAtMostOne, atLeastOne, absAtLeastOne };

bool outside(const qVar* x, Domain d) {
    if (x->type != kTypeReal) return false;
    const qData* v = x->value;
    switch (d) {
        case Domain::all: return false;
        case Domain::nonNegative: return v->anyNegative(x->dims) != 0;
        case Domain::absAtMostOne: return v->anyAbsAboveOne(x->dims) != 0;
        // Below 1 is either negative or of absolute value below 1.
        case Domain::atLeastOne: return v->anyNegative(x->dims) != 0 || v->anyAbsBelowOne(x->dims) != 0;
        case Domain::absAtLeastOne: return v->anyAbsBelowOne(x->dims) != 0;
    }
    return false;
}

// f(x) on the top entry: in place on a temporary, else into a new
// temporary that replaces x. On failure x stays on the top.
void oneOperand(qExecutor& ex, InPlace in, From from, Domain domain, bool math = true) {
    if (math) mathcall::clearMathError();
    qVar* x = ex.stack->top();
    qVar* r = ex.resultTemp(x, 0);
    if (isHardError(ex.errorCode)) {
        delete r;
    } else if (outside(x, domain)) {
        if (!r) {
            x->promoteToComplex(&ex.errorCode);
            if (!isHardError(ex.errorCode)) (x->value->*in)(x->dims);
        } else {
            r->promoteToComplex(&ex.errorCode);
            if (isHardError(ex.errorCode)) {
                delete r;
            } else {
                (r->value->*from)(x->value, r->dims);
                ex.replaceTop(r);
            }
        }
    } else if (!r) {
        (x->value->*in)(x->dims);
    } else {
        (r->value->*from)(x->value, r->dims);
        ex.replaceTop(r);
    }
    if (math) finishMath(ex);
}

// The order operand of a Bessel function: 0 when it fits (the order in
// *k), else the code of its failure.
int checkOrder(const qVar* order, int* k) {
    if (!order) return errStack;
    if (!order->value) return errUndefinedVariable;
    if (!isNumericType(order->type)) return errType;
    if (order->type == kTypeComplex) return errComplexIllegal;
    if (order->dimCount != 0) return errDimension;
    const long double v = order->value->getReal();
    const long double f = std::floor(v);
    // NaN fails the first test, which raises no status flag of its own.
    if (f != v || !(f >= 0.0L && f <= 2147483647.0L)) return errNonIntegerOrder;
    *k = static_cast<int>(f);
    return 0;
}

void bessel(qExecutor& ex, bool secondKind) {
    ex.errorName = nullptr;
    mathcall::clearMathError();
    qVar* order = ex.stack->below(1);
    qVar* x = ex.stack->top();
    int k = 0;
    bool ok = !isHardError(ex.errorCode);
    if (ok) {
        if (const int code = checkOrder(order, &k)) {
            fail(ex, code, code == errStack ? nullptr : order);
            ok = false;
        }
    }
    if (ok && x) {
        if (x->type == kTypeComplex) {
            fail(ex, errComplexIllegal, x);
            ok = false;
        } else if (secondKind && x->value && isNumericType(x->type) && x->value->anyNegative(x->dims)) {
            fail(ex, errNegativeValue, x);
            ok = false;
        }
    }
    qVar* r = nullptr;
    if (ok) {
        r = ex.resultTemp(x, 0);
        if (isHardError(ex.errorCode)) {
            delete r;
            ok = false;
        }
    }
    if (!ok) {
        // x takes the order's place; the order is recycled. With fewer
        // than two entries there is nothing to rearrange.
        if (ex.stack->topIndex() >= 1) {
            qVar* top = detachTop(*ex.stack);
            qVar* below = detachTop(*ex.stack);
            ex.stack->push(top, &ex.errorCode);
            ex.stack->push(below, &ex.errorCode);
            ex.stack->pop();
        }
        return;
    }
    if (!r) {
        if (secondKind)
            x->value->besselYInPlace(k, x->dims);
        else
            x->value->besselJInPlace(k, x->dims);
        qVar* top = detachTop(*ex.stack);
        qVar* o = detachTop(*ex.stack);
        if (o && o->isTemporary()) delete o;
        ex.stack->push(top, &ex.errorCode);
    } else {
        if (secondKind)
            r->value->besselYFrom(k, x->value, r->dims);
        else
            r->value->besselJFrom(k, x->value, r->dims);
        ex.stack->pop();
        ex.replaceTop(r);
    }
    finishMath(ex);
}

}  // namespace

#define ELEMENTARY(NAME, IN, FROM, DOMAIN) \
    void NAME(qExecutor& ex) { oneOperand(ex, &qData::IN, &qData::FROM, Domain::DOMAIN); }
ELEMENTARY(ln, lnInPlace, lnFrom, nonNegative)
ELEMENTARY(log10, log10InPlace, log10From, nonNegative)
ELEMENTARY(sin, sinInPlace, sinFrom, all)
ELEMENTARY(cos, cosInPlace, cosFrom, all)
ELEMENTARY(tan, tanInPlace, tanFrom, all)
ELEMENTARY(cot, cotInPlace, cotFrom, all)
ELEMENTARY(asin, asinInPlace, asinFrom, absAtMostOne)
ELEMENTARY(acos, acosInPlace, acosFrom, absAtMostOne)
ELEMENTARY(atan, atanInPlace, atanFrom, all)
ELEMENTARY(acot, acotInPlace, acotFrom, all)
ELEMENTARY(sinh, sinhInPlace, sinhFrom, all)
ELEMENTARY(cosh, coshInPlace, coshFrom, all)
ELEMENTARY(tanh, tanhInPlace, tanhFrom, all)
ELEMENTARY(coth, cothInPlace, cothFrom, all)
ELEMENTARY(asinh, asinhInPlace, asinhFrom, all)
ELEMENTARY(acosh, acoshInPlace, acoshFrom, atLeastOne)
ELEMENTARY(atanh, atanhInPlace, atanhFrom, absAtMostOne)
ELEMENTARY(acoth, acothInPlace, acothFrom, absAtLeastOne)
ELEMENTARY(sec, secInPlace, secFrom, all)
ELEMENTARY(csc, cscInPlace, cscFrom, all)
ELEMENTARY(sech, sechInPlace, sechFrom, all)
ELEMENTARY(csch, cschInPlace, cschFrom, all)
ELEMENTARY(exp, expInPlace, expFrom, all)
ELEMENTARY(gamma, gammaInPlace, gammaFrom, all)
ELEMENTARY(lnGamma, lnGammaInPlace, lnGammaFrom, all)
#undef ELEMENTARY

void erf(qExecutor& ex) {
    qVar* x = ex.stack->top();
    if (!isHardError(ex.errorCode) && x && x->type == kTypeComplex) {
        mathcall::clearMathError();
        fail(ex, errType, x);
        finishMath(ex);
        return;
    }
    oneOperand(ex, &qData::erfInPlace, &qData::erfFrom, Domain::all);
}

void random(qExecutor& ex) {
    oneOperand(ex, &qData::randomInPlace, &qData::randomFrom, Domain::all, false);
}

void atan2(qExecutor& ex) {
    mathcall::clearMathError();
    qVar* y = ex.stack->below(1);
    qVar* x = ex.stack->top();
    qVar* r = ex.prepareArithmetic(y, x);
    if (!isHardError(ex.errorCode)) {
        // Only the real parts take part: a true imaginary part is refused.
        if (x->type == kTypeComplex && !x->value->isReal(x->dims))
            fail(ex, errType, nullptr);
        else if (y->type == kTypeComplex && !y->value->isReal(y->dims))
            fail(ex, errType, nullptr);
    }
    if (isHardError(ex.errorCode)) {
        delete r;
    } else if (!r) {
        y->value->atan2InPlace(x->value, y->dims);
    } else {
        r->value->atan2From(y->value, x->value, y->dims, x->dims);
        ex.replaceBelowTop(r);
    }
    ex.stack->pop();
    finishMath(ex);
}

void randomize(qExecutor& ex, int selector) {
    std::uint32_t seed = 1;
    if (selector == 0) {
        seed = kit::nowMs();
    } else {
        qVar* s = ex.stack->top();
        if (!s) {
            ex.errorCode = errStack;
        } else if (!s->value) {
            fail(ex, errUndefinedVariable, s);
        } else {
            // Truncated toward zero to 64 bits, of which the low word is the
            // seed; a value beyond 64 bits (or NaN) would be undefined to
            // convert and seeds with 0. Compared quietly: a NaN seed must not
            // leave the invalid-operation flag for the next operation's check.
            const long double v = std::trunc(s->value->getReal());
            if (std::isgreater(v, -9223372036854775808.0L) && std::isless(v, 9223372036854775808.0L))
                seed = static_cast<std::uint32_t>(static_cast<std::uint64_t>(static_cast<std::int64_t>(v)));
            else
                seed = 0;
        }
        ex.stack->pop();
    }
    crandom::seed(seed);
}

void besselJ(qExecutor& ex) { bessel(ex, false); }
void besselY(qExecutor& ex) { bessel(ex, true); }

}  // namespace builtins

namespace builtins {

void squareRootTop(qExecutor& ex) {
    qVar* x = ex.stack->top();
    // A negative real has a complex root.
    int wanted = 0;
    if (!isHardError(ex.errorCode) && x && x->value && x->type == kTypeReal && x->value->anyNegative(x->dims)) {
        if (x->isTemporary())
            x->promoteToComplex(&ex.errorCode);
        else
            wanted = kTypeComplex;
    }
    qVar* r = ex.resultTemp(x, wanted);
    if (isHardError(ex.errorCode)) {
        delete r;
    } else if (!r) {
        x->value->sqrtInPlace(x->dims);
    } else {
        r->value->sqrtFrom(x->value, x->dims);
        ex.replaceTop(r);
    }
}

}  // namespace builtins
