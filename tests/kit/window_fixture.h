// Shared by the window tests: settling the event queue and a shown frame
// that logs the commands it gets.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kit/system/application.h"
#include "kit/window/mdi.h"

namespace kittest {

// Handles what waits, and what that posts in turn, until nothing waits.
inline void settle() {
    kit::Application& app = *kit::Application::instance();
    for (int i = 0; i < 50; ++i) {
        app.pumpEvents();
        if (!app.hasPendingEvents()) break;
    }
    app.pumpEvents();
}

inline std::string commandText(int id, int notification) {
    return std::to_string(id) + "/" + std::to_string(notification);
}

// A frame that logs the commands it gets ("id/notification") and takes them.
class LogFrame : public kit::FrameWindow {
public:
    LogFrame() : kit::FrameWindow("Frame") {}
    std::vector<std::string> commands;

protected:
    bool command(int id, int notification) override {
        if (id >= kit::firstChildListId && id < kit::firstChildListId + 9) return false;
        commands.push_back(commandText(id, notification));
        return true;
    }
};

// An MDI child that logs the commands it gets (as LogFrame does) and its
// size and focus events ("size 300 200", "focus+", "focus-").
class LogChild : public kit::ChildWindow {
public:
    explicit LogChild(kit::FrameWindow& frame) : kit::ChildWindow(frame) {}
    std::vector<std::string> commands;
    std::vector<std::string> events;

protected:
    bool command(int id, int notification) override {
        commands.push_back(commandText(id, notification));
        return true;
    }
    void sizeChanged(int width, int height) override {
        events.push_back("size " + std::to_string(width) + " " + std::to_string(height));
    }
    void focusChanged(bool gained) override { events.push_back(gained ? "focus+" : "focus-"); }
};

// A 640 x 480 frame at (20, 30), shown, active and the application's main
// frame for the test.
class FrameTest : public ::testing::Test {
protected:
    void SetUp() override {
        frame = std::make_unique<LogFrame>();
        frame->move(20, 30, 640, 480);
        frame->show(kit::showcmd::normal);
        kit::Application::instance()->setMainFrame(frame.get());
        settle();
    }
    void TearDown() override {
        kit::Application::instance()->setMainFrame(nullptr);
        frame.reset();
        settle();
    }

    std::unique_ptr<LogFrame> frame;
};

// A frame test with one MDI child at (10, 10) holding a shown pane of type P.
template <typename P>
class OnePaneTest : public FrameTest {
protected:
    // Opens the child of `width` x `height` and its pane, placed at `place`
    // or filling the child, and settles.
    void openPane(int width, int height, std::optional<kit::Rect> place = std::nullopt) {
        child = std::make_unique<kit::ChildWindow>(*frame);
        child->move(10, 10, width, height);
        child->show(kit::showcmd::normal);
        pane = std::make_unique<P>(*child);
        if (place) pane->placeAt(*place);
        else pane->placeToFill();
        pane->show();
        settle();
    }
    void TearDown() override {
        pane.reset();
        child.reset();
        FrameTest::TearDown();
    }

    std::unique_ptr<kit::ChildWindow> child;
    std::unique_ptr<P> pane;
};

}  // namespace kittest
