// Call-backs: program functions that a user library calls like C functions.
//
// Linking a program gives each function-valued variable that names a
// program function an entry made at run time (a libffi closure, kit/
// foreigncallback.h) with the C signature of the call-back description of
// the library parameter that receives it. The variable's entry word holds
// the entry's number in the process's table of call-backs (its slot and a
// generation, so that a stale number finds nothing), never an address; the
// entry goes when the variable goes or is linked again.
//
// A library may call an entry only during a call of the interpreter, on the
// thread that made it. The call-back then converts the C arguments into the
// description's argument variables, runs the function in a nested run of
// the executor whose call is in progress, writes back what the library
// passed by address and returns the function's value as the C result. A
// call-back that fails (the function's error, a user break, an error the
// library reported earlier in the call) releases all it holds and abandons
// the library function, returning to the call in progress, which reports
// the error at the program's CALL. Called at any other time, or from
// another thread, an entry runs nothing and returns 0 (0 + 0i); from
// another thread during a call, that call ends with 35 "Internal error".
#pragma once

#include <cstddef>
#include <cstdint>

class qBackFunc;
class qExecutor;
class qExFunction;
class qExModule;
class qVar;

namespace callbacks {

// The function-value linker (qExModule::functionValueLinker): links every
// function-valued local of every procedure of the tree rooted at `main`.
// False when one cannot be linked: a receiving procedure that is not a
// library procedure, a parameter position without a call-back description,
// an argument count that differs from the description's, a result type
// outside 0 to 9, a size that names no argument or global, no memory or no
// room for another entry.
bool linkFunctionValues(qExModule& main);

// Releases the call-back behind an entry word when `holder` is the
// variable it was made for (qVar::releaseCallbackStub); a copy's word
// releases nothing.
void releaseEntry(std::uint32_t entryWord, const qVar* holder);

// The entry of the call-back behind an entry word; null when the word
// names none (never linked, or released since).
void* entryAddress(std::uint32_t entryWord);

// Call-backs that exist (for tests: none may outlive its variable).
std::size_t liveEntries();

// The argument conversions of a call-back (interp/libraries/callback_args.cpp).
namespace args {
// Works out where each entry's C value lies, the C signature and the
// argument variables, and checks the size references (false: the link
// fails). Done once per description.
bool prepare(qBackFunc& d, int* err);
// A sharing copy of a description in use, or null (no memory).
qBackFunc* sharingCopy(const qBackFunc& model);
// Converts the C arguments into the argument variables, pushing each on
// the executor's operand stack; 0 or the error code (errorName set).
int convert(qExecutor& ex, qBackFunc& d, void** cArgs, const qExFunction* target);
// Writes back what the library passed by address; 0 or the error code.
int writeBack(qExecutor& ex, qBackFunc& d, void** cArgs);
}  // namespace args

}  // namespace callbacks
