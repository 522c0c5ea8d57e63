// A run of recursions whose allocations fail, each in turn with every one
// after it, whether the system's heap or a standard container asked for the
// memory: the run ends with the memory error or gives its values, never
// anything else, and gives back every block it took. The recursions: fib(8),
// fib(9) partly in the light form on the spare copies fib(8) left, and 12
// levels of a linear recursion, and a text joined, on the general path, the op-by-op fast
// paths and the bodies' internal code.
#include <cstdint>
#include <optional>
#include <regex>
#include <sstream>
#include <string>

#include "core/runtime/heap.h"
#include "tests/tools/corpus.h"
#include "tests/tools/run/recursion/recursion_listings.h"
#include "tests/tools/run_support.h"

namespace {

using namespace recursion;

// The recursions, and a text joined from two (the standard library's
// string takes its room).
const std::string listing = [] {
    std::string l = program(callAt(1, "fib", "eight") + callAt(2, "fib", "nine", "s") + callAt(3, "f", "twelve", "v") +
                                "    STATEMENT_LINE 4\n    PUSH_GLOBAL left\n    PUSH_GLOBAL right\n    CONCAT\n"
                                "    ASSIGN w\n",
                            fib + linear("f", "f", 11), false, "    var v real\n    var w string\n");
    l.insert(std::string("program\n").size(), "  global left string const = \"a text longer than\"\n"
                                               "  global right string const = \" a short one\"\n");
    return l;
}();

// The run of one way with allocation `failing` and every one after it
// failing (none when negative): its end (answer, status, message, text,
// variables) in `end`, whose room is made beforehand. The allocations the run
// attempted go to *attempts; false when it kept blocks.
bool run(int way, std::int64_t failing, std::string& end, std::uint64_t* attempts = nullptr) {
    const std::int64_t live = heap::liveBlocks();
    {
        runtest::Program p(listing);
        corpus::keptListings().pop_back();
        p.ex().fastPaths = way > 0;
        p.ex().internalCode = way == 2;
        int status = 0;
        const std::uint64_t first = heap::attempts();
        int r = 0;
        {
            std::optional<heap::FailureGuard> fail;
            if (failing >= 0) fail.emplace(static_cast<std::uint64_t>(failing));
            r = p.runToEnd(&status);
        }
        if (attempts) *attempts = heap::attempts() - first;
        std::ostringstream out;
        out << "result " << r << " status " << status << " | " << (r < 0 ? p.ex().errorMessage(-r) : "") << " | "
            << p.text();
        for (const char* name : {"r", "s", "u", "v", "w"})
            if (qVar* v = p.mainVar(name)) out << " | " << name << " = " << tools::valueText(*v);
        end.assign(out.str());
    }
    return heap::liveBlocks() == live;
}

TEST(RunAllocations, EachFailingEndsTheRunWithTheMemoryErrorOrLeavesItsValues) {
    const std::string complete =
        "result 0 status 3 |  |  | r = 21 | s = 34 | u = 0 | v = 12 | w = a text longer than a short one";
    const std::regex failed("result -36 status 0 \\| Fatal Error at line [0-9]+: Memory allocation failed    \\|  \\|.*");
    std::string end;
    end.reserve(1024);
    // What the process keeps from its first run (its caches) is not the
    // run's.
    run(0, -1, end);
    for (int way = 0; way < 3; ++way) {
        std::uint64_t attempts = 0;
        ASSERT_TRUE(run(way, -1, end, &attempts)) << "way " << way;
        ASSERT_EQ(end, complete) << "way " << way;
        ASSERT_GT(attempts, 50u) << "way " << way;
        for (std::int64_t n = 0; n <= static_cast<std::int64_t>(attempts); ++n) {
            EXPECT_TRUE(run(way, n, end)) << "way " << way << ", allocation " << n << ": blocks kept";
            EXPECT_TRUE(end == complete || std::regex_match(end, failed)) << "way " << way << ", allocation " << n << ": "
                                                                          << end;
        }
    }
}

}  // namespace
