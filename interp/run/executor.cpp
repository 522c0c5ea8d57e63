#include "executor.h"

#include <cstdio>

#include "core/runtime/errors.h"
#include "core/runtime/fpstatus.h"
#include "core/runtime/heap.h"
#include "core/runtime/matherr.h"
#include "interp/module/function.h"
#include "interp/module/module.h"
#include "values/value/qdata.h"

qExecutor::qExecutor(qOutputTarget* draftTarget, qOutputTarget* reportTarget, qInputText** inputView) {
    resetSettings();
    draft = draftTarget;
    report = reportTarget;
    owner = inputView;
    buildConstants();
    frames_.setCopyBudget(defaultRecursionBudget());
#if defined(PELMOR_INTERNAL_CODE) && !PELMOR_INTERNAL_CODE
    internalCode = false;
#endif
    ok = errorCode == 0 ? 1 : 0;
}

qExecutor::~qExecutor() {
    // Activations still open (a run that stopped at an error is left as it
    // stood) end first, as an error ends them: a template's parameter slots
    // are its procedure's own variables, and a record of the caller's left
    // bound there would be deleted with the procedure as well as with its
    // own table. Every owner lets the executor go before the program.
    unwindTo(nullptr);
    // The frames go with the table; the constants are members.
    frames_.clear();
}

void qExecutor::buildConstants() {
    qVar::makeTrue(&constTrue, &errorCode);
    qVar::makeFalse(&constFalse, &errorCode);
    qVar::makePi(&constPi, &errorCode);
    qVar::makeE(&constE, &errorCode);
    qVar::makeLargest(&constLargest, &errorCode);
    qVar::makeZero(&errorValue, &errorCode);
    qVar::makeZero(&menuChoiceValue, &errorCode);
    for (qVar* v : {&constTrue, &constFalse, &constPi, &constE, &constLargest, &errorValue, &menuChoiceValue})
        v->flags |= qVar::VAR_IN_TABLE;
}

void qExecutor::resetSettings() {
    qRunSettings::resetSettings();
    setLatchedCode(0);
    waiting = 0;
    advance = 1;
    latchedLine = -1;
    outputPending = 0;
    setYieldDue(0);
    callbackYieldDue = 0;
    stopOnError = 1;
    interruptRequest = 0;
    latchedName = nullptr;
    errorDetail = latchedDetail = nullptr;
    latchedOwner = nullptr;
    setDeadline(0);
    sliceEnd_.disarm();
    waitStart = waitLength = 0;
    waitTicksPerSecond = 1000;
    menuChoice = 0;
    mainModule = nullptr;
    module = nullptr;
    frame = varFrame = nullptr;
    opList = nullptr;
    stack = nullptr;
    indexStack = nullptr;
    vars = nullptr;
    varsCount = 0;
    calleeModule = nullptr;
    calleeIndex = 0;
    dllCallDepth = 0;
}

bool qExecutor::init(qExModule* main, const qString& workingDirectory) {
    // A run prepared from inside a library call or a nested run (through a
    // window that a nested run's message pump reached) would reset what
    // they are still using.
    if (dllcalls::busy()) return false;
    resetSettings();
    dll.reset();
    dll.errorText[0] = 0;
    frames_.clear();
    mainModule = module = main;
    qFrame* body = frames_.templateFor(main, 0);
    if (body && !body->ok) body = nullptr;
    if (body) body->active = 1;
    selectFrame(body);
    workDir = workingDirectory;
    if (!body) errorCode = errMemory;
    fpu::clearStatus();
    return true;
}

void qExecutor::unwindTo(qFrame* stop) {
    while (frame && frame != stop) {
        qFrame* f = frame;
        qFrame* caller = f->caller;
        qFrame::end(f);
        frame = caller;
    }
    if (stop) {
        module = stop->module;
        selectFrame(stop);
    }
}

void qExecutor::unwindFrames() {
    if (!mainModule) return;
    unwindTo(nullptr);
    // No copy runs now: the spares go too, and after a deep recursion the
    // memory it took goes back to the system.
    frames_.dropSpares();
    if (frames_.copyPeak() >= giveBackAfter) heap::giveBack();
    frames_.forgetPeak();
    module = mainModule;
    qFrame* body = frames_.templateFor(mainModule, 0);
    if (body) body->active = 1;
    selectFrame(body);
}

const char* qExecutor::errorText(int code, const char* dllText) {
    if (code > errNone && code <= lastRunError) return ::errorText(code);
    if (code > lastRunError + 1) return dllText ? dllText : "Unknown error";
    return "";
}

std::string qExecutor::latchedErrorText(int code) const {
    if (isDllError(code)) return dllErrorText ? dllErrorText : "Unknown error";
    std::string text = errorText(code);
    if (code == errStack && latchedDetail) {
        text += ": ";
        text += latchedDetail;
    }
    return text;
}

std::string qExecutor::errorMessage(int code) const {
    // Every message ends in three blanks, as the program window shows it.
    if (code == errUserBreak) return std::string(errorText(errUserBreak)) + "   ";
    std::string text = isDllError(code) ? "DLL Error at line " : isFatalError(code) ? "Fatal Error at line " : "Error at line ";
    text += std::to_string(latchedLine + 1);
    text += ": ";
    text += latchedErrorText(code);
    if (latchedName && *latchedName) {
        text += " (";
        text += latchedName;
        text += ")";
    }
    return text + "   ";
}

unsigned qExecutor::takeFpuStatus() { return static_cast<unsigned>(fpu::checkFpuStatus(&errorCode)); }

int qExecutor::errorExit(int* status) {
    if (!frame) unwindFrames();
    latchedOwner = module ? module->owner : nullptr;
    latchedLine = frame ? frame->line : -1;
    latchedName = errorName;
    latchedDetail = errorCode == errStack ? errorDetail : nullptr;
    errorDetail = nullptr;
    unwindFrames();
    if (errorCode > lastRunError) errorCode = dllTextError;
    int result;
    if (errorCode < 0) {
        result = errorCode - dllErrorBase;
        dllErrorText = dll.errorText[0] ? dll.errorText : "Unknown error";
    } else {
        result = -errorCode;
    }
    setLatchedCode(0);
    errorCode = 0;
    stopOnError = 1;
    *status = 0;
    return result;
}

// --- stack helpers --------------------------------------------------------------------

qVar* qExecutor::newTemp(int type) {
    auto* v = new qVar(type);
    if (!v) errorCode = errMemory;
    return v;
}

void qExecutor::replaceTop(qVar* result) {
    qVar* x = detachTop(*stack);
    if (x && x->isTemporary()) delete x;
    stack->push(result, &errorCode);
}

void qExecutor::replaceBelowTop(qVar* result) {
    qVar* b = detachTop(*stack);
    qVar* a = detachTop(*stack);
    if (a && a->isTemporary()) delete a;
    stack->push(result, &errorCode);
    stack->push(b, &errorCode);
}
