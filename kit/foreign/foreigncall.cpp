/*
 * Makes C calls through libffi from a signature given as type codes. prepare turns the codes into
 * libffi type pointers in the caller's table and builds the call record inside the object; call
 * and callAbandonable run that record without further set-up. The record keeps pointing into the
 * table, so the table must outlive the last call. callAbandonable also sets a jump point, to which
 * abandonForeignCall returns.
 */
#include "foreigncall.h"

#include <csetjmp>
#include <new>

#include "ffi_types.h"
#include "foreigncallback.h"

namespace kit {

// A complex number travels as a structure of two doubles. Its size and
// alignment are given here, so that no preparation has to write them.
namespace {
// libffi reads the element list up to the null pointer that ends it.
ffi_type* complexElements[] = {&ffi_type_double, &ffi_type_double, nullptr};
ffi_type complexType = {2 * sizeof(double), alignof(double), FFI_TYPE_STRUCT, complexElements};
}  // namespace

ffi_type* ffitypes::typeOf(int code) {
    switch (code) {
        case 0: return &ffi_type_void;
        case 1: return &ffi_type_sint8;
        case 2: return &ffi_type_uint8;
        case 3: return &ffi_type_sint16;
        case 4: return &ffi_type_uint16;
        case 5: return &ffi_type_sint32;
        case 6: return &ffi_type_uint32;
        case 7: return &ffi_type_float;
        case 8: return &ffi_type_double;
        case 9: return &complexType;
        case 10: return &ffi_type_pointer;
        default: return nullptr;
    }
}

namespace {

using ffitypes::typeOf;

static_assert(sizeof(ffi_cif) <= 48 && alignof(ffi_cif) <= 16, "the call record must fit its place");
static_assert(sizeof(ffi_arg) == 8, "integer results are read as 64 bits");

ffi_cif* cifOf(unsigned char* place) { return std::launder(reinterpret_cast<ffi_cif*>(place)); }

}  // namespace

std::size_t ForeignCall::tableBytes(int argCount) {
    return sizeof(ffi_type*) * static_cast<std::size_t>(argCount > 0 ? argCount : 1);
}

bool ForeignCall::prepare(int resultType, const std::uint8_t* argTypes, int argCount, void* table) {
    // Cleared first, so that a preparation that fails halfway leaves an object that refuses calls
    // instead of running a half-built record.
    prepared_ = false;
    argCount_ = 0;
    if (argCount < 0 || (argCount > 0 && (!argTypes || !table))) return false;
    ffi_type* result = typeOf(resultType);
    if (!result) result = &ffi_type_void;
    auto** types = static_cast<ffi_type**>(table);
    // Codes that pass nothing leave no gap: {5, 0, 8} fills types[0] with int and types[1] with
    // double, and passed ends at 2. The args of a later call follow this packed numbering.
    unsigned passed = 0;
    for (int i = 0; i < argCount; ++i)
        if (argTypes[i] != 0)
            if (ffi_type* t = typeOf(argTypes[i])) types[passed++] = t;
    auto* cif = new (cif_) ffi_cif;
    if (ffi_prep_cif(cif, FFI_DEFAULT_ABI, passed, result, passed > 0 ? types : nullptr) != FFI_OK) return false;
    argCount_ = static_cast<int>(passed);
    prepared_ = true;
    return true;
}

void ForeignCall::call(void* function, void* result, void** args) const {
    if (!prepared_) return;
    ffi_call(cifOf(const_cast<unsigned char*>(cif_)), reinterpret_cast<void (*)()>(function), result, args);
}

static_assert(sizeof(sigjmp_buf) <= sizeof(ForeignJump::state) && alignof(sigjmp_buf) <= alignof(ForeignJump),
              "the jump buffer must fit its place");

// The frame that a call-back abandons the call to. Nothing in it is used
// after the jump but the answer.
bool ForeignCall::callAbandonable(void* function, void* result, void** args, ForeignJump& jump) const {
    // True although nothing ran, since false is kept for an abandoned call; the result area stays
    // untouched.
    if (!prepared_) return true;
    auto* buffer = reinterpret_cast<sigjmp_buf*>(jump.state);
    // Answers 0 when the jump point is set and 1 when siglongjmp arrives here. The 0 argument
    // leaves the signal mask unsaved, so a jump does not restore it.
    if (sigsetjmp(*buffer, 0) != 0) return false;
    ffi_call(cifOf(const_cast<unsigned char*>(cif_)), reinterpret_cast<void (*)()>(function), result, args);
    return true;
}

void abandonForeignCall(ForeignJump& jump) { siglongjmp(*reinterpret_cast<sigjmp_buf*>(jump.state), 1); }

}  // namespace kit
