/*
 * Checks the text line type qEditStr, and qEditLine built on it, at the edges: buffer sizes,
 * return codes, failed allocation and ownership. Most tests load a starting line through set or
 * appendChar, run an operation, then compare its code, the text read back by textOf, and the
 * capacity. Three rules recur: capacity is at least the length, neither goes past 32667, and a
 * refused or failed operation leaves the text as it was.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "core/runtime/heap.h"
#include "text/store/editstr.h"
#include "text/store/lineinfo.h"

namespace {

// A line emptied by deleteChars has a null text pointer, so the length is tested before the
// pointer is used.
std::string textOf(const qEditStr& s) { return s.length ? std::string(s.text, s.length) : std::string(); }

// Replaces the whole content. Empty text must skip insertChars, which answers 1 for zero
// characters and would fail the assertion. A failed ASSERT here leaves only this helper, not the
// calling test.
void set(qEditStr& s, const std::string& t) {
    s.freeText();
    if (!t.empty()) { ASSERT_EQ(s.insertChars(0, t.data(), int(t.size()), false), 0); }
}

TEST(EditStr, CapacityFollowsTheStepsAndStopsAtTheLineLimit) {
    struct Case { int len, capacity; };
    // Below the limit the result is the next step strictly above the length, so 7 gives 8 but 8
    // already gives 16. The step widens with length: 255 gives 256, then 256 gives 272. Near the
    // top the result is cut to 32667, even when that leaves no spare room.
    const Case cases[] = {{1, 8},       {7, 8},       {8, 16},      {100, 104},   {255, 256},
                          {256, 272},   {511, 512},   {512, 528},   {1000, 1024}, {4000, 4096},
                          {32511, 32512}, {32512, 32667}, {32660, 32667}, {32667, 32667}};
    for (const Case& c : cases) EXPECT_EQ(qEditStr::capacityFor(c.len), c.capacity) << "length " << c.len;
}

TEST(EditStr, EveryBufferSizeFitsTheSixteenBitCapacity) {
    qEditStr s;
    // Sized to leave exactly one free place in a buffer of 32512, so the first append fits and the
    // second must grow.
    std::string big(32511, 'a');
    set(s, big);
    EXPECT_EQ(s.capacity, 32512);
    ASSERT_EQ(s.appendChar('b'), 0);  // 32512 characters still fit
    EXPECT_EQ(s.capacity, 32512);
    ASSERT_EQ(s.appendChar('c'), 0);  // the step past 32512 would be 32768
    EXPECT_EQ(s.capacity, 32667);
    s.deleteChars(0, 10);  // read, compact and deleteChars use the same cap
    s.compact();
    EXPECT_LE(s.capacity, 32667);
    EXPECT_GE(s.capacity, s.length);
    qEditStr full;
    set(full, std::string(32667, 'x'));
    EXPECT_EQ(full.capacity, 32667);
}

// Each primitive from a starting line: the code and the line afterwards.
TEST(EditStr, PrimitivesAnswerTheirCodes) {
    struct Case {
        const char* what;
        std::string start;
        std::function<int(qEditStr&)> op;
        // 0 means done and 1 refused; insertChars answers 2 past the limit, where appendChar and
        // prependChar answer 1. trimTrailingBlanks returns the number of blanks removed instead.
        int code;
        std::string after;
    };
    const std::string limit(32667, 'z');
    const std::string nearly(32666, 'z');
    // The last argument of the insert calls turns on line feed handling. With it, a line feed ends
    // the line: "de\n" at 2 in "abc" keeps "ab", adds "de" and drops "c". Where nothing would be
    // cut or added, the answer is 1. Without it, the line feed is stored like any character.
    const Case cases[] = {
        {"insertChar past the end fills blanks", "abc", [](qEditStr& s) { return s.insertChar(10, 'x', true); }, 0, "abc       x"},
        {"insertChar LF cuts the line", "abcdef", [](qEditStr& s) { return s.insertChar(2, '\n', true); }, 0, "ab"},
        {"insertChar LF at the end refused", "abc", [](qEditStr& s) { return s.insertChar(3, '\n', true); }, 1, "abc"},
        {"insertChar LF is a character unchecked", "abc", [](qEditStr& s) { return s.insertChar(1, '\n', false); }, 0, "a\nbc"},
        {"insertChars in the middle", "abc", [](qEditStr& s) { return s.insertChars(1, "XY", 2, true); }, 0, "aXYbc"},
        {"insertChars with LF keeps the head", "abc", [](qEditStr& s) { return s.insertChars(2, "de\n", 3, true); }, 0, "abde"},
        {"insertChars with LF past the end", "ab", [](qEditStr& s) { return s.insertChars(4, "c\n", 2, true); }, 0, "ab  c"},
        {"insertChars lone LF past the end", "ab", [](qEditStr& s) { return s.insertChars(2, "\n", 1, true); }, 1, "ab"},
        {"insertChars null text", "ab", [](qEditStr& s) { return s.insertChars(0, nullptr, 3, true); }, 1, "ab"},
        {"insertChars no characters", "ab", [](qEditStr& s) { return s.insertChars(0, "x", 0, true); }, 1, "ab"},
        {"insertChars past the limit", limit, [](qEditStr& s) { return s.insertChars(0, "x", 1, true); }, 2, limit},
        {"setChar overwrites", "abc", [](qEditStr& s) { return s.setChar(1, 'X', true); }, 0, "aXc"},
        {"setChar past the end inserts", "abc", [](qEditStr& s) { return s.setChar(5, 'X', true); }, 0, "abc  X"},
        {"setChar LF refused", "abc", [](qEditStr& s) { return s.setChar(1, '\n', true); }, 1, "abc"},
        {"appendChar one short of the limit", nearly, [](qEditStr& s) { return s.appendChar('y'); }, 0, nearly + "y"},
        {"appendChar on a full line", limit, [](qEditStr& s) { return s.appendChar('y'); }, 1, limit},
        {"appendChar LF", "ab", [](qEditStr& s) { return s.appendChar('\n'); }, 1, "ab"},
        {"prependChar", "ab", [](qEditStr& s) { return s.prependChar('x'); }, 0, "xab"},
        {"prependChar LF empties", "ab", [](qEditStr& s) { return s.prependChar('\n'); }, 0, ""},
        {"prependChar LF on an empty line", "", [](qEditStr& s) { return s.prependChar('\n'); }, 1, ""},
        {"prependChar on a full line", limit, [](qEditStr& s) { return s.prependChar('y'); }, 1, limit},
        {"trim two letters and three blanks", "ab   ", [](qEditStr& s) { return s.trimTrailingBlanks(); }, 3, "ab"},
        {"trim an empty line", "", [](qEditStr& s) { return s.trimTrailingBlanks(); }, 0, ""},
        {"trim no blank at the end", "a b", [](qEditStr& s) { return s.trimTrailingBlanks(); }, 0, "a b"},
    };
    for (const Case& c : cases) {
        qEditStr s;
        set(s, c.start);
        EXPECT_EQ(c.op(s), c.code) << c.what;
        EXPECT_EQ(textOf(s), c.after) << c.what;
        // Holds for refused operations too, and for an empty line, where both may be 0.
        EXPECT_GE(s.capacity, s.length) << c.what;
    }
}

TEST(EditStr, DeletingShrinksOnlyPastOneStepOfSlack) {
    qEditStr s;
    set(s, std::string(1000, 'a'));
    EXPECT_EQ(s.capacity, 1024);
    s.deleteChars(990, 5);  // slack 29 > step 32? no: kept in place
    EXPECT_EQ(s.length, 995);
    EXPECT_EQ(s.capacity, 1024);
    s.deleteChars(0, 900);  // 95 left: 1024 > 95 + 8, a new buffer of 96
    EXPECT_EQ(s.length, 95);
    EXPECT_EQ(s.capacity, 96);
    s.deleteChars(200, 5);  // past the end: nothing
    EXPECT_EQ(s.length, 95);
    s.deleteChars(10, 1000);  // clipped to the end
    EXPECT_EQ(s.length, 10);
    // Removing the last character gives the buffer back instead of keeping a smallest one of 8.
    s.deleteChars(0, 10);
    EXPECT_EQ(s.text, nullptr);
    EXPECT_EQ(s.capacity, 0);
}

TEST(EditStr, TypingAtTheEndReallocatesOncePerStep) {
    qEditStr s;
    int grows = 0;
    for (int i = 0; i < 300; ++i) {
        char* before = s.text;
        ASSERT_EQ(s.appendChar('a'), 0);
        // A growth shows as a changed buffer address. The first append counts too, since it goes
        // from no buffer to one of 8.
        grows += s.text != before;
    }
    // 8-byte steps to 256, then 16-byte steps: 32 + 3.
    EXPECT_EQ(grows, 35);
}

TEST(EditStr, FailedGrowthLeavesTheLineAsItWas) {
    qEditStr s;
    // Appending one at a time fills the first buffer of 8 exactly. Inserting all eight at once
    // would size for length 8, which gives 16 and leaves room, so nothing would need to be
    // allocated.
    for (char c : std::string("abcdefgh")) ASSERT_EQ(s.appendChar(c), 0);
    ASSERT_EQ(s.capacity, s.length);  // full: the next character needs a new buffer
    {
        heap::FailureGuard fail(0);
        EXPECT_EQ(s.insertChar(3, 'x', true), 4);
        EXPECT_EQ(s.insertChars(0, "xy", 2, true), 4);
        // Needs 22 characters: the 8 present, 12 blanks up to position 20, and "xy". The failure
        // must not leave the blanks behind.
        EXPECT_EQ(s.insertChars(20, "xy\n", 3, true), 4);
    }
    EXPECT_EQ(textOf(s), "abcdefgh");
}

TEST(EditStr, LineOwnsAndMovesItsAttachment) {
    // Counts living Info objects, so a leak leaves it above 0 and a double delete takes it below.
    static int alive = 0;
    struct Info : qLineInfo {
        Info() { ++alive; }
        ~Info() override { --alive; }
    };
    {
        qEditLine a;
        set(a, "text");
        a.attach(new Info);
        qEditLine b;
        b.moveFrom(a);
        // The source must give up its attachment as well as its text, or both lines would delete
        // the same Info at the end of the scope.
        EXPECT_TRUE(a.isEmptyRecord());
        EXPECT_EQ(textOf(b), "text");
        EXPECT_EQ(alive, 1);
        b.attach(new Info);  // replaces and destroys the old one
        EXPECT_EQ(alive, 1);
    }
    EXPECT_EQ(alive, 0);
}

}  // namespace
