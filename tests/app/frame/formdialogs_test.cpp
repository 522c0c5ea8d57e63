// Every form dialog of the program as a user meets it: laid out inside
// itself and its group boxes without overlaps, its labels showing all their
// text, its combo boxes one field high with lists that open, Tab entering
// each group of option buttons at its checked button, the four arrow keys
// moving the check round each group, and every "&" an access key of its
// own that takes the focus to its control.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/bars/splash.h"
#include "app/choosers/fontdlg.h"
#include "app/print/printdialogs.h"
#include "app/print/printmanager.h"
#include "objects/picture/picture.h"
#include "objects/picture/picture_dialog.h"
#include "tests/app/formcheck.h"
#include "tests/app/shell_fixture.h"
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

}  // namespace
