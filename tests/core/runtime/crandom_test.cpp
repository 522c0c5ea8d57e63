#include <gtest/gtest.h>

#include <vector>

#include "core/runtime/crandom.h"

namespace {
std::vector<int> draw(int n) {
    std::vector<int> v;
    for (int i = 0; i < n; ++i) v.push_back(crandom::next());
    return v;
}
}  // namespace

// Expected values computed separately from the recurrence
// state = state * 22695477 + 1 (mod 2^32), value = (state >> 16) & 0x7FFF.
TEST(CRandom, SequenceFromTheInitialState) {
    crandom::seed(crandom::initialSeed);
    EXPECT_EQ(draw(5), (std::vector<int>{346, 130, 10982, 1090, 11656}));
}

TEST(CRandom, SeedingSetsTheState) {
    const struct {
        std::uint32_t seed;
        std::vector<int> values;
    } cases[] = {
        {12345, {15301, 24996, 10921, 23577, 19316}},
        {0xFFFFFFFFu, {32421, 561, 22046}},  // the product wraps modulo 2^32
        {0, {0, 346, 130}},                  // 0 steps to state 1
    };
    for (const auto& c : cases) {
        crandom::seed(c.seed);
        EXPECT_EQ(draw(static_cast<int>(c.values.size())), c.values) << c.seed;
        crandom::seed(c.seed);  // seeding again repeats the sequence
        EXPECT_EQ(draw(static_cast<int>(c.values.size())), c.values) << c.seed;
    }
    EXPECT_EQ(crandom::randMax, 32767);
}
