// The run loop: one switch over every op code, expanded from the op table so
// that the codes cannot drift. Each code's action is an Act<code>; codes
// whose routine this executor does not have yet keep the primary template,
// which stores 35 "Internal error" and so ends the run.
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>
#include <stdexcept>
#include <string>
#include <typeinfo>

#include "core/runtime/errors.h"
#include "core/runtime/fpstatus.h"
#include "core/runtime/matherr.h"
#include "interp/builtins/builtin_support.h"
#include "interp/builtins/builtins.h"
#include "interp/builtins/builtins_numeric.h"
#include "interp/builtins/builtins_system.h"
#include "interp/io/output.h"
#include "interp/io/programinput.h"
#include "interp/module/fastcode.h"
#include "interp/module/function.h"
#include "interp/module/module.h"
#include "interp/module/optable.h"
#include "interp/module/quietops.h"
#include "interp/run/callpath.h"
#include "interp/run/executor.h"
#include "kit/dialogs/message.h"
#include "values/bool/qbool.h"
#include "values/value/qdata.h"
#include "values/real/qreal.h"
#include "values/real/realarray.h"
#include "values/string/str.h"
#include "values/typecodes.h"

// The context of one action: the executor, the status word of run() and the
// flag by which an action makes run() return its answer.
struct qDispatch {
    qExecutor& ex;
    int* status;
    bool leave = false;
    int result = 0;
    // Ops fetched by a fast path beside the run loop's own fetch.
    std::uint64_t fused = 0;

    void answer(int r) {
        leave = true;
        result = r;
    }
    qVar* var() const { return ex.vars && ex.operand >= 0 && ex.operand < ex.varsCount ? ex.vars[ex.operand] : nullptr; }
    // Variable k of the selected table exists; otherwise an internal error
    // (the loader's verifier refuses such code; this keeps an unverified or
    // rebound program from reading outside the table).
    bool variableInTable(int k) {
        if (ex.vars && k >= 0 && k < ex.varsCount) return true;
        ex.errorCode = errInternal;
        ++ex.variableRangeFaults;
        return false;
    }
    // Ops on a variable of the selected table: a number outside the table is
    // an internal error, an empty slot (an omitted argument) an undefined
    // variable; the action is then skipped.
    bool variablePresent() {
        if (!variableInTable(ex.operand)) return false;
        if (!ex.vars[ex.operand]) {
            if (!isHardError(ex.errorCode)) ex.errorCode = errUndefinedVariable;
            return false;
        }
        return true;
    }
    const char** name() const { return &ex.errorName; }

    // Pattern B: a OP b into a or into a result temporary; b popped.
    template <class InPlace, class From>
    void binary(qVar* r, InPlace inPlace, From from) {
        qVar* a = ex.stack->below(1);
        qVar* b = ex.stack->top();
        if (isHardError(ex.errorCode)) {
            delete r;
        } else if (!r) {
            inPlace(a->value, b->value, a->dims);
        } else {
            builtins::computeInto(r, [&] { from(r->value, a->value, b->value, a->dims, b->dims); });
            ex.replaceBelowTop(r);
        }
        ex.stack->pop();
    }
    // Pattern S: var k = var k OP b.
    template <class InPlace, class From>
    void store(bool strings, InPlace inPlace, From from) {
        qVar* t = var();
        qVar* b = ex.stack->top();
        qVar* r = ex.prepareArithmeticStore(t, b, strings);
        if (!isHardError(ex.errorCode) && t && b) {
            if (!r) {
                inPlace(t->value, b->value, t->dims);
            } else {
                builtins::computeInto(r, [&] { from(r->value, t->value, b->value, t->dims, b->dims); });
                t->moveFrom(r);
            }
        }
        delete r;
        ex.stack->pop();
        if (t) t->markChanged();
    }
    // Pattern K: the boolean result replaces a (or b for the case test).
    template <class From>
    void compare(bool ordered, bool caseTest, From from) {
        qVar* a = ex.stack->below(1);
        qVar* b = ex.stack->top();
        qVar* r = ex.prepareComparison(a, b, ordered);
        if (isHardError(ex.errorCode)) {
            delete r;
            if (!caseTest) ex.stack->pop();
            return;
        }
        from(r->value, a->value, b->value, a->dims, b->dims);
        if (caseTest) {
            ex.replaceTop(r);
        } else {
            ex.replaceBelowTop(r);
            ex.stack->pop();
        }
    }
    // Pattern U with a same-type result.
    template <class InPlace, class From>
    void unary(InPlace inPlace, From from) {
        qVar* x = ex.stack->top();
        qVar* r = ex.resultTemp(x, 0);
        if (isHardError(ex.errorCode)) {
            delete r;
        } else if (!r) {
            inPlace(x->value, x->dims);
        } else {
            from(r->value, x->value, x->dims);
            ex.replaceTop(r);
        }
    }
    // Pattern X: the routine gets the top index frame, which is then
    // released.
    template <class Routine>
    void indexed(Routine routine) {
        qIndexFrame* f = ex.indexStack->top();
        routine(f);
        if (f) ex.indexStack->popFrame(*ex.stack);
    }
    // Ops that build a new temporary and push it, also when building failed.
    template <class Build>
    void build(Build b) {
        qVar* t = ex.newTemp(0);
        if (!t) return;
        builtins::computeInto(t, [&] { b(t); });
        if (!ex.stack->push(t, &ex.errorCode)) delete t;
    }
    void jumpIf(bool when) {
        qVar* b = ex.stack->top();
        if (isHardError(ex.errorCode)) {
            ex.stack->pop();
            return;
        }
        if (ex.stack->empty()) {
            ex.errorCode = errStack;
            return;
        }
        ex.errorName = nullptr;
        int code = !b || !b->value ? errUndefinedVariable : b->type != kTypeBool ? errType : b->dimCount != 0 ? errDimension : 0;
        if (code) {
            ex.errorCode = code;
            ex.errorName = b ? b->reportName() : nullptr;
        } else if ((b->value->getBool() != 0) == when) {
            if (!ex.opList->jump(ex.operand)) ex.errorCode = errInternal;
        }
        ex.stack->pop();
    }
    void pushSetting(qVar* v) { ex.push(v); }
    bool fpClean() const { return ex.fpStatusClean_; }
    void setFpClean() { ex.fpStatusClean_ = true; }
    // The code flags standing in the status go; it is known clean.
    void dropFpFlags() {
        if (fpu::codeFlagRaised()) fpu::clearStatus();
        setFpClean();
    }
    // Whether one of the n entries at the stack's top is a number.
    bool numberOnTop(int n) const {
        for (int k = 0; k < n; ++k)
            if (const qVar* v = ex.stack->below(k); v && isNumericType(v->type)) return true;
        return false;
    }
};

namespace {

template <int Code>
struct Act {
    static constexpr bool implemented = false;
    static void run(qDispatch& d) { d.ex.errorCode = errInternal; }
};

#define ACT(NAME) \
    template <>   \
    struct Act<static_cast<int>(qOp::NAME)> { \
        static constexpr bool implemented = true; \
        static void run(qDispatch& d); \
    }; \
    void Act<static_cast<int>(qOp::NAME)>::run(qDispatch& d)

using D = qData;
using U32 = const std::uint32_t*;

ACT(END_BODY) { d.result = d.ex.endBody(d.status, &d.leave); }
ACT(BREAK_LINE) {
    if (!d.ex.inCallbackFrame()) d.answer(d.ex.stepLine(d.status));
}
ACT(PAUSE) {
    *d.status = qExecutor::statusPause;
    d.answer(0);
}
ACT(STATEMENT_LINE) {
    int r = d.ex.statementBoundary(d.status, false);
    if (r <= 0) d.answer(r);
}
ACT(LINE) {
    int r = d.ex.statementBoundary(d.status, false);
    if (r <= 0) d.answer(r);
}
ACT(YIELD_POINT) {
    int r = d.ex.statementBoundary(d.status, true);
    if (r <= 0) d.answer(r);
}
ACT(STOP_ON_ERROR_OFF) { d.ex.stopOnError = 0; }
ACT(STOP_ON_ERROR_ON) { d.ex.stopOnError = 1; }
ACT(CLEAR_ERROR) {
    d.ex.setLatchedCode(0);
    d.ex.errorCode = 0;
    mathcall::mathErrorFlag = 0;
}
ACT(PUSH_ERROR_CODE) {
    d.ex.errorValue.value->setReal(d.ex.latchedCode);
    d.ex.push(&d.ex.errorValue);
}
ACT(BEEP) { kit::beep(); }
ACT(PUSH_GLOBAL) {
    qExModule* m = d.ex.module;
    if (d.ex.operand < 0 || d.ex.operand >= m->globalCount) {
        d.ex.errorCode = errInternal;
        return;
    }
    d.ex.push(m->globals[d.ex.operand]);
}
// An empty slot (an omitted argument) is pushed as an empty entry.
ACT(PUSH_VAR) {
    if (d.variableInTable(d.ex.operand)) d.ex.push(d.ex.vars[d.ex.operand]);
}
ACT(PUSH_INDEXED) {
    qExecutor& ex = d.ex;
    qIndexFrame* f = ex.indexStack->top();
    qVar* v = d.var();
    if (!f) {
        ex.errorCode = errIndex;
        return;
    }
    qVar* t = nullptr;
    if (f->allScalar && v) t = ex.stack->takePooled(v->type);
    if (t && !qVar::fetchElement(t, v, f, ex.indexBase, &ex.errorCode, &ex.errorName)) {
        // A failed fetch leaves the pooled record with the value of its last
        // use, which depends on the ops and paths that ran before; what is
        // pushed is what a failed extraction pushes, a temporary without a
        // value, whether or not a pool had a record to spare.
        ex.stack->recycle(t);
        t = ex.newTemp(0);
    } else if (!t && (t = ex.newTemp(0))) {
        builtins::computeInto(t, [&] { qVar::extractSubArray(t, v, f, ex.indexBase, &ex.errorCode, &ex.errorName); });
    }
    ex.indexStack->popFrame(*ex.stack);
    if (t && !ex.stack->push(t, &ex.errorCode)) delete t;
}
ACT(PUSH_VAR_COPY) {
    qExecutor& ex = d.ex;
    qVar* v = d.var();
    if (!v || !v->value) {
        ex.errorCode = errUndefinedVariable;
        ex.errorName = v ? v->reportName() : nullptr;
        return;
    }
    qVar* t = ex.newTemp(0);
    if (!t) return;
    builtins::computeInto(t, [&] { t->copyFrom(v, &ex.errorCode); });
    if (!ex.stack->push(t, &ex.errorCode)) delete t;
}
ACT(PUSH_NULL) { d.ex.push(nullptr); }
ACT(ASSIGN) { qVar::assign(d.var(), *d.ex.stack, &d.ex.errorCode, d.name()); }
ACT(ASSIGN_MASKED) { qVar::assignMasked(d.var(), *d.ex.stack, &d.ex.errorCode, d.name(), 0); }
ACT(ASSIGN_MASKED_NOT) { qVar::assignMasked(d.var(), *d.ex.stack, &d.ex.errorCode, d.name(), 1); }
ACT(ASSIGN_LIST) { qVar::assignList(d.var(), *d.ex.stack, d.ex.listCount, &d.ex.errorCode, d.name()); }
ACT(ASSIGN_MASKED_LIST) {
    qVar::assignMaskedList(d.var(), *d.ex.stack, d.ex.listCount, &d.ex.errorCode, d.name(), 0);
}
ACT(ASSIGN_MASKED_NOT_LIST) {
    qVar::assignMaskedList(d.var(), *d.ex.stack, d.ex.listCount, &d.ex.errorCode, d.name(), 1);
}
#define INDEXED(NAME, CALL) \
    ACT(NAME) { \
        qExecutor& ex = d.ex; \
        qVar* v = d.var(); \
        d.indexed([&](qIndexFrame* f) { CALL; }); \
    }
INDEXED(ASSIGN_SUBARRAY, qVar::assignSubArray(v, *ex.stack, f, ex.indexBase, &ex.errorCode, d.name()))
INDEXED(ASSIGN_MASKED_SUBARRAY, qVar::assignMaskedSubArray(v, *ex.stack, f, ex.indexBase, &ex.errorCode, d.name(), 0))
INDEXED(ASSIGN_MASKED_NOT_SUBARRAY,
        qVar::assignMaskedSubArray(v, *ex.stack, f, ex.indexBase, &ex.errorCode, d.name(), 1))
INDEXED(ASSIGN_LIST_SUBARRAY,
        qVar::assignListToSubArray(v, *ex.stack, ex.listCount, f, ex.indexBase, &ex.errorCode, d.name()))
INDEXED(ASSIGN_MASKED_LIST_SUBARRAY,
        qVar::assignMaskedListToSubArray(v, *ex.stack, ex.listCount, f, ex.indexBase, &ex.errorCode, d.name(), 0))
INDEXED(ASSIGN_MASKED_NOT_LIST_SUBARRAY,
        qVar::assignMaskedListToSubArray(v, *ex.stack, ex.listCount, f, ex.indexBase, &ex.errorCode, d.name(), 1))
INDEXED(DISCARD_ASSIGN_SUBARRAY,
        qVar::discardSubArrayAssign(v, *ex.stack, f, ex.indexBase, &ex.errorCode, d.name()))
INDEXED(DISCARD_ASSIGN_MASKED_SUBARRAY,
        qVar::discardMaskedSubArrayAssign(v, *ex.stack, f, ex.indexBase, &ex.errorCode, d.name(), 0))
INDEXED(DISCARD_ASSIGN_MASKED_NOT_SUBARRAY,
        qVar::discardMaskedSubArrayAssign(v, *ex.stack, f, ex.indexBase, &ex.errorCode, d.name(), 1))
INDEXED(DISCARD_ASSIGN_LIST_SUBARRAY,
        qVar::discardSubArrayListAssign(v, *ex.stack, ex.listCount, f, ex.indexBase, &ex.errorCode, d.name()))
INDEXED(DISCARD_ASSIGN_MASKED_LIST_SUBARRAY,
        qVar::discardMaskedSubArrayListAssign(v, *ex.stack, ex.listCount, f, ex.indexBase, &ex.errorCode, d.name(), 0))
INDEXED(DISCARD_ASSIGN_MASKED_NOT_LIST_SUBARRAY,
        qVar::discardMaskedSubArrayListAssign(v, *ex.stack, ex.listCount, f, ex.indexBase, &ex.errorCode, d.name(), 1))
INDEXED(DIMENSION, qVar::dimension(v, *ex.stack, f, &ex.errorCode, d.name(), 0))
INDEXED(DIMENSION_MODE1, qVar::dimension(v, *ex.stack, f, &ex.errorCode, d.name(), 1))
INDEXED(DIMENSION_MODE2, qVar::dimension(v, *ex.stack, f, &ex.errorCode, d.name(), 2))
#undef INDEXED
ACT(BUILD_FROM_ROWS) {
    d.build([&](qVar* t) { qVar::buildFromRows(t, *d.ex.stack, d.ex.operand, &d.ex.errorCode, d.name()); });
}
ACT(BUILD_VECTOR) {
    d.build([&](qVar* t) { qVar::concatenateFromStack(t, *d.ex.stack, d.ex.operand, &d.ex.errorCode, d.name()); });
}
ACT(BIND_ARGS) { d.ex.bindArguments(d.ex.operand); }
ACT(DISCARD_ASSIGN) { qVar::discardAssign(d.var(), *d.ex.stack, &d.ex.errorCode, d.name()); }
ACT(DISCARD_ASSIGN_MASKED) { qVar::discardMaskedAssign(d.var(), *d.ex.stack, &d.ex.errorCode, d.name(), 0); }
ACT(DISCARD_ASSIGN_MASKED_NOT) { qVar::discardMaskedAssign(d.var(), *d.ex.stack, &d.ex.errorCode, d.name(), 1); }
ACT(DISCARD_ASSIGN_LIST) {
    qVar::discardListAssign(d.var(), *d.ex.stack, d.ex.listCount, &d.ex.errorCode, d.name());
}
ACT(DISCARD_ASSIGN_MASKED_LIST) {
    qVar::discardMaskedListAssign(d.var(), *d.ex.stack, d.ex.listCount, &d.ex.errorCode, d.name(), 0);
}
ACT(DISCARD_ASSIGN_MASKED_NOT_LIST) {
    qVar::discardMaskedListAssign(d.var(), *d.ex.stack, d.ex.listCount, &d.ex.errorCode, d.name(), 1);
}
ACT(SELECT_MAIN_VARS) {
    qExFunction* body = d.ex.module ? d.ex.module->mainBody() : nullptr;
    if (body) {
        d.ex.vars = body->vars;
        d.ex.varsCount = body->varCount;
    }
}
ACT(SELECT_FRAME_VARS) {
    d.ex.vars = d.ex.frame->vars;
    d.ex.varsCount = d.ex.frame->proc->varCount;
}
ACT(MAKE_ORDINARY) {
    if (qVar* v = d.var()) v->kind = qVar::KIND_PLAIN;
}
ACT(MARK_VECTOR) { qVar::markMatrixKind(d.var(), &d.ex.errorCode, 1); }
ACT(MARK_MATRIX) { qVar::markMatrixKind(d.var(), &d.ex.errorCode, 2); }
ACT(PUSH_INDEX_FRAME) { d.ex.indexStack->pushFrame(*d.ex.stack, d.ex.operand, &d.ex.errorCode); }
ACT(SET_LIST_COUNT) { d.ex.listCount = d.ex.operand; }
ACT(JUMP) {
    if (!d.ex.opList->jump(d.ex.operand)) d.ex.errorCode = errInternal;
}
ACT(JUMP_IF_FALSE) { d.jumpIf(false); }
ACT(JUMP_IF_TRUE) { d.jumpIf(true); }
ACT(SELECT_CALLEE) {
    qExecutor& ex = d.ex;
    const int k = ex.operand;
    if (k < 0 || k >= ex.module->procCount || !ex.module->procs[k]) {
        ex.errorCode = errInternal;
        return;
    }
    qExFunction* p = ex.module->procs[k];
    callBindings::changed();
    ex.calleeModule = p->routedModule;
    ex.calleeIndex = p->routedIndex >= 0 ? p->routedIndex : static_cast<std::int16_t>(k);
}
ACT(BIND_CALLEE) {
    qExecutor& ex = d.ex;
    const int k = ex.operand;
    if (k < 0 || k >= ex.module->procCount || !ex.module->procs[k]) {
        ex.errorCode = errInternal;
        return;
    }
    qExFunction* p = ex.module->procs[k];
    qExModule* rm = p->routedModule;
    const int ri = p->routedIndex;
    std::int16_t index = ex.calleeIndex;
    callBindings::changed();
    if (rm == ex.calleeModule && (ri == k || (ri < 0 && ex.calleeIndex == k))) index = ex.calleeIndex = -1;
    p->boundModule = ex.calleeModule;
    p->boundIndex = index;
    if (ri >= 0 && rm && ri < rm->procCount && rm->procs[ri]) {
        rm->procs[ri]->boundModule = ex.calleeModule;
        rm->procs[ri]->boundIndex = ex.calleeIndex;
    }
}
ACT(CALL) {
    int r = d.ex.callProcedure(d.ex.operand, d.status, &d.leave);
    if (d.leave) d.result = r;
}
ACT(RETURN_VALUE) {
    if (!d.variableInTable(0)) return;
    qVar::assign(d.ex.vars[0], *d.ex.stack, &d.ex.errorCode, d.name());
    d.result = d.ex.returnFromFunction(d.status, &d.leave);
}
ACT(RETURN) { d.result = d.ex.returnFromFunction(d.status, &d.leave); }
ACT(POP) { d.ex.stack->pop(); }

#define ARITH(NAME, IN, FROM) \
    ACT(NAME) { \
        qVar* r = d.ex.prepareArithmetic(d.ex.stack->below(1), d.ex.stack->top()); \
        d.binary(r, [](D* x, const D* y, U32 dx) { x->IN(y, dx); }, \
                 [](D* t, const D* x, const D* y, U32 dx, U32 dy) { t->FROM(x, y, dx, dy); }); \
    }
// Kind-3 operands turn MUL into the matrix product.
static bool bothMatrixKind(const qExecutor& ex) {
    const qVar* a = ex.stack->below(1);
    const qVar* b = ex.stack->top();
    return a && b && a->kind == qVar::KIND_MATRIX && b->kind == qVar::KIND_MATRIX;
}
ARITH(ADD, addInPlace, addFrom)
ARITH(SUB, subtractInPlace, subtractFrom)
ACT(MUL) {
    qExecutor& ex = d.ex;
    if (bothMatrixKind(ex)) {
        qVar* a = ex.stack->below(1);
        qVar* b = ex.stack->top();
        qVar* r = ex.prepareMatrixProduct(a, b);
        if (!isHardError(ex.errorCode) && r) {
            r->value->matrixMultiplyFrom(a->value, b->value, a->dims, b->dims, a->dimCount);
            ex.replaceBelowTop(r);
        } else {
            delete r;
        }
        ex.stack->pop();
        return;
    }
    qVar* r = ex.prepareArithmetic(ex.stack->below(1), ex.stack->top());
    d.binary(r, [](D* x, const D* y, U32 dx) { x->multiplyInPlace(y, dx); },
             [](D* t, const D* x, const D* y, U32 dx, U32 dy) { t->multiplyFrom(x, y, dx, dy); });
}
ARITH(DIV, divideInPlace, divideFrom)
ACT(MOD) {
    qExecutor& ex = d.ex;
    qVar* a = ex.stack->below(1);
    qVar* b = ex.stack->top();
    qVar* r = ex.prepareArithmetic(a, b);
    if (!isHardError(ex.errorCode) && b->type == kTypeComplex && !b->value->isReal(b->dims)) {
        ex.errorCode = errComplexIllegal;
        ex.errorName = nullptr;
    }
    d.binary(r, [](D* x, const D* y, U32 dx) { x->modInPlace(y, dx); },
             [](D* t, const D* x, const D* y, U32 dx, U32 dy) { t->modFrom(x, y, dx, dy); });
}
ACT(POW) {
    qExecutor& ex = d.ex;
    qVar* a = ex.stack->below(1);
    qVar* b = ex.stack->top();
    if (a && a->kind == qVar::KIND_MATRIX) {
        builtins::matrixPower(ex);
        return;
    }
    qVar* r = ex.prepareArithmetic(a, b);
    if (!isHardError(ex.errorCode)) {
        // A negative base with a fractional or array exponent gives a
        // complex result rather than NaN.
        qVar* receiver = r ? r : a;
        const bool fractional =
            b->dimCount != 0 || std::floor(static_cast<double>(b->value->getReal())) != static_cast<double>(b->value->getReal());
        if (receiver->type == kTypeReal && fractional && a->value->anyNegative(a->dims)) receiver->promoteToComplex(&ex.errorCode);
    }
    d.binary(r, [](D* x, const D* y, U32 dx) { x->powerInPlace(y, dx); },
             [](D* t, const D* x, const D* y, U32 dx, U32 dy) { t->powerFrom(x, y, dx, dy); });
}
ACT(FACTORIAL) {
    int* err = &d.ex.errorCode;
    d.unary([err](D* x, U32 dx) { x->factorialInPlace(dx, err); },
            [err](D* t, const D* x, U32 dx) { t->factorialFrom(x, dx, err); });
}
ACT(NEG) {
    d.unary([](D* x, U32 dx) { x->negateInPlace(dx); }, [](D* t, const D* x, U32 dx) { t->negateFrom(x, dx); });
}
ACT(CONCAT) {
    qVar* r = d.ex.prepareConcat(d.ex.stack->below(1), d.ex.stack->top());
    d.binary(r, [](D* x, const D* y, U32 dx) { x->addInPlace(y, dx); },
             [](D* t, const D* x, const D* y, U32 dx, U32 dy) { t->addFrom(x, y, dx, dy); });
}
#undef ARITH
// Outer operations: row i of a matrix result is a[i] op b.
template <class Plain, class Rows>
void outer(qDispatch& d, Plain plain, Rows rows) {
    qExecutor& ex = d.ex;
    qVar* a = ex.stack->below(1);
    qVar* b = ex.stack->top();
    qVar* r = ex.prepareOuter(a, b);
    if (!isHardError(ex.errorCode) && r) {
        if (r->dimCount < 2)
            plain(r->value, a->value, b->value, a->dims, b->dims);
        else
            rows(r->value, a->value, a->dims[0], b->value, b->dims[0]);
        ex.replaceBelowTop(r);
    } else {
        delete r;
    }
    ex.stack->pop();
    ex.checkFpuStatus();
}
#define OUTER(NAME, FROM, ROWS) \
    ACT(NAME) { \
        outer(d, [](D* t, const D* x, const D* y, U32 dx, U32 dy) { t->FROM(x, y, dx, dy); }, \
              [](D* t, const D* x, std::uint32_t n, const D* y, std::uint32_t m) { t->ROWS(x, n, y, m); }); \
    }
OUTER(OUTER_ADD, addFrom, scalarPlusArrayFrom)
OUTER(OUTER_SUB, subtractFrom, scalarMinusArrayFrom)
OUTER(OUTER_MUL, multiplyFrom, scalarTimesArrayFrom)
OUTER(OUTER_DIV, divideFrom, scalarOverArrayFrom)
OUTER(OUTER_POW, powerFrom, scalarPowArrayFrom)
#undef OUTER
#define STORE(NAME, STRINGS, IN, FROM) \
    ACT(NAME) { \
        d.store(STRINGS, [](D* x, const D* y, U32 dx) { x->IN(y, dx); }, \
                [](D* t, const D* x, const D* y, U32 dx, U32 dy) { t->FROM(x, y, dx, dy); }); \
    }
STORE(ADD_STORE, false, addInPlace, addFrom)
STORE(SUB_STORE, false, subtractInPlace, subtractFrom)
ACT(MUL_STORE) {
    qExecutor& ex = d.ex;
    qVar* t = d.var();
    qVar* b = ex.stack->top();
    if (t && b && t->kind == qVar::KIND_MATRIX && b->kind == qVar::KIND_MATRIX) {
        qVar* r = ex.prepareMatrixProduct(t, b);
        if (!isHardError(ex.errorCode) && r) {
            r->value->matrixMultiplyFrom(t->value, b->value, t->dims, b->dims, t->dimCount);
            t->moveFrom(r);
        }
        delete r;
        ex.stack->pop();
        t->markChanged();
        return;
    }
    d.store(false, [](D* x, const D* y, U32 dx) { x->multiplyInPlace(y, dx); },
            [](D* r, const D* x, const D* y, U32 dx, U32 dy) { r->multiplyFrom(x, y, dx, dy); });
}
STORE(DIV_STORE, false, divideInPlace, divideFrom)
STORE(CONCAT_STORE, true, addInPlace, addFrom)
#undef STORE
ACT(ADD_ASSIGN_ELEM) { d.ex.compoundAssignElement('+'); }
ACT(SUB_ASSIGN_ELEM) { d.ex.compoundAssignElement('-'); }
ACT(MUL_ASSIGN_ELEM) { d.ex.compoundAssignElement('*'); }
ACT(DIV_ASSIGN_ELEM) { d.ex.compoundAssignElement('/'); }
ACT(CONCAT_ASSIGN_ELEM) { d.ex.compoundAssignElement('&'); }
#define COMPARE(NAME, ORDERED, CASE, FROM) \
    ACT(NAME) { d.compare(ORDERED, CASE, [](D* t, const D* x, const D* y, U32 dx, U32 dy) { t->FROM(x, y, dx, dy); }); }
COMPARE(CMP_GT, true, false, greaterFrom)
COMPARE(CMP_LT, true, false, lessFrom)
COMPARE(CMP_GE, true, false, greaterOrEqualFrom)
COMPARE(CMP_LE, true, false, lessOrEqualFrom)
COMPARE(CMP_EQ, false, false, equalFrom)
COMPARE(CMP_NE, false, false, notEqualFrom)
COMPARE(CASE_EQ, false, true, equalFrom)
#undef COMPARE
ACT(CONTAINS) {
    qExecutor& ex = d.ex;
    qVar* a = ex.stack->below(1);
    qVar* b = ex.stack->top();
    qVar* r = ex.prepareContains(a, b);
    if (!isHardError(ex.errorCode) && r) {
        const char v = b->value->containsValue(a->value, b->dims) ? 1 : 0;
        r->value->setBool(&v);
        ex.replaceBelowTop(r);
    } else {
        delete r;
    }
    ex.stack->pop();
}
#define LOGIC(NAME, IN, FROM) \
    ACT(NAME) { \
        qVar* r = d.ex.prepareLogical(d.ex.stack->below(1), d.ex.stack->top()); \
        d.binary(r, [](D* x, const D* y, U32 dx) { x->IN(y, dx); }, \
                 [](D* t, const D* x, const D* y, U32 dx, U32 dy) { t->FROM(x, y, dx, dy); }); \
    }
LOGIC(AND, andInPlace, andFrom)
LOGIC(XOR, xorInPlace, xorFrom)
LOGIC(OR, orInPlace, orFrom)
#undef LOGIC
ACT(NOT) {
    qExecutor& ex = d.ex;
    qVar* x = ex.stack->top();
    qVar* r = ex.prepareNot(x);
    if (isHardError(ex.errorCode)) {
        delete r;
    } else if (!r) {
        x->value->notInPlace(x->dims);
    } else {
        r->value->notFrom(x->value, x->dims);
        ex.replaceTop(r);
    }
}
// Pattern U with a real result: a complex operand that could change in
// place gets a new real record instead.
template <class InPlace, class From>
void realUnary(qDispatch& d, InPlace inPlace, From from) {
    qExecutor& ex = d.ex;
    qVar* x = ex.stack->top();
    qVar* r = ex.resultTemp(x, kTypeReal);
    if (!isHardError(ex.errorCode) && !r && x->type != kTypeReal) {
        r = new qVar;
        if (!r)
            ex.errorCode = errMemory;
        else
            r->makeShapedLike(x, 5, &ex.errorCode);
    }
    if (isHardError(ex.errorCode)) {
        delete r;
    } else if (!r) {
        inPlace(x->value, x->dims);
    } else {
        from(r->value, x->value, x->dims);
        ex.replaceTop(r);
    }
}
#define REAL_UNARY(NAME, IN, FROM) \
    ACT(NAME) { \
        realUnary(d, [](D* x, U32 dx) { x->IN(dx); }, [](D* t, const D* x, U32 dx) { t->FROM(x, dx); }); \
    }
REAL_UNARY(ABS, absInPlace, absFrom)
REAL_UNARY(SQUARE, absSquaredInPlace, absSquaredFrom)
REAL_UNARY(ARG, argInPlace, argFrom)
#undef REAL_UNARY
ACT(REAL_PART) {
    qExecutor& ex = d.ex;
    qVar* x = ex.stack->top();
    if (!x || x->type != kTypeComplex) return;  // nothing to take
    qVar* r = ex.resultTemp(x, kTypeReal);
    if (isHardError(ex.errorCode)) {
        delete r;
    } else if (!r) {
        x->takeRealPart(&ex.errorCode);
    } else {
        r->value->assignFrom(x->value, r->dims, nullptr, 0);
        ex.replaceTop(r);
    }
}
ACT(IMAG_PART) {
    qExecutor& ex = d.ex;
    qVar* x = ex.stack->top();
    qVar* r = ex.resultTemp(x, kTypeReal);
    if (isHardError(ex.errorCode)) {
        delete r;
        return;
    }
    if (x->type == kTypeComplex) {
        if (!r) {
            x->takeImagPart(&ex.errorCode);
        } else {
            r->value->imagPartFrom(x->value, x->dims);
            ex.replaceTop(r);
        }
    } else if (!r) {
        x->zeroValue();
    } else {
        r->zeroValue();
        ex.replaceTop(r);
    }
}
ACT(CONJ) {
    d.unary([](D* x, U32 dx) { x->conjugateInPlace(dx); }, [](D* t, const D* x, U32 dx) { t->conjugateFrom(x, dx); });
}
ACT(SIGN) {
    d.unary([](D* x, U32 dx) { x->signInPlace(dx); }, [](D* t, const D* x, U32 dx) { t->signFrom(x, dx); });
}
ACT(SQRT) { builtins::squareRootTop(d.ex); }
// The step of the rounding ops: 1, or ten to the power of the digits
// argument on top (popped in every case).
double popDecimalScale(qExecutor& ex) {
    if (ex.operand == 0) return 1.0;
    qVar* v = ex.stack->top();
    if (ex.stack->empty()) {
        ex.errorCode = errStack;
        return 1.0;
    }
    int code = !v || !v->value ? errUndefinedVariable : v->type != kTypeReal ? errType : v->dimCount != 0 ? errDimension : 0;
    double scale = 1.0;
    if (code == 0) {
        const double digits = static_cast<double>(v->value->getReal());
        if (std::floor(digits) != digits || std::fabs(digits) > 400) {
            code = errNonIntegerOrder;
        } else {
            const std::string text = "1e" + std::to_string(static_cast<int>(digits));
            scale = std::strtod(text.c_str(), nullptr);
        }
    }
    if (code != 0 && !isHardError(ex.errorCode)) {
        ex.errorCode = code;
        ex.errorName = v ? v->reportName() : nullptr;
    }
    ex.stack->pop();
    return scale;
}
#define ROUNDING(NAME, IN, FROM) \
    ACT(NAME) { \
        const double step = popDecimalScale(d.ex); \
        if (isHardError(d.ex.errorCode)) return; \
        d.unary([step](D* x, U32 dx) { x->IN(dx, step); }, \
                [step](D* t, const D* x, U32 dx) { t->FROM(x, dx, step); }); \
    }
ROUNDING(ROUND, roundInPlace, roundFrom)
ROUNDING(FLOOR, floorInPlace, floorFrom)
ROUNDING(CEIL, ceilInPlace, ceilFrom)
ROUNDING(TRUNC, truncInPlace, truncFrom)
#undef ROUNDING
ACT(BUILD_RANGE) {
    d.build([&](qVar* t) { qVar::buildRange(t, *d.ex.stack, &d.ex.errorCode, d.name()); });
}
ACT(BUILD_STEPPED_RANGE) {
    d.build([&](qVar* t) { qVar::buildSteppedRange(t, *d.ex.stack, &d.ex.errorCode, d.name()); });
}
ACT(BUILD_COUNTED_RANGE) {
    d.build([&](qVar* t) { qVar::buildCountedRange(t, *d.ex.stack, &d.ex.errorCode, d.name()); });
}
#define OUTPUT(NAME, CALL) \
    ACT(NAME) { \
        qExecutor& ex = d.ex; \
        int suspended = 0; \
        if (ex.outputOp(&suspended)) { \
            CALL; \
        } else if (suspended) { \
            d.answer(suspended); \
        } \
    }
OUTPUT(PRINT_TEXT, ex.printText(ex.operand, 0))
OUTPUT(PRINT_LINE, ex.printText(ex.operand, 1))
OUTPUT(PRINT_PAGE, ex.printText(ex.operand, 2))
OUTPUT(INSERT_GRAPH, ex.insertGraphOrTable(ex.operand, 4))
OUTPUT(INSERT_TABLE, ex.insertGraphOrTable(ex.operand, 2))
#undef OUTPUT
ACT(SET_FIELD_WIDTH) { d.ex.fieldWidth = d.ex.operand; }
ACT(SET_PRECISION) { d.ex.precision = d.ex.operand; }
ACT(SET_FORMAT_FLAGS) {
    std::uint32_t& f = d.ex.formatFlags;
    const int k = d.ex.operand;
    if (k == 0)
        f = 0;
    else if (k < 0)
        f &= ~static_cast<std::uint32_t>(-k);
    else if (k >= 2 && k <= 4)
        f = (f & ~0x6u) | static_cast<std::uint32_t>(k);
    else if (k >= 0x800 && k <= 0x1000)
        f = (f & ~0x1800u) | static_cast<std::uint32_t>(k);
    else
        f |= static_cast<std::uint32_t>(k);
}
ACT(SET_TOLERANCE) { d.ex.zeroThreshold = std::pow(10.0, -static_cast<double>(d.ex.operand)); }
ACT(SET_INDEX_BASE) { d.ex.indexBase = d.ex.operand; }
// Data files. A new data file gets the program's working directory so that
// relative names resolve against the program's folder; the queries push a
// new scalar that holds 0 when the routine failed, so that the statement's
// following ops still find their operand.
#define OPEN_FILE(NAME, BINARY) \
    ACT(NAME) { \
        qExecutor& ex = d.ex; \
        qVar::openDataFile(d.var(), *ex.stack, &ex.errorCode, d.name(), BINARY); \
        qVar::setDataFileDirectory(d.var(), ex.workDir, &ex.errorCode, d.name()); \
    }
OPEN_FILE(OPEN_DATA_FILE, false)
OPEN_FILE(OPEN_DATA_FILE_MODE1, true)
#undef OPEN_FILE
ACT(CLOSE_DATA_FILE) { qVar::closeDataFile(d.var(), &d.ex.errorCode, d.name()); }
ACT(SEEK_DATA_FILE) { qVar::seekDataFile(d.var(), *d.ex.stack, &d.ex.errorCode, d.name()); }
ACT(DELETE_DATA_FILE) { qVar::deleteDataFile(d.var(), &d.ex.errorCode, d.name()); }
ACT(READ_FILE_VALUES) {
    qVar::readValuesFromFile(d.var(), *d.ex.stack, d.ex.listCount, &d.ex.errorCode, d.name());
}
ACT(READ_FILE_ELEMENTS) {
    qVar::readTableFromFile(d.var(), *d.ex.stack, d.ex.listCount, &d.ex.errorCode, d.name());
}
ACT(READ_FILE_LINE) { qVar::readLineFromFile(d.var(), *d.ex.stack, &d.ex.errorCode, d.name()); }
ACT(WRITE_FILE_VALUES) {
    qExecutor& ex = d.ex;
    qVar::writeValuesToFile(d.var(), *ex.stack, ex.listCount, ex.precision, ex.fieldWidth, ex.formatFlags,
                            ex.zeroThreshold, &ex.errorCode, d.name(), false);
}
ACT(WRITE_FILE_FORMATTED) {
    qExecutor& ex = d.ex;
    qVar::writeValuesToFile(d.var(), *ex.stack, ex.listCount, ex.precision, ex.fieldWidth, ex.formatFlags,
                            ex.zeroThreshold, &ex.errorCode, d.name(), true);
}
ACT(WRITE_FILE_ELEMENTS) {
    qExecutor& ex = d.ex;
    qVar::writeTableToFile(d.var(), *ex.stack, ex.listCount, ex.precision, ex.fieldWidth, ex.formatFlags,
                           ex.zeroThreshold, &ex.errorCode, d.name());
}
// Pushes a new scalar of the type (5 real, 3 boolean) that ask fills in;
// after an earlier error nothing is asked and nothing pushed.
template <class Ask>
void pushFileAnswer(qDispatch& d, int type, Ask ask) {
    qExecutor& ex = d.ex;
    qVar* t = ex.newTemp(0);
    if (!t) return;
    t->makeWithShape(qVar::KIND_PLAIN, type, 0, nullptr, &ex.errorCode);
    if (isHardError(ex.errorCode) || !t->value) {
        if (!isHardError(ex.errorCode)) ex.errorCode = errMemory;
        delete t;
        return;
    }
    ask(t->value);
    if (!ex.stack->push(t, &ex.errorCode)) delete t;
}
void pushFileFlag(qDispatch& d, bool (*query)(qVar*, int*, const char**)) {
    pushFileAnswer(d, 3, [&](qData* v) {
        const char b = query(d.var(), &d.ex.errorCode, d.name()) ? 1 : 0;
        v->setBool(&b);
    });
}
ACT(FILE_SIZE) {
    pushFileAnswer(d, 5, [&](qData* v) { v->setReal(qVar::dataFileSize(d.var(), &d.ex.errorCode, d.name())); });
}
ACT(FILE_POSITION) {
    pushFileAnswer(d, 5,
                   [&](qData* v) { v->setReal(qVar::dataFilePosition(d.var(), &d.ex.errorCode, d.name())); });
}
ACT(FILE_EXISTS) { pushFileFlag(d, &qVar::dataFileExists); }
// The run loop leaves the operand check to this op because a negative
// operand means the program's input text.
ACT(END_OF_FILE) {
    if (d.ex.operand < 0) {
        pushFileAnswer(d, 3, [&](qData* v) {
            const char b = builtins::inputAtEnd(d.ex) ? 1 : 0;
            v->setBool(&b);
        });
        return;
    }
    if (d.variablePresent()) pushFileFlag(d, &qVar::dataFileAtEnd);
}
ACT(CLEAR_DRAFT) {
    if (d.ex.inCallbackFrame() || !d.ex.draft) return;
    d.ex.draft->enterOutputOp();
    d.ex.draft->clearAll();
}
ACT(ZERO_VARS) {
    for (int i = 0; i < d.ex.operand && !d.ex.stack->empty(); ++i) {
        if (qVar* v = d.ex.stack->top()) v->zeroValue();
        d.ex.stack->pop();
    }
}
ACT(RELEASE_VARS) {
    for (int i = 0; i < d.ex.operand && !d.ex.stack->empty(); ++i) {
        if (qVar* v = d.ex.stack->top()) v->releaseValue();
        d.ex.stack->pop();
    }
}
ACT(PUSH_TRUE) { d.ex.push(&d.ex.constTrue); }
ACT(PUSH_FALSE) { d.ex.push(&d.ex.constFalse); }
ACT(PUSH_PI) { d.ex.push(&d.ex.constPi); }
ACT(PUSH_E) { d.ex.push(&d.ex.constE); }
ACT(PUSH_LARGEST) { d.ex.push(&d.ex.constLargest); }
// The points an expression is evaluated at; outside an evaluation the
// frame value holds none and the entry is empty.
ACT(PUSH_FRAME_VALUE) {
    qVar* v = d.ex.frame ? d.ex.frame->frameValue : nullptr;
    d.ex.push(v && v->value && v->value->getRealBuffer() ? v : nullptr);
}
ACT(END_RUN) { d.answer(0); }
ACT(UNLOAD_DLL) {
    d.ex.builtinUnloadDll(d.ex.operand);
    d.answer(0);
}
// Empty built-ins kept for their codes.
ACT(NOP_C7) {}
ACT(NOP_C8) {}
ACT(NOP_EB) {}
ACT(NOP_EC) {}
ACT(STOP_STATUS_7) {
    *d.status = qExecutor::statusTab0;
    d.answer(0);
}
ACT(STOP_STATUS_8) {
    *d.status = qExecutor::statusTab1;
    d.answer(0);
}

#include "interp/builtins/act_elementary.inc"
#include "interp/builtins/act_system.inc"
#include "interp/builtins/act_input.inc"
#include "interp/builtins/act_fit.inc"
#include "interp/builtins/act_matrix.inc"
#include "interp/builtins/act_string.inc"
#include "interp/builtins/act_picture.inc"
#include "interp/builtins/act_reduce.inc"
#include "interp/builtins/act_numeric.inc"
#undef ACT

// GCC merges the dispatch at the end of every fast path into one indirect
// jump, which the processor then predicts from the one place for all ops;
// kept apart, each op's jump predicts the op that usually follows it.
#if defined(__GNUC__) && !defined(__clang__)
#define PELMOR_KEEP_DISPATCH_TAILS __attribute__((optimize("no-crossjumping")))
#else
#define PELMOR_KEEP_DISPATCH_TAILS
#endif

#include "fastpaths.inc"

// The floating-point column of the table, applied after each action; then
// whether the status may hold a code flag.
//
// An op that neither checks nor clears the status reports nothing, and it
// leaves nothing either: the code flags its own work raised (a NaN met by a
// comparison inside a routine, an overflow in a rounding) are dropped here.
// Left standing they would wait for the next checked op, which would report
// them as its own, at its own line - or not at all when a slice ended in
// between, since every slice starts with a clear status. So each op is
// judged by the flags it raised itself, and a program's errors do not
// depend on where its slices end. The status held no code flag when the
// op began (every op leaves it so), so nothing of an earlier op's is lost.
// The ops without floating-point work skip that read (interp/module/
// quietops.h); `numbers` says whether a quiet op took a number after all.
template <int Code>
inline void afterAction(qDispatch& d, bool numbers) {
    qExecutor& ex = d.ex;
    constexpr std::uint8_t fp = opTable[Code].fp;
    constexpr qQuietOp row = quietOpOf(Code);
    if constexpr ((fp & opFp::mathError) != 0) mathcall::copyMathError(&ex.errorCode);
    if constexpr ((fp & opFp::check) != 0) ex.checkFpuStatus();
    if constexpr ((fp & opFp::clear) != 0) fpu::clearStatus();
    if constexpr ((fp & (opFp::check | opFp::clear)) != 0) {
        d.setFpClean();
    } else if constexpr (row.use == qStatusUse::read) {
        d.dropFpFlags();
    } else if constexpr (row.use == qStatusUse::quiet) {
        // The variable of an op on a variable was found in its table
        // before the action.
        if constexpr (row.numbers == qNumbersAt::target) numbers = isNumericType(ex.vars[ex.operand]->type);
        if (numbers || !d.fpClean()) d.dropFpFlags();
    }
}

// Whether a quiet op is about to take a number from the stack, asked
// before its action.
template <int Code>
inline bool takesNumbers(const qDispatch& d) {
    constexpr qQuietOp row = quietOpOf(Code);
    if constexpr (row.use != qStatusUse::quiet || row.numbers == qNumbersAt::nowhere ||
                  row.numbers == qNumbersAt::target)
        return false;
    else
        return d.numberOnTop(row.numbers == qNumbersAt::top ? 1 : d.ex.operand);
}

template <int Code>
inline void beforeAction() {
    constexpr std::uint8_t fp = opTable[Code].fp;
    if constexpr ((fp & opFp::mathError) != 0) mathcall::clearMathError();
}

}  // namespace

bool qExecutor::modalDialog(void (*show)(qExecutor& ex, void* context), void* context, int* answer) {
    if (!advance) {
        *answer = resultDialogOpen;
        return true;
    }
    if (inCallbackFrame()) return false;
    advance = 0;
    show(*this, context);
    advance = 1;
    fpu::clearStatus();
    *answer = resultDialogDone;
    return true;
}

// Which codes have their action here; the others report 35.
bool qExecutorHasAction(int code) {
    switch (code) {
#define PELMOR_HAS(code_, name_, operand_, patterns_, marks_) \
    case code_: return Act<code_>::implemented;
#define PELMOR_HAS_GAP(code_) \
    case code_: return false;
        PELMOR_OPS(PELMOR_HAS, PELMOR_HAS_GAP)
#undef PELMOR_HAS
#undef PELMOR_HAS_GAP
        default: return false;
    }
}

// What the standard library throws inside an op (its containers, strings
// and streams; a failed allocation anywhere) ends the run there, as an op
// that stores the code ends it: 36 for memory it could not have, a length
// past what a container can hold among it; anything else is a fault of the
// op's own code, 35. A test's question that nobody scripted is the test's
// failure and goes on to it.
int qExecutor::run(int lineReportMode, int* status) {
    int code = 0;
    try {
        return runOps(lineReportMode, status);
    } catch (const kit::UnscriptedQuestion&) {
        throw;
    } catch (const std::bad_alloc&) {
        code = errMemory;
    } catch (const std::length_error&) {
        code = errMemory;
    } catch (const std::exception&) {
        code = errInternal;
    }
    errorCode = code;
    errorName = nullptr;
    if (nestedRuns > 0) return -code;
    return errorExit(status);
}

PELMOR_KEEP_DISPATCH_TAILS int qExecutor::runOps(int lineReportMode, int* status) {
    *status = lineReportMode;
    lineReportMode_ = lineReportMode;
    // Between slices the windows' own code ran (painting, the input view,
    // the event loop of a nested run): the flags it left are no program's.
    fpu::clearStatus();
    if (!opList) {
        errorCode = errInternal;
        return errorExit(status);
    }
    qDispatch d{*this, status};
    // The fast paths' own copy: it is only handed to inlined code, so that
    // its counter of fused ops can stay in a register.
    qDispatch fd{*this, status};
    // The status was cleared above; the first arithmetic op still reads it.
    fpStatusClean_ = false;
    // The ops fetched here are counted in a register and added on the way out.
    struct Count {
        std::uint64_t& total;
        const std::uint64_t& fused;
        std::uint64_t n = 0;
        ~Count() { total += n + fused; }
    } fetched{opCount, fd.fused};
    // One label per op code, threaded: each action goes on to the next op
    // itself. The loop head checks the error word before every fetch (an
    // error is latched at once) and fetches only when `advance` says so. A
    // fast path that did its op and left the word empty fetches the next op
    // at once (fast paths never change `advance`). The fast paths are tried
    // through their own table while they are on and the error word is empty;
    // the general table skips them.
#define PELMOR_LABEL(code_, name_, operand_, patterns_, marks_) &&general_##code_,
#define PELMOR_FAST_LABEL(code_, name_, operand_, patterns_, marks_) \
    Fast<code_>::exists ? &&fast_##code_ : &&general_##code_,
#define PELMOR_LABEL_GAP(code_) &&gap,
    static const void* const generalActions[] = {PELMOR_OPS(PELMOR_LABEL, PELMOR_LABEL_GAP)};
    static const void* const fastActions[] = {PELMOR_OPS(PELMOR_FAST_LABEL, PELMOR_LABEL_GAP)};
#undef PELMOR_LABEL
#undef PELMOR_FAST_LABEL
#undef PELMOR_LABEL_GAP
    constexpr unsigned actionCount = sizeof generalActions / sizeof generalActions[0];
    const void* const* const actions = fastPaths ? fastActions : generalActions;
top:
    if (const int c = errorCode; c != 0) {
        if (c > lastTrappableError || c < 0) {
            // A nested run unwinds its own frames and reports the code.
            if (nestedRuns > 0) return c > 0 ? -c : c - dllErrorBase;
            return errorExit(status);
        }
        latchPending();
    }
    if (advance) {
        const qExOp o = opList->fetch();
        op = o.code;
        operand = o.operand;
        ++fetched.n;
    }
    if (static_cast<std::uint16_t>(op) >= actionCount) goto gap;
    goto* (errorCode == 0 ? actions : generalActions)[static_cast<std::uint16_t>(op)];
gap:
    errorCode = errInternal;
    goto top;
#define PELMOR_CASE(code_, name_, operand_, patterns_, marks_) \
fast_##code_:                                                  \
    if constexpr (Fast<code_>::exists) {                       \
        if (Fast<code_>::run(fd)) {                            \
            if (errorCode != 0) goto top;                      \
            /* The next op, fetched and dispatched from here: each fast  \
               op has its own jump, which predicts better than one. */   \
            const qExOp o = opList->fetch();                   \
            op = o.code;                                       \
            operand = o.operand;                               \
            ++fetched.n;                                       \
            if (static_cast<std::uint16_t>(op) >= actionCount) goto gap; \
            goto* actions[static_cast<std::uint16_t>(op)];     \
        }                                                      \
    }                                                          \
general_##code_:                                               \
    if constexpr (opTable[code_].operand == qOperandKind::variable && code_ != static_cast<int>(qOp::PUSH_VAR) && \
                  code_ != static_cast<int>(qOp::END_OF_FILE)) \
        if (!d.variablePresent()) goto top;                    \
    beforeAction<code_>();                                     \
    {                                                          \
        const bool numbers = takesNumbers<code_>(d);           \
        Act<code_>::run(d);                                    \
        afterAction<code_>(d, numbers);                        \
    }                                                          \
    if (d.leave) {                                             \
        d.leave = false;                                       \
        return d.result;                                       \
    }                                                          \
    goto top;
#define PELMOR_CASE_GAP(code_)
    PELMOR_OPS(PELMOR_CASE, PELMOR_CASE_GAP)
#undef PELMOR_CASE
#undef PELMOR_CASE_GAP
}
