/*
 * Checks the message boxes and the out-of-range text they can show by scripting the user's part. A
 * ScriptedAnswerer is put in place before a box is constructed; it records the text, caption and
 * style, and supplies the answer that the box object then keeps. The qOutRangeString tests need no
 * answerer because that function only builds a string, and the last test joins the two by passing
 * limits straight to a box.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>

#include "core/text/messages.h"
#include "kit/dialogs/message.h"

namespace {

// Wrapping the construction and the answer() call in one callable lets a single loop drive boxes
// with different names and arguments.
struct BoxCase {
    const char* name;
    std::function<int()> show;  // shows the box, returns its kept answer
    int style;
    int answer;  // the scripted button
};

TEST(MessageBoxes, EachKindShowsItsStyleAndKeepsTheAnswer) {
    const BoxCase cases[] = {
        {"information", [] { return qIMessage("t", "c").answer(); }, 0x40, kit::answer::ok},
        {"exclamation", [] { return qEMessage("t", "c").answer(); }, 0x30, kit::answer::ok},
        {"stop", [] { return qHMessage("t", "c").answer(); }, 0x10, kit::answer::ok},
        {"yes/no", [] { return qYNMessage("t", "c").answer(); }, 0x24, kit::answer::no},
        {"yes/no/cancel", [] { return qYNCMessage("t", "c").answer(); }, 0x23, kit::answer::cancel},
        {"ok/cancel", [] { return qOKCMessage("t", "c").answer(); }, 0x21, kit::answer::cancel},
        {"retry/cancel", [] { return qRCMessage("t", "c").answer(); }, 0x15, kit::answer::retry},
        {"any style", [] { return qMessage("t", "c", 0x13).answer(); }, 0x13, kit::answer::yes},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new answerer for each case starts with an empty record, so shown()[0] below is this
        // case's box and not an earlier one.
        kit::ScriptedAnswerer answerer({c.answer});
        EXPECT_EQ(c.show(), c.answer);
        // ASSERT leaves the test when nothing was recorded, before shown()[0] could index an empty
        // list.
        ASSERT_EQ(answerer.shown().size(), 1u);
        EXPECT_EQ(answerer.shown()[0].text, "t");
        EXPECT_EQ(answerer.shown()[0].caption, "c");
        EXPECT_EQ(answerer.shown()[0].style, c.style);
    }
}

TEST(MessageBoxes, TextAndCaptionPassUnchangedAndNullIsEmpty) {
    kit::ScriptedAnswerer answerer;
    qEMessage("No text selected", "Print");
    qIMessage(nullptr, nullptr);
    ASSERT_EQ(answerer.shown().size(), 2u);
    EXPECT_EQ(answerer.shown()[0].text, "No text selected");
    EXPECT_EQ(answerer.shown()[0].caption, "Print");
    EXPECT_EQ(answerer.shown()[1].text, "");
    EXPECT_EQ(answerer.shown()[1].caption, "");
}

TEST(OutRangeString, WholeLimits) {
    EXPECT_EQ(qOutRangeString("Width", 1, 10), "Width is out of range!\nShould be inside [1..10]");
    EXPECT_EQ(qOutRangeString("", 1, 10), "Value is out of range!\nShould be inside [1..10]");
    // A null name falls back to "Value" just as an empty one does.
    EXPECT_EQ(qOutRangeString(nullptr, -5, std::numeric_limits<std::int32_t>::max()),
              "Value is out of range!\nShould be inside [-5..2147483647]");
}

TEST(OutRangeString, RealLimitsWithTwoDecimals) {
    EXPECT_EQ(qOutRangeString("'Width'", 0.01, 100.0),
              "'Width' is out of range!\nShould be inside [0.01..100.00]");
    // -0.005 is stored just beyond the tie, 2.675 just below it.
    EXPECT_EQ(qOutRangeString(nullptr, -0.005, 2.675), "Value is out of range!\nShould be inside [-0.01..2.67]");
    // The limits are printed in the order given, neither sorted nor rejected, and a large one is
    // written out without an exponent.
    EXPECT_EQ(qOutRangeString("", 1e6, 2.0), "Value is out of range!\nShould be inside [1000000.00..2.00]");
}

TEST(OutRangeMessage, ShowsTheRangeTextInAnExclamationBox) {
    kit::ScriptedAnswerer answerer;
    // The type of the limits picks the text form: integers print as 1 and 99, floating-point
    // limits get two decimals, so 100.0 becomes 100.00.
    qEMessage whole("Copies", "Print", 1, 99);
    qEMessage real("'Height'", "Picture", 0.01, 100.0);
    ASSERT_EQ(answerer.shown().size(), 2u);
    EXPECT_EQ(answerer.shown()[0].text, "Copies is out of range!\nShould be inside [1..99]");
    EXPECT_EQ(answerer.shown()[0].caption, "Print");
    EXPECT_EQ(answerer.shown()[0].style, 0x30);
    EXPECT_EQ(answerer.shown()[1].text, "'Height' is out of range!\nShould be inside [0.01..100.00]");
    EXPECT_EQ(answerer.shown()[1].caption, "Picture");
    EXPECT_EQ(answerer.shown()[1].style, 0x30);
    // No answer was scripted, so this is the answerer's default for the box.
    EXPECT_EQ(whole.answer(), kit::answer::ok);
}

}  // namespace
