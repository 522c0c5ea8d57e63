// The run-time side of procedures: the activation record of a call (its
// variable table, operand and index stacks, caller and the bindings of its
// arguments) and the index stack. The first activation of a procedure runs
// on the procedure record's own variables and op list; a recursive call
// gets a copy with its own variables over a shared view of the op list.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <unordered_map>
#include <vector>

#include "core/runtime/heap.h"
#include "interp/module/fastcode.h"
#include "interp/module/oplist.h"
#include "values/var/exstack.h"
#include "values/typecodes.h"
#include "values/var/var.h"

class qExFunction;
class qExModule;
class qVar;

// The most the recursion copies of a run may hold (qFrameTable::setCopyBudget).
struct RecursionBudget {
    std::size_t frames = SIZE_MAX;  // their blocks and the scalar records a level holds
    std::size_t all = SIZE_MAX;     // that and what the levels hold beyond scalars
    bool operator==(const RecursionBudget&) const = default;
};

// A function-valued local of a recursion copy names what the template's
// names (a copy of the words does not own the template's call-back).
void copyFunctionReference(qVar* v, const qVar* model);

class qIndexStack {
public:
    // Room for `capacity` index frames, taken when the first one is pushed.
    explicit qIndexStack(int capacity) : capacity_(capacity > 0 ? capacity : 0) {}
    ~qIndexStack();
    qIndexStack(const qIndexStack&) = delete;
    qIndexStack& operator=(const qIndexStack&) = delete;

    bool valid() const { return capacity_ > 0; }
    int topIndex() const { return top_; }
    qIndexFrame* top() { return top_ >= 0 ? frames_ + top_ : nullptr; }
    // No room for another frame (pushFrame would answer 34).
    bool full() const { return top_ + 1 >= capacity_; }

    // Moves the top k operands into a new frame (the first pushed index
    // first). 37 when the stack holds fewer than k; 34 when the index stack
    // is full or k exceeds the subscript limit; 36 when the frames cannot
    // have their room.
    int pushFrame(qExStack& stack, int k, int* err);
    // Removes the top frame and gives its index values back to the operand
    // stack (scalar temporaries into the pools, others deleted).
    void popFrame(qExStack& stack);
    // Removes every frame, releasing its index values.
    void clear(qExStack& stack);
    // Calls f with each index value the frames hold.
    template <class F>
    void forEachEntry(F f) const {
        for (int i = 0; i <= top_; ++i)
            for (int j = 0; j < frames_[i].count; ++j) f(frames_[i].entries[j]);
    }

private:
    qIndexFrame* frames_ = nullptr;
    int capacity_ = 0;
    int top_ = -1;
};

// Gives a temporary back to the stack's pools, or deletes it; table records
// are left alone.
void recycleTemp(qExStack& stack, qVar* v);
// Removes the top entry without recycling it; the caller takes it over.
inline qVar* detachTop(qExStack& stack) { return stack.empty() ? nullptr : stack.detachTopEntry(); }

struct qTemplateFrame;

// The record of one activation: a procedure's first activation runs in its
// template (qTemplateFrame), a recursive call in a copy, a plain qFrame.
struct qFrame {
    qExFunction* proc = nullptr;
    qExModule* module = nullptr;
    qVar** vars = nullptr;
    qExOpList* opList = nullptr;
    qExStack* stack = nullptr;
    qIndexStack* indexStack = nullptr;
    qFrame* caller = nullptr;
    // The variable PUSH_FRAME_VALUE pushes: the points an inline expression
    // is evaluated at, lent while it is evaluated (the procedure's own for
    // its first activation, a copy's own for a recursion copy); null when
    // the procedure has no expressions.
    qVar* frameValue = nullptr;
    // The name each parameter answers to while an argument is bound to it
    // (null: the argument keeps its own); one list for a template and its
    // copies, argCount + 1 entries.
    const char* const* paramNames = nullptr;
    // Per parameter slot (argCount + 1 entries): the display name the bound
    // argument had, and whether the frame owns the argument (a temporary the
    // caller passed).
    std::uint8_t* ownedArgs = nullptr;
    const char** savedNames = nullptr;
    std::int8_t active = 0;  // 0 idle, 1 running, -1 recursion copy
    std::int8_t callbackMark = 0;
    std::uint8_t lineReportFlag = 1;
    bool ok = false;
    std::int32_t line = 0;

    // The procedure's parameter count, -1 for a main body (fixed once the
    // procedure is read).
    int argCount() const { return argCount_; }
    bool isMainBody() const { return argCount_ < 0; }
    // The number of its variables.
    int varCount() const { return varCount_; }

    ~qFrame();
    qFrame(const qFrame&) = delete;
    qFrame& operator=(const qFrame&) = delete;
    // A frame's record, stacks and tables are one block of the system heap
    // (core/runtime/heap.h); delete gives it back.
    static void operator delete(void* p) noexcept;

    // The template of a copy (a template is its own), for whoever compares
    // the frames two runs leave.
    inline const qTemplateFrame* templateFrame() const;
    bool isCopy() const { return origin_ != nullptr; }
    // The heap bytes of what the activation holds beside its record and
    // the scalar records its budget charge counts (qFrameTable): the
    // values of its own variables and of the arguments it owns, and the
    // temporaries on its stacks but the top `passing` entries of its
    // operand stack (the arguments of the call it is making, which the
    // callee will hold).
    std::size_t heldBytes(int passing) const;
    // A recursion copy: new empty variables of the template's types, new
    // stacks, a shared view of its op list. Null when memory runs out or
    // the copy would take the recursion copies of the template's table past
    // their budget (qFrameTable::setCopyBudget). Spare copies kept from
    // earlier returns are reused first.
    static inline qFrame* copyOf(qTemplateFrame& t);
    // A returned recursion copy goes back to its template's spares (a few
    // are kept, so that deep recursion does not allocate on every call).
    [[gnu::always_inline]] static inline void release(qFrame* copy);

    // Ends the activation f: reset, and then idle again (a template) or
    // back to its template's spares (a recursion copy).
    static void end(qFrame* f) {
        f->reset();
        f->caller = nullptr;
        if (f->active < 0) {
            release(f);
        } else {
            f->active = 0;
            f->callbackMark = 0;
        }
    }

    // Ends an activation: borrowed arguments get their names back, owned
    // ones (temporaries the caller passed) go to the caller's pools when
    // they are pooled scalars and are deleted otherwise, stacks emptied, op
    // list rewound.
    inline void reset();

    // The most spare copies a template keeps.
    static constexpr int maxSpares = 256;

protected:
    friend struct qTemplateFrame;
    friend class qFrameTable;
    qFrame() noexcept = default;
    // A block of `bytes` (at least sizeof(F)) for a frame and its parts,
    // and the frame made at its start; null when the heap refuses.
    template <class F>
    static F* inBlock(std::size_t bytes) {
        void* block = heap::alloc(bytes, false);
        return block ? ::new (block) F : nullptr;
    }
    // Whether slot i of a copy's table holds a variable of the copy's own
    // (the result and the locals; the parameter slots are bound).
    bool ownsSlot(int i) const { return i >= 1 && i <= argCount_ ? false : !(i == 0 && argCount_ < 0); }

    qTemplateFrame* origin_ = nullptr;  // copies: their template
    std::int16_t argCount_ = -1;
    std::int16_t varCount_ = 0;
    // Copies: what heldBytes() answered when the copy last made a call,
    // charged beside its block, in units of heldUnit bytes (so that it
    // fits where the record has room to spare).
    std::uint32_t heldUnits_ = 0;
    static constexpr std::size_t heldUnit = 16;
    std::size_t heldCharge() const { return std::size_t{heldUnits_} * heldUnit; }

private:
    // A spare copy made ready for a new activation: its result and locals
    // empty again, as in a new copy.
    inline void renew();
    // The result and the locals let their values go (a returned copy keeps
    // none while it waits).
    inline void dropValues();
    void resetStacks();

    qExOpList sharedList_;  // copies: their view of the template's op list
};

// A procedure's first activation, and what its copies share: the shapes of
// its body the run loop's fast paths take, the spare copies and the size of
// a copy.
struct qTemplateFrame final : qFrame {
    // A procedure whose body begins "BIND_ARGS n; STATEMENT_LINE; push a;
    // push b; comparison; conditional jump; push c; RETURN_VALUE", with n its
    // parameter count (at least 1) and every push one of a parameter or of a
    // global: when its test does not jump, a call only returns the value of
    // c, and the run loop's fast path can do it without entering the frame.
    // Formed from the body as read; `valid` false otherwise.
    struct LeafTest {
        bool valid = false;
        // Bit i set when the test does not jump for the ordering i of a and
        // b: 0 a < b, 1 a == b, 2 a > b.
        std::uint8_t leafWhen = 0;
        std::int16_t line = 0;     // the statement boundary's line
        qExOp push[3];             // a, b and c
        qExOp returnOp;
    };
    LeafTest leaf;
    // A parameter count when the body begins with BIND_ARGS of that count
    // and it has no leaf test, so that a call may bind the records its
    // pushes find straight away (see boundCallee); -1 otherwise.
    int bindsPushes = -1;
    // A body that only returns an expression of its parameters and globals
    // (qLeafExpression); null otherwise.
    std::unique_ptr<const qLeafExpression> leafExpression;
    // The body in the light form (qLightBody), with its leaf test; null
    // otherwise.
    std::unique_ptr<const qLightBody> light;

    ~qTemplateFrame();

    // The record of the first activation of proc (stacks of its recorded
    // sizes, the procedure's own variables), kept in `table`; null when
    // memory runs out.
    static qTemplateFrame* make(qExFunction* proc, qExModule* module, qFrameTable* table);

    // The spare copy takeSpare() would answer, not taken and not made ready.
    qFrame* nextSpare() const { return spareCount_ > 0 ? spares_[spareCount_ - 1] : nullptr; }
    // How many spare copies are kept.
    int spareCount() const { return spareCount_; }
    // The spare copy the j-th of as many calls in a row would take (j from
    // 1; the first is nextSpare()), or null.
    qFrame* spareFromTop(int j) const { return j <= spareCount_ ? spares_[spareCount_ - j] : nullptr; }
    // A spare copy of this template made ready, or null when there is none.
    [[gnu::always_inline]] qFrame* takeSpare() {
        if (spareCount_ == 0) return nullptr;
        qFrame* f = spares_[--spareCount_];
        f->renew();
        return f;
    }
    // The spare copies go (the copies' memory with them).
    void dropSpares();

private:
    friend struct qFrame;
    qTemplateFrame() noexcept = default;
    // Room for the spares, made at the first one (false: no memory for it,
    // and the copy is deleted instead).
    bool keepSpares() { return spares_ || makeSpareRoom(); }
    bool makeSpareRoom();
    qFrame* newCopy();

    qFrameTable* table_ = nullptr;  // the table that keeps it
    std::size_t copyCharge_ = 0;    // what each of its copies counts against the budget
    int copyRecords_ = 0;           // the variables a copy holds of its own
    qFrame** spares_ = nullptr;     // copies for reuse (maxSpares places)
    int spareCount_ = 0;
};

inline const qTemplateFrame* qFrame::templateFrame() const {
    return origin_ ? origin_ : static_cast<const qTemplateFrame*>(this);
}

inline qFrame* qFrame::copyOf(qTemplateFrame& t) {
    qFrame* f = t.takeSpare();
    return f ? f : t.newCopy();
}

inline void qFrame::renew() {
    // The result and the locals start empty again, as in a new copy, of the
    // kinds and types the procedure's own variables have now. The parameter
    // slots (1 to the parameter count) hold no variable of the copy's own.
    qVar* const* models = origin_->vars;
    qVar* const* own = vars;
    const auto renewOne = [&](int i) {
        qVar* v = own[i];
        if (!v) return;
        if (v->value || v->dims) v->releaseValue();
        v->dimCount = 0;
        v->flags = qVar::VAR_IN_TABLE;
        const qVar* model = models ? models[i] : nullptr;
        v->kind = model ? model->kind : qVar::KIND_PLAIN;
        v->type = model ? model->type : 0;
        if (model && model->type == kTypeFunctionRef && model->dims) copyFunctionReference(v, model);
    };
    const int n = varCount_;
    if (n > 0) renewOne(0);
    for (int i = argCount_ >= 0 ? argCount_ + 1 : 1; i < n; ++i) renewOne(i);
    active = -1;
    lineReportFlag = 1;
}

inline void qFrame::dropValues() {
    // The variables renew() makes ready: the result and the locals.
    const auto drop = [](qVar* v) {
        if (v && v->value) v->releaseValue();
    };
    const int n = varCount_;
    if (n > 0) drop(vars[0]);
    for (int i = argCount_ >= 0 ? argCount_ + 1 : 1; i < n; ++i) drop(vars[i]);
}

inline void qFrame::reset() {
    // The stacks first: an entry left on them may be an argument, which is
    // still a table record here and so is only removed.
    if (stack && (!stack->empty() || (indexStack && indexStack->topIndex() >= 0))) resetStacks();
    const int n = argCount_;
    // Owned arguments came from the caller's stack: its pools take them
    // back, as they would have taken them had the call not bound them.
    qExStack* home = caller ? caller->stack : stack;
    std::uint8_t* owned = ownedArgs;
    const char** saved = savedNames;
    for (int i = 1; i <= n; ++i) {
        qVar*& v = vars[i];
        if (!v) continue;
        if (owned[i]) {
            // The pools take a record without its display name.
            v->flags &= static_cast<std::uint8_t>(~qVar::VAR_IN_TABLE);
            if (home)
                home->recycle(v);
            else
                delete v;
        } else {
            v->displayName = saved[i];
        }
        // A template keeps no binding between calls either.
        v = nullptr;
        owned[i] = 0;
        saved[i] = nullptr;
    }
    if (opList) opList->rewind();
    lineReportFlag = 1;
}

// The activation records of the procedures of a module tree, made on first
// use and kept until the executor goes, and the budget of their recursion
// copies.
class qFrameTable {
public:
    qFrameTable() = default;
    ~qFrameTable();
    qFrameTable(const qFrameTable&) = delete;
    qFrameTable& operator=(const qFrameTable&) = delete;

    qTemplateFrame* templateFor(qExModule* module, int index);
    // The same, without a call when the record of the last module used
    // exists already.
    qTemplateFrame* find(qExModule* module, int index) {
        if (module == lastModule_ && static_cast<std::size_t>(index) < lastList_->size())
            if (qTemplateFrame* f = (*lastList_)[static_cast<std::size_t>(index)]) return f;
        return templateFor(module, index);
    }
    void clear();
    // Every template's spare copies go.
    void dropSpares();

    // The most bytes the recursion copies of these procedures (running or
    // kept spare) may hold: a copy that would take them further is not
    // made, and the call fails as a call without memory does. Each copy
    // counts its block and the scalar records a level holds beside it (its
    // arguments, its test's result, a scalar value for each of its
    // variables), which may reach `frames` in all; a running copy counts
    // besides what it holds beyond them (qFrame::heldBytes: vectors,
    // matrices, texts), counted again at each call it makes into a copy,
    // and everything the copies count may reach `all`. The deepest level
    // is never counted so: what it holds is one level's work, however deep
    // the recursion. All of it the same on every path of the run loop.
    void setCopyBudget(const RecursionBudget& budget) {
        copyBudget_ = budget.all;
        frameBudget_ = std::min(budget.frames, budget.all);
    }
    // One figure for both.
    void setCopyBudget(std::size_t bytes) { setCopyBudget(RecursionBudget{bytes, bytes}); }
    std::size_t copyBudget() const { return copyBudget_; }
    std::size_t frameBudget() const { return frameBudget_; }
    std::size_t copyBytes() const { return copyBytes_; }
    // The most the copies held since the last forgetPeak().
    std::size_t copyPeak() const { return copyPeak_; }
    void forgetPeak() { copyPeak_ = copyBytes_; }

    // A call from `caller` into a recursion copy (made or spare), with
    // `passing` arguments on top of the caller's stack: a caller that is a
    // copy counts again what it holds (qFrame::heldBytes). False when that
    // takes the copies past the budget: the call fails as a call without
    // memory does.
    [[gnu::always_inline]] bool admitCallFrom(qFrame* caller, int passing) {
        return !caller || !caller->isCopy() || recount(*caller, passing);
    }

private:
    friend struct qTemplateFrame;
    friend struct qFrame;
    // A new copy's block and scalar records.
    bool admitCopy(std::size_t bytes) {
        if (bytes > frameBudget_ - std::min(frameBytes_, frameBudget_) ||
            bytes > copyBudget_ - std::min(copyBytes_, copyBudget_))
            return false;
        frameBytes_ += bytes;
        copyBytes_ += bytes;
        copyPeak_ = std::max(copyPeak_, copyBytes_);
        return true;
    }
    // A copy that goes: its block's charge and what it held.
    void dropCopy(std::size_t bytes, std::size_t held = 0) {
        frameBytes_ -= bytes;
        copyBytes_ -= bytes + held;
    }
    bool recount(qFrame& copy, int passing) {
        const std::size_t units = (copy.heldBytes(passing) + qFrame::heldUnit - 1) / qFrame::heldUnit;
        copyBytes_ -= copy.heldCharge();
        copy.heldUnits_ = static_cast<std::uint32_t>(std::min<std::size_t>(units, UINT32_MAX));
        copyBytes_ += copy.heldCharge();
        copyPeak_ = std::max(copyPeak_, copyBytes_);
        return copyBytes_ <= copyBudget_;
    }
    void forgetHeld(qFrame& copy) {
        copyBytes_ -= copy.heldCharge();
        copy.heldUnits_ = 0;
    }

    std::unordered_map<const qExModule*, std::vector<qTemplateFrame*>> frames_;
    const qExModule* lastModule_ = nullptr;
    std::vector<qTemplateFrame*>* lastList_ = nullptr;
    std::size_t copyBudget_ = SIZE_MAX;
    std::size_t frameBudget_ = SIZE_MAX;
    std::size_t copyBytes_ = 0;   // everything the copies count
    std::size_t frameBytes_ = 0;  // their blocks and scalar records
    std::size_t copyPeak_ = 0;
};

inline void qFrame::release(qFrame* copy) {
    qTemplateFrame* t = copy ? copy->origin_ : nullptr;
    if (t && t->spareCount_ < maxSpares && t->keepSpares()) {
        copy->dropValues();
        t->table_->forgetHeld(*copy);
        copy->caller = nullptr;
        copy->callbackMark = 0;
        t->spares_[t->spareCount_++] = copy;
        return;
    }
    delete copy;
}

// The budget a run's recursion copies get: recursionBudgetFrom() the
// environment's PELMOR_RECURSION_BUDGET and the memory the process can hold
// (kit::memoryForProcess).
RecursionBudget defaultRecursionBudget();

// The budget of a setting (null: none) on a process that may hold `memory`
// bytes. A byte count (digits and an optional K, M or G) is what all the
// copies may hold, their frames and scalars at most 512 MiB of it as by
// default: raising it for a recursion whose levels hold much data does not
// let a runaway of scalar levels grow its frames past the 512 MiB that stop
// it in a second or two; lowering it below that lowers both. Anything else
// is refused with a line on standard error (once for each text refused),
// and so is no setting: recursionBudgetFor(memory).
RecursionBudget recursionBudgetFrom(const char* setting, std::uint64_t memory);

// The budget of a process that may hold `memory` bytes: a quarter of it for
// all the copies hold, and of that at most 512 MiB for their frames and
// scalar records. 512 MiB of frames is some 800,000 levels of a function
// of one parameter (four times the depth other interpreters allow), which
// a recursion that never ends reaches in a second or two; the data a
// recursion's levels hold (a merge sort's halves, a vector per level) may
// take as much of the machine as a runtime's default heap does, so that
// the work the machine can do is not refused, and a runaway still ends
// before it takes half of what the process may use.
RecursionBudget recursionBudgetFor(std::uint64_t memory);
