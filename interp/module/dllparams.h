// The stored side of procedures bound to user libraries: the parameter
// descriptors of a library procedure, the call-back descriptions that a
// descriptor of a function parameter carries, and the call record with the
// type codes that the call pushes. Loading the libraries and making the
// calls build on these records and live elsewhere.
//
// File form (little-endian):
//   descriptor   u8 cType, u8 dims, u8 byValue, u32 size1, u32 size2,
//                i16 E (read for every descriptor), and only for cType 11
//                E call-back entries
//   call-back    u8 cType, u8 dims, u8 byValue, i8 sizeMode, u32 size1,
//   entry        u32 size2
#pragma once

#include <cstdint>

#include "core/text/qstring.h"
#include "kit/foreign/foreigncall.h"

class qExFunction;
class qFileStream;
class qVar;

namespace ctype {
inline constexpr std::uint8_t none = 0;
// The scalars, by value or in an array: 8, 16 and 32-bit integers, signed
// and unsigned; single and double floats; a complex as two doubles.
inline constexpr std::uint8_t int8 = 1;
inline constexpr std::uint8_t uint8 = 2;
inline constexpr std::uint8_t int16 = 3;
inline constexpr std::uint8_t uint16 = 4;
inline constexpr std::uint8_t int32 = 5;
inline constexpr std::uint8_t uint32 = 6;
inline constexpr std::uint8_t float32 = 7;
inline constexpr std::uint8_t float64 = 8;
inline constexpr std::uint8_t complex128 = 9;
// Every scalar type; the integers; the ones a real converts to (all but
// the complex).
constexpr bool isScalar(int t) { return t >= int8 && t <= complex128; }
constexpr bool isInteger(int t) { return t >= int8 && t <= uint32; }
constexpr bool isRealForm(int t) { return t >= int8 && t <= float64; }
inline constexpr std::uint8_t pointer = 10;
inline constexpr std::uint8_t function = 11;
inline constexpr std::uint8_t structure = 12;
// Bytes of one scalar of the type; 0 for the types that have no width of
// their own (none, pointer-like and markers).
int width(std::uint8_t type);
// An address (a pointer member of a structure, a function's address) is 8
// bytes wide on this platform, in structures as in the scratch area.
inline constexpr int pointerWidth = 8;
}  // namespace ctype

// One call-back description: the C form of a call-back's result and
// parameters as stored, and what a call-back through it works with.
class qBackFunc {
public:
    struct Entry {
        std::uint8_t cType = 0;
        std::uint8_t dims = 0;
        std::uint8_t byValue = 0;
        std::int8_t sizeMode = 0;
        std::uint32_t size1 = 0;
        std::uint32_t size2 = 0;
        friend bool operator==(const Entry&, const Entry&) = default;
    };
    // Where an entry's C value (or the address of its data) lies in a call:
    // in C argument `arg`, or `offset` bytes into the structure whose
    // address is C argument `structArg`. Both -1 for a closing marker.
    struct Place {
        std::int16_t arg = -1;
        std::int16_t structArg = -1;
        std::uint32_t offset = 0;
    };

    static constexpr std::int16_t maxEntries = 4096;
    // What `origin` says.
    static constexpr std::uint8_t idle = 0, inUse = 1, sharingCopy = 2;

    qBackFunc() = default;
    ~qBackFunc();
    qBackFunc(const qBackFunc&) = delete;
    qBackFunc& operator=(const qBackFunc&) = delete;

    static void* operator new(std::size_t bytes) noexcept;
    static void operator delete(void* p) noexcept;

    // Reads `count` entries; false on a short read, a count outside 1 to
    // maxEntries or no memory (the description is then empty).
    bool read(qFileStream& in, std::int16_t count);

    std::uint8_t origin = idle;
    std::int16_t entryCount = 0;
    // Entries less the result and the structure markers (set by the layout).
    std::int16_t paramCount = 0;
    Entry* entries = nullptr;

    // --- made when the program is linked (interp/libraries/callbacks.cpp) -------------------
    // A sharing copy shares the places and the C signature with its model
    // and has its own lengths and argument variables.
    Place* places = nullptr;
    // The codes of the C arguments in order (kit::ForeignCall's codes).
    std::uint8_t* argCodes = nullptr;
    std::int16_t argCodeCount = 0;
    // The lengths in force for the running call (per entry).
    std::uint32_t* curSize1 = nullptr;
    std::uint32_t* curSize2 = nullptr;
    // One argument variable per entry that is not a marker, reused by
    // every call-back through the description.
    qVar** argVars = nullptr;
    // The main body whose variables the sizes may name.
    const qExFunction* globals = nullptr;
};

struct qDllParamDesc {
    std::uint8_t cType = 0;
    std::uint8_t dims = 0;
    std::uint8_t byValue = 0;
    std::uint32_t size1 = 0;
    std::uint32_t size2 = 0;
    // The stored entry count; kept for every descriptor so that the record
    // can be written back as it was read.
    std::int16_t storedEntries = 0;
    // The size1 as stored: the layout replaces size1 of a structure's
    // closing marker by the structure's byte size.
    std::uint32_t storedSize1 = 0;
    // Set by the layout for the members of a structure and its first
    // marker: they pass nothing of their own (the structure's last marker
    // passes its address).
    std::uint8_t structMember = 0;
    qBackFunc* callback = nullptr;

    // Reads one descriptor and, for cType 11, its call-back description.
    bool read(qFileStream& in);
};

// The call record of a library procedure.
struct qDllFunc {
    qDllFunc() = default;
    ~qDllFunc();
    qDllFunc(const qDllFunc&) = delete;
    qDllFunc& operator=(const qDllFunc&) = delete;

    // Stores the count and allocates the zero-filled type codes and
    // storage slots; false when memory runs out.
    bool allocArgs(std::int16_t count);

    void* entry = nullptr;  // null: not bound
    qString alias;
    bool hasAlias = false;
    std::int16_t codeCount = 0;
    // 0 or more: a function; -1 reads a library variable; below -1 assigns
    // one. Only the sign counts: the platform has one C calling convention.
    std::int16_t callerPops = 0;
    std::uint8_t* typeCodes = nullptr;
    void** storage = nullptr;

    // The call as the platform makes it, prepared from the type codes when
    // the procedure is read, and the type table it uses.
    kit::ForeignCall foreign;
    void* foreignTable = nullptr;
    // Why the record cannot be called (a damaged file), or null. The
    // load-time verifier refuses a module with such a procedure, and a call
    // of it fails with an internal error.
    const char* fault = nullptr;
};

// The largest structure a library procedure may take: its bytes are a
// boolean vector of the program.
inline constexpr std::uint64_t maxDllStructureBytes = 536870880u;

// Fills typeCodes 1 to count-1 from the descriptors and the structure sizes
// (into size1 of each structure's closing marker), and the parameter count
// of every call-back description. Sizes are computed in 64 bits; a
// structure beyond maxDllStructureBytes sets func.fault.
void layoutDllParams(qDllParamDesc* descs, qDllFunc& func, int count);

// Prepares func.foreign from the type codes; a result type that cannot be
// returned sets func.fault. False only when memory runs out.
bool prepareDllCall(qDllFunc& func);

// The bytes a structure member occupies, computed as layoutDllParams does
// (a pointer for a scalar by address or an array without a fixed size).
std::uint64_t dllMemberBytes(const qDllParamDesc& d);
