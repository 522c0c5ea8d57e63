// Test support of the platform layer: every test program starts through
// TestEnvironment, which makes the run headless and private.
#pragma once

#include <memory>
#include <string>

namespace kit {

class Pane;
class Window;
enum class ScrollAxis;

// Sets QT_QPA_PLATFORM=offscreen when unset, points HOME, XDG_CONFIG_HOME,
// XDG_RUNTIME_DIR, TMPDIR and TEST_TMPDIR into a fresh temporary folder
// (removed at destruction), CUPS_SERVER at a print scheduler that is not
// there, and creates the kit's application object, so tests never touch the
// user's files, see the machine's printers or need a display. A message
// box that no scripted answerer answers is an error (an exception) rather
// than a modal box waiting for nobody.
class TestEnvironment {
public:
    TestEnvironment(int& argc, char** argv);
    ~TestEnvironment();
    TestEnvironment(const TestEnvironment&) = delete;
    TestEnvironment& operator=(const TestEnvironment&) = delete;

    // The private home folder of this test program.
    const char* home() const;

    // Ends the process with `exitCode` at once, for a command-line tool
    // whose end nothing observes: the standard streams are flushed and the
    // private folder removed, but the application is not taken down (that
    // alone would read the whole font configuration, which a run that drew
    // no text never loaded).
    [[noreturn]] void exitNow(int exitCode);

private:
    struct State;
    State* state_;
};

// Drives a pane's scroll bar as the user would: a line, page, top or bottom
// action (sb codes), or dragging the thumb to a position (sb::thumbTrack)
// and letting it go (sb::thumbPosition).
void scrollBarActionForTesting(Pane& pane, ScrollAxis axis, int code, int thumbPosition = 0);

// For the test-side programs that run the real application: while one
// lives, XDG_CONFIG_HOME names a fresh temporary folder (removed at its
// end), so the program neither reads nor writes the user's settings. Make
// it before the application.
class PrivateConfigFolder {
public:
    PrivateConfigFolder();
    ~PrivateConfigFolder();
    PrivateConfigFolder(const PrivateConfigFolder&) = delete;
    PrivateConfigFolder& operator=(const PrivateConfigFolder&) = delete;

private:
    struct State;
    std::unique_ptr<State> d_;
};

// Tells when a top-level window has first been painted: painted() turns
// true when the window's picture (its own and its children's) is being
// drawn for the window system, and stays true. By the next pass of the
// event loop that picture is done. Make it before the event loop has run
// with the window shown.
class FirstPaintWatch {
public:
    explicit FirstPaintWatch(Window& window);
    ~FirstPaintWatch();
    FirstPaintWatch(const FirstPaintWatch&) = delete;
    FirstPaintWatch& operator=(const FirstPaintWatch&) = delete;

    bool painted() const;

private:
    struct State;
    std::unique_ptr<State> d_;
};

// Writes a PNG of a shown top-level window as it is drawn now (its own
// pixels and its children's, without the window system's frame). False
// when the window has no picture or the file cannot be written.
bool saveWindowPicture(Window& window, const std::string& path);

}  // namespace kit
