// The application object: the one instance of the windowing application, its
// message loop, the idle tasks that carry all background work, and the event
// pump of long computations.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "idle_tasks.h"
#include "kit/window/input.h"

namespace kit {

class Window;

// What a posted test mouse event does.
enum class MouseAction { press, release, doubleClick, move };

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
    // an event loop with no event waiting, one idle pass runs: in the main
    // loop and in the modal loops of form dialogs and file dialogs. Message
    // boxes, popup menus and pumpEvents() hold the passes: the tasks wait
    // until such a box or menu has closed or the pump has returned.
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
    // long computations that must keep the windows alive (accelerators are
    // translated as in the main loop). Returns whether Escape was pressed and
    // released among the events handled.
    bool pumpEvents();

    // Handles the waiting events that are not the user's input and returns,
    // without waiting for more; for a wait on something outside (the print
    // system) that must keep the windows drawn and served (repaints, the
    // clipboard's requests, timers, posted calls) while it runs where no
    // input belongs: inside the making of a dialog, before its loop. The
    // user's keys, clicks and close boxes wait in the window system for the
    // next loop that takes input, so no command, menu or accelerator runs in
    // the middle of what waits. That loop hands them over in their order to
    // the window they were meant for: one that a modal dialog blocks by then
    // (the frame, under the dialog that was being made) drops them, as it
    // drops all input while the dialog is up. Idle passes are held as in
    // pumpEvents(); test input (postKeyForTesting, postMouseForTesting) waits
    // as typed input does, then goes where a typed key or click would go.
    void pumpEventsHoldingInput();

    // --- accelerators -----------------------------------------------------------
    // The one accelerator table. A key press that matches an entry (the key
    // with exactly its modifiers) becomes the command, sent to the main frame
    // with notification 1 before the focused window sees the key; in the
    // main loop, in modeless dialogs and inside pumpEvents(), never while a
    // modal dialog, message box or popup menu runs (nor inside
    // pumpEventsHoldingInput(), which leaves the keys waiting). As the
    // window system does, the key of a command whose menu-bar item is greyed
    // does nothing (the pull-down's opening hook is asked first).
    void setAccelerators(std::vector<Accelerator> table);
    const std::vector<Accelerator>& accelerators() const;

    // --- session ------------------------------------------------------------------
    // The window system asks whether the session may end: the main frame
    // answers (FrameWindow::queryEndSession); true when there is none.
    bool sessionEnding();

    // --- test input ---------------------------------------------------------------
    // Queues a press and a release of a key, named by its Windows virtual-key
    // code, with modifiers (mod bits), as if typed by the user on a US
    // keyboard: the key goes to the window with the focus. `text`
    // (Windows-1252), when given, is what the key types instead (a key of
    // another layout; a virtual key of 0 then names no key).
    void postKeyForTesting(int virtualKey, int modifiers = 0, std::string_view text = {});

    // Queues a mouse event at a point of a window's client area (buttons 1
    // left, 2 right, 3 middle; mod bits). While a window holds the mouse
    // capture the event goes to it, in its own client coordinates.
    void postMouseForTesting(Window& window, MouseAction action, int x, int y, int button = 1,
                             int modifiers = 0);

    // --- windows --------------------------------------------------------------
    // The main frame: the default parent of message boxes and dialogs.
    Window* mainFrame() const;
    void setMainFrame(Window* frame);

    struct State;
    State& state() const { return *d_; }

private:
    void updateIdleTimer();
    void onIdleTimer();

    // Kept apart from the window-system code, so that asking whether an
    // application exists never needs the window system itself.
    static Application* current_;

    std::unique_ptr<State> d_;
};

}  // namespace kit
