// The heap's give-back on the C library's own heap: this program is built
// without the sanitizers, whose allocator would stand in for the one whose
// pages the give-back returns. Memory given back must stay given back while
// the process sits idle, so nothing the records still in use lie in may be
// left asking for transparent huge pages, which the system's scanner would
// fill around them again. The test reads the mappings as the system keeps
// them (/proc/self/smaps) right after the give-back, so it waits for nothing.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/runtime/heap.h"

namespace {

struct Mapping {
    std::uintptr_t from = 0, to = 0;
    std::uint64_t residentKb = 0;
    std::string flags;  // the two-letter codes of VmFlags
};

std::vector<Mapping> mappings() {
    std::vector<Mapping> all;
    std::ifstream smaps("/proc/self/smaps");
    std::string line;
    while (std::getline(smaps, line)) {
        std::uintptr_t from = 0, to = 0;
        char dash = 0;
        std::istringstream head(line);
        if (head >> std::hex >> from >> dash >> to && dash == '-') {
            all.push_back({from, to, 0, ""});
        } else if (!all.empty() && line.rfind("Rss:", 0) == 0) {
            all.back().residentKb = std::stoull(line.substr(4));
        } else if (!all.empty() && line.rfind("VmFlags:", 0) == 0) {
            all.back().flags = line.substr(8) + " ";
        }
    }
    return all;
}

// As the windows allocate during a long run: 128 MB of 600-byte records,
// and among them one 64-byte record every 2.4 MB that stays in use.
TEST(HeapGiveBack, LeavesNoHugePageAdviceWhereRecordsStay) {
    constexpr std::size_t total = std::size_t{128} << 20, record = 600, keepEvery = 4000;
    std::vector<void*> records, kept;
    records.reserve(total / record);
    for (std::size_t made = 0; made < total; made += record) {
        void* p = heap::alloc(record, false);
        ASSERT_NE(p, nullptr);
        std::memset(p, 1, record);  // in use: its pages are resident
        records.push_back(p);
        if (records.size() % keepEvery == 0) kept.push_back(heap::alloc(64));
    }
    for (void* p : records) heap::free(p);
    heap::giveBack();

    std::uint64_t residentKb = 0;
    std::size_t found = 0;
    for (const Mapping& m : mappings()) {
        bool holdsKept = false;
        for (void* p : kept) {
            const auto at = reinterpret_cast<std::uintptr_t>(p);
            if (at >= m.from && at < m.to) {
                holdsKept = true;
                ++found;
            }
        }
        if (!holdsKept) continue;
        residentKb += m.residentKb;
        EXPECT_EQ(m.flags.find(" hg "), std::string::npos)
            << std::hex << m.from << "-" << m.to << " still asks for huge pages:" << m.flags;
    }
    EXPECT_EQ(found, kept.size());
    // What stays is the kept records' pages and the records' table, not the
    // 128 MB they were spread over.
    EXPECT_LT(residentKb, 16u << 10);
    for (void* p : kept) heap::free(p);
}

}  // namespace
