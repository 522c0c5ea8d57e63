// The call of a library procedure (CALL of a procedure bound to a user
// library), the reading and assigning of library variables, the unload
// statement, and the calls in progress with the library's error call-back.
#include "dllcall.h"

#include <atomic>
#include <cstring>

#include "core/runtime/matherr.h"
#include "dllargs.h"
#include "dllparams.h"
#include "interp/module/module.h"
#include "interp/run/executor.h"
#include "interp/run/function.h"
#include "values/value/qdata.h"
#include "values/typecodes.h"
#include "values/var/var.h"

// --- calls in progress -----------------------------------------------------------------

namespace {

// The innermost call is read by the error call-back, which another thread
// may call; the calls themselves are made by one thread.
std::atomic<qDllActiveCall*> innermostCall{nullptr};
std::atomic<bool> foreignThreadReport{false};
thread_local int callsOnThisThread = 0;

}  // namespace

qDllActiveCall* dllcalls::innermost() { return innermostCall.load(std::memory_order_acquire); }

bool dllcalls::anyActive() { return innermost() != nullptr; }

void dllcalls::enter(qDllActiveCall& call, qExecutor& executor) {
    call.executor = &executor;
    call.outer = innermost();
    call.depth = call.outer ? call.outer->depth + 1 : 1;
    ++callsOnThisThread;
    innermostCall.store(&call, std::memory_order_release);
}

void dllcalls::leave(qDllActiveCall& call) {
    innermostCall.store(call.outer, std::memory_order_release);
    --callsOnThisThread;
}

bool dllcalls::takeForeignThreadReport() { return foreignThreadReport.exchange(false); }

qDllActiveCall* dllcalls::innermostHere() {
    if (callsOnThisThread == 0) {
        // Not inside a call of this thread: nothing of the program may run.
        // Another thread calling while a call is in progress ends that call;
        // the record itself is left alone (it belongs to the thread that
        // makes the call).
        if (anyActive()) foreignThreadReport.store(true);
        return nullptr;
    }
    return innermost();
}

namespace {
// Nested runs are made, and runs prepared, by the thread of the windows.
int nestedRunCount = 0;
}  // namespace

void dllcalls::enterNestedRun() { ++nestedRunCount; }
void dllcalls::leaveNestedRun() { --nestedRunCount; }
bool dllcalls::busy() { return anyActive() || nestedRunCount > 0; }

extern "C" void pelmorDllErrorCallback(std::int32_t code, const char* text) noexcept {
    qDllActiveCall* call = dllcalls::innermostHere();
    if (!call || call->reported || code == 0) return;
    call->reported = true;
    call->reportedCode = code;
    if (text) {
        // The text may live in the library's stack frame: it is copied now.
        std::size_t n = 0;
        while (n < qDllActiveCall::maxTextLength && text[n]) {
            call->text[n] = text[n];
            ++n;
        }
        call->text[n] = '\0';
        call->hasText = true;
    }
}

// --- preparing the arguments -------------------------------------------------------------

namespace {

using dllargs::convertInPlace;

int fail(qExecutor& ex, int code, const qVar* v) {
    ex.errorCode = code;
    ex.errorName = v ? v->reportName() : nullptr;
    return code;
}

bool isConstant(const qVar* v) { return v->kind == qVar::KIND_CONSTANT; }

// A scalar passed by value (C type 1 to 8) written at `place`.
int writeScalarValue(qExecutor& ex, const qDllParamDesc& d, const qVar* v, void* place) {
    if (v->dimCount != 0) return fail(ex, 8, v);
    if (v->type == kTypeReal) {
        dllargs::putC(place, d.cType, dllargs::realValue(v));
    } else if (v->type == kTypeBool && d.cType <= 2) {
        const std::uint8_t b = static_cast<std::uint8_t>(v->value->getBool());
        std::memcpy(place, &b, 1);
    } else {
        return fail(ex, 25, v);
    }
    return 0;
}

// A real variable's storage for a library of C type t: converted in place
// unless `asItIs` (or for doubles); a variable held converted to another
// family cannot be passed again.
int convertFor(qExecutor& ex, qVar* v, int t, bool asItIs) {
    if (t == 8 || asItIs) return v->conversionMark != 0 && !asItIs ? fail(ex, 25, v) : 0;
    return convertInPlace(v, t) != 0 ? fail(ex, 25, v) : 0;
}

}  // namespace

int qExecutor::dllArgumentAddress(qDllCallWork& w, const qDllParamDesc& d, qVar*& v, bool inStructure,
                                  void** address) {
    const int t = d.cType;
    *address = nullptr;
    if (d.dims == 0) {
        // A scalar by address: its storage (converted in place).
        if (v->dimCount != 0) return fail(*this, 8, v);
        const bool real = v->type == kTypeReal;
        if ((!real && !(v->type == kTypeBool && t <= 2)) || isConstant(v)) return fail(*this, 25, v);
        if (real && convertFor(*this, v, t, false) != 0) return errorCode;
        *address = v->value->getStorage();
        return 0;
    }
    if (v->type == kTypeString) {
        if (t > 2) return fail(*this, 25, v);
        if (d.dims == 1) {
            // A text: its characters.
            if (v->dimCount != 0) return fail(*this, 8, v);
            if (isConstant(v)) {
                // The library writes into a copy; the constant keeps its text.
                qVar* copy = v->clone(&errorCode);
                if (!copy) {
                    errorName = nullptr;
                    return errorCode;
                }
                qVar* old = stack->exchange(w.consumed - 1, copy);
                if (old && old->isTemporary()) delete old;
                v = copy;
            }
            *address = v->value->getStorage();
            return 0;
        }
        // A text array: its table of character pointers.
        if (v->dimCount < 1) return fail(*this, 8, v);
        int err = 0;
        *address = dllargs::textTable(v, &err);
        return *address ? 0 : fail(*this, err ? err : 35, v);
    }
    const bool real = v->type == kTypeReal;
    if (!real && !(v->type == kTypeBool && t <= 2)) return fail(*this, 25, v);
    // A real array converts in place, except at the top level when it is
    // passed as it holds (by value).
    const bool asItIs = !real || (d.byValue && !inStructure);
    if (d.dims == 1) {
        if (v->dimCount > 1) return fail(*this, 8, v);
        if (v->dimCount == 0 && isConstant(v)) return fail(*this, 25, nullptr);
        if (convertFor(*this, v, t, asItIs) != 0) return errorCode;
        *address = v->value->getStorage();
        return 0;
    }
    if (v->dimCount < 2) return fail(*this, 8, v);
    if (convertFor(*this, v, t, asItIs) != 0) return errorCode;
    std::uint32_t rows = 0;
    *address = dllargs::rowTable(v, &rows);
    return *address ? 0 : fail(*this, 35, v);
}

int qExecutor::prepareDllArgument(qDllCallWork& w, int* i) {
    const qDllParamDesc& d = w.descs[*i];
    if (d.cType == ctype::structure) return packDllStructure(w, i);
    const int k = w.consumed;
    if (k > stack->topIndex()) {
        errorCode = 37;
        errorName = w.callerName;
        return 37;
    }
    qVar* v = stack->below(k);
    ++w.consumed;
    if (!v) return fail(*this, 26, nullptr);
    if (!v->value && v->type != kTypeFunctionRef && v->type != kTypeBoolVector) return fail(*this, 26, v);
    switch (d.cType) {
        case 1: case 2: case 3: case 4: case 5: case 6: case 7: case 8: {
            // A function's address is wider than any of these types.
            if (v->type == kTypeFunctionRef) return fail(*this, 25, v);
            if (d.dims == 0 && d.byValue) {
                void* slot = dll.take(8);
                if (!slot) return fail(*this, 37, v);
                if (writeScalarValue(*this, d, v, slot) != 0) return errorCode;
                w.pass(*i, slot);
                return 0;
            }
            void* address = nullptr;
            if (dllArgumentAddress(w, d, v, false, &address) != 0) return errorCode;
            if (!w.passAddress(*i, address)) return fail(*this, 37, v);
            return 0;
        }
        case 9:
            // Only a complex scalar, whatever the descriptor's shape.
            if (v->type == kTypeFunctionRef) return fail(*this, 25, v);
            if (v->dimCount != 0) return fail(*this, 8, v);
            if (v->type != kTypeComplex) return fail(*this, 25, v);
            if (w.func.typeCodes[*i] == 9) {
                w.pass(*i, v->value->getStorage());
            } else if (!w.passAddress(*i, v->value->getStorage())) {
                return fail(*this, 37, v);
            }
            return 0;
        case ctype::function: {
            void* address = dllargs::functionAddress(*this, v);
            if (!address) return fail(*this, 25, v);
            if (!w.passAddress(*i, address)) return fail(*this, 37, v);
            return 0;
        }
        default:
            // Nothing is prepared; an address passed for it is null.
            if (!w.passAddress(*i, nullptr)) return fail(*this, 37, v);
            return 0;
    }
}

// --- after the call -------------------------------------------------------------------------

void qExecutor::finishDllArguments(qDllCallWork& w, bool called) {
    const int count = w.func.codeCount;
    if (called && errorCode <= 4) {
        int depth = w.consumed - 1;
        for (int i = 1; i < count && depth >= 0 && errorCode <= 4; ++i) {
            const qDllParamDesc& d = w.descs[i];
            if (d.cType == ctype::structure || d.structMember) {
                unpackDllStructure(w, &i, &depth);
                continue;
            }
            qVar* v = stack->below(depth--);
            if (!v) continue;
            const bool scalarByValue = d.dims == 0 && d.byValue && d.cType != ctype::function;
            if (scalarByValue) continue;
            if (v->conversionMark != 0 || v->type == kTypeString) dllargs::restoreDllArgument(v);
            if (!v->isTemporary()) v->markChanged();
        }
    }
    // Whatever is still converted: after an error the library may have left
    // anything there, so it becomes zero; when the library was not called
    // the values are put back as they were.
    for (int k = 0; k < w.consumed; ++k) {
        qVar* v = stack->below(k);
        if (!v || v->conversionMark == 0) continue;
        if (called)
            dllargs::zeroConverted(v);
        else
            dllargs::restoreDllArgument(v);
    }
}

namespace {

// Variable 0, the result, as a scalar of the result's kind.
qVar* resultVariable(qExecutor& ex, qExFunction& p) {
    qVar* r = p.vars ? p.vars[0] : nullptr;
    if (!r) return nullptr;
    const int type = p.dllParams[0].cType == 9 ? kTypeComplex : kTypeReal;
    if (r->value && r->type == type && r->dimCount == 0) return r;
    r->releaseValue();
    r->type = static_cast<std::uint8_t>(type);
    r->dimCount = 0;
    r->allocateDimensions(&ex.errorCode);
    r->createValue(&ex.errorCode);
    return r->value ? r : nullptr;
}

void storeResult(qVar* r, int code, const void* area) {
    if (!r || !r->value) return;
    if (code >= 1 && code <= 8) {
        r->value->setReal(dllargs::getC(area, code));
    } else if (code == 9) {
        double parts[2];
        std::memcpy(parts, area, sizeof parts);
        r->value->setReal(parts[0]);
        r->value->setImag(parts[1]);
    }
}

}  // namespace

void qExecutor::readDllVariable(qExFunction& p) {
    qVar* r = resultVariable(*this, p);
    const qDllFunc& func = p.dllFunc;
    const int code = func.typeCodes[0];
    if (code >= 1 && code <= 9) {
        storeResult(r, code, func.entry);
    } else if (code == ctype::pointer) {
        if (r && r->value) r->value->setReal(static_cast<double>(reinterpret_cast<std::uintptr_t>(func.entry)));
    } else if (errorCode <= 4) {
        errorCode = 25;
        errorName = nullptr;
    }
}

void qExecutor::writeDllVariable(qExFunction& p) {
    const qDllFunc& func = p.dllFunc;
    if (func.codeCount < 2 || stack->empty()) {
        errorCode = 37;
        errorName = nullptr;
        return;
    }
    qVar* v = stack->top();
    const int code = func.typeCodes[1];
    if (!v || !v->value) {
        fail(*this, 26, v);
    } else if (code >= 1 && code <= 8) {
        dllargs::putC(func.entry, code, dllargs::realValue(v));
    } else if (code == 9) {
        const double parts[2] = {static_cast<double>(v->value->getReal()), static_cast<double>(v->value->getImag())};
        std::memcpy(func.entry, parts, sizeof parts);
    } else {
        errorCode = 25;
        errorName = nullptr;
    }
    stack->pop();
}

void qExecutor::setDllError(const char* text) {
    errorCode = -1;
    errorName = nullptr;
    std::size_t n = text ? std::strlen(text) : 0;
    if (n > qDllActiveCall::maxTextLength) n = qDllActiveCall::maxTextLength;
    std::memcpy(dll.errorText, text, n);
    dll.errorText[n] = '\0';
}

// --- the call ---------------------------------------------------------------------------------

void qExecutor::callDll(qExFunction* p) {
    qDllFunc& func = p->dllFunc;
    const char* procName = p->hasName ? p->name.c_str() : nullptr;
    if (!func.entry) {
        // Never bound, or unloaded since: the run ends as a library error.
        qString text = func.callerPops < 0 ? "Unresolved DLL variable \"" : "Unresolved DLL function \"";
        text += func.hasAlias ? func.alias : p->entryName;
        text += "\"";
        setDllError(text.c_str());
        return;
    }
    if (func.fault || !p->dllParams || func.codeCount < 1) {
        errorCode = 35;
        errorName = procName;
        return;
    }
    const qDllActiveCall* around = dllcalls::innermost();
    if (func.callerPops >= 0 && around && around->depth >= dllcalls::maxDepth) {
        errorCode = 37;
        errorName = procName;
        return;
    }

    mathcall::mathErrorFlag = 0;
    errorName = nullptr;
    const int savedScratch = dll.scratchTop;
    const int passed = func.foreign.argCount();
    void* resultArea = dll.take(static_cast<int>(kit::ForeignCall::resultBytes));
    auto** args = static_cast<void**>(dll.take(8 * passed));
    qDllCallWork w{*this, *p, func, p->dllParams, frame && frame->proc && frame->proc->hasName ? frame->proc->name.c_str() : nullptr,
                   args, passed};

    bool prepared = resultArea && args;
    if (!prepared) {
        errorCode = 37;
        errorName = w.callerName;
    }
    if (func.callerPops >= 0)
        for (int i = func.codeCount - 1; i >= 1 && prepared; --i) prepared = prepareDllArgument(w, &i) == 0;

    // Every argument the call passes has its place by now.
    if (prepared && func.callerPops >= 0 && w.nextArg != 0) {
        prepared = false;
        errorCode = 35;
        errorName = procName;
    }

    bool called = false;
    std::exception_ptr failure;
    if (prepared) {
        qDllActiveCall call;
        bool abandoned = false;
        if (func.callerPops >= 0) {
            dllcalls::enter(call, *this);
            ++dllCallDepth;
            // A call-back that fails comes back here at once: the library
            // function is abandoned.
            abandoned = !func.foreign.callAbandonable(func.entry, resultArea, args, call.jump);
            --dllCallDepth;
            dllcalls::leave(call);
            // A function that reported an error, or was abandoned, has no
            // result.
            if (!call.reported && !abandoned) storeResult(resultVariable(*this, *p), func.typeCodes[0], resultArea);
        } else if (func.callerPops == -1) {
            readDllVariable(*p);
        } else {
            writeDllVariable(*p);
        }
        called = true;
        checkFpuStatus();
        failure = call.failure;
        if (abandoned && call.callbackCode != 0 && !call.reported) {
            // The call-back's error stands for the call's, with the name it
            // gave.
            errorCode = call.callbackCode;
            errorName = call.callbackName;
        } else if (errorCode == 0) {
            if (mathcall::mathErrorFlag != 0) {
                errorCode = mathcall::mathErrorFlag;
            } else if (call.reported) {
                errorCode = call.reportedCode;
                errorName = nullptr;
                if (call.hasText)
                    std::memcpy(dll.errorText, call.text, std::strlen(call.text) + 1);
                else
                    dll.errorText[0] = '\0';
            } else if (call.resultCode != 0) {
                errorCode = call.resultCode;
                errorName = nullptr;
            }
        }
        if (dllcalls::takeForeignThreadReport()) {
            errorCode = 35;
            errorName = procName;
        }
    }

    finishDllArguments(w, called);
    dll.scratchTop = savedScratch;
    stack->popN(w.consumed);
    // Thrown again only now, with everything of the call given back.
    if (failure) std::rethrow_exception(failure);

    // The result is pushed also after an error.
    const int resultType = p->dllParams[0].cType;
    qVar* r = resultVariable(*this, *p);
    if (!r) return;
    if (resultType == 0) {
        push(r);
        return;
    }
    qVar* t = r->value ? stack->takePooled(r->type) : nullptr;
    if (t && t->value) {
        t->value->setReal(static_cast<double>(r->value->getReal()));
        if (r->type == kTypeComplex) t->value->setImag(static_cast<double>(r->value->getImag()));
    } else {
        delete t;
        t = new qVar;
        if (!t) {
            errorCode = 36;
            return;
        }
        t->copyFrom(r, &errorCode);
    }
    if (!stack->push(t, &errorCode)) delete t;
}

// --- unloading ----------------------------------------------------------------------------------

void qExecutor::builtinUnloadDll(int k) {
    if (k == 0) {
        if (mainModule && !mainModule->unloadDll(nullptr)) {
            errorCode = 35;
            errorName = nullptr;
        }
        return;
    }
    if (stack->empty()) {
        errorCode = 37;
        errorName = nullptr;
        return;
    }
    qVar* top = stack->top();
    if (errorCode <= 4) {
        errorName = nullptr;
        const int code = !top ? 37 : !top->value ? 26 : top->type != kTypeString ? 25 : top->dimCount != 0 ? 8 : 0;
        if (code) {
            fail(*this, code, top);
        } else if (mainModule && !mainModule->unloadDll(top->value->getString().c_str())) {
            // A library cannot go while one of its calls is in progress.
            dll.refusedName = top->value->getString();
            errorCode = 35;
            errorName = dll.refusedName.c_str();
        }
    }
    stack->pop();
}
