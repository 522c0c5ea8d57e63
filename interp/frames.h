// The run-time side of procedures: the activation record of a call (its
// variable table, operand and index stacks, caller and the bindings of its
// arguments) and the index stack. The first activation of a procedure runs
// on the procedure record's own variables and op list; a recursive call
// gets a copy with its own variables over a shared view of the op list.
#pragma once

#include <cstdint>
#include <new>
#include <unordered_map>
#include <vector>

#include "interp/oplist.h"
#include "values/exstack.h"

class qExFunction;
class qExModule;
class qVar;

class qIndexStack {
public:
    explicit qIndexStack(int capacity);
    ~qIndexStack() = default;
    qIndexStack(const qIndexStack&) = delete;
    qIndexStack& operator=(const qIndexStack&) = delete;

    bool valid() const { return !frames_.empty(); }
    int topIndex() const { return top_; }
    qIndexFrame* top() { return top_ >= 0 ? &frames_[static_cast<std::size_t>(top_)] : nullptr; }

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
    std::vector<std::uint8_t> ownedArgs;
    std::vector<const char*> savedNames;
    std::int8_t active = 0;  // 0 idle, 1 running, -1 recursion copy
    std::int8_t callbackMark = 0;
    std::uint8_t lineReportFlag = 1;
    std::int32_t line = 0;
    bool ok = false;

    int argCount() const;
    bool isMainBody() const;

    ~qFrame();

    // The record of the first activation of proc (stacks of its recorded
    // sizes, the procedure's own variables).
    static qFrame* makeTemplate(qExFunction* proc, qExModule* module);
    // A recursion copy: new empty variables of the template's types, new
    // stacks, a shared view of its op list. Null when memory runs out.
    // Spare copies kept from earlier returns are reused first.
    static qFrame* copyOf(qFrame& t);
    // A returned recursion copy goes back to its template's spares (a few
    // are kept, so that deep recursion does not allocate on every call).
    static void release(qFrame* copy);

    // Ends an activation: borrowed arguments get their names back, owned
    // ones (temporaries the caller passed) go to the caller's pools when
    // they are pooled scalars and are deleted otherwise, stacks emptied, op
    // list rewound.
    void reset();

private:
    static constexpr std::size_t maxSpares = 256;
    qFrame* origin_ = nullptr;          // copies: their template
    qVar* ownFrameValue_ = nullptr;     // copies: their frame value
    std::vector<qFrame*> spares_;      // templates: copies for reuse
    std::vector<qVar*> ownVars_;
    qExOpList sharedList_;
};

// The activation records of the procedures of a module tree, made on first
// use and kept until the executor goes.
class qFrameTable {
public:
    qFrameTable() = default;
    ~qFrameTable();
    qFrameTable(const qFrameTable&) = delete;
    qFrameTable& operator=(const qFrameTable&) = delete;

    qFrame* templateFor(qExModule* module, int index);
    void clear();

private:
    std::unordered_map<const qExModule*, std::vector<qFrame*>> frames_;
    const qExModule* lastModule_ = nullptr;
    std::vector<qFrame*>* lastList_ = nullptr;
};
