#include <gtest/gtest.h>

#include "core/text/sysmessages.h"

namespace {

struct MessageCase {
    int message;
    int code;
};

const MessageCase messageCases[] = {
    {17, 1},  // end-session query
    {27, 2},  // device mode changed
    {29, 3},  // font added or removed
    {21, 4},  // system colours changed
    {30, 5},  // time changed
    {65, 9},  // system compacting memory
    // Everything else, neighbours included, is no code.
    {0, 0}, {16, 0}, {18, 0}, {22, 0}, {26, 0}, {28, 0}, {31, 0}, {64, 0}, {66, 0}, {-17, 0},
};

TEST(SystemMessages, ClassifiesTheSystemWideNotices) {
    for (const auto& c : messageCases) {
        SCOPED_TRACE(c.message);
        EXPECT_EQ(classifySystemMessage(c.message), c.code);
        int code = -1;
        classifySystemMessage(&code, &c.message);
        EXPECT_EQ(code, c.code);
    }
}

TEST(SystemMessages, NoEventClearsTheCode) {
    int code = 7;
    classifySystemMessage(&code, nullptr);
    EXPECT_EQ(code, 0);
    const int message = 17;
    classifySystemMessage(nullptr, &message);  // nowhere to write: ignored
}

}  // namespace
