// Signals caught by a handler that does nothing, where another part of the
// process would have them ignored. An ignored signal stays ignored in every
// program the process starts (a user library's system(), its fork and
// exec), and a program that finds SIGPIPE ignored meets "Broken pipe"
// errors where a shell's own commands end quietly; a caught signal is back
// at its default there. For the process itself a signal caught so is one
// ignored: a write to a pipe that nobody reads fails with "Broken pipe",
// a write past the file-size limit with "File too large".
//
// Only a program that starts a library which ignores signals looks at them
// (the window, around the print system's start): the scan asks the system
// about every signal, which a tool that starts no such library has no
// reason to pay for.
#pragma once

#include <csignal>

namespace kit {

// Catches `signal` by the handler that does nothing (system calls it
// interrupts are restarted).
void catchSignal(int signal);

// The signals a library ignores as it starts: made just before the start,
// it notes which signals are ignored then (as the process's starter chose:
// a shell's background job ignores SIGINT and SIGQUIT, nohup SIGHUP);
// catchTheirs, once the library is ready, catches every signal ignored
// since (libcups ignores SIGPIPE as it first reaches for the print system)
// and answers how many it caught. What was ignored before stays so, and so
// does SIGCHLD, whose ignoring also has the system reap the children.
class SignalsIgnoredBy {
public:
    SignalsIgnoredBy();
    int catchTheirs() const;

private:
    sigset_t before_;
};

}  // namespace kit
