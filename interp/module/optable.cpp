/*
 * Finds an op's table entry from its name by binary search in an index of the used entries, which
 * is built and sorted while compiling. The static asserts stop the build when two ops share a name
 * or when the number of used entries changes.
 */
#include "optable.h"

#include <algorithm>

namespace {

struct NameEntry {
    std::string_view name;
    std::int16_t code;
};

constexpr int usedCount() {
    int n = 0;
    for (const qOpInfo& info : opTable) n += info.used ? 1 : 0;
    return n;
}

constexpr int opCount = usedCount();

// The names in byte order, for a binary search by the assembler.
constexpr std::array<NameEntry, opCount> buildNameIndex() {
    std::array<NameEntry, opCount> index{};
    std::size_t n = 0;
    for (const qOpInfo& info : opTable)
        if (info.used) index[n++] = NameEntry{info.name, info.code};
    std::sort(index.begin(), index.end(),
              [](const NameEntry& a, const NameEntry& b) { return a.name < b.name; });
    return index;
}

constexpr std::array<NameEntry, opCount> nameIndex = buildNameIndex();

constexpr bool namesUnique() {
    // Sorting has put equal names next to each other, so comparing neighbours finds a duplicate.
    for (std::size_t i = 1; i < nameIndex.size(); ++i)
        if (nameIndex[i - 1].name == nameIndex[i].name) return false;
    return true;
}

static_assert(namesUnique(), "two ops share a name");
static_assert(opCount == 271, "the op set has 271 codes with an action");

}  // namespace

const qOpInfo* opByName(std::string_view name) {
    auto it = std::lower_bound(nameIndex.begin(), nameIndex.end(), name,
                               [](const NameEntry& e, std::string_view n) { return e.name < n; });
    // lower_bound stops at the first name not less than the key, so an unknown name lands on a
    // larger one or at the end.
    if (it == nameIndex.end() || it->name != name) return nullptr;
    return &opTable[static_cast<std::size_t>(it->code)];
}
