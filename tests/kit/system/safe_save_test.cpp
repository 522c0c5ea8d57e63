#include "kit/system/safe_save.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

namespace fs = std::filesystem;

std::string contentsOf(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(SafeSave, ReplacesTheWholeFileOrLeavesItAsItWas) {
    const fs::path folder = fs::path(std::getenv("HOME")) / "safe-save";  // the test program's private home
    fs::remove_all(folder);
    fs::create_directories(folder);
    const fs::path file = folder / "data.ini";

    const std::string bytes("one\r\ntwo\0three\r\n", 16);
    ASSERT_TRUE(kit::replaceFile(file.string(), bytes));
    EXPECT_EQ(contentsOf(file), bytes);
    EXPECT_EQ(fs::status(file).permissions(), fs::perms::owner_read | fs::perms::owner_write);

    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    ASSERT_TRUE(kit::replaceFile(file.string(), "new"));
    EXPECT_EQ(contentsOf(file), "new");
    EXPECT_EQ(fs::status(file).permissions(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);

    kit::failNextReplaceForTesting();
    EXPECT_FALSE(kit::replaceFile(file.string(), "lost"));
    EXPECT_EQ(contentsOf(file), "new");
    EXPECT_TRUE(kit::replaceFile(file.string(), ""));  // the failure was for one call only
    EXPECT_EQ(contentsOf(file), "");
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);

    EXPECT_FALSE(kit::replaceFile((folder / "missing" / "x.ini").string(), "x"));
    EXPECT_FALSE(kit::replaceFile((folder / "").string(), "x"));
    fs::remove_all(folder);
}

}  // namespace
