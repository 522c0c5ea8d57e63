#include "safe_save.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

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

unsigned newFileMode() {
    // The umask can only be read by setting it: set it back at once.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666u & ~static_cast<unsigned>(mask);
}

bool replaceFile(const std::string& fileName, std::string_view contents, NewFileAccess access) {
    const std::string path = fileSystemName(fileName);
    if (path.empty() || path.back() == '/') {
        noteFileError(path.empty() ? ENOENT : EISDIR);
        return false;
    }
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string(".") : path.substr(0, slash + 1);
    const std::string leaf = slash == std::string::npos ? path : path.substr(slash + 1);
    std::string pattern = folder + (slash == std::string::npos ? "/" : "") + "." + leaf + ".XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');

    const int fd = ::mkstemp(name.data());
    if (fd < 0) {
        noteFileError(errno);
        return false;
    }
    bool ok = writeAll(fd, contents);
    // The temporary is the user's alone (mkstemp): a replaced file keeps
    // its mode, a new one gets what any new file would.
    struct stat old {};
    if (ok && ::stat(path.c_str(), &old) == 0) {
        ok = ::fchmod(fd, old.st_mode & 07777) == 0;
    } else if (ok && access == NewFileAccess::asUmask) {
        ok = ::fchmod(fd, static_cast<mode_t>(newFileMode())) == 0;
    }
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
    if (ok && ::rename(name.data(), path.c_str()) != 0) {
        ok = false;
        failure = errno;
    }
    if (!ok) {
        ::unlink(name.data());
        noteFileError(failure);
    }
    return ok;
}

void failNextReplaceForTesting() { failNext = true; }

}  // namespace kit
