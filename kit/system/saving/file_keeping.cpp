#include "file_keeping.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#include "held_file.h"
#include "kit/system/filenames.h"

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
    facts.kind = info.st_mode & S_IFMT;
    facts.names = info.st_nlink;
    facts.device = info.st_dev;
    facts.inode = info.st_ino;
    facts.size = info.st_size > 0 ? static_cast<std::uint64_t>(info.st_size) : 0;
    return facts;
}

Given refusedOrFailed() {
    const int error = errno;
    noteFileError(error);
    return notAllowed(error) ? Given::refused : Given::failed;
}

constexpr const char* kAccessList = "system.posix_acl_access";

// The names in a list the system gives ("a\0b\0").
std::vector<std::string> namesIn(const std::vector<char>& list, std::size_t size) {
    std::vector<std::string> names;
    for (std::size_t at = 0; at < size;) {
        const std::string name(list.data() + at);
        at += name.size() + 1;
        if (!name.empty()) names.push_back(name);
    }
    return names;
}

// The attribute names of a file by one of the system's two ways of listing
// them; an empty list where the file system keeps none. False when the
// system fails otherwise.
template <class List>
bool attributeNames(List list, std::vector<std::string>& names) {
    for (;;) {
        errno = 0;
        const ssize_t size = list(nullptr, 0);
        if (size < 0) return notKept(errno) || noted(false);
        std::vector<char> buffer(static_cast<std::size_t>(size) + 1);
        const ssize_t got = list(buffer.data(), buffer.size());
        // A list that grew in between is asked for again.
        if (got < 0 && errno == ERANGE) continue;
        if (got < 0) return noted(false);
        names = namesIn(buffer, static_cast<std::size_t>(got));
        return true;
    }
}

}  // namespace

bool notAllowed(int error) {
    return error == EPERM || error == EACCES || error == EINVAL || error == ENOTSUP || error == EOPNOTSUPP ||
           error == ENOSYS || error == EROFS;
}

bool notKept(int error) { return error == ENOTSUP || error == EOPNOTSUPP || error == ENOSYS; }

FileFacts factsOf(int descriptor) {
    struct stat info {};
    if (descriptor < 0 || ::fstat(descriptor, &info) != 0) return {};
    return factsFrom(info);
}

bool lookAtOpen(int descriptor, FileFacts& facts) {
    facts = {};
    if (failsForTesting(FileOperation::look)) return noted(false);
    errno = 0;
    facts = factsOf(descriptor);
    if (!facts.exists && errno == 0) errno = EBADF;
    return facts.exists || noted(false);
}

Given giveOwner(int descriptor, unsigned owner, unsigned group) {
    const FileFacts now = factsOf(descriptor);
    if (now.exists && now.owner == owner && now.group == group) return Given::given;
    // The group alone where the owner is right: a user may give a file of
    // theirs any group they are in, but no other owner.
    const uid_t newOwner = now.exists && now.owner == owner ? static_cast<uid_t>(-1) : static_cast<uid_t>(owner);
    errno = 0;
    if (!failsForTesting(FileOperation::owner) && ::fchown(descriptor, newOwner, static_cast<gid_t>(group)) == 0)
        return Given::given;
    // A file system that keeps no owners (a FAT one through FUSE) says so:
    // there is nothing to keep.
    if (notKept(errno)) return Given::given;
    return refusedOrFailed();
}

bool Attributes::hasAccessList() const {
    return std::any_of(list.begin(), list.end(), [](const auto& a) { return a.first == kAccessList; });
}

Attributes Attributes::forNewContent() const {
    Attributes kept;
    for (const auto& attribute : list)
        if (attribute.first != "security.capability") kept.list.push_back(attribute);
    return kept;
}

bool readAttributes(const HeldFile& file, Attributes& attributes) {
    attributes.list.clear();
    if (failsForTesting(FileOperation::attributes)) return noted(false);
    // The held file itself, through the process's name of its descriptor.
    const std::string path = file.path();
    std::vector<std::string> names;
    if (!attributeNames([&](char* list, std::size_t size) { return ::listxattr(path.c_str(), list, size); }, names))
        return false;
    for (const std::string& name : names) {
        for (;;) {
            errno = 0;
            const ssize_t size = ::getxattr(path.c_str(), name.c_str(), nullptr, 0);
            // One removed since the list was made is no longer the file's.
            if (size < 0 && errno == ENODATA) break;
            if (size < 0) return noted(false);
            std::string value(static_cast<std::size_t>(size), '\0');
            const ssize_t got = ::getxattr(path.c_str(), name.c_str(), value.data(), value.size());
            if (got < 0 && errno == ERANGE) continue;
            if (got < 0 && errno == ENODATA) break;
            if (got < 0) return noted(false);
            value.resize(static_cast<std::size_t>(got));
            attributes.list.emplace_back(name, std::move(value));
            break;
        }
    }
    return true;
}

Given giveAttributes(int descriptor, const Attributes& attributes, bool withAccessList) {
    const auto wanted = [&](const std::string& name) {
        if (name == kAccessList && !withAccessList) return false;
        return std::any_of(attributes.list.begin(), attributes.list.end(),
                           [&](const auto& a) { return a.first == name; });
    };
    std::vector<std::string> has;
    if (!attributeNames([&](char* list, std::size_t size) { return ::flistxattr(descriptor, list, size); }, has))
        return Given::failed;
    const bool changes = std::any_of(has.begin(), has.end(), [&](const std::string& n) { return !wanted(n); }) ||
                         std::any_of(attributes.list.begin(), attributes.list.end(),
                                     [&](const auto& a) { return a.first != kAccessList || withAccessList; });
    if (!changes) return Given::given;
    if (failsForTesting(FileOperation::attributes)) return refusedOrFailed();
    // What the new file got that the old one has not (an access list from
    // the folder's default) goes; the labels the system's security policy
    // gives every new file stay as it gave them.
    for (const std::string& name : has) {
        if (wanted(name) || name.rfind("security.", 0) == 0) continue;
        errno = 0;
        if (::fremovexattr(descriptor, name.c_str()) != 0 && errno != ENODATA) return refusedOrFailed();
    }
    for (const auto& [name, value] : attributes.list) {
        if (!wanted(name)) continue;
        errno = 0;
        if (::fsetxattr(descriptor, name.c_str(), value.data(), value.size(), 0) != 0) return refusedOrFailed();
    }
    return Given::given;
}

bool giveMode(int descriptor, unsigned mode) {
    const FileFacts now = factsOf(descriptor);
    if (now.exists && now.mode == (mode & 07777)) return true;
    errno = 0;
    if (!failsForTesting(FileOperation::mode) && ::fchmod(descriptor, static_cast<mode_t>(mode & 07777)) == 0)
        return true;
    // A file system that keeps no permissions (some FUSE mounts) says so.
    return notKept(errno) || noted(false);
}

bool syncDescriptor(int descriptor) {
    if (failsForTesting(FileOperation::sync)) return noted(false);
    errno = 0;
    while (::fsync(descriptor) != 0) {
        if (errno != EINTR) return noted(false);
    }
    return true;
}

bool syncedFolder(int folder) {
    int result = 0;
    while ((result = ::fsync(folder)) != 0 && errno == EINTR) {
    }
    // Some file systems sync no folders (and say so): their names are as
    // safe as they can make them.
    const bool synced = result == 0 || errno == EINVAL || errno == EROFS || errno == ENOTSUP || errno == ENOSYS;
    const int error = errno;
    ::close(folder);
    errno = error;
    return noted(synced);
}

Linked linkFailure(int error) {
    if (error == EXDEV) return Linked::elsewhere;
    // A file without a name any more (ENOENT) cannot get one: a copy is
    // made, and the save then finds its name taken by another.
    return notAllowed(error) || error == EMLINK || error == ENOENT ? Linked::unsupported : Linked::failed;
}

namespace {

// Writes `count` bytes of `from`, from `in`, to `to` at `out`, by plain
// reads and writes of large blocks; the number written, -1 (errno) when a
// read or a write fails.
ssize_t copyBlock(int from, off64_t in, int to, off64_t out, std::size_t count, std::vector<char>& block) {
    constexpr std::size_t kBlock = 1u << 20;
    if (block.empty()) block.resize(kBlock);
    ssize_t n = 0;
    do {
        n = ::pread(from, block.data(), std::min(count, block.size()), in);
    } while (n < 0 && errno == EINTR);
    for (ssize_t done = 0; done < n;) {
        const ssize_t w = ::pwrite(to, block.data() + done, static_cast<std::size_t>(n - done), out + done);
        if (w < 0 && errno == EINTR) continue;
        if (w == 0) errno = EIO;
        if (w <= 0) return -1;
        done += w;
    }
    return n;
}

// A write that a test makes fail, as a full disk fails one: part of what
// was to be written gets there (half of what is left), then the write
// fails with the test's error.
bool failedPartway(int from, off64_t in, int to, off64_t out, std::vector<char>& block) {
    const int error = errno;
    const FileFacts source = factsOf(from);
    const auto at = static_cast<std::uint64_t>(in);
    for (std::uint64_t part = source.size > at ? (source.size - at + 1) / 2 : 0; part > 0;) {
        const ssize_t n = copyBlock(from, in, to, out, static_cast<std::size_t>(part), block);
        if (n <= 0) break;
        in += n;
        out += n;
        part -= static_cast<std::uint64_t>(n);
    }
    errno = error;
    return noted(false);
}

}  // namespace

bool copyBetween(int from, int to) {
    // copy_file_range hands whole blocks to the file system (and shares
    // them, where it can); plain reads and writes of large blocks where it
    // cannot (between two file systems, or where the system lacks it).
    constexpr std::size_t kRange = 8u << 20;
    std::vector<char> block;
    bool ranges = true;
    off64_t in = 0, out = 0;
    // Every step that has bytes to move is one read and one write for the
    // tests that make them fail.
    const std::uint64_t size = factsOf(from).size;
    for (;;) {
        const bool left = static_cast<std::uint64_t>(in) < size;
        if (left && failsForTesting(FileOperation::read)) return noted(false);
        if (left && failsForTesting(FileOperation::write)) return failedPartway(from, in, to, out, block);
        errno = 0;
        ssize_t n = 0;
        if (ranges) {
            n = ::copy_file_range(from, &in, to, &out, kRange, 0);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP ||
                          errno == EBADF || errno == ETXTBSY)) {
                ranges = false;
                continue;
            }
            if (n < 0) return noted(false);
        } else {
            n = copyBlock(from, in, to, out, kRange, block);
            if (n < 0) return noted(false);
            in += n;
            out += n;
        }
        if (n == 0) break;
    }
    // The old bytes past the new end go; a file no longer than the new
    // bytes is not cut at all.
    const FileFacts written = factsOf(to);
    if (!written.exists) return noted(false);
    if (written.size <= static_cast<std::uint64_t>(out)) return true;
    errno = 0;
    return noted(::ftruncate(to, out) == 0);
}

std::FILE* memoryFile() {
    errno = 0;
    const int fd = ::memfd_create("pelmor-save", MFD_CLOEXEC);
    if (fd < 0) {
        noted(false);
        return nullptr;
    }
    std::FILE* file = ::fdopen(fd, "w+b");
    if (!file) {
        noted(false);
        ::close(fd);
    }
    return file;
}

}  // namespace kit
