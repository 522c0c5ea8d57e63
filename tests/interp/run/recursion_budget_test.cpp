// The budget of recursion copies: the one the environment sets
// (PELMOR_RECURSION_BUDGET), a byte count with an optional K, M or G for
// the frames and all the levels hold alike, anything else refused aloud for
// the default; and the default, from the memory the process may use.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <ostream>
#include <string>

#include "interp/run/frames.h"
#include "kit/system/system.h"

// A budget as its failures show it.
void PrintTo(const RecursionBudget& b, std::ostream* out) { *out << "frames " << b.frames << ", all " << b.all; }

namespace {

struct Case {
    const char* text;
    std::size_t expected;  // 0 with `refused`: the default
    bool refused;
};

TEST(RecursionBudget, TakesAByteCountWithItsUnitAndRefusesAnythingElseAloud) {
    const std::uint64_t memory = kit::memoryForProcess();
    const RecursionBudget standard{
        static_cast<std::size_t>(std::min<std::uint64_t>(std::uint64_t{512} << 20, memory / 4)),
        static_cast<std::size_t>(memory / 4)};
    const Case cases[] = {
        {"8388608", 8388608, false},
        {"512K", 512u << 10, false},
        {"512M", std::size_t{512} << 20, false},
        {"2G", std::size_t{2} << 30, false},
        {"0", 0, false},
        {"-1", 0, true},
        {"+64M", 0, true},
        {"512X", 0, true},
        {"512MB", 0, true},
        {"512m", 0, true},
        {"1.5G", 0, true},
        {" 64M", 0, true},
        {"64M ", 0, true},
        {"M", 0, true},
        {"", 0, true},
        {"0x100", 0, true},
        {"18446744073709551616", 0, true},
        {"17179869184G", 0, true},
    };
    for (const Case& c : cases) {
        setenv("PELMOR_RECURSION_BUDGET", c.text, 1);
        testing::internal::CaptureStderr();
        const RecursionBudget budget = defaultRecursionBudget();
        // A value refused once is not refused aloud again.
        const RecursionBudget again = defaultRecursionBudget();
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(budget, (c.refused ? standard : RecursionBudget{c.expected, c.expected})) << '"' << c.text << '"';
        EXPECT_EQ(again, budget) << '"' << c.text << '"';
        EXPECT_EQ(said, c.refused ? std::string("PELMOR_RECURSION_BUDGET=\"") + c.text +
                                        "\" is not a byte count (digits and an optional K, M or G): the default "
                                        "budget is used\n"
                                  : "")
            << '"' << c.text << '"';
    }
    unsetenv("PELMOR_RECURSION_BUDGET");
    EXPECT_EQ(defaultRecursionBudget(), standard);
}

// A quarter of the memory for all the copies hold, and of that at most
// 512 MiB for their frames: the frames of a runaway of scalar levels stop
// where they always did, the data of a deep recursion may grow with the
// machine.
TEST(RecursionBudget, ByDefaultAQuarterOfTheMemoryWithTheFramesAtMost512MiB) {
    constexpr std::uint64_t mib = std::uint64_t{1} << 20;
    constexpr std::uint64_t gib = std::uint64_t{1} << 30;
    const struct {
        std::uint64_t memory;
        std::size_t frames, all;
    } cases[] = {
        {24 * gib, 512 * mib, 6 * gib},
        {8 * gib, 512 * mib, 2 * gib},
        {3 * gib, 512 * mib, 768 * mib},
        {2 * gib, 512 * mib, 512 * mib},
        {1 * gib, 256 * mib, 256 * mib},
        {100 * mib, 25 * mib, 25 * mib},
        {3, 0, 0},
        {UINT64_MAX, 512 * mib, SIZE_MAX / 4},
    };
    for (const auto& c : cases)
        EXPECT_EQ(recursionBudgetFor(c.memory), (RecursionBudget{c.frames, c.all})) << c.memory;
}

}  // namespace
