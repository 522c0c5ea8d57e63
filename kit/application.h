// The application object: the one instance of the windowing application, its
// message loop, the idle tasks that carry all background work, and the event
// pump of long computations.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>

#include "kit/idle_tasks.h"

namespace kit {

class Window;

class Application {
public:
    // Creates the windowing application from the command line. Only one may
    // exist at a time. Numbers stay in the "C" locale whatever the
    // environment asks for.
    Application(int& argc, char** argv);
    ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // The application object, or null when none exists.
    static Application* instance();

    // Runs the message loop until quit() is reached; returns the exit code
    // given to quit().
    int run();

    // Asks the loop to end with `exitCode` once the events queued before this
    // request have been handled. Asked before run(), run() returns at once.
    void quit(int exitCode = 0);

    // --- idle tasks ---------------------------------------------------------
    // While tasks exist a zero-interval timer is armed; each time it fires in
    // the message loop with no event waiting, one idle pass runs. No pass runs
    // inside pumpEvents() or a modal loop (a message box): the tasks wait
    // until the main loop is back in control.
    IdleTaskId addIdleTask(IdleTask task);
    bool removeIdleTask(IdleTaskId id);
    bool hasIdleTask(IdleTaskId id) const;
    std::size_t idleTaskCount() const;
    bool idleTimerArmed() const;

    // Runs `passes` idle passes at once, as the loop would, for tests and
    // callers that drive the application by hand. A pass does nothing while
    // an event is waiting. Returns the number of passes that ran.
    int runIdlePasses(int passes);

    // --- events ---------------------------------------------------------------
    // Queues a call to be made from the event loop, after the events already
    // waiting.
    void post(std::function<void()> call);

    // Whether events that the kit posted (calls, quit, key events of tests)
    // are waiting. Input that the window system has not yet handed over is
    // not visible here; the loop delivers it between two idle passes.
    bool hasPendingEvents() const;

    // Handles the waiting events and returns, without waiting for more; for
    // long computations that must keep the windows alive. Returns whether
    // Escape was pressed and released among the events handled.
    bool pumpEvents();

    // Queues a press and a release of a key, named by its Windows virtual-key
    // code (0x1B Escape, 0x0D Return, 0x20 space, '0'-'9', 'A'-'Z'), as if
    // typed by the user.
    void postKeyForTesting(int virtualKey);

    // --- windows --------------------------------------------------------------
    // The main frame: the default parent of message boxes and dialogs.
    Window* mainFrame() const;
    void setMainFrame(Window* frame);

    struct State;

private:
    void updateIdleTimer();
    void onIdleTimer();

    std::unique_ptr<State> d_;
};

}  // namespace kit
