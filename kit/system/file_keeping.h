// What a save keeps of a file besides its bytes, and the steps that keep
// it: the file's owner, group and permissions given to the new file on the
// descriptor that wrote it, the new file synced to the disk before it takes
// the name and the folder synced after, a second name made for the old
// file (the backup) without taking its name away, and the file rewritten
// in place where a new file could not be what the old one was. Every call
// takes the names the system uses (Windows-1252), notes the system's reason
// when it fails (lastFileError, kit/system/filenames.h), and is counted by
// FileOperationFaults, which can make it fail.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string_view>

namespace kit {

// A file as a save finds it under its name: links followed, or with
// `followLinks` false what the name itself is (a link then has facts of
// its own).
struct FileFacts {
    bool exists = false;
    unsigned owner = 0;
    unsigned group = 0;
    unsigned mode = 0;        // the permission bits (07777)
    std::uint64_t names = 0;  // how many names (hard links) the file has
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint64_t size = 0;
};
FileFacts factsOf(std::string_view name, bool followLinks = true);
// The same facts of an open file.
FileFacts factsOf(std::FILE* file);
inline bool sameFile(const FileFacts& a, const FileFacts& b) {
    return a.exists && b.exists && a.device == b.device && a.inode == b.inode;
}

// Gives the open file the owner and group: nothing is asked where it has
// them already, the group alone where the owner is right (what a user may
// do with a group of their own). `refused` when the system does not allow
// it (another user's file, a group the user is not in, a file system that
// keeps no owners), `failed` for any other failure.
enum class Given { given, refused, failed };
Given giveOwner(std::FILE* file, unsigned owner, unsigned group);
// Gives the open file the permission bits; false when the system refuses.
bool giveMode(std::FILE* file, unsigned mode);
// Writes the file's buffered bytes and waits until the disk holds them.
bool syncFile(std::FILE* file);
// Waits until the disk holds the folder of the file `name`: its names as
// they are now. A folder the file system cannot sync is no failure.
bool syncFolderOf(std::string_view name);

// Makes `to` a second name of the file `from`. `unsupported` where the
// file system has no second names (or allows no more of them here): a copy
// must do; `failed` for any other reason.
enum class Linked { linked, unsupported, failed };
Linked linkFile(std::string_view from, std::string_view to);

// Copies the bytes of the file `from` into the open file `to` from its
// start, cutting it to their length, and syncs it: the file rewritten in
// place keeps its names, owner and permissions. False when a read, a write,
// the cut or the sync fails (`to` then holds part of the bytes).
bool copyBytesInto(std::string_view from, std::FILE* to);
// Opens the existing file `name` for writing in place (nothing truncated,
// nothing made); null when it cannot.
std::FILE* openForRewrite(std::string_view name);

}  // namespace kit
