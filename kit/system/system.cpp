/*
 * Answers questions about memory, folders and processors by asking the kernel, the environment and
 * the user database, each with a fallback for when the first source gives nothing. The queries
 * stand alone; the state kept between calls is the fixed memory figure for tests and the control
 * groups' limit. Folder names are built in the file system's own form and converted by
 * nameFromFileSystem on the way out, so system calls must come before that conversion.
 */
#include "system.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <pwd.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "controlgroups.h"
#include "filenames.h"
#include "headless.h"

namespace kit {

namespace {

// Any negative value means that no figure is fixed; 0 is a real figure and reports a machine with
// no memory left.
std::atomic<std::int64_t> memoryOverride{-1};

// The figure of one "Name:   1234 kB" line of /proc/meminfo, in bytes.
bool meminfoField(const char* line, const char* name, std::uint64_t* bytes) {
    std::size_t n = std::strlen(name);
    // The colon must follow the name directly, so a longer field name that begins the same does
    // not match.
    if (std::strncmp(line, name, n) != 0 || line[n] != ':') return false;
    char* end = nullptr;
    errno = 0;
    unsigned long long value = std::strtoull(line + n + 1, &end, 10);
    if (end == line + n + 1 || errno == ERANGE) return false;
    while (*end == ' ' || *end == '\t') ++end;
    std::uint64_t unit = std::strncmp(end, "kB", 2) == 0 ? 1024 : 1;
    // The division comes first because the product itself would wrap. "16 kB" passes and gives
    // 16384.
    if (value > std::numeric_limits<std::uint64_t>::max() / unit) return false;
    *bytes = value * unit;
    return true;
}

std::string homeFolder() {
    // An empty HOME counts as unset; the user database is asked next.
    const char* home = std::getenv("HOME");
    if (home && *home) return home;
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) return pw->pw_dir;
    return "/tmp";
}

// Creates a folder and its missing parents; an existing one is fine.
void makeFolders(const std::string& path) {
    // Starts at 1 to skip a leading slash: "/a/b" makes "/a", then "/a/b". The first failure other
    // than an existing name ends the walk, as nothing below it could be made.
    for (std::size_t i = 1; i <= path.size(); ++i) {
        if (i == path.size() || path[i] == '/') {
            std::string part = path.substr(0, i);
            if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return;
        }
    }
}

std::string processFolder() {
    char buffer[PATH_MAX];
    if (::getcwd(buffer, sizeof buffer)) return nameFromFileSystem(buffer);
    return ".";
}

}  // namespace

std::uint64_t memoryForProcess() {
    // Starting at the maximum lets a limit that cannot be read drop out of the minimum.
    std::uint64_t most = std::numeric_limits<std::uint64_t>::max();
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long pageSize = ::sysconf(_SC_PAGESIZE);
    if (pages > 0 && pageSize > 0) most = static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(pageSize);
    rlimit space{};
    if (::getrlimit(RLIMIT_AS, &space) == 0 && space.rlim_cur != RLIM_INFINITY)
        most = std::min<std::uint64_t>(most, space.rlim_cur);
    static const std::uint64_t groups = groupMemoryLimit("");
    return std::min(most, groups);
}

std::uint64_t availableMemory() {
    std::int64_t fixed = memoryOverride.load();
    if (fixed >= 0) return static_cast<std::uint64_t>(fixed);

    std::FILE* f = std::fopen("/proc/meminfo", "r");
    if (!f) return std::numeric_limits<std::uint64_t>::max();
    // Kernels before 3.14 have no MemAvailable; free plus page cache is the
    // usual estimate there.
    std::uint64_t available = 0, free = 0, cached = 0;
    bool haveAvailable = false, haveFree = false;
    char line[256];
    while (std::fgets(line, sizeof line, f)) {
        if (meminfoField(line, "MemAvailable", &available)) haveAvailable = true;
        else if (meminfoField(line, "MemFree", &free)) haveFree = true;
        else meminfoField(line, "Cached", &cached);
    }
    std::fclose(f);
    if (haveAvailable) return available;
    if (haveFree) return free + cached;
    return std::numeric_limits<std::uint64_t>::max();
}

void setAvailableMemoryForTesting(std::int64_t bytes) { memoryOverride.store(bytes < 0 ? -1 : bytes); }

std::string programFolder() {
    char buffer[PATH_MAX];
    ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0) return processFolder();
    // readlink writes no terminating zero, so the name is bounded by the length it returned.
    std::string path = nameFromFileSystem(std::string_view(buffer, static_cast<std::size_t>(n)));
    std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return processFolder();
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string configFolder() {
    needPrivateHome();
    // A relative XDG_CONFIG_HOME is invalid by the XDG rules and is ignored.
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    std::string base = (xdg && xdg[0] == '/') ? std::string(xdg) : homeFolder() + "/.config";
    while (base.size() > 1 && base.back() == '/') base.pop_back();
    // A base of "/" is emptied first, giving "/pelmor" and not "//pelmor".
    std::string folder = (base == "/" ? std::string() : base) + "/pelmor";
    makeFolders(folder);
    return nameFromFileSystem(folder);
}

unsigned processorCount() {
    cpu_set_t set;
    CPU_ZERO(&set);
    // The call fails where the kernel's processor mask is larger than cpu_set_t; the thread
    // library's count, which may be 0, then serves.
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
        int count = CPU_COUNT(&set);
        if (count > 0) return static_cast<unsigned>(count);
    }
    unsigned count = std::thread::hardware_concurrency();
    return count > 0 ? count : 1;
}

}  // namespace kit
