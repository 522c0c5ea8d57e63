// The error word that value operations report through: an int owned by the
// caller (the interpreter's error field), passed by address. Operations only
// ever store into it; 0 means no error and is never stored. The codes and
// their texts are the run-time error table's (core/runtime/errors.h).
//
// Codes 1 to 4 are soft: an operation that finds one of them still does its
// work. A code above 4 makes the remaining steps of a multi-step operation
// stop.
#pragma once

#include "core/runtime/errors.h"

namespace valueerror {

// The codes that value operations store themselves, by their role here.
enum : int {
    kNumericOverflow = errNumericOverflow,
    kNotConverging = errNotConverging,
    kNumericError = errNumeric,
    kNotMonotonic = errNotMonotonic,
    kDimensionError = errDimension,
    kSingularMatrix = errSingularMatrix,
    kUserBreak = errUserBreak,
    kCompilerInternal = errCompilerInternal,
    kInternalError = errInternal,
    kMemoryAllocationFailed = errMemory,
};

// True when the word holds a code that stops a multi-step operation.
inline bool stops(int word) { return isHardError(word); }
inline bool stops(const int* err) { return isHardError(*err); }

// Stores a code; a zero code leaves the word as it is, so nothing clears it.
inline void store(int* err, int code) {
    if (code != 0) *err = code;
}

}  // namespace valueerror
