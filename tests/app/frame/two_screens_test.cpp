// The frame on a desktop of two screens comes back on the screen it was
// left on, its contents where they were, its title bar on a monitor. These
// tests run only in the ctest entries that give the headless platform two
// screens (tests/data/screens/: side by side, and one left of and above the
// other, at negative coordinates). The headless platform frames a window
// with 2 pixels on every side.
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "app/options/options.h"
#include "kit/draw/screen.h"
#include "kit/qt/window/windows.h"
#include "tests/app/frame/desktop_fixture.h"

namespace {

using shelltest::inside;
using shelltest::rectOf;
using shelltest::text;

class TwoScreens : public shelltest::DesktopTest {
protected:
    void SetUp() override {
        DesktopTest::SetUp();
        screens = QGuiApplication::screens();
        ASSERT_EQ(screens.size(), 2) << "the platform was given no desktop of two screens";
    }
    // Runs `step` from each screen to the other.
    template <class Step>
    void fromEachScreen(Step step) {
        for (int from = 0; from < 2; ++from) {
            SCOPED_TRACE("from " + screens[from]->name().toStdString() + " to " +
                         screens[1 - from]->name().toStdString());
            step(screens[from], screens[1 - from]);
        }
    }
    QList<QScreen*> screens;

    // Maximised on its screen, the frame is moved to `other` while maximised,
    // as a window manager's "move to monitor" does.
    void moveMaximisedTo(QScreen* other) {
        QWindow* window = kit::qt::widgetOf(frame.get())->windowHandle();
        ASSERT_NE(window, nullptr);
        window->setScreen(other);
        window->setWindowStates(Qt::WindowMaximized);
        kittest::settle();
        ASSERT_TRUE(frame->isMaximised());
        ASSERT_EQ(kit::screenOf(frame->windowRect()), rectOf(other->geometry()));
    }
};

// The settings line holds the frame's contents without the decorations, and
// the frame is placed by it: it comes back on the screen it was left on,
// where it was and as large as it was, Exit after Exit, the decorations
// round it.
TEST_F(TwoScreens, TheFrameComesBackOnTheScreenItWasLeftOn) {
    for (const QScreen* screen : screens) {
        const QRect g = screen->geometry();
        const QRect a = screen->availableGeometry();
        for (const bool maximised : {false, true}) {
            SCOPED_TRACE(screen->name().toStdString() + (maximised ? ", maximised" : ", in its place"));
            const kit::Rect left{g.left() + 150, g.top() + 100, g.left() + 850, g.top() + 600};
            exitFrame();
            writeDesktop(maximised, left);
            startFrame();
            EXPECT_EQ(frame->isMaximised(), maximised);
            if (maximised) {
                // Within the 2-pixel frame the platform may add once more at
                // negative coordinates.
                const kit::Rect r = frame->windowRect();
                EXPECT_EQ(r.width(), a.width());
                EXPECT_EQ(r.height(), a.height());
                EXPECT_NEAR(r.left, a.left(), 2) << text(r);
                EXPECT_NEAR(r.top, a.top(), 2) << text(r);
                continue;
            }
            const kit::Rect contents = frame->contentRect(), outer = frame->windowRect();
            // The decorations lie round the contents: the two kinds of
            // rectangle differ here.
            ASSERT_TRUE(outer.left < contents.left && outer.top < contents.top && outer.right > contents.right &&
                        outer.bottom > contents.bottom)
                << text(outer) << " round " << text(contents);
            expectContentsAt(contents, left);
            exitFrame();
            const kit::Rect stored = storedRect();
            EXPECT_EQ(stored, contents) << text(stored);
            startFrame();
            expectContentsAt(frame->contentRect(), stored);
            exitFrame();
        }
    }
}

// Maximised on one screen and moved to the other while maximised (as a
// window manager's "move to monitor" does), the frame comes back maximised
// on the other after Exit and a new start, its place when restored the one
// it had on the first screen, on the other.
TEST_F(TwoScreens, AFrameMaximisedOnTheOtherScreenComesBackMaximisedThere) {
    fromEachScreen([this](QScreen* first, QScreen* other) {
        const QRect g = first->geometry();
        exitFrame();
        writeDesktop(false, kit::Rect{g.left() + 150, g.top() + 100, g.left() + 850, g.top() + 600});
        startFrame();
        frame->show(kit::showcmd::maximised);
        kittest::settle();
        ASSERT_TRUE(frame->isMaximised());
        moveMaximisedTo(other);
        const kit::Rect there = rectOf(other->availableGeometry());

        // Exit writes the settings; the next start reads them.
        exitFrame();
        startFrame();
        EXPECT_TRUE(frame->isMaximised());
        const kit::Rect r = frame->windowRect();
        EXPECT_EQ(r.width(), there.width());
        EXPECT_EQ(r.height(), there.height());
        EXPECT_NEAR(r.left, there.left, 2) << text(r);
        EXPECT_NEAR(r.top, there.top, 2) << text(r);

        // The place it is restored to. (Within the 2-pixel frame the
        // platform may add at negative coordinates, as above.)
        const QRect o = other->geometry();
        const qDesktopOptions& d = *theDesktopOptions;
        EXPECT_EQ(d.frameRight - d.frameLeft, 700);
        EXPECT_EQ(d.frameBottom - d.frameTop, 500);
        EXPECT_NEAR(d.frameLeft, o.left() + 150, 2) << d.frameLeft << "," << d.frameTop;
        EXPECT_NEAR(d.frameTop, o.top() + 100, 2) << d.frameLeft << "," << d.frameTop;
    });
}

// A frame that fills the work area of its screen but for its title bar's
// room, maximised and moved to the other screen, keeps room for its borders
// and title bar there: after Exit the remembered rectangle with the
// decorations round it lies inside the other screen's work area, and after
// the next start it is the place the frame keeps for its return.
TEST_F(TwoScreens, ARestoredFrameOnTheOtherScreenKeepsRoomForItsDecorations) {
    fromEachScreen([this](QScreen* first, QScreen* other) {
        const kit::Rect a = rectOf(first->availableGeometry()), area = rectOf(other->availableGeometry());
        exitFrame();
        // Its title bar lies mostly on the first screen, as wide as it.
        writeDesktop(true, kit::Rect{a.left, a.top + 20, a.right, a.bottom});
        startFrame();
        ASSERT_TRUE(frame->isMaximised());
        moveMaximisedTo(other);
        const kit::Margins d = frame->decorations();
        ASSERT_GT(d.top, 2) << "no title bar";
        exitFrame();
        const kit::Rect stored = storedRect();
        const kit::Rect framed{stored.left - d.left, stored.top - d.top, stored.right + d.right, stored.bottom + d.bottom};
        EXPECT_TRUE(inside(framed, area)) << text(framed) << " in " << text(area);
        EXPECT_EQ(stored.width(), std::min(a.width(), area.width() - d.left - d.right));

        // The next start: the place the maximised frame keeps for its return
        // (the one a window manager restores it to; the headless platform
        // restores a window it made maximised to a place of its own).
        startFrame();
        EXPECT_TRUE(frame->isMaximised());
        const kit::Rect normal = rectOf(kit::qt::widgetOf(frame.get())->normalGeometry());
        EXPECT_EQ(normal, stored);
    });
}

// The frame's title bar must lie mostly on a monitor, or the frame could not
// be taken by it: a rectangle whose title bar is above the screens, or on a
// monitor no longer there with a strip of the frame left at the edge of
// another, moves into the work area of the monitor nearest to it, its size
// kept, and is remembered where it went.
TEST_F(TwoScreens, AFrameWhoseTitleBarIsOffTheMonitorsMovesIntoTheNearestWorkArea) {
    // The screens by their left edges: the desktop's far left and right.
    QScreen* leftmost = screens[0]->geometry().left() < screens[1]->geometry().left() ? screens[0] : screens[1];
    QScreen* rightmost = leftmost == screens[0] ? screens[1] : screens[0];
    const QRect l = leftmost->geometry(), r = rightmost->geometry();
    struct Case {
        std::string situation;
        kit::Rect contents;
        QScreen* nearest;
    };
    std::vector<Case> cases = {
        {"63 pixels of it at the desktop's right edge, where a monitor was",
         {r.right() + 1 - 63, r.top(), r.right() + 1 - 63 + 640, r.top() + 480}, rightmost},
        {"63 pixels of it at the desktop's left edge, where a monitor was",
         {l.left() + 63 - 640, l.top() + 200, l.left() + 63, l.top() + 680}, leftmost},
        {"beyond the desktop's bottom right corner, 10 pixels of it on the screen",
         {r.right() + 1 - 10, r.bottom() + 1 - 10, r.right() + 1 - 10 + 640, r.bottom() + 1 - 10 + 480}, rightmost},
    };
    for (QScreen* screen : screens) {
        const QRect g = screen->geometry();
        cases.push_back({"its contents 100 pixels above the top of " + screen->name().toStdString(),
                         {g.left() + 100, g.top() - 100, g.left() + 740, g.top() + 380}, screen});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.situation);
        exitFrame();
        writeDesktop(false, c.contents);
        startFrame();
        EXPECT_FALSE(frame->isMaximised());
        const kit::Rect area = rectOf(c.nearest->availableGeometry());
        const kit::Rect outer = frame->windowRect(), contents = frame->contentRect();
        EXPECT_TRUE(inside(outer, area)) << text(outer) << " in " << text(area);
        EXPECT_EQ(contents.width(), 640);
        EXPECT_EQ(contents.height(), 480);
        exitFrame();
        EXPECT_EQ(storedRect(), contents);
    }
}

// A settings line of the 32-bit range's ends (a damaged file) opens the
// frame with its title bar on the monitors, and Exit writes a line that reads
// back: the arithmetic of its place is wide enough for every edge.
TEST_F(TwoScreens, ASettingsLineOfExtremeValuesOpensTheFrameOnAMonitor) {
    for (const char* line : {"1 0 1 0 0 -2147483648 -2147483648 2147483647 2147483647 0",
                             "1 0 1 0 0 -2147483648 0 2147483647 10 0", "1 0 1 0 0 0 -2147483648 10 2147483647 0",
                             "1 0 1 0 0 -2000 -1000 2147483647 2147483647 0", "1 0 1 0 0 100 100 700 2147483000 0",
                             "1 0 1 0 1 -2147483648 -2147483648 2147483647 2147483647 0"}) {
        SCOPED_TRACE(line);
        exitFrame();
        writeLine(line);
        startFrame();
        frame->show(kit::showcmd::restore);
        kittest::settle();
        // More than half of its title bar on the work areas of the screens.
        const kit::Rect outer = frame->windowRect(), contents = frame->contentRect();
        const kit::Rect title{outer.left, outer.top, outer.right, contents.top};
        EXPECT_GT(2 * kit::coveredArea(title, kit::workAreas()), std::int64_t{title.width()} * title.height())
            << text(outer) << " round " << text(contents);
        exitFrame();
        EXPECT_EQ(storedRect(), contents) << text(contents);
    }
}

// The normal rectangle the settings keep while the frame is maximised: moved
// to the screen the frame is maximised on when it lay on the other (the same
// place there, inside the work area with room for the decorations: here a
// window manager's 1-pixel borders, 5 at the bottom, and a title bar of 20),
// else kept as it was.
TEST_F(TwoScreens, TheRememberedRectangleGoesToTheScreenOfTheMaximisedFrame) {
    const QRect a = screens[0]->geometry(), b = screens[1]->geometry();
    const QRect area = screens[1]->availableGeometry();
    ASSERT_EQ(area, b) << "the headless platform's screens have no panels";
    const kit::Rect maximisedOnB = rectOf(area);
    const kit::Margins decorations{1, 20, 1, 5};
    const bool sideBySide = b.left() == a.left() + a.width();
    // The first screen's work area with the decorations round it, on the
    // second.
    const int wide = std::min(a.width() - 2, b.width() - 2), high = std::min(a.height() - 25, b.height() - 25);
    struct Case {
        const char* situation;
        kit::Rect normal;
        kit::Rect maximised;
        kit::Rect expected;
    } cases[] = {
        {"on the first, maximised on the second", {a.left() + 150, a.top() + 100, a.left() + 850, a.top() + 600},
         maximisedOnB, {b.left() + 150, b.top() + 100, b.left() + 850, b.top() + 600}},
        {"on the second, maximised there", {b.left() + 10, b.top() + 20, b.left() + 310, b.top() + 220}, maximisedOnB,
         {b.left() + 10, b.top() + 20, b.left() + 310, b.top() + 220}},
        {"on the first, maximised there", {a.left() + 10, a.top() + 20, a.left() + 310, a.top() + 220},
         rectOf(screens[0]->availableGeometry()), {a.left() + 10, a.top() + 20, a.left() + 310, a.top() + 220}},
        // Side by side, the desktop is no higher than the first: it is cut
        // to the desktop's height where it lies first, its top kept.
        {"as wide and high as the first, near its far corner",
         {a.left() + 60, a.top() + 40, a.left() + 60 + a.width(), a.top() + 40 + a.height()}, maximisedOnB,
         {b.left() + 1, sideBySide ? b.top() + 40 : b.top() + 20, b.right() + 1 - 1, b.bottom() + 1 - 5}},
        {"its title bar above the first, maximised on the second",
         {a.left() + 100, a.top(), a.left() + 740, a.top() + 480}, maximisedOnB,
         {b.left() + 100, b.top() + 20, b.left() + 740, b.top() + 500}},
        {"never set", {0, 0, 0, 0}, maximisedOnB, {b.left() + 1, b.top() + 20, b.left() + 641, b.top() + 500}},
        {"off every screen", {100000, 100000, 100700, 100500}, maximisedOnB,
         {b.left() + 1, b.top() + 20, b.left() + 641, b.top() + 500}},
        // Cut to the desktop where it lies, it opened across both screens
        // with its title bar on them: side by side, its centre on the
        // second, where it is maximised, and it is kept as it is; left and
        // above, its centre on the first.
        {"from one end of the 32-bit range to the other", {INT_MIN, INT_MIN, INT_MAX, INT_MAX}, maximisedOnB,
         sideBySide ? kit::Rect{INT_MIN, INT_MIN, INT_MAX, INT_MAX}
                    : kit::Rect{b.left() + 1, b.top() + 20, b.left() + 1 + wide, b.top() + 20 + high}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.situation);
        qDesktopOptions o;
        o.setFrame(false, c.normal, decorations);
        o.setFrame(true, c.maximised, decorations);
        EXPECT_EQ(o.frameMaximised, 1);
        EXPECT_EQ((kit::Rect{o.frameLeft, o.frameTop, o.frameRight, o.frameBottom}), c.expected);
    }
}

}  // namespace
