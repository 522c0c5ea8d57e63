// Test support for the saves' tests: a folder's files as a table of names
// and bytes, a tree of files, links and second names built from such a
// table and read back into one, and every step of a save failing in turn.
#pragma once

#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>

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

// Every call of every step of a save failing in turn: `reset` puts the
// files as they were before, then the save fails once answered Cancel and
// once answered Retry; `cancelled` (given the box the failure brought up)
// and `retried` check the files after each.
inline void failEveryStep(const StepCalls& calls, const std::function<void()>& reset, const std::function<int()>& save,
                   const std::function<void(const kit::ShownMessage&)>& cancelled,
                   const std::function<void()>& retried) {
    for (const auto& [operation, count] : calls) {
        for (int n = 1; n <= count; ++n) {
            SCOPED_TRACE(std::string(nameOf(operation)) + " call " + std::to_string(n));
            reset();
            {
                kit::FileOperationFaults faults;
                faults.failCall(operation, n);
                kit::ScriptedAnswerer boxes({kit::answer::cancel});
                EXPECT_EQ(save(), 0);
                EXPECT_EQ(boxes.shown().size(), 1u);
                if (!boxes.shown().empty()) cancelled(boxes.shown()[0]);
            }
            {
                kit::FileOperationFaults faults;
                faults.failCall(operation, n);
                kit::ScriptedAnswerer boxes({kit::answer::retry});
                EXPECT_EQ(save(), 1);
                EXPECT_EQ(boxes.shown().size(), 1u);
            }
            retried();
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
