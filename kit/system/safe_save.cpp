#include "safe_save.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include "filenames.h"

namespace kit {

namespace {

bool failNext = false;

bool writeAll(int fd, std::string_view contents) {
    const char* p = contents.data();
    std::size_t left = contents.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

namespace {

// Makes a new file beside `path` under a name nothing has (".NAME.XXXXXX",
// six random letters), open for writing, with the permissions `mode` less
// what the umask or the folder's default access list take away; -1 (errno)
// when none can be made.
int makeTemporary(const std::string& folder, const std::string& leaf, unsigned mode, std::string& name) {
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    for (int tries = 0; tries < 100; ++tries) {
        unsigned char random[6] = {};
        if (::getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random)) return -1;
        std::string suffix;
        for (unsigned char r : random) suffix += letters[r % (sizeof letters - 1)];
        name = folder + "." + leaf + "." + suffix;
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, static_cast<mode_t>(mode));
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    errno = EEXIST;
    return -1;
}

}  // namespace

bool replaceFile(const std::string& fileName, std::string_view contents, NewFileAccess access) {
    const std::string path = fileSystemName(fileName);
    if (path.empty() || path.back() == '/') {
        noteFileError(path.empty() ? ENOENT : EISDIR);
        return false;
    }
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string("./") : path.substr(0, slash + 1);
    const std::string leaf = slash == std::string::npos ? path : path.substr(slash + 1);
    // A new file is made as any new file of the folder (0666 under the
    // umask or the folder's default access list), a private one for its
    // user alone; a replaced file keeps its mode. The umask is never set,
    // not even to read it: another thread's new file would get it.
    // The temporary of a file that is replaced is its user's alone until
    // it has the file's mode.
    struct stat old {};
    const bool replaced = ::stat(path.c_str(), &old) == 0;
    std::string name;
    const int fd = makeTemporary(folder, leaf, replaced || access == NewFileAccess::ownerOnly ? 0600 : 0666, name);
    if (fd < 0) {
        noteFileError(errno);
        return false;
    }
    bool ok = writeAll(fd, contents);
    if (ok && replaced) ok = ::fchmod(fd, old.st_mode & 07777) == 0;
    if (ok) ok = ::fsync(fd) == 0;
    // The first failure's reason is the one told.
    int failure = ok ? 0 : errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        failure = errno;
    }
    if (ok && failNext) {
        ok = false;
        failure = EIO;
    }
    failNext = false;
    if (ok && ::rename(name.c_str(), path.c_str()) != 0) {
        ok = false;
        failure = errno;
    }
    if (!ok) {
        ::unlink(name.c_str());
        noteFileError(failure);
    }
    return ok;
}

void failNextReplaceForTesting() { failNext = true; }

}  // namespace kit
