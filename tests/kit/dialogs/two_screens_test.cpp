// Dialogs and boxes on a desktop of two screens: each stays on the screen
// of what it belongs to. These tests run only in the ctest entries that give
// the headless platform two screens (tests/data/screens/: side by side, and
// one left of and above the other, at negative coordinates).
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>

#include <iterator>
#include <string>
#include <vector>

#include "kit/dialogs/formdialog.h"
#include "kit/draw/screen.h"
#include "kit/loop_driver.h"
#include "kit/window_fixture.h"

namespace {

using kittest::settle;

kit::Rect rectOf(const QRect& r) { return kit::Rect{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()}; }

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

// The three placings of a form dialog.
struct Placing {
    const char* placing;
    void (*place)(kit::FormDialog&);
};
const Placing placings[] = {
    {"over the owner", [](kit::FormDialog& d) { d.centerOverOwner(); }},
    {"on the owner's screen", [](kit::FormDialog& d) { d.centerOnScreen(); }},
    {"at the frame's bottom", [](kit::FormDialog& d) { d.placeAtFrameBottom(); }},
};

// Where the dialog stands after each placing, and the box, for the frame on
// each screen inside it, past its right edge and maximised: worked out by
// hand from the screens' work areas (tests/data/screens/) and the frame's
// place, for a dialog of 454 x 94 pixels with its frame (450 x 90 the first
// time, when its frame is not known yet) and a box of 190 x 86. A dialog is
// centred on the frame, on the screen, or on a band of its height 4 pixels
// above the frame's bottom; a box on the frame; then each is moved inside
// the screen by the least it takes.
struct Places {
    const char* placed[3];
    const char* box;
};
// Side by side: 0,0 1920,1080 and 1920,0 3840,1080. The frame stands at
// 200,150 900,650 inside the first, 1460,100 2260,600 past its edge;
// 2120,150 2820,650 and 3380,100 4180,600 on the second.
const Places sideBySide[2][3] = {
    {{{"325,355 775,445", "733,493 1187,587", "323,552 777,646"}, "455,357 645,443"},
     {{"1466,303 1920,397", "733,493 1187,587", "1466,502 1920,596"}, "1730,307 1920,393"},
     {{"733,493 1187,587", "733,493 1187,587", "733,982 1187,1076"}, "865,497 1055,583"}},
    {{{"2243,353 2697,447", "2653,493 3107,587", "2243,552 2697,646"}, "2375,357 2565,443"},
     {{"3386,303 3840,397", "2653,493 3107,587", "3386,502 3840,596"}, "3650,307 3840,393"},
     {{"2653,493 3107,587", "2653,493 3107,587", "2653,982 3107,1076"}, "2785,497 2975,583"}},
};
// The second left of and above the first: -1280,-300 0,724. The frame
// stands at -1078,-148 -378,352 inside it and -458,-198 342,302 past its
// edge (the platform puts a frame asked for at negative coordinates 2
// pixels right and down).
const Places leftAbove[2][3] = {
    {{{"325,355 775,445", "733,493 1187,587", "323,552 777,646"}, "455,357 645,443"},
     {{"1466,303 1920,397", "733,493 1187,587", "1466,502 1920,596"}, "1730,307 1920,393"},
     {{"733,493 1187,587", "733,493 1187,587", "733,982 1187,1076"}, "865,497 1055,583"}},
    {{{"-955,55 -501,149", "-867,165 -413,259", "-955,254 -501,348"}, "-823,59 -633,145"},
     {{"-454,5 0,99", "-867,165 -413,259", "-454,204 0,298"}, "-190,9 0,95"},
     {{"-867,165 -413,259", "-867,165 -413,259", "-867,626 -413,720"}, "-735,169 -545,255"}},
};

// On either screen, beside a frame inside it, one reaching past its edge
// and a maximised one: a dialog, however placed, and a box stand where they
// are centred, inside the screen that holds the frame's centre.
TEST_F(TwoScreens, DialogsAndBoxesStayOnTheScreenOfTheirOwner) {
    const bool sideBySideDesktop = text(areas[1]) == "1920,0 3840,1080";
    ASSERT_TRUE(sideBySideDesktop || text(areas[1]) == "-1280,-300 0,724") << text(areas[1]);
    const auto& expected = sideBySideDesktop ? sideBySide : leftAbove;
    const struct {
        const char* frame;
        Stand stand;
    } stands[] = {{"inside", Stand::inside}, {"past the edge", Stand::pastTheEdge}, {"maximised", Stand::maximised}};
    for (std::size_t screen = 0; screen < areas.size(); ++screen) {
        const kit::Rect s = areas[screen];
        for (std::size_t k = 0; k < std::size(stands); ++k) {
            SCOPED_TRACE("screen " + std::to_string(screen) + " (" + text(s) + "), the frame " + stands[k].frame);
            standFrame(s, stands[k].stand);
            const Places& places = expected[screen][k];
            for (std::size_t i = 0; i < std::size(placings); ++i) {
                SCOPED_TRACE(placings[i].placing);
                kit::FormDialog d(frame.get(), 300, 60);
                d.addPushButton(1, {6, 40, 48, 14}, "OK", true);
                placings[i].place(d);
                EXPECT_EQ(text(d.outerRect()), places.placed[i]);
                // Shown, with its frame as it stands.
                d.showModeless();
                settle();
                const kit::Rect shown = d.outerRect();
                EXPECT_TRUE(shown.left >= s.left && shown.top >= s.top && shown.right <= s.right &&
                            shown.bottom <= s.bottom)
                    << text(shown);
            }
            EXPECT_EQ(text(rectOf(kittest::shownBox("Done.", "Pelmor"))), places.box) << "the box";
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

// The work areas of the desktop: every screen's, the primary one first.
TEST_F(TwoScreens, TheWorkAreasAreEveryScreensThePrimaryFirst) {
    ASSERT_EQ(QGuiApplication::primaryScreen(), QGuiApplication::screens()[0]);
    EXPECT_EQ(kit::workAreas(), areas);
}

}  // namespace
