#include "command.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "headless.h"
#include "kit/fonts/text_codec.h"

extern char** environ;

namespace kit {

namespace {

const char* shellOverride = nullptr;

// The file system's bytes (UTF-8) of a Windows-1252 text.
std::string systemBytes(std::string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 4);
    for (char byte : text) {
        const char32_t c = codePointOf1252(static_cast<unsigned char>(byte));
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

bool enterable(const std::string& path) {
    struct stat info {};
    return !path.empty() && ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

// The file actions and attributes of one start, released whatever happens.
struct Spawn {
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    bool ok = false;

    Spawn() {
        if (posix_spawn_file_actions_init(&actions) != 0) return;
        if (posix_spawnattr_init(&attributes) != 0) {
            posix_spawn_file_actions_destroy(&actions);
            return;
        }
        ok = true;
    }
    ~Spawn() {
        if (!ok) return;
        posix_spawnattr_destroy(&attributes);
        posix_spawn_file_actions_destroy(&actions);
    }
    Spawn(const Spawn&) = delete;
    Spawn& operator=(const Spawn&) = delete;
};

}  // namespace

bool canEnterFolder(std::string_view folder) { return enterable(systemBytes(folder)); }

int runCommand(std::string_view command, std::string_view folder) {
    // The child inherits the environment, and with it the home it names.
    needPrivateHome();
    std::fflush(nullptr);
    const std::string text = systemBytes(command);
    const std::string where = systemBytes(folder);
    const char* shell = shellOverride ? shellOverride : "/bin/sh";

    Spawn spawn;
    if (!spawn.ok) return -1;
    // The child gets its input from /dev/null, starts in the folder and
    // keeps only the standard output and error streams: data files, library
    // handles and the windowing system's descriptors stay here.
    bool prepared = posix_spawn_file_actions_addopen(&spawn.actions, 0, "/dev/null", O_RDONLY, 0) == 0 &&
                    (!enterable(where) || posix_spawn_file_actions_addchdir_np(&spawn.actions, where.c_str()) == 0) &&
                    posix_spawn_file_actions_addclosefrom_np(&spawn.actions, 3) == 0;
    // Signals start at their defaults and unblocked, as in a fresh shell.
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    prepared = prepared && posix_spawnattr_setsigmask(&spawn.attributes, &none) == 0 &&
               posix_spawnattr_setsigdefault(&spawn.attributes, &all) == 0 &&
               posix_spawnattr_setflags(&spawn.attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF) == 0;
    if (!prepared) return -1;

    char* const argv[] = {const_cast<char*>("sh"), const_cast<char*>("-c"), const_cast<char*>(text.c_str()),
                          nullptr};
    pid_t child = 0;
    if (posix_spawn(&child, shell, &spawn.actions, &spawn.attributes, argv, environ) != 0) return -1;

    int status = 0;
    while (::waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

void setCommandShellForTesting(const char* path) { shellOverride = path; }

}  // namespace kit
