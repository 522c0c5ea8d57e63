// The budget of recursion copies that the environment sets
// (PELMOR_RECURSION_BUDGET): a byte count with an optional K, M or G, and
// anything else refused aloud for the default.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "interp/run/frames.h"
#include "kit/system/system.h"

namespace {

struct Case {
    const char* text;
    std::size_t expected;  // 0 with `refused`: the default
    bool refused;
};

TEST(RecursionBudget, TakesAByteCountWithItsUnitAndRefusesAnythingElseAloud) {
    const std::size_t standard =
        static_cast<std::size_t>(std::min<std::uint64_t>(std::uint64_t{512} << 20, kit::memoryForProcess() / 4));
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
        const std::size_t budget = defaultRecursionBudget();
        // A value refused once is not refused aloud again.
        const std::size_t again = defaultRecursionBudget();
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(budget, c.refused ? standard : c.expected) << '"' << c.text << '"';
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

}  // namespace
