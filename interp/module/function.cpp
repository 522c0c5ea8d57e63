#include "function.h"

#include <cstring>
#include <new>

#include "core/runtime/errors.h"
#include "core/runtime/heap.h"
#include "core/streams/stream.h"
#include "fastcode.h"
#include "values/value/qdata.h"
#include "values/file/datafile.h"
#include "values/typecodes.h"
#include "values/var/var.h"

namespace {

// Main-body variables shared with other modules belong to the module's
// shared-global list, not to the procedure.
constexpr std::uint8_t sharedGlobalFlag = 0x20;

// Names and aliases are short texts; a longer length is a damaged file.
constexpr std::int16_t maxNameLength = 4096;

}  // namespace

bool readCountedName(qFileStream& in, bool& present, qString& text) {
    std::int16_t length = -1;
    in.readRaw(length);
    present = false;
    text.clear();
    if (in.error() || length < 0 || length > maxNameLength) return false;
    if (length == 0) return true;
    char buffer[maxNameLength];
    in.readBytes(buffer, static_cast<std::uint32_t>(length));
    // The 0 ends the name exactly where the length says.
    if (in.error() || buffer[length - 1] != 0 || std::strlen(buffer) != static_cast<std::size_t>(length - 1))
        return false;
    text.assign(buffer, static_cast<std::size_t>(length - 1));
    present = true;
    return true;
}

bool readVariableRecord(qFileStream& in, qVar& v) {
    // The record's own length word says how long the name is; a name that
    // ends early (a 0 inside it) is damage the variable reader lets pass.
    std::uint32_t at = in.tell();
    std::int16_t length = -1;
    in.readRaw(length);
    if (in.error()) return false;
    in.seek(at);
    if (!v.readFromFile(in)) return false;
    std::size_t stored = v.name ? std::strlen(v.name) + 1 : 0;
    return stored == static_cast<std::size_t>(length > 0 ? length : 0);
}

void* qExFunction::operator new(std::size_t bytes) noexcept { return heap::alloc(bytes); }
void qExFunction::operator delete(void* p) noexcept { heap::free(p); }

qExFunction::~qExFunction() {
    delete frameValue;
    freeArrays();
}

qVar* newFrameValue() {
    qVar* v = new qVar;
    if (!v) return nullptr;
    int err = 0;
    const std::uint32_t one = 1;
    v->makeWithShape(qVar::KIND_CONSTANT, kTypeReal, 1, &one, &err);
    if (isHardError(err) || !v->value) {
        delete v;
        return nullptr;
    }
    v->value->release(v->dims);
    v->flags |= qVar::VAR_IN_TABLE;
    return v;
}

bool qExFunction::makeFrameValue() {
    qVar* v = newFrameValue();
    if (!v) return false;
    delete frameValue;
    frameValue = v;
    return true;
}

void qExFunction::freeArrays() {
    if (vars) {
        for (int i = 0; i < varCount; ++i)
            if (vars[i] && !(vars[i]->flags & sharedGlobalFlag)) delete vars[i];
        heap::free(vars);
        vars = nullptr;
    }
    if (paramNames) {
        for (int i = 0; i <= argCount; ++i) paramNames[i].~qString();
        heap::free(paramNames);
        paramNames = nullptr;
    }
    heap::free(paramHasName);
    paramHasName = nullptr;
    heap::free(argTypes);
    argTypes = nullptr;
    if (dllParams) {
        for (int i = 0; i <= argCount; ++i) delete dllParams[i].callback;
        heap::free(dllParams);
        dllParams = nullptr;
    }
}

bool qExFunction::read(qFileStream& in, qExModule* owner, bool allowStubs) {
    std::uint8_t kindByte = 0;
    in.readByte(kindByte);
    if (in.error()) return false;
    kind = kindByte & 0x7F;
    if (kind != kindProcedure && kind != kindReference && kind != kindDll) return false;
    if ((kindByte & stubBit) && allowStubs) {
        stub = 1;
        ok = 1;
        return true;
    }

    if (!readCountedName(in, hasName, name)) return false;
    entryName = name;
    in.readRaw(argCount);
    if (in.error() || argCount < -1) return false;
    // Argument types are read before the arrays that are sized by the
    // count exist, so the count is only adopted once they do.
    if (kind != kindDll && argCount >= 0) {
        argTypes = heap::allocArray<std::uint8_t>(static_cast<std::size_t>(argCount) + 1);
        if (!argTypes) return false;
        in.readBytes(argTypes, static_cast<std::uint32_t>(argCount) + 1);
        if (in.error()) return false;
    }
    in.readRaw(varCount);
    if (in.error() || varCount < 0) return false;

    if (kind == kindReference) {
        std::size_t dot = name.find('.');
        if (dot != qString::npos) {
            hasModuleName = true;
            moduleName = name.substr(0, dot);
            entryName = name.substr(dot + 1);
        }
        ok = 1;
        return true;
    }

    routedModule = boundModule = owner;
    callBindings::changed();
    if (kind == kindDll) return readDll(in);
    return readProcedure(in);
}

bool qExFunction::readVariable(qFileStream& in, int index) {
    qVar* v = new qVar;
    if (!v) return false;
    vars[index] = v;
    const bool read = readVariableRecord(in, *v);
    // The file may carry any flags; a variable read with its procedure
    // belongs to the procedure's table, and only the shared-global list
    // may mark it as its own. A record refused after it was taken in (a
    // name with a 0 inside) keeps the flags it read, so they are set right
    // whatever the outcome: the table must still free it.
    v->flags = static_cast<std::uint8_t>((v->flags | qVar::VAR_IN_TABLE) & ~sharedGlobalFlag);
    return read;
}

bool qExFunction::readProcedure(qFileStream& in) {
    // A procedure with parameters keeps its result and parameters in the
    // first argCount + 1 variables.
    if (argCount >= 0 && varCount < argCount + 1) return false;
    if (varCount > 0) {
        vars = heap::allocArray<qVar*>(static_cast<std::size_t>(varCount));
        if (!vars) return false;
    }
    if (argCount >= 0) {
        if (!readVariable(in, 0)) return false;
        paramNames = heap::allocArray<qString>(static_cast<std::size_t>(argCount) + 1, false);
        paramHasName = heap::allocArray<std::uint8_t>(static_cast<std::size_t>(argCount) + 1);
        if (!paramNames || !paramHasName) {
            heap::free(paramNames);
            paramNames = nullptr;
            return false;
        }
        for (int i = 0; i <= argCount; ++i) new (&paramNames[i]) qString;
        for (int i = 1; i <= argCount; ++i) {
            bool present = false;
            if (!readCountedName(in, present, paramNames[i])) return false;
            paramHasName[i] = present ? 1 : 0;
        }
    }
    for (int i = argCount + 1; i < varCount; ++i)
        if (!readVariable(in, i)) return false;
    in.readRaw(stackSize).readRaw(indexStackSize);
    if (in.error() || stackSize < 1 || indexStackSize < 1) return false;
    if (!opList.read(in)) return false;
    if (opList.expressionCount() > 0 && !makeFrameValue()) return false;
    ok = (argCount < 0 || opList.body() != nullptr) ? 1 : 0;
    return true;
}

bool qExFunction::readDll(qFileStream& in) {
    if (argCount < 0) return false;
    std::size_t count = static_cast<std::size_t>(argCount) + 1;
    dllParams = heap::allocArray<qDllParamDesc>(count);
    if (!dllParams) return false;
    for (std::size_t i = 0; i < count; ++i) new (&dllParams[i]) qDllParamDesc;
    if (!readCountedName(in, dllFunc.hasAlias, dllFunc.alias)) return false;
    if (!dllFunc.allocArgs(static_cast<std::int16_t>(count))) return false;
    for (std::size_t i = 0; i < count; ++i)
        if (!dllParams[i].read(in)) return false;
    // Variable 0, the result, is read below: the table must hold it.
    if (varCount < 1) return false;
    vars = heap::allocArray<qVar*>(static_cast<std::size_t>(varCount));
    if (!vars) return false;
    if (!readVariable(in, 0)) return false;
    in.readRaw(dllFunc.callerPops).readRaw(dllIndex);
    if (in.error()) return false;
    dllFunc.typeCodes[0] = dllParams[0].cType;
    layoutDllParams(dllParams, dllFunc, static_cast<int>(count));
    if (!prepareDllCall(dllFunc)) return false;
    ok = 1;
    return true;
}

int qExFunction::findVariable(const char* s, bool includeParams) const {
    if (!s || !vars) return -1;
    auto named = [&](int i) { return vars[i] && vars[i]->name && std::strcmp(vars[i]->name, s) == 0; };
    if (argCount < 0) {
        for (int i = 0; i < varCount; ++i)
            if (named(i)) return i;
        return -1;
    }
    if (includeParams) {
        if (hasName && name == s) return 0;
        for (int i = 1; i <= argCount && i < varCount; ++i)
            if (vars[i] && paramNames && paramHasName[i] && paramNames[i] == s) return i;
    }
    for (int i = argCount + 1; i < varCount; ++i)
        if (named(i)) return i;
    return -1;
}

qVar* qExFunction::variableByName(const char* s, bool includeParams) const {
    int i = findVariable(s, includeParams);
    return i >= 0 ? vars[i] : nullptr;
}

void qExFunction::resetForRelink(bool dropReferences) {
    callBindings::changed();
    boundModule = routedModule;
    boundIndex = routedIndex;
    if (kind == kindReference || stub) {
        if (dropReferences) {
            routedModule = boundModule = nullptr;
            routedIndex = boundIndex = -1;
            if (varCount != 0) {
                argCount = -1;
                varCount = 0;
            }
        }
        return;
    }
    if (kind == kindProcedure) {
        opList.rewind();
        lineReportFlag = 1;
        if (vars)
            for (int i = 0; i < varCount; ++i)
                // Constants hold the program's literals, which nothing
                // assigns again before the next run.
                if (vars[i] && (i == 0 || i > argCount) && vars[i]->kind != qVar::KIND_CONSTANT)
                    vars[i]->releaseValue();
    }
}

void qExFunction::closeDataFiles() {
    if (kind != kindProcedure || stub || !vars) return;
    for (int i = 0; i < varCount; ++i) {
        qVar* v = vars[i];
        if (!v || (i >= 1 && i <= argCount) || v->type != kTypeDataFile || !v->value) continue;
        if (auto* file = dynamic_cast<qDataFile*>(v->value)) file->close();
    }
}

void qExFunction::unbindExternal() {
    callBindings::changed();
    if (routedIndex >= 0) {
        routedModule = boundModule = nullptr;
        routedIndex = boundIndex = -1;
    } else {
        boundModule = routedModule;
        boundIndex = routedIndex;
    }
}
