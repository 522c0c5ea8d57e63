// Calls, argument binding, returns, the end of a body and the statement
// boundaries of the run loop.
#include <cstring>

#include "callpath.h"
#include "core/runtime/errors.h"
#include "core/runtime/matherr.h"
#include "executor.h"
#include "interp/module/function.h"
#include "interp/module/module.h"
#include "interp/module/oplist.h"
#include "interp/module/optable.h"
#include "kit/system/clock.h"
#include "values/value/qdata.h"
#include "values/typecodes.h"

static void clearErrorWords(qExecutor& ex) {
    mathcall::mathErrorFlag = 0;
    ex.setLatchedCode(0);
    ex.errorCode = 0;
}

void qExecutor::latchPending() {
    // The word holds a trappable code: a 37's reason no longer applies.
    errorDetail = nullptr;
    if (latchedCode == 0) {
        setLatchedCode(errorCode);
        latchedName = errorName;
        latchedOwner = module ? module->owner : nullptr;
        latchedLine = frame ? frame->line : -1;
    }
    if (stopOnError == 0) {
        errorCode = 0;
        mathcall::mathErrorFlag = 0;
    }
}

int qExecutor::statementBoundary(int* status, bool yieldPoint) {
    // The quiet steps end here and are allowed again below when the run
    // goes on with nothing due (see boundaryIsQuiet).
    sliceEnd_.endQuietSteps();
    if (!yieldPoint) {
        frame->line = operand;
        *status = frame->lineReportFlag;
    }
    if (latchedCode != 0 && (stopOnError == 1 || latchedCode == errUserBreak)) {
        const int code = latchedCode;
        clearErrorWords(*this);
        return -code;
    }
    if (yieldDue) {
        if (!inCallbackFrame()) {
            setYieldDue(0);
            if (yieldPoint) *status = statusYieldPoint;
            return 0;
        }
        if (callbackYieldDue) return 0;
    }
    if (deadline == 0) {
        setDeadline(kit::nowMs() + sliceMs);
        sliceEnd_.arm(deadline);
        allowQuietBoundaries();
        return 1;
    }
    // A deadline set without being watched is watched from here on.
    if (!sliceEnd_.armed() || sliceEnd_.at() != deadline) sliceEnd_.arm(deadline);
    // The clock is read only once the deadline is near (or to see whether
    // it is, at the sampled boundaries); whether it has been reached is
    // decided by that reading, as at every boundary.
    sliceEnd_.checkNear();
    if (sliceEnd_.near() && static_cast<std::int32_t>(kit::nowMs() - deadline) >= 0) {
        setDeadline(0);
        sliceEnd_.disarm();
        setYieldDue(1);
        if (inCallbackFrame()) callbackYieldDue = 1;
    }
    allowQuietBoundaries();
    return 1;  // go on
}

void qExecutor::bindArguments(int k) { callpath::bind(*this, k); }

int qExecutor::callProcedure(int k, int* status, bool* leaveRun) {
    (void)status;
    if (latchedCode != 0 && stopOnError == 1) {
        const int code = latchedCode;
        clearErrorWords(*this);
        if (!inCallbackFrame()) advance = 0;
        *leaveRun = true;
        return -code;
    }
    enterProcedure(k);
    return 0;
}

qFrame* qExecutor::enterProcedure(int k) {
    advance = 1;
    qExModule* m = module;
    if (!m || k < 0 || k >= m->procCount || !m->procs[k]) {
        errorCode = errInternal;
        return nullptr;
    }
    qExFunction* p = m->procs[k];
    if (p->boundIndex >= 0 && p->boundModule) {
        m = p->boundModule;
        k = p->boundIndex;
        if (k >= m->procCount || !m->procs[k]) {
            errorCode = errInternal;
            return nullptr;
        }
        p = m->procs[k];
    }
    if (p->isDll()) {
        // The calling frame's module stays current. The library's code may
        // leave floating-point flags behind.
        callDll(p);
        fpStatusClean_ = false;
        return nullptr;
    }
    qFrame* f = activate(m, k, p);
    if (!f) return nullptr;
    enter(f, m);
    return f;
}

qFrame* qExecutor::activate(qExModule* m, int k, qExFunction* p) {
    if (!p->isProcedure()) {
        errorCode = errInternal;  // an unlinked reference or a stub
        return nullptr;
    }
    // No memory for the record, or for a recursion copy (none is made past
    // the copies' budget): the run ends with 36, naming nothing.
    qTemplateFrame* t = frames_.find(m, k);
    qFrame* f = t && t->ok ? t : nullptr;
    if (f && t->active > 0) {
        f = admitsRecursiveCall(p->argCount) ? qFrame::copyOf(*t) : nullptr;
        if (f && !f->ok) {
            delete f;
            f = nullptr;
        }
    }
    if (!f) {
        errorCode = errMemory;
        errorName = nullptr;
        return nullptr;
    }
    if (f == t) t->active = 1;
    return f;
}

int qExecutor::returnFromFunction(int* status, bool* leaveRun) {
    qFrame* f = frame;
    qFrame* c = f->caller;
    if (!c) return endBody(status, leaveRun);
    qVar* r = nullptr;
    if (f->argCount() >= 0) {
        r = new qVar;
        if (!r) {
            errorCode = errMemory;
        } else {
            qVar* v0 = f->vars[0];
            if (v0 && v0->value) {
                r->takeResult(v0);
            } else {
                r->displayName = v0 ? v0->name : nullptr;
                if (v0 && v0->type > 0 && !isHardError(errorCode)) {
                    errorCode = errNoReturnValue;
                    errorName = v0->name;
                }
            }
        }
    }
    return leaveFunction(r, status, leaveRun);
}

int qExecutor::leaveFunction(qVar* result, int* status, bool* leaveRun) {
    (void)status;
    if (leaveFrame(result) < 0) *leaveRun = true;
    return 0;
}

int qExecutor::endBody(int* status, bool* leaveRun) {
    // An imported module's main body entered through a call returns.
    if (module != mainModule && frame && frame->caller && frame->proc == module->mainBody() && opList->exhausted())
        return returnFromFunction(status, leaveRun);
    if (inCallbackFrame()) {
        // The program cannot end inside an op: here the op does nothing,
        // unless the code has run off its end, which would fetch this op
        // for ever.
        if (opList->exhausted()) errorCode = errInternal;
        return 0;
    }
    *status = statusEnd;
    unwindFrames();
    *leaveRun = true;
    if (latchedCode != 0) {
        const int code = latchedCode;
        clearErrorWords(*this);
        return -code;
    }
    errorCode = 0;
    return 0;
}

int qExecutor::stepLine(int* status) {
    *status = statusBreakLine;
    if (opList->peekOp().code != static_cast<int>(qOp::LINE)) return 0;
    const qExOp o = opList->fetch();
    op = o.code;
    operand = o.operand;
    ++opCount;
    frame->line = operand;
    if (latchedCode != 0 && stopOnError == 1) {
        const int code = latchedCode;
        clearErrorWords(*this);
        return -code;
    }
    return 0;
}
