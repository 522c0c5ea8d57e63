// A named pipe that nobody writes to, for tests of code that must never
// wait on one. Opening it for reading waits for a writer: should the code
// under test open it so, the watchdog opens the writing end after a while
// and closes it again, so that the open returns and the reading meets the
// pipe's end. The test then fails on what it sees (and on answered())
// instead of hanging.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace testsupport {

class UnansweredPipe {
public:
    explicit UnansweredPipe(const std::string& path) : path_(path) {
        made_ = ::mkfifo(path.c_str(), 0600) == 0;
        watchdog_ = std::thread([this] {
            std::unique_lock<std::mutex> lock(mutex_);
            if (over_.wait_for(lock, std::chrono::seconds(3), [this] { return done_; })) return;
            while (!over_.wait_for(lock, std::chrono::milliseconds(50), [this] { return done_; })) {
                // Opens only while somebody has the pipe open for reading.
                const int fd = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK);
                if (fd < 0) continue;
                answered_ = true;
                ::close(fd);
            }
        });
    }
    ~UnansweredPipe() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            done_ = true;
        }
        over_.notify_one();
        watchdog_.join();
    }
    UnansweredPipe(const UnansweredPipe&) = delete;
    UnansweredPipe& operator=(const UnansweredPipe&) = delete;

    // Whether the pipe was made.
    bool made() const { return made_; }
    // Whether somebody held the pipe open for reading long enough for the
    // watchdog to answer it: the code under test waited on it.
    bool answered() const { return answered_; }

private:
    std::string path_;
    bool made_ = false;
    std::mutex mutex_;
    std::condition_variable over_;
    bool done_ = false;
    std::atomic<bool> answered_{false};
    std::thread watchdog_;
};

}  // namespace testsupport
