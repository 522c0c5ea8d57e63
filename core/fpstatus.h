// The floating-point status check that follows value operations.
//
// Values compute with every floating-point exception masked: overflow,
// division by zero and invalid operations leave infinities or NaNs behind
// and only raise status flags. The interpreter reads those flags after an
// operation and turns them into run-time codes.
#pragma once

namespace fpu {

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
