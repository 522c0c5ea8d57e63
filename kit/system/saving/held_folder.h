// The folder a save works in, held by a descriptor from the first look at
// the file's name to the last step. A folder's name may lead elsewhere
// between two calls (whoever owns the folder above it may put a link in
// its place); its descriptor cannot. So every name the save looks at,
// makes, moves, links or removes is taken relative to the held folder, one
// name without a folder of its own, never a path resolved again. Messages
// name those files by the folder's path as it was given, joined with the
// name.
//
// Every call is counted by FileOperationFaults (look, create, rename,
// remove, link, sync), which can make it fail as the system would, and
// notes the system's reason when it fails (lastFileError).
#pragma once

#include <string>
#include <string_view>

#include "kit/system/filenames.h"
#include "kit/system/saving/file_keeping.h"

namespace kit {

class HeldFile;

class HeldFolder {
public:
    HeldFolder() = default;
    ~HeldFolder();
    HeldFolder(const HeldFolder&) = delete;
    HeldFolder& operator=(const HeldFolder&) = delete;
    HeldFolder(HeldFolder&& other) noexcept;
    HeldFolder& operator=(HeldFolder&& other) noexcept;

    // Holds the folder the file-system path `path` names (its links
    // followed), relative to the held folder `from` (or the current folder
    // where `from` holds none); `shown` is its path as messages name it
    // (Windows-1252, ending in "/"). False, the reason noted, when it cannot
    // be held.
    bool hold(const HeldFolder* from, const std::string& path, std::string shown);

    bool held() const { return fd_ >= 0; }
    int descriptor() const { return fd_; }
    // The folder as messages name it, with its trailing "/".
    const std::string& shown() const { return shown_; }
    // A name in the folder as messages name it.
    std::string shown(std::string_view name) const { return shown_ + std::string(name); }
    // What the folder is (its identity), or nothing where it cannot tell.
    FileFacts facts() const;

    // What has `name` in the folder itself (a link is not followed):
    // `facts` gets it, or nothing where no file has the name. False, the
    // reason noted, when the look fails otherwise.
    bool look(std::string_view name, FileFacts& facts) const;

    // Whether `name` still names the file `facts` tell of (where they tell
    // of none: whether it names nothing). The one way the save asks "is it
    // still that file": `failed`, the reason noted, when the look fails.
    enum class Named { same, other, failed };
    Named holds(std::string_view name, const FileFacts& facts) const;

    // Makes an empty file called `name`, where nothing has that name (not
    // even a link to nowhere), open for reading and writing with the
    // permissions `mode` (less what the process's umask and the folder's
    // default access list take away); `descriptor` gets it.
    NewFile create(std::string_view name, unsigned mode, int& descriptor) const;

    // Gives the file `from` the name `to`, whatever had that name before.
    bool rename(std::string_view from, std::string_view to) const;
    // Gives the file `from` the name `to` only where nothing has that name;
    // where something has, the move fails with "File exists" (EEXIST) and
    // nothing changes.
    bool moveToFreeName(std::string_view from, std::string_view to) const;
    bool remove(std::string_view name) const;
    // Makes `to` a second name of the held file, which need not lie in this
    // folder; how a failure came out as linkFailure (file_keeping.h) says.
    Linked link(const HeldFile& file, std::string_view to) const;
    // Waits until the disk holds the folder's names as they are now. A
    // file system that syncs no folders is no failure.
    bool sync() const;

private:
    int fd_ = -1;
    std::string shown_;
};

}  // namespace kit
