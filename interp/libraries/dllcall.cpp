// The call of a library procedure (CALL of a procedure bound to a user
// library), the reading and assigning of library variables, the unload
// statement, and the library's error call-back.
#include "dllcall.h"

#include <cstring>

#include "core/runtime/errors.h"
#include "core/runtime/matherr.h"
#include "dllargs.h"
#include "interp/module/dllparams.h"
#include "interp/module/function.h"
#include "interp/module/module.h"
#include "interp/run/executor.h"
#include "values/value/qdata.h"
#include "values/typecodes.h"
#include "values/var/var.h"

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
    if (v->dimCount != 0) return fail(ex, errDimension, v);
    if (v->type == kTypeReal) {
        dllargs::putC(place, d.cType, dllargs::realValue(v));
    } else if (v->type == kTypeBool && d.cType <= ctype::uint8) {
        const std::uint8_t b = static_cast<std::uint8_t>(v->value->getBool());
        std::memcpy(place, &b, 1);
    } else {
        return fail(ex, errType, v);
    }
    return 0;
}

// A real variable's storage for a library of C type t: converted in place
// unless `asItIs` (or for doubles); a variable held converted to another
// family cannot be passed again.
int convertFor(qExecutor& ex, qVar* v, int t, bool asItIs) {
    if (t == ctype::float64 || asItIs) return v->conversionMark != 0 && !asItIs ? fail(ex, errType, v) : 0;
    return convertInPlace(v, t) != 0 ? fail(ex, errType, v) : 0;
}

}  // namespace

int qExecutor::dllArgumentAddress(qDllCallWork& w, const qDllParamDesc& d, qVar*& v, bool inStructure,
                                  void** address) {
    const int t = d.cType;
    *address = nullptr;
    if (d.dims == 0) {
        // A scalar by address: its storage (converted in place).
        if (v->dimCount != 0) return fail(*this, errDimension, v);
        const bool real = v->type == kTypeReal;
        if ((!real && !(v->type == kTypeBool && t <= ctype::uint8)) || isConstant(v)) return fail(*this, errType, v);
        if (real && convertFor(*this, v, t, false) != 0) return errorCode;
        *address = v->value->getStorage();
        return 0;
    }
    if (v->type == kTypeString) {
        if (t > ctype::uint8) return fail(*this, errType, v);
        if (d.dims == 1) {
            // A text: its characters.
            if (v->dimCount != 0) return fail(*this, errDimension, v);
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
        if (v->dimCount < 1) return fail(*this, errDimension, v);
        int err = 0;
        *address = dllargs::textTable(v, &err);
        return *address ? 0 : fail(*this, err ? err : errInternal, v);
    }
    const bool real = v->type == kTypeReal;
    if (!real && !(v->type == kTypeBool && t <= ctype::uint8)) return fail(*this, errType, v);
    // A real array converts in place, except at the top level when it is
    // passed as it holds (by value).
    const bool asItIs = !real || (d.byValue && !inStructure);
    if (d.dims == 1) {
        if (v->dimCount > 1) return fail(*this, errDimension, v);
        if (v->dimCount == 0 && isConstant(v)) return fail(*this, errType, nullptr);
        if (convertFor(*this, v, t, asItIs) != 0) return errorCode;
        *address = v->value->getStorage();
        return 0;
    }
    if (v->dimCount < 2) return fail(*this, errDimension, v);
    if (convertFor(*this, v, t, asItIs) != 0) return errorCode;
    std::uint32_t rows = 0;
    *address = dllargs::rowTable(v, &rows);
    return *address ? 0 : fail(*this, errInternal, v);
}

int qExecutor::prepareDllArgument(qDllCallWork& w, int* i) {
    const qDllParamDesc& d = w.descs[*i];
    if (d.cType == ctype::structure) return packDllStructure(w, i);
    const int k = w.consumed;
    if (k > stack->topIndex()) {
        errorCode = errStack;
        errorName = w.callerName;
        return errStack;
    }
    qVar* v = stack->below(k);
    ++w.consumed;
    if (!v) return fail(*this, errUndefinedVariable, nullptr);
    if (!v->value && v->type != kTypeFunctionRef && v->type != kTypeBoolVector) return fail(*this, errUndefinedVariable, v);
    switch (d.cType) {
        case ctype::int8: case ctype::uint8: case ctype::int16: case ctype::uint16:
        case ctype::int32: case ctype::uint32: case ctype::float32: case ctype::float64: {
            // A function's address is wider than any of these types.
            if (v->type == kTypeFunctionRef) return fail(*this, errType, v);
            if (d.dims == 0 && d.byValue) {
                void* slot = dll.take(8);
                if (!slot) return fail(*this, errStack, v);
                if (writeScalarValue(*this, d, v, slot) != 0) return errorCode;
                w.pass(*i, slot);
                return 0;
            }
            void* address = nullptr;
            if (dllArgumentAddress(w, d, v, false, &address) != 0) return errorCode;
            if (!w.passAddress(*i, address)) return fail(*this, errStack, v);
            return 0;
        }
        case ctype::complex128:
            // Only a complex scalar, whatever the descriptor's shape.
            if (v->type == kTypeFunctionRef) return fail(*this, errType, v);
            if (v->dimCount != 0) return fail(*this, errDimension, v);
            if (v->type != kTypeComplex) return fail(*this, errType, v);
            if (w.func.typeCodes[*i] == ctype::complex128) {
                w.pass(*i, v->value->getStorage());
            } else if (!w.passAddress(*i, v->value->getStorage())) {
                return fail(*this, errStack, v);
            }
            return 0;
        case ctype::function: {
            void* address = dllargs::functionAddress(*this, v);
            if (!address) return fail(*this, errType, v);
            if (!w.passAddress(*i, address)) return fail(*this, errStack, v);
            return 0;
        }
        default:
            // Nothing is prepared; an address passed for it is null.
            if (!w.passAddress(*i, nullptr)) return fail(*this, errStack, v);
            return 0;
    }
}

// --- after the call -------------------------------------------------------------------------

void qExecutor::finishDllArguments(qDllCallWork& w, bool called) {
    const int count = w.func.codeCount;
    if (called && !isHardError(errorCode)) {
        int depth = w.consumed - 1;
        for (int i = 1; i < count && depth >= 0 && !isHardError(errorCode); ++i) {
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
    const int type = p.dllParams[0].cType == ctype::complex128 ? kTypeComplex : kTypeReal;
    if (r->value && r->type == type && r->dimCount == 0) return r;
    r->releaseValue();
    r->type = static_cast<std::uint8_t>(type);
    r->dimCount = 0;
    r->allocateDimensions(&ex.errorCode);
    r->createValue(&ex.errorCode);
    return r->value ? r : nullptr;
}

void storeResult(qVar* r, int cType, const void* area) {
    if (!r || !r->value) return;
    if (ctype::isRealForm(cType)) {
        r->value->setReal(dllargs::getC(area, cType));
    } else if (cType == ctype::complex128) {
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
    const int cType = func.typeCodes[0];
    if (ctype::isScalar(cType)) {
        storeResult(r, cType, func.entry);
    } else if (cType == ctype::pointer) {
        if (r && r->value) r->value->setReal(static_cast<double>(reinterpret_cast<std::uintptr_t>(func.entry)));
    } else if (!isHardError(errorCode)) {
        errorCode = errType;
        errorName = nullptr;
    }
}

void qExecutor::writeDllVariable(qExFunction& p) {
    const qDllFunc& func = p.dllFunc;
    if (func.codeCount < 2 || stack->empty()) {
        errorCode = errStack;
        errorName = nullptr;
        return;
    }
    qVar* v = stack->top();
    const int cType = func.typeCodes[1];
    if (!v || !v->value) {
        fail(*this, errUndefinedVariable, v);
    } else if (ctype::isRealForm(cType)) {
        dllargs::putC(func.entry, cType, dllargs::realValue(v));
    } else if (cType == ctype::complex128) {
        const double parts[2] = {static_cast<double>(v->value->getReal()), static_cast<double>(v->value->getImag())};
        std::memcpy(func.entry, parts, sizeof parts);
    } else {
        errorCode = errType;
        errorName = nullptr;
    }
    stack->pop();
}

void qExecutor::setDllError(const char* text) {
    errorCode = dllTextError;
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
        errorCode = errInternal;
        errorName = procName;
        return;
    }
    const qDllActiveCall* around = dllcalls::innermost();
    if (func.callerPops >= 0 && around && around->depth >= dllcalls::maxDepth) {
        errorCode = errStack;
        errorName = procName;
        errorDetail = nestedTooDeep;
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
        errorCode = errStack;
        errorName = w.callerName;
    }
    if (func.callerPops >= 0)
        for (int i = func.codeCount - 1; i >= 1 && prepared; --i) prepared = prepareDllArgument(w, &i) == 0;

    // Every argument the call passes has its place by now.
    if (prepared && func.callerPops >= 0 && w.nextArg != 0) {
        prepared = false;
        errorCode = errInternal;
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
            errorCode = errInternal;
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
            errorCode = errMemory;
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
            errorCode = errInternal;
            errorName = nullptr;
        }
        return;
    }
    if (stack->empty()) {
        errorCode = errStack;
        errorName = nullptr;
        return;
    }
    qVar* top = stack->top();
    if (!isHardError(errorCode)) {
        errorName = nullptr;
        const int code = !top ? errStack : !top->value ? errUndefinedVariable : top->type != kTypeString ? errType : top->dimCount != 0 ? errDimension : 0;
        if (code) {
            fail(*this, code, top);
        } else if (mainModule && !mainModule->unloadDll(top->value->getString().c_str())) {
            // A library cannot go while one of its calls is in progress.
            dll.refusedName = top->value->getString();
            errorCode = errInternal;
            errorName = dll.refusedName.c_str();
        }
    }
    stack->pop();
}
