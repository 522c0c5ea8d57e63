// A program run without a user (the headless runner): a private home
// folder, and the application object on the offscreen platform, made when
// the program starts or, where the window-system part of the kit is loaded
// on demand, at the first call that needs it.
#pragma once

#include <string>

namespace kit {

// While one lives, HOME, XDG_CONFIG_HOME, XDG_RUNTIME_DIR, TMPDIR and
// TEST_TMPDIR name folders inside a fresh temporary folder (in $TMPDIR, else
// /tmp), removed at its end, so the program never touches the user's files;
// CUPS_SERVER names a print scheduler that is not there, so the program
// sees none of the machine's printers.
//
// One made `atFirstNeed` costs nothing until needPrivateHome() is called:
// a run that reads no configuration, starts no command, loads no library
// and no window system never makes a folder. Until then the variables name
// /dev/null, so a reader that did not ask for the home first fails instead
// of reaching the user's files.
class PrivateHome {
public:
    enum class Made { now, atFirstNeed };

    explicit PrivateHome(Made made = Made::now);
    ~PrivateHome();
    PrivateHome(const PrivateHome&) = delete;
    PrivateHome& operator=(const PrivateHome&) = delete;

    // The folder; empty while one made at first need is still waiting.
    const char* path() const { return path_.c_str(); }

    // Removes the folder now (also done at destruction).
    void remove();

private:
    friend void needPrivateHome();
    void make();

    std::string parent_;  // where the folder goes
    std::string path_;
};

// Makes the private home left for its first need, if there is one not made
// yet. Called first by everything that reads the folders it names or starts
// what may read them: the configuration folder, a command, a user library
// or callback, the window system.
void needPrivateHome();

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

// Makes the headless application now (part of the window system), with
// the private home a run left for its first need.
void createHeadlessApplication(int& argc, char** argv);

}  // namespace kit
