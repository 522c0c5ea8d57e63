// Nested runs: a program function run to its return, or an inline
// expression run to its END_RUN, while an op is still in progress (a
// library's call-back, a numerical built-in that evaluates the program's
// function). They run on the executor itself, in slices of 250 ms after
// each of which the window events that have come in are handled, and they
// end with 32 "User Break" when the user asks for it meanwhile.
#include <cstdint>
#include <string>

#include "core/runtime/errors.h"
#include "dllcall.h"
#include "interp/module/function.h"
#include "interp/module/module.h"
#include "interp/module/optable.h"
#include "interp/run/executor.h"
#include "kit/dialogs/message.h"
#include "kit/system/application.h"
#include "kit/system/clock.h"
#include "values/value/qdata.h"
#include "values/var/var.h"

namespace {

// The length of a nested slice.
constexpr std::uint32_t nestedSliceMs = 250;
// A WAIT inside a nested run sleeps in pieces of at most this much, handling
// the window events between them.
constexpr std::uint32_t waitPieceMs = 10;

// What a nested run changes of the executor and puts back when it ends:
// the state of the op in progress around it.
struct Surroundings {
    explicit Surroundings(qExecutor& ex)
        : ex(ex),
          module(ex.module),
          varFrame(ex.varFrame),
          vars(ex.vars),
          varsCount(ex.varsCount),
          advance(ex.advance),
          softError(isSoftError(ex.errorCode) ? ex.errorCode : 0),
          softName(ex.errorName),
          latchedCode(ex.latchedCode),
          latchedLine(ex.latchedLine),
          latchedName(ex.latchedName),
          latchedOwner(ex.latchedOwner) {
        // The function or expression starts with a clean error word; a soft
        // error of the statement around it waits for its boundary.
        if (softError) ex.errorCode = 0;
        ++ex.nestedRuns;
        dllcalls::enterNestedRun();
    }
    ~Surroundings() {
        --ex.nestedRuns;
        dllcalls::leaveNestedRun();
    }
    Surroundings(const Surroundings&) = delete;
    Surroundings& operator=(const Surroundings&) = delete;

    // Puts back what the op around it was working with. A run that failed
    // keeps its own error but not what it latched: its error is the op's,
    // latched where the op is.
    void restore(int code) {
        ex.module = module;
        ex.varFrame = varFrame;
        ex.vars = vars;
        ex.varsCount = varsCount;
        ex.advance = advance;
        if (code != 0) {
            ex.setLatchedCode(latchedCode);
            ex.latchedLine = latchedLine;
            ex.latchedName = latchedName;
            ex.latchedOwner = latchedOwner;
        } else if (softError && ex.errorCode == 0) {
            ex.errorCode = softError;
            ex.errorName = softName;
        }
    }

    qExecutor& ex;
    qExModule* module;
    qFrame* varFrame;
    qVar** vars;
    int varsCount;
    int advance;
    int softError;
    const char* softName;
    int latchedCode;
    int latchedLine;
    const char* latchedName;
    void* latchedOwner;
};

}  // namespace

static_assert(qExecutor::maxNestedRuns == 64 && dllcalls::maxDepth == 64, "the text names the limit");
const char* const qExecutor::nestedTooDeep = "call-backs nested more than 64 deep";

void qExecutor::nestedSlice() {
    const std::uint32_t now = kit::nowMs();
    if (deadline == 0) {
        setDeadline(now + nestedSliceMs);
    } else if (static_cast<std::int32_t>(now - deadline) >= 0) {
        // As at a statement boundary: the run around returns at its next
        // one, and this one keeps the windows alive first.
        setDeadline(0);
        setYieldDue(1);
        callbackYieldDue = 1;
    }
}

bool qExecutor::nestedYield() {
    callbackYieldDue = 0;
    // The events that came in: the windows are redrawn, and the program
    // window may ask whether to interrupt (interruptPrompt). No idle pass
    // runs, so no other slice of any program does.
    if (kit::Application* app = kit::Application::instance()) app->pumpEvents();
    setDeadline(kit::nowMs() + nestedSliceMs);
    if (!interruptRequest) return true;
    interruptRequest = 0;
    return false;
}

template <class Done>
int qExecutor::nestedLoop(Done done) {
    // The slices run without line reports; the run around keeps its mode.
    struct KeepMode {
        int& mode;
        int kept;
        ~KeepMode() { mode = kept; }
    } keep{lineReportMode_, lineReportMode_};
    for (;;) {
        int status = 0;
        const int r = run(0, &status);
        if (r < 0) {
            // A trappable error comes back as the answer; a fatal one also
            // stays in the error word (a library's error as -1).
            const int code = errorCode != 0 ? errorCode : -r;
            errorCode = code;
            return code;
        }
        bool goOn = true;
        if (r == resultSuspended) {
            // A WAIT: sleep on the program clock in short pieces, keeping
            // the windows alive; nothing here spins.
            std::uint32_t piece = 1;
            if (waiting) {
                const std::uint32_t passed = kit::nowMs() - waitStart;
                const std::uint32_t left = passed < static_cast<std::uint32_t>(waitLength)
                                               ? static_cast<std::uint32_t>(waitLength) - passed
                                               : 0;
                piece = left < waitPieceMs ? left : waitPieceMs;
            }
            if (piece > 0) kit::sleepMs(piece);
            goOn = nestedYield();
        } else if (callbackYieldDue) {
            goOn = nestedYield();
        }
        if (!goOn) {
            errorCode = errUserBreak;
            errorName = nullptr;
            return errUserBreak;
        }
        if (done()) return 0;
    }
}

int qExecutor::runCallback(qExModule* m, int k) {
    qExFunction* p = m && k >= 0 && k < m->procCount ? m->procs[k] : nullptr;
    if (p && p->boundIndex >= 0 && p->boundModule) {
        m = p->boundModule;
        k = p->boundIndex;
        p = k < m->procCount ? m->procs[k] : nullptr;
    }
    if (!p) {
        errorCode = errInternal;
        return errInternal;
    }
    if (nestedRuns >= maxNestedRuns) {
        errorCode = errStack;
        errorName = nullptr;
        errorDetail = nestedTooDeep;
        return errStack;
    }
    Surroundings around(*this);
    if (p->isDll()) {
        // A library function bound in its place since the link.
        callDll(p);
        const int code = errorCode;
        around.restore(code);
        return code;
    }
    qFrame* back = frame;
    qFrame* f = activate(m, k, p);
    if (!f) {
        around.restore(errorCode);
        return errorCode;
    }
    module = m;
    f->callbackMark = -1;
    f->caller = frame;
    f->lineReportFlag = 0;
    advance = 1;
    selectFrame(f);
    nestedSlice();
    int code = 0;
    try {
        code = nestedLoop([&] { return frame == back; });
        // A function that returned with an error pending failed.
        if (code == 0) code = errorCode;
    } catch (...) {
        unwindTo(back);
        around.restore(-1);
        throw;
    }
    if (code != 0) unwindTo(back);
    around.restore(code);
    return code;
}

void qExecutor::evalUserFunction(double* x, std::uint32_t m, int* error) {
    qFrame* start = frame;
    qVar* points = start ? start->frameValue : nullptr;
    if (!points || !points->dims || !points->value) {
        *error = errInternal;
        return;
    }
    if (m == 0) return;
    if (nestedRuns >= maxNestedRuns) {
        *error = errStack;
        errorName = nullptr;
        errorDetail = nestedTooDeep;
        return;
    }
    // The points are lent to the frame value without copying; whatever it
    // held (an evaluation around this one) is given back afterwards.
    double* lent = points->value->getRealBuffer();
    const std::uint32_t lentCount = points->dims[0];
    points->dims[0] = m;
    points->value->setRealBuffer(x);
    const int depth = stack->topIndex();
    const int indexDepth = indexStack->topIndex();
    Surroundings around(*this);
    auto takeBack = [&] {
        unwindTo(start);
        stack->popN(stack->topIndex() - depth);
        while (indexStack->topIndex() > indexDepth) indexStack->popFrame(*stack);
        points->dims[0] = lentCount;
        points->value->setRealBuffer(lent);
    };
    advance = 1;
    nestedSlice();
    int code = 0;
    try {
        code = nestedLoop([&] { return op == static_cast<int>(qOp::END_RUN) && frame == start; });
        // An error the expression ended with (a soft one waits for the
        // statement's boundary).
        if (code == 0 && (isHardError(errorCode) || errorCode < 0)) code = errorCode;
        if (code == 0) {
            // Ready for the next evaluation.
            opList->rewind();
            const qVar* r = stack->topIndex() > depth ? stack->top() : nullptr;
            if (!r) {
                code = errStack;
            } else if (!r->value) {
                code = errUndefinedVariable;
                errorName = r->reportName();
            } else if (r->dimCount == 1 && r->dims && r->dims[0] >= m) {
                for (std::uint32_t i = 0; i < m; ++i) x[i] = static_cast<double>(r->value->getRealAt(i));
            } else {
                // A scalar, or too few values: the first one for every point.
                const double first = static_cast<double>(r->value->getReal());
                for (std::uint32_t i = 0; i < m; ++i) x[i] = first;
            }
        }
    } catch (...) {
        takeBack();
        around.restore(-1);
        throw;
    }
    takeBack();
    around.restore(code);
    if (code != 0) {
        errorCode = 0;
        *error = code;
    }
}

int qExecutor::interruptPrompt(const char* text, const char* caption) {
    if (!isInNestedRun()) return 0;
    if (text) {
        const std::string question = std::string(text) + " Interrupt Process?";
        const int answer = kit::showMessage(question.c_str(), caption, kit::mb::yesNo | kit::mb::iconQuestion);
        interruptRequest = answer == kit::answer::yes ? 1 : 0;
    } else {
        interruptRequest = 1;
    }
    return interruptRequest;
}
