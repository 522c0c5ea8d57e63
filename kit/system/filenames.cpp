/*
 * Turns Windows-1252 names into UTF-8 before each system call on a name, and turns file-system
 * bytes back, reporting what could not be carried over. The calls that note a failure leave its
 * errno in one shared number, which a later success does not clear: only another failure or
 * forgetFileError changes it. A counted operation asks failsForTesting first, which sets errno
 * when the call is to fail, so a made failure takes the same path as a real one. Hence errno is
 * zeroed only after that question, and noted before another call can change it.
 */
#include "filenames.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "kit/fonts/text_codec.h"
#include "signals.h"

namespace kit {

namespace {

void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        // é (U+00E9) splits into 3 and 0x29, giving C3 A9.
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        // Every code point of the code page lies in the basic plane.
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        // The euro sign (U+20AC) splits into 2, 2 and 0x2C, giving E2 82 AC.
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

// The code point of the UTF-8 sequence at bytes[i], advancing i; -1 for bytes
// that are no well-formed sequence (one byte is then consumed).
long nextCodePoint(std::string_view bytes, std::size_t& i) {
    // The caller keeps i below bytes.size(), as the lead byte is read unchecked. Each way out
    // moves i on by at least one, which is what ends the callers' loops.
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(bytes[k]); };
    const unsigned char lead = byte(i);
    int length = 0;
    char32_t c = 0;
    if (lead < 0x80) {
        ++i;
        return lead;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        c = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        c = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        c = lead & 0x07;
    } else {
        // Reached by the continuation bytes 80 to BF, by C0 and C1, which could begin only
        // over-long forms, and by F5 to FF, which begin nothing up to U+10FFFF.
        ++i;
        return -1;
    }
    if (i + static_cast<std::size_t>(length) > bytes.size()) {
        ++i;
        return -1;
    }
    for (int k = 1; k < length; ++k) {
        const unsigned char next = byte(i + static_cast<std::size_t>(k));
        // The byte that breaks the sequence may begin the next character, so only the lead is
        // given up: E2 41 42 gives -1, then A and B.
        if ((next & 0xC0) != 0x80) {
            ++i;
            return -1;
        }
        c = (c << 6) | (next & 0x3F);
    }
    // Over-long forms, surrogates and values beyond the code space are no
    // well-formed UTF-8.
    const char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    // Indexed by length, 2 to 4 here. E0 80 80 decodes to 0, below 0x800; ED A0 80 to the
    // surrogate D800; F4 90 80 80 to 110000, past the end.
    if (c < least[length] || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) {
        ++i;
        return -1;
    }
    i += static_cast<std::size_t>(length);
    return static_cast<long>(c);
}

// The Windows-1252 byte of a code point that nextCodePoint read, '?' for
// one that has none (or for no UTF-8); false then.
bool windows1252Byte(long c, unsigned char& b) {
    b = c >= 0 ? byteOf1252(static_cast<char32_t>(c)) : '?';
    // A '?' from byteOf1252 counts as a real byte only when the code point was '?' itself.
    return c >= 0 && (b != '?' || c == '?');
}

}  // namespace

std::string fileSystemName(std::string_view name) {
    std::string out;
    out.reserve(name.size() + name.size() / 4);
    for (char b : name) appendUtf8(out, codePointOf1252(static_cast<unsigned char>(b)));
    return out;
}

std::string nameFromFileSystem(std::string_view bytes, bool* exact) {
    std::string out;
    out.reserve(bytes.size());
    bool same = true;
    // One '?' stands for a whole well-formed character but for a single malformed byte: D0 96
    // gives one, FF FE gives two. A real '?' in the name leaves `same` true.
    for (std::size_t i = 0; i < bytes.size();) {
        unsigned char b = '?';
        if (!windows1252Byte(nextCodePoint(bytes, i), b)) same = false;
        out.push_back(static_cast<char>(b));
    }
    if (exact) *exact = same;
    return out;
}

std::string shownFileSystemName(std::string_view bytes) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size();) {
        const std::size_t start = i;
        unsigned char b = '?';
        if (windows1252Byte(nextCodePoint(bytes, i), b)) {
            out.push_back(static_cast<char>(b));
            continue;
        }
        // nextCodePoint has moved i past the character, so start to i is all its bytes: D0 96 is
        // shown as \xD0\x96.
        for (std::size_t k = start; k < i; ++k) {
            const auto u = static_cast<unsigned char>(bytes[k]);
            out += "\\x";
            out.push_back(digits[u >> 4]);
            out.push_back(digits[u & 0x0F]);
        }
    }
    return out;
}

std::string unnamableNameText(std::string_view bytes) {
    return "The name\n" + shownFileSystemName(bytes) +
           "\nhas characters outside the Windows-1252 set and cannot be used.";
}

namespace {

int lastFailure = 0;

// Notes errno when the call failed; answers whether it succeeded.
bool noted(bool succeeded) {
    // Zero means no failure, so a failed call that left errno at 0 is stored as EIO.
    if (!succeeded) lastFailure = errno != 0 ? errno : EIO;
    return succeeded;
}

}  // namespace

std::string lastFileError() { return lastFailure != 0 ? std::strerror(lastFailure) : ""; }

int lastFileErrorNumber() { return lastFailure; }

void noteFileError(int errorNumber) { lastFailure = errorNumber != 0 ? errorNumber : EIO; }

void forgetFileError() { lastFailure = 0; }

// Caught, not ignored: an ignored signal stays ignored in the programs a
// process starts (a user library's system() or exec), a caught one is back
// at its default there. The write past the limit fails all the same.
void failWritesPastFileSizeLimit() { catchSignal(SIGXFSZ); }

std::FILE* openFile(std::string_view name, const char* mode) {
    if (!mode) return nullptr;
    errno = 0;
    std::FILE* file = std::fopen(fileSystemName(name).c_str(), mode);
    noted(file != nullptr);
    return file;
}

std::string absoluteFileName(std::string_view name, std::string* unnamable) {
    if (unnamable) unnamable->clear();
    if (name.empty()) return {};
    std::error_code error;
    const std::filesystem::path path(fileSystemName(name));
    std::filesystem::path absolute = std::filesystem::absolute(path, error);
    if (error) return std::string(name);
    // Works on the text alone, without asking the disk: in /home/u, "a/../b" becomes "/home/u/b"
    // whether or not a exists.
    absolute = absolute.lexically_normal();
    bool exact = true;
    std::string named = nameFromFileSystem(absolute.string(), &exact);
    if (!exact && unnamable) *unnamable = absolute.string();
    return named;
}

std::string currentFolder() {
    std::error_code error;
    std::string folder = std::filesystem::current_path(error).string();
    if (error || folder.empty()) return "/";
    folder = nameFromFileSystem(folder);
    // The root already ends in a slash and must not get a second.
    if (folder.back() != '/') folder += '/';
    return folder;
}

bool failsForTesting(FileOperation operation) {
    FileOperationFaults* faults = FileOperationFaults::innermost();
    const int error = faults ? faults->take(operation) : 0;
    if (error == 0) return false;
    // Set last, since the watcher that take runs may change errno.
    errno = error;
    return true;
}

int FileOperationFaults::take(FileOperation operation) {
    if (watcher_) watcher_(operation);
    // Counted after the watcher has run, so calls() asked from inside it does not yet include this
    // call. With failCall(write, 2) on a fresh object, the first write gets 0 and the second the
    // error.
    const int n = ++calls_[static_cast<int>(operation)];
    const auto failing = failing_.find({static_cast<int>(operation), n});
    return failing == failing_.end() ? 0 : failing->second;
}

std::size_t writeFile(std::FILE* file, const void* bytes, std::size_t count) {
    if (failsForTesting(FileOperation::write)) {
        noted(false);
        return 0;
    }
    errno = 0;
    const std::size_t written = std::fwrite(bytes, 1, count, file);
    // Success may only mean that the bytes reached the stdio buffer; a full disk can show first at
    // the flush or the close.
    noted(written == count);
    return written;
}

std::size_t readFile(std::FILE* file, void* bytes, std::size_t count, bool& failed) {
    failed = failsForTesting(FileOperation::read);
    if (failed) {
        noted(false);
        return 0;
    }
    errno = 0;
    const std::size_t read = std::fread(bytes, 1, count, file);
    // A short count alone is the file's end; ferror tells a failure from it. Bytes read before the
    // failure are still counted in the result.
    failed = read < count && std::ferror(file) != 0;
    if (failed) noted(false);
    return read;
}

bool flushFile(std::FILE* file) {
    if (failsForTesting(FileOperation::flush)) return noted(false);
    errno = 0;
    return noted(std::fflush(file) == 0);
}

bool closeFile(std::FILE* file) {
    const bool failed = failsForTesting(FileOperation::close);
    if (!failed) errno = 0;
    // fclose stands first so that it runs even for a made failure; the other way round, && would
    // skip it and leave the file open.
    return noted(std::fclose(file) == 0 && !failed);
}

bool renameFile(std::string_view from, std::string_view to) {
    if (failsForTesting(FileOperation::rename)) return noted(false);
    errno = 0;
    return noted(std::rename(fileSystemName(from).c_str(), fileSystemName(to).c_str()) == 0);
}

// Notes no reason, so lastFileError keeps what an earlier call left.
bool removeFile(std::string_view name) {
    if (failsForTesting(FileOperation::remove)) return false;
    return std::remove(fileSystemName(name).c_str()) == 0;
}

// False for any failure of stat, a folder without permission included, so it does not prove the
// name free; fileIsMissing separates the cases.
bool fileExists(std::string_view name) {
    struct stat info {};
    return !name.empty() && ::stat(fileSystemName(name).c_str(), &info) == 0;
}

bool fileIsMissing(std::string_view name) {
    struct stat info {};
    if (name.empty()) return true;
    if (::stat(fileSystemName(name).c_str(), &info) == 0) return false;
    // A link to nowhere ends in ENOENT too: it is missing here, yet nameInUse answers true for it.
    return errno == ENOENT || errno == ENOTDIR;
}

bool isFolder(std::string_view name) {
    struct stat info {};
    return !name.empty() && ::stat(fileSystemName(name).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool isRegularFile(std::string_view name) {
    struct stat info {};
    return !name.empty() && ::stat(fileSystemName(name).c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool nameInUse(std::string_view name) {
    struct stat info {};
    return !name.empty() && ::lstat(fileSystemName(name).c_str(), &info) == 0;
}

}  // namespace kit
