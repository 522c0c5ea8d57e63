#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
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

// A name that cannot be used is shown by its real bytes: what has a
// Windows-1252 form as itself, every other byte as \xNN. Never '?', which
// is a character of other names.
TEST(FileNames, ANameWithoutAWindows1252FormIsShownByItsBytes) {
    const struct {
        std::string onDisk;
        std::string shown;
    } cases[] = {
        {"/w/a\xFF" "b.cvx", "/w/a\\xFFb.cvx"},                                  // no UTF-8
        {"/w/\xCE\xA9-r.rtf", "/w/\\xCE\\xA9-r.rtf"},                            // Greek capital omega
        {"\xE6\x97\xA5\xE6\x9C\xAC.cvx", "\\xE6\\x97\\xA5\\xE6\\x9C\\xAC.cvx"},  // Japanese
        {"caf\xC3\xA9 \xE2\x82\xAC \xCE\xA9?", "caf\xE9 \x80 \\xCE\\xA9?"},        // the code page's own stay
        {"\xE6\x97", "\\xE6\\x97"},                                                // a sequence cut short
    };
    for (const auto& c : cases) {
        EXPECT_EQ(kit::shownFileSystemName(c.onDisk), c.shown) << c.onDisk;
        bool exact = true;
        kit::nameFromFileSystem(c.onDisk, &exact);
        EXPECT_FALSE(exact) << c.onDisk;
    }
    EXPECT_EQ(kit::unnamableNameText("/w/\xCE\xA9.cvx"),
              "The name\n/w/\\xCE\\xA9.cvx\nhas characters outside the Windows-1252 set and cannot be used.");
}

// A relative name in a current folder that has no Windows-1252 form has
// no absolute Windows-1252 name: the one made with '?' names another
// folder, and the caller is told the real bytes.
TEST(FileNames, AnAbsoluteNameInAFolderWithoutAWindows1252FormIsToldByItsBytes) {
    const fs::path base = fs::path(::testing::TempDir()) / "absolute";
    fs::remove_all(base);
    const fs::path folder = base / "\xE6\x97\xA5\xE6\x9C\xAC";
    fs::create_directories(folder);
    fs::create_directories(base / "??");
    const fs::path before = fs::current_path();
    fs::current_path(folder);
    std::string unnamable = "left over";
    kit::absoluteFileName("a.cvx", &unnamable);
    EXPECT_EQ(unnamable, (fs::current_path() / "a.cvx").string());
    // In a folder of the code page the name comes through and nothing is
    // told.
    fs::current_path(base);
    EXPECT_EQ(kit::absoluteFileName("./x/../a.cvx", &unnamable),
              kit::nameFromFileSystem(fs::current_path().string()) + "/a.cvx");
    EXPECT_TRUE(unnamable.empty());
    fs::current_path(before);
}

// Missing means that the file system knows no such file; a name it cannot
// look at may name a file that is there.
TEST(FileNames, OnlyANameTheFileSystemKnowsNotIsMissing) {
    const fs::path folder = fs::path(::testing::TempDir()) / "missing";
    fs::remove_all(folder);
    fs::create_directories(folder);
    std::FILE* f = std::fopen((folder / "here.cvx").c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    fs::create_symlink("loop", folder / "loop");
    const std::string base = kit::nameFromFileSystem(folder.string());
    EXPECT_FALSE(kit::fileIsMissing(base + "/here.cvx"));
    EXPECT_TRUE(kit::fileIsMissing(base + "/gone.cvx"));
    EXPECT_TRUE(kit::fileIsMissing(base + "/here.cvx/inside.cvx"));  // a file where a folder should be
    EXPECT_TRUE(kit::fileIsMissing(base + "/no folder/gone.cvx"));
    EXPECT_FALSE(kit::fileIsMissing(base + "/loop"));  // cannot be looked at
    EXPECT_FALSE(kit::fileExists(base + "/loop"));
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

// Past the file-size limit a write fails ("File too large") and the
// process lives on; a program it starts (a user library's system()) finds
// the signal at its default, as it would without Pelmor, where an ignored
// one would stay ignored in it.
TEST(FileSizeLimit, AWritePastItFailsAndAProgramStartedHasTheSignalAtItsDefault) {
    struct sigaction was {};
    ASSERT_EQ(::sigaction(SIGXFSZ, nullptr, &was), 0);
    kit::failWritesPastFileSizeLimit();
    const fs::path dir = fs::path(::testing::TempDir()) / "pelmor_file_size_limit";
    fs::create_directories(dir);
    const fs::path status = dir / "status.txt";
    ASSERT_EQ(std::system(("grep '^SigIgn:' /proc/self/status > '" + status.string() + "'").c_str()), 0);
    std::string line;
    std::getline(std::ifstream(status) >> std::ws, line);
    ASSERT_EQ(line.rfind("SigIgn:", 0), 0u) << line;
    const unsigned long long ignored = std::stoull(line.substr(7), nullptr, 16);
    EXPECT_EQ(ignored & (1ull << (SIGXFSZ - 1)), 0u) << line;

    rlimit limit{}, small{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &limit), 0);
    small = limit;
    small.rlim_cur = 1024;
    std::FILE* file = std::fopen((dir / "big").c_str(), "wb");
    ASSERT_NE(file, nullptr);
    const std::string block(4096, 'x');
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    kit::forgetFileError();
    const std::size_t written = kit::writeFile(file, block.data(), block.size());
    const bool flushed = kit::flushFile(file);
    const int error = kit::lastFileErrorNumber();
    ::setrlimit(RLIMIT_FSIZE, &limit);
    kit::closeFile(file);
    ::sigaction(SIGXFSZ, &was, nullptr);
    EXPECT_FALSE(written == block.size() && flushed);
    EXPECT_EQ(error, EFBIG);
    EXPECT_EQ(fs::file_size(dir / "big"), 1024u);
}

}  // namespace
