#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QMessageBox>

#include <memory>
#include <stdexcept>
#include <vector>

#include "kit/dialogs/message.h"
#include "kit/draw/screen.h"
#include "kit/loop_driver.h"
#include "kit/window_fixture.h"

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

// Boxes whose order a test cannot foresee are answered by what they are:
// the chooser sees each box as recorded, and a script is not consulted.
TEST(ScriptedAnswerer, AChooserAnswersEachBoxByWhatItIs) {
    kit::ScriptedAnswerer answerer([](const kit::ShownMessage& box) {
        if ((box.style & kit::mb::buttonMask) == kit::mb::yesNo) return kit::answer::yes;
        return box.text == "again" ? kit::answer::retry : kit::answer::cancel;
    });
    answerer.push(kit::answer::ignore);
    EXPECT_EQ(kit::showMessage("again", "Save", kit::mb::retryCancel), kit::answer::retry);
    EXPECT_EQ(kit::showMessage("Keep it?", "Save", kit::mb::yesNo | kit::mb::defaultButton2), kit::answer::yes);
    EXPECT_EQ(kit::showMessage("stop", "Save", kit::mb::retryCancel), kit::answer::cancel);
    ASSERT_EQ(answerer.shown().size(), 3u);
    EXPECT_EQ(answerer.shown()[1].text, "Keep it?");
    EXPECT_EQ(answerer.shown()[1].style, kit::mb::yesNo | kit::mb::defaultButton2);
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

using Boxes = kittest::FrameTest;
using kittest::shownBox;

// A box stands centred on the frame (a maximised one as it stands once
// maximised: the work area), inside the work area, and wide enough for the
// title bar to show its caption beside the window manager's icon and
// buttons.
TEST_F(Boxes, ABoxIsCentredOnTheFrameInsideTheWorkAreaAndAsWideAsItsCaption) {
    const kit::Size screen = kit::screenSize();
    struct Case {
        const char* frame;
        kit::Rect place;
        bool maximised;
        kit::Rect area;
    } cases[] = {
        {"in the middle", {100, 80, 500, 380}, false, {0, 0, screen.width, screen.height}},
        {"reaching past the work area", {screen.width - 200, 40, screen.width + 300, 440}, false,
         {0, 0, screen.width, screen.height}},
        {"maximised", {20, 30, 320, 230}, true, {40, 50, screen.width - 60, screen.height - 100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frame);
        kit::setWorkAreaForTesting(c.area);
        frame->show(kit::showcmd::normal);
        frame->move(c.place.left, c.place.top, c.place.width(), c.place.height());
        if (c.maximised) frame->show(kit::showcmd::maximised);
        kittest::settle();
        const QRect box = shownBox("Done.", "Pelmor");
        ASSERT_FALSE(box.isEmpty());
        const kit::Rect around = c.maximised ? c.area : frame->windowRect();
        const int left = around.left + (around.width() - box.width()) / 2;
        const int top = around.top + (around.height() - box.height()) / 2;
        const kit::Rect centred =
            kit::keptInside(kit::Rect{left, top, left + box.width(), top + box.height()}, c.area);
        EXPECT_EQ(box.left(), centred.left);
        EXPECT_EQ(box.top(), centred.top);
        EXPECT_TRUE(box.left() >= c.area.left && box.right() < c.area.right && box.bottom() < c.area.bottom);
    }
    kit::setWorkAreaForTesting(kit::Rect{});
    frame->show(kit::showcmd::normal);
    // The caption in a bold face, with room for an icon and three buttons
    // as high as the title.
    const char* caption = "Replace this occurrence in every file?";
    QFont bold = QApplication::font();
    bold.setBold(true);
    const QFontMetrics title(bold);
    EXPECT_GE(shownBox("No.", caption).width(), title.horizontalAdvance(caption) + 4 * (title.height() + 4));
}

TEST(ScriptedAnswerer, WithoutOneATestProgramGetsAnErrorInsteadOfAModalBox) {
    EXPECT_THROW(kit::showMessage("Unexpected", "Pelmor", kit::mb::ok), std::logic_error);
}

}  // namespace
