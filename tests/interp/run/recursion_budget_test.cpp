// The budget of recursion copies: the one the environment sets
// (PELMOR_RECURSION_BUDGET), a byte count with an optional K, M or G for
// all the levels hold, their frames held at 512 MiB as by default, anything
// else refused aloud for the default; and the default, from the memory the
// process may use.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <ostream>
#include <string>

#include "interp/run/frames.h"
#include "kit/system/system.h"

// A budget as its failures show it.
void PrintTo(const RecursionBudget& b, std::ostream* out) { *out << "frames " << b.frames << ", all " << b.all; }

namespace {

constexpr std::size_t mib = std::size_t{1} << 20;
constexpr std::size_t gib = std::size_t{1} << 30;

// A setting is what all the copies may hold, their frames at most 512 MiB of
// it; one that does not read is refused aloud for the default, here that of
// a process of 24 GiB.
TEST(RecursionBudget, TakesAByteCountWithItsUnitAndRefusesAnythingElseAloud) {
    const RecursionBudget standard{512 * mib, 6 * gib};
    const struct {
        const char* text;
        RecursionBudget expected;
        bool refused;
    } cases[] = {
        {"8388608", {8388608, 8388608}, false},
        {"512K", {524288, 524288}, false},
        {"512M", {512 * mib, 512 * mib}, false},
        {"2G", {512 * mib, 2 * gib}, false},
        {"40G", {512 * mib, 40 * gib}, false},
        {"0", {0, 0}, false},
        {"-1", standard, true},
        {"+64M", standard, true},
        {"512X", standard, true},
        {"512MB", standard, true},
        {"512m", standard, true},
        {"1.5G", standard, true},
        {" 64M", standard, true},
        {"64M ", standard, true},
        {"M", standard, true},
        {"", standard, true},
        {"0x100", standard, true},
        {"18446744073709551616", standard, true},
        {"17179869184G", standard, true},
    };
    for (const auto& c : cases) {
        testing::internal::CaptureStderr();
        const RecursionBudget budget = recursionBudgetFrom(c.text, 24 * std::uint64_t{gib});
        // A value refused once is not refused aloud again.
        const RecursionBudget again = recursionBudgetFrom(c.text, 24 * std::uint64_t{gib});
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(budget, c.expected) << '"' << c.text << '"';
        EXPECT_EQ(again, budget) << '"' << c.text << '"';
        EXPECT_EQ(said, c.refused ? std::string("PELMOR_RECURSION_BUDGET=\"") + c.text +
                                        "\" is not a byte count (digits and an optional K, M or G): the default "
                                        "budget is used\n"
                                  : "")
            << '"' << c.text << '"';
    }
    EXPECT_EQ(recursionBudgetFrom(nullptr, 24 * std::uint64_t{gib}), standard);
}

// The run's budget comes from the environment, else from the memory the
// process may use.
TEST(RecursionBudget, TheEnvironmentSetsTheRunsBudget) {
    setenv("PELMOR_RECURSION_BUDGET", "2G", 1);
    EXPECT_EQ(defaultRecursionBudget(), (RecursionBudget{512 * mib, 2 * gib}));
    setenv("PELMOR_RECURSION_BUDGET", "8M", 1);
    EXPECT_EQ(defaultRecursionBudget(), (RecursionBudget{8 * mib, 8 * mib}));
    unsetenv("PELMOR_RECURSION_BUDGET");
    EXPECT_EQ(defaultRecursionBudget(), recursionBudgetFor(kit::memoryForProcess()));
}

// A quarter of the memory for all the copies hold, and of that at most
// 512 MiB for their frames: the frames of a runaway of scalar levels stop
// where they always did, the data of a deep recursion may grow with the
// machine.
TEST(RecursionBudget, ByDefaultAQuarterOfTheMemoryWithTheFramesAtMost512MiB) {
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
