#include "held_folder.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "held_file.h"

namespace kit {

namespace {

bool noted(bool succeeded) {
    if (!succeeded) noteFileError(errno);
    return succeeded;
}

// Errors by which the system says that a name is not there: nothing has
// it, or a folder on its way is none.
bool missing(int error) { return error == ENOENT || error == ENOTDIR; }

// Errors by which a file system says that it has no moves that keep a name
// in use (some network and FUSE file systems).
bool noExclusiveMoves(int error) { return error == EINVAL || error == ENOSYS || error == ENOTSUP || error == EOPNOTSUPP; }

}  // namespace

HeldFolder::~HeldFolder() {
    if (fd_ >= 0) ::close(fd_);
}

HeldFolder::HeldFolder(HeldFolder&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), shown_(std::move(other.shown_)) {}

HeldFolder& HeldFolder::operator=(HeldFolder&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = std::exchange(other.fd_, -1);
        shown_ = std::move(other.shown_);
    }
    return *this;
}

bool HeldFolder::hold(const HeldFolder* from, const std::string& path, std::string shown) {
    if (failsForTesting(FileOperation::look)) return noted(false);
    errno = 0;
    const int base = path[0] != '/' && from && from->held() ? from->fd_ : AT_FDCWD;
    const int fd = ::openat(base, path.empty() ? "." : path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return noted(false);
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
    shown_ = std::move(shown);
    return true;
}

FileFacts HeldFolder::facts() const { return factsOf(fd_); }

bool HeldFolder::look(std::string_view name, FileFacts& facts) const {
    facts = {};
    if (failsForTesting(FileOperation::look)) return noted(false);
    errno = 0;
    const int fd = ::openat(fd_, fileSystemName(name).c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return missing(errno) || noted(false);
    errno = 0;
    facts = factsOf(fd);
    const int error = errno;
    ::close(fd);
    errno = error;
    return facts.exists || noted(false);
}

HeldFolder::Named HeldFolder::holds(std::string_view name, const FileFacts& facts) const {
    FileFacts now;
    if (!look(name, now)) return Named::failed;
    if (!now.exists || !facts.exists) return now.exists == facts.exists ? Named::same : Named::other;
    return sameFile(now, facts) ? Named::same : Named::other;
}

NewFile HeldFolder::create(std::string_view name, unsigned mode, int& descriptor) const {
    descriptor = -1;
    int error = 0;
    if (failsForTesting(FileOperation::create)) {
        error = errno;
    } else {
        errno = 0;
        descriptor = ::openat(fd_, fileSystemName(name).c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                              static_cast<mode_t>(mode));
        if (descriptor >= 0) return NewFile::made;
        error = errno;
    }
    noteFileError(error);
    return error == EEXIST ? NewFile::taken : error == ENAMETOOLONG ? NewFile::nameTooLong : NewFile::failed;
}

bool HeldFolder::rename(std::string_view from, std::string_view to) const {
    if (failsForTesting(FileOperation::rename)) return noted(false);
    errno = 0;
    return noted(::renameat(fd_, fileSystemName(from).c_str(), fd_, fileSystemName(to).c_str()) == 0);
}

bool HeldFolder::moveToFreeName(std::string_view from, std::string_view to) const {
    if (failsForTesting(FileOperation::rename)) return noted(false);
    const std::string source = fileSystemName(from), target = fileSystemName(to);
    errno = 0;
    if (::renameat2(fd_, source.c_str(), fd_, target.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (!noExclusiveMoves(errno)) return noted(false);
    // Where the file system cannot refuse a name in use itself, the name is
    // looked at first: a file put there in between is the one thing such a
    // file system leaves to chance.
    struct stat info {};
    if (::fstatat(fd_, target.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0) {
        errno = EEXIST;
        return noted(false);
    }
    if (!missing(errno)) return noted(false);
    errno = 0;
    return noted(::renameat(fd_, source.c_str(), fd_, target.c_str()) == 0);
}

bool HeldFolder::remove(std::string_view name) const {
    if (failsForTesting(FileOperation::remove)) return noted(false);
    errno = 0;
    return noted(::unlinkat(fd_, fileSystemName(name).c_str(), 0) == 0);
}

Linked HeldFolder::link(const HeldFile& file, std::string_view to) const {
    int error = 0;
    if (failsForTesting(FileOperation::link)) {
        error = errno;
    } else {
        errno = 0;
        // The process's name of the held file's descriptor is followed to
        // the file itself: the second name is the held file's, whatever its
        // own name leads to by now.
        if (::linkat(AT_FDCWD, file.path().c_str(), fd_, fileSystemName(to).c_str(), AT_SYMLINK_FOLLOW) == 0)
            return Linked::linked;
        error = errno;
    }
    noteFileError(error);
    return linkFailure(error);
}

bool HeldFolder::sync() const {
    if (failsForTesting(FileOperation::sync)) return noted(false);
    errno = 0;
    // A descriptor that holds a folder without opening it cannot sync it:
    // the folder itself is opened through it.
    const int folder = ::openat(fd_, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) return noted(false);
    return noted(syncedFolder(folder));
}

}  // namespace kit
