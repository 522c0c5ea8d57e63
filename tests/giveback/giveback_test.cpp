// The heap's give-back on the C library's own heap: this program is built
// without the sanitizers, whose allocator would stand in for the one whose
// pages the give-back returns. Memory given back must stay given back while
// the process sits idle, so nothing the records still in use lie in may be
// left asking for transparent huge pages, which the system's scanner would
// fill around them again. The test reads the mappings as the system keeps
// them (/proc/self/smaps) right after the give-back, so it waits for nothing.
// A run after a give-back must fill the heap as fast as the first did: the
// page faults of a process's rounds of filling and giving back are compared,
// in a process of their own, whose heap no earlier test has filled.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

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
}

TEST(HeapGiveBack, LeavesNoHugePageAdviceWhereRecordsStay) {
    std::vector<void*> kept;
    fillAndGiveBack(kept);
    expectGivenBack(kept);
    for (void* p : kept) heap::free(p);
}

long minorFaults() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

// Set in the process that runs the rounds.
constexpr const char* roundsProcess = "PELMOR_GIVEBACK_ROUNDS";

// Three rounds of filling the heap and giving it back in one process, as
// the program window runs a program again and again, the records kept by
// each round staying: a later round, which fills the memory the one before
// gave back, takes huge pages as the first did (with the system's huge pages
// on, a fifth of the faults that small pages take; without them, all take
// the same), and what it gave back is given back again.
TEST(HeapGiveBack, ALaterRoundFaultsNoMoreThanTheFirst) {
    if (!std::getenv(roundsProcess)) {
        char self[4096] = {};
        ASSERT_GT(readlink("/proc/self/exe", self, sizeof self - 1), 0);
        const std::string command = std::string(roundsProcess) + "=1 '" + self +
                                    "' --gtest_filter=HeapGiveBack.ALaterRoundFaultsNoMoreThanTheFirst 2>&1";
        FILE* child = popen(command.c_str(), "r");
        ASSERT_NE(child, nullptr);
        std::string output;
        char buffer[4096];
        while (std::size_t n = std::fread(buffer, 1, sizeof buffer, child)) output.append(buffer, n);
        EXPECT_EQ(pclose(child), 0) << output;
        return;
    }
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
