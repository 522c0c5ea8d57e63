#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QFontDatabase>
#include <QIcon>
#include <QImage>
#include <QPalette>
#include <QWidget>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "kit/draw/screen.h"
#include "kit/qt/window/windows.h"
#include "kit/system/application.h"
#include "kit/window/mdi.h"
#include "kit/window/pane.h"
#include "kit/window/resources.h"
#include "kit/window_fixture.h"

namespace {

using kittest::settle;

// A frame that logs its notices and may refuse to close or end the session.
class NoticeFrame : public kit::FrameWindow {
public:
    NoticeFrame() : kit::FrameWindow("Pelmor - Corvane Executor") {}
    std::vector<std::string> log;
    bool refuse = false;

protected:
    void sizeChanged(int width, int height) override {
        log.push_back("size " + std::to_string(width) + " " + std::to_string(height));
    }
    void moved() override { log.push_back("moved"); }
    bool closeRequested() override {
        log.push_back("close?");
        return !refuse;
    }
    void fontsChanged() override { log.push_back("fonts"); }
    void colorsChanged() override { log.push_back("colours"); }
    bool queryEndSession() override {
        log.push_back("end?");
        return !refuse;
    }
};

bool logged(const std::vector<std::string>& log, const std::string& what) {
    return std::find(log.begin(), log.end(), what) != log.end();
}

TEST(Frame, PlacementShowCommandsIconAndTheFramesNotices) {
    kit::Application& app = *kit::Application::instance();
    NoticeFrame frame;
    app.setMainFrame(&frame);
    frame.move(30, 40, 500, 300);
    frame.show(kit::showcmd::minimised);
    settle();
    EXPECT_TRUE(frame.isMinimised());
    frame.show(kit::showcmd::maximised);
    settle();
    EXPECT_TRUE(frame.isMaximised());
    const kit::Size screen = kit::screenSize();
    EXPECT_GT(frame.windowRect().width(), 500);
    EXPECT_LE(frame.windowRect().width(), screen.width);
    frame.show(kit::showcmd::restore);
    settle();
    EXPECT_FALSE(frame.isMaximised());
    EXPECT_FALSE(frame.isMinimised());
    // Back at its place (the offscreen platform restores the size its
    // window had before its frame was known, up to that frame's border).
    EXPECT_EQ(frame.windowRect().left, 30);
    EXPECT_EQ(frame.windowRect().top, 40);
    EXPECT_NEAR(frame.windowRect().width(), 500, 4);
    EXPECT_NEAR(frame.windowRect().height(), 300, 4);
    EXPECT_EQ(frame.title(), "Pelmor - Corvane Executor");

    // Size and move events.
    frame.log.clear();
    frame.move(60, 70, 520, 310);
    settle();
    EXPECT_TRUE(logged(frame.log, "moved"));
    EXPECT_TRUE(logged(frame.log, "size " + std::to_string(frame.clientRect().width()) + " " +
                                      std::to_string(frame.clientRect().height())));

    // The icon from a registered bitmap.
    QImage picture(16, 16, QImage::Format_RGB32);
    picture.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    kit::registerBitmapResource(3110, reinterpret_cast<const unsigned char*>(png.constData()),
                                static_cast<std::size_t>(png.size()));
    EXPECT_TRUE(frame.setIcon(3110));
    EXPECT_FALSE(kit::qt::widgetOf(&frame)->windowIcon().isNull());
    EXPECT_FALSE(frame.setIcon(4711));
    kit::unregisterBitmapResource(3110);

    // Colours and fonts of the system changed.
    frame.log.clear();
    const QPalette before = QApplication::palette();
    QPalette changed = before;
    changed.setColor(QPalette::Button, QColor(200, 100, 50));
    QApplication::setPalette(changed);
    settle();
    QApplication::setPalette(before);
    settle();
    EXPECT_TRUE(logged(frame.log, "colours"));
    const int font = QFontDatabase::addApplicationFont(QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"));
    ASSERT_GE(font, 0);
    QFontDatabase::removeApplicationFont(font);
    settle();
    EXPECT_TRUE(logged(frame.log, "fonts"));

    // The end of the session and closing, both refusable.
    frame.refuse = true;
    EXPECT_FALSE(app.sessionEnding());
    frame.close();
    settle();
    EXPECT_TRUE(frame.isVisible());
    frame.refuse = false;
    EXPECT_TRUE(app.sessionEnding());
    frame.close();
    settle();
    EXPECT_FALSE(frame.isVisible());
    EXPECT_TRUE(frame.exists());  // a closed frame hides; its owner deletes it
    app.setMainFrame(nullptr);
    EXPECT_TRUE(app.sessionEnding());  // no frame, no objection
}

// Placed by its contents, the frame shows them there, whatever its
// decorations (the offscreen platform's are 2 pixels on every side), and
// gets them back when restored. Its decorations are guessed before it
// shows, measured once it shows normal and kept while it is maximised.
TEST(Frame, AFramePlacedByItsContentsShowsThemThere) {
    NoticeFrame frame;
    const kit::Rect contents{30, 40, 530, 340};
    frame.placeContent(contents);
    const kit::Margins guess = frame.decorations();
    EXPECT_GT(guess.top, guess.left) << "no title bar";
    EXPECT_GT(guess.left, 0);
    frame.show(kit::showcmd::normal);
    settle();
    EXPECT_EQ(frame.contentRect(), contents);
    EXPECT_EQ(frame.windowRect(), (kit::Rect{28, 38, 532, 342}));
    EXPECT_EQ(frame.decorations(), (kit::Margins{2, 2, 2, 2}));
    frame.show(kit::showcmd::maximised);
    settle();
    EXPECT_EQ(frame.decorations(), (kit::Margins{2, 2, 2, 2}));
    frame.show(kit::showcmd::restore);
    settle();
    EXPECT_EQ(frame.contentRect(), contents);
    // Placed again while it shows.
    frame.placeContent(kit::Rect{100, 120, 400, 320});
    settle();
    EXPECT_EQ(frame.contentRect(), (kit::Rect{100, 120, 400, 320}));
}

// Before it shows, the frame's decorations are the ones kept from an
// earlier run when it has them, not the guess (no window manager here
// answers when asked); once it shows normal, the measured ones.
TEST(Frame, KeptDecorationsStandInForTheGuessUntilMeasured) {
    NoticeFrame frame;
    EXPECT_FALSE(frame.decorationsKnown());
    const kit::Margins guess = frame.decorations();
    const kit::Margins kept{1, 20, 1, 5};
    ASSERT_NE(guess, kept);
    frame.keepDecorations(kept);
    EXPECT_TRUE(frame.decorationsKnown());
    EXPECT_EQ(frame.decorations(), kept);
    frame.placeContent(kit::Rect{30, 40, 530, 340});
    frame.show(kit::showcmd::normal);
    settle();
    EXPECT_EQ(frame.decorations(), (kit::Margins{2, 2, 2, 2}));
    EXPECT_TRUE(frame.decorationsKnown());
}

// Shown maximised, as when shown in its place, the frame takes the
// keyboard from the window that has it (at the start, the splash): its menu
// keys work at once, whatever the window manager does. (The headless
// platform activates every window it shows the first time: here the frame
// shows already when another window takes the keyboard.)
TEST(Frame, AFrameShownMaximisedBecomesTheActiveWindow) {
    for (const int command : {kit::showcmd::maximised, kit::showcmd::normal}) {
        SCOPED_TRACE(command);
        NoticeFrame frame;
        frame.show(kit::showcmd::normal);
        QWidget other;
        other.show();
        other.activateWindow();
        settle();
        ASSERT_EQ(QApplication::activeWindow(), &other);
        frame.show(command);
        settle();
        EXPECT_EQ(QApplication::activeWindow(), kit::qt::widgetOf(&frame));
    }
}

TEST(Frame, CommandsTheFrameLeavesGoToTheActiveChild) {
    kit::FrameWindow frame("Plain");
    frame.move(0, 0, 600, 400);
    frame.show(kit::showcmd::normal);
    kittest::LogChild child(frame);
    child.move(0, 0, 300, 200);
    child.show(kit::showcmd::normal);
    settle();
    EXPECT_TRUE(frame.sendCommand(8131));
    frame.postCommand(8403, 1);
    EXPECT_EQ(child.commands, (std::vector<std::string>{"8131/0"}));
    settle();
    EXPECT_EQ(child.commands, (std::vector<std::string>{"8131/0", "8403/1"}));

    child.events.clear();
    child.move(10, 10, 320, 240);
    settle();
    EXPECT_EQ(child.events.back(),
              "size " + std::to_string(child.clientRect().width()) + " " + std::to_string(child.clientRect().height()));
    // The focus leaves the child's own window for a pane inside and comes
    // back.
    kit::Pane pane(child);
    pane.placeToFill();
    pane.show();
    pane.setFocus();
    settle();
    child.events.clear();
    child.setFocus();
    settle();
    EXPECT_EQ(child.events, (std::vector<std::string>{"focus+"}));
    pane.setFocus();
    settle();
    EXPECT_EQ(child.events, (std::vector<std::string>{"focus+", "focus-"}));
}

TEST(Frame, AWindowWhosePlatformWindowWentAwayReadsAsGone) {
    kit::FrameWindow frame("Guarded");
    frame.show(kit::showcmd::normal);
    auto child = std::make_unique<kit::ChildWindow>(frame);
    child->show(kit::showcmd::normal);
    kit::Pane pane(*child);
    pane.placeToFill();
    pane.show();
    settle();
    EXPECT_TRUE(pane.exists());
    EXPECT_EQ(pane.parent(), child.get());
    child.reset();  // the pane's window goes with its parent's
    EXPECT_FALSE(pane.exists());
    EXPECT_EQ(pane.parent(), nullptr);
    // Everything on a gone window is harmless.
    pane.show();
    pane.move(1, 2, 3, 4);
    pane.setFocus();
    pane.captureMouse();
    pane.postCommand(1);
    settle();
    EXPECT_FALSE(pane.hasCapture());
    EXPECT_EQ(pane.clientRect(), kit::Rect{});
    EXPECT_EQ(pane.windowRect(), kit::Rect{});
    EXPECT_EQ(pane.title(), "");
}

TEST(Screen, SizeAndLogicalResolution) {
    const kit::Size screen = kit::screenSize();
    EXPECT_GT(screen.width, 0);
    EXPECT_GT(screen.height, 0);
    EXPECT_EQ(kit::logicalDpi(), (kit::Size{96, 96}));  // the offscreen screen
    EXPECT_EQ(kit::workAreas(), std::vector<kit::Rect>{kit::workArea()});
}

}  // namespace
