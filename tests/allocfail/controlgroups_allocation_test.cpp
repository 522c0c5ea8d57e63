// The reading of the control groups' memory limit allocates nothing for the
// mounts it passes over: the heap is left as it was however many mounts the
// machine has (here every standard container's allocation is counted).
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/runtime/heap.h"
#include "kit/system/controlgroups.h"

namespace {

namespace fs = std::filesystem;

// A v2 machine whose process group is limited to 512 MiB, with `others`
// tmpfs mounts beside the hierarchy (before and after its line), and one
// mount whose line is longer than a page.
fs::path machine(const std::string& name, int others) {
    const fs::path root = fs::path(testing::TempDir()) / "controlgroups_alloc" / name;
    fs::remove_all(root);
    fs::create_directories(root / "proc/self");
    fs::create_directories(root / "sys/fs/cgroup/job");
    std::ofstream mounts(root / "proc/self/mountinfo");
    mounts << "24 1 8:1 / / rw,relatime - overlay overlay rw,lowerdir=" << std::string(6000, 'l')
           << ",upperdir=/u,workdir=/w\n";
    for (int i = 0; i < others; ++i)
        mounts << 100 + i << " 24 0:" << 40 + i << " / /mnt/volume" << i
               << " rw,nosuid,nodev,relatime shared:" << i << " - tmpfs tmpfs rw,size=65536k,mode=755\n";
    mounts << "25 24 0:22 / /sys/fs/cgroup rw,nosuid - cgroup2 cgroup2 rw,nsdelegate\n";
    for (int i = 0; i < others; ++i)
        mounts << 500 + i << " 24 0:" << 400 + i << " / /srv/data" << i << " rw - tmpfs tmpfs rw\n";
    std::ofstream(root / "proc/self/cgroup") << "0::/job\n";
    std::ofstream(root / "sys/fs/cgroup/job/memory.max") << "536870912\n";
    return root;
}

TEST(GroupMemoryLimit, AllocatesAsMuchWithTwoHundredMoreMounts) {
    // The roots' names are as long, so that their paths cost the same.
    const fs::path few = machine("few", 0);
    const fs::path many = machine("mny", 200);
    heap::resetCounters();
    EXPECT_EQ(kit::groupMemoryLimit(few.string()), std::uint64_t{512} << 20);
    const std::uint64_t withFew = heap::attempts();
    heap::resetCounters();
    EXPECT_EQ(kit::groupMemoryLimit(many.string()), std::uint64_t{512} << 20);
    EXPECT_EQ(heap::attempts(), withFew);
    fs::remove_all(few.parent_path());
}

}  // namespace
