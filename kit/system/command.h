// Operating-system commands that a running program starts, and the folders
// it runs them in. Texts and folder names are Windows-1252, as everywhere in
// the system, and are converted here.
#pragma once

#include <string_view>

namespace kit {

// True when `folder` exists, is a folder and can be entered (searched). A
// relative name is taken from the process's current folder. Nothing is
// changed, the current folder least of all.
bool canEnterFolder(std::string_view folder);

// Runs `command` through "/bin/sh -c" and waits until it has ended. The
// command starts in `folder` when that can be entered (else in the
// process's current folder), reads its input from /dev/null, writes to the
// process's output and error streams, and inherits no other descriptor.
// Pending standard-stream output is flushed first. Answers the command's
// exit code, 128 + N when it was killed by signal N (the shell's own
// convention, so a killed shell and a killed child of it read alike), or -1
// when it could not be started.
int runCommand(std::string_view command, std::string_view folder);

// Tests: the program runCommand starts in place of /bin/sh (null restores
// it), so that a start that fails can be shown.
void setCommandShellForTesting(const char* path);

}  // namespace kit
