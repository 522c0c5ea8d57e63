// Calls of running programs into user libraries: the state an executor keeps
// for them, the stack of library calls in progress and the error call-back
// through which a library reports an error.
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

#include <cstddef>
#include <cstdint>
#include <exception>

#include "core/text/qstring.h"
#include "kit/foreign/foreigncallback.h"

class qExecutor;

// One library call in progress.
struct qDllActiveCall {
    // The longest error text kept from a library; a longer one is cut.
    static constexpr std::size_t maxTextLength = 1023;

    qExecutor* executor = nullptr;
    qDllActiveCall* outer = nullptr;
    int depth = 0;  // 1 for the outermost call
    // The first error the library reported through the error call-back.
    bool reported = false;
    std::int32_t reportedCode = 0;
    bool hasText = false;
    char text[maxTextLength + 1];  // valid when hasText

    // A call-back of the library that failed abandons the call: it records
    // why here and returns to `jump`. An exception from the program's side
    // (no memory, an unanswered box in a test) is kept to be thrown again
    // once the call has been cleaned up.
    kit::ForeignJump jump;
    std::int32_t callbackCode = 0;
    const char* callbackName = nullptr;
    std::exception_ptr failure;
    // A code recorded by a call-back's result (37 no result, 26 an undefined
    // one), reported when the function returns; the first one counts.
    std::int32_t resultCode = 0;
};

namespace dllcalls {

// The deepest that library calls may nest (through call-backs); a call
// beyond it fails with 37 "Stack error" before anything is called, so that
// endless recursion through a library cannot overflow the machine stack.
inline constexpr int maxDepth = 64;

// The innermost call in progress, or null.
qDllActiveCall* innermost();
bool anyActive();
// Makes the record the innermost call, and the one around it again.
void enter(qDllActiveCall& call, qExecutor& executor);
void leave(qDllActiveCall& call);
// True once, when the error call-back was called from a thread other than
// the one that makes the calls since the last time this was asked.
bool takeForeignThreadReport();
// The innermost call when the calling thread is the one that makes the
// calls, else null; a call from another thread while a call is in progress
// is noted, and that call ends with an internal error.
qDllActiveCall* innermostHere();

// Nested runs in progress in the process (call-backs and expressions that
// numerical built-ins evaluate), counted by the executors.
void enterNestedRun();
void leaveNestedRun();
// A library call or a nested run is in progress: nothing the running code
// relies on may be prepared, linked, bound or unloaded then.
bool busy();

}  // namespace dllcalls

// What one executor keeps for its library calls.
struct qDllCallState {
    // The area in which scalars passed by value, addresses and the argument
    // list of a call are put, from the end towards the start; nested calls
    // take their slots below those of the call around them.
    static constexpr int scratchBytes = 16000;

    alignas(16) unsigned char scratch[scratchBytes];
    int scratchTop = scratchBytes;
    // The text of the library error that ended the run (copied from the
    // library, at most maxTextLength bytes); empty when it gave none.
    char errorText[qDllActiveCall::maxTextLength + 1] = {};
    // The library an unload statement could not release.
    qString refusedName;

    // Room for `bytes` (a multiple of 8, aligned to 8), or null when the
    // area is used up.
    void* take(int bytes) {
        if (bytes < 0 || bytes > scratchTop) return nullptr;
        scratchTop -= bytes;
        return scratch + scratchTop;
    }
    void reset() { scratchTop = scratchBytes; }
};

// The library's error entry, stored in each loaded library's CorvaneError
// variable: called by a library while one of its functions runs, it records
// the code and a copy of the text in the innermost call, which reports them
// when the function returns. Outside a call, or from another thread, nothing
// of the program runs and the report is dropped (from another thread during
// a call, that call ends with an internal error). It never throws.
extern "C" void pelmorDllErrorCallback(std::int32_t code, const char* text) noexcept;
