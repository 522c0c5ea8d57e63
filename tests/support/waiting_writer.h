// A writer that waits on a named pipe for its reader, as `echo line > fifo`
// does: a child process asleep in its open for writing, which then writes
// its line and leaves. For tests of code that must leave such a pipe alone:
// a reader that opens the pipe and closes it again lets the writer go into
// a pipe that nobody reads, where it dies of the broken pipe (as echo does)
// and its line is lost.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>

namespace testsupport {

class WaitingWriter {
public:
    // Starts the writer of `line` on the named pipe `path` and returns once
    // it sleeps in its open (at most half a minute: started() says whether
    // it came so far).
    WaitingWriter(const std::string& path, const std::string& line) : path_(path) {
        child_ = ::fork();
        if (child_ == 0) {
            // As a shell's command: SIGPIPE at its default, no signal held.
            struct sigaction dflt {};
            dflt.sa_handler = SIG_DFL;
            ::sigaction(SIGPIPE, &dflt, nullptr);
            sigset_t none;
            sigemptyset(&none);
            ::sigprocmask(SIG_SETMASK, &none, nullptr);
            const int fd = ::open(path.c_str(), O_WRONLY);
            if (fd < 0) ::_exit(2);
            ::_exit(::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size()) ? 0 : 3);
        }
        const auto start = std::chrono::steady_clock::now();
        while (child_ > 0 && !ended_ && !asleepInOpen() &&
               std::chrono::steady_clock::now() - start < std::chrono::seconds(30)) {
            ended_ = ::waitpid(child_, nullptr, WNOHANG) == child_;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        started_ = child_ > 0 && !ended_ && asleepInOpen();
    }
    ~WaitingWriter() {
        if (child_ <= 0 || ended_) return;
        ::kill(child_, SIGKILL);
        ::waitpid(child_, nullptr, 0);
    }
    WaitingWriter(const WaitingWriter&) = delete;
    WaitingWriter& operator=(const WaitingWriter&) = delete;

    bool started() const { return started_; }

    // What a reader that comes now finds, and how the writer ended: the
    // line and "writer done" when the writer still waited for its reader.
    // A writer that is no longer asleep in its open was let go by whoever
    // opened the pipe before (a woken process is no longer asleep from the
    // moment it is woken). A reader that finds no writer waits ten seconds
    // for one, then gives up (the test fails rather than hangs).
    std::string read() {
        if (!asleepInOpen()) return "let go before its reader came; " + end();
        std::string found;
        const int fd = ::open(path_.c_str(), O_RDONLY | O_NONBLOCK);
        pollfd wanted{fd, POLLIN, 0};
        if (fd < 0) {
            found = std::string("no reader: ") + std::strerror(errno);
        } else if (::poll(&wanted, 1, 10000) <= 0) {
            found = "nothing came";
        } else {
            char block[256];
            const ssize_t n = ::read(fd, block, sizeof block);
            if (n > 0) found.assign(block, static_cast<std::size_t>(n));
        }
        if (fd >= 0) ::close(fd);
        return found + "; " + end();
    }

private:
    // Whether the writer sleeps in an open: /proc names the system call.
    bool asleepInOpen() const {
        std::ifstream in("/proc/" + std::to_string(child_) + "/syscall");
        long number = -1;
        if (!(in >> number)) return false;
#ifdef SYS_open
        if (number == SYS_open) return true;
#endif
        return number == SYS_openat;
    }

    // How the writer ended, waited for at most ten seconds.
    std::string end() {
        if (child_ <= 0 || ended_) return "no writer";
        int status = 0;
        const auto start = std::chrono::steady_clock::now();
        while (::waitpid(child_, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() - start > std::chrono::seconds(10)) return "writer still waiting";
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        ended_ = true;
        if (WIFSIGNALED(status)) return std::string("writer ended by ") + ::strsignal(WTERMSIG(status));
        return WEXITSTATUS(status) == 0 ? "writer done" : "writer failed " + std::to_string(WEXITSTATUS(status));
    }

    std::string path_;
    pid_t child_ = -1;
    bool started_ = false;
    bool ended_ = false;
};

}  // namespace testsupport
