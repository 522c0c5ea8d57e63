#include "open_to_read.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "filenames.h"

namespace kit {

namespace {

// The descriptor of this process that a name such as /dev/stdin, /dev/fd/N
// or /proc/self/fd/N stands for; -1 for any other name.
int descriptorNamed(const std::string& name) {
    if (name == "/dev/stdin") return 0;
    for (const std::string_view prefix : {std::string_view("/dev/fd/"), std::string_view("/proc/self/fd/")}) {
        if (name.size() <= prefix.size() || name.size() > prefix.size() + 9 ||
            name.compare(0, prefix.size(), prefix) != 0)
            continue;
        int fd = 0;
        for (std::size_t i = prefix.size(); i < name.size(); ++i) {
            if (name[i] < '0' || name[i] > '9') return -1;
            fd = fd * 10 + (name[i] - '0');
        }
        return fd;
    }
    return -1;
}

// A socket has no opening by its name, not even through /dev/stdin: when
// the file `info` tells of (the name's) is a socket that this process holds
// under the descriptor the name stands for, a copy of that descriptor;
// else -1.
int socketNamed(const std::string& name, const struct stat& info) {
    const int fd = descriptorNamed(name);
    struct stat held {};
    if (fd < 0 || ::fstat(fd, &held) != 0 || !S_ISSOCK(held.st_mode) || info.st_dev != held.st_dev ||
        info.st_ino != held.st_ino)
        return -1;
    return ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
}

// The null device reads as an empty file: a tool's "no input" (cron's, a
// shell's < /dev/null). Linux gives it the same number everywhere.
bool isNullDevice(const struct stat& info) { return S_ISCHR(info.st_mode) && info.st_rdev == makedev(1, 3); }

// Opens for reading the file that `named` (an O_PATH descriptor) holds:
// through its own entry in /proc, never by the name again, so that what is
// read is what was judged. -1 and errno when it cannot be opened.
int openHeld(int named, int flags) {
    const std::string held = "/proc/self/fd/" + std::to_string(named);
    return ::open(held.c_str(), flags | O_RDONLY | O_NOCTTY | O_CLOEXEC);
}

// A named pipe that no writer has opened yet reads as ended at once. Its
// reader waits until a writer comes and writes or leaves: a pipe opened
// without waiting reports its end only once a writer has come (as Linux
// polls a pipe), and a pipe that has a writer, or had one, reports at once
// what it holds or that it ended.
void waitForWriter(int fd, std::string& why) {
    pollfd wanted{fd, POLLIN, 0};
    while (::poll(&wanted, 1, -1) < 0) {
        if (errno != EINTR) {
            why = std::strerror(errno);
            return;
        }
    }
}

// -1, with the system's reason in `why`, for a failed open.
int opened(int fd, std::string& why) {
    if (fd < 0) why = std::strerror(errno != 0 ? errno : EIO);
    return fd;
}

// Opens, for a reader that takes `accepted`, the file that `named` holds,
// of the kind `info` tells; -1 and `why` when it is not read. Only what is
// read is opened: an ordinary file, and for a tool the null device, a pipe
// (waited on until a writer came) and a terminal. A terminal is told from
// the other devices only by opening it: a tool opens a device to judge it.
int openJudged(int named, const struct stat& info, const std::string& path, Readable accepted, std::string& why) {
    const unsigned mode = info.st_mode;
    const bool tool = accepted == Readable::streamsToo;
    if (S_ISREG(mode) || (tool && isNullDevice(info))) return opened(openHeld(named, 0), why);
    if (!tool || !(S_ISFIFO(mode) || S_ISCHR(mode) || S_ISSOCK(mode))) {
        why = fileKindReason(mode);
        return -1;
    }
    if (S_ISSOCK(mode)) {
        const int fd = socketNamed(path, info);
        if (fd < 0) why = fileKindReason(mode);
        return fd;
    }
    // Without waiting: a named pipe opens at once, with a writer or not,
    // and is waited on as a tool's input is only once it was judged.
    const int fd = opened(openHeld(named, O_NONBLOCK), why);
    if (fd < 0) return -1;
    if (S_ISCHR(mode) && !::isatty(fd)) why = fileKindReason(mode);
    if (why.empty() && S_ISFIFO(mode)) waitForWriter(fd, why);
    if (why.empty()) {
        const int flags = ::fcntl(fd, F_GETFL);
        if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) why = std::strerror(errno);
    }
    if (why.empty()) return fd;
    ::close(fd);
    return -1;
}

}  // namespace

std::string fileKindReason(unsigned mode) {
    if (S_ISREG(mode)) return {};
    if (S_ISDIR(mode)) return std::strerror(EISDIR);
    if (S_ISFIFO(mode)) return "Is a named pipe";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "Is a device";
    if (S_ISSOCK(mode)) return "Is a socket";
    return "Is not a regular file";
}

std::FILE* openToRead(std::string_view name, Readable accepted, std::string& why) {
    why.clear();
    const std::string path = fileSystemName(name);
    if (const BeforeOpening* before = BeforeOpening::innermost()) (*before)(path);
    // The name alone, judged by what it leads to: no read end of a pipe is
    // opened (a writer waiting for its reader would be let go into a pipe
    // closed at once), no device is opened, nothing waits.
    errno = ENOENT;
    const int named = path.empty() ? -1 : ::open(path.c_str(), O_PATH | O_CLOEXEC);
    if (named < 0) {
        why = std::strerror(errno != 0 ? errno : EIO);
        return nullptr;
    }
    struct stat info {};
    const int fd = ::fstat(named, &info) == 0 ? openJudged(named, info, path, accepted, why) : opened(-1, why);
    ::close(named);
    std::FILE* file = fd >= 0 ? ::fdopen(fd, "rb") : nullptr;
    if (fd >= 0 && !file) {
        why = std::strerror(errno != 0 ? errno : ENOMEM);
        ::close(fd);
    }
    return file;
}

}  // namespace kit
