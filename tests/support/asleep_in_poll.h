// Whether a thread sleeps in a poll system call: how a test sees, without
// timing anything, that a reader of a pipe waits for its writer.
#pragma once

#include <sys/syscall.h>

#include <fstream>
#include <string>

namespace testsupport {

// `task` is the thread's folder in /proc (/proc/PID for a process's first
// thread, /proc/self/task/TID for one of this process's): its syscall file
// names the system call it sleeps in, or says "running".
inline bool asleepInPoll(const std::string& task) {
    std::ifstream in(task + "/syscall");
    long number = -1;
    if (!(in >> number)) return false;
#ifdef SYS_poll
    if (number == SYS_poll) return true;
#endif
    return number == SYS_ppoll;
}

}  // namespace testsupport
