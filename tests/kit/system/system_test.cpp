/*
 * Compares what the kit reports about memory, the program's folder and the configuration folder
 * with what the operating system and the environment say. The memory test takes its upper bound
 * from sysinfo, then switches a fixed value on and off. The configuration test changes
 * XDG_CONFIG_HOME for the whole process, under a guard that restores it, and looks on disk for
 * each folder it was promised.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/sysinfo.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "kit/system/system.h"

namespace {

bool isFolder(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool isFile(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

TEST(AvailableMemory, IsPlausibleAndCanBeFixedByTests) {
    struct sysinfo info {};
    ASSERT_EQ(::sysinfo(&info), 0);
    // totalram counts units of mem_unit bytes; widening first keeps the product from overflowing
    // where unsigned long has 32 bits.
    std::uint64_t total = std::uint64_t(info.totalram) * info.mem_unit;

    std::uint64_t real = kit::availableMemory();
    EXPECT_GT(real, 1u << 20);
    EXPECT_LE(real, total);

    kit::setAvailableMemoryForTesting(262143);
    EXPECT_EQ(kit::availableMemory(), 262143u);
    kit::setAvailableMemoryForTesting(0);
    EXPECT_EQ(kit::availableMemory(), 0u);
    // Zero is a fixed value like any other, as the check above shows; -1 ends the override, so the
    // real bounds hold again.
    kit::setAvailableMemoryForTesting(-1);
    EXPECT_LE(kit::availableMemory(), total);
    EXPECT_GT(kit::availableMemory(), 1u << 20);
}

TEST(ProgramFolder, IsTheFolderOfTheRunningExecutable) {
    std::string folder = kit::programFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_NE(folder.back(), '/');
    EXPECT_TRUE(isFile(folder + "/tests_kit"));
}

// Sets or unsets environment variables for one test and puts them back.
class EnvironmentGuard {
public:
    // The value is copied because a later setenv may invalidate the pointer from getenv. The name
    // is kept only as a pointer, so it must outlive the guard, as a literal does.
    explicit EnvironmentGuard(const char* name) : name_(name) {
        if (const char* v = std::getenv(name)) old_ = v;
    }
    ~EnvironmentGuard() {
        if (old_) setenv(name_, old_->c_str(), 1);
        else unsetenv(name_);
    }

private:
    const char* name_;
    // Empty optional means the variable was unset, which the destructor restores differently from
    // a variable set to "".
    std::optional<std::string> old_;
};

TEST(ConfigFolder, FollowsXdgConfigHomeElseHomeAndIsCreated) {
    EnvironmentGuard keepXdg("XDG_CONFIG_HOME");
    std::string home = std::getenv("HOME");

    struct Case {
        std::optional<std::string> xdg;
        std::string expected;
    };
    const Case cases[] = {
        {home + "/custom/deeper", home + "/custom/deeper/pelmor"},  // missing parents too
        {home + "/trailing/", home + "/trailing/pelmor"},
        {std::nullopt, home + "/.config/pelmor"},
        {std::string(""), home + "/.config/pelmor"},
        {std::string("relative/dir"), home + "/.config/pelmor"},  // not absolute: ignored
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xdg.value_or("(unset)"));
        if (c.xdg) setenv("XDG_CONFIG_HOME", c.xdg->c_str(), 1);
        else unsetenv("XDG_CONFIG_HOME");
        EXPECT_EQ(kit::configFolder(), c.expected);
        EXPECT_TRUE(isFolder(c.expected));
    }
}

}  // namespace
