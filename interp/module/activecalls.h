// The library calls and nested runs in progress in the process. Each call
// into a user library is a record on the machine stack of the frame that
// makes it, linked to the call around it; the innermost record receives
// what a library reports through the error call-back. While any call or
// nested run is in progress the loaded code must stand: modules are not
// linked, bound or unloaded, nor runs prepared (busy()).
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>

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
