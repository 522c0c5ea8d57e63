// Test support for the saves' tests: a folder's files as a table of names
// and bytes, a tree of files, links and second names built from such a
// table and read back into one, every step of a save failing in turn, a
// full listing of a tree (inodes, owners, modes, bytes, attributes) to
// tell what a save touched outside its folder, the save's boxes read back
// by the forms its messages take, and findings gathered over many runs,
// each kind told once with how often it came and one run that shows it.
#pragma once

#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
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

// The test's own folder in memory (/dev/shm) where the system has one, its
// test folder elsewhere: for tests that save thousands of times, each save
// waiting on the disk for its syncs, which a loaded machine can make take
// many times as long. What such a test checks is decided before any sync.
// removeMemoryFolder takes it away again.
inline std::string memoryFolder() {
    namespace fs = std::filesystem;
    const fs::path shared = "/dev/shm";
    if (::access(shared.c_str(), W_OK | X_OK) != 0) return shelltest::freshFolder();
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "_" + info->name();
    for (char& c : name)
        if (c == '/') c = '_';
    const fs::path dir = shared / ("pelmor-" + std::to_string(::getpid())) / name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir.string();
}

inline void removeMemoryFolder(const std::string& dir) {
    namespace fs = std::filesystem;
    std::error_code error;
    if (!startsWith(dir, "/dev/shm/")) return;
    fs::remove_all(dir, error);
    // The process's folder there, once no other test's folder is in it.
    fs::remove(fs::path(dir).parent_path(), error);
}

// Everything under a folder as lstat and the file system tell it, by
// path relative to the folder: what a save outside its own folder must
// never make, move, give or remove. A link is not followed.
struct Entry {
    char kind = '?';  // 'f' file, 'd' folder, 'l' symbolic link, 'o' other
    ino_t inode = 0;
    uid_t owner = 0;
    gid_t group = 0;
    mode_t mode = 0;
    std::string bytes;       // a file's bytes, a link's target
    std::string attributes;  // "name=value;" for each extended attribute
    bool operator==(const Entry&) const = default;
};
using Listing = std::map<std::string, Entry>;

inline std::string attributesOf(const std::string& path) {
    std::vector<char> names(65536);
    const ssize_t size = ::llistxattr(path.c_str(), names.data(), names.size());
    std::string all;
    for (ssize_t at = 0; at < size;) {
        const std::string name(names.data() + at);
        at += static_cast<ssize_t>(name.size()) + 1;
        std::vector<char> value(65536);
        const ssize_t got = ::lgetxattr(path.c_str(), name.c_str(), value.data(), value.size());
        all += name + "=" + (got >= 0 ? std::string(value.data(), static_cast<std::size_t>(got)) : "?") + ";";
    }
    return all;
}

inline Entry entryOf(const std::string& path) {
    Entry e;
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) return e;
    e.kind = S_ISREG(info.st_mode) ? 'f' : S_ISDIR(info.st_mode) ? 'd' : S_ISLNK(info.st_mode) ? 'l' : 'o';
    e.inode = info.st_ino;
    e.owner = info.st_uid;
    e.group = info.st_gid;
    e.mode = info.st_mode & 07777;
    if (e.kind == 'f') e.bytes = shelltest::readFile(path);
    if (e.kind == 'l') e.bytes = std::filesystem::read_symlink(path).string();
    e.attributes = attributesOf(path);
    return e;
}

// The folder itself as "." and everything under it.
inline Listing listingOf(const std::string& dir) {
    namespace fs = std::filesystem;
    Listing all{{".", entryOf(dir)}};
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(dir, error); !error && it != fs::recursive_directory_iterator();
         it.increment(error))
        all[it->path().lexically_relative(dir).string()] = entryOf(it->path().string());
    return all;
}

// What differs between two listings, one line for each name: "made",
// "removed", or which of its facts changed.
inline std::vector<std::string> differences(const Listing& before, const Listing& after) {
    std::vector<std::string> lines;
    for (const auto& [name, was] : before) {
        const auto now = after.find(name);
        if (now == after.end()) {
            lines.push_back(name + " removed");
            continue;
        }
        std::string what;
        const Entry& is = now->second;
        if (is.kind != was.kind) what += " kind";
        if (is.inode != was.inode) what += " inode";
        if (is.owner != was.owner || is.group != was.group) what += " owner";
        if (is.mode != was.mode) what += " mode";
        if (is.bytes != was.bytes) what += " bytes";
        if (is.attributes != was.attributes) what += " attributes";
        if (!what.empty()) lines.push_back(name + " changed:" + what);
    }
    for (const auto& [name, is] : after)
        if (!before.count(name)) lines.push_back(name + " made");
    return lines;
}

// The ordinary files directly in a folder, by name, with their bytes (a
// link or anything else under a name shows as "-> target" or "?").
inline Folder filesIn(const std::string& dir) {
    Folder files;
    for (const auto& e : std::filesystem::directory_iterator(dir)) {
        const Entry entry = entryOf(e.path().string());
        if (entry.kind == 'd') continue;
        files[e.path().filename().string()] =
            entry.kind == 'f' ? entry.bytes : entry.kind == 'l' ? "-> " + entry.bytes : std::string("?");
    }
    return files;
}

// What the save's boxes are about: the full path of the file, the name
// the user chose, its folder with a trailing separator, its backup's full
// path, and the boxes' caption.
struct BoxNames {
    std::string path, shown, folder, backup, caption;
};

// A box of the save read back by the forms its messages take. Refusal: an
// "Unable to open"/"is read-only" stop box with OK (and the lines of what
// stays); question: whether to save without the previous version; failed:
// "Unable to Save" with Retry and Cancel; notSafe: saved, but a sync that
// followed failed; leftover: saved, but a file it made stays, or after No
// to the question the lines of what stays.
struct SaveBox {
    enum Kind { refusal, question, failed, notSafe, leftover, unknown };
    Kind kind = unknown;
    std::vector<std::string> problems;  // what is not as the messages' forms say
    std::vector<std::string> reasons;  // every system reason the box gives
    std::string changed;               // X of "X changed during the save"
    std::vector<std::string> oldContentIn;
    bool heldForRetry = false;  // "The old content is held until Retry puts it back"
    bool damaged = false;       // "PATH is damaged: its old content could not be put back"
    std::vector<std::string> previousBackupIn;
    std::vector<std::string> unableToRemove;  // of a failure's lines, and a leftover box's file
    // A put-back that a Retry is to make.
    bool pending() const { return heldForRetry || damaged; }
    // Every file the box names as left on the disk.
    std::vector<std::string> named() const {
        std::vector<std::string> all = oldContentIn;
        all.insert(all.end(), previousBackupIn.begin(), previousBackupIn.end());
        all.insert(all.end(), unableToRemove.begin(), unableToRemove.end());
        return all;
    }
};

inline std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t at = 0;
    for (std::size_t end; (end = text.find('\n', at)) != std::string::npos; at = end + 1)
        lines.push_back(text.substr(at, end - at));
    lines.push_back(text.substr(at));
    return lines;
}

inline bool endsWith(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

inline SaveBox readSaveBox(const kit::ShownMessage& box, const BoxNames& n) {
    namespace mb = kit::mb;
    SaveBox read;
    const std::vector<std::string> lines = linesOf(box.text);
    const auto off = [&](const std::string& what) { read.problems.push_back(what); };
    const auto quoted = [](const std::string& line) { return "\"" + line + "\""; };
    // The lines a failure's box may add below its reason.
    const auto more = [&](std::size_t from) {
        for (std::size_t i = from; i < lines.size(); ++i) {
            const std::string& line = lines[i];
            const std::string oldIn = "The old content is in ", backupIn = "The previous backup is in ",
                              remove = "Unable to remove ";
            if (line == n.path + " is damaged: its old content could not be put back") read.damaged = true;
            else if (line == "The old content is held until Retry puts it back") read.heldForRetry = true;
            else if (startsWith(line, oldIn.c_str())) read.oldContentIn.push_back(line.substr(oldIn.size()));
            else if (startsWith(line, backupIn.c_str())) read.previousBackupIn.push_back(line.substr(backupIn.size()));
            else if (startsWith(line, remove.c_str()) && line.rfind(": ") != std::string::npos) {
                const std::size_t colon = line.rfind(": ");
                read.unableToRemove.push_back(line.substr(remove.size(), colon - remove.size()));
                read.reasons.push_back(line.substr(colon + 2));
            } else off("a line of no form: " + quoted(line));
        }
    };
    if (box.caption != n.caption) off("the caption " + quoted(box.caption));
    const int style = box.style;
    if (style == (mb::ok | mb::iconHand)) {
        // Its two lines, and those of what stays.
        read.kind = SaveBox::refusal;
        const std::string noNewFile = "No new file can be made in " + n.folder + ": ";
        const bool readOnly = lines[0] == "Unable to Save   " && lines.size() > 1 && lines[1] == n.path + " is read-only";
        if (lines.size() < 2) off("a refusal of one line");
        else if (!readOnly && lines[0] != "Unable to open " + n.shown + "   ")
            off("a refusal's first line " + quoted(lines[0]));
        else if (!readOnly)
            read.reasons.push_back(startsWith(lines[1], noNewFile.c_str()) ? lines[1].substr(noNewFile.size()) : lines[1]);
        more(2);
    } else if (style == (mb::yesNo | mb::iconQuestion | mb::defaultButton2)) {
        read.kind = SaveBox::question;
        const std::string why[] = {"The old backup " + n.backup + " cannot be moved aside: ",
                                   "No new file can be made in " + n.folder + ": ", n.path + " cannot be read: "};
        if (lines.size() < 2 || lines.size() > 3) off("a question of " + std::to_string(lines.size()) + " lines");
        else if (lines[0] != "Save " + n.shown + " without keeping its previous version?   ")
            off("a question's first line " + quoted(lines[0]));
        else if (lines.size() == 3 && lines[2] != "If the save fails, " + n.shown + " cannot be put back as it was")
            off("a question's last line " + quoted(lines[2]));
        else {
            bool known = false;
            for (const std::string& w : why)
                if (startsWith(lines[1], w.c_str())) {
                    read.reasons.push_back(lines[1].substr(w.size()));
                    known = true;
                }
            if (!known) off("a question's reason " + quoted(lines[1]));
        }
    } else if (style == (mb::retryCancel | mb::iconHand)) {
        read.kind = SaveBox::failed;
        if (lines[0] != "Unable to Save   ") off("a failure's first line " + quoted(lines[0]));
        // A box without the file's name reads its reason from the line
        // after the first, so that what it says is still checked.
        std::size_t why = 2;
        if (lines.size() < 2 || lines[1] != n.path) {
            off("a failure's second line is not the file's name: " + quoted(lines.size() > 1 ? lines[1] : ""));
            why = 1;
        }
        if (lines.size() <= why) {
            off("a failure without its reason");
            return read;
        }
        const std::string changed = " changed during the save";
        if (endsWith(lines[why], changed)) read.changed = lines[why].substr(0, lines[why].size() - changed.size());
        else read.reasons.push_back(lines[why]);
        more(why + 1);
    } else if (style == (mb::retryCancel | mb::iconExclamation)) {
        read.kind = SaveBox::notSafe;
        if (lines[0] != n.path + " was saved, but is not yet safe on the disk   ")
            off("a saved-not-safe box's first line " + quoted(lines[0]));
        if (lines.size() < 2) off("a saved-not-safe box without its reason");
        else read.reasons.push_back(lines[1]);
        more(2);
    } else if (style == (mb::ok | mb::iconExclamation)) {
        // A file that stays after a success, or, after No to the question,
        // the lines of what stays.
        read.kind = SaveBox::leftover;
        const std::string head = "Saved, but unable to remove ";
        if (!startsWith(lines[0], head.c_str())) more(0);
        else if (lines.size() != 2 || !endsWith(lines[0], "   ")) off("a leftover's text " + quoted(box.text));
        else {
            read.unableToRemove.push_back(lines[0].substr(head.size(), lines[0].size() - head.size() - 3));
            read.reasons.push_back(lines[1]);
        }
    } else {
        off("the style " + std::to_string(style));
    }
    return read;
}

// Findings of a sweep, each kind told once: how many runs showed it and
// the simplest of them (the one with the fewest failures made, the first
// of those), written so that it can be run again.
class Findings {
public:
    // A run begins: a kind it shows more than once counts once.
    void nextRun() { ++run_; }
    void note(const std::string& kind, const std::string& run, int weight) {
        auto [it, added] = seen_.try_emplace(kind, Seen{0, run, weight, -1});
        if (added) order_.push_back(kind);
        if (it->second.lastRun == run_) return;
        it->second.lastRun = run_;
        ++it->second.count;
        if (weight < it->second.weight) {
            it->second.first = run;
            it->second.weight = weight;
        }
    }
    bool empty() const { return order_.empty(); }
    // One test failure for each kind.
    void report(const std::string& what, int runs) const {
        for (const std::string& kind : order_) {
            const Seen& s = seen_.at(kind);
            ADD_FAILURE() << what << ": " << kind << "\n  in " << s.count << " of " << runs << " runs; the simplest:\n"
                          << s.first;
        }
    }

private:
    struct Seen {
        int count;
        std::string first;
        int weight;
        int lastRun;
    };
    std::map<std::string, Seen> seen_;
    int run_ = 0;
    std::vector<std::string> order_;
};

// The error number's symbol ("EIO"), for a run's description.
inline std::string errorName(int error) {
    switch (error) {
        case EIO: return "EIO";
        case ENOSPC: return "ENOSPC";
        case EACCES: return "EACCES";
        case EPERM: return "EPERM";
        case EMFILE: return "EMFILE";
        default: return std::to_string(error);
    }
}

}  // namespace savetest
