// The frame on a desktop of two screens comes back on the screen it was
// left on. These tests run only in the ctest entries that give the headless
// platform two screens (tests/data/screens/: side by side, and one left of
// and above the other, at negative coordinates).
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <climits>
#include <string>

#include "app/options/options.h"
#include "kit/draw/screen.h"
#include "kit/qt/window/windows.h"
#include "kit/system/system.h"
#include "tests/app/shell_fixture.h"

namespace {

using shelltest::ShellTest;

class TwoScreens : public ShellTest {};

TEST_F(TwoScreens, TheFrameComesBackOnTheScreenItWasLeftOn) {
    ASSERT_EQ(QGuiApplication::screens().size(), 2) << "the platform was given no desktop of two screens";
    for (const QScreen* screen : QGuiApplication::screens()) {
        const QRect g = screen->geometry();
        for (const bool maximised : {false, true}) {
            SCOPED_TRACE(screen->name().toStdString() + (maximised ? ", maximised" : ", in its place"));
            const int left = g.left() + 150, top = g.top() + 100;
            // The last frame writes its place back as it goes: first.
            frame.reset();
            kittest::settle();
            shelltest::writeFile(kit::configFolder() + "/Pelmor.ini",
                                 "[desktop]\r\n1 0 1 0 " + std::string(maximised ? "1 " : "0 ") + std::to_string(left) +
                                     " " + std::to_string(top) + " 700 500 0\r\n");
            startFrame();
            const kit::Rect r = frame->windowRect();
            EXPECT_EQ(frame->isMaximised(), maximised);
            const QRect a = screen->availableGeometry();
            const kit::Rect expected = maximised ? kit::Rect{a.left(), a.top(), a.left() + a.width(), a.top() + a.height()}
                                                 : kit::Rect{left, top, left + 700, top + 500};
            // The headless platform may add its 2-pixel frame once more on a
            // screen at negative coordinates: the place is kept within it.
            EXPECT_EQ(r.width(), expected.width());
            EXPECT_EQ(r.height(), expected.height());
            EXPECT_NEAR(r.left, expected.left, 2) << r.left << "," << r.top;
            EXPECT_NEAR(r.top, expected.top, 2) << r.left << "," << r.top;
        }
    }
}

kit::Rect rectOf(const QRect& r) { return kit::Rect{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()}; }

// Maximised on one screen and moved to the other while maximised (as a
// window manager's "move to monitor" does), the frame comes back maximised
// on the other after Exit and a new start, its place when restored the one
// it had on the first screen, on the other.
TEST_F(TwoScreens, AFrameMaximisedOnTheOtherScreenComesBackMaximisedThere) {
    const QList<QScreen*> screens = QGuiApplication::screens();
    ASSERT_EQ(screens.size(), 2) << "the platform was given no desktop of two screens";
    for (int from = 0; from < 2; ++from) {
        QScreen* first = screens[from];
        QScreen* other = screens[1 - from];
        SCOPED_TRACE("from " + first->name().toStdString() + " to " + other->name().toStdString());
        const QRect g = first->geometry();
        frame.reset();
        kittest::settle();
        shelltest::writeFile(kit::configFolder() + "/Pelmor.ini", "[desktop]\r\n1 0 1 0 0 " + std::to_string(g.left() + 150) +
                                                                      " " + std::to_string(g.top() + 100) + " 700 500 0\r\n");
        startFrame();
        frame->show(kit::showcmd::maximised);
        kittest::settle();
        ASSERT_TRUE(frame->isMaximised());
        QWindow* window = kit::qt::widgetOf(frame.get())->windowHandle();
        ASSERT_NE(window, nullptr);
        window->setScreen(other);
        window->setWindowStates(Qt::WindowMaximized);
        kittest::settle();
        const kit::Rect there = rectOf(other->availableGeometry());
        ASSERT_TRUE(frame->isMaximised());
        ASSERT_EQ(kit::screenOf(frame->windowRect()), rectOf(other->geometry()));

        // Exit writes the settings; the next start reads them.
        frame.reset();
        kittest::settle();
        startFrame();
        EXPECT_TRUE(frame->isMaximised());
        const kit::Rect r = frame->windowRect();
        EXPECT_EQ(r.width(), there.width());
        EXPECT_EQ(r.height(), there.height());
        EXPECT_NEAR(r.left, there.left, 2) << r.left << "," << r.top;
        EXPECT_NEAR(r.top, there.top, 2) << r.left << "," << r.top;

        // The place it is restored to (the headless platform restores a
        // window it made maximised to a place of its own: a window manager
        // takes the frame's).
        // (Within the 2-pixel frame the platform may add at negative
        // coordinates, as above.)
        const QRect o = other->geometry();
        const qDesktopOptions& d = *theDesktopOptions;
        EXPECT_EQ(d.frameRight - d.frameLeft, 700);
        EXPECT_EQ(d.frameBottom - d.frameTop, 500);
        EXPECT_NEAR(d.frameLeft, o.left() + 150, 2) << d.frameLeft << "," << d.frameTop;
        EXPECT_NEAR(d.frameTop, o.top() + 100, 2) << d.frameLeft << "," << d.frameTop;
    }
}

// The normal rectangle the settings keep while the frame is maximised: moved
// to the screen the frame is maximised on when it lay on the other (the same
// place there, inside the work area), else kept as it was.
TEST_F(TwoScreens, TheRememberedRectangleGoesToTheScreenOfTheMaximisedFrame) {
    const QList<QScreen*> screens = QGuiApplication::screens();
    ASSERT_EQ(screens.size(), 2) << "the platform was given no desktop of two screens";
    const QRect a = screens[0]->geometry(), b = screens[1]->geometry();
    const QRect area = screens[1]->availableGeometry();
    const kit::Rect maximisedOnB = rectOf(area);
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
        {"as wide and high as the first, near its far corner",
         {a.left() + 60, a.top() + 40, a.left() + 60 + a.width(), a.top() + 40 + a.height()}, maximisedOnB,
         rectOf(area)},
        {"never set", {0, 0, 0, 0}, maximisedOnB, {b.left(), b.top(), b.left() + 640, b.top() + 480}},
        {"off every screen", {100000, 100000, 100700, 100500}, maximisedOnB,
         {b.left(), b.top(), b.left() + 640, b.top() + 480}},
        {"from one end of the 32-bit range to the other", {INT_MIN, INT_MIN, INT_MAX, INT_MAX}, maximisedOnB,
         rectOf(area)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.situation);
        qDesktopOptions o;
        o.setFrame(false, c.normal);
        o.setFrame(true, c.maximised);
        EXPECT_EQ(o.frameMaximised, 1);
        EXPECT_EQ((kit::Rect{o.frameLeft, o.frameTop, o.frameRight, o.frameBottom}), c.expected);
    }
}

}  // namespace
