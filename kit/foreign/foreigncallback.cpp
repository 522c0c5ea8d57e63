/*
 * Builds C entry points that lead into a handler. prepare describes the signature to libffi,
 * allocates a closure and binds it to the closureCall instance of the result code, with the object
 * itself as data. When a library calls the entry, closureCall finds the object again, runs its
 * handler and stores the answer. The closure refers to the object and to the record inside it, so
 * the object must stay alive while the entry can be called.
 */
#include "foreigncallback.h"

#include <cstring>
#include <new>

#include "ffi_types.h"
#include "kit/system/headless.h"

namespace kit {

namespace {

static_assert(sizeof(ffi_cif) <= 48 && alignof(ffi_cif) <= 16, "the call record must fit its place");
static_assert(sizeof(ffi_arg) == 8 && sizeof(ffi_sarg) == 8, "integer results are returned as 64 bits");

// One closure function per result type: the handler computes, the closure
// function puts the answer where the platform returns that type (libffi
// widens integer results to a full register). Its own frame holds nothing
// with a destructor, so a handler may abandon the call from here.
template <int Code>
void closureCall(ffi_cif*, void* ret, void** args, void* data) {
    auto* self = static_cast<ForeignCallback*>(data);
    // Starts as zeros, so a handler that sets nothing returns 0 or null.
    ForeignResult r;
    self->handler()(self->userData(), args, r);
    // Integers are cut to their type first and then widened to the 64 bits libffi expects: 200
    // under code 1 becomes -56, sign-extended, and 300 under code 2 becomes 44, zero-extended.
    if constexpr (Code == 1) {
        *static_cast<ffi_sarg*>(ret) = static_cast<std::int8_t>(r.integer);
    } else if constexpr (Code == 2) {
        *static_cast<ffi_arg*>(ret) = static_cast<std::uint8_t>(r.integer);
    } else if constexpr (Code == 3) {
        *static_cast<ffi_sarg*>(ret) = static_cast<std::int16_t>(r.integer);
    } else if constexpr (Code == 4) {
        *static_cast<ffi_arg*>(ret) = static_cast<std::uint16_t>(r.integer);
    } else if constexpr (Code == 5) {
        *static_cast<ffi_sarg*>(ret) = static_cast<std::int32_t>(r.integer);
    } else if constexpr (Code == 6) {
        *static_cast<ffi_arg*>(ret) = static_cast<std::uint32_t>(r.integer);
    } else if constexpr (Code == 7) {
        const auto f = static_cast<float>(r.real);
        std::memcpy(ret, &f, sizeof f);
    } else if constexpr (Code == 8) {
        std::memcpy(ret, &r.real, sizeof r.real);
    } else if constexpr (Code == 9) {
        const double parts[2] = {r.real, r.imag};
        std::memcpy(ret, parts, sizeof parts);
    } else if constexpr (Code == 10) {
        std::memcpy(ret, &r.address, sizeof r.address);
    }
}

using ClosureFunction = void (*)(ffi_cif*, void*, void**, void*);

// Indexed by result code, so the order must follow the codes; the range check in prepare keeps the
// index within the array.
constexpr ClosureFunction closureFunctions[] = {&closureCall<0>, &closureCall<1>, &closureCall<2>, &closureCall<3>,
                                                &closureCall<4>, &closureCall<5>, &closureCall<6>, &closureCall<7>,
                                                &closureCall<8>, &closureCall<9>, &closureCall<10>};

}  // namespace

std::size_t ForeignCallback::tableBytes(int argCount) {
    return sizeof(ffi_type*) * static_cast<std::size_t>(argCount > 0 ? argCount : 1);
}

bool ForeignCallback::prepare(int resultType, const std::uint8_t* argTypes, int argCount, void* table,
                              Handler handler, void* userData) {
    // The old entry goes before the arguments are checked, so a failed call also ends it, and an
    // address handed out earlier is no longer valid.
    release();
    // libffi may keep the closure's code in a file in the temporary folder.
    needPrivateHome();
    if (resultType < 0 || resultType > 10 || !handler || argCount < 0 || (argCount > 0 && (!argTypes || !table)))
        return false;
    auto** types = static_cast<ffi_type**>(table);
    unsigned passed = 0;
    for (int i = 0; i < argCount; ++i)
        if (argTypes[i] != 0)
            if (ffi_type* t = ffitypes::typeOf(argTypes[i])) types[passed++] = t;
    auto* cif = new (cif_) ffi_cif;
    if (ffi_prep_cif(cif, FFI_DEFAULT_ABI, passed, ffitypes::typeOf(resultType), passed > 0 ? types : nullptr) != FFI_OK)
        return false;
    // The allocation gives two addresses: the closure, through which it is filled and freed, and
    // code, the one to be called.
    void* code = nullptr;
    auto* closure = static_cast<ffi_closure*>(ffi_closure_alloc(sizeof(ffi_closure), &code));
    if (!closure) return false;
    if (ffi_prep_closure_loc(closure, cif, closureFunctions[resultType], this, code) != FFI_OK) {
        // Not yet stored in closure_, so release() could not free it later.
        ffi_closure_free(closure);
        return false;
    }
    // Stored only once every step has succeeded, so a non-null entry() always has its handler and
    // data in place.
    closure_ = closure;
    entry_ = code;
    handler_ = handler;
    userData_ = userData;
    resultType_ = resultType;
    return true;
}

void ForeignCallback::release() {
    // The null left behind lets the destructor run after an explicit release without freeing
    // twice.
    if (closure_) ffi_closure_free(closure_);
    closure_ = nullptr;
    entry_ = nullptr;
    handler_ = nullptr;
    userData_ = nullptr;
}

}  // namespace kit
