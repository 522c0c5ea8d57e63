// File names cross from the system into the file system here. Inside the
// system a name is Windows-1252 bytes, like all its text; the file system
// takes UTF-8. Everything that opens, renames, removes or looks at a file by
// a name goes through these functions, so that a name like "café" chosen in
// a dialog or given on the command line names the same file everywhere.
#pragma once

#include <cerrno>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "kit/dialogs/nesting.h"

namespace kit {

// The file-system bytes (UTF-8) of a Windows-1252 name.
std::string fileSystemName(std::string_view name);

// The Windows-1252 form of file-system bytes. A character that the code page
// lacks, or bytes that are no UTF-8, become '?'; *exact (when given) tells
// whether the name came through unchanged, that is whether the result names
// the same file.
std::string nameFromFileSystem(std::string_view bytes, bool* exact = nullptr);

// File-system bytes as a message names them (Windows-1252): each character
// that has a Windows-1252 form as itself, every other byte as "\xNN" (its
// two hexadecimal digits). So a name that cannot be used is shown by its
// real bytes, never by the '?' that stands in for them, which is an
// ordinary character of a file name and may name another file.
std::string shownFileSystemName(std::string_view bytes);

// The message that refuses file-system bytes with no Windows-1252 form,
// naming them as shownFileSystemName does: "The name\n" + shown +
// "\nhas characters outside the Windows-1252 set and cannot be used."
std::string unnamableNameText(std::string_view bytes);

// fopen, rename, remove and the existence tests, by Windows-1252 name.
std::FILE* openFile(std::string_view name, const char* mode);
bool renameFile(std::string_view from, std::string_view to);
bool removeFile(std::string_view name);
bool fileExists(std::string_view name);
// True when the file system says that no file has this name (no such file,
// or a folder on its way that is a file). A name it cannot look at (a
// folder without permission, a share that does not answer, a loop of
// links) is not missing: the file may well be there.
bool fileIsMissing(std::string_view name);
bool isFolder(std::string_view name);
// True for an ordinary file (links followed): not a folder, device or pipe,
// whose opening or reading could wait for ever.
bool isRegularFile(std::string_view name);
// True when anything has this name, a link to nowhere included (the
// links are not followed).
bool nameInUse(std::string_view name);
// How making a new file under a name came out (kit/system/saving/): a
// name in use is left alone and answered `taken`, whatever it names, and a
// name the file system refuses for its length is answered `nameTooLong`.
enum class NewFile { made, taken, nameTooLong, failed };

// The name made absolute against the current folder ("." and ".." steps
// taken out, links left alone), its case kept; an empty name stays empty.
// A current folder whose name has no Windows-1252 form gives an absolute
// name without one: then *unnamable (when given) gets its file-system bytes
// and the answer, which would name another file, is not to be used;
// otherwise *unnamable is emptied.
std::string absoluteFileName(std::string_view name, std::string* unnamable = nullptr);
// The current folder with a trailing separator.
std::string currentFolder();

// Writing to an open file, flushing it and closing it: the stdio calls, made
// here so that tests can make them fail. closeFile closes the file in any
// case and answers whether the close succeeded.
std::size_t writeFile(std::FILE* file, const void* bytes, std::size_t count);
// Reads up to count bytes of a file opened in a binary mode: the number
// read, below count at the file's end or when the reading failed, which
// `failed` then tells.
std::size_t readFile(std::FILE* file, void* bytes, std::size_t count, bool& failed);
bool flushFile(std::FILE* file);
bool closeFile(std::FILE* file);

// The system's reason why the last failed openFile,
// readFile, writeFile, flushFile, closeFile, renameFile or replaceFile failed
// ("Permission denied", "No space left on device"); a failure a test made
// is an input/output error.
std::string lastFileError();
// The same reason as the system's error number; 0 when there is none.
int lastFileErrorNumber();
// Notes the error number of a failed file operation of the kit's own
// (an input/output error for none), for lastFileError.
void noteFileError(int errorNumber);
// Forgets the last failure: lastFileError is empty until the next one, so
// that a work that begins so tells only a reason of its own.
void forgetFileError();

// A write past the process's file-size limit (`ulimit -f`) fails as a full
// disk's does ("File too large") instead of ending the process with its
// signal: every program that saves calls this at its start, before it
// writes anything. The signal is caught by a handler that does nothing,
// so every program the process starts (runCommand's, a user library's
// own) begins with it at its default.
void failWritesPastFileSizeLimit();

// The operations a test can make fail: the stdio calls above, a removal,
// a new file made, and the steps of a save
// (kit/system/saving/): a second name made, a sync of a file or a folder,
// an owner, a mode or attributes given or read, a look at a name, and an
// opening of the held file for reading or writing.
enum class FileOperation {
    rename, write, flush, close, read, link, sync, owner, mode, remove, look, attributes, create, open
};
constexpr int kFileOperations = 14;

// While one lives, the calls of renameFile, writeFile, flushFile, closeFile,
// readFile and removeFile, and of the save's steps, are counted from 1 for each
// operation, and the calls named by failCall fail as the disk would make
// them fail: nothing renamed, nothing written or read, the file closed all
// the same. A watcher sees every call before it is made (what a process
// killed at that moment leaves on the disk). They nest; the innermost is
// used.
class FileOperationFaults : public Nested<FileOperationFaults> {
public:
    // The n-th call of the operation from now on fails, with the system's
    // error number `error` (an input/output error unless told).
    void failCall(FileOperation operation, int n, int error = EIO) {
        failing_[{static_cast<int>(operation), n}] = error;
    }
    int calls(FileOperation operation) const { return calls_[static_cast<int>(operation)]; }
    void watch(std::function<void(FileOperation)> watcher) { watcher_ = std::move(watcher); }
    // Counts a call of the operation; the error number it is to fail with,
    // 0 when it is not.
    int take(FileOperation operation);

private:
    int calls_[kFileOperations] = {};
    std::map<std::pair<int, int>, int> failing_;
    std::function<void(FileOperation)> watcher_;
};

// Whether this call of the operation is to fail, a test having made it so
// (errno then tells the error it fails with); every call of an operation
// that FileOperationFaults counts asks this first.
bool failsForTesting(FileOperation operation);

}  // namespace kit
