// Opening a file to read it whole (an input file). The name is looked up
// without opening what it leads to (O_PATH) and the file is judged by that
// look, never by an earlier one: a pipe, a device or a folder put under the
// name after someone looked at it is judged as what it is. Only a file that
// is read is then opened, through the descriptor of the look, so that the
// file read is the file judged: a named pipe that is refused never had its
// read end opened (a writer waiting for a reader is not let go into a pipe
// closed at once), a device that is refused is not opened by the window,
// and no open waits. What the reader takes is the caller's choice: the
// window takes ordinary files alone, a command-line tool also takes what
// its standard input can be.
#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include "kit/dialogs/nesting.h"

namespace kit {

enum class Readable {
    // An ordinary file alone: reading anything else can wait for ever (a
    // pipe nobody writes to) or never end (a device).
    filesOnly,
    // Also what a command-line tool reads as its input: a pipe, named or
    // not, a socket and a terminal (a name like /dev/stdin), and the null
    // device, which reads as an empty file. A named pipe that has no writer
    // yet is waited on until one comes and writes or leaves, as a tool's
    // input is. Any other device (one may give bytes for ever, as /dev/zero
    // does) and a folder are refused; a character device is opened to tell
    // whether it is a terminal.
    streamsToo,
};

// Opens the file `name` (Windows-1252) names for reading, as a binary stdio
// file the caller closes. Null when it cannot be opened or is not of a kind
// `accepted` takes: `why` then gets the system's reason ("No such file or
// directory", "Permission denied") or the kind's (fileKindReason).
std::FILE* openToRead(std::string_view name, Readable accepted, std::string& why);

// Why a file of this kind (its st_mode) is no ordinary file, worded as the
// system words its reasons: "Is a directory", "Is a named pipe", "Is a
// device", "Is a socket", "Is not a regular file"; empty for an ordinary
// file.
std::string fileKindReason(unsigned mode);

// For tests: while one lives, openToRead runs it with the file-system name
// just before it opens the name (the innermost one, as the doubles nest),
// so that a test can put another file there between whatever looked at the
// name and the open.
class BeforeOpening : public Nested<BeforeOpening> {
public:
    explicit BeforeOpening(std::function<void(const std::string&)> run) : run_(std::move(run)) {}
    void operator()(const std::string& name) const { run_(name); }

private:
    std::function<void(const std::string&)> run_;
};

}  // namespace kit
