// A small pool of worker threads for the numerical library's long loops
// (matrix factorisations and their updates), so that a large matrix is
// worked on by every processor while everything else in the system stays on
// one thread.
//
// A task list is a count of independent tasks, numbered 0 .. count-1. The
// calling thread takes tasks too and returns only when every task is done,
// so to its caller a task list is an ordinary function call. Which thread
// runs which task is not fixed; a task list gives the same results however
// its tasks fall only when each task writes what no other task reads or
// writes. Only one task list runs at a time: a second one (a task that
// starts a task list, or another thread) runs all its tasks on its own
// thread, in order.
//
// The threads are started at the first task list worth spreading, one fewer
// than the processors the process may use, and live until the process's
// exit path joins them. When they cannot be had (the table of threads not
// allocated, a thread refused by the system), every task list runs on the
// calling thread, which gives the same results.
//
// Each worker adopts the caller's floating-point control settings for the
// task list, and the exception flags its tasks raise are raised on the
// calling thread before runTasks returns, so the status check after an
// operation sees the same flags as if one thread had done all the work.
//
// Tasks must not allocate through heap:: (its counters and failure
// injection belong to the calling thread): whatever they need is allocated
// before the task list starts. Tasks must not throw.
#pragma once

#include <cstddef>
#include <type_traits>

namespace workers {

using TaskBody = void (*)(void* context, std::size_t task);

// Runs body(context, t) for t = 0 .. count-1 and returns when all are done.
void runTasks(std::size_t count, TaskBody body, void* context);

// runTasks for a callable taking the task number.
template <class F>
void forEach(std::size_t count, F&& f) {
    using Fn = std::remove_reference_t<F>;
    runTasks(
        count, [](void* c, std::size_t t) { (*static_cast<Fn*>(c))(t); },
        const_cast<void*>(static_cast<const void*>(&f)));
}

// The threads a task list is spread over, the calling thread included: the
// limit when one is set, else the processors the process may use. This is
// the figure callers divide their work by; it does not start the pool.
unsigned threadCount();

// Sets the number of threads (the calling thread included) that task lists
// use from now on; 0 returns to the processors the process may use. Running
// threads are stopped and joined, and the next task list starts the new
// number. For tests and benchmarks, which compare thread counts.
void setThreadLimit(unsigned threads);

// Whether the worker threads are running now (tests of the fallback).
bool started();

}  // namespace workers
