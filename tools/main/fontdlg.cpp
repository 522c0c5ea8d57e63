// fontdlg: the font dialog for a screenshot under a real X server
// (scripts/screenshot.sh): a face, a size and bold chosen, a custom colour
// in the sample, and the colour list opened (left closed with --closed).
// Once that shows it creates the file that the environment variable
// SCREENSHOT_READY names, if set. Runs a minute, or until it is ended.
//
//   fontdlg [--closed]
#include <cstring>

#include "app/choosers/colorcombo.h"
#include "app/choosers/fontdlg.h"
#include "app/services/appglobals.h"
#include "kit/fonts/facelist.h"
#include "kit/system/application.h"
#include "kit/system/timer.h"
#include "kit/window/mdi.h"
#include "tools/screenshot_ready.h"

int main(int argc, char** argv) {
    kit::Application app(argc, argv);
    kit::FrameWindow frame("Pelmor");
    frame.move(20, 30, 900, 700);
    frame.show(kit::showcmd::normal);
    app.setMainFrame(&frame);
    buildFontNameList();
    buildFontSizeList();

    qFontChoice choice;
    choice.face = theFontNameList->selectString("Liberation Serif");
    if (choice.face < 0) choice.face = 0;
    choice.size = 20;
    choice.flags = fontflag::bold;
    choice.colorIndex = 17;
    choice.customColor = 0x2060A0;
    qFontDlg dialog(&frame, choice);

    const bool closed = argc > 1 && std::strcmp(argv[1], "--closed") == 0;
    if (!closed) kit::startTimer(800, [&] { dialog.colorBox().showList(true); }, false);
    kit::startTimer(
        2000,
        [&] {
            announceScreenshotReady("fontdlg");
        },
        false);
    kit::startTimer(
        60000,
        [&] {
            dialog.colorBox().showList(false);
            dialog.cancel();
        },
        false);
    dialog.run(choice);
    return 0;
}
