#include "controlgroups.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <optional>
#include <string_view>
#include <utility>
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

// Whether a comma-separated list holds the word.
bool listHas(std::string_view list, std::string_view word) {
    for (std::size_t start = 0; start <= list.size();) {
        std::size_t end = list.find(',', start);
        if (end == std::string_view::npos) end = list.size();
        if (list.substr(start, end - start) == word) return true;
        start = end + 1;
    }
    return false;
}

// A path of mountinfo with its octal escapes (a space is \040) undone.
std::string unescaped(std::string_view field) {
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

// The mount a line of /proc/self/mountinfo describes ("id parent dev top
// point options [tags] - type source super-options") when it is a
// hierarchy that limits memory. The fields are views into the line.
std::optional<Mount> memoryHierarchy(std::string_view line) {
    // Some ten fields and a few tags; a line with more is no mount's.
    std::array<std::string_view, 64> f;
    std::size_t n = 0;
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n'; };
    for (std::size_t i = 0; i < line.size();) {
        if (blank(line[i])) {
            ++i;
            continue;
        }
        if (n == f.size()) return std::nullopt;
        std::size_t end = i;
        while (end < line.size() && !blank(line[end])) ++end;
        f[n++] = line.substr(i, end - i);
        i = end;
    }
    std::size_t at = 0;
    while (at < n && f[at] != "-") ++at;
    if (at == n || at < 6 || at + 3 >= n) return std::nullopt;
    const std::string_view type = f[at + 1];
    const bool v2 = type == "cgroup2";
    if (!v2 && !(type == "cgroup" && listHas(f[at + 3], "memory"))) return std::nullopt;
    return Mount{v2, unescaped(f[3]), unescaped(f[4])};
}

// The mounts of the hierarchies that limit memory. Each line is read into a
// buffer of fixed size and taken apart there, so that nothing is allocated
// for the mounts passed over: reading costs little on a machine with many
// mounts (container volumes, snaps), and the heap is left the same however
// many there are, which keeps the instructions counted after it (the cost
// guard's) from moving with the machine. Only a line longer than the buffer
// (an overlay's layers) is gathered in a string.
std::vector<Mount> mounts(const std::string& root) {
    std::vector<Mount> out;
    std::FILE* in = std::fopen((root + "/proc/self/mountinfo").c_str(), "r");
    if (!in) return out;
    char buffer[4096];
    std::string longLine;
    while (std::fgets(buffer, sizeof buffer, in)) {
        std::string_view line(buffer);
        if (!line.empty() && line.back() != '\n' && !std::feof(in)) {
            longLine.assign(line);
            while (longLine.back() != '\n' && std::fgets(buffer, sizeof buffer, in)) longLine += buffer;
            line = longLine;
        }
        if (std::optional<Mount> m = memoryHierarchy(line)) out.push_back(std::move(*m));
    }
    std::fclose(in);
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
