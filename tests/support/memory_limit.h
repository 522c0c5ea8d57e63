// Work that would take all of the machine's memory if the code it tests
// went wrong (a recursion whose budget no longer holds), run in a child
// process under a memory limit of its own: the child is killed as soon as
// its resident memory grows past the limit, so that such a fault fails the
// test and not the machine the suite runs on.
//
// The limit is watched from outside, the child's resident memory read
// every few milliseconds, rather than set with setrlimit: a sanitizer
// build's allocator reserves its address space when the process starts, so
// an address-space or data limit never sees its small blocks.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>

namespace testsupport {

// The resident bytes of process `pid` (0: this one); -1 when they cannot
// be read (the process is gone).
inline long long residentBytes(pid_t pid = 0) {
    std::ifstream in(pid > 0 ? "/proc/" + std::to_string(pid) + "/status" : std::string("/proc/self/status"));
    for (std::string line; std::getline(in, line);)
        if (line.rfind("VmRSS:", 0) == 0) return std::atoll(line.c_str() + 6) * 1024;
    return -1;
}

struct ChildRun {
    std::string answer;   // what the work answered
    std::string failure;  // why the child did not end by itself; empty when it did
};

// Runs work() in a forked child and gives back its answer. The child is
// killed once its resident memory is more than `limit` bytes above what
// this process held when it was forked.
inline ChildRun runWithinMemory(long long limit, const std::function<std::string()>& work) {
    ChildRun run;
    int ends[2];
    if (::pipe(ends) != 0) {
        run.failure = "no pipe for the child";
        return run;
    }
    const long long start = residentBytes();
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(ends[0]);
        const std::string answer = work();
        for (std::size_t at = 0; at < answer.size();) {
            const ssize_t n = ::write(ends[1], answer.data() + at, answer.size() - at);
            if (n <= 0) break;
            at += static_cast<std::size_t>(n);
        }
        std::fflush(nullptr);
        ::_exit(0);
    }
    ::close(ends[1]);
    if (child < 0) {
        ::close(ends[0]);
        run.failure = "no child";
        return run;
    }
    ::fcntl(ends[0], F_SETFL, O_NONBLOCK);
    const auto drain = [&] {
        char buffer[4096];
        for (ssize_t n; (n = ::read(ends[0], buffer, sizeof buffer)) > 0;) run.answer.append(buffer, static_cast<std::size_t>(n));
    };
    int status = 0;
    for (;;) {
        drain();
        if (::waitpid(child, &status, WNOHANG) == child) break;
        if (const long long grown = residentBytes(child) - start; grown > limit) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
            run.failure = "the child was killed at " + std::to_string(grown >> 20) + " MiB above its start, past its limit of " +
                          std::to_string(limit >> 20) + " MiB";
            break;
        }
        const timespec pause{0, 2'000'000};
        ::nanosleep(&pause, nullptr);
    }
    drain();
    ::close(ends[0]);
    if (run.failure.empty() && !(WIFEXITED(status) && WEXITSTATUS(status) == 0))
        run.failure = WIFSIGNALED(status) ? "the child ended by signal " + std::to_string(WTERMSIG(status))
                                          : "the child exited with " + std::to_string(WEXITSTATUS(status));
    return run;
}

}  // namespace testsupport
