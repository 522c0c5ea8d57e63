#include "frames.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/runtime/errors.h"
#include "core/runtime/heap.h"
#include "interp/module/fastcode.h"
#include "interp/module/function.h"
#include "interp/module/module.h"
#include "interp/module/optable.h"
#include "kit/system/system.h"
#include "values/real/qreal.h"
#include "values/typecodes.h"
#include "values/var/var.h"

void recycleTemp(qExStack& stack, qVar* v) {
    if (v && v->isTemporary()) stack.recycle(v);
}

qIndexStack::~qIndexStack() { heap::free(frames_); }

int qIndexStack::pushFrame(qExStack& stack, int k, int* err) {
    if (k - 1 > stack.topIndex()) {
        *err = errStack;
        return 0;
    }
    if (k <= 0) return 0;
    // A frame has room for the value engine's eight dimensions; more
    // subscripts are an index error rather than a write past the frame.
    if (top_ + 1 >= capacity_ || k > qIndexFrame::kMaxSubscripts) {
        *err = errIndex;
        return -1;
    }
    // The frames take their room when the first one is pushed, each with
    // a count of 0.
    if (!frames_ && !(frames_ = heap::allocArray<qIndexFrame>(static_cast<std::size_t>(capacity_)))) {
        *err = errMemory;
        return -1;
    }
    qIndexFrame& f = frames_[++top_];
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
    qIndexFrame& f = frames_[top_--];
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

namespace {

// The parameter slots of a procedure of `args` parameters: its result's and
// one for each.
std::size_t paramSlots(int args) { return static_cast<std::size_t>(args + 1 > 0 ? args + 1 : 0); }

// The frames of a procedure's index stack.
int indexFrames(const qExFunction& p) { return p.indexStackSize > 0 ? p.indexStackSize : 1; }

// A frame's block: the record, its operand and index stacks, the
// variables of a copy's own, its variable table, the parameters' saved
// names (and a template's parameter names), the first entries and pooled
// records of its operand stack and the parameters' ownership bytes, in
// this order.
struct Layout {
    // The entries of the operand stack and the records of each of its
    // pools that its block has room for; more take room of their own as a
    // body needs them.
    static constexpr int entriesInBlock = 4;
    // Boolean, real and complex records: a test's result, and the
    // arguments and results a call passes.
    static constexpr std::uint8_t pooledInBlock[3] = {1, 2, 0};
    static constexpr int pooledSlots = pooledInBlock[0] + pooledInBlock[1] + pooledInBlock[2];
    // A scalar record with its value takes this much in all: what a level
    // of a recursion holds beside its copy for each argument it was passed
    // and for its test's result.
    static constexpr std::size_t scalarRecord = sizeof(qVar) + sizeof(qReal) + 2 * heap::blockOverhead;
    // The value of a scalar variable of the copy's own (its record is in
    // the block).
    static constexpr std::size_t scalarValue = sizeof(qReal) + heap::blockOverhead;

    std::size_t stack = 0, index = 0, locals = 0, table = 0, saved = 0, names = 0, entries = 0, owned = 0, bytes = 0;
    int entryRoom = 0;

    // A record of `record` bytes for a procedure with `args` parameters and
    // an operand stack of `capacity`, holding `records` variables and a
    // table of `slots` entries of its own, and the parameter names when
    // `withNames`.
    Layout(std::size_t record, int args, int records, int slots, int capacity, bool withNames) {
        const auto rounded = [](std::size_t n) { return (n + 7) & ~std::size_t{7}; };
        const std::size_t params = paramSlots(args);
        entryRoom = std::min(capacity, entriesInBlock);
        std::size_t at = rounded(record);
        const auto place = [&](std::size_t& part, std::size_t bytes) {
            part = at;
            at += rounded(bytes);
        };
        place(stack, sizeof(qExStack));
        place(index, sizeof(qIndexStack));
        place(locals, static_cast<std::size_t>(records) * sizeof(qVar));
        place(table, static_cast<std::size_t>(slots) * sizeof(qVar*));
        place(saved, params * sizeof(const char*));
        place(names, withNames ? params * sizeof(const char*) : 0);
        place(entries, static_cast<std::size_t>(entryRoom + pooledSlots) * sizeof(qVar*));
        owned = at;
        bytes = at + params;
    }
};

// Part `at` of frame f's block, as T.
template <class T>
T* partOf(qFrame* f, std::size_t at) {
    return reinterpret_cast<T*>(reinterpret_cast<char*>(f) + at);
}

// The parts a frame of `params` parameter slots keeps in its block: an
// operand stack of `capacity` entries (pools of capacity + 10), an index
// stack of `frames`, and the parameters' saved names and ownership bytes,
// all empty.
void makeParts(qFrame* f, const Layout& l, std::size_t params, int capacity, int frames) {
    f->stack = ::new (partOf<void>(f, l.stack))
        qExStack(capacity, capacity + 10, partOf<qVar*>(f, l.entries), l.entryRoom, Layout::pooledInBlock);
    f->indexStack = ::new (partOf<void>(f, l.index)) qIndexStack(frames);
    f->savedNames = partOf<const char*>(f, l.saved);
    f->ownedArgs = partOf<std::uint8_t>(f, l.owned);
    for (std::size_t i = 0; i < params; ++i) {
        f->savedNames[i] = nullptr;
        f->ownedArgs[i] = 0;
    }
}

}  // namespace

void qFrame::operator delete(void* p) noexcept { heap::free(p); }

qFrame::~qFrame() {
    if (stack && indexStack) indexStack->clear(*stack);
    // The stacks and a copy's variables are parts of the block: they end
    // here, and the block goes with the record. The stacks go first: they
    // may hold the variables.
    if (stack) stack->~qExStack();
    if (indexStack) indexStack->~qIndexStack();
    if (!origin_) return;
    for (int i = 0; i < varCount_; ++i) {
        if (ownsSlot(i))
            vars[i]->~qVar();
        else if (i >= 1 && vars[i] && ownedArgs[i])
            delete vars[i];
    }
    delete frameValue;
    origin_->table_->dropCopy(origin_->copyCharge_, heldCharge());
}

namespace {

// Whether the record holds more than a scalar record does, which a copy's
// charge counts already for its arguments and variables.
bool beyondScalar(const qVar* v) {
    return v && v->value &&
           (v->dimCount != 0 || (v->type != kTypeReal && v->type != kTypeBool && v->type != kTypeComplex));
}

}  // namespace

std::size_t qFrame::heldBytes(int passing) const {
    std::size_t bytes = 0;
    for (int i = 0; i < varCount_; ++i)
        if (const qVar* v = vars[i]; beyondScalar(v) && (ownsSlot(i) || (i <= argCount_ && ownedArgs[i])))
            bytes += v->heldBytes();
    const qExStack& s = *stack;
    for (int k = passing > 0 ? passing : 0; k <= s.topIndex(); ++k)
        if (const qVar* v = s.below(k); beyondScalar(v) && v->isTemporary()) bytes += v->heldBytes();
    indexStack->forEachEntry([&](const qVar* v) {
        if (beyondScalar(v) && v->isTemporary()) bytes += v->heldBytes();
    });
    return bytes;
}

qTemplateFrame::~qTemplateFrame() { dropSpares(); }

void qTemplateFrame::dropSpares() {
    for (int i = 0; i < spareCount_; ++i) delete spares_[i];
    spareCount_ = 0;
    heap::free(spares_);
    spares_ = nullptr;
}

// The leaf test of a body, when it begins with one (see qTemplateFrame::LeafTest).
static qTemplateFrame::LeafTest leafTestOf(const qExFunction& proc) {
    qTemplateFrame::LeafTest test;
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

qTemplateFrame* qTemplateFrame::make(qExFunction* proc, qExModule* module, qFrameTable* table) {
    const int c = proc->stackSize > 0 ? proc->stackSize : 1;
    const int args = proc->argCount;
    const std::size_t n = paramSlots(args);
    const Layout l(sizeof(qTemplateFrame), args, 0, 0, c, true);
    qTemplateFrame* f = inBlock<qTemplateFrame>(l.bytes);
    if (!f) return nullptr;
    f->proc = proc;
    f->module = module;
    f->table_ = table;
    f->vars = proc->vars;
    f->opList = &proc->opList;
    f->frameValue = proc->frameValue;
    f->argCount_ = proc->argCount;
    f->varCount_ = proc->varCount;
    makeParts(f, l, n, c, indexFrames(*proc));
    const char** names = partOf<const char*>(f, l.names);
    for (std::size_t i = 0; i < n; ++i)
        names[i] = i > 0 && proc->paramNames && proc->paramHasName && proc->paramHasName[i] ? proc->paramNames[i].c_str()
                                                                                           : nullptr;
    f->paramNames = names;
    f->ok = f->stack->valid() && f->indexStack->valid();
    // A copy holds the variables that are not parameters, in a table of
    // its own.
    for (int i = 0; i < f->varCount_; ++i) f->copyRecords_ += f->ownsSlot(i) ? 1 : 0;
    f->copyCharge_ = Layout(sizeof(qFrame), args, f->copyRecords_, f->varCount_ > 0 ? f->varCount_ : 0, c, false).bytes +
                     heap::blockOverhead + n * Layout::scalarRecord +
                     static_cast<std::size_t>(f->copyRecords_) * Layout::scalarValue;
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

qFrame* qTemplateFrame::newCopy() {
    // The copy's block is all it takes when it is made; its stacks take
    // more only as its body uses them.
    if (!table_->admitCopy(copyCharge_)) return nullptr;
    const int slots = varCount_ > 0 ? varCount_ : 0;
    const int c = stack->capacity();
    const std::size_t n = paramSlots(argCount_);
    const Layout l(sizeof(qFrame), argCount_, copyRecords_, slots, c, false);
    qFrame* f = inBlock<qFrame>(l.bytes);
    if (!f) {
        table_->dropCopy(copyCharge_);
        return nullptr;
    }
    f->proc = proc;
    f->module = module;
    f->origin_ = this;
    f->argCount_ = argCount_;
    f->varCount_ = varCount_;
    f->paramNames = paramNames;
    f->active = -1;
    makeParts(f, l, n, c, indexFrames(*proc));
    f->vars = partOf<qVar*>(f, l.table);
    qVar* record = partOf<qVar>(f, l.locals);
    for (int i = 0; i < slots; ++i) {
        f->vars[i] = nullptr;
        // Parameter slots stay empty until the arguments are bound.
        if (!f->ownsSlot(i)) continue;
        const qVar* model = vars ? vars[i] : nullptr;
        qVar* v = ::new (record++) qVar(model ? model->type : 0);
        v->flags = qVar::VAR_IN_TABLE;
        v->kind = model ? model->kind : qVar::KIND_PLAIN;
        // The copy's variables answer to the same names as the template's.
        if (model && model->name) v->displayName = model->name;
        copyFunctionReference(v, model);
        f->vars[i] = v;
    }
    bool withValue = true;
    if (frameValue) withValue = (f->frameValue = newFrameValue()) != nullptr;
    f->sharedList_.shareFrom(*opList);
    f->opList = &f->sharedList_;
    f->ok = withValue && f->stack->valid() && f->indexStack->valid();
    return f;
}

bool qTemplateFrame::makeSpareRoom() {
    spares_ = heap::allocArray<qFrame*>(maxSpares, false);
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
        for (qTemplateFrame* f : list) delete f;
    frames_.clear();
    lastModule_ = nullptr;
    lastList_ = nullptr;
}

void qFrameTable::dropSpares() {
    for (auto& [module, list] : frames_)
        for (qTemplateFrame* f : list)
            if (f) f->dropSpares();
}

qTemplateFrame* qFrameTable::templateFor(qExModule* module, int index) {
    if (!module || index < 0 || index >= module->procCount) return nullptr;
    std::vector<qTemplateFrame*>* list = lastList_;
    if (module != lastModule_) {
        // Without memory for the module's list there is no record (and the
        // call that asked fails as one without memory does).
        try {
            list = &frames_[module];
            if (list->empty()) list->assign(static_cast<std::size_t>(module->procCount), nullptr);
        } catch (const std::bad_alloc&) {
            return nullptr;
        }
        lastModule_ = module;
        lastList_ = list;
    }
    qTemplateFrame*& f = (*list)[static_cast<std::size_t>(index)];
    if (!f) {
        qExFunction* p = module->procs[index];
        if (!p || !p->isProcedure()) return nullptr;
        f = qTemplateFrame::make(p, module, this);
    }
    return f;
}

namespace {

// A byte count as a user writes one: decimal digits and an optional K, M
// or G (times 1024, 1024^2, 1024^3); false for anything else, a sign or a
// space included, and for a count that does not fit in memory's sizes.
bool readByteCount(const char* text, std::size_t* bytes) {
    const char* p = text;
    if (*p < '0' || *p > '9') return false;
    std::size_t n = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        const auto digit = static_cast<std::size_t>(*p - '0');
        if (n > (SIZE_MAX - digit) / 10) return false;
        n = n * 10 + digit;
    }
    int shift = 0;
    switch (*p) {
        case 'K': shift = 10; break;
        case 'M': shift = 20; break;
        case 'G': shift = 30; break;
        default: break;
    }
    if (shift > 0) ++p;
    if (*p != '\0' || n > (SIZE_MAX >> shift)) return false;
    *bytes = n << shift;
    return true;
}

// All the copies may hold `all` bytes, their frames and scalars at most
// 512 MiB of them.
RecursionBudget budgetHolding(std::uint64_t all) {
    constexpr std::uint64_t mostFrames = std::uint64_t{512} << 20;
    all = std::min<std::uint64_t>(all, SIZE_MAX);
    return {static_cast<std::size_t>(std::min(mostFrames, all)), static_cast<std::size_t>(all)};
}

}  // namespace

RecursionBudget defaultRecursionBudget() {
    return recursionBudgetFrom(std::getenv("PELMOR_RECURSION_BUDGET"), kit::memoryForProcess());
}

RecursionBudget recursionBudgetFrom(const char* setting, std::uint64_t memory) {
    if (setting) {
        std::size_t bytes = 0;
        if (readByteCount(setting, &bytes)) return budgetHolding(bytes);
        // Said once for each value refused, however many runs it meets.
        static std::string refused;
        if (refused != setting) {
            refused = setting;
            std::fprintf(stderr,
                         "PELMOR_RECURSION_BUDGET=\"%s\" is not a byte count (digits and an optional K, M or G): "
                         "the default budget is used\n",
                         setting);
        }
    }
    return recursionBudgetFor(memory);
}

RecursionBudget recursionBudgetFor(std::uint64_t memory) { return budgetHolding(memory / 4); }
