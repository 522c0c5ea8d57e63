#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "kit/testing.h"
#include "kit/window/mdi.h"
#include "window_fixture.h"

TEST(TestEnvironment, RunsHeadlessWithPrivateHome) {
    ASSERT_NE(std::getenv("QT_QPA_PLATFORM"), nullptr);
    std::string home = std::getenv("HOME");
    EXPECT_NE(home.find("pelmor-test-"), std::string::npos);
    std::string config = std::getenv("XDG_CONFIG_HOME");
    EXPECT_EQ(config, home + "/.config");
}

// The watch sees the first paint of the whole frame, not its showing: a
// hidden frame is never painted, a shown one is once the loop has turned.
TEST(FirstPaintWatch, TurnsTrueWhenTheShownFrameIsPainted) {
    kit::FrameWindow frame("Frame");
    const kit::FirstPaintWatch watch(frame);
    frame.move(20, 30, 320, 240);
    kittest::settle();
    EXPECT_FALSE(watch.painted());
    frame.show(kit::showcmd::normal);
    EXPECT_FALSE(watch.painted());
    kittest::settle();
    EXPECT_TRUE(watch.painted());
    frame.hide();
    kittest::settle();
    EXPECT_TRUE(watch.painted());
}
