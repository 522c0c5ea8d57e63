// The floating-point status check that follows value operations.
//
// Values compute with every floating-point exception masked: overflow,
// division by zero and invalid operations leave infinities or NaNs behind
// and only raise status flags. The interpreter reads those flags after an
// operation and turns them into run-time codes.
#pragma once

#include <cfenv>

namespace fpu {

// The flags that stand for a code: overflow, division by zero, invalid.
constexpr int codeFlags = FE_OVERFLOW | FE_DIVBYZERO | FE_INVALID;

// Whether a flag that stands for a code is raised, without clearing
// anything. The interpreter asks after every checked operation and mostly
// hears no: inexact and underflow, which most arithmetic raises, give no
// code and may stay set. On x86 the two status words are read inline (the
// x87 word for long double arithmetic, MXCSR for double); their low six
// flag bits share one layout, that of the FE_ constants. The memory clobber
// keeps the arithmetic whose result was stored before the read.
inline bool codeFlagRaised() {
#if defined(__x86_64__) || defined(__i386__)
    unsigned short x87;
    unsigned int sse;
    asm volatile("fnstsw %0" : "=am"(x87) : : "memory");
    asm volatile("stmxcsr %0" : "=m"(sse) : : "memory");
    return ((x87 | sse) & codeFlags) != 0;
#else
    return std::fetestexcept(codeFlags) != 0;
#endif
}

// Reads the exception status, clears it and returns the code it stands for:
// 1 for overflow, else 2 for division by zero, else 4 for an invalid
// operation (an x87 stack fault raises invalid as well), else 0. Inexact,
// underflow and denormal flags give no code. The status is cleared whatever
// it held, so the next check sees only what happened after this one.
int takeStatusCode();

// Clears the exception status without looking at it.
void clearStatus();

// The interpreter's check after an operation: takes the status code and
// stores it into *errorWord only when the word holds no code yet (an earlier
// code is the one reported). The word is never cleared. Returns the code
// taken from the status, stored or not.
int checkFpuStatus(int* errorWord);

}  // namespace fpu
