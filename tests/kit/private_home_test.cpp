// The private home of a program run without a user: fresh folders named by
// the environment while it lives, all removed at its end.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "kit/headless.h"

namespace {

namespace fs = std::filesystem;

const char* const namedFolders[] = {"HOME", "XDG_CONFIG_HOME", "XDG_RUNTIME_DIR", "TMPDIR", "TEST_TMPDIR"};

// Puts the test program's own folders back afterwards.
struct SavedEnvironment {
    SavedEnvironment() {
        for (int i = 0; i < 5; ++i) values[i] = std::getenv(namedFolders[i]);
    }
    ~SavedEnvironment() {
        for (int i = 0; i < 5; ++i) setenv(namedFolders[i], values[i].c_str(), 1);
    }
    std::string values[5];
};

TEST(PrivateHome, NamesFreshFoldersInTheTemporaryFolderAndRemovesThemAtItsEnd) {
    SavedEnvironment saved;
    const fs::path parent = fs::path(::testing::TempDir()) / "private_home_parent";
    fs::create_directories(parent);
    setenv("TMPDIR", (parent.string() + "/").c_str(), 1);
    std::string home;
    {
        kit::PrivateHome first;
        home = first.path();
        EXPECT_EQ(fs::path(home).parent_path(), parent);
        EXPECT_EQ(fs::path(home).filename().string().rfind("pelmor-test-", 0), 0u);
        EXPECT_EQ(std::getenv("HOME"), home);
        EXPECT_EQ(std::getenv("XDG_CONFIG_HOME"), home + "/.config");
        EXPECT_EQ(std::getenv("XDG_RUNTIME_DIR"), home + "/runtime");
        EXPECT_EQ(std::getenv("TMPDIR"), home + "/tmp/");
        EXPECT_EQ(std::getenv("TEST_TMPDIR"), home + "/tmp/");
        for (const char* sub : {"/.config", "/runtime", "/tmp"}) EXPECT_TRUE(fs::is_directory(home + sub)) << sub;
        struct stat info {};
        ASSERT_EQ(stat((home + "/runtime").c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0700u);
        // A second one (made inside the first's temporary folder) is another.
        kit::PrivateHome second;
        EXPECT_NE(std::string(second.path()), home);
        std::ofstream(std::string(second.path()) + "/tmp/file.txt") << "x";
    }
    EXPECT_FALSE(fs::exists(home));
    EXPECT_TRUE(fs::is_empty(parent));
}

}  // namespace
