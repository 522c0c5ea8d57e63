// Test support for the saves' tests: a folder's files as a table of names
// and bytes, a tree of files, links and second names built from such a
// table and read back into one, and every step of a save failing in turn.
#pragma once

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/files/safesave.h"
#include "core/streams/stream.h"
#include "kit/dialogs/message.h"
#include "kit/system/filenames.h"
#include "tests/app/shell_fixture.h"

namespace savetest {

// A folder's files and their bytes.
using Folder = std::map<std::string, std::string>;

inline Folder contentsOf(const std::string& dir) {
    Folder files;
    for (const auto& e : std::filesystem::directory_iterator(dir))
        files[e.path().filename().string()] = shelltest::readFile(e.path().string());
    return files;
}

inline void fill(const std::string& dir, const Folder& files) {
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    for (const auto& [name, bytes] : files) shelltest::writeFile(dir + "/" + name, bytes);
}

// Saves `bytes` into `target` with the caption "Test", with `meanwhile`
// run while the content is written (what another user may do once the
// save has looked at the name).
inline int saveBytes(const std::string& target, const std::string& bytes = "new",
                     const std::function<void()>& meanwhile = {}) {
    return safesave::save(qFileName(nullptr, target.c_str()), "Test", 'w', [&](qFileStream& out) {
        if (meanwhile) meanwhile();
        out.writeBytes(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
        return out.error() == 0;
    });
}

// A file's owner, group, permissions, identity and number of names (its
// own, not a link's target's).
struct Identity {
    unsigned owner = 0, group = 0, mode = 0;
    ino_t inode = 0;
    nlink_t names = 0;
};

inline Identity identityOf(const std::string& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) return {};
    return {info.st_uid, info.st_gid, info.st_mode & 07777, info.st_ino, info.st_nlink};
}

// The operations whose failure fails a save: all but the removal of what
// the save leaves behind once it succeeded.
inline constexpr kit::FileOperation saveSteps[] = {
    kit::FileOperation::rename, kit::FileOperation::write,      kit::FileOperation::flush,
    kit::FileOperation::close,  kit::FileOperation::read,       kit::FileOperation::link,
    kit::FileOperation::sync,   kit::FileOperation::owner,      kit::FileOperation::mode,
    kit::FileOperation::look,   kit::FileOperation::attributes, kit::FileOperation::open};

inline const char* nameOf(kit::FileOperation operation) {
    static const char* const names[] = {"rename", "write", "flush",  "close", "read",       "link",   "sync",
                                        "owner",  "mode",  "remove", "look",  "attributes", "create", "open"};
    return names[static_cast<int>(operation)];
}

using StepCalls = std::map<kit::FileOperation, int>;

// How often a successful `save` calls each of the save's steps.
inline StepCalls stepsOf(const std::function<int()>& save) {
    kit::FileOperationFaults counting;
    kit::ScriptedAnswerer boxes;
    EXPECT_EQ(save(), 1);
    StepCalls calls;
    for (kit::FileOperation operation : saveSteps) calls[operation] = counting.calls(operation);
    return calls;
}

// The files a box names as left behind or kept aside: "The previous backup
// is in X", "The old content is in X", "Unable to remove X: ...", "Saved,
// but unable to remove X   ...", each by its full path.
inline std::vector<std::string> filesNamedIn(const std::string& text) {
    std::vector<std::string> named;
    std::size_t at = 0;
    while (at <= text.size()) {
        const std::size_t end = std::min(text.find('\n', at), text.size());
        const std::string line = text.substr(at, end - at);
        at = end + 1;
        for (const char* head : {"The previous backup is in ", "The old content is in "})
            if (line.rfind(head, 0) == 0) named.push_back(line.substr(std::strlen(head)));
        for (const char* head : {"Unable to remove ", "Saved, but unable to remove "}) {
            if (line.rfind(head, 0) != 0) continue;
            const std::string rest = line.substr(std::strlen(head));
            const std::size_t stop = std::min(rest.find(": "), rest.find("   "));
            named.push_back(rest.substr(0, stop));
        }
    }
    return named;
}

// Whether a box is the one of a save that took the name, or succeeded with
// a file left to name: the save answered 1 all the same.
inline bool savedAllTheSame(const kit::ShownMessage& box) {
    return (box.style & kit::mb::iconMask) == kit::mb::iconExclamation;
}

// After a save that answered 1 but named files it left (`box`): every file
// of `after` as it should be, and every other file in the folder `dir`
// (`now`) named in the box.
// (A second name, "=> NAME" in a tree, counts as the bytes of NAME; a named
// file counts by the file its path leads to.)
inline void expectOnlyNamedFilesBeside(const std::string& dir, const Folder& now, const Folder& after,
                                       const kit::ShownMessage& box) {
    namespace fs = std::filesystem;
    const auto bytesOf = [](const Folder& files, const std::string& name) {
        const auto found = files.find(name);
        if (found == files.end()) return std::string("(none)");
        if (found->second.rfind("=> ", 0) == 0 && files.count(found->second.substr(3)))
            return files.at(found->second.substr(3));
        return found->second;
    };
    std::vector<std::string> named;
    for (const std::string& name : filesNamedIn(box.text)) named.push_back(fs::weakly_canonical(name).string());
    for (const auto& [name, bytes] : after)
        EXPECT_EQ(bytesOf(now, name), bytesOf(after, name)) << name << " is not as saved";
    for (const auto& [name, bytes] : now)
        if (!after.count(name)) {
            EXPECT_NE(std::find(named.begin(), named.end(), fs::weakly_canonical(dir + "/" + name).string()),
                      named.end())
                << name << " was left and the box does not name it: " << box.text;
        }
}

// Every call of every step of a save failing in turn: `reset` puts the
// files as they were before each run; the save fails once answered Cancel
// and once answered Retry. `cancelled` (given the box the failure brought
// up) and `retried` check the files after each; where the failing step came
// after the new file took the name (the folder's sync, the removal of what
// the save leaves), the save answered 1 and `saved` checks the files
// against the box that named what stayed.
inline void failEveryStep(const StepCalls& calls, const std::function<void()>& reset, const std::function<int()>& save,
                          const std::function<void(const kit::ShownMessage&)>& cancelled,
                          const std::function<void()>& retried,
                          const std::function<void(const kit::ShownMessage&)>& saved) {
    for (const auto& [operation, count] : calls) {
        for (int n = 1; n <= count; ++n) {
            SCOPED_TRACE(std::string(nameOf(operation)) + " call " + std::to_string(n));
            reset();
            {
                kit::FileOperationFaults faults;
                faults.failCall(operation, n);
                kit::ScriptedAnswerer boxes({kit::answer::cancel});
                const int result = save();
                EXPECT_EQ(boxes.shown().size(), 1u);
                if (!boxes.shown().empty()) {
                    const kit::ShownMessage& box = boxes.shown()[0];
                    EXPECT_EQ(result, savedAllTheSame(box) ? 1 : 0);
                    if (savedAllTheSame(box)) saved(box);
                    else cancelled(box);
                }
            }
            reset();
            {
                kit::FileOperationFaults faults;
                faults.failCall(operation, n);
                kit::ScriptedAnswerer boxes({kit::answer::retry});
                EXPECT_EQ(save(), 1);
                EXPECT_EQ(boxes.shown().size(), 1u);
                // A file that could not be removed once a save succeeded is
                // named and stays, whatever the answer.
                if (!boxes.shown().empty() && boxes.shown()[0].style == (kit::mb::ok | kit::mb::iconExclamation))
                    saved(boxes.shown()[0]);
                else
                    retried();
            }
        }
    }
}

// A tree of files under the test's folder, each path with what it is:
// "-> TARGET" a symbolic link ("@/" at the start of TARGET stands for the
// test's folder), "=> PATH" a second name of the file at PATH (a hard
// link), "| pipe" a named pipe, anything else a file of those bytes. Read
// back, a link shows its target, a pipe "| pipe" and any other file its
// bytes.
using Tree = std::map<std::string, std::string>;

inline bool startsWith(const std::string& text, const char* head) { return text.rfind(head, 0) == 0; }

inline void build(const std::string& dir, const Tree& tree) {
    namespace fs = std::filesystem;
    fs::remove_all(dir);
    fs::create_directories(dir);
    // Files first, then the names that lead to them.
    for (int pass = 0; pass < 2; ++pass) {
        for (const auto& [name, what] : tree) {
            const bool link = startsWith(what, "-> ") || startsWith(what, "=> ");
            if (link != (pass == 1)) continue;
            const fs::path path = fs::path(dir) / name;
            fs::create_directories(path.parent_path());
            std::string to = what.substr(3);
            if (startsWith(to, "@/")) to = dir + to.substr(1);
            if (what == "| pipe") {
                ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
                continue;
            }
            if (startsWith(what, "-> ")) fs::create_symlink(to, path);
            else if (startsWith(what, "=> ")) fs::create_hard_link(fs::path(dir) / to, path);
            else shelltest::writeFile(path.string(), what);
        }
    }
}

// The names of one file after the first (in the tree's order) read back as
// second names of the first.
inline Tree treeOf(const std::string& dir) {
    namespace fs = std::filesystem;
    Tree tree;
    std::map<std::string, std::pair<dev_t, ino_t>> files;
    for (const auto& e : fs::recursive_directory_iterator(dir)) {
        const std::string name = e.path().lexically_relative(dir).string();
        struct stat info {};
        if (e.is_symlink()) {
            std::string to = fs::read_symlink(e.path()).string();
            if (startsWith(to, dir.c_str())) to = "@" + to.substr(dir.size());
            tree[name] = "-> " + to;
        } else if (e.is_fifo()) {
            tree[name] = "| pipe";
        } else if (e.is_regular_file() && ::stat(e.path().c_str(), &info) == 0) {
            tree[name] = shelltest::readFile(e.path().string());
            files[name] = {info.st_dev, info.st_ino};
        }
    }
    for (auto later = files.begin(); later != files.end(); ++later)
        for (auto first = files.begin(); first != later; ++first)
            if (first->second == later->second) {
                tree[later->first] = "=> " + first->first;
                break;
            }
    return tree;
}

}  // namespace savetest
