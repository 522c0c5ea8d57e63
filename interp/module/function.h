// One procedure of a compiled module as read from the program file: the
// main body (procedure 0), a procedure with a body, a reference to a
// procedure of an imported module, or a procedure bound to a user library.
// Calls, frames and recursion copies build on this record elsewhere; here
// it is read, kept and bound by the linker.
//
// File form (little-endian):
//   u8 kind                 13, 14 or 15; bit 7 marks a stub (nothing follows
//                           when stubs are allowed)
//   i16 name length, bytes  the length counts the terminating 0; 0 = no name
//   i16 argCount            -1 for a main body
//   u8 x (argCount + 1)     argument types, kinds 13 and 14, argCount >= 0
//   i16 varCount
//   kind 14: nothing more
//   kind 15: i16 alias length and bytes, argCount + 1 descriptors, variable
//            0, i16 callerPops, i16 dllIndex
//   kind 13: variable 0 (argCount >= 0), argCount parameter names (i16
//            length, bytes), the remaining variables, i16 stack size, i16
//            index-stack size, the op list (a body with expressions also
//            gets its frame value)
#pragma once

#include <cstdint>

#include "core/text/qstring.h"
#include "interp/module/dllparams.h"
#include "interp/module/oplist.h"

class qFileStream;
class qExModule;
class qVar;

class qExFunction {
public:
    static constexpr std::uint8_t kindProcedure = 13;
    static constexpr std::uint8_t kindReference = 14;
    static constexpr std::uint8_t kindDll = 15;
    static constexpr std::uint8_t stubBit = 0x80;

    qExFunction() = default;
    ~qExFunction();
    qExFunction(const qExFunction&) = delete;
    qExFunction& operator=(const qExFunction&) = delete;

    static void* operator new(std::size_t bytes) noexcept;
    static void operator delete(void* p) noexcept;

    // Reads one record. False on a wrong kind, a negative length or count,
    // a stack or index-stack size below 1, a short read or no memory; the
    // record then holds what was read so far and is deleted by its module.
    bool read(qFileStream& in, qExModule* owner, bool allowStubs);

    bool isProcedure() const { return kind == kindProcedure && !stub; }
    bool isReference() const { return kind == kindReference && !stub; }
    bool isDll() const { return kind == kindDll && !stub; }

    // The index of the variable called name: a main body searches all its
    // variables; a procedure its own name (the result, 0) and its parameter
    // names when asked to, then its locals. -1 when there is none.
    int findVariable(const char* name, bool includeParams) const;
    qVar* variableByName(const char* name, bool includeParams) const;

    // The one-element real vector through which an inline expression reads
    // its argument: a constant-kind variable whose storage is released, so
    // that the evaluation can lend it the points. False without memory.
    bool makeFrameValue();

    // Closes the data file of the result and of every local of type 1
    // (a library procedure has none of its own).
    void closeDataFiles();

    // Back to the binding found at link time; with dropReferences a
    // reference or stub also loses that and the counts it adopted.
    void resetForRelink(bool dropReferences);
    // A linked reference loses its binding; any other record goes back to
    // its routed binding.
    void unbindExternal();

    // --- the record ------------------------------------------------------
    std::uint8_t ok = 0;
    std::uint8_t stub = 0;
    std::uint8_t kind = 0;  // low 7 bits of the kind byte
    std::int8_t active = 0;
    std::uint8_t lineReportFlag = 1;
    std::int32_t line = 0;

    bool hasName = false;
    qString name;
    bool hasModuleName = false;
    qString moduleName;  // references only: the part before the first '.'
    qString entryName;

    std::int16_t argCount = 0;
    std::int16_t varCount = 0;
    std::uint8_t* argTypes = nullptr;  // argCount + 1 entries or null
    qString* paramNames = nullptr;     // argCount + 1 entries (0 unused) or null
    std::uint8_t* paramHasName = nullptr;
    qVar** vars = nullptr;             // varCount entries
    qVar* frameValue = nullptr;        // made when the op list has expressions

    std::int16_t stackSize = 0;
    std::int16_t indexStackSize = 0;
    qExOpList opList;

    qExModule* routedModule = nullptr;
    qExModule* boundModule = nullptr;
    std::int16_t routedIndex = -1;
    std::int16_t boundIndex = -1;

    // Library procedures.
    qDllParamDesc* dllParams = nullptr;  // argCount + 1 entries
    std::int16_t dllIndex = 0;
    qDllFunc dllFunc;

private:
    bool readProcedure(qFileStream& in);
    bool readDll(qFileStream& in);
    bool readVariable(qFileStream& in, int index);
    void freeArrays();
};

// A frame value as makeFrameValue makes it (null without memory); the
// recursion copies of a procedure have one each.
qVar* newFrameValue();

// Reads an i16 length and that many bytes that end in 0 (the length counts
// it). False on a negative length, a short read or bytes without their 0.
bool readCountedName(qFileStream& in, bool& present, qString& text);
// Reads a variable record, refusing a name whose 0 comes before the end
// that its length gives.
bool readVariableRecord(qFileStream& in, qVar& v);
