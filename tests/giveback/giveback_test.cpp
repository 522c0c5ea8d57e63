// The heap's give-back on the C library's own heap: this program is built
// without the sanitizers, whose allocator would stand in for the one whose
// pages the give-back returns. Memory given back must stay given back while
// the process sits idle, so nothing the records still in use lie in may be
// left asking for transparent huge pages, which the system's scanner would
// fill around them again. The test reads the mappings as the system keeps
// them (/proc/self/smaps) right after the give-back, so it waits for nothing.
// A run after a give-back must fill the heap as fast as the first did: the
// page faults of a process's rounds of filling and giving back are compared,
// in a process of their own, whose heap no earlier test has filled. Blocks
// that only come and go after a give-back, however often, must not bring
// huge pages back, and the book of blocks that the give-back opens ends
// once runs have filled the withdrawn pages again.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/runtime/heap.h"

namespace {

struct Mapping {
    std::uintptr_t from = 0, to = 0;
    std::uint64_t residentKb = 0, hugeKb = 0;  // Rss, AnonHugePages
    std::string flags;                         // the two-letter codes of VmFlags
    bool holds(const void* p) const {
        const auto at = reinterpret_cast<std::uintptr_t>(p);
        return at >= from && at < to;
    }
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
            all.push_back({from, to, 0, 0, ""});
        } else if (!all.empty() && line.rfind("Rss:", 0) == 0) {
            all.back().residentKb = std::stoull(line.substr(4));
        } else if (!all.empty() && line.rfind("AnonHugePages:", 0) == 0) {
            all.back().hugeKb = std::stoull(line.substr(14));
        } else if (!all.empty() && line.rfind("VmFlags:", 0) == 0) {
            all.back().flags = line.substr(8) + " ";
        }
    }
    return all;
}

// As the windows allocate during a long run: 128 MB of 600-byte records,
// and among them one 64-byte record every 2.4 MB that stays in use (added
// to `kept`); then the records go and the heap is given back.
void fillAndGiveBack(std::vector<void*>& kept) {
    constexpr std::size_t total = std::size_t{128} << 20, record = 600, keepEvery = 4000;
    std::vector<void*> records;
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
}

// No mapping that holds a kept record asks for huge pages, and the kept
// records hold no more than their own pages.
void expectGivenBack(const std::vector<void*>& kept) {
    std::uint64_t residentKb = 0;
    std::size_t found = 0;
    for (const Mapping& m : mappings()) {
        bool holdsKept = false;
        for (void* p : kept) {
            if (m.holds(p)) {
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
}

TEST(HeapGiveBack, LeavesNoHugePageAdviceWhereRecordsStay) {
    std::vector<void*> kept;
    fillAndGiveBack(kept);
    expectGivenBack(kept);
    for (void* p : kept) heap::free(p);
}

// Set in a process that runs one test on a fresh heap.
constexpr const char* freshProcess = "PELMOR_GIVEBACK_FRESH";

// Whether the calling test runs in a process of its own, whose heap no
// earlier test has filled or given back. In the suite's process it runs the
// test so, checks that it passed and answers false.
bool inAFreshProcess(const char* test) {
    if (std::getenv(freshProcess)) return true;
    char self[4096] = {};
    EXPECT_GT(readlink("/proc/self/exe", self, sizeof self - 1), 0);
    const std::string command =
        std::string(freshProcess) + "=1 '" + self + "' --gtest_filter=HeapGiveBack." + test + " 2>&1";
    FILE* child = popen(command.c_str(), "r");
    EXPECT_NE(child, nullptr);
    if (!child) return false;
    std::string output;
    char buffer[4096];
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, child)) output.append(buffer, n);
    EXPECT_EQ(pclose(child), 0) << output;
    return false;
}

// The huge page that holds `p` lies in a mapping that no longer asks for
// huge pages: one of those the give-back withdrew.
bool amongWithdrawn(const void* p) {
    constexpr std::uintptr_t hugePage = std::uintptr_t{2} << 20;
    const std::uintptr_t from = reinterpret_cast<std::uintptr_t>(p) & ~(hugePage - 1);
    for (const Mapping& m : mappings())
        if (m.holds(p)) return m.from <= from && from + hugePage <= m.to && m.flags.find(" nh ") != std::string::npos;
    return false;
}

// After a give-back, as the windows idle: their blocks of 64 KB take the
// holes low in the heap that the give-back left, and once those are taken
// four such blocks are placed and freed in a ring, 2,000 times, among the
// pages it withdrew. They come and go as often as a run's blocks (125 MB
// placed in all) but never hold more than 256 KB at once, so the huge pages
// they lie in stay withdrawn: no mapping that holds one of them asks for
// huge pages or holds any. (In a fresh process, so that the pages the
// mappings show withdrawn are those of this test's give-back alone.)
TEST(HeapGiveBack, BlocksComingAndGoingWhileIdleBringNoHugePageBack) {
    if (!inAFreshProcess("BlocksComingAndGoingWhileIdleBringNoHugePageBack")) return;
    std::vector<void*> kept;
    fillAndGiveBack(kept);
    constexpr std::size_t block = 64 << 10, ring = 4, turns = 2000;
    std::vector<void*> below;
    for (std::uintptr_t page = 0;;) {
        ASSERT_LT(below.size(), 4096u) << "no block of 64 KB came among the withdrawn pages";
        below.push_back(heap::alloc(block, false));
        ASSERT_NE(below.back(), nullptr);
        // The mappings are read again only when a block lies in a huge
        // page the one before did not.
        const std::uintptr_t now = reinterpret_cast<std::uintptr_t>(below.back()) >> 21;
        if (now != page && amongWithdrawn(below.back())) break;
        page = now;
    }
    void* held[ring] = {};
    std::vector<void*> placed;
    for (std::size_t turn = 0; turn < turns; ++turn) {
        void*& slot = held[turn % ring];
        heap::free(slot);
        slot = heap::alloc(block, false);
        ASSERT_NE(slot, nullptr);
        std::memset(slot, 1, block);
        if (std::find(placed.begin(), placed.end(), slot) == placed.end()) placed.push_back(slot);
    }
    std::size_t found = 0;
    for (const Mapping& m : mappings()) {
        if (std::none_of(placed.begin(), placed.end(), [&](void* p) { return m.holds(p); })) continue;
        ++found;
        EXPECT_EQ(m.flags.find(" hg "), std::string::npos)
            << std::hex << m.from << "-" << m.to << " asks for huge pages again:" << m.flags;
        EXPECT_EQ(m.hugeKb, 0u) << std::hex << m.from << "-" << m.to << " holds huge pages again";
    }
    EXPECT_GT(found, 0u);
    for (void* p : held) heap::free(p);
    for (void* p : below) heap::free(p);
    expectGivenBack(kept);
    for (void* p : kept) heap::free(p);
}

// The book of blocks that the heap keeps after a give-back ends once runs
// have filled the heap proper again, every page the give-back withdrew
// offered anew: freeing a block then costs no more than before the
// give-back. A first run, larger than the one before the give-back, fills
// the withdrawn pages and more; the pages its first blocks lie in are
// offered anew only as later blocks come there, here those of a second run
// that takes the places of every other record of the first. The runs keep
// their records in tables of half a megabyte: a table the size of a huge
// page, which the C library places for the test and not the heap, could
// take a withdrawn page whole, where no block of the heap's would come.
// (In a fresh process, so that the withdrawn pages are those of this test's
// give-back alone.)
TEST(HeapGiveBack, TheBookEndsOnceTheWithdrawnPagesAreFilledAgain) {
    if (!inAFreshProcess("TheBookEndsOnceTheWithdrawnPagesAreFilledAgain")) return;
    std::vector<void*> kept;
    fillAndGiveBack(kept);
    EXPECT_TRUE(heap::keepsBook());
    constexpr std::size_t total = std::size_t{192} << 20, record = 600, perTable = 64 << 10;
    std::vector<std::vector<void*>> tables;
    for (std::size_t made = 0; made < total; made += record) {
        if (tables.empty() || tables.back().size() == perTable) tables.emplace_back().reserve(perTable);
        tables.back().push_back(heap::alloc(record, false));
    }
    EXPECT_TRUE(heap::keepsBook());
    for (auto& table : tables)
        for (std::size_t i = 0; i < table.size(); i += 2) heap::free(table[i]);
    for (auto& table : tables)
        for (std::size_t i = 0; i < table.size(); i += 2) table[i] = heap::alloc(record, false);
    EXPECT_FALSE(heap::keepsBook());
    for (auto& table : tables)
        for (void* p : table) heap::free(p);
    for (void* p : kept) heap::free(p);
}

long minorFaults() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

// Three rounds of filling the heap and giving it back in one process, as
// the program window runs a program again and again, the records kept by
// each round staying: a later round, which fills the memory the one before
// gave back, takes huge pages as the first did (with the system's huge pages
// on, a fifth of the faults that small pages take; without them, all take
// the same), and what it gave back is given back again.
TEST(HeapGiveBack, ALaterRoundFaultsNoMoreThanTheFirst) {
    if (!inAFreshProcess("ALaterRoundFaultsNoMoreThanTheFirst")) return;
    std::vector<void*> kept;
    long faults[3] = {};
    for (long& f : faults) {
        const long before = minorFaults();
        fillAndGiveBack(kept);
        f = minorFaults() - before;
        expectGivenBack(kept);
    }
    for (int round : {1, 2}) EXPECT_LE(faults[round], faults[0] * 3 / 2) << "round " << round << " of " << faults[0];
    for (void* p : kept) heap::free(p);
}

}  // namespace
