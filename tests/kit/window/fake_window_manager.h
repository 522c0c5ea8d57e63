// A stand-in for a window manager on an X server that has none: it sets the
// desktop hints on the root window as a manager does (or as one that ended
// leaves them) and answers the request for a window's frame as it is told,
// from a thread of its own on a connection of its own.
#pragma once

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "kit/draw/geometry.h"

namespace kittest {

class FakeWindowManager {
public:
    // What the root window's hints say.
    enum class Hints {
        running,        // a running manager's: its check window names itself
        killed,         // a killed manager's: the check window is gone
        notItsOwn,      // the check window is there but does not name itself
        noCheckWindow,  // the request is listed, no check window named
    };
    // What a running manager does with the request.
    enum class Answer {
        atOnce,
        late,          // after `delay`
        never,
        neverHolding,  // never, holding the server grabbed for `delay`
    };

    // Sets the hints (replacing any on the root) and listens for the
    // request; `frame` is the answer, left, top, right, bottom.
    FakeWindowManager(Hints hints, Answer answer, std::chrono::milliseconds delay, kit::Margins frame);
    // Stops listening once the answer in hand is given, and takes the hints
    // off the root.
    ~FakeWindowManager();
    FakeWindowManager(const FakeWindowManager&) = delete;
    FakeWindowManager& operator=(const FakeWindowManager&) = delete;

    // How many requests for a window's frame reached the root so far, once
    // `count` have or `within` has passed.
    int requests(int count, std::chrono::milliseconds within);

private:
    struct Server;
    void listen();
    void answer(unsigned window);

    std::unique_ptr<Server> server_;
    Answer answer_;
    std::chrono::milliseconds delay_;
    kit::Margins frame_;
    std::mutex mutex_;
    std::condition_variable heard_;
    int requests_ = 0;
    int stop_[2] = {-1, -1};
    std::thread listener_;
};

}  // namespace kittest
