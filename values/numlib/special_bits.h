// Bit-level tests shared by the special functions. The sign of an argument is
// read from the high 32-bit word of its f64 alone, so -0.0 (and a negative
// subnormal whose high word holds only the sign bit) counts as not negative.
#pragma once

#include <cstdint>
#include <cstring>

namespace special_bits {

inline std::uint32_t highWord(double x) {
    std::uint64_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    return static_cast<std::uint32_t>(bits >> 32);
}

// True when the sign bit is set and the rest of the high word is not zero.
inline bool negativeByHighWord(double x) {
    std::uint32_t hi = highWord(x);
    return (hi & 0x80000000u) != 0 && (hi & 0x7FFFFFFFu) != 0;
}

constexpr long double kPi = 3.14159265358979323846264338327950288L;

}  // namespace special_bits
