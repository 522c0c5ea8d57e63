/*
 * Drives kit::replaceFile on real files in folders under HOME and checks the bytes and permission
 * bits on disk after the calls. The first test walks one file through creation, replacement, a
 * forced failure and an empty write, so each step builds on the state the last one left. The
 * second repeats create-then-replace under several umasks. Both clear their folder at the start as
 * well as at the end, because a failed ASSERT returns early and leaves files behind.
 */
#include "kit/system/safe_save.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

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

    // The explicit length keeps what follows the embedded NUL: 5 + 3 + 1 + 5 + 2 = 16 bytes. Built
    // from the literal alone, the string would end after "two".
    const std::string bytes("one\r\ntwo\0three\r\n", 16);
    ASSERT_TRUE(kit::replaceFile(file.string(), bytes, kit::NewFileAccess::ownerOnly));
    EXPECT_EQ(contentsOf(file), bytes);
    EXPECT_EQ(fs::status(file).permissions(), fs::perms::owner_read | fs::perms::owner_write);

    // Makes the mode 0640, unlike the 0600 of the first call, so a replacement that reset the mode
    // would show.
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    ASSERT_TRUE(kit::replaceFile(file.string(), "new"));
    EXPECT_EQ(contentsOf(file), "new");
    EXPECT_EQ(fs::status(file).permissions(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);

    kit::failNextReplaceForTesting();
    EXPECT_FALSE(kit::replaceFile(file.string(), "lost"));
    EXPECT_EQ(contentsOf(file), "new");
    EXPECT_TRUE(kit::replaceFile(file.string(), ""));  // the failure was for one call only
    EXPECT_EQ(contentsOf(file), "");
    // data.ini is the only entry, so neither the failed call nor the successful ones left a
    // temporary file beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);

    EXPECT_FALSE(kit::replaceFile((folder / "missing" / "x.ini").string(), "x"));
    EXPECT_FALSE(kit::replaceFile((folder / "").string(), "x"));
    fs::remove_all(folder);
}

// A new file (a printed PDF) is made as any new file under the umask, a
// private one for the user alone; a replaced one keeps its mode.
TEST(SafeSave, NewFilesFollowTheUmaskAndReplacedOnesKeepTheirMode) {
    const fs::path folder = fs::path(std::getenv("HOME")) / "safe-save-modes";
    fs::remove_all(folder);
    fs::create_directories(folder);
    const struct {
        mode_t umask;
        kit::NewFileAccess access;
        unsigned mode;
    } cases[] = {
        {022, kit::NewFileAccess::asUmask, 0644},
        {077, kit::NewFileAccess::asUmask, 0600},
        {002, kit::NewFileAccess::asUmask, 0664},
        {022, kit::NewFileAccess::ownerOnly, 0600},
    };
    const mode_t before = ::umask(022);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        ::umask(c.umask);
        const fs::path file = folder / "print.pdf";
        fs::remove(file);
        ASSERT_TRUE(kit::replaceFile(file.string(), "%PDF", c.access));
        EXPECT_EQ(static_cast<unsigned>(fs::status(file).permissions()), c.mode);
        // No case creates a file as 0604, so finding it after the second call proves the mode was
        // carried over, not worked out afresh from the umask or the access.
        fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read);
        ASSERT_TRUE(kit::replaceFile(file.string(), "%PDF again", c.access));
        EXPECT_EQ(static_cast<unsigned>(fs::status(file).permissions()), 0604u);
    }
    ::umask(before);
    fs::remove_all(folder);
}

}  // namespace
