// The file a save writes over, held by a descriptor from the first look at
// its name to the last write. A name may change between two looks at it
// (another user may put a link, or another file, in its place); the
// descriptor cannot. So the chain of symbolic links at the name is followed
// one step at a time, and the file at its end is opened once, without
// following a link at that last step and without opening what it is: no
// pipe or device is opened, nothing waits. Everything the save decides it
// decides from that descriptor; the file is read, linked and written
// through it, never through its name again. Only "no such file" means
// that there is no file: any other failed look is a failure of its own.
#pragma once

#include <string>
#include <string_view>

#include "kit/system/saving/file_keeping.h"

namespace kit {

class HeldFile {
public:
    HeldFile() = default;
    ~HeldFile();
    HeldFile(const HeldFile&) = delete;
    HeldFile& operator=(const HeldFile&) = delete;

    enum class Found {
        file,       // a file is held
        none,       // nothing has the name the links lead to
        failed,     // a look failed (the system's reason noted), or the links never end
        unnamable,  // a link's target has no Windows-1252 form (unnamable())
    };
    // Follows the links at `name` (Windows-1252) and holds the file they
    // lead to. Each step is a look that FileOperationFaults counts.
    Found look(std::string_view name);

    // The name of the file the links lead to, whether or not one exists.
    const std::string& name() const { return name_; }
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
    // A name by which the system reaches the held file itself (the
    // process's own view of its descriptors), for the calls that take no
    // descriptor; its name where the system offers no such view.
    std::string path() const;

    // Whether `name` (its last step not followed) names the held file now,
    // or, where none was held, names nothing.
    enum class Named { same, other, failed };
    Named stillAt(std::string_view name) const;

private:
    int fd_ = -1;
    std::string name_;
    std::string unnamable_;
    FileFacts facts_;
};

// Looks at what has `name` itself (a link is not followed): `facts` gets
// it, or nothing where no file has the name. False, the system's reason
// noted, when the look fails otherwise. Counted as a look.
bool lookAt(std::string_view name, FileFacts& facts);

// Whether another file than the one `facts` tell of has `name` now (a
// link is not followed): what a save asks before it removes a file of its
// own by its name. Not counted; a look that fails tells of no other file.
bool otherFileAt(std::string_view name, const FileFacts& facts);

}  // namespace kit
