// The copy of a program that a test's step runs as another user
// (tests/support/another_user.h): the program lies in a folder only root
// may enter, as a checkout in root's home or in a mktemp -d folder does,
// and the user reaches it, the files beside it and the sanitizers'
// suppressions through the copy.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/another_user.h"

namespace {

namespace fs = std::filesystem;

struct Ran {
    int exitCode = -1;
    std::string out;
};

// Runs `program` as the user `as`, with `settings` ("NAME=value") over the
// environment; its standard output and exit status.
Ran runAs(const testsupport::OtherUser& as, const std::string& program, const std::vector<std::string>& settings) {
    std::vector<std::string> environment = settings;
    for (char** e = environ; *e; ++e) {
        const std::string setting = *e;
        const std::string name = setting.substr(0, setting.find('=') + 1);
        bool given = false;
        for (const std::string& own : settings) given = given || own.rfind(name, 0) == 0;
        if (!given) environment.push_back(setting);
    }
    std::vector<char*> envp;
    for (std::string& setting : environment) envp.push_back(setting.data());
    envp.push_back(nullptr);
    std::string word = program;
    char* argv[] = {word.data(), nullptr};
    Ran ran;
    int ends[2];
    if (::pipe(ends) != 0) return ran;
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(ends[0]);
        if (::dup2(ends[1], 1) < 0 || !testsupport::becomeUser(as)) ::_exit(125);
        // Out of the test's own folder, which the user may not enter.
        if (::chdir("/") != 0) ::_exit(125);
        ::execve(argv[0], argv, envp.data());
        ::_exit(127);
    }
    ::close(ends[1]);
    if (child < 0) {
        ::close(ends[0]);
        return ran;
    }
    char buffer[4096];
    for (ssize_t n; (n = ::read(ends[0], buffer, sizeof buffer)) > 0;) ran.out.append(buffer, static_cast<std::size_t>(n));
    ::close(ends[0]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    ran.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return ran;
}

// Sets an environment variable for the life of the object.
class Setting {
public:
    Setting(const char* name, const std::string& value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old, had_ = true;
        ::setenv(name, value.c_str(), 1);
    }
    ~Setting() {
        if (had_)
            ::setenv(name_, old_.c_str(), 1);
        else
            ::unsetenv(name_);
    }

private:
    const char* name_;
    std::string old_;
    bool had_ = false;
};

void write(const fs::path& path, const std::string& text, mode_t mode) {
    std::ofstream(path, std::ios::binary) << text;
    ASSERT_EQ(::chmod(path.c_str(), mode), 0);
}

TEST(ReachableCopy, AProgramInAFolderOnlyRootEntersRunsAsAnotherUserFromItsCopy) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root: it runs a program as another user";
    const fs::path closed = fs::path(::testing::TempDir()) / "reachable_copy";
    fs::remove_all(closed);
    fs::create_directories(closed / "beside");
    ASSERT_EQ(::chmod(closed.c_str(), 0700), 0);
    // The program prints the file beside it and the suppressions that the
    // leak checker's setting names, as a sanitizer reads them at its start.
    write(closed / "show",
          "#!/bin/sh\ncat \"${0%/*}/beside/data.txt\"\n"
          "file=${LSAN_OPTIONS#*suppressions=}\ncat \"${file%%:*}\"\n",
          0700);
    write(closed / "beside" / "data.txt", "the data beside it\n", 0600);
    write(closed / "leaks.supp", "leak:libsomething\n", 0600);
    const Setting leaks("LSAN_OPTIONS", "detect_leaks=1:suppressions=" + (closed / "leaks.supp").string() +
                                            ":print_suppressions=0");
    const testsupport::OtherUser user{1000, {1000, 100}};

    fs::path folder;
    {
        const testsupport::ReachableCopy copy(closed / "show", {"beside"}, user);
        // A system that refuses the user (a user namespace that maps root
        // alone) cannot run the step.
        if (copy.needs().rfind("needs a system", 0) == 0) GTEST_SKIP() << copy.needs();
        ASSERT_EQ(copy.needs(), "");
        // Where it lies, the user cannot start it.
        EXPECT_EQ(runAs(user, (closed / "show").string(), {}).exitCode, 127);
        folder = copy.folder();
        EXPECT_EQ(fs::path(copy.program()).parent_path(), folder);
        EXPECT_EQ(folder.string().rfind("/tmp/", 0), 0u) << folder;
        const Ran ran = runAs(user, copy.program(), copy.environment());
        EXPECT_EQ(ran.exitCode, 0);
        EXPECT_EQ(ran.out, "the data beside it\nleak:libsomething\n");
        // The leak checker's other options stay as they were.
        std::string given;
        for (const std::string& setting : copy.environment())
            if (setting.rfind("LSAN_OPTIONS=", 0) == 0) given = setting;
        EXPECT_EQ(given, "LSAN_OPTIONS=detect_leaks=1:suppressions=" + folder.string() +
                             "/LSAN_OPTIONS.supp:print_suppressions=0");
    }
    EXPECT_FALSE(fs::exists(folder)) << "the copy's folder stays after the copy";
}

}  // namespace
