#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <vector>

#include "kit/dialogs/message.h"

namespace {

TEST(ScriptedAnswerer, RecordsEachBoxExactlyAndAnswersInOrderThenWithTheDefault) {
    kit::ScriptedAnswerer answerer({kit::answer::no, kit::answer::cancel}, kit::answer::yes);
    // Single-byte text as the system holds it: a euro sign, a line break and
    // the trailing blanks that pad the system's messages.
    EXPECT_EQ(kit::showMessage("Memory is very low.  \nOperation aborted.   ", "Pelmor",
                               kit::mb::yesNo | kit::mb::iconQuestion),
              kit::answer::no);
    EXPECT_EQ(kit::showMessage("Cost \x80 5", "Print", kit::mb::okCancel), kit::answer::cancel);
    EXPECT_EQ(kit::showMessage(nullptr, nullptr, kit::mb::ok), kit::answer::yes);
    answerer.push(kit::answer::retry);
    EXPECT_EQ(kit::showMessage("again", "Save", kit::mb::retryCancel | kit::mb::iconHand), kit::answer::retry);

    const auto& shown = answerer.shown();
    ASSERT_EQ(shown.size(), 4u);
    EXPECT_EQ(shown[0].text, "Memory is very low.  \nOperation aborted.   ");
    EXPECT_EQ(shown[0].caption, "Pelmor");
    EXPECT_EQ(shown[0].style, 0x24);
    EXPECT_EQ(shown[1].text, "Cost \x80 5");
    EXPECT_EQ(shown[1].style, 0x01);
    EXPECT_EQ(shown[2].text, "");
    EXPECT_EQ(shown[2].caption, "");
    EXPECT_EQ(shown[3].style, 0x15);

    answerer.clear();
    EXPECT_TRUE(answerer.shown().empty());
}

TEST(ScriptedAnswerer, TheInnermostAnswersAndTheOuterResumesAfterIt) {
    kit::ScriptedAnswerer outer({kit::answer::yes, kit::answer::no});
    EXPECT_EQ(kit::showMessage("first", "Outer", kit::mb::yesNo), kit::answer::yes);
    {
        kit::ScriptedAnswerer inner({}, kit::answer::cancel);
        EXPECT_EQ(kit::showMessage("inside", "Inner", kit::mb::okCancel), kit::answer::cancel);
        EXPECT_EQ(inner.shown().size(), 1u);
    }
    EXPECT_EQ(kit::showMessage("second", "Outer", kit::mb::yesNo), kit::answer::no);
    ASSERT_EQ(outer.shown().size(), 2u);
    EXPECT_EQ(outer.shown()[1].text, "second");
}

TEST(ScriptedAnswerer, AnAnswererEndedOutOfOrderLeavesTheChainWhole) {
    kit::ScriptedAnswerer base({}, kit::answer::ignore);
    auto middle = std::make_unique<kit::ScriptedAnswerer>(std::vector<int>{}, kit::answer::retry);
    {
        kit::ScriptedAnswerer inner({}, kit::answer::abort);
        middle.reset();
        EXPECT_EQ(kit::showMessage("a", "b", kit::mb::abortRetryIgnore), kit::answer::abort);
    }
    // The answerer under the one that ended first takes over again.
    EXPECT_EQ(kit::showMessage("a", "b", kit::mb::abortRetryIgnore), kit::answer::ignore);
    EXPECT_EQ(base.shown().size(), 1u);
}

TEST(ScriptedAnswerer, WithoutOneATestProgramGetsAnErrorInsteadOfAModalBox) {
    EXPECT_THROW(kit::showMessage("Unexpected", "Pelmor", kit::mb::ok), std::logic_error);
}

}  // namespace
