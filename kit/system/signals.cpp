#include "signals.h"

#include <csignal>

namespace kit {

namespace {

void nothing(int) {}

bool ignored(int signal) {
    struct sigaction now {};
    return ::sigaction(signal, nullptr, &now) == 0 && now.sa_handler == SIG_IGN;
}

// The signals the process was started with ignored, as its starter chose:
// taken before main, before any library could ignore one.
sigset_t ignoredWhenStarted() {
    sigset_t set;
    sigemptyset(&set);
    for (int signal = 1; signal < NSIG; ++signal)
        if (ignored(signal)) sigaddset(&set, signal);
    return set;
}

const sigset_t startedIgnoring = ignoredWhenStarted();

}  // namespace

void catchSignal(int signal) {
    struct sigaction caught {};
    caught.sa_handler = nothing;
    sigemptyset(&caught.sa_mask);
    caught.sa_flags = SA_RESTART;
    ::sigaction(signal, &caught, nullptr);
}

void catchIgnoredSignals() {
    for (int signal = 1; signal < NSIG; ++signal)
        if (signal != SIGCHLD && sigismember(&startedIgnoring, signal) != 1 && ignored(signal)) catchSignal(signal);
}

}  // namespace kit
