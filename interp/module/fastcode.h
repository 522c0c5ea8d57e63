// The internal code of a body: its runs of real-scalar statements decoded
// once, when the body is read, into steps that the run loop's straight runs
// execute one after the other with no look at the op list in between.
//
// A step stands for a span of the body's ops that the run does all or
// nothing: a quiet statement boundary, a jump, or one of the op sequences
// that the op list's shapes name (qExOpList, opShape), an expression
// statement among them. It keeps what the ops
// would fetch each time: the operands, the jump's target as the index of the
// step its label names, the first op of the span and the span's length, so
// that a run that cannot do a step leaves the op list standing before that
// step's first op, and the general path takes over from there with nothing
// to undo. The op list stays the program's code: errors, counts and every
// op that has no step are its.
//
// The steps of a block follow one another as its ops do: after a step
// comes the step of the op after its span, or a step that only leaves
// (kind `leave`) where no step starts. Spans never cross a block's end or an
// op that a label names, so every jump lands at the start of a step or
// leaves.
//
// Two things are known only at run time and are settled when a body is
// first run in a module (link): the address of each step's handler in the
// run loop (direct threading) and the records of the globals the steps push.
// Variable numbers are checked once against the highest one the steps use.
#pragma once

#include <atomic>
#include <cstdint>

class qExOpArray;
class qExOpList;
class qVar;
struct qExOp;
class qExModule;
struct qTemplateFrame;
class qFrameTable;

// What a call finds each time it is made: the record of the procedure it
// calls. The count of binding changes says when such a record may be stale:
// choosing or binding a callee, relinking a tree, reading or dropping
// procedures and clearing a table of records all advance it, and a call
// site keeps its record only while the count stands where it was found.
namespace callBindings {
inline std::atomic<std::uint64_t> epoch{1};
[[gnu::always_inline]] inline std::uint64_t current() { return epoch.load(std::memory_order_relaxed); }
inline void changed() { epoch.fetch_add(1, std::memory_order_relaxed); }
}  // namespace callBindings

// The record a CALL op found last, for the module and table of records it
// was found in, under the binding count of that moment (0: none yet).
struct qCallSite {
    std::uint64_t epoch = 0;
    const qExModule* module = nullptr;
    const qFrameTable* table = nullptr;
    qTemplateFrame* frame = nullptr;
};

// One op of an expression statement's pushes and arithmetic: a variable
// or a global pushed (the global's record set by link()), or ADD .. DIV.
struct qFastItem {
    enum : std::uint8_t { pushVar, pushGlobal, add, sub, mul, div };
    qVar* global = nullptr;
    std::int16_t operand = 0;
    std::uint8_t code = 0;
};

// The forms of expression whose evaluation is made for them, its pushes'
// places and its ops fixed (evaluateForm in the run loop): `a op b`,
// `a op2 (b op1 c)` and `(a op1 b) op2 c`, an op numbered 0 to 3 (ADD ..
// DIV); `general` for every other expression, evaluated item by item.
namespace expressionForm {
constexpr std::uint8_t general = 0;
constexpr std::uint8_t pair = 1;          // + op
constexpr std::uint8_t nested = 5;        // + 4 * op1 + op2
constexpr std::uint8_t chained = 21;      // + 4 * op1 + op2
constexpr std::uint8_t count = 37;
}  // namespace expressionForm

// The form of an expression's n items (expressionForm).
std::uint8_t expressionFormOf(const qFastItem* items, int n);

// A function body "BIND_ARGS n; STATEMENT_LINE; an expression; RETURN_VALUE"
// whose expression pushes only its parameters (1 to n) and globals and has
// at least one arithmetic op: a call of it returns the expression's value,
// made in the callee's pooled reals, which the run loop can compute in
// registers without entering the frame (see formLeafExpression).
struct qLeafExpression {
    std::int16_t line = 0;          // the statement boundary's line
    std::uint8_t count = 0;         // items
    std::uint8_t depth = 0;         // the deepest its values stand
    std::uint8_t temporaries = 0;   // pooled reals the ops hold at once
    std::uint8_t form = 0;          // expressionForm
    std::int16_t returnOperand = 0;
    qFastItem items[32];
};

// The leaf expression of a body of `params` parameters (its first block's
// ops), or false when the body is not one.
bool formLeafExpression(const qExOp* ops, int count, int params, qLeafExpression& e);

// A function of real scalars that calls itself, in the form the run loop
// can call without making its frames (the light form): its body begins
// with a leaf test (qTemplateFrame::LeafTest) whose jump lands on "STATEMENT_LINE;
// an expression; RETURN_VALUE", fib's shape. The expression pushes
// parameters and globals, and its ops are arithmetic and calls of the
// function itself, as groups that the op-by-op fast paths take whole: two
// pushes and an op, one push and an op on the result before it, an op on
// the two results on top, or a call whose arguments are the results on
// top. No push ever stands on the stack alone: the stack holds only
// results, pooled reals of the frame's own. The groups are fixed when the
// record of the function is made.
struct qLightBody {
    struct Group {
        enum : std::uint8_t { pushes, push, results, call };
        std::uint8_t kind = 0;
        std::uint8_t op = 0;  // 0 .. 3: ADD .. DIV
        // The pushes (a and b, or b alone): a parameter (1 ..) or a global.
        std::uint8_t global[2] = {};
        std::int16_t operand[2] = {};
        std::uint8_t opsBefore = 0;    // the expression's ops before the group
        const qExOp* first = nullptr;  // the group's first op in `block`
    };
    static constexpr int mostGroups = 24;
    std::int16_t line = 0;         // the boundary the test's jump lands on
    std::int16_t label = 0;        // the test's jump label
    qExOpArray* block = nullptr;   // the block of the expression
    std::uint8_t groups = 0;
    std::uint8_t ops = 0;          // the expression's ops
    std::uint8_t depth = 0;        // the most results the stack holds
    std::uint8_t pooled = 0;       // pooled reals a frame gives out at once
    std::uint8_t room = 0;         // the stack capacity the fast paths need
    Group group[mostGroups];
};

// The light form of a body of `params` parameters, procedure `self` of its
// module, whose leaf test has its jump at `jump` (block 0's sixth op);
// false when the body is not of that form.
bool formLightBody(const qExOpList& list, int params, int self, const qExOp& jump, qLightBody& b);

struct qFastStep {
    // The handler of the step's kind, set by link().
    const void* handler = nullptr;
    union {
        // The global records of a pushes' sequence (head, second), set by
        // link().
        qVar* global[2] = {};
        // A call statement: the place of what its CALL finds (qCallSite).
        qCallSite* site;
    };
    // The span: its first op, in `block`, and its length.
    const qExOp* first = nullptr;
    qExOpArray* block = nullptr;
    // A jump's target: the index of the step its label names, or -1 when
    // the label names an op without one (the run then leaves by the label).
    std::int32_t target = -1;
    // The operands of the span's ops: the two pushes (or the one push of an
    // arithmetic store, in [0]), the variable a result goes to (an
    // element's vector for v[i] = b), the label.
    std::int16_t operand[3] = {};
    std::int16_t label = 0;
    // An expression statement: its first item (one per op before the
    // ASSIGN), the deepest its values stand, and how many pooled reals the
    // ops would hold at once, and its form (expressionForm). A call
    // statement: its first item (one per push). An element's step: in its
    // form, bit 0 and 1 when its first and second pushes are globals, and
    // the arithmetic op (0 to 3: ADD .. DIV) from bit 2.
    std::int32_t items = 0;
    std::uint8_t depth = 0;
    std::uint8_t temporaries = 0;
    std::uint8_t form = 0;
    // The shape of the sequence (opShape::compareJump ..; boundary, jump),
    // or `leave`.
    std::uint8_t kind = 0;
    std::uint8_t count = 0;
    // The vector whose element t = a op v[i] reads (in the room left after
    // the fields above, which keep their places).
    std::int16_t vector = 0;
};
static_assert(sizeof(qFastStep) == 64, "a step is indexed by a shift");

class qFastCode {
public:
    static constexpr std::uint8_t leave = 0;

    ~qFastCode();
    qFastCode(const qFastCode&) = delete;
    qFastCode& operator=(const qFastCode&) = delete;

    // The internal code of a body whose blocks carry their shapes; null
    // when the body has no statement boundary to enter a run by, or no
    // memory. Each block's entry map is set (qExOpArray::entries_).
    static qFastCode* build(qExOpList& list);

    // Handlers by kind (`leave` first) and the module whose globals the
    // steps read. A step whose global the module lacks only leaves, so that
    // the general path reports it.
    void link(const qExModule* m, const void* const* handlers);
    const qExModule* linkedModule() const { return module_; }

    // How many of items() a step of an expression or a call statement has.
    static std::int32_t itemCount(const qFastStep& step);

    const qFastStep* steps() const { return steps_; }
    const qFastItem* items() const { return items_; }
    std::int32_t stepCount() const { return count_; }
    // Variables below this number are what the steps read.
    std::int32_t varLimit() const { return varLimit_; }

private:
    qFastCode() = default;

    qFastStep* steps_ = nullptr;
    qFastItem* items_ = nullptr;  // the expression statements' ops
    qCallSite* calls_ = nullptr;  // per op of the body's blocks, when it has a CALL
    std::int32_t* entries_ = nullptr;  // per op of the body's blocks, -1 where no run starts
    std::int32_t count_ = 0;
    std::int32_t varLimit_ = 0;
    const qExModule* module_ = nullptr;
};
