#include "verifier.h"

#include <algorithm>
#include <cstdint>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "interp/module/function.h"
#include "module.h"
#include "optable.h"

namespace {

constexpr int maxIndexFrameEntries = 8;

// The variable tables that `vars` may stand for at an op, as bits; 0 at an
// op that no path reaches.
using Tables = std::uint8_t;
constexpr Tables frameTable = 1;
constexpr Tables mainTable = 2;

// What a CALL of a procedure number may leave selected when the op after
// it runs, as bits; none: no procedure, the call ends the run.
using CallEffect = std::uint8_t;
// A procedure with a body: its return selects the caller's own table.
constexpr CallEffect backOnFrame = 1;
// A library procedure: the call leaves `vars` as it was.
constexpr CallEffect keepsSelection = 2;
// The target is not known until the tree is linked (a reference).
constexpr CallEffect notKnownYet = 4;

bool is(int code, qOp op) { return code == static_cast<int>(op); }

bool evaluatesExpression(int code) {
    const qOpInfo* info = opInfo(code);
    return info && info->used && info->operand == qOperandKind::expression;
}

// Checks one procedure: its variable counts, every op's operand, and the
// paths through its body and expressions.
//
// The ops are laid out in one row of positions: the body first, then each
// expression. Control flows along the row, to label positions (which are
// always in the body) and into an expression from an op that evaluates it.
class Checker {
public:
    Checker(const qExModule& m, const qExFunction& p, int number, const std::vector<CallEffect>& calls,
            bool deferUnknownCalls, qString& problem)
        : m_(m), p_(p), number_(number), calls_(calls), deferUnknownCalls_(deferUnknownCalls), problem_(problem) {
        const qExFunction* main = m.mainBody();
        frameVars_ = p.varCount;
        mainVars_ = main ? main->varCount : 0;
    }

    bool run() {
        if (p_.argCount >= 0 && p_.varCount < p_.argCount + 1) return fail(-1, "fewer variables than arguments");
        if (!layOut()) return false;
        findPaths();
        selectTables();
        for (int pos = 0; pos < chains_[0].end; ++pos)
            if (!checkOp(pos, pos)) return false;
        if (chains_[0].runsOff) return fail(-1, "body does not end in END_BODY or RETURN");
        for (std::size_t e = 1; e < chains_.size(); ++e) {
            expression_ = static_cast<int>(e) - 1;
            for (int pos = chains_[e].start; pos < chains_[e].end; ++pos)
                if (!checkOp(pos, pos - chains_[e].start)) return false;
            if (chains_[e].runsOff) return fail(-1, "expression does not end in END_RUN");
        }
        return true;
    }

private:
    // The body (chain 0) or an expression (chain 1 + k): positions
    // [start, end).
    struct Chain {
        int start = 0;
        int end = 0;
        bool reached = false;
        bool runsOff = false;  // a path runs past its last op
    };

    // A position, or the end of chain c as -1 - c.
    static int endOf(std::size_t c) { return -1 - static_cast<int>(c); }

    bool layOut() {
        const qExOpList& list = p_.opList;
        std::unordered_map<const qExOpArray*, int> blockStart;
        chains_.push_back(Chain{});
        for (const qExOpArray* b = list.body(); b; b = b->next()) {
            if (b->count() > b->capacity()) return fail(-1, "block over capacity");
            blockStart.emplace(b, static_cast<int>(ops_.size()));
            for (int i = 0; i < b->count(); ++i) ops_.push_back(*b->at(i));
        }
        chains_[0].end = static_cast<int>(ops_.size());
        for (int l = 0; l < list.labelCount(); ++l) {
            const qExLabel& label = list.label(l);
            auto found = blockStart.find(label.block);
            if (found == blockStart.end() || label.index < 0 || label.index > label.block->count())
                return fail(-1, "label " + std::to_string(l) + " outside the body");
            labels_.push_back(found->second + label.index);
        }
        for (int e = 0; e < list.expressionCount(); ++e) {
            Chain c;
            c.start = static_cast<int>(ops_.size());
            for (const qExOpArray* b = list.expression(e).head(); b; b = b->next()) {
                if (b->count() > b->capacity()) {
                    expression_ = e;
                    return fail(-1, "expression block over capacity");
                }
                for (int i = 0; i < b->count(); ++i) ops_.push_back(*b->at(i));
            }
            c.end = static_cast<int>(ops_.size());
            chains_.push_back(c);
        }
        tables_.assign(ops_.size(), 0);
        inEvaluation_.assign(ops_.size(), 0);
        return true;
    }

    std::size_t chainAt(int pos) const {
        if (pos < chains_[0].end) return 0;
        auto after = std::upper_bound(chains_.begin() + 1, chains_.end(), pos,
                                      [](int p, const Chain& c) { return p < c.start; });
        return static_cast<std::size_t>(after - chains_.begin()) - 1;
    }

    bool validLabel(int k) const { return k >= 0 && k < static_cast<int>(labels_.size()); }
    bool validExpression(int k) const { return k >= 0 && k + 1 < static_cast<int>(chains_.size()); }

    // A label position that is the body's end means running past its last op.
    int labelTarget(int k) const { return labels_[k] == chains_[0].end ? endOf(0) : labels_[k]; }
    int expressionEntry(int k) const {
        const Chain& c = chains_[static_cast<std::size_t>(k) + 1];
        return c.start < c.end ? c.start : endOf(static_cast<std::size_t>(k) + 1);
    }

    // Calls f with every position control can reach next from pos (an end
    // of chain when it runs past the last op). END_BODY ends the program or
    // returns, but inside a call-back frame it does nothing, so a following
    // op is reached too; in an expression (always a call-back frame) it is
    // an op like any other. END_RUN ends an expression; in a body the run
    // goes on after it.
    template <class F>
    void forEachNext(int pos, F f) const {
        const int code = ops_[static_cast<std::size_t>(pos)].code;
        const int k = ops_[static_cast<std::size_t>(pos)].operand;
        const std::size_t c = chainAt(pos);
        const int next = pos + 1 < chains_[c].end ? pos + 1 : endOf(c);
        if (is(code, qOp::RETURN) || is(code, qOp::RETURN_VALUE)) return;
        if (c > 0 && is(code, qOp::END_RUN)) return;
        if (c == 0 && is(code, qOp::END_BODY)) {
            if (next >= 0) f(next);
            return;
        }
        if (is(code, qOp::JUMP) || is(code, qOp::JUMP_IF_FALSE) || is(code, qOp::JUMP_IF_TRUE)) {
            if (validLabel(k)) f(labelTarget(k));
            if (is(code, qOp::JUMP)) return;
        }
        f(next);
    }

    // Which ops any path reaches, which runs past the end of its chain, and
    // which ops run while an inline expression is evaluated.
    void findPaths() {
        std::vector<std::uint8_t> reached(ops_.size(), 0);
        std::vector<int> work;
        auto reach = [&](int to) {
            if (to < 0) {
                chains_[static_cast<std::size_t>(-1 - to)].runsOff = true;
            } else if (!reached[static_cast<std::size_t>(to)]) {
                reached[static_cast<std::size_t>(to)] = 1;
                work.push_back(to);
            }
        };
        auto walk = [&] {
            while (!work.empty()) {
                const int pos = work.back();
                work.pop_back();
                forEachNext(pos, reach);
                const qExOp& op = ops_[static_cast<std::size_t>(pos)];
                if (evaluatesExpression(op.code) && validExpression(op.operand)) {
                    chains_[static_cast<std::size_t>(op.operand) + 1].reached = true;
                    reach(expressionEntry(op.operand));
                }
            }
        };
        chains_[0].reached = true;
        // Only a main body may be empty: the reader takes it, and it ends
        // (or returns) at once.
        if (chains_[0].end > 0 || p_.argCount >= 0) reach(bodyEntry());
        walk();

        // The ops of the evaluations: from each expression some path
        // evaluates, wherever its jumps lead.
        std::fill(reached.begin(), reached.end(), 0);
        for (std::size_t e = 1; e < chains_.size(); ++e)
            if (chains_[e].reached) reach(expressionEntry(static_cast<int>(e) - 1));
        walk();
        for (std::size_t i = 0; i < ops_.size(); ++i) inEvaluation_[i] = reached[i];
    }

    int bodyEntry() const { return chains_[0].end > 0 ? 0 : endOf(0); }

    Tables afterCall(int k, Tables in) {
        const CallEffect effect = k >= 0 && k < static_cast<int>(calls_.size()) ? calls_[static_cast<std::size_t>(k)] : 0;
        if (effect & notKnownYet) unknownCall_ = true;
        Tables out = 0;
        if (effect & backOnFrame) out |= frameTable;
        if (effect & keepsSelection) out |= in;
        return out;
    }

    // The tables each op may address, to a fixed point. An inline
    // expression starts on the tables of the ops that evaluate it, and on
    // those its previous evaluation ended with (END_RUN leaves `vars` as it
    // is); after the evaluating op `vars` may be anything an evaluation
    // selected, since an error stops it where it stands.
    void selectTables() {
        std::vector<int> work;
        std::vector<std::uint8_t> queued(ops_.size(), 0);
        std::vector<int> evaluators;
        for (std::size_t i = 0; i < ops_.size(); ++i)
            if (evaluatesExpression(ops_[i].code) && validExpression(ops_[i].operand))
                evaluators.push_back(static_cast<int>(i));
        Tables seen = 0;   // by any op of an evaluation
        Tables ended = 0;  // at an END_RUN of an evaluation
        auto enqueue = [&](int pos) {
            if (!queued[static_cast<std::size_t>(pos)]) {
                queued[static_cast<std::size_t>(pos)] = 1;
                work.push_back(pos);
            }
        };
        auto flow = [&](int to, Tables t) {
            if (to < 0 || (tables_[static_cast<std::size_t>(to)] | t) == tables_[static_cast<std::size_t>(to)]) return;
            tables_[static_cast<std::size_t>(to)] |= t;
            enqueue(to);
        };
        flow(bodyEntry(), frameTable);
        while (!work.empty()) {
            const int pos = work.back();
            work.pop_back();
            queued[static_cast<std::size_t>(pos)] = 0;
            const Tables in = tables_[static_cast<std::size_t>(pos)];
            const qExOp& op = ops_[static_cast<std::size_t>(pos)];
            if (inEvaluation_[static_cast<std::size_t>(pos)]) {
                const Tables before = seen | ended;
                seen |= in;
                if (is(op.code, qOp::END_RUN)) ended |= in;
                if ((seen | ended) != before)
                    for (int e : evaluators)
                        if (tables_[static_cast<std::size_t>(e)]) enqueue(e);
            }
            Tables out = in;
            if (is(op.code, qOp::SELECT_MAIN_VARS)) out = mainTable;
            if (is(op.code, qOp::SELECT_FRAME_VARS)) out = frameTable;
            if (is(op.code, qOp::CALL)) out = afterCall(op.operand, in);
            if (evaluatesExpression(op.code) && validExpression(op.operand)) {
                flow(expressionEntry(op.operand), in | ended);
                out = in | seen;
            }
            if (out) forEachNext(pos, [&](int to) { flow(to, out); });
        }
    }

    int tableSize(Tables t) const {
        int n = frameVars_ > mainVars_ ? frameVars_ : mainVars_;
        if (t & frameTable) n = std::min(n, frameVars_);
        if (t & mainTable) n = std::min(n, mainVars_);
        return n;
    }

    bool checkOp(int pos, int at) {
        const qExOp& op = ops_[static_cast<std::size_t>(pos)];
        const qOpInfo* info = opInfo(op.code);
        // A code without an action stores 35 when it runs.
        if (!info || !info->used) return true;
        const int k = op.operand;
        const Tables tables = tables_[static_cast<std::size_t>(pos)];
        auto within = [&](int limit, const char* what) {
            if (k >= 0 && k < limit) return true;
            return fail(at, qString(info->name) + " names " + what + " " + std::to_string(k) + " of " +
                                std::to_string(limit));
        };
        switch (info->operand) {
            case qOperandKind::variable:
                // A negative operand asks the program's input text.
                if (is(op.code, qOp::END_OF_FILE) && k < 0) return true;
                // No path reaches the op: it must name a variable of some
                // table it could address.
                if (!tables) return within(tableSize(0), "variable");
                return withinSelected(k, tables, [&] { return within(tableSize(tables), "variable"); },
                                      [&] { return fail(at, qString(info->name) + " names variable " + std::to_string(k) +
                                                                " of " + tableText(tables)); });
            case qOperandKind::global: return within(m_.globalCount, "global");
            case qOperandKind::procedure: return within(m_.procCount, "procedure");
            case qOperandKind::label: return within(static_cast<int>(labels_.size()), "label");
            case qOperandKind::expression: return within(static_cast<int>(chains_.size()) - 1, "expression");
            case qOperandKind::count:
                if (is(op.code, qOp::PUSH_INDEX_FRAME)) return within(maxIndexFrameEntries + 1, "index count");
                if (k < 0) return fail(at, qString(info->name) + " has a negative count");
                return true;
            default: break;
        }
        // The result goes to variable 0 of the selected table.
        if (is(op.code, qOp::RETURN_VALUE) && tables) {
            auto refuse = [&] { return fail(at, "RETURN_VALUE names variable 0 of " + tableText(tables)); };
            return withinSelected(0, tables, refuse, refuse);
        }
        return true;
    }

    // The table that limits a variable operand where `tables` may be
    // selected, as the refusal names it.
    qString tableText(Tables tables) const {
        const bool main = tables == mainTable || (tables != frameTable && mainVars_ < frameVars_);
        return std::to_string(tableSize(tables)) + (main ? " in the main body's table" : " in the procedure's own table");
    }

    // A variable beyond the table that some path selects, though another
    // table of the procedure has it: refused (naming the table), unless a
    // call whose target is not known yet may have led there and the fault
    // waits for the check of the linked tree. A variable beyond every table
    // names nothing and is refused whatever the paths.
    template <class NamesNothing, class OnAPath>
    bool withinSelected(int k, Tables tables, NamesNothing namesNothing, OnAPath onAPath) {
        if (k >= 0 && k < tableSize(tables)) return true;
        if (k < 0 || k >= tableSize(0)) return namesNothing();
        if (deferUnknownCalls_ && unknownCall_) return true;
        return onAPath();
    }

    bool fail(int at, const qString& what) {
        problem_ = "procedure " + std::to_string(number_);
        if (p_.hasName) problem_ += " \"" + p_.name + "\"";
        if (expression_ >= 0) problem_ += ", expression " + std::to_string(expression_);
        if (at >= 0) problem_ += ", op " + std::to_string(at);
        problem_ += ": " + what;
        return false;
    }

    const qExModule& m_;
    const qExFunction& p_;
    int number_;
    const std::vector<CallEffect>& calls_;
    bool deferUnknownCalls_;
    qString& problem_;
    int frameVars_ = 0;
    int mainVars_ = 0;
    int expression_ = -1;
    bool unknownCall_ = false;

    std::vector<qExOp> ops_;
    std::vector<Chain> chains_;
    std::vector<int> labels_;
    std::vector<Tables> tables_;
    std::vector<std::uint8_t> inEvaluation_;
};

CallEffect effectOf(const qExFunction* p) {
    if (!p) return 0;
    if (p->isProcedure()) return backOnFrame;
    if (p->isDll()) return keepsSelection;
    return 0;
}

// The calls as the records read tell them: references are bound only when
// the tree is linked (either kind, not known yet), and stubs are dropped
// before.
std::vector<CallEffect> callsAtLoad(const qExModule& m) {
    std::vector<CallEffect> calls(static_cast<std::size_t>(std::max<int>(m.procCount, 0)), 0);
    for (int k = 0; k < m.procCount; ++k) {
        const qExFunction* p = m.procs[k];
        calls[static_cast<std::size_t>(k)] =
            p && p->isReference() ? backOnFrame | keepsSelection | notKnownYet : effectOf(p);
    }
    return calls;
}

// The procedure a record's binding leads to (itself when it is not bound
// elsewhere), by the binding in force or by the one found at link time.
const qExFunction* target(const qExModule& m, int k, bool routed) {
    const qExFunction* p = k >= 0 && k < m.procCount ? m.procs[k] : nullptr;
    if (!p) return nullptr;
    const qExModule* to = routed ? p->routedModule : p->boundModule;
    const int index = routed ? p->routedIndex : p->boundIndex;
    if (index < 0 || !to) return p->isReference() ? nullptr : p;
    return index < to->procCount ? to->procs[index] : nullptr;
}

// What BIND_CALLEE can do in a linked tree: the records whose binding it
// may change (procedure k of the module it runs in, and the procedure
// that k, a reference, was linked to), and what kinds of procedure the
// bindings chosen by SELECT_CALLEE lead to.
struct Rebinding {
    std::set<std::pair<const qExModule*, int>> rebound;
    CallEffect chosen = 0;

    bool rebinds(const qExModule* m, int k) const { return rebound.count({m, k}) != 0; }

    void scan(const qExModule& m, const qExOpArray* chain) {
        for (const qExOpArray* b = chain; b; b = b->next())
            for (int i = 0; i < b->count() && i < b->capacity(); ++i) {
                const qExOp& op = *b->at(i);
                if (is(op.code, qOp::SELECT_CALLEE)) chosen |= effectOf(target(m, op.operand, true));
                if (!is(op.code, qOp::BIND_CALLEE) || op.operand < 0 || op.operand >= m.procCount) continue;
                rebound.emplace(&m, op.operand);
                const qExFunction* p = m.procs[op.operand];
                if (p && p->routedModule && p->routedIndex >= 0) rebound.emplace(p->routedModule, p->routedIndex);
            }
    }
};

// The calls of a linked module: each number goes where its binding leads;
// one that BIND_CALLEE may rebind may also go where SELECT_CALLEE chooses.
std::vector<CallEffect> callsWhenLinked(const qExModule& m, const Rebinding& rebinding) {
    std::vector<CallEffect> calls(static_cast<std::size_t>(std::max<int>(m.procCount, 0)), 0);
    for (int k = 0; k < m.procCount; ++k) {
        CallEffect effect = effectOf(target(m, k, false));
        if (rebinding.rebinds(&m, k)) effect |= rebinding.chosen;
        calls[static_cast<std::size_t>(k)] = effect;
    }
    return calls;
}

bool verifyProcedures(const qExModule& module, const std::vector<CallEffect>& calls, bool deferUnknownCalls,
                      qString& problem) {
    problem.clear();
    for (int n = 0; n < module.procCount; ++n) {
        const qExFunction* p = module.procs[n];
        if (p && p->isDll() && p->dllFunc.fault) {
            problem = "procedure " + std::to_string(n) + (p->hasName ? " \"" + p->name + "\"" : qString()) + ": " +
                      p->dllFunc.fault;
            return false;
        }
        if (!p || !p->isProcedure()) continue;
        if (!Checker(module, *p, n, calls, deferUnknownCalls, problem).run()) return false;
    }
    return true;
}

void collectTree(const qExModule* m, std::vector<const qExModule*>& order) {
    if (!m || std::find(order.begin(), order.end(), m) != order.end()) return;
    order.push_back(m);
    for (int i = 0; i < m->importCount; ++i) collectTree(m->importedModule(i), order);
}

}  // namespace

bool verifyModule(const qExModule& module, qString& problem) {
    return verifyProcedures(module, callsAtLoad(module), true, problem);
}

const qExModule* verifyLinkedTree(const qExModule& main, qString& problem) {
    std::vector<const qExModule*> tree;
    collectTree(&main, tree);
    Rebinding rebinding;
    for (const qExModule* m : tree)
        for (int n = 0; n < m->procCount; ++n) {
            const qExFunction* p = m->procs[n];
            if (!p || !p->isProcedure()) continue;
            rebinding.scan(*m, p->opList.body());
            for (int e = 0; e < p->opList.expressionCount(); ++e) rebinding.scan(*m, p->opList.expression(e).head());
        }
    for (const qExModule* m : tree)
        if (!verifyProcedures(*m, callsWhenLinked(*m, rebinding), false, problem)) return m;
    problem.clear();
    return nullptr;
}
