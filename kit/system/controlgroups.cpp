#include "controlgroups.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <sstream>
#include <vector>

namespace kit {

namespace {

constexpr std::uint64_t noLimit = std::numeric_limits<std::uint64_t>::max();

// A mount of a hierarchy that limits memory: cgroup v2, or v1 with its
// memory controller. `top` is the group shown at the mount point: "/" for
// the whole hierarchy, a group's path where a container sees only its own.
struct Mount {
    bool v2 = false;
    std::string top;
    std::string point;
};

// A group of the process: its hierarchy's kind and its path there.
struct Group {
    bool v2 = false;
    std::string path;
};

std::vector<std::string> lines(const std::string& path) {
    std::vector<std::string> out;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

std::vector<std::string> fields(const std::string& line) {
    std::vector<std::string> out;
    std::istringstream in(line);
    for (std::string field; in >> field;) out.push_back(field);
    return out;
}

// Whether a comma-separated list holds the word.
bool listHas(const std::string& list, const std::string& word) {
    for (std::size_t start = 0; start <= list.size();) {
        std::size_t end = list.find(',', start);
        if (end == std::string::npos) end = list.size();
        if (list.compare(start, end - start, word) == 0) return true;
        start = end + 1;
    }
    return false;
}

// A path of mountinfo with its octal escapes (a space is \040) undone.
std::string unescaped(const std::string& field) {
    std::string out;
    const auto octal = [](char c) { return c >= '0' && c <= '7'; };
    for (std::size_t i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size() && octal(field[i + 1]) && octal(field[i + 2]) &&
            octal(field[i + 3])) {
            out += static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0'));
            i += 3;
        } else {
            out += field[i];
        }
    }
    return out;
}

// The mounts of /proc/self/mountinfo: "id parent dev top point options
// [tags] - type source super-options".
std::vector<Mount> mounts(const std::string& root) {
    std::vector<Mount> out;
    for (const std::string& line : lines(root + "/proc/self/mountinfo")) {
        const std::vector<std::string> f = fields(line);
        const auto dash = std::find(f.begin(), f.end(), "-");
        const auto at = static_cast<std::size_t>(dash - f.begin());
        if (dash == f.end() || at < 6 || at + 3 >= f.size()) continue;
        const std::string& type = f[at + 1];
        const bool v2 = type == "cgroup2";
        if (!v2 && !(type == "cgroup" && listHas(f[at + 3], "memory"))) continue;
        out.push_back({v2, unescaped(f[3]), unescaped(f[4])});
    }
    return out;
}

// The groups of /proc/self/cgroup: "0::path" for v2, "id:controllers:path"
// for each v1 hierarchy (the one with the memory controller counts).
std::vector<Group> groups(const std::string& root) {
    std::vector<Group> out;
    for (const std::string& line : lines(root + "/proc/self/cgroup")) {
        const std::size_t first = line.find(':');
        const std::size_t second = first == std::string::npos ? first : line.find(':', first + 1);
        if (second == std::string::npos) continue;
        const std::string id = line.substr(0, first);
        const std::string controllers = line.substr(first + 1, second - first - 1);
        const std::string path = line.substr(second + 1);
        if (path.empty() || path[0] != '/') continue;
        if (id == "0" && controllers.empty())
            out.push_back({true, path});
        else if (listHas(controllers, "memory"))
            out.push_back({false, path});
    }
    return out;
}

// The limit a group's file holds: a byte count, or none ("max", a file
// missing or unreadable).
std::uint64_t limitIn(const std::string& path) {
    std::ifstream in(path);
    std::string text;
    if (!(in >> text) || text.empty() || text[0] < '0' || text[0] > '9') return noLimit;
    char* end = nullptr;
    errno = 0;
    const unsigned long long bytes = std::strtoull(text.c_str(), &end, 10);
    if (*end != '\0' || errno == ERANGE) return noLimit;
    return bytes;
}

// The smallest limit of the group at `path` (a path of its hierarchy) and
// the groups above it that the mount shows; none when the mount does not
// show the group.
std::uint64_t chainLimit(const std::string& root, const Mount& m, const std::string& path) {
    std::string below;  // the group's path under the mount's top
    if (m.top == "/")
        below = path;
    else if (path == m.top || path.compare(0, m.top.size() + 1, m.top + "/") == 0)
        below = path.substr(m.top.size());
    else
        return noLimit;
    while (!below.empty() && below.back() == '/') below.pop_back();
    const std::string file = m.v2 ? "/memory.max" : "/memory.limit_in_bytes";
    std::uint64_t most = noLimit;
    for (;;) {
        most = std::min(most, limitIn(root + m.point + below + file));
        if (below.empty()) break;
        below.erase(below.rfind('/'));
    }
    return most;
}

}  // namespace

std::uint64_t groupMemoryLimit(const std::string& root) {
    std::uint64_t most = noLimit;
    const std::vector<Mount> all = mounts(root);
    for (const Group& g : groups(root))
        for (const Mount& m : all)
            if (m.v2 == g.v2) most = std::min(most, chainLimit(root, m, g.path));
    return most;
}

}  // namespace kit
