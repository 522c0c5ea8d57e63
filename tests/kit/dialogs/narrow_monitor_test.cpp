// Dialogs beside a frame on a narrow monitor: a portrait 480 x 800 beside
// monitors of 1280 x 1024 and 800 x 600, at the desktop's right end, or at
// its left end at negative coordinates. These tests run only in the ctest
// entries that give the headless platform those desktops
// (tests/data/screens/three_monitors and narrow_left). The headless
// platform frames a window with 2 pixels on every side.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QGuiApplication>
#include <QScreen>

#include <iterator>
#include <string>
#include <vector>

#include "kit/dialogs/filedialog.h"
#include "kit/dialogs/formdialog.h"
#include "kit/draw/screen.h"
#include "kit/loop_driver.h"
#include "kit/window_fixture.h"

namespace {

using kittest::settle;

kit::Rect rectOf(const QRect& r) { return kit::Rect{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()}; }

std::string text(const kit::Rect& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + " " + std::to_string(r.width()) + "x" +
           std::to_string(r.height());
}

bool inside(const kit::Rect& r, const kit::Rect& area) {
    return r.left >= area.left && r.top >= area.top && r.right <= area.right && r.bottom <= area.bottom;
}

class NarrowMonitor : public kittest::FrameTest {
protected:
    void SetUp() override {
        FrameTest::SetUp();
        for (const QScreen* screen : QGuiApplication::screens()) areas.push_back(rectOf(screen->availableGeometry()));
        ASSERT_EQ(areas.size(), 3u) << "the platform was given no desktop of three monitors";
        for (const kit::Rect& a : areas)
            if (a.width() == 480 && a.height() == 800) narrow = a;
        ASSERT_FALSE(narrow.isEmpty()) << "no narrow monitor";
        atRightEnd = narrow.left > 0;
        // The frame on the narrow monitor, 460 x 600 with its frame.
        frame->move(narrow.left + 10, narrow.top + 100, 460, 600);
        settle();
        // The dialogs' frame is known from the first dialog on, as in a run
        // after its first dialog (the platform puts one shown at negative
        // coordinates before its frame is known 2 pixels right).
        kit::FormDialog first(frame.get(), 100, 50);
        first.centerOverOwner();
        first.showModeless();
        settle();
    }

    // Whether the monitors show all of `r`.
    bool onTheMonitors(const kit::Rect& r) const {
        return kit::coveredArea(r, areas) == static_cast<std::int64_t>(r.width()) * r.height();
    }

    std::vector<kit::Rect> areas;
    kit::Rect narrow;
    bool atRightEnd = true;
};

// A dialog wider than the narrow monitor, however it is placed beside the
// frame there, goes where the monitors show it whole, reaching onto the
// monitor beside, nearest to where it would be centred: worked out by hand
// for a dialog of 604 x 304 pixels with its frame. At the right end the
// frame stands at 2090,100 460x600: centred on it or on the narrow
// monitor, the dialog would stand at 2018,248 and moves 62 pixels left, to
// reach the desktop's right edge; at the frame's bottom (4 pixels above
// it) it would stand at 2018,392 and moves up to 296 as well, where the
// 600-high monitor beside shows its left part. At the left end (the frame
// at -470,-100, which the platform puts 2 pixels right and down) the
// dialog keeps its left edge on the narrow monitor's and reaches onto the
// first.
TEST_F(NarrowMonitor, ADialogWiderThanTheMonitorReachesOntoTheOneBeside) {
    const struct {
        const char* placing;
        void (*place)(kit::FormDialog&);
        const char* atRight;
        const char* atLeft;
    } placings[] = {
        {"over the owner", [](kit::FormDialog& d) { d.centerOverOwner(); }, "1956,248 604x304", "-480,50 604x304"},
        {"on the owner's screen", [](kit::FormDialog& d) { d.centerOnScreen(); }, "1956,248 604x304",
         "-480,48 604x304"},
        {"at the frame's bottom", [](kit::FormDialog& d) { d.placeAtFrameBottom(); }, "1956,296 604x304",
         "-480,194 604x304"},
    };
    for (const auto& p : placings) {
        SCOPED_TRACE(p.placing);
        kit::FormDialog d(frame.get(), 400, 200);
        d.addPushButton(1, {6, 180, 48, 14}, "OK", true);
        p.place(d);
        d.showModeless();
        settle();
        const kit::Rect shown = d.outerRect();
        EXPECT_EQ(text(shown), atRightEnd ? p.atRight : p.atLeft);
        EXPECT_TRUE(onTheMonitors(shown)) << text(shown);
    }
}

// The file dialogs beside the frame on the narrow monitor: made no larger
// than its work area (no wider than its controls need, which is less), and
// shown on it whole, title bar and buttons.
TEST_F(NarrowMonitor, TheFileDialogsFitTheNarrowMonitor) {
    kittest::RealModals real;
    for (const bool save : {false, true}) {
        SCOPED_TRACE(save ? "Save As" : "Open");
        kit::Rect shown;
        QSize least;
        kittest::Ticker user([&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible() || dialog->frameGeometry() == dialog->geometry()) return;
            shown = rectOf(dialog->frameGeometry());
            least = dialog->minimumSizeHint();
            dialog->reject();
        });
        const kit::FileDialogRequest request{save ? "Save As" : "Open", frame.get(), "*.cvx",
                                             {{"Executable (*.cvx)", "*.cvx"}}, 0, ".cvx"};
        save ? kit::saveFileDialog(request) : kit::openFileDialog(request);
        ASSERT_FALSE(shown.isEmpty());
        ASSERT_LE(least.width() + 4, narrow.width()) << "the dialog's controls need more than the monitor";
        EXPECT_TRUE(inside(shown, narrow)) << text(shown) << " on " << text(narrow);
    }
}

}  // namespace
