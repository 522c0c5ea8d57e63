// A C function made at run time: an entry address that a user library can
// call like any C function of a given signature, and that hands the call to
// a handler of ours (libffi closures; no machine code is written here and no
// memory is both writable and executable).
//
// The signature uses the type codes of kit::ForeignCall: a result code 0 to
// 10 and argument codes, of which 1 to 10 are passed. The handler receives
// the address of each argument as its C type holds it and fills a
// ForeignResult; the closure returns it in the form the result type asks
// for (an integer narrowed to its type, a float, a double, two doubles, an
// address).
//
// A handler may abandon the foreign call it was called from: the call must
// have been made by ForeignCall::callAbandonable, and abandonForeignCall()
// then returns there at once, past the library's frames. Nothing between
// the two (our handler's own frame included) may hold an object with a
// destructor or a lock at that moment.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kit {

// What a handler answers; the fields that the result type reads.
struct ForeignResult {
    std::int64_t integer = 0;  // codes 1 to 6: truncated to the type's width
    double real = 0.0;         // 7 (as the nearest float), 8, and 9's real part
    double imag = 0.0;         // 9
    void* address = nullptr;   // 10
};

// The place a foreign call can be abandoned to (an opaque jump buffer).
struct ForeignJump {
    alignas(16) unsigned char state[256];
};

// Returns from the ForeignCall::callAbandonable that holds `jump`, which
// then answers false. Only from inside that call.
[[noreturn]] void abandonForeignCall(ForeignJump& jump);

class ForeignCallback {
public:
    using Handler = void (*)(void* userData, void** args, ForeignResult& result);

    ForeignCallback() = default;
    ~ForeignCallback() { release(); }
    ForeignCallback(const ForeignCallback&) = delete;
    ForeignCallback& operator=(const ForeignCallback&) = delete;

    // Bytes of the type table that prepare() needs for argCount arguments.
    static std::size_t tableBytes(int argCount);

    // Makes the entry: a result code 0 to 10 (others: false), argCount
    // argument codes (those from 1 to 10 are the arguments, in order).
    // `table` holds tableBytes(argCount) bytes that the caller keeps as long
    // as the entry lives. False, and nothing made, when the platform has no
    // room for another entry.
    bool prepare(int resultType, const std::uint8_t* argTypes, int argCount, void* table, Handler handler,
                 void* userData);
    // The address to hand to a library; null before prepare().
    void* entry() const { return entry_; }
    int resultType() const { return resultType_; }
    // Frees the entry; calling it afterwards is the library's fault.
    void release();

    // For the closure functions: the handler and its data.
    Handler handler() const { return handler_; }
    void* userData() const { return userData_; }

private:
    alignas(16) unsigned char cif_[48] = {};
    void* closure_ = nullptr;
    void* entry_ = nullptr;
    Handler handler_ = nullptr;
    void* userData_ = nullptr;
    int resultType_ = 0;
};

}  // namespace kit
