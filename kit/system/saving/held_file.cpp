#include "held_file.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "kit/system/filenames.h"
#include "kit/system/open_to_read.h"

namespace kit {

namespace {

// A look at a name that the system does not follow at its last step: a
// descriptor that opens nothing of the file. Counted by FileOperationFaults,
// which can make it fail as the system would (errno set, -1).
int pathDescriptor(const std::string& path) {
    errno = 0;
    if (failsForTesting(FileOperation::look)) return -1;
    return ::open(path.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
}

// Whether the process sees its own descriptors as names (/proc mounted).
bool descriptorsHaveNames() {
    static const bool named = ::access("/proc/self/fd", X_OK) == 0;
    return named;
}

}  // namespace

HeldFile::~HeldFile() {
    if (fd_ >= 0) ::close(fd_);
}

HeldFile::Found HeldFile::look(std::string_view name) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    facts_ = {};
    name_.clear();
    unnamable_.clear();
    // As many links as the system itself follows in one name.
    constexpr int mostLinks = 40;
    std::string path = fileSystemName(name);
    if (path.empty()) {
        noteFileError(ENOENT);
        return Found::failed;
    }
    for (int links = 0;; ++links) {
        // O_PATH: the file is not opened for anything (a pipe's writer is not
        // released, a device is not touched); O_NOFOLLOW: a link at the last
        // step is held as the link itself, and read through that descriptor.
        const int fd = pathDescriptor(path);
        if (fd < 0) {
            if (errno == ENOENT || errno == ENOTDIR) break;
            noteFileError(errno);
            return Found::failed;
        }
        const FileFacts facts = factsOf(fd);
        if (!facts.exists) {
            ::close(fd);
            return Found::failed;
        }
        if (!S_ISLNK(facts.kind)) {
            fd_ = fd;
            facts_ = facts;
            break;
        }
        if (links == mostLinks) {
            ::close(fd);
            noteFileError(ELOOP);
            return Found::failed;
        }
        std::vector<char> target(PATH_MAX + 1);
        errno = 0;
        const ssize_t n = failsForTesting(FileOperation::look) ? -1 : ::readlinkat(fd, "", target.data(), target.size());
        const int error = errno;
        ::close(fd);
        if (n <= 0 || static_cast<std::size_t>(n) >= target.size()) {
            noteFileError(n < 0 ? error : ENAMETOOLONG);
            return Found::failed;
        }
        const std::string to(target.data(), static_cast<std::size_t>(n));
        // A link's relative target is taken in the link's own folder.
        const std::size_t slash = path.rfind('/');
        path = to[0] == '/' || slash == std::string::npos ? to : path.substr(0, slash + 1) + to;
    }
    bool exact = true;
    name_ = nameFromFileSystem(path, &exact);
    if (!exact) {
        unnamable_ = path;
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
        facts_ = {};
        return Found::unnamable;
    }
    return fd_ >= 0 ? Found::file : Found::none;
}

std::string HeldFile::kindReason() const { return fd_ >= 0 ? fileKindReason(facts_.kind) : std::string(); }

std::string HeldFile::path() const {
    if (fd_ < 0) return fileSystemName(name_);
    return descriptorsHaveNames() ? "/proc/self/fd/" + std::to_string(fd_) : fileSystemName(name_);
}

int HeldFile::open(int flags) const {
    if (fd_ < 0) {
        noteFileError(ENOENT);
        return -1;
    }
    if (failsForTesting(FileOperation::open)) {
        noteFileError(errno);
        return -1;
    }
    errno = 0;
    // Through the process's own name of the descriptor the system opens the
    // file itself, checking the permissions as for its name. Without it,
    // the name is opened and must still be the file.
    const int fd = descriptorsHaveNames()
                       ? ::open(path().c_str(), flags | O_CLOEXEC | O_NOCTTY)
                       : ::open(fileSystemName(name_).c_str(), flags | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) {
        noteFileError(errno);
        return -1;
    }
    if (!sameFile(factsOf(fd), facts_)) {
        ::close(fd);
        noteFileError(ESTALE);
        return -1;
    }
    return fd;
}

bool lookAt(std::string_view name, FileFacts& facts) {
    facts = {};
    const int fd = pathDescriptor(fileSystemName(name));
    if (fd < 0) {
        if (errno == ENOENT || errno == ENOTDIR) return true;
        noteFileError(errno);
        return false;
    }
    facts = factsOf(fd);
    ::close(fd);
    if (!facts.exists) noteFileError(EIO);
    return facts.exists;
}

bool otherFileAt(std::string_view name, const FileFacts& facts) {
    struct stat info {};
    if (::lstat(fileSystemName(name).c_str(), &info) != 0) return false;
    return info.st_dev != facts.device || info.st_ino != facts.inode;
}

HeldFile::Named HeldFile::stillAt(std::string_view name) const {
    FileFacts now;
    if (!lookAt(name, now)) return Named::failed;
    if (!now.exists) return fd_ < 0 ? Named::same : Named::other;
    return sameFile(now, facts_) ? Named::same : Named::other;
}

}  // namespace kit
