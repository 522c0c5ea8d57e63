// A program run without a user (the headless runner): a private home
// folder, and the application object on the offscreen platform, made when
// the program starts or, where the window-system part of the kit is loaded
// on demand, at the first call that needs it.
#pragma once

#include <string>

namespace kit {

// While one lives, HOME, XDG_CONFIG_HOME, XDG_RUNTIME_DIR, TMPDIR and
// TEST_TMPDIR name folders inside a fresh temporary folder (in $TMPDIR, else
// /tmp), removed at its end, so the program never touches the user's files.
class PrivateHome {
public:
    PrivateHome();
    ~PrivateHome();
    PrivateHome(const PrivateHome&) = delete;
    PrivateHome& operator=(const PrivateHome&) = delete;

    const char* path() const { return path_.c_str(); }

    // Removes the folder now (also done at destruction).
    void remove();

private:
    std::string path_;
};

// The headless application: QT_QPA_PLATFORM is offscreen unless set, and a
// message box, dialog or menu nobody scripted is an error. Made at once, or
// at the first use of the window system where this program loads it on
// demand. `argc` and `argv` must outlive the process's use of them.
void useHeadlessWindowSystem(int& argc, char** argv);

// Whether the window-system part of the kit is in the process now.
bool windowSystemLoaded();

// Ends the process with `exitCode` at once: the standard streams are
// flushed and the private home folders living now removed, but nothing else
// is taken down (the application's teardown alone would read the whole font
// configuration, which a run that drew no text never loaded).
[[noreturn]] void endProcessNow(int exitCode);

// For the loader of the window system: makes the application that
// useHeadlessWindowSystem left for later.
void startDeferredWindowSystem();

// Makes the headless application now (part of the window system).
void createHeadlessApplication(int& argc, char** argv);

}  // namespace kit
