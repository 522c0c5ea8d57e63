/*
 * Reads compiled procedure bodies from a stream into chains of fixed-size op blocks and walks them
 * op by op. A read builds the body chain, then the expressions, then the labels, which point into
 * the finished chain; it then marks the op sequences that can run as one step, builds the internal
 * code and rewinds the iterator. A list either owns all of this or is a view on another list's,
 * with only the iterator its own. Fetching crosses block ends unseen and keeps answering the end
 * op once the chain is used up.
 */
#include "oplist.h"

#include <new>

#include "core/runtime/heap.h"
#include "core/streams/stream.h"
#include "interp/module/fastcode.h"
#include "optable.h"

namespace {

constexpr std::uint8_t bodyMarker = 13;
constexpr std::uint8_t blockMarker = 0xFF;
constexpr std::uint8_t chainEnd = 0;

// The link is taken before the delete because it lies inside the block being freed. A null chain
// is a no-op, so failure paths may pass whatever they hold.
void deleteChain(qExOpArray* block) {
    while (block) {
        qExOpArray* next = block->next();
        delete block;
        block = next;
    }
}

// Reads marker-introduced blocks of type Block up to the chain's end marker.
// On success `head` holds the chain (null when it has no block); on failure
// nothing is kept.
template <class Block>
bool readChain(qFileStream& in, qExOpArray*& head) {
    head = nullptr;
    qExOpArray* last = nullptr;
    std::int32_t blocks = 0;
    for (;;) {
        std::uint8_t marker = 0;
        in.readByte(marker);
        if (in.error()) break;
        if (marker == chainEnd) return true;
        // The limit is tested only when another block is announced: after 32768 blocks an end
        // marker still succeeds, while one more block marker fails.
        if (marker != blockMarker || blocks == qExOpList::maxBlocks) break;
        qExOpArray* block = new Block;
        // The class's operator new is noexcept, so a refused allocation gives null here and the
        // constructor does not run.
        if (!block) break;
        // The block is linked before it is read, so that a failed read finds it in the chain and
        // deleteChain() frees it with the rest.
        if (last)
            last->setNext(block);
        else
            head = block;
        last = block;
        ++blocks;
        if (!block->read(in)) break;
    }
    deleteChain(head);
    head = nullptr;
    return false;
}

}  // namespace

// --- blocks ------------------------------------------------------------------

void* qExOpArray::operator new(std::size_t bytes) noexcept { return heap::alloc(bytes); }

void qExOpArray::operator delete(void* p) noexcept { heap::free(p); }

bool qExOpArray::read(qFileStream& in) {
    std::int16_t count = -1;
    in.readRaw(count);
    // The capacity is 1024 for a body block and 32 for an expression block, so this check keeps
    // the loop below inside the block's storage.
    if (in.error() || count < 0 || count > capacity_) return false;
    for (std::int16_t i = 0; i < count; ++i) {
        in.readRaw(ops_[i].code).readRaw(ops_[i].operand);
        if (in.error()) return false;
    }
    // Set only after every op has arrived: a block whose read fails keeps its count of 0.
    count_ = count;
    return true;
}

// --- expressions ---------------------------------------------------------------

qExExp::~qExExp() { clear(); }

void qExExp::clear() {
    deleteChain(head_);
    head_ = nullptr;
}

bool qExExp::read(qFileStream& in) {
    clear();
    return readChain<qExOpArrayShort>(in, head_);
}

// --- the op list -----------------------------------------------------------------

qExOpList::~qExOpList() { release(); }

// Also serves as the undo of a half-finished read, so the counts and pointers must at every moment
// describe exactly what has been built. A view skips the freeing and just drops its pointers.
void qExOpList::release() {
    if (owns_) {
        deleteChain(body_);
        if (expressions_) {
            // The expressions were constructed by placement new in raw heap memory, so their
            // destructors are called by hand before the array is freed.
            for (std::int32_t i = 0; i < expressionCount_; ++i) expressions_[i].~qExExp();
            heap::free(expressions_);
        }
        heap::free(labels_);
        delete fastCode_;
    }
    fastCode_ = nullptr;
    body_ = first_ = nullptr;
    standAt(nullptr, 0);
    labels_ = nullptr;
    expressions_ = nullptr;
    labelCount_ = expressionCount_ = 0;
    // An emptied view becomes an owner again; otherwise a body read into it later would not be
    // freed.
    owns_ = true;
}

void qExOpList::clear() { release(); }

void qExOpList::shareFrom(const qExOpList& owner) {
    // Sharing from itself must not reach release(), which would free the very blocks to be shared.
    if (&owner == this) {
        rewind();
        return;
    }
    release();
    // The start is taken from the owner's body_, not its first_, which may point at an expression
    // while one is running there.
    body_ = first_ = owner.body_;
    labels_ = owner.labels_;
    expressions_ = owner.expressions_;
    labelCount_ = owner.labelCount_;
    expressionCount_ = owner.expressionCount_;
    fastCode_ = owner.fastCode_;
    owns_ = false;
    rewind();
}

bool qExOpList::read(qFileStream& in) {
    if (readContent(in)) return true;
    // Failures such as a wrong marker or a bad count do not come from the stream, so its error
    // flag is raised here for callers that test only that.
    in.setError();
    return false;
}

bool qExOpList::readContent(qFileStream& in) {
    release();

    std::uint8_t marker = 0;
    in.readByte(marker);
    if (in.error() || marker != bodyMarker) return false;

    // A plain return is enough here: release() has already emptied the list and readChain() leaves
    // body_ null when it fails.
    if (!readChain<qExOpArrayLong>(in, body_)) return false;
    first_ = body_;

    // From here the members hold what has been built, so release() undoes a
    // failure at any step.
    auto fail = [this] {
        release();
        return false;
    };

    std::int32_t expressions = -1;
    in.readRaw(expressions);
    if (in.error() || expressions < 0 || expressions > maxExpressions) return fail();
    if (expressions > 0) {
        expressions_ = heap::allocArray<qExExp>(static_cast<std::size_t>(expressions));
        if (!expressions_) return fail();
        // All expressions are constructed before the first is read, and the count is set in
        // between. If the third of five fails to read, release() can then destroy all five, the
        // untouched ones being empty.
        for (std::int32_t i = 0; i < expressions; ++i) new (&expressions_[i]) qExExp;
        expressionCount_ = expressions;
        for (std::int32_t i = 0; i < expressions; ++i)
            if (!expressions_[i].read(in)) return fail();
    }

    std::int32_t labels = -1;
    in.readRaw(labels);
    if (in.error() || labels < 0 || labels > maxLabels) return fail();
    if (labels > 0) {
        labels_ = heap::allocArray<qExLabel>(static_cast<std::size_t>(labels));
        if (!labels_) return fail();
        labelCount_ = labels;
        for (std::int32_t i = 0; i < labels; ++i) {
            std::int16_t blockNumber = -1;
            std::int16_t index = -1;
            in.readRaw(blockNumber).readRaw(index);
            // Negative numbers are refused here because the walk below would take a negative block
            // number as block 0.
            if (in.error() || blockNumber < 0 || index < 0) return fail();
            qExOpArray* block = body_;
            for (std::int16_t b = 0; block && b < blockNumber; ++b) block = block->next();
            // A label must name a block that was read and a position that
            // the fetch can continue from.
            if (!block || index > block->count_) return fail();
            labels_[i] = qExLabel{block, index};
        }
    }

    // Needs the chain and the labels complete, since a label into the middle of a sequence rules
    // that sequence out.
    formShapes();
    fastCode_ = qFastCode::build(*this);
    rewind();
    if (in.error()) return fail();
    return true;
}

namespace {

constexpr bool isPush(std::int16_t code) {
    return code == static_cast<std::int16_t>(qOp::PUSH_VAR) || code == static_cast<std::int16_t>(qOp::PUSH_GLOBAL);
}

// The position of code among `first` and the `count` codes after it, or -1.
int rankFrom(std::int16_t code, qOp first, int count) {
    // Gives the op's offset in its group, 0 for the first code, which the shape numbers are then
    // computed from.
    const int k = code - static_cast<int>(first);
    return k >= 0 && k < count ? k : -1;
}

// The ops of the codes the shapes name stand in code order.
static_assert(static_cast<int>(qOp::CMP_NE) - static_cast<int>(qOp::CMP_GT) == 5);
static_assert(static_cast<int>(qOp::DIV) - static_cast<int>(qOp::ADD) == 3);
static_assert(static_cast<int>(qOp::DIV_STORE) - static_cast<int>(qOp::ADD_STORE) == 3);
static_assert(static_cast<int>(qOp::JUMP_IF_TRUE) - static_cast<int>(qOp::JUMP_IF_FALSE) == 1);

// The shape that op i of `ops` (n ops, `target` the ops a label names)
// heads; the ops after it lie in the block and no label names them.
std::uint8_t shapeAt(const qExOp* ops, int n, const std::uint8_t* target, int i) {
    // Tells whether the op k places on may be covered: it must lie in this block and not be a jump
    // target, as a jump would otherwise land inside a step. Op i itself may be a target.
    auto free = [&](int k) { return i + k < n && !target[i + k]; };
    const std::int16_t code = ops[i].code;
    if (code == static_cast<std::int16_t>(qOp::JUMP)) return opShape::jump;
    if (isPush(code) && free(1)) {
        const int head = code == static_cast<std::int16_t>(qOp::PUSH_GLOBAL) ? 1 : 0;
        const std::int16_t c1 = ops[i + 1].code;
        if (int s = rankFrom(c1, qOp::ADD_STORE, 4); s >= 0)
            return static_cast<std::uint8_t>(opShape::pushStore + head * 4 + s);
        if (isPush(c1) && free(2) && free(3)) {
            const int second = c1 == static_cast<std::int16_t>(qOp::PUSH_GLOBAL) ? 1 : 0;
            const std::int16_t c2 = ops[i + 2].code;
            const std::int16_t c3 = ops[i + 3].code;
            const int cmp = rankFrom(c2, qOp::CMP_GT, 6);
            const int jump = rankFrom(c3, qOp::JUMP_IF_FALSE, 2);
            // For example PUSH_GLOBAL, PUSH_VAR, CMP_GE, JUMP_IF_TRUE gives 1 + 24 + 0 + 2 * 2 + 1
            // = 30. The largest value is 1 + 24 + 12 + 10 + 1 = 48, just below arithmeticAssign.
            if (cmp >= 0 && jump >= 0)
                return static_cast<std::uint8_t>(opShape::compareJump + head * 24 + second * 12 + cmp * 2 + jump);
            const int arith = rankFrom(c2, qOp::ADD, 4);
            if (arith >= 0 && c3 == static_cast<std::int16_t>(qOp::ASSIGN))
                return static_cast<std::uint8_t>(opShape::arithmeticAssign + head * 8 + second * 4 + arith);
        }
    }
    // The span functions look at op codes alone, so the loop afterwards still has to reject a
    // sequence that a label enters.
    if (const int span = expressionSpan(ops, n, i); span > 0) {
        for (int k = 1; k < span; ++k)
            if (!free(k)) return opShape::none;
        return opShape::expression;
    }
    if (const int span = callSpan(ops, n, i); span > 0) {
        for (int k = 1; k < span; ++k)
            if (!free(k)) return opShape::none;
        return opShape::call;
    }
    // One subscript: push, PUSH_INDEX_FRAME 1, then the element's op.
    const auto is = [&](int k, qOp op) { return free(k) && ops[i + k].code == static_cast<std::int16_t>(op); };
    const auto oneSubscript = [&](int k) { return is(k, qOp::PUSH_INDEX_FRAME) && ops[i + k].operand == 1; };
    if (isPush(code) && oneSubscript(1) && free(2) && isPush(ops[i + 2].code) && is(3, qOp::ASSIGN_SUBARRAY))
        return opShape::elementAssign;
    if (isPush(code) && free(1) && isPush(ops[i + 1].code) && oneSubscript(2) && is(3, qOp::PUSH_INDEXED) &&
        free(4) && rankFrom(ops[i + 4].code, qOp::ADD, 4) >= 0 && is(5, qOp::ASSIGN))
        return opShape::elementArithmetic;
    return opShape::none;
}

}  // namespace

// Simulates only the stack depth, stopping at the first op that is neither an accepted push nor
// arithmetic. An op that causes a refusal is not counted in the length.
qExpressionScan scanExpression(const qExOp* ops, int n, int i, int params) {
    qExpressionScan s;
    for (int k = i; k < n && s.length < opShape::expressionOps; ++k, ++s.length) {
        const qExOp& op = ops[k];
        const bool parameter = params < 0 || (op.operand >= 1 && op.operand <= params);
        if (op.code == static_cast<std::int16_t>(qOp::PUSH_GLOBAL) ||
            (op.code == static_cast<std::int16_t>(qOp::PUSH_VAR) && parameter)) {
            s.refused = ++s.depth > opShape::expressionDepth;
        } else if (rankFrom(op.code, qOp::ADD, 4) >= 0) {
            // An arithmetic op takes two values and leaves one, hence the need for two and the net
            // loss of one.
            s.refused = s.depth < 2;
            --s.depth;
            ++s.arithmetic;
        } else {
            break;
        }
        if (s.refused) break;
    }
    return s;
}

int expressionSpan(const qExOp* ops, int n, int i) {
    const qExpressionScan s = scanExpression(ops, n, i);
    const int end = i + s.length;
    // A scan that filled all 32 places is turned down because ASSIGN would make the statement 33
    // ops long; at most 31 ops may precede it.
    if (s.refused || s.length == opShape::expressionOps || end >= n) return 0;
    // Two pushes and one op are the arithmetic-and-assign shape.
    const bool assigned = ops[end].code == static_cast<std::int16_t>(qOp::ASSIGN) && s.depth == 1 && s.arithmetic >= 2;
    // Pushes a and b, ADD, push c, MUL, ASSIGN scan to length 5, depth 1 and two arithmetic ops,
    // so the span is 6.
    return assigned ? s.length + 1 : 0;
}

int callSpan(const qExOp* ops, int n, int i) {
    int k = 0;
    while (i + k < n && k < opShape::callArguments && isPush(ops[i + k].code)) ++k;
    // Two pushes, CALL and ASSIGN give k = 2 and a span of 4. With more than eight pushes the op
    // at k is still a push, so the answer is 0.
    const bool call = k > 0 && i + k + 1 < n && ops[i + k].code == static_cast<std::int16_t>(qOp::CALL) &&
                      ops[i + k + 1].code == static_cast<std::int16_t>(qOp::ASSIGN);
    return call ? k + 2 : 0;
}

// Expects the shape without the leads bit: with it set, no case matches and the default answers 2.
int shapeSpan(std::uint8_t shape, const qExOp* ops, int n, int i) {
    switch (shape) {
        case opShape::expression: return expressionSpan(ops, n, i);
        case opShape::call: return callSpan(ops, n, i);
        case opShape::boundary:
        case opShape::jump: return 1;
        case opShape::elementAssign: return 4;
        case opShape::elementArithmetic: return 6;
        // Shapes from pushStore up that reach this point cover two ops, the compare-jump and
        // arithmetic-assign shapes below it four. The value 0 also yields 4, so callers must test
        // for none themselves.
        default: return shape >= opShape::pushStore ? 2 : 4;
    }
}

void qExOpList::formShapes() {
    // The shape bytes first mark the ops that labels name.
    constexpr std::uint8_t named = 0x80;
    for (std::int32_t i = 0; i < labelCount_; ++i) {
        const qExLabel& l = labels_[i];
        // A label at a block's count is skipped. It leads to the first op of a later block, which
        // no sequence can cover from before, as sequences stay within one block.
        if (l.block && l.index < l.block->count_) l.block->shapes_[l.index] = named;
    }
    std::uint8_t target[qExOpArrayLong::capacityOps];
    for (qExOpArray* b = body_; b; b = b->next_) {
        const int n = b->count_;
        // The marks are copied out for the whole block first, because the loop below overwrites
        // them with shapes and the mark has the same value as the leads bit.
        for (int i = 0; i < n; ++i) target[i] = b->shapes_[i] == named;
        // Back to front, so that each op sees the shapes of the ops after it.
        for (int i = n - 1; i >= 0; --i) {
            std::uint8_t s = shapeAt(b->ops_, n, target, i);
            const std::int16_t code = b->ops_[i].code;
            int covered = shapeSpan(s, b->ops_, n, i);
            // If a label names the next op, the line op gets no boundary shape.
            if ((code == static_cast<std::int16_t>(qOp::STATEMENT_LINE) || code == static_cast<std::int16_t>(qOp::LINE)) &&
                i + 1 < n && !target[i + 1] && b->shapes_[i + 1] != opShape::none) {
                s = opShape::boundary;
                covered = 1;
            }
            // A boundary leads a run when the op after it does, or is a jump;
            // a push when the op after its sequence has a shape.
            if (s == opShape::boundary) {
                const std::uint8_t after = b->shapes_[i + 1];
                if ((after & opShape::leads) != 0 || after == opShape::jump) s |= opShape::leads;
            } else if (s != opShape::none && s != opShape::jump && i + covered < n &&
                       b->shapes_[i + covered] != opShape::none) {
                s |= opShape::leads;
            }
            // Traced on STATEMENT_LINE, PUSH_VAR, ADD_STORE, JUMP: the jump gets 74, ADD_STORE 0,
            // the push 65 plus leads (193) since the jump follows its two ops, and the line op 73
            // plus leads (201).
            b->shapes_[i] = s;
        }
    }
}

std::int32_t qExOpList::blockCount() const {
    std::int32_t n = 0;
    for (const qExOpArray* b = body_; b; b = b->next()) ++n;
    return n;
}

qExOp qExOpList::fetchAcrossBlocks() {
    if (!current_) return endOfBody;
    for (qExOpArray* b = current_->next_; b; b = b->next_) {
        if (b->count_ > 0) {
            // Stands at 1 because op 0 is handed out right here; the fetched... accessors look at
            // the op just before the iterator.
            standAt(b, 1);
            return b->ops_[0];
        }
    }
    // Stay at the end of the last block with ops, so a later fetch answers
    // the end again and exhausted() holds.
    return endOfBody;
}

// An answer of code 0 may be a real END_BODY or the end of the chain; exhausted() tells the two
// apart.
qExOp qExOpList::peekOp() const {
    if (!current_) return endOfBody;
    if (next_ < end_) return *next_;
    for (const qExOpArray* b = current_->next_; b; b = b->next_)
        if (b->count_ > 0) return b->ops_[0];
    return endOfBody;
}

bool qExOpList::exhausted() const {
    if (!current_) return true;
    if (next_ < end_) return false;
    for (const qExOpArray* b = current_->next_; b; b = b->next_)
        if (b->count_ > 0) return false;
    return true;
}

bool qExOpList::enterExpression(int k) {
    if (k < 0 || k >= expressionCount_) return false;
    // An expression without blocks has a null head. That still counts as success, and the next
    // fetch answers the end op at once.
    first_ = expressions_[k].head();
    standAt(first_, 0);
    return true;
}
