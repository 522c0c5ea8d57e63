/*
 * Walks the op lists of a module's procedures once, in storage order and without running them, and
 * reports the first problem found. verifyModule gives each procedure its own Checker, whose run()
 * collects the label targets, then passes the body and after it the expressions through checkOp.
 * Because a variable operand means nothing without its table, the walk carries a selection from op
 * to op that stands for the table in use at that point. Failures go through fail(), which writes
 * the caller's message and returns false up the chain.
 */
#include "interp/verifier.h"

#include <set>
#include <utility>

#include "interp/function.h"
#include "interp/module.h"
#include "interp/optable.h"

namespace {

constexpr int maxIndexFrameEntries = 8;

class Checker {
public:
    Checker(const qExModule& m, const qExFunction& p, int number, qString& problem)
        : m_(m), p_(p), number_(number), problem_(problem) {
        // Without a main body the limit stays 0, so a variable operand is refused wherever the
        // main table may be selected.
        const qExFunction* main = m.mainBody();
        mainVars_ = main ? main->varCount : 0;
    }

    bool run() {
        // The extra slot is for the result: 2 arguments need at least 3 variables. A negative
        // argCount skips the test.
        if (p_.argCount >= 0 && p_.varCount < p_.argCount + 1) return fail(-1, "fewer variables than arguments");
        const qExOpList& list = p_.opList;
        std::set<const qExOpArray*> bodyBlocks;
        for (const qExOpArray* b = list.body(); b; b = b->next()) bodyBlocks.insert(b);
        for (int l = 0; l < list.labelCount(); ++l) {
            const qExLabel& label = list.label(l);
            // Membership is tested first, so label.block is dereferenced only once it is known to
            // be a block of this body. An index equal to the count passes.
            if (!bodyBlocks.count(label.block) || label.index < 0 || label.index > label.block->count())
                return fail(-1, "label " + std::to_string(l) + " outside the body");
            targets_.insert({label.block, label.index});
        }
        int opCount = 0;
        // Copied across blocks, so an empty trailing block does not hide the real last op.
        qExOp last{};
        for (const qExOpArray* b = list.body(); b; b = b->next()) {
            if (b->count() > b->capacity()) return fail(-1, "block over capacity");
            for (int i = 0; i < b->count(); ++i) {
                const qExOp& op = *b->at(i);
                // A jump may arrive with a different table selected than the op above left, so
                // from here both are possible until a select op or a call settles it.
                if (isLabelTarget(b, i)) selection_ = Selection::either;
                if (!checkOp(op, opCount)) return false;
                last = op;
                ++opCount;
            }
        }
        if (opCount == 0 || !endsBody(last.code)) return fail(-1, "body does not end in END_BODY or RETURN");
        for (int e = 0; e < list.expressionCount(); ++e) {
            // Reset for each expression; otherwise the selection left by the body or the previous
            // expression would carry over.
            selection_ = Selection::frame;
            expression_ = e;
            int n = 0;
            qExOp lastInExpr{};
            for (const qExOpArray* b = list.expression(e).head(); b; b = b->next()) {
                if (b->count() > b->capacity()) return fail(-1, "expression block over capacity");
                for (int i = 0; i < b->count(); ++i) {
                    if (!checkOp(*b->at(i), n)) return false;
                    lastInExpr = *b->at(i);
                    ++n;
                }
            }
            if (n == 0 || lastInExpr.code != static_cast<std::int16_t>(qOp::END_RUN))
                return fail(-1, "expression does not end in END_RUN");
        }
        return true;
    }

private:
    enum class Selection { frame, main, either };

    static bool endsBody(int code) {
        return code == static_cast<int>(qOp::END_BODY) || code == static_cast<int>(qOp::RETURN) ||
               code == static_cast<int>(qOp::RETURN_VALUE);
    }

    bool isLabelTarget(const qExOpArray* b, int i) const { return targets_.count({b, i}) != 0; }

    int variableLimit() const {
        switch (selection_) {
            case Selection::frame: return p_.varCount;
            case Selection::main: return mainVars_;
            // The index must be valid in both tables, so the smaller one counts: with 5 frame and
            // 3 main variables, index 3 is refused.
            case Selection::either: return p_.varCount < mainVars_ ? p_.varCount : mainVars_;
        }
        return 0;
    }

    bool checkOp(const qExOp& op, int at) {
        const qOpInfo* info = opInfo(op.code);
        if (!info || !info->used) return fail(at, "op code " + std::to_string(op.code) + " has no action");
        int k = op.operand;
        auto within = [&](int limit, const char* what) {
            if (k >= 0 && k < limit) return true;
            return fail(at, qString(info->name) + " names " + what + " " + std::to_string(k) + " of " +
                                std::to_string(limit));
        };
        bool fine = true;
        switch (info->operand) {
            case qOperandKind::variable: fine = within(variableLimit(), "variable"); break;
            case qOperandKind::global: fine = within(m_.globalCount, "global"); break;
            case qOperandKind::procedure: fine = within(m_.procCount, "procedure"); break;
            case qOperandKind::label: fine = within(p_.opList.labelCount(), "label"); break;
            case qOperandKind::expression: fine = within(p_.opList.expressionCount(), "expression"); break;
            case qOperandKind::count:
                if (op.code == static_cast<std::int16_t>(qOp::PUSH_INDEX_FRAME))
                    fine = within(maxIndexFrameEntries + 1, "index count");
                else if (k < 0)
                    fine = fail(at, qString(info->name) + " has a negative count");
                break;
            default: break;
        }
        if (!fine) return false;
        // Changed after the operand check, so the new table applies from the next op on.
        if (op.code == static_cast<std::int16_t>(qOp::SELECT_MAIN_VARS)) selection_ = Selection::main;
        if (op.code == static_cast<std::int16_t>(qOp::SELECT_FRAME_VARS)) selection_ = Selection::frame;
        // A call comes back with the caller's own table selected.
        if (op.code == static_cast<std::int16_t>(qOp::CALL)) selection_ = Selection::frame;
        return true;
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
    qString& problem_;
    int mainVars_ = 0;
    // Stays -1 during the body, which keeps the expression part out of messages.
    int expression_ = -1;
    Selection selection_ = Selection::frame;
    std::set<std::pair<const qExOpArray*, int>> targets_;
};

}  // namespace

bool verifyModule(const qExModule& module, qString& problem) {
    problem.clear();
    for (int n = 0; n < module.procCount; ++n) {
        const qExFunction* p = module.procs[n];
        if (p && p->isDll() && p->dllFunc.fault) {
            problem = "procedure " + std::to_string(n) + (p->hasName ? " \"" + p->name + "\"" : qString()) + ": " +
                      p->dllFunc.fault;
            return false;
        }
        // Empty slots and entries that are not procedures have no op list to check here, and do
        // not fail the module.
        if (!p || !p->isProcedure()) continue;
        if (!Checker(module, *p, n, problem).run()) return false;
    }
    return true;
}
