// Sign and zero tests that look only at the high 32-bit word of an f64: its
// sign bit, the exponent and the top 20 mantissa bits. The low word never
// matters, so a subnormal whose set bits all lie there counts as a zero of
// its sign. The bits are read by extraction, never by comparing the double,
// because the comparisons disagree with these rules on -0.0 and on NaN.
//
// Two families share the word:
// - real elements: the word taken as a signed integer, so -0.0 (0x80000000)
//   is negative and non-positive, but neither zero nor non-negative;
// - complex parts: -0.0 counts as zero and as non-negative, not negative.
#pragma once

#include <bit>
#include <cstdint>

namespace signword {

// The high word as a signed integer (the sign bit makes it negative).
inline std::int32_t high(double x) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(std::bit_cast<std::uint64_t>(x) >> 32));
}

// The high word as an unsigned integer.
inline std::uint32_t highUnsigned(double x) {
    return static_cast<std::uint32_t>(std::bit_cast<std::uint64_t>(x) >> 32);
}

inline constexpr std::uint32_t kSignBit = 0x80000000u;

// --- real elements ---------------------------------------------------------

inline bool isPositive(double x) { return high(x) > 0; }
inline bool isNonNegative(double x) { return high(x) >= 0; }
// The sign bit alone: -0.0 and every negative NaN count.
inline bool isNegative(double x) { return (highUnsigned(x) & kSignBit) != 0; }
inline bool isNonPositive(double x) { return high(x) <= 0; }
inline bool isZero(double x) { return high(x) == 0; }
inline bool isNonZero(double x) { return high(x) != 0; }

// Both signs of zero (and subnormals whose high word holds at most the sign).
inline bool isMagnitudeZero(double x) { return (highUnsigned(x) & ~kSignBit) == 0; }

// Negative but not -0.0: the word, unsigned, above 0x80000000.
inline bool isStrictlyNegative(double x) { return highUnsigned(x) > kSignBit; }

// `anyNegative` counts differently in the two real classes: the scalar takes
// the sign bit (so -0.0 is negative), the array only a strictly negative
// word (so an array of -0.0 passes the domain test of ln and sqrt).
inline bool scalarCountsNegative(double x) { return isNegative(x); }
inline bool arrayCountsNegative(double x) { return isStrictlyNegative(x); }

// --- complex parts ---------------------------------------------------------

inline bool partIsZero(double x) { return isMagnitudeZero(x); }
inline bool partIsNonZero(double x) { return !isMagnitudeZero(x); }
inline bool partIsPositive(double x) { return high(x) > 0; }
inline bool partIsNegative(double x) { return isStrictlyNegative(x); }
inline bool partIsNonNegative(double x) { return highUnsigned(x) <= kSignBit; }
inline bool partIsNonPositive(double x) { return high(x) <= 0; }

}  // namespace signword
