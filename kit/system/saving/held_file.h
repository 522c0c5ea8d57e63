// The file a save writes over, held by a descriptor from the first look at
// its name to the last write, in its folder, held likewise
// (held_folder.h). A name may change between two looks at it (another user
// may put a link, or another file, in its place); a descriptor cannot. So
// the chain of symbolic links at the name is followed one step at a time,
// each step relative to the folder the link was found in, and the file at
// its end is opened once, without following a link at that last step and
// without opening what it is: no pipe or device is opened, nothing waits.
// Everything the save decides it decides from that descriptor; the file is
// read, linked and written through it, never through its name again. Only
// "no such file" means that there is no file: any other failed look is a
// failure of its own.
//
// The file is reached through the process's own names of its descriptors
// (/proc/self/fd), which Linux always offers where /proc is mounted; where
// it is not, a save fails with the reason rather than fall back to names.
#pragma once

#include <string>
#include <string_view>

#include "kit/system/saving/file_keeping.h"
#include "kit/system/saving/held_folder.h"

namespace kit {

class HeldFile {
public:
    HeldFile() = default;
    ~HeldFile();
    HeldFile(const HeldFile&) = delete;
    HeldFile& operator=(const HeldFile&) = delete;

    enum class Found {
        file,       // a file is held
        none,       // nothing has the name the links lead to: its folder is held
        noFolder,   // the folder the name lies in cannot be held (the reason noted)
        failed,     // a look failed (the system's reason noted), or the links never end
        unnamable,  // a link's target has no Windows-1252 form (unnamable())
    };
    // Follows the links at `name` (Windows-1252) and holds the folder the
    // file they lead to lies in and that file. Each step is a look that
    // FileOperationFaults counts.
    Found look(std::string_view name);

    // The folder the file lies in (after the links), and the file's name in
    // it; its full name as messages name it (the folder's path as given,
    // absolute for a name given relative to the current folder).
    const HeldFolder& folder() const { return folder_; }
    const std::string& leaf() const { return leaf_; }
    std::string name() const { return folder_.shown(leaf_); }
    // The file-system bytes of the name that has no Windows-1252 form.
    const std::string& unnamable() const { return unnamable_; }
    bool exists() const { return fd_ >= 0; }
    // What the file was at the look.
    const FileFacts& facts() const { return facts_; }
    // Why it is no ordinary file, worded as the system words its reasons
    // ("Is a directory", "Is a named pipe", "Is a device", "Is a socket");
    // empty for an ordinary file.
    std::string kindReason() const;

    // A descriptor of the held file itself, opened for reading or writing
    // (O_RDONLY, O_WRONLY), whatever its name leads to by now; the caller
    // closes it. -1, the system's reason noted, when the system refuses.
    int open(int flags) const;
    // The process's own name of the held file's descriptor, for the calls
    // that take no descriptor of a file that is not open.
    std::string path() const;

    // Whether the file's name in its folder still leads to the held file
    // (where none was held: to nothing).
    HeldFolder::Named stillNamed() const { return folder_.holds(leaf_, facts_); }

private:
    int fd_ = -1;
    HeldFolder folder_;
    std::string leaf_;
    std::string unnamable_;
    FileFacts facts_;
};

}  // namespace kit
