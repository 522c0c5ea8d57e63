// The loader of the window-system part of the kit, for a program that links
// only the part without it (the headless runner). Every function of that
// part the program calls is a stub jumping through a slot of
// pelmorWindowSystemSlots (generated from the module's symbols). While its
// slot is empty, a stub calls pelmorLoadWindowSystem, which loads the module
// from the program's own folder, fills every slot, makes the application
// object, and lets the call go on.
#include <dlfcn.h>
#include <errno.h>
#include <limits.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

#include "kit/system/headless.h"

extern "C" {
extern void* pelmorWindowSystemSlots[];
// The names, each ended by a zero byte.
extern const char pelmorWindowSystemNames[];
extern const unsigned pelmorWindowSystemCount;
}

namespace {

bool loaded = false;
bool loading = false;

[[noreturn]] void fail(const std::string& reason) {
    std::fprintf(stderr, "%s: cannot load the window system: %s\n", program_invocation_short_name, reason.c_str());
    kit::endProcessNow(1);
}

// The module beside the running program: never looked up in the current
// folder or through the environment.
std::string modulePath() {
    char self[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0) fail("cannot find the program's own folder");
    std::string path(self, static_cast<std::size_t>(length));
    path.erase(path.find_last_of('/') + 1);
    return path + "libpelmor_kitwin.so";
}

}  // namespace

extern "C" bool pelmorWindowSystemLoaded() { return loaded; }

// Called from the stubs with the caller's argument registers saved.
extern "C" void pelmorLoadWindowSystem() noexcept {
    if (loaded) return;
    if (loading) fail("it was needed while it was being loaded");
    loading = true;
    // Qt reads HOME, XDG_* and TMPDIR, its libraries' initialisers included.
    kit::needPrivateHome();
    void* module = dlopen(modulePath().c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module) {
        const char* error = dlerror();
        fail(error ? error : "unknown error");
    }
    const char* name = pelmorWindowSystemNames;
    for (unsigned i = 0; i < pelmorWindowSystemCount; ++i, name += std::strlen(name) + 1) {
        void* function = dlsym(module, name);
        if (!function) fail(std::string("no function ") + name);
        pelmorWindowSystemSlots[i] = function;
    }
    loaded = true;
    loading = false;
    try {
        kit::startDeferredWindowSystem();
    } catch (const std::exception& e) {
        fail(e.what());
    } catch (...) {
        fail("the application could not be made");
    }
}
