// The hot half of calls and returns: entering a procedure's frame, binding
// its arguments and leaving the frame again. Inline, so that the run loop's
// fast paths call and return without calls of their own; the general
// actions (interp/run/calls.cpp) use the same code.
#pragma once

#include <cstring>

#include "core/runtime/errors.h"
#include "executor.h"
#include "interp/module/fastcode.h"
#include "interp/module/function.h"
#include "interp/module/module.h"
#include "interp/module/oplist.h"
#include "interp/module/optable.h"
#include "values/value/qdata.h"
#include "values/typecodes.h"

namespace callpath {

// The copy that clone() makes of a real scalar, made in a pooled record of
// the stack instead of new ones; null when the pool has none.
inline qVar* pooledCopy(qExStack& stack, const qVar* v) {
    if (v->type != kTypeReal || v->dimCount != 0 || !v->value || v->dims) return nullptr;
    const void* from = v->value->getStorage();
    qVar* copy = from ? stack.takePooled(kTypeReal) : nullptr;
    if (!copy) return nullptr;
    std::memcpy(copy->value->getStorage(), from, sizeof(double));
    copy->kind = qVar::KIND_PLAIN;
    return copy;
}

// BIND_ARGS: the top k entries of the caller's stack become the first k
// parameters. With `pushed`, the caller's k records to be pushed stand
// there instead (in the order of their pushes) and the stack is not read:
// the binding is the one the pushes and the binding would make.
[[gnu::always_inline]] inline void bind(qExecutor& ex, int k, qVar* const* pushed = nullptr) {
    int& errorCode = ex.errorCode;
    qFrame* f = ex.frame;
    qFrame* c = f->caller;
    qExStack* from = c ? c->stack : nullptr;
    if (k > f->argCount()) k = f->argCount();
    const char* const* names = f->paramNames;
    std::uint8_t* owned = f->ownedArgs;
    const char** saved = f->savedNames;
    for (int i = k; i >= 1; --i) {
        qVar* v;
        if (pushed) {
            v = pushed[i - 1];
        } else if (!from || from->empty()) {
            errorCode = errStack;
            ex.errorName = f->proc->hasName ? f->proc->name.c_str() : nullptr;
            return;
        } else {
            v = from->detachTopEntry();
        }
        if (v && v->kind == qVar::KIND_CONSTANT) {
            // A named constant is passed as a copy, so the procedure cannot
            // change it.
            qVar* copy = pooledCopy(*from, v);
            if (!copy) copy = v->clone(&errorCode);
            if (v->isTemporary()) delete v;
            if (!copy) return;
            v = copy;
        }
        f->vars[i] = v;
        if (!v) {
            saved[i] = nullptr;
            owned[i] = 0;
            continue;
        }
        saved[i] = v->displayName;
        v->displayName = names[i] ? names[i] : v->name;
        if (v->isTemporary()) {
            v->flags |= qVar::VAR_IN_TABLE;
            owned[i] = 1;
        } else {
            owned[i] = 0;
        }
    }
}

}  // namespace callpath

inline void qExecutor::enter(qFrame* f, qExModule* m) {
    advance = 1;
    f->callbackMark = frame && frame->callbackMark != 0 ? 1 : 0;
    f->caller = frame;
    f->lineReportFlag = entryLineReportFlag();
    module = m;
    selectFrame(f);
}

inline qTemplateFrame* qExecutor::callee(int k, qCallSite* site) {
    if (latchedCode != 0 && stopOnError == 1) return nullptr;
    qExModule* m = module;
    // The record this CALL found last, while no binding has changed since
    // and the module and the table of records are the same.
    const std::uint64_t epoch = callBindings::current();
    if (site && site->epoch == epoch && site->module == m && site->table == &frames_) return site->frame;
    // A procedure of this module, not bound elsewhere, whose record is
    // made; anything else (an error, a library procedure, a binding, a
    // recursion copy still to be made) goes the general way.
    qExFunction* p = static_cast<unsigned>(k) < static_cast<unsigned>(m->procCount) ? m->procs[k] : nullptr;
    if (!p || (p->boundIndex >= 0 && p->boundModule) || !p->isProcedure()) return nullptr;
    qTemplateFrame* t = frames_.find(m, k);
    if (!t || !t->ok) return nullptr;
    if (site) *site = {epoch, m, &frames_, t};
    return t;
}

inline int qExecutor::callAndBind(qTemplateFrame* t, qVar* const* pushed) {
    qFrame* f = t;
    if (t->active > 0) {
        f = t->takeSpare();
        if (!f) return -1;
    } else {
        t->active = 1;
    }
    enter(f, module);
    const qExOp* n = opList->nextInBlock();
    if (!n || n->code != static_cast<int>(qOp::BIND_ARGS)) return 0;
    op = n->code;
    operand = n->operand;
    opList->skipInBlock();
    callpath::bind(*this, operand, pushed);
    return 1;
}

inline int qExecutor::leaveFrame(qVar* result) {
    qFrame* f = frame;
    qFrame* c = f->caller;
    const int mark = f->callbackMark;
    qFrame::end(f);
    module = c->module;
    selectFrame(c);
    if (result && !stack->push(result, &errorCode)) delete result;
    return mark;
}
