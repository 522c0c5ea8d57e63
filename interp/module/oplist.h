// Compiled code: the op blocks that hold a procedure body, the body's op
// list with its fetch iterator and jump labels, and the separately compiled
// expressions that numerical built-ins evaluate through nested runs.
//
// Op lists come only from compiled files (read below); nothing in the system
// builds one in memory. The file form, all integers little-endian:
//
//   body        u8 13, then blocks, then u8 0, then i32 expression count and
//               the expressions, then i32 label count and the labels
//   block       u8 0xFF, i16 count, count op words (i16 code, i16 operand)
//   expression  blocks of at most 32 ops, then u8 0 (no block is allowed)
//   label       i16 block number (from the first block), i16 op index
//
// A body block holds at most 1024 ops, an expression block at most 32.
#pragma once

#include <cstddef>
#include <cstdint>

#include "interp/module/fastcode.h"

class qFileStream;

// One op: the code (an entry of the op table, interp/module/optable.h) and its
// operand. Unused operands are 0.
struct qExOp {
    std::int16_t code = 0;
    std::int16_t operand = 0;

    friend bool operator==(const qExOp&, const qExOp&) = default;
};
static_assert(sizeof(qExOp) == 4);

// The op sequences that the run loop does in one step when their operands
// allow, kept beside the op that heads them, and the ops that may join such
// steps into a straight run. A body's shapes are formed once, when it is
// read; no sequence reaches past its block or over an op that a label
// names, and expressions have none. `head` and `second` below: 0 for
// PUSH_VAR, 1 for PUSH_GLOBAL.
namespace opShape {
constexpr std::uint8_t none = 0;
// push a, push b, comparison (0-5: GT LT GE LE EQ NE), conditional jump
// (0 on false, 1 on true):
// compareJump + head * 24 + second * 12 + comparison * 2 + jump.
constexpr std::uint8_t compareJump = 1;
// push a, push b, arithmetic (0-3: ADD SUB MUL DIV), ASSIGN:
// arithmeticAssign + head * 8 + second * 4 + arithmetic.
constexpr std::uint8_t arithmeticAssign = 49;
// push b, arithmetic store (0-3: ADD_STORE .. DIV_STORE): pushStore + head * 4 + store.
constexpr std::uint8_t pushStore = 65;
// A statement boundary (STATEMENT_LINE, LINE) whose next op has a shape.
constexpr std::uint8_t boundary = 73;
// JUMP.
constexpr std::uint8_t jump = 74;
// An assignment of an expression that the shapes above do not cover:
// pushes and arithmetic (ADD .. DIV) in any order, at least three pushes,
// then ASSIGN (see expressionSpan).
constexpr std::uint8_t expression = 75;
// The longest expression statement and its deepest operand stack.
constexpr int expressionOps = 32;
constexpr int expressionDepth = 8;
// A call statement: pushes (PUSH_VAR, PUSH_GLOBAL, 1 to callArguments of
// them), CALL, ASSIGN (see callSpan).
constexpr std::uint8_t call = 76;
constexpr int callArguments = 8;
// An element of a vector written: push i, PUSH_INDEX_FRAME 1, push b,
// ASSIGN_SUBARRAY v (v[i] = b).
constexpr std::uint8_t elementAssign = 77;
// An element of a vector read into a sum assigned: push a, push i,
// PUSH_INDEX_FRAME 1, PUSH_INDEXED v, arithmetic (ADD .. DIV), ASSIGN t
// (t = a op v[i]).
constexpr std::uint8_t elementArithmetic = 78;
// Added to the shape of a push or a boundary when the op after what it
// covers has a shape as well: a straight run from there does at least two
// steps (a single step is left to the pairs, which cost less to enter).
// The run loop enters straight runs at such boundaries.
constexpr std::uint8_t leads = 0x80;
constexpr std::uint8_t mask = 0x7f;
}  // namespace opShape

// The pushes (PUSH_VAR, PUSH_GLOBAL) and arithmetic ops (ADD .. DIV) from
// ops[i] (of n), at most expressionOps of them: `length` ops, leaving
// `depth` values after `arithmetic` ops; `refused` when they would stand
// more than expressionDepth values deep or an arithmetic op finds fewer than
// two. With `params` >= 0, a PUSH_VAR counts only for variables 1..params
// (a function's parameters).
struct qExpressionScan {
    int length = 0;
    int depth = 0;
    int arithmetic = 0;
    bool refused = false;
};
qExpressionScan scanExpression(const qExOp* ops, int n, int i, int params = -1);

// The length of the expression statement that ops[i] (of n) heads, ASSIGN
// included: pushes and arithmetic ops that leave one value (scanExpression),
// with at least two arithmetic ops; 0 when the ops are not such a statement.
int expressionSpan(const qExOp* ops, int n, int i);

// The length of the call statement that ops[i] (of n) heads, CALL and
// ASSIGN included; 0 when the ops are not such a statement.
int callSpan(const qExOp* ops, int n, int i);

// The ops a shape heading op i of `ops` (n ops) covers.
int shapeSpan(std::uint8_t shape, const qExOp* ops, int n, int i);

// A fixed-capacity block of ops, one link of a chain. A new block holds only
// zero op words. Blocks live on the system heap: `new` answers null when the
// heap refuses, and never throws.
class qExOpArray {
public:
    virtual ~qExOpArray() = default;
    qExOpArray(const qExOpArray&) = delete;
    qExOpArray& operator=(const qExOpArray&) = delete;

    static void* operator new(std::size_t bytes) noexcept;
    static void operator delete(void* p) noexcept;

    std::int16_t count() const { return count_; }
    std::int16_t capacity() const { return capacity_; }
    qExOpArray* next() const { return next_; }
    void setNext(qExOpArray* next) { next_ = next; }

    // The address of op word i (0 <= i < capacity); null outside.
    qExOp* at(int i) { return i >= 0 && i < capacity_ ? &ops_[i] : nullptr; }
    const qExOp* at(int i) const { return i >= 0 && i < capacity_ ? &ops_[i] : nullptr; }
    // The sequence that op i heads (opShape, with `leads`), 0 outside the ops.
    std::uint8_t shape(int i) const { return i >= 0 && i < count_ ? shapes_[i] : 0; }
    // The step of the internal code that a run entered at op i starts with,
    // or -1.
    std::int32_t entry(int i) const { return entries_ && i >= 0 && i < count_ ? entries_[i] : -1; }
    // What the CALL at p (an op of this block) found last, or null.
    qCallSite* callSiteOf(const qExOp* p) const { return calls_ ? calls_ + (p - ops_) : nullptr; }

    // Reads an i16 count and that many op words. A count below 0 or above
    // the capacity fails before any op is read. Returns false on failure.
    bool read(qFileStream& in);

protected:
    qExOpArray(qExOp* ops, std::uint8_t* shapes, std::int16_t capacity)
        : ops_(ops), shapes_(shapes), capacity_(capacity) {}

private:
    friend class qExOpList;
    friend class qFastCode;

    qExOp* ops_;
    // Beside each op, the sequence it heads (formed when a body is read).
    std::uint8_t* shapes_;
    // Beside each op, the step of the body's internal code that a run
    // entered at the op starts with, -1 where none is entered (owned by the
    // internal code; null without one).
    const std::int32_t* entries_ = nullptr;
    // Beside each op, what a CALL there found last (owned by the internal
    // code; null when the body has no CALL or no internal code).
    qCallSite* calls_ = nullptr;
    qExOpArray* next_ = nullptr;
    std::int16_t count_ = 0;
    std::int16_t capacity_;
};

// A body block.
class qExOpArrayLong final : public qExOpArray {
public:
    static constexpr std::int16_t capacityOps = 1024;
    qExOpArrayLong() : qExOpArray(storage_, shapeStorage_, capacityOps) {}

private:
    qExOp storage_[capacityOps] = {};
    std::uint8_t shapeStorage_[capacityOps] = {};
};

// An expression block: expressions are short.
class qExOpArrayShort final : public qExOpArray {
public:
    static constexpr std::int16_t capacityOps = 32;
    qExOpArrayShort() : qExOpArray(storage_, shapeStorage_, capacityOps) {}

private:
    qExOp storage_[capacityOps] = {};
    std::uint8_t shapeStorage_[capacityOps] = {};
};

// A separately compiled expression: a chain of short blocks (possibly none).
class qExExp {
public:
    qExExp() = default;
    ~qExExp();
    qExExp(const qExExp&) = delete;
    qExExp& operator=(const qExExp&) = delete;

    qExOpArray* head() const { return head_; }

    // Reads one expression. On failure the expression is left empty and
    // false is returned.
    bool read(qFileStream& in);

private:
    void clear();

    qExOpArray* head_ = nullptr;
};

// A jump target: a block of the body and an op position in it. The position
// may equal the block's count: the next fetch goes on at the following block.
struct qExLabel {
    qExOpArray* block = nullptr;
    std::int16_t index = 0;
};

// Where the iterator stands; kept and restored while an expression runs on
// the body's iterator.
struct qExOpPosition {
    qExOpArray* first = nullptr;
    qExOpArray* current = nullptr;
    std::int16_t index = 0;
};

// A procedure body with its iterator.
//
// Past its last op the list answers END_BODY (code 0, operand 0) and stays
// at its end, so a body that lacks its final END_BODY still ends instead of
// running off its blocks. Blocks without ops are passed over.
class qExOpList {
public:
    // Limits of the readers. Label and expression numbers are i16 operands,
    // so no op can reach more than 32768 of either; block numbers of labels
    // are i16 as well, which bounds a body (and each expression) to 32768
    // blocks. A count above its limit is refused before anything is
    // allocated for it, and a chain stops at the first block too many.
    static constexpr std::int32_t maxLabels = 32768;
    static constexpr std::int32_t maxExpressions = 32768;
    static constexpr std::int32_t maxBlocks = 32768;

    qExOpList() = default;
    ~qExOpList();
    qExOpList(const qExOpList&) = delete;
    qExOpList& operator=(const qExOpList&) = delete;

    // Reads a body in the file form above and leaves the iterator rewound.
    // Whatever the list held before is released first. On any failure (wrong
    // marker, a count outside its limits, a label that names no block or
    // lies past its block's count, a short read, no memory) the list is
    // left empty, nothing is leaked, false is returned and the stream's
    // error is set, so the caller's single test of the flag sees it.
    bool read(qFileStream& in);

    // Makes this list a view of another one's blocks, labels and expressions
    // with its own iterator, rewound; a recursion copy of a procedure runs
    // on such a view. The view never frees what it shares, and the list it
    // shares must outlive it. Whatever this list held before is released.
    void shareFrom(const qExOpList& owner);
    bool isShared() const { return !owns_; }

    // Releases everything the list owns (a view only forgets) and leaves an
    // empty list.
    void clear();

    // --- the iterator ---------------------------------------------------
    qExOp fetch() {
        if (next_ < end_) return *next_++;
        return fetchAcrossBlocks();
    }
    // The op the next fetch would return; the iterator does not move.
    qExOp peekOp() const;
    // The next op when it lies in the current block (else null), and the
    // step over it.
    const qExOp* nextInBlock() const { return next_ < end_ ? next_ : nullptr; }
    // The op after n (an op that nextInBlock answered, or one after it) when
    // it lies in the current block, else null.
    const qExOp* afterInBlock(const qExOp* n) const { return n + 1 < end_ ? n + 1 : nullptr; }
    void skipInBlock() { ++next_; }
    // The shape of the op the last fetch answered: only right after a fetch
    // that answered an op of the body.
    std::uint8_t fetchedShape() const { return current_->shapes_[next_ - 1 - current_->ops_]; }
    // The step of the internal code at which a run starts from the op the
    // last fetch answered, or -1; only right after such a fetch.
    std::int32_t fetchedEntry() const {
        const std::int32_t* entries = current_->entries_;
        return entries ? entries[next_ - 1 - current_->ops_] : -1;
    }
    // The same for op p of the current block, not yet fetched.
    std::int32_t entryOf(const qExOp* p) const {
        const std::int32_t* entries = current_->entries_;
        return entries ? entries[p - current_->ops_] : -1;
    }
    // What the CALL at p (an op of the current block) found last, or null.
    qCallSite* callSite(const qExOp* p) const {
        qCallSite* sites = current_->calls_;
        return sites ? sites + (p - current_->ops_) : nullptr;
    }
    // The same for the op the last fetch answered; only right after such a
    // fetch.
    qCallSite* fetchedCallSite() const { return callSite(next_ - 1); }
    // Whether the current block's body has a CALL that keeps what it found.
    bool hasCallSites() const { return current_->calls_ != nullptr; }
    // The body's internal code (shared by views), or null.
    qFastCode* fastCode() const { return fastCode_; }
    // The iterator stands before op p of `block`, as a run of the internal
    // code leaves it.
    void standBefore(qExOpArray* block, const qExOp* p) {
        current_ = block;
        next_ = p;
        end_ = block->ops_ + block->count_;
    }
    // The iterator's block as a straight run reads it: the next op, the end
    // of the block's ops, and the shape of an op p of the block at
    // shapes[p - ops]. A run that goes on within the block hands its next op
    // back by setNext().
    struct Straight {
        const qExOp* next;
        const qExOp* end;
        const qExOp* ops;
        const std::uint8_t* shapes;
    };
    Straight straight() const { return {next_, end_, current_->ops_, current_->shapes_}; }
    void setNext(const qExOp* p) { next_ = p; }
    // Continues at label k; false (and the iterator unmoved) when the list
    // has no label k.
    [[gnu::always_inline]] bool jump(int label) {
        if (label < 0 || label >= labelCount_) return false;
        standAt(labels_[label].block, labels_[label].index);
        return true;
    }
    void rewind() { standAt(first_, 0); }
    // True when no op is left to fetch.
    bool exhausted() const;

    // Runs expression k on this list's iterator: first and current become
    // the expression's first block, index 0. The caller keeps position()
    // beforehand and restores it afterwards. False (nothing changed) when
    // there is no expression k.
    bool enterExpression(int k);
    qExOpPosition position() const {
        return {first_, current_, static_cast<std::int16_t>(current_ ? next_ - current_->ops_ : 0)};
    }
    void setPosition(const qExOpPosition& p) {
        first_ = p.first;
        standAt(p.current, p.index);
    }

    // --- contents, for the tools that write and list op lists -----------
    // The body's first block, wherever the iterator has been redirected.
    qExOpArray* body() const { return body_; }
    std::int32_t labelCount() const { return labelCount_; }
    const qExLabel& label(int i) const { return labels_[i]; }
    std::int32_t expressionCount() const { return expressionCount_; }
    const qExExp& expression(int i) const { return expressions_[i]; }
    // Blocks in the body chain (walks it).
    std::int32_t blockCount() const;

private:
    bool readContent(qFileStream& in);
    void formShapes();
    qExOp fetchAcrossBlocks();
    void release();
    // The iterator stands before op `index` of the block (null: nowhere).
    void standAt(qExOpArray* block, int index) {
        current_ = block;
        next_ = block ? block->ops_ + index : nullptr;
        end_ = block ? block->ops_ + block->count_ : nullptr;
    }

    // The end-of-body answer of a finished iterator.
    static constexpr qExOp endOfBody{0, 0};

    // The body chain is owned through body_; first_ is the iterator's start,
    // which an expression run redirects for a while.
    qExOpArray* body_ = nullptr;
    qExOpArray* first_ = nullptr;
    // The iterator: the block it stands in and, within it, the next op and
    // the end of the block's ops (both null when it stands nowhere).
    qExOpArray* current_ = nullptr;
    const qExOp* next_ = nullptr;
    const qExOp* end_ = nullptr;
    qExLabel* labels_ = nullptr;
    qExExp* expressions_ = nullptr;
    qFastCode* fastCode_ = nullptr;
    std::int32_t labelCount_ = 0;
    std::int32_t expressionCount_ = 0;
    bool owns_ = true;
};
