#include "frames.h"

#include "core/runtime/errors.h"
#include "interp/module/fastcode.h"
#include "interp/module/function.h"
#include "interp/module/module.h"
#include "interp/module/optable.h"
#include "values/typecodes.h"
#include "values/var/var.h"

void recycleTemp(qExStack& stack, qVar* v) {
    if (v && v->isTemporary()) stack.recycle(v);
}

qIndexStack::qIndexStack(int capacity) {
    if (capacity > 0) frames_.resize(static_cast<std::size_t>(capacity));
}

int qIndexStack::pushFrame(qExStack& stack, int k, int* err) {
    if (k - 1 > stack.topIndex()) {
        *err = errStack;
        return 0;
    }
    if (k <= 0) return 0;
    // A frame has room for the value engine's eight dimensions; more
    // subscripts are an index error rather than a write past the frame.
    if (top_ + 1 >= static_cast<int>(frames_.size()) || k > qIndexFrame::kMaxSubscripts) {
        *err = errIndex;
        return -1;
    }
    qIndexFrame& f = frames_[static_cast<std::size_t>(++top_)];
    f.count = static_cast<std::uint8_t>(k);
    f.allScalar = 1;
    for (int i = k - 1; i >= 0; --i) {
        qVar* v = detachTop(stack);
        f.entries[i] = v;
        if (v == nullptr || v->dimCount != 0) f.allScalar = 0;
    }
    return 0;
}

void qIndexStack::popFrame(qExStack& stack) {
    if (top_ < 0) return;
    qIndexFrame& f = frames_[static_cast<std::size_t>(top_--)];
    for (int i = 0; i < f.count; ++i) {
        recycleTemp(stack, f.entries[i]);
        f.entries[i] = nullptr;
    }
    f.count = 0;
}

void qIndexStack::clear(qExStack& stack) {
    while (top_ >= 0) popFrame(stack);
}

// --- activation records ----------------------------------------------------------

qFrame::~qFrame() {
    for (int i = 0; i < spareCount_; ++i) delete spares_[i];
    delete[] spares_;
    if (stack && indexStack) indexStack->clear(*stack);
    delete indexStack;
    delete stack;
    for (qVar* v : ownVars_) delete v;
    delete ownFrameValue_;
}

// The leaf test of a body, when it begins with one (see qFrame::LeafTest).
static qFrame::LeafTest leafTestOf(const qExFunction& proc) {
    qFrame::LeafTest test;
    const qExOpArray* block = proc.opList.body();
    if (proc.argCount < 1 || !block || block->count() < 8) return test;
    const qExOp* o = block->at(0);
    const auto is = [](const qExOp& op, qOp code) { return op.code == static_cast<int>(code); };
    const auto isPush = [&](const qExOp& op) {
        if (is(op, qOp::PUSH_GLOBAL)) return true;
        return is(op, qOp::PUSH_VAR) && op.operand >= 1 && op.operand <= proc.argCount;
    };
    const int compare = o[4].code;
    const bool comparison = compare >= static_cast<int>(qOp::CMP_GT) && compare <= static_cast<int>(qOp::CMP_NE);
    if (!is(o[0], qOp::BIND_ARGS) || o[0].operand != proc.argCount || !is(o[1], qOp::STATEMENT_LINE) ||
        !isPush(o[2]) || !isPush(o[3]) || !comparison ||
        !(is(o[5], qOp::JUMP_IF_FALSE) || is(o[5], qOp::JUMP_IF_TRUE)) || !isPush(o[6]) ||
        !is(o[7], qOp::RETURN_VALUE))
        return test;
    // The orderings for which the comparison holds: less, equal, greater.
    std::uint8_t holds = 0;
    switch (static_cast<qOp>(compare)) {
        case qOp::CMP_GT: holds = 4; break;
        case qOp::CMP_LT: holds = 1; break;
        case qOp::CMP_GE: holds = 6; break;
        case qOp::CMP_LE: holds = 3; break;
        case qOp::CMP_EQ: holds = 2; break;
        default: holds = 5; break;
    }
    const bool jumpWhen = is(o[5], qOp::JUMP_IF_TRUE);
    test.valid = true;
    test.leafWhen = jumpWhen ? static_cast<std::uint8_t>(~holds & 7) : holds;
    test.line = o[1].operand;
    test.push[0] = o[2];
    test.push[1] = o[3];
    test.push[2] = o[6];
    test.returnOp = o[7];
    return test;
}

qFrame* qFrame::makeTemplate(qExFunction* proc, qExModule* module) {
    auto* f = new (std::nothrow) qFrame;
    if (!f) return nullptr;
    f->proc = proc;
    f->module = module;
    f->vars = proc->vars;
    f->opList = &proc->opList;
    f->frameValue = proc->frameValue;
    const int c = proc->stackSize > 0 ? proc->stackSize : 1;
    f->stack = new (std::nothrow) qExStack(c, c + 10);
    f->indexStack = new (std::nothrow) qIndexStack(proc->indexStackSize > 0 ? proc->indexStackSize : 1);
    const std::size_t n = static_cast<std::size_t>(proc->argCount + 1 > 0 ? proc->argCount + 1 : 0);
    f->argCount_ = proc->argCount;
    f->varCount_ = proc->varCount;
    f->ownedArgs.assign(n, 0);
    f->savedNames.assign(n, nullptr);
    f->paramNames_.assign(n, nullptr);
    for (std::size_t i = 1; i < n; ++i)
        if (proc->paramNames && proc->paramHasName && proc->paramHasName[i]) f->paramNames_[i] = proc->paramNames[i].c_str();
    f->paramNames = f->paramNames_.data();
    f->ok = f->stack && f->stack->valid() && f->indexStack && f->indexStack->valid();
    f->leaf = leafTestOf(*proc);
    if (f->leaf.valid) {
        int self = 0;
        while (self < module->procCount && module->procs[self] != proc) ++self;
        std::unique_ptr<qLightBody> b(new (std::nothrow) qLightBody);
        if (b && self < module->procCount &&
            formLightBody(proc->opList, proc->argCount, self, *proc->opList.body()->at(5), *b))
            f->light = std::move(b);
    }
    if (const qExOpArray* body = proc->opList.body(); body && !f->leaf.valid) {
        std::unique_ptr<qLeafExpression> e(new (std::nothrow) qLeafExpression);
        if (e && formLeafExpression(body->at(0), body->count(), proc->argCount, *e)) f->leafExpression = std::move(e);
        const qExOp* bindOp = body->count() > 0 ? body->at(0) : nullptr;
        if (bindOp && bindOp->code == static_cast<int>(qOp::BIND_ARGS) && bindOp->operand == proc->argCount)
            f->bindsPushes = proc->argCount;
    }
    return f;
}

void copyFunctionReference(qVar* v, const qVar* model) {
    if (!model || model->type != kTypeFunctionRef || !model->dims) return;
    int err = 0;
    v->copyFrom(model, &err);
    v->flags = qVar::VAR_IN_TABLE;
}

qFrame* qFrame::newCopy(qFrame& t) {
    auto* f = new (std::nothrow) qFrame;
    if (!f) return nullptr;
    f->proc = t.proc;
    f->module = t.module;
    f->origin_ = &t;
    f->argCount_ = t.argCount_;
    f->varCount_ = t.varCount_;
    f->paramNames = t.paramNames;
    f->active = -1;
    const qExFunction& p = *t.proc;
    const int varCount = p.varCount > 0 ? p.varCount : 0;
    f->ownVars_.assign(static_cast<std::size_t>(varCount), nullptr);
    bool ok = true;
    for (int i = 0; i < varCount; ++i) {
        // Parameter slots stay empty until the arguments are bound.
        if (i >= 1 && i <= p.argCount) continue;
        if (i == 0 && p.argCount < 0) continue;
        const qVar* model = p.vars ? p.vars[i] : nullptr;
        auto* v = new qVar(model ? model->type : 0);
        if (!v) {
            ok = false;
            break;
        }
        v->flags = qVar::VAR_IN_TABLE;
        v->kind = model ? model->kind : qVar::KIND_PLAIN;
        if (model && model->name) {
            // The copy's variables answer to the same names as the template's.
            v->displayName = model->name;
        }
        copyFunctionReference(v, model);
        f->ownVars_[static_cast<std::size_t>(i)] = v;
    }
    if (t.frameValue) {
        f->ownFrameValue_ = newFrameValue();
        f->frameValue = f->ownFrameValue_;
        if (!f->frameValue) ok = false;
    }
    f->vars = f->ownVars_.data();
    f->sharedList_.shareFrom(*t.opList);
    f->opList = &f->sharedList_;
    const int c = t.stack ? t.stack->capacity() : 1;
    f->stack = new (std::nothrow) qExStack(c, c + 10);
    f->indexStack = new (std::nothrow) qIndexStack(p.indexStackSize > 0 ? p.indexStackSize : 1);
    const std::size_t n = static_cast<std::size_t>(p.argCount + 1 > 0 ? p.argCount + 1 : 0);
    f->ownedArgs.assign(n, 0);
    f->savedNames.assign(n, nullptr);
    f->ok = ok && f->stack && f->stack->valid() && f->indexStack && f->indexStack->valid();
    return f;
}

bool qFrame::makeSpareRoom() {
    spares_ = new (std::nothrow) qFrame*[maxSpares];
    return spares_ != nullptr;
}

void qFrame::resetStacks() {
    if (indexStack) indexStack->clear(*stack);
    stack->popN(stack->topIndex() + 1);
}

// --- the table ---------------------------------------------------------------------

qFrameTable::~qFrameTable() { clear(); }

void qFrameTable::clear() {
    callBindings::changed();
    for (auto& [module, list] : frames_)
        for (qFrame* f : list) delete f;
    frames_.clear();
    lastModule_ = nullptr;
    lastList_ = nullptr;
}

qFrame* qFrameTable::templateFor(qExModule* module, int index) {
    if (!module || index < 0 || index >= module->procCount) return nullptr;
    std::vector<qFrame*>* list = lastList_;
    if (module != lastModule_) {
        list = &frames_[module];
        if (list->empty()) list->assign(static_cast<std::size_t>(module->procCount), nullptr);
        lastModule_ = module;
        lastList_ = list;
    }
    qFrame*& f = (*list)[static_cast<std::size_t>(index)];
    if (!f) {
        qExFunction* p = module->procs[index];
        if (!p || !p->isProcedure()) return nullptr;
        f = qFrame::makeTemplate(p, module);
    }
    return f;
}
