// Calls of running programs into user libraries and the error call-back
// through which a library reports an error. The state an executor keeps for
// them is interp/run/dllstate.h, the calls in progress
// interp/module/activecalls.h.
//
// A call converts its arguments into their C forms (scalars by value into
// the executor's scratch area, variables passed by address in their own
// storage, converted in place and marked with the C type they then hold),
// calls the library function through its prepared foreign call, converts
// the arguments back and pushes the result. Nothing is allocated for a call
// beyond a result temporary when the operand stack's pool is empty.
//
// Calls nest: a library may call a program function back, and that
// function may call a library again. Each call in progress is a record on
// the machine stack of the frame that makes it, linked to the call around
// it; the innermost record receives what a library reports, and nothing of
// a call is kept process-wide.
#pragma once

#include <cstdint>

#include "interp/module/activecalls.h"

// The library's error entry, stored in each loaded library's CorvaneError
// variable: called by a library while one of its functions runs, it records
// the code and a copy of the text in the innermost call, which reports them
// when the function returns. Outside a call, or from another thread, nothing
// of the program runs and the report is dropped (from another thread during
// a call, that call ends with an internal error). It never throws.
extern "C" void pelmorDllErrorCallback(std::int32_t code, const char* text) noexcept;
