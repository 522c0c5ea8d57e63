#include "headless.h"

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

// Defined by the loader when this program loads the window system on
// demand: whether it is loaded. Absent (null) in a program linked with it.
extern "C" __attribute__((weak)) bool pelmorWindowSystemLoaded();

namespace kit {

namespace {

std::vector<PrivateHome*>& livingHomes() {
    static std::vector<PrivateHome*> homes;
    return homes;
}

// The home made at its first need, until then.
PrivateHome* waitingHome = nullptr;

const char* const namedFolders[] = {"HOME", "XDG_CONFIG_HOME", "XDG_RUNTIME_DIR", "TMPDIR", "TEST_TMPDIR"};

int* deferredArgc = nullptr;
char** deferredArgv = nullptr;

std::string temporaryFolder() {
    const char* tmp = std::getenv("TMPDIR");
    std::string folder = tmp && *tmp ? tmp : "/tmp";
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    return folder;
}

}  // namespace

PrivateHome::PrivateHome(Made made) {
    // A home waiting now is made first: its variables name its folders, the
    // new one goes in its temporary folder.
    needPrivateHome();
    parent_ = temporaryFolder();
    livingHomes().push_back(this);
    if (made == Made::now) {
        make();
        return;
    }
    waitingHome = this;
    for (const char* name : namedFolders) setenv(name, "/dev/null", 1);
}

PrivateHome::~PrivateHome() {
    remove();
    if (waitingHome == this) waitingHome = nullptr;
    std::erase(livingHomes(), this);
}

void PrivateHome::make() {
    std::string pattern = parent_ + "/pelmor-test-XXXXXX";
    if (!mkdtemp(pattern.data())) {
        std::perror("cannot make a private home folder");
        endProcessNow(1);
    }
    path_ = pattern;
    const std::string config = path_ + "/.config";
    const std::string runtime = path_ + "/runtime";
    // Test programs run as parallel shards: each one's temporary files
    // (GoogleTest's TempDir() included) go to its own folder.
    const std::string temp = path_ + "/tmp/";
    std::error_code error;
    for (const std::string& folder : {temp, config, runtime}) std::filesystem::create_directories(folder, error);
    chmod(runtime.c_str(), 0700);
    setenv("HOME", path_.c_str(), 1);
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    setenv("TEST_TMPDIR", temp.c_str(), 1);
    setenv("TMPDIR", temp.c_str(), 1);
    // Nor the machine's printers: the print scheduler's socket named here
    // is not there, so no printer is installed for the program.
    setenv("CUPS_SERVER", (path_ + "/no-print-scheduler").c_str(), 1);
}

void PrivateHome::remove() {
    if (path_.empty()) return;
    std::error_code error;
    std::filesystem::remove_all(path_, error);
}

void needPrivateHome() {
    if (!waitingHome) return;
    PrivateHome* home = waitingHome;
    waitingHome = nullptr;
    home->make();
}

void useHeadlessWindowSystem(int& argc, char** argv) {
    deferredArgc = &argc;
    deferredArgv = argv;
    if (!pelmorWindowSystemLoaded) {
        createHeadlessApplication(argc, argv);
        return;
    }
    // Of the locale the application object will set (from the environment,
    // numbers in "C"), what the kit and the interpreter read, from the start:
    // nothing a program computes may depend on whether it needed the window
    // system before. They read character classes and case (LC_CTYPE) and the
    // system's messages (LC_MESSAGES); numbers stay in "C" throughout. The
    // other categories (collation, time, money, paper, names, addresses,
    // telephone, measurement) only the window system reads, and it sets them:
    // loading each one's file from the start would be wasted on most runs.
    std::setlocale(LC_CTYPE, "");
    std::setlocale(LC_MESSAGES, "");
}

void startDeferredWindowSystem() {
    static int argc = 1;
    static char name[] = "pelmor";
    static char* argv[] = {name, nullptr};
    if (deferredArgc)
        createHeadlessApplication(*deferredArgc, deferredArgv);
    else
        createHeadlessApplication(argc, argv);
}

bool windowSystemLoaded() { return !pelmorWindowSystemLoaded || pelmorWindowSystemLoaded(); }

void endProcessNow(int exitCode) {
    std::fflush(nullptr);
    for (PrivateHome* home : livingHomes()) home->remove();
    std::_Exit(exitCode);
}

}  // namespace kit
