// Roots, integrals and derivatives of tables and of inline expressions.
// The numbers are the value engine's; these routines check the operands,
// point the frame at the expression while the engine evaluates it, and
// keep the stack in order.
#include "builtins_numeric.h"

#include <cstdint>

#include "builtin_support.h"
#include "core/runtime/errors.h"
#include "core/runtime/matherr.h"
#include "values/numlib/evaluator.h"
#include "values/typecodes.h"

namespace builtins {
namespace {

// The program's expression as the value engine sees it: every batch of
// points is evaluated in a nested run of the executor.
class UserFunction final : public qFunctionEvaluator {
public:
    explicit UserFunction(qExecutor& ex) : ex_(ex) {}
    void evaluate(double* x, std::uint32_t count, int* err) override {
        ex_.evalUserFunction(x, count, err);
        if (*err != 0) reported_ = *err;
    }
    // The last code an evaluation failed with, 0 if none did.
    int reported() const { return reported_; }

private:
    qExecutor& ex_;
    int reported_ = 0;
};

// Runs the value operation `op` with the current frame pointed at its
// expression number `expression`, and points the frame back at the body
// afterwards, also when the evaluation failed: the run goes on behind the
// op. The position and the frame's mark are kept here, so a built-in inside
// the expression keeps its own.
template <class Op>
void evaluate(qExecutor& ex, int expression, Op op) {
    mathcall::clearMathError();
    qFrame* f = ex.frame;
    qExOpList* list = ex.opList;
    const qExOpPosition kept = list->position();
    const std::int8_t mark = f->callbackMark;
    if (!list->enterExpression(expression)) {
        fail(ex, errInternal, nullptr);
        return;
    }
    // The frame is a call-back frame while the expression runs: a slice
    // that ends there keeps the windows alive instead of returning.
    f->callbackMark = 1;
    UserFunction function(ex);
    int err = 0;
    auto restore = [&] {
        f->callbackMark = mark;
        list->setPosition(kept);
    };
    try {
        op(&function, &err);
    } catch (...) {
        restore();
        throw;
    }
    restore();
    if (err != 0 && !isHardError(ex.errorCode)) {
        // An error of the expression names what it named; the engine's own
        // (no convergence) names nothing.
        ex.errorCode = err;
        if (err != function.reported()) ex.errorName = nullptr;
    }
    mathcall::copyMathError(&ex.errorCode);
}

// The rest of an expression form once its operands were checked (`ok`):
// the evaluation through `op` (in place on the first operand when r is
// null, else into r); then the `pops` entries above the first operand go
// and r, unless the evaluation failed, takes the first operand's place.
template <class Op>
void expressionForm(qExecutor& ex, int expression, bool ok, qVar* r, int pops, Op op) {
    if (ok) evaluate(ex, expression, op);
    ex.stack->popN(pops);
    if (ok && r && !isHardError(ex.errorCode))
        ex.replaceTop(r);
    else
        delete r;
    ex.checkFpuStatus();
}

// The tolerance operand (null when omitted): undefined 26 with its name,
// with dimensions 8 (named when `named`). Omitted, 0 or below it is 1e-6.
bool toleranceOf(qExecutor& ex, const qVar* t, bool named, double* tol) {
    *tol = 1e-6;
    if (!t) return true;
    if (!t->value) return passes(ex, errUndefinedVariable, t);
    if (t->dimCount != 0) return passes(ex, errDimension, named ? t : nullptr);
    const double v = static_cast<double>(t->value->getReal());
    if (v > 0) *tol = v;
    return true;
}

// The expression forms compute on real values only.
bool notComplex(qExecutor& ex, const qVar* v) { return passes(ex, v->type == kTypeComplex ? errComplexIllegal : 0, v); }

// A table pair's lengths: equal, at least 2 points; 18 naming X.
bool tableLengths(qExecutor& ex, const qVar* y, const qVar* x) {
    return passes(ex, y->dims[0] != x->dims[0] || x->dims[0] < 2 ? errLengthMismatch : 0, x);
}

// The end of a table routine: abscissae out of order name X, anything
// else goes through the floating-point steps.
void finishTable(qExecutor& ex, const char* xName) {
    if (ex.errorCode == errNotMonotonic)
        ex.errorName = xName;
    else
        finishMath(ex);
}

// The running integral or the derivative of a table (Y below X).
template <bool Integral>
void tableCalculus(qExecutor& ex) {
    mathcall::clearMathError();
    qVar* y = ex.stack->below(1);
    qVar* x = ex.stack->top();
    bool ok = gateOpen(ex) && allPresent(ex, {y, x}) && allDefined(ex, {y, x}) && passes(ex, realTypeCode(x), x) &&
              passes(ex, isNumeric(y) ? 0 : errType, y) && allVectors(ex, {y, x}) && tableLengths(ex, y, x);
    qVar* r = ok ? ex.resultTemp(y, 0) : nullptr;
    ok = ok && !isHardError(ex.errorCode);
    if (!ok) {
        delete r;
        ex.stack->pop();
        return;
    }
    const char* xName = x->reportName();
    int* err = &ex.errorCode;
    if (!r) {
        if constexpr (Integral)
            y->value->integrateSamplesInPlace(x->value, y->dims, err);
        else
            y->value->differentiateSamplesInPlace(x->value, y->dims, err);
    } else {
        if constexpr (Integral)
            r->value->integrateSamplesFrom(y->value, x->value, r->dims, err);
        else
            r->value->differentiateSamplesFrom(y->value, x->value, r->dims, err);
    }
    ex.stack->pop();
    if (r && isHardError(ex.errorCode))
        delete r;
    else if (r)
        ex.replaceTop(r);
    finishTable(ex, xName);
}

}  // namespace

void findDataRoot(qExecutor& ex) {
    mathcall::clearMathError();
    qVar* y = ex.stack->below(1);
    qVar* x = ex.stack->top();
    const bool ok = gateOpen(ex) && allPresent(ex, {y, x}) && allDefined(ex, {y, x}) && allReal(ex, {y, x}) &&
                    allVectors(ex, {y, x}) && tableLengths(ex, y, x);
    qVar* r = ok ? newRecord(ex, qVar::KIND_PLAIN, kTypeReal, 0, nullptr) : nullptr;
    if (!r) {
        // X goes in every case; on failure Y stays.
        ex.stack->pop();
        return;
    }
    const char* xName = x->reportName();
    r->value->findZeroCrossingFrom(y->value, x->value, y->dims, &ex.errorCode);
    ex.stack->pop();
    ex.replaceTop(r);
    finishTable(ex, xName);
}

void integrateData(qExecutor& ex) { tableCalculus<true>(ex); }

void differentiateData(qExecutor& ex) { tableCalculus<false>(ex); }

void integrateDataRange(qExecutor& ex, bool withLimits) {
    mathcall::clearMathError();
    const int n = withLimits ? 4 : 2;
    qVar* y = ex.stack->below(n - 1);
    qVar* x = ex.stack->below(n - 2);
    qVar* l = withLimits ? ex.stack->below(1) : nullptr;
    qVar* u = withLimits ? ex.stack->top() : nullptr;
    bool ok = gateOpen(ex);
    if (ok && withLimits)
        ok = allPresent(ex, {y, x, l, u}) && allDefined(ex, {l, u}) && allReal(ex, {l, u}) &&
             passes(ex, l->dimCount != 0 ? errDimension : 0, l) && passes(ex, u->dimCount != 0 ? errDimension : 0, u);
    ok = ok && allPresent(ex, {y, x}) && allDefined(ex, {y, x}) && allReal(ex, {y, x}) && allVectors(ex, {y, x}) &&
         tableLengths(ex, y, x);
    qVar* r = ok ? newRecord(ex, qVar::KIND_PLAIN, kTypeReal, 0, nullptr) : nullptr;
    if (!r) {
        ex.stack->popN(n - 1);
        return;
    }
    const char* xName = x->reportName();
    r->value->integrateSamplesDefiniteFrom(y->value, x->value, y->dims, l ? l->value : nullptr,
                                           u ? u->value : nullptr, &ex.errorCode);
    ex.stack->popN(n - 1);
    ex.replaceTop(r);
    finishTable(ex, xName);
}

void findRoot(qExecutor& ex) {
    const int expression = ex.operand;
    qVar* x0 = ex.stack->below(1);
    qVar* t = ex.stack->top();
    qVar* r = ex.resultTemp(x0, 0);
    double tol = 0;
    const bool ok = !isHardError(ex.errorCode) && notComplex(ex, x0) && toleranceOf(ex, t, true, &tol);
    // T (or its empty entry) goes in every case; a failure leaves X0.
    expressionForm(ex, expression, ok, r, 1, [&](qFunctionEvaluator* f, int* err) {
        if (!r)
            x0->value->findRootInPlace(f, x0->dims, tol, err);
        else
            r->value->findRootFrom(f, x0->value, r->dims, tol, err);
    });
}

void integrateFunctionArray(qExecutor& ex) {
    const int expression = ex.operand;
    qVar* g = ex.stack->below(1);
    qVar* t = ex.stack->top();
    qVar* r = ex.resultTemp(g, 0);
    double tol = 0;
    const bool ok = !isHardError(ex.errorCode) && notComplex(ex, g) && (!t || t->value || passes(ex, errUndefinedVariable, t)) &&
                    passes(ex, g->dimCount != 1 ? errDimension : 0, nullptr) && toleranceOf(ex, t, false, &tol);
    expressionForm(ex, expression, ok, r, 1, [&](qFunctionEvaluator* f, int* err) {
        if (!r)
            g->value->integrateFunctionCumulativeInPlace(f, g->dims, tol, err);
        else
            r->value->integrateFunctionCumulativeFrom(f, g->value, r->dims, tol, err);
    });
}

void integrateFunction(qExecutor& ex) {
    const int expression = ex.operand;
    qVar* a = ex.stack->below(2);
    qVar* b = ex.stack->below(1);
    qVar* t = ex.stack->top();
    qVar* r = ex.prepareArithmetic(a, b);
    double tol = 0;
    // A scalar and an array are different dimension counts too.
    const bool ok = !isHardError(ex.errorCode) && notComplex(ex, a) && notComplex(ex, b) &&
                    (!t || t->value || passes(ex, errUndefinedVariable, t)) &&
                    passes(ex, a->dimCount != b->dimCount ? errDimension : 0, nullptr) && toleranceOf(ex, t, false, &tol);
    expressionForm(ex, expression, ok, r, 2, [&](qFunctionEvaluator* f, int* err) {
        if (!r)
            a->value->integrateFunctionInPlace(f, b->value, a->dims, tol, err);
        else
            r->value->integrateFunctionFrom(f, a->value, b->value, r->dims, tol, err);
    });
}

void differentiateFunction(qExecutor& ex) {
    const int expression = ex.operand;
    qVar* x = ex.stack->top();
    qVar* r = ex.resultTemp(x, 0);
    const bool ok = !isHardError(ex.errorCode) && notComplex(ex, x);
    expressionForm(ex, expression, ok, r, 0, [&](qFunctionEvaluator* f, int* err) {
        if (!r)
            x->value->differentiateFunctionInPlace(f, x->dims, err);
        else
            r->value->differentiateFunctionFrom(f, x->value, r->dims, err);
    });
}

}  // namespace builtins
