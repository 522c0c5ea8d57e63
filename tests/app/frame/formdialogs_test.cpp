// Every form dialog of the program as a user meets it: laid out inside
// itself and its group boxes without overlaps, its labels showing all their
// text, its combo boxes one field high with lists that open, Tab entering
// each group of option buttons at its checked button, the four arrow keys
// moving the check round each group, and every "&" an access key of its
// own that takes the focus to its control.
#include <QApplication>
#include <QFileDialog>
#include <QGuiApplication>
#include <QScreen>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/bars/splash.h"
#include "app/choosers/fontdlg.h"
#include "app/print/printdialogs.h"
#include "app/print/printmanager.h"
#include "objects/picture/picture.h"
#include "kit/draw/screen.h"
#include "objects/picture/picture_dialog.h"
#include "tests/app/frame/desktop_fixture.h"
#include "tests/app/formcheck.h"
#include "tests/app/shell_fixture.h"
#include "tests/kit/loop_driver.h"
#include "text/input/searchdialogs.h"

namespace {

using FormDialogs = shelltest::ShellTest;

struct DialogCase {
    const char* name;
    // Brings the dialog up over the frame: modal ones under the scripts
    // that inspect them, the others made and handed to `look` at once.
    std::function<void(kit::Window* frame, const std::function<void(kit::FormDialog&)>& look)> open;
};

const DialogCase dialogCases[] = {
    {"Print Document", [](kit::Window* f, auto&) { thePrintManager->printDocument(f); }},
    {"Print Editor's Content", [](kit::Window* f, auto&) { thePrintManager->printEditor(f); }},
    {"Print Setup", [](kit::Window* f, auto&) { thePrintManager->setupPrinter(f); }},
    {"Printing",
     [](kit::Window* f, auto& look) {
         qPrintStatusDlg d(f, "Document: demo.rep", 0);
         look(d);
     }},
    {"Find", [](kit::Window* f, auto&) { qFindDlg d(f, "x"); }},
    {"Replace", [](kit::Window* f, auto&) { qRepDlg d(f, "x", "y"); }},
    {"Replace this?",
     [](kit::Window* f, auto& look) {
         qRepMsgDlg d(f);
         look(d);
     }},
    {"Go to Line", [](kit::Window* f, auto&) { qGotoLineDlg d(f, "1"); }},
    {"Go to Page", [](kit::Window* f, auto&) { qGotoPageDlg d(f, "1"); }},
    {"Input", [](kit::Window* f, auto&) { kit::InputDialog(f, "Value of x:", "1").run(); }},
    {"Input, a long prompt",
     [](kit::Window* f, auto&) {
         kit::InputDialog(f,
                          "Please enter the initial temperature of the sample in degrees Celsius, as read on the "
                          "thermometer at the start of the measurement, before the heating step begins",
                          "20")
             .run();
     }},
    {"Font",
     [](kit::Window* f, auto&) {
         qFontDlg d(f, qFontChoice{1, 12, 0, 0, 0, 0});
         qFontChoice choice;
         d.run(choice);
     }},
    {"Picture",
     [](kit::Window* f, auto&) {
         qPicture picture;
         qPictureEditDlg d(f, &picture, false);
     }},
    {"About", [](kit::Window* f, auto&) { qAboutDlg d(f); }},
};

TEST_F(FormDialogs, EachIsLaidOutInsideItselfAndEveryAmpersandIsAnAccessKey) {
    startFrame();
    ASSERT_NE(thePrintManager, nullptr);
    for (const DialogCase& c : dialogCases) {
        SCOPED_TRACE(c.name);
        int looked = 0;
        auto look = [&looked](kit::FormDialog& d) {
            ++looked;
            for (const std::string& fault : apptest::formDialogFaults(d)) ADD_FAILURE() << fault;
        };
        kit::ScriptedDialogs dialogs;
        dialogs.inspectEach(look);
        dialogs.push(kit::DialogStep{{}, {}, 2});
        c.open(frame.get(), look);
        EXPECT_EQ(looked, 1);
    }
}

// The dialogs beside the frame on a narrow monitor, a portrait 480 x 800
// beside monitors of 1280 x 1024 and 800 x 600, at the desktop's right end
// or at its left end at negative coordinates. These tests run only in the
// ctest entries that give the headless platform those desktops
// (tests/data/screens/three_monitors and narrow_left).
class NarrowMonitor : public shelltest::ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        for (const QScreen* screen : QGuiApplication::screens())
            areas.push_back(shelltest::rectOf(screen->availableGeometry()));
        ASSERT_EQ(areas.size(), 3u) << "the platform was given no desktop of three monitors";
        for (const kit::Rect& a : areas)
            if (a.width() == 480 && a.height() == 800) narrow = a;
        ASSERT_FALSE(narrow.isEmpty()) << "no narrow monitor";
        startFrame();
        // Restored on the narrow monitor, as a user leaves it there.
        frame->show(kit::showcmd::restore);
        frame->placeContent(kit::Rect{narrow.left + 12, narrow.top + 120, narrow.right - 12, narrow.top + 700});
        kittest::settle();
    }
    // Checks that the monitors show all of the dialog, and the narrow one
    // all of it when it fits there.
    void expectShownWhole(const kit::Rect& r) const {
        EXPECT_EQ(kit::coveredArea(r, areas), static_cast<std::int64_t>(r.width()) * r.height())
            << shelltest::text(r);
        if (r.width() <= narrow.width() && r.height() <= narrow.height()) {
            EXPECT_TRUE(shelltest::inside(r, narrow)) << shelltest::text(r) << " on " << shelltest::text(narrow);
        }
    }

    std::vector<kit::Rect> areas;
    kit::Rect narrow;
};

// Beside the frame on the narrow monitor, Open's file dialog is made no
// larger than the monitor's work area, and it and every form dialog of the
// program (the largest, Font, is some 380 x 270 pixels here) show on the
// narrow monitor whole, title bar and buttons.
TEST_F(NarrowMonitor, TheOpenDialogAndEveryFormDialogShowWholeOnTheNarrowMonitor) {
    {
        kittest::RealModals real;
        kit::Rect shown;
        kittest::Ticker user([&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible() || dialog->frameGeometry() == dialog->geometry()) return;
            shown = shelltest::rectOf(dialog->frameGeometry());
            dialog->reject();
        });
        send(cmd::open);
        ASSERT_FALSE(shown.isEmpty()) << "no Open dialog showed";
        expectShownWhole(shown);
        EXPECT_TRUE(shelltest::inside(shown, narrow)) << shelltest::text(shown);
    }
    for (const DialogCase& c : dialogCases) {
        SCOPED_TRACE(c.name);
        int looked = 0;
        auto look = [&](kit::FormDialog& d) {
            ++looked;
            d.showModeless();
            kittest::settle();
            expectShownWhole(d.outerRect());
            d.hide();
        };
        kit::ScriptedDialogs dialogs;
        dialogs.inspectEach(look);
        dialogs.push(kit::DialogStep{{}, {}, 2});
        c.open(frame.get(), look);
        EXPECT_EQ(looked, 1);
    }
}

}  // namespace
