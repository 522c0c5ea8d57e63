// Floating-point numbers that become integers where the routine at hand has
// no rule of its own for values out of range.
//
// Converting a floating value that the integer type cannot hold (a NaN, an
// infinity, anything beyond the type's ends) is undefined behaviour, and the
// sanitizer build stops on it. A routine whose design says what such a value
// means (an error code, a refused file, a clamp of its own) applies that rule
// before it converts; every other conversion of that kind goes through here,
// so the whole system treats such values one way.
#pragma once

#include <concepts>
#include <limits>

// x cut toward zero to an Int; beyond Int's ends it is held at the nearer
// end, and NaN gives 0. A caller that wants rounding rounds first.
template <std::integral Int>
constexpr Int truncateSaturated(long double x) {
    using limits = std::numeric_limits<Int>;
    // Both bounds are exact in long double's 64-bit mantissa for every
    // integer type up to 64 bits; everything strictly between them cuts to
    // a value that Int holds.
    constexpr long double above = static_cast<long double>(limits::max()) + 1.0L;
    constexpr long double below = static_cast<long double>(limits::min()) - 1.0L;
    if (x != x) return 0;
    if (x >= above) return limits::max();
    if (x <= below) return limits::min();
    return static_cast<Int>(x);
}
