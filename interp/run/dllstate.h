// The state one executor keeps for its library calls: the scratch area of
// their C arguments and the text of the library error that ended the run.
#pragma once

#include "core/text/qstring.h"
#include "interp/module/activecalls.h"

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
