// The frame on a desktop of two screens comes back on the screen it was
// left on. These tests run only in the ctest entries that give the headless
// platform two screens (tests/data/screens/: side by side, and one left of
// and above the other, at negative coordinates).
#include <QGuiApplication>
#include <QScreen>

#include <string>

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

}  // namespace
