// Dialogs and boxes on a desktop of two screens: each stays on the screen
// of what it belongs to. These tests run only in the ctest entries that give
// the headless platform two screens (tests/data/screens/: side by side, and
// one left of and above the other, at negative coordinates).
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>

#include <string>
#include <vector>

#include "kit/dialogs/formdialog.h"
#include "kit/draw/screen.h"
#include "kit/loop_driver.h"
#include "kit/window_fixture.h"

namespace {

using kittest::settle;

kit::Rect rectOf(const QRect& r) { return kit::Rect{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()}; }

// A rectangle of `size` centred on `around`, then kept inside `area`.
kit::Rect centred(const kit::Rect& around, const kit::Rect& size, const kit::Rect& area) {
    const int left = around.left + (around.width() - size.width()) / 2;
    const int top = around.top + (around.height() - size.height()) / 2;
    return kit::keptInside(kit::Rect{left, top, left + size.width(), top + size.height()}, area);
}

std::string text(const kit::Rect& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + " " + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}

class TwoScreens : public kittest::FrameTest {
protected:
    void SetUp() override {
        FrameTest::SetUp();
        for (const QScreen* screen : QGuiApplication::screens()) areas.push_back(rectOf(screen->availableGeometry()));
        ASSERT_EQ(areas.size(), 2u) << "the platform was given no desktop of two screens";
    }

    // Where the frame stands on the screen of work area `s`.
    enum class Stand { inside, pastTheEdge, maximised };
    void standFrame(const kit::Rect& s, Stand stand) {
        frame->show(kit::showcmd::normal);
        settle();
        if (stand == Stand::pastTheEdge) {
            // Its centre 60 pixels inside the screen's right edge: the
            // rest on the next screen, or off the desktop.
            frame->move(s.right - 460, s.top + 100, 800, 500);
        } else {
            frame->move(s.left + 200, s.top + 150, 700, 500);
        }
        if (stand == Stand::maximised) frame->show(kit::showcmd::maximised);
        settle();
    }

    std::vector<kit::Rect> areas;
};

// The three placings of a form dialog, and the rectangle each is centred on
// (`frame` the owner's with its frame, `screen` the owner's screen's).
struct Placing {
    const char* placing;
    void (*place)(kit::FormDialog&);
    kit::Rect (*around)(const kit::Rect& frame, const kit::Rect& screen, int height);
};
const Placing placings[] = {
    {"over the owner", [](kit::FormDialog& d) { d.centerOverOwner(); },
     [](const kit::Rect& f, const kit::Rect&, int) { return f; }},
    {"on the owner's screen", [](kit::FormDialog& d) { d.centerOnScreen(); },
     [](const kit::Rect&, const kit::Rect& s, int) { return s; }},
    {"at the frame's bottom", [](kit::FormDialog& d) { d.placeAtFrameBottom(); },
     [](const kit::Rect& f, const kit::Rect&, int h) {
         return kit::Rect{f.left, f.bottom - 4 - h, f.right, f.bottom - 4};
     }},
};

// On either screen, beside a frame inside it, one reaching past its edge
// and a maximised one: a dialog, however placed, and a box stand where they
// are centred, inside the screen that holds the frame's centre.
TEST_F(TwoScreens, DialogsAndBoxesStayOnTheScreenOfTheirOwner) {
    const struct {
        const char* frame;
        Stand stand;
    } stands[] = {{"inside", Stand::inside}, {"past the edge", Stand::pastTheEdge}, {"maximised", Stand::maximised}};
    for (std::size_t screen = 0; screen < areas.size(); ++screen) {
        const kit::Rect s = areas[screen];
        for (const auto& stand : stands) {
            SCOPED_TRACE("screen " + std::to_string(screen) + " (" + text(s) + "), the frame " + stand.frame);
            standFrame(s, stand.stand);
            // A maximised frame counts as its screen's work area, as it
            // stands once the window manager has maximised it.
            const kit::Rect f = stand.stand == Stand::maximised ? s : frame->windowRect();
            for (const Placing& p : placings) {
                SCOPED_TRACE(p.placing);
                kit::FormDialog d(frame.get(), 300, 60);
                d.addPushButton(1, {6, 40, 48, 14}, "OK", true);
                p.place(d);
                const kit::Rect size = d.outerRect();
                EXPECT_EQ(text(d.outerRect()), text(centred(p.around(f, s, size.height()), size, s)));
                // Shown, with its frame as it stands.
                d.showModeless();
                settle();
                const kit::Rect shown = d.outerRect();
                EXPECT_TRUE(shown.left >= s.left && shown.top >= s.top && shown.right <= s.right &&
                            shown.bottom <= s.bottom)
                    << text(shown);
            }
            const kit::Rect box = rectOf(kittest::shownBox("Done.", "Pelmor"));
            EXPECT_EQ(text(box), text(centred(f, box, s))) << "the box";
        }
    }
}

// A dialog larger than its screen stands at that screen's top-left corner,
// where its title bar and close box are within reach.
TEST_F(TwoScreens, ADialogLargerThanItsScreenStartsAtThatScreensCorner) {
    for (const kit::Rect& s : areas) {
        SCOPED_TRACE(text(s));
        standFrame(s, Stand::inside);
        for (const Placing& p : placings) {
            SCOPED_TRACE(p.placing);
            kit::FormDialog big(frame.get(), 4000, 3000);
            p.place(big);
            const kit::Rect r = big.outerRect();
            ASSERT_GT(r.width(), s.width());
            ASSERT_GT(r.height(), s.height());
            EXPECT_EQ(r.left, s.left);
            EXPECT_EQ(r.top, s.top);
        }
    }
}

}  // namespace
