// A call of a C function whose signature is known only at run time: the
// calls of running programs into user libraries. The call is prepared once
// from the C type codes of its result and arguments and can then be made any
// number of times, without allocating.
//
// Type codes (the system's own): 0 none (a void result), 1 signed char,
// 2 unsigned char, 3 short, 4 unsigned short, 5 int, 6 unsigned int,
// 7 float, 8 double, 9 a structure of two doubles (a complex number, real
// part first), 10 an address. The platform's default C calling convention
// is used.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kit {

struct ForeignJump;

class ForeignCall {
public:
    // The result area of call(): room for every result kind.
    static constexpr std::size_t resultBytes = 16;

    ForeignCall() = default;
    ForeignCall(const ForeignCall&) = delete;
    ForeignCall& operator=(const ForeignCall&) = delete;

    // Bytes of the type table that prepare() needs for argCount arguments.
    static std::size_t tableBytes(int argCount);

    // Prepares the call: a result code 0 to 10 (any other code: no result),
    // then argCount codes, of which those from 1 to 10 are the arguments
    // passed, in order; any other code passes nothing. `table` holds
    // tableBytes(argCount) bytes that the caller keeps for as long as the
    // call is used. False (and not prepared) for a negative count.
    bool prepare(int resultType, const std::uint8_t* argTypes, int argCount, void* table);
    bool prepared() const { return prepared_; }
    // The number of arguments passed.
    int argCount() const { return argCount_; }

    // Calls `function`. args[i] points at the value of argument i as its C
    // type holds it (for an address: at the address). `result` (resultBytes,
    // aligned for a double) receives an integer result widened to 64 bits
    // (signed types sign-extended, unsigned ones zero-extended), a float, a
    // double, the two doubles, or the address; nothing for a void result.
    void call(void* function, void* result, void** args) const;
    // The same, but a call-back of the library may abandon the call
    // (abandonForeignCall, kit/foreign/foreigncallback.h): false then, and nothing
    // of the result is set.
    bool callAbandonable(void* function, void* result, void** args, ForeignJump& jump) const;

private:
    alignas(16) unsigned char cif_[48] = {};
    int argCount_ = 0;
    bool prepared_ = false;
};

}  // namespace kit
