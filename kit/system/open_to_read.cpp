#include "open_to_read.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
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

// A socket has no opening by its name, not even through /dev/stdin: for a
// name that stands for a descriptor of this process which is that socket, a
// copy of the descriptor; else -1.
int socketNamed(const std::string& name) {
    const int fd = descriptorNamed(name);
    struct stat named {};
    struct stat held {};
    if (fd < 0 || ::stat(name.c_str(), &named) != 0 || ::fstat(fd, &held) != 0 || !S_ISSOCK(held.st_mode) ||
        named.st_dev != held.st_dev || named.st_ino != held.st_ino)
        return -1;
    return ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
}

// Why the file open on `fd`, of kind `mode`, is not read; empty when it is.
std::string refusal(int fd, unsigned mode, Readable accepted) {
    if (S_ISREG(mode) || accepted == Readable::filesOnly) return fileKindReason(mode);
    if (S_ISFIFO(mode) || S_ISSOCK(mode) || (S_ISCHR(mode) && ::isatty(fd))) return {};
    return fileKindReason(mode);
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
    // Without waiting: a named pipe opens at once, with a writer or not, and
    // a terminal does not become the process's own.
    errno = ENOENT;
    int fd = path.empty() ? -1 : ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    // A copy of a descriptor the process holds (a socket) keeps the flags
    // it shares with the original.
    const bool ownFlags = fd >= 0;
    if (fd < 0 && errno == ENXIO) {
        if (accepted == Readable::streamsToo) fd = socketNamed(path);
        struct stat info {};
        if (fd < 0 && ::stat(path.c_str(), &info) == 0 && S_ISSOCK(info.st_mode)) why = fileKindReason(info.st_mode);
        errno = ENXIO;
    }
    if (fd < 0) {
        if (why.empty()) why = std::strerror(errno != 0 ? errno : EIO);
        return nullptr;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0)
        why = std::strerror(errno != 0 ? errno : EIO);
    else
        why = refusal(fd, info.st_mode, accepted);
    if (why.empty() && S_ISFIFO(info.st_mode)) waitForWriter(fd, why);
    if (why.empty() && ownFlags) {
        const int flags = ::fcntl(fd, F_GETFL);
        if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) why = std::strerror(errno);
    }
    std::FILE* file = why.empty() ? ::fdopen(fd, "rb") : nullptr;
    if (!file) {
        if (why.empty()) why = std::strerror(errno != 0 ? errno : ENOMEM);
        ::close(fd);
    }
    return file;
}

}  // namespace kit
