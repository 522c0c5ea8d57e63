#include "activecalls.h"

#include <atomic>

namespace {

// The innermost call is read by the error call-back, which another thread
// may call; the calls themselves are made by one thread.
std::atomic<qDllActiveCall*> innermostCall{nullptr};
std::atomic<bool> foreignThreadReport{false};
thread_local int callsOnThisThread = 0;

}  // namespace

qDllActiveCall* dllcalls::innermost() { return innermostCall.load(std::memory_order_acquire); }

bool dllcalls::anyActive() { return innermost() != nullptr; }

void dllcalls::enter(qDllActiveCall& call, qExecutor& executor) {
    call.executor = &executor;
    call.outer = innermost();
    call.depth = call.outer ? call.outer->depth + 1 : 1;
    ++callsOnThisThread;
    innermostCall.store(&call, std::memory_order_release);
}

void dllcalls::leave(qDllActiveCall& call) {
    innermostCall.store(call.outer, std::memory_order_release);
    --callsOnThisThread;
}

bool dllcalls::takeForeignThreadReport() { return foreignThreadReport.exchange(false); }

qDllActiveCall* dllcalls::innermostHere() {
    if (callsOnThisThread == 0) {
        // Not inside a call of this thread: nothing of the program may run.
        // Another thread calling while a call is in progress ends that call;
        // the record itself is left alone (it belongs to the thread that
        // makes the call).
        if (anyActive()) foreignThreadReport.store(true);
        return nullptr;
    }
    return innermost();
}

namespace {
// Nested runs are made, and runs prepared, by the thread of the windows.
int nestedRunCount = 0;
}  // namespace

void dllcalls::enterNestedRun() { ++nestedRunCount; }
void dllcalls::leaveNestedRun() { --nestedRunCount; }
bool dllcalls::busy() { return anyActive() || nestedRunCount > 0; }
