// The call-back entries of function-valued variables: their table, the
// linker that makes them, and what runs when a library calls one.
#include "callbacks.h"

#include <new>
#include <unordered_set>
#include <vector>

#include "core/runtime/errors.h"
#include "core/runtime/heap.h"
#include "dllargs.h"
#include "dllcall.h"
#include "interp/module/dllparams.h"
#include "interp/module/function.h"
#include "interp/module/module.h"
#include "interp/run/executor.h"
#include "kit/foreign/foreigncallback.h"
#include "values/value/qdata.h"
#include "values/typecodes.h"
#include "values/var/var.h"

// The modules link their function values through this linker unless it is
// replaced; it is set here, with the linker, so that the module side does
// not name the call-backs.
qExModule::DllBinder qExModule::functionValueLinker = &callbacks::linkFunctionValues;

namespace callbacks {

namespace {

// One call-back: the entry and what it runs.
struct Slot {
    kit::ForeignCallback entry;
    void* typeTable = nullptr;
    // The procedure table that `target` indexes, and the description of the
    // library parameter that receives the entry.
    qExModule* module = nullptr;
    std::int16_t target = 0;
    qBackFunc* desc = nullptr;
    // The main module of the program linked: a call-back runs only for that
    // program's executor.
    qExModule* root = nullptr;
    // The variable whose entry this is; copies of it name the entry too, but
    // only this one releases it.
    const qVar* owner = nullptr;

    static void* operator new(std::size_t bytes) noexcept { return heap::alloc(bytes); }
    static void operator delete(void* p) noexcept { heap::free(p); }
    ~Slot() { heap::free(typeTable); }
};

// The table. An entry word is the slot's number plus 1 in its low half and
// the slot's generation in its high half; a released slot's generation
// moves on, so a word kept by a copy of a released reference finds nothing.
struct Table {
    static constexpr std::uint32_t maxSlots = 0xFFFF;
    std::vector<Slot*> slots;
    std::vector<std::uint16_t> generations;
    std::vector<std::uint32_t> unused;
    std::size_t live = 0;
};

Table& table() {
    // Never destroyed: variables may be released as the process ends.
    static Table* t = new Table;
    return *t;
}

Slot* slotOf(std::uint32_t word) {
    Table& t = table();
    const std::uint32_t index = (word & 0xFFFFu) - 1;
    if ((word & 0xFFFFu) == 0 || index >= t.slots.size()) return nullptr;
    if (t.generations[index] != (word >> 16)) return nullptr;
    return t.slots[index];
}

void enter(void* data, void** cArgs, kit::ForeignResult& result);

// A new call-back entry for the description; 0 when it cannot be made.
std::uint32_t makeEntry(qExModule* root, qExModule* module, int target, qBackFunc* desc, const qVar* owner) {
    Table& t = table();
    if (t.unused.empty() && t.slots.size() >= Table::maxSlots) return 0;
    Slot* s = new Slot;
    if (!s) return 0;
    s->typeTable = heap::alloc(kit::ForeignCallback::tableBytes(desc->argCodeCount));
    s->module = module;
    s->target = static_cast<std::int16_t>(target);
    s->desc = desc;
    s->root = root;
    s->owner = owner;
    if (!s->typeTable || !s->entry.prepare(desc->entries[0].cType, desc->argCodes, desc->argCodeCount, s->typeTable,
                                           &enter, s)) {
        delete s;
        return 0;
    }
    std::uint32_t index;
    try {
        if (t.unused.empty()) {
            t.slots.push_back(nullptr);
            t.generations.push_back(1);
            index = static_cast<std::uint32_t>(t.slots.size() - 1);
        } else {
            index = t.unused.back();
            t.unused.pop_back();
        }
    } catch (const std::bad_alloc&) {
        delete s;
        return 0;
    }
    t.slots[index] = s;
    ++t.live;
    return (static_cast<std::uint32_t>(t.generations[index]) << 16) | (index + 1);
}

// The procedure that slot k of m calls, following its binding.
qExFunction* procedureAt(qExModule*& m, int& k) {
    if (!m || k < 0 || k >= m->procCount || !m->procs[k]) return nullptr;
    qExFunction* p = m->procs[k];
    if (p->boundIndex >= 0 && p->boundModule) {
        m = p->boundModule;
        k = p->boundIndex;
        if (k >= m->procCount || !m->procs[k]) return nullptr;
        p = m->procs[k];
    }
    return p;
}

// Links one function-valued variable of a procedure of m.
bool linkVariable(qExModule& root, qExModule& m, qVar& v) {
    std::uint32_t* w = v.dims;
    // An entry of an earlier link goes first.
    releaseEntry(w[qVar::kRefEntryWord], &v);
    w[qVar::kRefEntryWord] = 0;

    qExModule* tm = &m;
    int tk = static_cast<int>(w[1]);
    const qExFunction* target = w[1] <= 0x7FFF ? procedureAt(tm, tk) : nullptr;
    if (!target) return false;
    // A library function is passed as its own address, found when it is
    // passed (the libraries are bound again before every run).
    if (target->isDll()) return true;
    if (!target->isProcedure()) return false;

    qExModule* rm = &m;
    int rk = static_cast<int>(w[2]);
    const qExFunction* receiver = w[2] <= 0x7FFF ? procedureAt(rm, rk) : nullptr;
    const std::uint32_t position = w[3];
    if (!receiver || !receiver->isDll() || !receiver->dllParams || position < 1 ||
        position > static_cast<std::uint32_t>(receiver->argCount))
        return false;
    qBackFunc* desc = receiver->dllParams[position].cType == ctype::function ? receiver->dllParams[position].callback
                                                                               : nullptr;
    if (!desc || !desc->entries || desc->entryCount < 1) return false;
    if (desc->paramCount != target->argCount || desc->entries[0].cType > ctype::complex128) return false;
    desc->globals = rm->mainBody();
    int err = 0;
    if (!desc->places && !args::prepare(*desc, &err)) return false;
    const std::uint32_t word = makeEntry(&root, &m, static_cast<int>(w[1]), desc, &v);
    w[qVar::kRefEntryWord] = word;
    return word != 0;
}

// --- the entry --------------------------------------------------------------------------

// The result entries: the function's value, on top of the stack, in C form;
// popped in any case. No value: 26 (no result at all: 37), reported when
// the library function returns; a void call-back only pops it.
void takeResult(qExecutor& ex, int type, int depth, kit::ForeignResult& r, qDllActiveCall& call) {
    if (ex.stack->topIndex() <= depth) {
        if (type != 0 && call.resultCode == 0) call.resultCode = errStack;
        return;
    }
    const qVar* v = ex.stack->top();
    if (type == 0) {
        // Nothing to hand back.
    } else if (!v || !v->value) {
        if (call.resultCode == 0) call.resultCode = v ? errUndefinedVariable : errStack;
    } else if (ctype::isInteger(type)) {
        r.integer = dllargs::truncated(dllargs::realValue(v));
    } else if (type >= ctype::float32) {
        r.real = static_cast<double>(v->value->getReal());
        if (v->type == kTypeComplex) r.imag = static_cast<double>(v->value->getImag());
    }
    ex.stack->pop();
}

// Runs the call-back; 0, or the code it failed with (recorded in the call).
// Nothing it does leaves this frame by an exception.
int run(qDllActiveCall& call, Slot& slot, void** cArgs, kit::ForeignResult& result) noexcept {
    // An error the library reported earlier in the call ends it here.
    if (call.reported) {
        call.callbackCode = call.reportedCode;
        return call.reportedCode;
    }
    qExecutor& ex = *call.executor;
    int code = 0;
    if (ex.mainModule != slot.root) {
        // An entry of another program.
        code = errInternal;
        ex.errorName = nullptr;
    } else {
        try {
            const int depth = ex.stack->topIndex();
            code = ex.dllCallback(*slot.desc, slot.module, slot.target, cArgs);
            if (code == 0) takeResult(ex, slot.entry.resultType(), depth, result, call);
        } catch (...) {
            call.failure = std::current_exception();
            code = errInternal;
        }
    }
    if (code != 0) {
        call.callbackCode = code;
        call.callbackName = ex.errorName;
        ex.errorCode = 0;
    }
    return code;
}

// What the library calls. No object with a destructor lives in this frame:
// a failure leaves it by a jump back to the call in progress.
void enter(void* data, void** cArgs, kit::ForeignResult& result) {
    qDllActiveCall* call = dllcalls::innermostHere();
    if (!call) return;  // nothing runs; the result stays 0
    if (run(*call, *static_cast<Slot*>(data), cArgs, result) != 0) kit::abandonForeignCall(call->jump);
}

}  // namespace

void releaseEntry(std::uint32_t entryWord, const qVar* holder) {
    Slot* s = slotOf(entryWord);
    if (!s || s->owner != holder) return;
    Table& t = table();
    const std::uint32_t index = (entryWord & 0xFFFFu) - 1;
    delete s;
    t.slots[index] = nullptr;
    ++t.generations[index];
    if (t.generations[index] == 0) t.generations[index] = 1;
    t.unused.push_back(index);
    --t.live;
}

void* entryAddress(std::uint32_t entryWord) {
    const Slot* s = slotOf(entryWord);
    return s ? s->entry.entry() : nullptr;
}

std::size_t liveEntries() { return table().live; }

bool linkFunctionValues(qExModule& main) {
    qVar::releaseCallbackStub = &releaseEntry;
    std::vector<qExModule*> tree;
    collectModuleTree(&main, tree);
    // A variable shared by name between modules is linked once, by the
    // module that owns it (the first of the walk).
    std::unordered_set<const qVar*> done;
    bool linked = true;
    for (qExModule* m : tree) {
        for (int n = 0; n < m->procCount; ++n) {
            qExFunction* p = m->procs[n];
            if (!p || !p->isProcedure() || !p->vars) continue;
            for (int i = p->argCount < 0 ? 0 : p->argCount + 1; i < p->varCount; ++i) {
                qVar* v = p->vars[i];
                // A reference without its four words names nothing to link.
                if (!v || v->type != kTypeFunctionRef || !v->dims || v->dimCount < 4) continue;
                if (!done.insert(v).second) continue;
                if (!linkVariable(main, *m, *v)) linked = false;
            }
        }
    }
    return linked;
}

}  // namespace callbacks

// --- the executor's side ---------------------------------------------------------------------

int qExecutor::dllCallback(qBackFunc& desc, qExModule* m, int target, void** cArgs) {
    const int depth = stack->topIndex();
    errorName = nullptr;
    qExModule* tm = m;
    int tk = target;
    const qExFunction* p = callbacks::procedureAt(tm, tk);
    // The binding may have changed since the link: the function must still
    // take what the description passes.
    if (!p || p->argCount != desc.paramCount) return errInternal;

    qBackFunc* d = &desc;
    qBackFunc* copy = nullptr;
    if (desc.origin == qBackFunc::idle) {
        desc.origin = qBackFunc::inUse;
    } else {
        // A call-back through the same description is running: this one
        // works on argument variables of its own.
        copy = callbacks::args::sharingCopy(desc);
        if (!copy) return errMemory;
        d = copy;
    }
    // The entries a failed call-back leaves above the depth at entry are
    // the arguments it pushed, which are the variables of the description
    // it used: popped while that description, copy or not, still holds
    // them, and only then is a copy let go.
    auto finish = [&](bool failed) {
        if (failed) stack->popN(stack->topIndex() - depth);
        if (copy)
            delete copy;
        else
            desc.origin = qBackFunc::idle;
    };
    int code = 0;
    try {
        if (stack->capacity() - (depth + 1) < desc.entryCount && !stack->grow(depth + 1 + desc.entryCount)) code = errMemory;
        if (code == 0) code = callbacks::args::convert(*this, *d, cArgs, p);
        if (code == 0) code = runCallback(m, target);
        if (code == 0) code = callbacks::args::writeBack(*this, *d, cArgs);
    } catch (...) {
        finish(true);
        throw;
    }
    finish(code != 0);
    return code;
}
