// The memory limit of the control groups this process is in. A process in
// a container, a systemd scope or a login session's slice may hold no more
// than its group and every group above it allow, whatever the machine
// has: the groups are the ones /proc/self/cgroup names (the cgroup v2
// group, and the group of the v1 memory controller), found where
// /proc/self/mountinfo says their hierarchies are mounted.
#pragma once

#include <cstdint>
#include <string>

namespace kit {

// The smallest memory limit of the process's groups and their ancestors up
// to the top of each mount: memory.max of cgroup v2 ("max" being no limit),
// memory.limit_in_bytes of the v1 memory controller. UINT64_MAX when no
// group is limited or nothing can be read. Every path read is `root`
// followed by the system's own path ("" reads the system's files; tests
// give a folder holding proc/self/ and the mounted trees).
std::uint64_t groupMemoryLimit(const std::string& root);

}  // namespace kit
