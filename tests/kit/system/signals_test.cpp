// The signals a library ignores as it starts: caught once it is ready, by a
// handler that does nothing, while what was ignored before it started (the
// process's starter's choice) and SIGCHLD stay ignored. The test stands for
// the library itself, ignoring signals between the two looks.
#include <gtest/gtest.h>

#include <csignal>
#include <map>

#include "kit/system/signals.h"

namespace {

using Handler = void (*)(int);

Handler handlerOf(int signal) {
    struct sigaction now {};
    EXPECT_EQ(::sigaction(signal, nullptr, &now), 0);
    return now.sa_handler;
}

void setHandler(int signal, Handler handler) {
    struct sigaction wanted {};
    wanted.sa_handler = handler;
    sigemptyset(&wanted.sa_mask);
    ASSERT_EQ(::sigaction(signal, &wanted, nullptr), 0);
}

// The signals the test changes, put back as they were when it ends.
class KeptSignals {
public:
    explicit KeptSignals(std::initializer_list<int> signals) {
        for (int signal : signals) ::sigaction(signal, nullptr, &kept_[signal]);
    }
    ~KeptSignals() {
        for (const auto& [signal, action] : kept_) ::sigaction(signal, &action, nullptr);
    }

private:
    std::map<int, struct sigaction> kept_;
};

TEST(SignalsIgnoredBy, OnlyWhatTheLibraryIgnoredIsCaught) {
    const KeptSignals kept{SIGUSR1, SIGUSR2, SIGWINCH, SIGCHLD};
    for (int signal : {SIGUSR2, SIGWINCH, SIGCHLD}) setHandler(signal, SIG_DFL);
    // Ignored before the library starts, as nohup ignores SIGHUP.
    setHandler(SIGUSR1, SIG_IGN);
    const kit::SignalsIgnoredBy library;
    // The library's start.
    for (int signal : {SIGUSR2, SIGWINCH, SIGCHLD}) setHandler(signal, SIG_IGN);
    EXPECT_EQ(library.catchTheirs(), 2);

    EXPECT_EQ(handlerOf(SIGUSR1), SIG_IGN);
    EXPECT_EQ(handlerOf(SIGCHLD), SIG_IGN);
    for (int signal : {SIGUSR2, SIGWINCH}) {
        SCOPED_TRACE(signal);
        const Handler caught = handlerOf(signal);
        EXPECT_NE(caught, SIG_IGN);
        EXPECT_NE(caught, SIG_DFL);
        // Caught by a handler that does nothing: the process lives on.
        if (caught != SIG_DFL) {
            EXPECT_EQ(::raise(signal), 0);
        }
    }
    // Nothing was ignored since: a second look catches nothing.
    EXPECT_EQ(library.catchTheirs(), 0);
}

}  // namespace
