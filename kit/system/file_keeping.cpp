#include "file_keeping.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "filenames.h"

namespace kit {

namespace {

// Notes the reason of a failed call, as every file function of the kit does.
bool noted(bool succeeded) {
    if (!succeeded) noteFileError(errno);
    return succeeded;
}

FileFacts factsFrom(const struct stat& info) {
    FileFacts facts;
    facts.exists = true;
    facts.owner = info.st_uid;
    facts.group = info.st_gid;
    facts.mode = info.st_mode & 07777;
    facts.names = info.st_nlink;
    facts.device = info.st_dev;
    facts.inode = info.st_ino;
    facts.size = info.st_size > 0 ? static_cast<std::uint64_t>(info.st_size) : 0;
    return facts;
}

// Errors by which the system says that it does not allow a change of owner
// (or a second name) here, as opposed to failing to make one.
bool notAllowed(int error) {
    return error == EPERM || error == EACCES || error == EINVAL || error == ENOTSUP || error == EOPNOTSUPP ||
           error == ENOSYS || error == EROFS;
}

}  // namespace

FileFacts factsOf(std::string_view name, bool followLinks) {
    struct stat info {};
    if (name.empty()) return {};
    const std::string path = fileSystemName(name);
    if ((followLinks ? ::stat(path.c_str(), &info) : ::lstat(path.c_str(), &info)) != 0) return {};
    return factsFrom(info);
}

FileFacts factsOf(std::FILE* file) {
    struct stat info {};
    if (!file || ::fstat(::fileno(file), &info) != 0) return {};
    return factsFrom(info);
}

Given giveOwner(std::FILE* file, unsigned owner, unsigned group) {
    const FileFacts now = factsOf(file);
    if (now.exists && now.owner == owner && now.group == group) return Given::given;
    // The group alone where the owner is right: a user may give a file of
    // theirs any group they are in, but no other owner.
    const uid_t newOwner = now.exists && now.owner == owner ? static_cast<uid_t>(-1) : static_cast<uid_t>(owner);
    if (!failsForTesting(FileOperation::owner)) {
        errno = 0;
        if (::fchown(::fileno(file), newOwner, static_cast<gid_t>(group)) == 0) return Given::given;
    }
    const int error = errno;
    noted(false);
    return notAllowed(error) ? Given::refused : Given::failed;
}

bool giveMode(std::FILE* file, unsigned mode) {
    if (failsForTesting(FileOperation::mode)) return noted(false);
    errno = 0;
    return noted(::fchmod(::fileno(file), static_cast<mode_t>(mode & 07777)) == 0);
}

bool syncFile(std::FILE* file) {
    if (failsForTesting(FileOperation::sync)) return noted(false);
    errno = 0;
    if (std::fflush(file) != 0) return noted(false);
    while (::fsync(::fileno(file)) != 0) {
        if (errno != EINTR) return noted(false);
    }
    return true;
}

bool syncFolderOf(std::string_view name) {
    if (failsForTesting(FileOperation::sync)) return noted(false);
    std::string path = fileSystemName(name);
    const std::size_t slash = path.rfind('/');
    path = slash == std::string::npos ? std::string(".") : slash == 0 ? std::string("/") : path.substr(0, slash);
    errno = 0;
    const int folder = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) return noted(false);
    int result = 0;
    while ((result = ::fsync(folder)) != 0 && errno == EINTR) {
    }
    // Some file systems sync no folders (and say so): their names are as
    // safe as they can make them.
    const bool synced = result == 0 || errno == EINVAL || errno == EROFS || errno == ENOTSUP;
    const int error = errno;
    ::close(folder);
    errno = error;
    return noted(synced);
}

Linked linkFile(std::string_view from, std::string_view to) {
    if (!failsForTesting(FileOperation::link)) {
        errno = 0;
        if (::link(fileSystemName(from).c_str(), fileSystemName(to).c_str()) == 0) return Linked::linked;
    }
    const int error = errno;
    noted(false);
    return notAllowed(error) || error == EMLINK || error == EXDEV ? Linked::unsupported : Linked::failed;
}

std::FILE* openForRewrite(std::string_view name) {
    errno = 0;
    const int fd = ::open(fileSystemName(name).c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) {
        noted(false);
        return nullptr;
    }
    std::FILE* file = ::fdopen(fd, "wb");
    if (!file) {
        noted(false);
        ::close(fd);
    }
    return file;
}

bool copyBytesInto(std::string_view from, std::FILE* to) {
    std::FILE* in = openFile(from, "rb");
    if (!in) return false;
    std::vector<char> block(64 * 1024);
    bool ok = std::fseek(to, 0, SEEK_SET) == 0 || noted(false);
    std::uint64_t copied = 0;
    while (ok) {
        bool failed = false;
        const std::size_t n = readFile(in, block.data(), block.size(), failed);
        if (failed) ok = false;
        if (n > 0 && writeFile(to, block.data(), n) != n) ok = false;
        copied += n;
        if (n < block.size()) break;
    }
    std::fclose(in);
    if (!ok) return false;
    // The old bytes past the new end go; then the disk holds the file.
    if (std::fflush(to) != 0 || ::ftruncate(::fileno(to), static_cast<off_t>(copied)) != 0) return noted(false);
    return syncFile(to);
}

}  // namespace kit
