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

// A path split at its last "/": the folder part with its "/" (empty where
// it has none) and the name after it.
struct Split {
    std::string folder;
    std::string name;
};

Split split(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return {{}, path};
    return {path.substr(0, slash + 1), path.substr(slash + 1)};
}

// A name that is no file's own within its folder ("", ".", "..") stands for
// a folder: it is looked at as one, and refused as what it is.
std::string asName(const std::string& name) { return name.empty() ? std::string(".") : name; }

// As many links as the system itself follows in one name.
constexpr int kMostLinks = 40;

}  // namespace

HeldFile::~HeldFile() {
    if (fd_ >= 0) ::close(fd_);
}

HeldFile::Found HeldFile::look(std::string_view name) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    facts_ = {};
    leaf_.clear();
    unnamable_.clear();
    if (name.empty()) {
        noteFileError(ENOENT);
        return Found::noFolder;
    }
    // The folder as the user gave it; one given relative to the current
    // folder is named from the current folder's path, never left blank.
    const Split given = split(std::string(name));
    const std::string shownFolder = given.folder.rfind('/', 0) == 0 ? given.folder : currentFolder() + given.folder;
    // The folder's file-system bytes, for a name that has no Windows-1252
    // form at the end of the links.
    std::string bytes = fileSystemName(given.folder);
    if (!folder_.hold(nullptr, bytes, shownFolder)) {
        const int error = lastFileErrorNumber();
        return error == ENOENT || error == ENOTDIR || error == EACCES ? Found::noFolder : Found::failed;
    }
    std::string leaf = asName(fileSystemName(given.name));
    bool exact = true;
    for (int links = 0;; ++links) {
        // O_PATH: the file is not opened for anything (a pipe's writer is not
        // released, a device is not touched); O_NOFOLLOW: a link at the last
        // step is held as the link itself, and read through that descriptor.
        errno = 0;
        const int fd = failsForTesting(FileOperation::look)
                           ? -1
                           : ::openat(folder_.descriptor(), leaf.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) {
            if (errno == ENOENT || errno == ENOTDIR) break;
            noteFileError(errno);
            return Found::failed;
        }
        FileFacts facts;
        if (!lookAtOpen(fd, facts)) {
            ::close(fd);
            return Found::failed;
        }
        if (!S_ISLNK(facts.kind)) {
            fd_ = fd;
            facts_ = facts;
            break;
        }
        if (links == kMostLinks) {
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
        // The link's target is taken in the folder the link lies in: its
        // folder part held from there, as the system would follow it.
        const Split to = split(std::string(target.data(), static_cast<std::size_t>(n)));
        if (!to.folder.empty()) {
            bool folderExact = true;
            const std::string shown = nameFromFileSystem(to.folder, &folderExact);
            exact = exact && folderExact;
            HeldFolder next;
            if (!next.hold(&folder_, to.folder, to.folder[0] == '/' ? shown : folder_.shown() + shown)) {
                const int failure = lastFileErrorNumber();
                if (failure != ENOENT && failure != ENOTDIR) return Found::failed;
                // A link into a folder that does not exist leads nowhere: the
                // name is named, but the folder cannot be held to save in.
                leaf_ = nameFromFileSystem(to.name);
                return Found::noFolder;
            }
            folder_ = std::move(next);
            bytes = to.folder[0] == '/' ? to.folder : bytes + to.folder;
        }
        leaf = asName(to.name);
    }
    bool leafExact = true;
    leaf_ = nameFromFileSystem(leaf, &leafExact);
    if (!exact || !leafExact) {
        unnamable_ = bytes + leaf;
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
        facts_ = {};
        return Found::unnamable;
    }
    return fd_ >= 0 ? Found::file : Found::none;
}

std::string HeldFile::kindReason() const { return fd_ >= 0 ? fileKindReason(facts_.kind) : std::string(); }

std::string HeldFile::path() const { return "/proc/self/fd/" + std::to_string(fd_); }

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
    // file itself, checking the permissions as for its name.
    const int fd = ::open(path().c_str(), flags | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) noteFileError(errno);
    return fd;
}

}  // namespace kit
