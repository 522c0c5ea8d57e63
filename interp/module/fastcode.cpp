// Builds and links a body's internal code (interp/module/fastcode.h) from the
// shapes its op list formed when it was read: each block is walked from its
// first op, a step made for each op that heads a shape and the walk moved
// past its span, a leaving step put wherever a span is followed by an op
// without one. Labels are then mapped to the steps that start at their ops.
#include "fastcode.h"

#include <new>

#include "core/runtime/heap.h"
#include "interp/module/module.h"
#include "interp/module/oplist.h"
#include "interp/module/optable.h"

namespace {

// The ops a shape covers, the shape heading op i of block b.
int spanOf(std::uint8_t shape, const qExOpArray* b, int i) { return shapeSpan(shape, b->at(0), b->count(), i); }

// Which operands of a shape are globals: bit 0 the head push, bit 1 the
// second.
unsigned globalsOf(std::uint8_t shape) {
    if (shape >= opShape::elementAssign) return 0;
    if (shape >= opShape::compareJump && shape < opShape::arithmeticAssign) {
        const int k = shape - opShape::compareJump;
        return (k >= 24 ? 1u : 0u) | ((k % 24) >= 12 ? 2u : 0u);
    }
    if (shape >= opShape::arithmeticAssign && shape < opShape::pushStore) {
        const int k = shape - opShape::arithmeticAssign;
        return (k >= 8 ? 1u : 0u) | ((k % 8) >= 4 ? 2u : 0u);
    }
    if (shape >= opShape::pushStore && shape < opShape::boundary) return shape - opShape::pushStore >= 4 ? 1u : 0u;
    return 0;
}

// The items of the expression statement whose span `step` holds, from its
// ops at o; false when a variable number is below 0 (the general path
// reports it). Counts the values the ops stack and the pooled reals they
// hold at once: an op whose left operand is a table record takes one for
// its result before the right operand, when a temporary, goes back.
template <class Use>
bool makeExpression(qFastStep& step, const qExOp* o, qFastItem* items, Use& useVar) {
    const int n = step.count - 1;
    bool temporary[opShape::expressionDepth] = {};
    int depth = 0, deepest = 0, held = 0, most = 0;
    for (int k = 0; k < n; ++k) {
        const std::int16_t code = o[k].code;
        qFastItem& item = items[k];
        item.operand = o[k].operand;
        if (code == static_cast<std::int16_t>(qOp::PUSH_VAR) || code == static_cast<std::int16_t>(qOp::PUSH_GLOBAL)) {
            const bool global = code == static_cast<std::int16_t>(qOp::PUSH_GLOBAL);
            item.code = global ? qFastItem::pushGlobal : qFastItem::pushVar;
            if (!global) {
                if (item.operand < 0) return false;
                useVar(item.operand);
            }
            temporary[depth++] = false;
            if (depth > deepest) deepest = depth;
        } else {
            item.code = static_cast<std::uint8_t>(qFastItem::add + (code - static_cast<std::int16_t>(qOp::ADD)));
            if (!temporary[depth - 2] && ++held > most) most = held;
            if (temporary[depth - 1]) --held;
            --depth;
            temporary[depth - 1] = true;
        }
    }
    step.operand[2] = o[n].operand;
    if (step.operand[2] < 0) return false;
    useVar(step.operand[2]);
    step.depth = static_cast<std::uint8_t>(deepest);
    step.temporaries = static_cast<std::uint8_t>(most);
    step.form = expressionFormOf(items, n);
    return true;
}

// The items of the call statement whose span `step` holds (its pushes) and
// the variable the ASSIGN after the CALL writes; false when a variable
// number is below 0 (the general path reports it).
template <class Use>
bool makeCall(qFastStep& step, const qExOp* o, qFastItem* items, Use& useVar) {
    const int k = step.count - 2;
    for (int j = 0; j < k; ++j) {
        const bool global = o[j].code == static_cast<std::int16_t>(qOp::PUSH_GLOBAL);
        items[j].code = global ? qFastItem::pushGlobal : qFastItem::pushVar;
        items[j].operand = o[j].operand;
        if (global) continue;
        if (o[j].operand < 0) return false;
        useVar(o[j].operand);
    }
    step.operand[2] = o[k + 1].operand;
    if (step.operand[2] < 0) return false;
    useVar(step.operand[2]);
    return true;
}

// Which pushes of a step are globals (bit 0 the first, bit 1 the second):
// an element's step keeps them in its form.
unsigned globalsOf(const qFastStep& step) {
    if (step.kind >= opShape::elementAssign) return step.form & 3u;
    return globalsOf(step.kind);
}

// The operands of an element's step from its ops at o: the two pushes,
// then the vector and the variable assigned (as qFastStep tells), which
// pushes are globals and the arithmetic op in its form; false when a
// variable number is below 0 (the general path reports it).
template <class Use>
bool makeElement(qFastStep& step, const qExOp* o, Use& useVar) {
    const bool assign = step.kind == opShape::elementAssign;
    const qExOp* pushes[2] = {o, assign ? o + 2 : o + 1};
    unsigned form = 0;
    for (int j = 0; j < 2; ++j) {
        step.operand[j] = pushes[j]->operand;
        if (pushes[j]->code == static_cast<std::int16_t>(qOp::PUSH_GLOBAL)) {
            form |= 1u << j;
        } else {
            if (step.operand[j] < 0) return false;
            useVar(step.operand[j]);
        }
    }
    if (assign) {
        step.operand[2] = o[3].operand;
    } else {
        step.operand[2] = o[5].operand;
        step.vector = o[3].operand;
        form |= static_cast<unsigned>(o[4].code - static_cast<std::int16_t>(qOp::ADD)) << 2;
        if (step.vector < 0) return false;
        useVar(step.vector);
    }
    if (step.operand[2] < 0) return false;
    useVar(step.operand[2]);
    step.form = static_cast<std::uint8_t>(form);
    return true;
}

}  // namespace

std::int32_t qFastCode::itemCount(const qFastStep& step) {
    if (step.kind == opShape::expression) return step.count - 1;
    if (step.kind == opShape::call) return step.count - 2;
    return 0;
}

std::uint8_t expressionFormOf(const qFastItem* items, int n) {
    const auto push = [&](int k) { return items[k].code <= qFastItem::pushGlobal; };
    const auto op = [&](int k) { return items[k].code - qFastItem::add; };
    if (n == 3 && push(0) && push(1) && !push(2)) return static_cast<std::uint8_t>(expressionForm::pair + op(2));
    if (n != 5 || !push(0) || !push(1) || push(4)) return expressionForm::general;
    if (push(2) && !push(3)) return static_cast<std::uint8_t>(expressionForm::nested + 4 * op(3) + op(4));
    if (!push(2) && push(3)) return static_cast<std::uint8_t>(expressionForm::chained + 4 * op(2) + op(4));
    return expressionForm::general;
}

bool formLeafExpression(const qExOp* ops, int count, int params, qLeafExpression& e) {
    static_assert(sizeof e.items / sizeof e.items[0] == opShape::expressionOps, "room for the longest expression");
    const auto is = [](const qExOp& op, qOp code) { return op.code == static_cast<std::int16_t>(code); };
    if (params < 1 || count < 6 || !is(ops[0], qOp::BIND_ARGS) || ops[0].operand != params ||
        !is(ops[1], qOp::STATEMENT_LINE))
        return false;
    // Pushes of parameters and globals and arithmetic, leaving one value
    // at RETURN_VALUE, with at least one arithmetic op.
    const qExpressionScan s = scanExpression(ops, count, 2, params);
    const int n = s.length;
    if (s.refused || 2 + n >= count || !is(ops[2 + n], qOp::RETURN_VALUE) || s.depth != 1 || s.arithmetic == 0)
        return false;
    qFastStep step;
    step.count = static_cast<std::uint8_t>(n + 1);
    const auto any = [](int) {};
    if (!makeExpression(step, ops + 2, e.items, any)) return false;
    e.line = ops[1].operand;
    e.count = static_cast<std::uint8_t>(n);
    e.depth = step.depth;
    e.temporaries = step.temporaries;
    e.form = step.form;
    e.returnOperand = ops[2 + n].operand;
    return true;
}

bool formLightBody(const qExOpList& list, int params, int self, const qExOp& jump, qLightBody& b) {
    using Group = qLightBody::Group;
    const auto is = [](const qExOp& op, qOp code) { return op.code == static_cast<std::int16_t>(code); };
    const auto isPush = [&](const qExOp& op) {
        if (is(op, qOp::PUSH_GLOBAL)) return op.operand >= 0;
        return is(op, qOp::PUSH_VAR) && op.operand >= 1 && op.operand <= params;
    };
    const auto arithmetic = [&](const qExOp& op) {
        return op.code >= static_cast<std::int16_t>(qOp::ADD) && op.code <= static_cast<std::int16_t>(qOp::DIV);
    };
    if (jump.operand < 0 || jump.operand >= list.labelCount()) return false;
    const qExLabel& l = list.label(jump.operand);
    qExOpArray* block = l.block;
    if (!block || l.index < 0 || l.index >= block->count()) return false;
    const qExOp* o = block->at(l.index);
    // No straight run starts at the boundary: the fast paths take it alone.
    if (!is(o[0], qOp::STATEMENT_LINE) || block->entry(l.index) >= 0) return false;
    const qExOp* end = block->at(0) + block->count();
    const auto setPush = [&](Group& g, int j, const qExOp& op) {
        g.global[j] = is(op, qOp::PUSH_GLOBAL) ? 1 : 0;
        g.operand[j] = op.operand;
    };
    // The fast paths' tests of room: two pushes and an op need two places
    // above the results, a push and an op one, a leaf test's pair two.
    int results = 0, deepest = 0, pooled = 0, room = 2, calls = 0, ops = 0;
    int n = 0;
    const qExOp* p = o + 1;
    while (p < end && !is(*p, qOp::RETURN_VALUE)) {
        if (n == qLightBody::mostGroups) return false;
        Group& g = b.group[n++];
        g.first = p;
        g.opsBefore = static_cast<std::uint8_t>(ops);
        if (isPush(*p) && p + 2 < end && isPush(p[1]) && arithmetic(p[2])) {
            // A result taken from the pool beside the results there.
            g.kind = Group::pushes;
            setPush(g, 0, p[0]);
            setPush(g, 1, p[1]);
            g.op = static_cast<std::uint8_t>(p[2].code - static_cast<std::int16_t>(qOp::ADD));
            if (results + 2 > room) room = results + 2;
            ++results;
            if (results > pooled) pooled = results;
            p += 3;
        } else if (isPush(*p) && p + 1 < end && arithmetic(p[1]) && results >= 1) {
            g.kind = Group::push;
            setPush(g, 1, p[0]);
            g.op = static_cast<std::uint8_t>(p[1].code - static_cast<std::int16_t>(qOp::ADD));
            if (results + 1 > room) room = results + 1;
            p += 2;
        } else if (arithmetic(*p) && results >= 2) {
            g.kind = Group::results;
            g.op = static_cast<std::uint8_t>(p->code - static_cast<std::int16_t>(qOp::ADD));
            --results;
            p += 1;
        } else if (is(*p, qOp::CALL) && p->operand == self && results >= params) {
            // The callee's return takes the result from this frame's pool
            // while the arguments are still bound.
            g.kind = Group::call;
            if (results + 1 > pooled) pooled = results + 1;
            results -= params - 1;
            ++calls;
            p += 1;
        } else {
            return false;
        }
        ops += static_cast<int>(p - g.first);
        if (results > deepest) deepest = results;
        if (deepest > opShape::expressionDepth) return false;
    }
    if (p >= end || results != 1 || calls == 0) return false;
    b.line = o[0].operand;
    b.label = jump.operand;
    b.block = block;
    b.groups = static_cast<std::uint8_t>(n);
    b.ops = static_cast<std::uint8_t>(ops);
    b.depth = static_cast<std::uint8_t>(deepest);
    b.pooled = static_cast<std::uint8_t>(pooled);
    b.room = static_cast<std::uint8_t>(room);
    return true;
}

qFastCode::~qFastCode() {
    heap::free(steps_);
    heap::free(items_);
    heap::free(entries_);
    heap::free(calls_);
}

qFastCode* qFastCode::build(qExOpList& list) {
    // Room: at most a step and a leaving step per op.
    std::int64_t ops = 0;
    bool anyBoundary = false;
    bool anyCall = false;
    for (const qExOpArray* b = list.body(); b; b = b->next()) {
        ops += b->count();
        for (int i = 0; i < b->count(); ++i) {
            anyBoundary = anyBoundary || (b->shape(i) & opShape::mask) == opShape::boundary;
            anyCall = anyCall || b->ops_[i].code == static_cast<int>(qOp::CALL);
        }
    }
    // Without a run to enter, calls alone do not make the code.
    if (!anyBoundary) return nullptr;
    auto* code = new (std::nothrow) qFastCode;
    if (!code) return nullptr;
    code->steps_ = heap::allocArray<qFastStep>(static_cast<std::size_t>(2 * ops), false);
    code->entries_ = heap::allocArray<std::int32_t>(static_cast<std::size_t>(ops), false);
    code->items_ = heap::allocArray<qFastItem>(static_cast<std::size_t>(ops), false);
    if (!code->steps_ || !code->entries_ || !code->items_) {
        delete code;
        return nullptr;
    }
    // First every op's step (or -1), so that labels find theirs.
    std::int32_t* at = code->entries_;
    std::int32_t n = 0;
    std::int32_t itemCount = 0;
    std::int32_t varLimit = 0;
    auto useVar = [&varLimit](std::int16_t k) {
        if (k + 1 > varLimit) varLimit = k + 1;
    };
    for (qExOpArray* b = list.body(); b; b = b->next()) {
        const int count = b->count();
        std::int32_t* entries = at;
        for (int i = 0; i < count; ++i) entries[i] = -1;
        int i = 0;
        while (i < count) {
            const std::uint8_t shape = b->shape(i) & opShape::mask;
            if (shape == opShape::none) {
                ++i;
                continue;
            }
            // A run of steps from op i to the first op without one.
            while (i < count) {
                const std::uint8_t s = b->shape(i) & opShape::mask;
                if (s == opShape::none) break;
                const qExOp* o = b->at(i);
                qFastStep step;
                step.kind = s;
                step.count = static_cast<std::uint8_t>(spanOf(s, b, i));
                step.first = o;
                step.block = b;
                const unsigned globals = globalsOf(s);
                bool usable = true;
                if (s == opShape::expression) {
                    usable = makeExpression(step, o, code->items_ + itemCount, useVar);
                    step.items = itemCount;
                } else if (s == opShape::call) {
                    usable = makeCall(step, o, code->items_ + itemCount, useVar);
                    step.items = itemCount;
                } else if (s >= opShape::elementAssign) {
                    usable = makeElement(step, o, useVar);
                } else if (s == opShape::boundary) {
                    step.operand[0] = o[0].operand;
                } else if (s == opShape::jump) {
                    step.label = o[0].operand;
                    usable = step.label >= 0 && step.label < list.labelCount();
                } else if (s >= opShape::pushStore) {
                    step.operand[0] = o[0].operand;
                    step.operand[2] = o[1].operand;
                } else {
                    step.operand[0] = o[0].operand;
                    step.operand[1] = o[1].operand;
                    if (s >= opShape::arithmeticAssign) {
                        step.operand[2] = o[3].operand;
                    } else {
                        step.label = o[3].operand;
                        usable = step.label >= 0 && step.label < list.labelCount();
                    }
                }
                // Variable numbers below 0 never name a record; the general
                // path reports them.
                const bool element = s >= opShape::elementAssign;
                const bool twoPushes = s < opShape::pushStore;
                if (!(globals & 1u) && step.operand[0] < 0 && s != opShape::boundary && s != opShape::jump && !element)
                    usable = false;
                if (twoPushes && !(globals & 2u) && step.operand[1] < 0) usable = false;
                if ((s >= opShape::arithmeticAssign && s < opShape::boundary) && step.operand[2] < 0) usable = false;
                if (!usable) break;
                itemCount += qFastCode::itemCount(step);
                if (s != opShape::boundary && s != opShape::jump && s != opShape::expression && s != opShape::call &&
                    !element) {
                    if (!(globals & 1u)) useVar(step.operand[0]);
                    if (twoPushes && !(globals & 2u)) useVar(step.operand[1]);
                    if (s >= opShape::arithmeticAssign) useVar(step.operand[2]);
                }
                entries[i] = n;
                code->steps_[n++] = step;
                i += step.count;
            }
            // Where the run ends: the op list goes on from here.
            qFastStep out;
            out.kind = leave;
            out.first = b->at(0) + i;
            out.block = b;
            code->steps_[n++] = out;
            // The op that stopped the run has no step (or one that could not
            // be made): go on after it.
            if (i < count) ++i;
        }
        b->entries_ = entries;
        at += count;
    }
    // A place beside each op for what a CALL there finds, when there is one.
    if (anyCall) code->calls_ = heap::allocArray<qCallSite>(static_cast<std::size_t>(ops), true);
    if (qCallSite* sites = code->calls_)
        for (qExOpArray* b = list.body(); b; b = b->next()) {
            b->calls_ = sites;
            sites += b->count();
        }
    for (std::int32_t k = 0; k < n; ++k)
        if (qFastStep& step = code->steps_[k]; step.kind == opShape::call)
            step.site = step.block->callSiteOf(step.first + step.count - 2);
    code->count_ = n;
    code->varLimit_ = varLimit;
    // Jump targets.
    for (std::int32_t k = 0; k < n; ++k) {
        qFastStep& step = code->steps_[k];
        if (step.kind == leave || step.kind == opShape::boundary) continue;
        if (step.kind >= opShape::arithmeticAssign && step.kind != opShape::jump) continue;
        const qExLabel& l = list.label(step.label);
        step.target = l.block && l.index < l.block->count() && l.block->entries_ ? l.block->entries_[l.index] : -1;
    }
    // Runs are entered at boundaries: those whose run does at least two
    // steps after them, or a jump (a single step costs less by the pairs).
    for (qExOpArray* b = list.body(); b; b = b->next()) {
        std::int32_t* entries = const_cast<std::int32_t*>(b->entries_);
        for (int i = 0; i < b->count(); ++i) {
            const std::int32_t k = entries[i];
            if (k < 0) continue;
            const qFastStep* s = code->steps_ + k;
            const bool leads = s[1].kind != leave && (s[1].kind == opShape::jump || s[2].kind != leave);
            if (s[0].kind != opShape::boundary || !leads) entries[i] = -1;
        }
    }
    return code;
}

void qFastCode::link(const qExModule* m, const void* const* handlers) {
    module_ = m;
    for (std::int32_t k = 0; k < count_; ++k) {
        qFastStep& step = steps_[k];
        step.handler = handlers[step.kind];
        if (const std::int32_t n = itemCount(step); n > 0) {
            for (int j = 0; j < n; ++j) {
                qFastItem& item = items_[step.items + j];
                if (item.code != qFastItem::pushGlobal) continue;
                const int g = item.operand;
                item.global = g >= 0 && g < m->globalCount ? m->globals[g] : nullptr;
                if (!item.global) step.handler = handlers[leave];
            }
            continue;
        }
        const unsigned globals = globalsOf(step);
        for (int j = 0; j < 2; ++j) {
            if (!(globals & (1u << j))) continue;
            const int g = step.operand[j];
            if (g >= 0 && g < m->globalCount && m->globals[g]) {
                step.global[j] = m->globals[g];
            } else {
                step.global[j] = nullptr;
                step.handler = handlers[leave];
            }
        }
    }
}
