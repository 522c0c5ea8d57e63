#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "kit/system/controlgroups.h"
#include "kit/system/system.h"

namespace {

namespace fs = std::filesystem;

constexpr std::uint64_t none = std::numeric_limits<std::uint64_t>::max();
constexpr std::uint64_t mib = std::uint64_t{1} << 20;

// The mounts of a machine whose v2 hierarchy is the whole of /sys/fs/cgroup.
const char* const unifiedMounts = "25 1 0:22 / /sys/fs/cgroup rw,nosuid - cgroup2 cgroup2 rw,nsdelegate\n";
// A machine of both kinds, the v1 controllers beside an empty v2 hierarchy.
const char* const hybridMounts =
    "32 23 0:29 / /sys/fs/cgroup rw,relatime - tmpfs tmpfs rw,mode=755\n"
    "33 32 0:30 / /sys/fs/cgroup/cpu rw,relatime - cgroup cgroup rw,cpu\n"
    "36 32 0:33 / /sys/fs/cgroup/memory rw,relatime shared:9 - cgroup cgroup rw,memory\n"
    "42 32 0:39 / /sys/fs/cgroup/unified rw,relatime - cgroup2 cgroup2 rw\n";

struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> files;  // path under the root, text
    std::uint64_t expected;
};

// Each case's files written under a folder of its own, read as the
// system's.
TEST(GroupMemoryLimit, IsTheSmallestLimitOfTheProcessGroupsAndTheirAncestors) {
    const Case cases[] = {
        {"v2: the process's own group, a systemd scope under its slice",
         {{"proc/self/mountinfo", unifiedMounts},
          {"proc/self/cgroup", "0::/user.slice/run-u7.scope\n"},
          {"sys/fs/cgroup/user.slice/memory.max", "max\n"},
          {"sys/fs/cgroup/user.slice/run-u7.scope/memory.max", "536870912\n"}},
         512 * mib},
        {"v2: a parent's limit below the group's own",
         {{"proc/self/mountinfo", unifiedMounts},
          {"proc/self/cgroup", "0::/a/b/c\n"},
          {"sys/fs/cgroup/a/memory.max", "1073741824\n"},
          {"sys/fs/cgroup/a/b/memory.max", "268435456\n"},
          {"sys/fs/cgroup/a/b/c/memory.max", "max\n"}},
         256 * mib},
        {"v2: no group limited",
         {{"proc/self/mountinfo", unifiedMounts},
          {"proc/self/cgroup", "0::/user.slice/session-2.scope\n"},
          {"sys/fs/cgroup/user.slice/memory.max", "max\n"},
          {"sys/fs/cgroup/user.slice/session-2.scope/memory.max", "max\n"}},
         none},
        {"v1 beside v2: the memory controller's group and its parent",
         {{"proc/self/mountinfo", hybridMounts},
          {"proc/self/cgroup", "9:name=systemd:/\n4:memory:/jobs/e349\n1:cpu:/\n0::/\n"},
          {"sys/fs/cgroup/memory/memory.limit_in_bytes", "9223372036854771712\n"},
          {"sys/fs/cgroup/memory/jobs/memory.limit_in_bytes", "1073741824\n"},
          {"sys/fs/cgroup/memory/jobs/e349/memory.limit_in_bytes", "9223372036854771712\n"},
          // Another controller's limit file is no limit of memory.
          {"sys/fs/cgroup/cpu/jobs/e349/memory.limit_in_bytes", "1048576\n"}},
         1024 * mib},
        {"v1 in a container that sees only its own group at the mount point",
         {{"proc/self/mountinfo",
           "700 650 0:33 /docker/4f1c /sys/fs/cgroup/memory ro,nosuid - cgroup cgroup rw,memory\n"},
          {"proc/self/cgroup", "4:memory:/docker/4f1c\n"},
          {"sys/fs/cgroup/memory/memory.limit_in_bytes", "1000000000\n"}},
         1000000000},
        {"v1, the memory controller mounted with others and at a path with a space",
         {{"proc/self/mountinfo", "36 32 0:33 / /cg\\040v1 rw - cgroup cgroup rw,cpu,memory\n"},
          {"proc/self/cgroup", "4:cpu,memory:/slot\n"},
          {"cg v1/slot/memory.limit_in_bytes", "335544320\n"}},
         320 * mib},
        {"both hierarchies limited: the smaller",
         {{"proc/self/mountinfo",
           "36 32 0:33 / /sys/fs/cgroup/memory rw - cgroup cgroup rw,memory\n"
           "42 32 0:39 / /sys/fs/cgroup/unified rw - cgroup2 cgroup2 rw\n"},
          {"proc/self/cgroup", "4:memory:/box\n0::/box\n"},
          {"sys/fs/cgroup/memory/box/memory.limit_in_bytes", "805306368\n"},
          {"sys/fs/cgroup/unified/box/memory.max", "402653184\n"}},
         384 * mib},
        {"unreadable limits are none",
         {{"proc/self/mountinfo", unifiedMounts},
          {"proc/self/cgroup", "0::/x\n"},
          {"sys/fs/cgroup/x/memory.max", "-1\n"},
          {"sys/fs/cgroup/memory.max", "12ab\n"}},
         none},
        {"a group the mount does not show",
         {{"proc/self/mountinfo", "700 650 0:33 /docker/other /sys/fs/cgroup/memory rw - cgroup cgroup rw,memory\n"},
          {"proc/self/cgroup", "4:memory:/docker/4f1c\n"},
          {"sys/fs/cgroup/memory/memory.limit_in_bytes", "1048576\n"}},
         none},
        {"no group file", {{"proc/self/mountinfo", unifiedMounts}, {"sys/fs/cgroup/memory.max", "1048576\n"}}, none},
    };
    const fs::path base = fs::path(testing::TempDir()) / "controlgroups";
    int n = 0;
    for (const Case& c : cases) {
        const fs::path root = base / std::to_string(n++);
        fs::remove_all(root);
        for (const auto& [path, text] : c.files) {
            fs::create_directories((root / path).parent_path());
            std::ofstream(root / path) << text;
        }
        EXPECT_EQ(kit::groupMemoryLimit(root.string()), c.expected) << c.what;
    }
    fs::remove_all(base);
}

TEST(MemoryForProcess, IsNoMoreThanTheProcessGroupsAllow) {
    const std::uint64_t most = kit::memoryForProcess();
    EXPECT_GT(most, 0u);
    EXPECT_LE(most, kit::groupMemoryLimit(""));
}

// The read calls the process has made (syscr of /proc/self/io); -1 when the
// kernel does not count them.
long long readCalls() {
    std::ifstream in("/proc/self/io");
    for (std::string name; in >> name;) {
        long long n = 0;
        in >> n;
        if (name == "syscr:") return n;
    }
    return -1;
}

// Every executor asks for the figure: after the first call it comes
// without reading the mounts and the groups' files again, which cost more
// than a short program's run.
TEST(MemoryForProcess, ReadsTheGroupsOnlyOnce) {
    const std::uint64_t first = kit::memoryForProcess();
    if (readCalls() < 0) GTEST_SKIP() << "the kernel counts no read calls here";
    // What reading the count costs is counted too: the same between two
    // readings with nothing in between.
    const long long before = readCalls();
    const long long idle = readCalls() - before;
    const long long start = readCalls();
    EXPECT_EQ(kit::memoryForProcess(), first);
    EXPECT_EQ(readCalls() - start, idle);
}

}  // namespace
