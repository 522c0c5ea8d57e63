/*
 * Checks the guard that refuses an operation when little memory is left. The tests set the amount
 * the system reports, call the guard, and read from a scripted answerer which message it showed.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "core/runtime/memcheck.h"
#include "kit/dialogs/message.h"
#include "kit/system/system.h"

namespace {

class MemoryCheck : public ::testing::Test {
protected:
    // Runs even when an assertion stops a test early, so a simulated amount does not reach the
    // next test.
    void TearDown() override { kit::setAvailableMemoryForTesting(-1); }
};

struct MemoryCase {
    std::int64_t available;
    bool refuses;
};

// The limit is 256 * 1024 = 262144 bytes, itself still enough. The last amount cut to 32 bits
// would be 100 and be refused.
const MemoryCase memoryCases[] = {
    {0, true},
    {262143, true},
    {262144, false},
    {0x100000000LL + 100, false},  // more than 4 GB must not wrap to little
};

TEST_F(MemoryCheck, RefusesBelow256KBOnly) {
    for (const auto& c : memoryCases) {
        SCOPED_TRACE(c.available);
        kit::setAvailableMemoryForTesting(c.available);
        EXPECT_EQ(availableMemory(), static_cast<std::uint64_t>(c.available));
        EXPECT_EQ(isMemoryVeryLow(), c.refuses);
        // A new answerer for each case starts with no messages, so the count below belongs to this
        // case alone.
        kit::ScriptedAnswerer answerer;
        EXPECT_EQ(refuseWhenMemoryVeryLow(), c.refuses);
        ASSERT_EQ(answerer.shown().size(), c.refuses ? 1u : 0u);
        if (c.refuses) {
            EXPECT_EQ(answerer.shown()[0].text, "Memory is very low.  \nOperation aborted.   ");
            EXPECT_EQ(answerer.shown()[0].caption, "Pelmor");
            EXPECT_EQ(answerer.shown()[0].style, 0x30);
        }
    }
}

TEST_F(MemoryCheck, EditorRefusalUsesItsOwnTextCaptionAndStyle) {
    kit::setAvailableMemoryForTesting(1000);
    kit::ScriptedAnswerer answerer;
    EXPECT_TRUE(refuseWhenMemoryVeryLow(memoryVeryLowEditorText, "Pelmor", 0x10));
    ASSERT_EQ(answerer.shown().size(), 1u);
    EXPECT_EQ(answerer.shown()[0].text, "Memory is very low.  \nOperation aborted.");
    EXPECT_EQ(answerer.shown()[0].caption, "Pelmor");
    EXPECT_EQ(answerer.shown()[0].style, 0x10);
}

}  // namespace
