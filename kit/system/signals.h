// Signals caught by a handler that does nothing, where another part of the
// process would have them ignored. An ignored signal stays ignored in every
// program the process starts (a user library's system(), its fork and
// exec), and a program that finds SIGPIPE ignored meets "Broken pipe"
// errors where a shell's own commands end quietly; a caught signal is back
// at its default there. For the process itself a signal caught so is one
// ignored: a write to a pipe that nobody reads fails with "Broken pipe",
// a write past the file-size limit with "File too large".
#pragma once

namespace kit {

// Catches `signal` by the handler that does nothing (system calls it
// interrupts are restarted).
void catchSignal(int signal);

// Catches every signal that was set to be ignored since the process
// started: libcups ignores SIGPIPE as it first reaches for the print
// system, at the program's start-up. Called once start-up made its
// libraries ready, before anything the program starts. A signal the
// process was started with ignored stays so (a shell's background job
// ignores SIGINT and SIGQUIT, nohup SIGHUP: for the whole job), and so
// does SIGCHLD, whose ignoring also has the system reap the children.
void catchIgnoredSignals();

}  // namespace kit
