// What a save keeps of a file besides its bytes, and the steps that keep
// it: the file's owner and group, its access list and other extended
// attributes and its permissions given to every copy the save makes, on
// the copy's descriptor and before it is synced to the disk; the folder
// synced after a name changed; a second name made for the old file (the
// backup) without taking its name away; and bytes copied between
// descriptors, so that what is copied is the file that was looked at.
// Every call notes the system's reason when it fails (lastFileError,
// kit/system/filenames.h) and is counted by FileOperationFaults, which can
// make it fail.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kit {

class HeldFile;

// What a file is: who owns it, its permissions, its names and identity.
struct FileFacts {
    bool exists = false;
    unsigned owner = 0;
    unsigned group = 0;
    unsigned mode = 0;        // the permission bits (07777)
    unsigned kind = 0;        // the file's type bits (S_IFMT)
    std::uint64_t names = 0;  // how many names (hard links) the file has
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint64_t size = 0;
};
// The facts of an open file; none when the system will not tell them.
FileFacts factsOf(int descriptor);
// The same, as a look of the save's own that FileOperationFaults counts:
// false, the reason noted, when the system will not tell them.
bool lookAtOpen(int descriptor, FileFacts& facts);
inline bool sameFile(const FileFacts& a, const FileFacts& b) {
    return a.exists && b.exists && a.device == b.device && a.inode == b.inode;
}

// Errors by which the system says that it does not allow a change here (an
// owner, an attribute, a second name), as opposed to failing to make one.
bool notAllowed(int error);
// Errors by which a file system says that it keeps no such thing at all.
bool notKept(int error);

// How a step that gives a copy something of the old file ended: `refused`
// when the system does not allow it here (another user's file, a group
// the user is not in, a file system that keeps no owners or attributes),
// `failed` for any other failure.
enum class Given { given, refused, failed };

// Gives the open file the owner and group: nothing is asked where it has
// them already, the group alone where the owner is right (what a user may
// do with a group of their own). A file system that keeps no owners (and
// says so) keeps nothing to give: no failure.
Given giveOwner(int descriptor, unsigned owner, unsigned group);

// A file's extended attributes, its access list among them, by name.
struct Attributes {
    std::vector<std::pair<std::string, std::string>> list;
    bool hasAccessList() const;
    // Those that new content keeps: not the capabilities a program file
    // was given, which the system takes from any file written to, as it
    // takes the set-ID bits.
    Attributes forNewContent() const;
};
// The attributes of the held file. False (the reason noted) when they
// cannot be read; a file system without attributes has none.
bool readAttributes(const HeldFile& file, Attributes& attributes);
// Makes the open file's attributes those given: each one set, and each one
// the file has that is not among them (an access list the folder's default
// gave it) removed. With `withAccessList` false the access list is left
// out, and any the file has removed.
Given giveAttributes(int descriptor, const Attributes& attributes, bool withAccessList = true);

// Gives the open file the permission bits where it has others. A file
// system that keeps no permissions (and says so) is no failure.
bool giveMode(int descriptor, unsigned mode);

// Waits until the disk holds the open file's bytes.
bool syncDescriptor(int descriptor);
// Syncs the folder open (for reading) as `folder`, then closes it. A file
// system that syncs no folders (and says so) is no failure.
bool syncedFolder(int folder);

// How a second name of a file came out: `unsupported` where the file
// system has no second names (or allows no more of them, or none made by
// this user), `elsewhere` where the name lies on another file system than
// the file (a file mounted over its name), `failed` for any other reason
// (a name in use among them).
enum class Linked { linked, unsupported, elsewhere, failed };
// How a failed second name with the system's error `error` came out.
Linked linkFailure(int error);

// Copies the bytes of the open file `from`, from its start, over the open
// file `to` from its start, and cuts `to` to their length where it was
// longer (only then: some file systems refuse any cut): a file rewritten
// so keeps its names, owner and permissions. False when a read, a write or
// the cut fails (`to` then holds part of the bytes: a write that a test
// makes fail writes part of its range first, as a disk that runs out of
// room does). The caller syncs `to`.
bool copyBetween(int from, int to);

// A file that lives in memory alone, open for reading and writing: the
// new content's place where its folder takes no new file. Null, the reason
// noted, when none can be made.
std::FILE* memoryFile();

}  // namespace kit
