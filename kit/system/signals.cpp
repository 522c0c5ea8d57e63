/*
 * Swaps ignored signals for an empty handler. One scan records what is ignored before a library
 * starts; a later one catches only what became ignored since.
 */
#include "signals.h"

namespace kit {

namespace {

void nothing(int) {}

bool ignored(int signal) {
    // With a null new action sigaction only reads the disposition; a signal number it refuses
    // counts as not ignored.
    struct sigaction now {};
    return ::sigaction(signal, nullptr, &now) == 0 && now.sa_handler == SIG_IGN;
}

}  // namespace

void catchSignal(int signal) {
    struct sigaction caught {};
    caught.sa_handler = nothing;
    sigemptyset(&caught.sa_mask);
    caught.sa_flags = SA_RESTART;
    ::sigaction(signal, &caught, nullptr);
}

SignalsIgnoredBy::SignalsIgnoredBy() {
    sigemptyset(&before_);
    for (int signal = 1; signal < NSIG; ++signal)
        if (ignored(signal)) sigaddset(&before_, signal);
}

int SignalsIgnoredBy::catchTheirs() const {
    int caught = 0;
    for (int signal = 1; signal < NSIG; ++signal) {
        if (signal == SIGCHLD || sigismember(&before_, signal) == 1 || !ignored(signal)) continue;
        catchSignal(signal);
        ++caught;
    }
    return caught;
}

}  // namespace kit
