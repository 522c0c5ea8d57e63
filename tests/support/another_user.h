// A step of a test run as another user: the user and groups it runs as,
// a folder every user may enter, a copy of the program the step runs
// placed where that user may reach it, and the test's own process acting
// as that user for a while.
//
// A test run by root drops to another user in a forked child before it
// starts a program of the build. The build lies in the checkout, and the
// checkout may lie in a folder only its owner may enter (root's home is
// 0700, and so is a folder made by mktemp -d): there the user could not
// even start the program. So the program, the files it loads from beside
// itself, and the files the sanitizers' settings name are copied into a
// fresh folder under /tmp that every user may enter, and the step runs the
// copy. Before the test relies on it, a child that has become the user
// checks that it may run the copy and read what lies beside it; where it
// may not (this process is not root, the system refuses the user, /tmp is
// closed to it), needs() says what the step needs, for the test to skip
// with.
#pragma once

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace testsupport {

// A user to run as, and their groups: the first is their own.
struct OtherUser {
    uid_t user = 0;
    std::vector<gid_t> groups;
};

// "uid 1000 (groups 1000, 100)".
inline std::string describe(const OtherUser& as) {
    std::string text = "uid " + std::to_string(as.user) + " (group" + (as.groups.size() == 1 ? " " : "s ");
    for (std::size_t i = 0; i < as.groups.size(); ++i) text += (i ? ", " : "") + std::to_string(as.groups[i]);
    return text + ")";
}

// Makes this process the user with their groups, the groups first (only
// root may change them, and the user cannot once it is no longer root).
// For a forked child before it starts the program: it calls nothing but
// the system. False, with errno, when the system refuses.
inline bool becomeUser(const OtherUser& as) {
    if (as.groups.empty()) {
        errno = EINVAL;
        return false;
    }
    return ::setgroups(as.groups.size(), as.groups.data()) == 0 && ::setgid(as.groups[0]) == 0 &&
           ::setuid(as.user) == 0;
}

// A fresh folder under /tmp that every user may pass through and read (the
// tests' own temporary folder is private to the user running them),
// removed with everything in it when the object goes. Empty path() when it
// could not be made; error() says why.
class SharedFolder {
public:
    SharedFolder() {
        char name[] = "/tmp/pelmor-shared-XXXXXX";
        if (::mkdtemp(name) && ::chmod(name, 0755) == 0)
            path_ = name;
        else
            error_ = std::strerror(errno);
    }
    ~SharedFolder() {
        std::error_code ignored;
        if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
    }
    SharedFolder(const SharedFolder&) = delete;
    SharedFolder& operator=(const SharedFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    const std::string& error() const { return error_; }

private:
    std::filesystem::path path_;
    std::string error_;
};

// The process acts as a user of a group until it is dropped: another
// member of a lab's group, where root made the files. For a test run by
// root (acting() says whether the system let it), in the test's own
// process: the window's code meets the file system as that user does.
class ActingAs {
public:
    ActingAs(uid_t user, std::vector<gid_t> groups) : groups_(::getgroups(0, nullptr)) {
        groups_.resize(static_cast<std::size_t>(std::max(::getgroups(static_cast<int>(groups_.size()), groups_.data()), 0)));
        acting_ = ::setgroups(groups.size(), groups.data()) == 0 && ::setegid(groups[0]) == 0 && ::seteuid(user) == 0;
    }
    ~ActingAs() {
        const bool back = ::seteuid(0) == 0 && ::setegid(0) == 0 && ::setgroups(groups_.size(), groups_.data()) == 0;
        EXPECT_TRUE(back) << "the test could not act as root again";
    }
    ActingAs(const ActingAs&) = delete;
    ActingAs& operator=(const ActingAs&) = delete;
    bool acting() const { return acting_; }

private:
    std::vector<gid_t> groups_;
    bool acting_ = false;
};

// A program of the build with the files beside it that it loads (`beside`:
// names in the program's folder, files or folders), copied into a shared
// folder for the user `as` to run, and the files that the sanitizers'
// settings of this process's environment name (their suppressions). Give
// the step environment() over the inherited settings, run program(), and
// skip the test with needs() where that is not empty.
class ReachableCopy {
public:
    ReachableCopy(const std::filesystem::path& program, const std::vector<std::string>& beside, const OtherUser& as) {
        if (::geteuid() != 0) {
            needs_ = "needs root: only root may run a step as " + describe(as);
            return;
        }
        if (folder_.path().empty()) {
            needs_ = "needs a folder under /tmp that every user may enter: " + folder_.error();
            return;
        }
        program_ = (folder_.path() / program.filename()).string();
        std::vector<std::string> copied{program_};
        copy(program, program_);
        for (const std::string& name : beside) {
            copied.push_back((folder_.path() / name).string());
            copy(program.parent_path() / name, copied.back());
        }
        for (const char* variable : {"ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS"}) {
            const char* value = std::getenv(variable);
            if (!value) continue;
            const std::string named = (folder_.path() / (std::string(variable) + ".supp")).string();
            const std::string moved = withSuppressions(value, named);
            if (moved == value) continue;
            environment_.push_back(std::string(variable) + "=" + moved);
            copied.push_back(named);
        }
        needs_ = whyUnreachable(as, copied);
    }

    // Where the copy of the program is.
    const std::string& program() const { return program_; }
    // The folder of the copy, which the user may enter.
    const std::filesystem::path& folder() const { return folder_.path(); }
    // Empty when the user may run the copy; otherwise "needs ..." and why.
    const std::string& needs() const { return needs_; }
    // Settings of the environment ("NAME=value") for the step in place of
    // the inherited ones: the sanitizers' with their files' copies.
    const std::vector<std::string>& environment() const { return environment_; }

private:
    // Copies a file or a folder, giving every user the rights its owner has
    // to read, enter and run it. A missing file is the build's fault: the
    // test fails.
    void copy(const std::filesystem::path& from, const std::filesystem::path& to) {
        namespace fs = std::filesystem;
        std::error_code error;
        fs::copy(from, to, fs::copy_options::recursive, error);
        if (error) {
            ADD_FAILURE() << "cannot copy " << from << " to " << to << ": " << error.message();
            return;
        }
        openToAll(to);
        if (fs::is_directory(to))
            for (const auto& entry : fs::recursive_directory_iterator(to)) openToAll(entry.path());
    }
    static void openToAll(const std::filesystem::path& path) {
        namespace fs = std::filesystem;
        const fs::perms owner = fs::status(path).permissions() & fs::perms::owner_all;
        const auto unsignedOf = [](fs::perms p) { return static_cast<unsigned>(p); };
        // The owner's read and execute bits, shifted to the group's and others'.
        const unsigned readRun = unsignedOf(owner) & 0500;
        fs::permissions(path, owner | static_cast<fs::perms>(readRun >> 3 | readRun >> 6), fs::perm_options::replace);
    }

    // The sanitizer setting `options` with the file its "suppressions="
    // names copied to `to` and named there; the setting as it was when it
    // names none. (The sanitizers' options are separated by colons, commas
    // or blanks.)
    static std::string withSuppressions(const std::string& options, const std::string& to) {
        const std::string key = "suppressions=";
        for (std::size_t at = options.find(key); at != std::string::npos; at = options.find(key, at + 1)) {
            if (at > 0 && std::string(":, \t").find(options[at - 1]) == std::string::npos) continue;
            const std::size_t begin = at + key.size();
            const std::size_t end = std::min(options.find_first_of(":, \t", begin), options.size());
            std::error_code error;
            std::filesystem::copy_file(options.substr(begin, end - begin), to, error);
            if (error) return options;  // the sanitizer says so, for every user alike
            openToAll(to);
            return options.substr(0, begin) + to + options.substr(end);
        }
        return options;
    }

    // Why the user cannot run the copy and read the files beside it, as a
    // child process that became the user finds; empty when they can.
    static std::string whyUnreachable(const OtherUser& as, const std::vector<std::string>& files) {
        struct Answer {
            // -1: the user reaches every file; -2: the system refused the
            // user; -3: no answer came; else the file they cannot reach.
            int failed = -1;
            int error = 0;
        };
        int ends[2];
        if (::pipe(ends) != 0) {
            ADD_FAILURE() << "no pipe to ask a child what " << describe(as) << " may reach: " << std::strerror(errno);
            return {};
        }
        const pid_t child = ::fork();
        if (child == 0) {
            ::close(ends[0]);
            Answer answer;
            if (!becomeUser(as)) {
                answer = {-2, errno};
            } else {
                for (std::size_t i = 0; i < files.size() && answer.failed == -1; ++i)
                    if (::access(files[i].c_str(), i == 0 ? X_OK : R_OK) != 0) answer = {static_cast<int>(i), errno};
            }
            const ssize_t written = ::write(ends[1], &answer, sizeof answer);
            ::_exit(written == static_cast<ssize_t>(sizeof answer) ? 0 : 1);
        }
        ::close(ends[1]);
        Answer answer{-3, 0};
        if (child > 0) {
            if (::read(ends[0], &answer, sizeof answer) != static_cast<ssize_t>(sizeof answer)) answer = {-3, 0};
            int status = 0;
            while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
            }
        }
        ::close(ends[0]);
        if (answer.failed == -1) return {};
        if (answer.failed == -2)
            return "needs a system that lets root become " + describe(as) + ": " + std::strerror(answer.error);
        if (answer.failed == -3) {
            ADD_FAILURE() << "the child that checks what " << describe(as) << " may reach gave no answer";
            return {};
        }
        return "needs a folder that " + describe(as) + " may enter: " + files[static_cast<std::size_t>(answer.failed)] +
               ": " + std::strerror(answer.error);
    }

    SharedFolder folder_;
    std::string program_;
    std::string needs_;
    std::vector<std::string> environment_;
};

}  // namespace testsupport
