#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "kit/system/filenames.h"

namespace {

namespace fs = std::filesystem;

TEST(FileNames, Windows1252NamesBecomeUtf8AndBack) {
    struct Case {
        std::string name;     // Windows-1252
        std::string onDisk;   // UTF-8
    };
    const Case cases[] = {
        {"plain/name.cvx", "plain/name.cvx"},
        {"caf\xE9.rep", "caf\xC3\xA9.rep"},
        {"\x80 \x85 \x9F", "\xE2\x82\xAC \xE2\x80\xA6 \xC5\xB8"},
        {"\x81\x8D", "\xC2\x81\xC2\x8D"},  // the unassigned bytes keep their C1 code points
        {"\xFF", "\xC3\xBF"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(kit::fileSystemName(c.name), c.onDisk);
        bool exact = false;
        EXPECT_EQ(kit::nameFromFileSystem(c.onDisk, &exact), c.name);
        EXPECT_TRUE(exact);
    }
    // Names that have no Windows-1252 form, or are no UTF-8, do not come
    // through: '?' stands in and the answer says so.
    bool exact = true;
    EXPECT_EQ(kit::nameFromFileSystem("\xC4\x81.txt", &exact), "?.txt");
    EXPECT_FALSE(exact);
    EXPECT_EQ(kit::nameFromFileSystem("a\xE9z", &exact), "a?z");  // Latin-1 bytes on disk
    EXPECT_FALSE(exact);
    EXPECT_EQ(kit::nameFromFileSystem("\xF0\x9F\x98\x80", &exact), "?");  // beyond the basic plane
    EXPECT_FALSE(exact);
    EXPECT_EQ(kit::nameFromFileSystem("\xC0\xAF", &exact), "??");  // an over-long form
    EXPECT_FALSE(exact);
    EXPECT_EQ(kit::nameFromFileSystem("why?", &exact), "why?");
    EXPECT_TRUE(exact);
}

TEST(FileNames, FilesAreOpenedRenamedAndRemovedByTheirWindows1252Names) {
    const fs::path folder = fs::path(::testing::TempDir()) / "filenames";
    fs::remove_all(folder);
    fs::create_directories(folder);
    const std::string base = kit::nameFromFileSystem(folder.string());
    const std::string first = base + "/r\xE9sum\xE9 \x80.txt";
    std::FILE* f = kit::openFile(first, "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("x", f);
    std::fclose(f);
    EXPECT_TRUE(fs::exists(folder / "r\xC3\xA9sum\xC3\xA9 \xE2\x82\xAC.txt"));
    EXPECT_TRUE(kit::fileExists(first));
    EXPECT_FALSE(kit::isFolder(first));
    EXPECT_TRUE(kit::isFolder(base));

    const std::string second = base + "/na\xEFve.txt";
    EXPECT_TRUE(kit::renameFile(first, second));
    EXPECT_FALSE(kit::fileExists(first));
    EXPECT_TRUE(fs::exists(folder / "na\xC3\xAFve.txt"));
    EXPECT_TRUE(kit::removeFile(second));
    EXPECT_FALSE(kit::fileExists(second));
    EXPECT_FALSE(kit::removeFile(second));
    EXPECT_EQ(kit::openFile(second, "rb"), nullptr);
    EXPECT_FALSE(kit::fileExists(""));
}

}  // namespace
