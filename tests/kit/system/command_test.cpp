// Commands run through the real /bin/sh: exit codes and signals, the folder
// they start in, their input, the descriptors they inherit, a start that
// fails, and the folder probe.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "kit/system/command.h"

namespace {

namespace fs = std::filesystem;

std::string contents(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

class Command : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = fs::path(::testing::TempDir()) / "pelmor_command_test";
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }

    fs::path folder_;
};

TEST_F(Command, StatusIsTheExitCodeOr128PlusTheSignal) {
    struct Case {
        const char* command;
        int status;
    } cases[] = {
        {"exit 3", 3},
        {"true", 0},
        {"exit 255", 255},
        // The shell killed itself, and a shell it started was killed: both
        // read as 128 + the signal.
        {"kill -9 $$", 137},
        {"exec 2>/dev/null; sh -c 'kill -TERM $$'; exit $?", 143},
        {"exec 2>/dev/null; sh -c 'kill -TERM $$'", 143},
        {"pelmor_no_such_command_anywhere 2>/dev/null", 127},
        // Input is /dev/null: a read meets the end at once instead of
        // waiting for a terminal.
        {"read line", 1},
        {"cat; exit 4", 4},
    };
    for (const Case& c : cases) EXPECT_EQ(kit::runCommand(c.command, folder_.string()), c.status) << c.command;
}

TEST_F(Command, StartsInTheFolderGivenOrElseInTheCurrentOne) {
    const fs::path before = fs::current_path();
    EXPECT_EQ(kit::runCommand("pwd -P > where.txt", folder_.string()), 0);
    EXPECT_EQ(contents(folder_ / "where.txt"), fs::canonical(folder_).string() + "\n");
    // A folder that does not exist: the command runs where the process is.
    const fs::path out = folder_ / "elsewhere.txt";
    EXPECT_EQ(kit::runCommand("pwd -P > '" + out.string() + "'", (folder_ / "missing").string()), 0);
    EXPECT_EQ(contents(out), fs::canonical(before).string() + "\n");
    EXPECT_EQ(fs::current_path(), before);
}

TEST_F(Command, TextAndFolderAreConvertedFromWindows1252) {
    // "café" in Windows-1252 names the folder "café" in UTF-8, and the e
    // acute of the command reaches the shell as UTF-8.
    const fs::path cafe = folder_ / "caf\xc3\xa9";
    fs::create_directories(cafe);
    const std::string folder1252 = folder_.string() + "/caf\xe9";
    EXPECT_TRUE(kit::canEnterFolder(folder1252));
    EXPECT_EQ(kit::runCommand("printf '\xe9' > e.txt", folder1252), 0);
    EXPECT_EQ(contents(cafe / "e.txt"), "\xc3\xa9");
}

TEST_F(Command, NoDescriptorOfOursReachesTheCommand) {
    std::FILE* f = std::fopen((folder_ / "open.dat").string().c_str(), "w");
    ASSERT_NE(f, nullptr);
    const int fd = fileno(f);
    // Opened without close-on-exec: only the start itself keeps it out.
    ASSERT_EQ(fcntl(fd, F_GETFD) & FD_CLOEXEC, 0);
    const std::string probe = "[ -e /proc/self/fd/" + std::to_string(fd) + " ]";
    EXPECT_EQ(kit::runCommand(probe, folder_.string()), 1);
    // The probe itself sees what it should: its standard streams.
    EXPECT_EQ(kit::runCommand("[ -e /proc/self/fd/2 ]", folder_.string()), 0);
    std::fclose(f);
}

TEST_F(Command, AStartThatFailsIsMinusOne) {
    kit::setCommandShellForTesting("/nonexistent/pelmor/sh");
    EXPECT_EQ(kit::runCommand("exit 0", folder_.string()), -1);
    kit::setCommandShellForTesting(nullptr);
    EXPECT_EQ(kit::runCommand("exit 0", folder_.string()), 0);
}

TEST_F(Command, FolderProbe) {
    std::ofstream(folder_ / "plain.txt") << "x";
    fs::create_directories(folder_ / "sub");
    EXPECT_TRUE(kit::canEnterFolder(folder_.string()));
    EXPECT_TRUE(kit::canEnterFolder(folder_.string() + "/"));
    EXPECT_TRUE(kit::canEnterFolder((folder_ / "sub").string()));
    EXPECT_FALSE(kit::canEnterFolder((folder_ / "plain.txt").string()));
    EXPECT_FALSE(kit::canEnterFolder((folder_ / "missing").string()));
    EXPECT_FALSE(kit::canEnterFolder(""));
    // A relative name is taken from the current folder.
    EXPECT_TRUE(kit::canEnterFolder("."));
    if (geteuid() != 0) {
        // A folder that cannot be searched cannot be entered (root may
        // search any folder).
        ASSERT_EQ(::chmod((folder_ / "sub").c_str(), 0600), 0);
        EXPECT_FALSE(kit::canEnterFolder((folder_ / "sub").string()));
        ::chmod((folder_ / "sub").c_str(), 0700);
    }
}

}  // namespace
