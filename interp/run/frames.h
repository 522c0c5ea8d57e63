// The run-time side of procedures: the activation record of a call (its
// variable table, operand and index stacks, caller and the bindings of its
// arguments) and the index stack. The first activation of a procedure runs
// on the procedure record's own variables and op list; a recursive call
// gets a copy with its own variables over a shared view of the op list.
#pragma once

#include <cstdint>
#include <memory>
#include <new>
#include <unordered_map>
#include <vector>

#include "interp/module/fastcode.h"
#include "interp/module/oplist.h"
#include "values/var/exstack.h"
#include "values/typecodes.h"
#include "values/var/var.h"

class qExFunction;
class qExModule;
class qVar;

// A function-valued local of a recursion copy names what the template's
// names (a copy of the words does not own the template's call-back).
void copyFunctionReference(qVar* v, const qVar* model);

class qIndexStack {
public:
    explicit qIndexStack(int capacity);
    ~qIndexStack() = default;
    qIndexStack(const qIndexStack&) = delete;
    qIndexStack& operator=(const qIndexStack&) = delete;

    bool valid() const { return !frames_.empty(); }
    int topIndex() const { return top_; }
    qIndexFrame* top() { return top_ >= 0 ? &frames_[static_cast<std::size_t>(top_)] : nullptr; }
    // No room for another frame (pushFrame would answer 34).
    bool full() const { return top_ + 1 >= static_cast<int>(frames_.size()); }

    // Moves the top k operands into a new frame (the first pushed index
    // first). 37 when the stack holds fewer than k; 34 when the index stack
    // is full or k exceeds the subscript limit.
    int pushFrame(qExStack& stack, int k, int* err);
    // Removes the top frame and gives its index values back to the operand
    // stack (scalar temporaries into the pools, others deleted).
    void popFrame(qExStack& stack);
    // Removes every frame, releasing its index values.
    void clear(qExStack& stack);

private:
    std::vector<qIndexFrame> frames_;
    int top_ = -1;
};

// Gives a temporary back to the stack's pools, or deletes it; table records
// are left alone.
void recycleTemp(qExStack& stack, qVar* v);
// Removes the top entry without recycling it; the caller takes it over.
inline qVar* detachTop(qExStack& stack) { return stack.empty() ? nullptr : stack.detachTopEntry(); }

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
    // Per parameter slot: the display name the bound argument had, and
    // whether the frame owns the argument (a temporary the caller passed).
    std::vector<std::uint8_t> ownedArgs;
    std::vector<const char*> savedNames;
    std::int8_t active = 0;  // 0 idle, 1 running, -1 recursion copy
    std::int8_t callbackMark = 0;
    std::uint8_t lineReportFlag = 1;
    std::int32_t line = 0;
    bool ok = false;

    // A procedure whose body begins "BIND_ARGS n; STATEMENT_LINE; push a;
    // push b; comparison; conditional jump; push c; RETURN_VALUE", with n its
    // parameter count (at least 1) and every push one of a parameter or of a
    // global: when its test does not jump, a call only returns the value of
    // c, and the run loop's fast path can do it without entering the frame.
    // Formed for a template, from the body as read; `valid` false otherwise.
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
    // A template's body that only returns an expression of its parameters
    // and globals (qLeafExpression); null otherwise.
    std::unique_ptr<const qLeafExpression> leafExpression;
    // A template's body in the light form (qLightBody), with its leaf test;
    // null otherwise.
    std::unique_ptr<const qLightBody> light;
    // A template's parameter count when its body begins with BIND_ARGS of
    // that count and it has no leaf test, so that a call may bind the
    // records its pushes find straight away (see boundCallee); -1 otherwise.
    int bindsPushes = -1;

    // The procedure's parameter count, -1 for a main body (fixed once the
    // procedure is read).
    int argCount() const { return argCount_; }
    bool isMainBody() const { return argCount_ < 0; }
    // The number of its variables.
    int varCount() const { return varCount_; }

    ~qFrame();

    // The record of the first activation of proc (stacks of its recorded
    // sizes, the procedure's own variables).
    static qFrame* makeTemplate(qExFunction* proc, qExModule* module);
    // A recursion copy: new empty variables of the template's types, new
    // stacks, a shared view of its op list. Null when memory runs out.
    // Spare copies kept from earlier returns are reused first.
    static qFrame* copyOf(qFrame& t) {
        qFrame* f = t.takeSpare();
        return f ? f : newCopy(t);
    }
    // The spare copy takeSpare() would answer, not taken and not made ready.
    qFrame* nextSpare() const { return spareCount_ > 0 ? spares_[spareCount_ - 1] : nullptr; }
    // How many spare copies are kept, and the template of a copy (a
    // template is its own), for whoever compares the frames two runs leave.
    int spareCount() const { return spareCount_; }
    // The spare copy the j-th of as many calls in a row would take (j from
    // 1; the first is nextSpare()), or null.
    qFrame* spareFromTop(int j) const { return j <= spareCount_ ? spares_[spareCount_ - j] : nullptr; }
    const qFrame* templateFrame() const { return origin_ ? origin_ : this; }
    // A spare copy of this template made ready, or null when there is none.
    [[gnu::always_inline]] qFrame* takeSpare() {
        if (spareCount_ == 0) return nullptr;
        qFrame* f = spares_[--spareCount_];
        f->renew();
        return f;
    }
    // A returned recursion copy goes back to its template's spares (a few
    // are kept, so that deep recursion does not allocate on every call).
    [[gnu::always_inline]] static void release(qFrame* copy) {
        qFrame* t = copy ? copy->origin_ : nullptr;
        if (t && t->spareCount_ < maxSpares && t->keepSpares()) {
            copy->caller = nullptr;
            copy->callbackMark = 0;
            t->spares_[t->spareCount_++] = copy;
            return;
        }
        delete copy;
    }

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

private:
    // A spare copy made ready for a new activation: its result and locals
    // empty again, as in a new copy.
    inline void renew();
    // Room for the spares, made at the first one (false: no memory for it,
    // and the copy is deleted instead).
    bool keepSpares() { return spares_ || makeSpareRoom(); }
    bool makeSpareRoom();
    static qFrame* newCopy(qFrame& t);
    void resetStacks();

    qFrame* origin_ = nullptr;          // copies: their template
    qVar* ownFrameValue_ = nullptr;     // copies: their frame value
    qFrame** spares_ = nullptr;         // templates: copies for reuse (maxSpares places)
    int spareCount_ = 0;
    std::vector<qVar*> ownVars_;
    std::vector<const char*> paramNames_;  // templates: what paramNames points at
    std::int16_t argCount_ = -1;
    std::int16_t varCount_ = 0;
    qExOpList sharedList_;
};

inline void qFrame::renew() {
    // The result and the locals start empty again, as in a new copy, of the
    // kinds and types the procedure's own variables have now. The parameter
    // slots (1 to the parameter count) hold no variable of the copy's own.
    qVar* const* models = origin_->vars;
    qVar* const* own = ownVars_.data();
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

inline void qFrame::reset() {
    // The stacks first: an entry left on them may be an argument, which is
    // still a table record here and so is only removed.
    if (stack && (!stack->empty() || (indexStack && indexStack->topIndex() >= 0))) resetStacks();
    const int n = argCount_;
    // Owned arguments came from the caller's stack: its pools take them
    // back, as they would have taken them had the call not bound them.
    qExStack* home = caller ? caller->stack : stack;
    std::uint8_t* owned = ownedArgs.data();
    const char** saved = savedNames.data();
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
// use and kept until the executor goes.
class qFrameTable {
public:
    qFrameTable() = default;
    ~qFrameTable();
    qFrameTable(const qFrameTable&) = delete;
    qFrameTable& operator=(const qFrameTable&) = delete;

    qFrame* templateFor(qExModule* module, int index);
    // The same, without a call when the record of the last module used
    // exists already.
    qFrame* find(qExModule* module, int index) {
        if (module == lastModule_ && static_cast<std::size_t>(index) < lastList_->size())
            if (qFrame* f = (*lastList_)[static_cast<std::size_t>(index)]) return f;
        return templateFor(module, index);
    }
    void clear();

private:
    std::unordered_map<const qExModule*, std::vector<qFrame*>> frames_;
    const qExModule* lastModule_ = nullptr;
    std::vector<qFrame*>* lastList_ = nullptr;
};
