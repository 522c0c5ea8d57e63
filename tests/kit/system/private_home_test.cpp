// The private home of a program run without a user: fresh folders named by
// the environment while it lives, all removed at its end; one left for its
// first need is made by the first thing that would read those folders.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "kit/foreign/foreigncallback.h"
#include "kit/foreign/sharedlib.h"
#include "kit/system/command.h"
#include "kit/system/headless.h"
#include "kit/system/system.h"

namespace {

namespace fs = std::filesystem;

// The values a waiting home sets to "/dev/null" and a made one points at its own folders.
// SavedEnvironment walks the list by index, so its two loops and its array must grow with it.
const char* const namedFolders[] = {"HOME", "XDG_CONFIG_HOME", "XDG_RUNTIME_DIR", "TMPDIR", "TEST_TMPDIR"};

// Puts the test program's own folders back afterwards.
struct SavedEnvironment {
    SavedEnvironment() {
        for (int i = 0; i < 5; ++i) values[i] = std::getenv(namedFolders[i]);
    }
    ~SavedEnvironment() {
        for (int i = 0; i < 5; ++i) setenv(namedFolders[i], values[i].c_str(), 1);
    }
    // Copies, not the pointers getenv gave: a later setenv may change or free what those point to.
    // values[i] belongs to namedFolders[i].
    std::string values[5];
};

TEST(PrivateHome, NamesFreshFoldersInTheTemporaryFolderAndRemovesThemAtItsEnd) {
    // Declared before any home, so it is destroyed last and its values are the ones that remain.
    SavedEnvironment saved;
    const fs::path parent = fs::path(::testing::TempDir()) / "private_home_parent";
    fs::create_directories(parent);
    // The parent is given with a trailing slash here and without one in the tests below; either
    // way the home must be its direct child.
    setenv("TMPDIR", (parent.string() + "/").c_str(), 1);
    std::string home;
    {
        kit::PrivateHome first;
        // Copied, because the name is still needed after the home has ended.
        home = first.path();
        EXPECT_EQ(fs::path(home).parent_path(), parent);
        // rfind from position 0 can match only at the start: 0 means the name begins with the
        // prefix, npos that it does not.
        EXPECT_EQ(fs::path(home).filename().string().rfind("pelmor-test-", 0), 0u);
        EXPECT_EQ(std::getenv("HOME"), home);
        EXPECT_EQ(std::getenv("XDG_CONFIG_HOME"), home + "/.config");
        EXPECT_EQ(std::getenv("XDG_RUNTIME_DIR"), home + "/runtime");
        EXPECT_EQ(std::getenv("TMPDIR"), home + "/tmp/");
        EXPECT_EQ(std::getenv("TEST_TMPDIR"), home + "/tmp/");
        // A print scheduler that is not there: none of the machine's printers.
        EXPECT_EQ(std::getenv("CUPS_SERVER"), home + "/no-print-scheduler");
        EXPECT_FALSE(fs::exists(home + "/no-print-scheduler"));
        for (const char* sub : {"/.config", "/runtime", "/tmp"}) EXPECT_TRUE(fs::is_directory(home + sub)) << sub;
        struct stat info {};
        ASSERT_EQ(stat((home + "/runtime").c_str(), &info), 0);
        // The mask drops the file type bits: a folder's 040700 becomes 0700, open to its owner
        // alone.
        EXPECT_EQ(info.st_mode & 0777, 0700u);
        // A second one (made inside the first's temporary folder) is another.
        kit::PrivateHome second;
        EXPECT_NE(std::string(second.path()), home);
        // Leaves a file behind, so the second home can be removed only together with its contents.
        std::ofstream(std::string(second.path()) + "/tmp/file.txt") << "x";
    }
    EXPECT_FALSE(fs::exists(home));
    // Also catches anything left beside the home, not only the home itself.
    EXPECT_TRUE(fs::is_empty(parent));
}

// Gives the first line only, without its newline, and an empty string when the file cannot be
// opened.
std::string readText(const fs::path& path) {
    std::ifstream in(path);
    std::string text;
    std::getline(in, text);
    return text;
}

void noHandler(void*, void**, kit::ForeignResult&) {}

TEST(PrivateHome, LeftForItsFirstNeedIsMadeByTheFirstReaderOfItsFolders) {
    SavedEnvironment saved;
    // Both folders are named before a home changes TEST_TMPDIR, which TempDir() reads. They are
    // kept apart because the parent must be empty at the end, while the command writes its file
    // into the work folder.
    const fs::path parent = fs::path(::testing::TempDir()) / "private_home_waiting";
    const fs::path work = fs::path(::testing::TempDir()) / "private_home_work";
    fs::create_directories(parent);
    fs::create_directories(work);
    struct Case {
        const char* reader;
        void (*read)(const fs::path& work);
    } cases[] = {
        {"asked for", [](const fs::path&) { kit::needPrivateHome(); }},
        {"configuration folder",
         [](const fs::path&) {
             const std::string folder = kit::configFolder();
             // HOME is read in a statement after the call: inside one expression it could be read
             // first and still be "/dev/null".
             EXPECT_EQ(folder, std::string(std::getenv("HOME")) + "/.config/pelmor");
         }},
        // The child sees the private folders, not the placeholders.
        {"command",
         [](const fs::path& work) {
             // The double quotes reach the shell, so the child expands the variables from its own
             // environment.
             EXPECT_EQ(kit::runCommand("printf '%s %s' \"$HOME\" \"$TMPDIR\" > seen.txt", work.string()), 0);
             EXPECT_EQ(readText(work / "seen.txt"),
                       std::string(std::getenv("HOME")) + " " + std::getenv("HOME") + "/tmp/");
         }},
        {"user library",
         [](const fs::path& work) {
             kit::SharedLibrary library;
             // The file does not exist and the open fails, yet the attempt alone must make the
             // home.
             EXPECT_FALSE(library.open((work / "missing.so").string()));
         }},
        {"callback",
         [](const fs::path&) {
             std::vector<unsigned char> table(kit::ForeignCallback::tableBytes(0));
             kit::ForeignCallback callback;
             // The callback is prepared and never called; that much must already make the home.
             EXPECT_TRUE(callback.prepare(0, nullptr, 0, table.data(), noHandler, nullptr));
         }},
    };
    for (const Case& c : cases) {
        setenv("TMPDIR", parent.c_str(), 1);
        std::string made;
        {
            kit::PrivateHome home(kit::PrivateHome::Made::atFirstNeed);
            // An empty path tells that the home is not made yet.
            EXPECT_STREQ(home.path(), "") << c.reader;
            EXPECT_TRUE(fs::is_empty(parent)) << c.reader;
            // Until then a reader that did not ask finds nothing of the user's.
            for (const char* name : namedFolders) EXPECT_STREQ(std::getenv(name), "/dev/null") << name;
            c.read(work);
            made = home.path();
            EXPECT_EQ(fs::path(made).parent_path(), parent) << c.reader;
            EXPECT_EQ(std::getenv("HOME"), made) << c.reader;
            EXPECT_EQ(std::getenv("XDG_CONFIG_HOME"), made + "/.config") << c.reader;
            EXPECT_EQ(std::getenv("XDG_RUNTIME_DIR"), made + "/runtime") << c.reader;
            EXPECT_EQ(std::getenv("TMPDIR"), made + "/tmp/") << c.reader;
            for (const char* sub : {"/.config", "/runtime", "/tmp"}) EXPECT_TRUE(fs::is_directory(made + sub)) << sub;
            // Made once: a second reader finds the same home.
            kit::needPrivateHome();
            EXPECT_EQ(std::getenv("HOME"), made) << c.reader;
        }
        // Without this a home that was never made would pass too, since the parent would be just
        // as empty.
        EXPECT_FALSE(made.empty()) << c.reader;
        EXPECT_TRUE(fs::is_empty(parent)) << c.reader;
    }
}

TEST(PrivateHome, ANewHomeMakesTheWaitingOneFirstAndGoesInsideIt) {
    SavedEnvironment saved;
    const fs::path parent = fs::path(::testing::TempDir()) / "private_home_nested";
    fs::create_directories(parent);
    setenv("TMPDIR", parent.c_str(), 1);
    {
        kit::PrivateHome waiting(kit::PrivateHome::Made::atFirstNeed);
        kit::PrivateHome inner;
        ASSERT_STRNE(waiting.path(), "");
        EXPECT_EQ(fs::path(waiting.path()).parent_path(), parent);
        // The inner home reads TMPDIR only after the waiting one has set it to its own tmp folder,
        // hence the nesting.
        EXPECT_EQ(fs::path(inner.path()).parent_path(), fs::path(waiting.path()) / "tmp");
        EXPECT_EQ(std::getenv("HOME"), std::string(inner.path()));
    }
    // The inner home, declared later, ends first, and then the outer one that contains it.
    EXPECT_TRUE(fs::is_empty(parent));
    {
        // Never needed: nothing is made, nothing is left.
        kit::PrivateHome waiting(kit::PrivateHome::Made::atFirstNeed);
    }
    EXPECT_TRUE(fs::is_empty(parent));
}

}  // namespace
