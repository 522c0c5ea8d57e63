// docwin: a Draft in a document window, for a screenshot under a real X
// server (scripts/screenshot.sh): a frame with one MDI child holding the
// document pane with its ruler and the margins view, a page of a program's
// output with a header, and a line selected with Shift+End. Once that is painted it creates the file that the
// environment variable SCREENSHOT_READY names, if set. Runs a minute, or
// until it is ended.
//
//   docwin
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "document/window/document.h"
#include "kit/system/application.h"
#include "kit/system/timer.h"
#include "kit/window/input.h"
#include "kit/window/mdi.h"
#include "objects/registry.h"
#include "tools/screenshot_ready.h"

namespace {

// What a small program printed: a table of a function and a closing line.
std::vector<std::string> output() {
    std::vector<std::string> lines = {"Damped oscillation, sampled every 0.25 s", ""};
    for (int i = 0; i <= 24; ++i) {
        const double t = i * 0.25;
        char line[96];
        std::snprintf(line, sizeof line, "t = %5.2f s    x = %+.6f m", t, std::exp(-0.3 * t) * std::cos(2.0 * t));
        lines.emplace_back(line);
    }
    lines.emplace_back("");
    lines.emplace_back("The amplitude halves every 2.31 seconds.");
    return lines;
}

}  // namespace

int main(int argc, char** argv) {
    kit::Application app(argc, argv);
    registerObjectClasses();
    kit::FrameWindow frame("Pelmor");
    frame.move(20, 30, 900, 700);
    frame.show(kit::showcmd::normal);
    app.setMainFrame(&frame);
    kit::ChildWindow child(frame);
    child.setTitle("Draft");
    child.show(kit::showcmd::maximised);

    qDocument draft(child, nullptr);
    if (draft.getCreateStatus() != 0 || !draft.initEmptyDocument()) {
        std::fprintf(stderr, "docwin: the document cannot be made\n");
        return 1;
    }
    const std::vector<std::string> lines = output();
    const int first = draft.mainTextStart();
    draft.lineRecord(first)->insertChars(0, lines[0].data(), static_cast<std::int32_t>(lines[0].size()), false);
    for (std::size_t i = 1; i < lines.size(); ++i)
        draft.insertParagraphAfter(first + static_cast<int>(i) - 1, lines[i].data(), static_cast<int>(lines[i].size()));
    const std::string header = "Draft of oscillation.cvx";
    draft.lineRecord(draft.sectionStart(qSection::headerNormal))
        ->insertChars(0, header.data(), static_cast<std::int32_t>(header.size()), false);
    draft.setCaretParagraph(first);
    draft.setRulerShown(true);
    draft.placeToFill();
    draft.show();
    draft.setFocus();
    draft.applyMarginsView(true);
    draft.relayoutAll(true);

    // What a user would do once the layout is done: two lines down, then
    // Shift+End selects the rest of the line.
    kit::startTimer(
        800,
        [&] {
            draft.keyDown(kit::vk::down, 0);
            draft.keyDown(kit::vk::down, 0);
            draft.keyDown(kit::vk::right, 0);
            draft.keyDown(kit::vk::end, 2);
        },
        false);
    kit::startTimer(
        2000,
        [&] {
            announceScreenshotReady("docwin");
        },
        false);
    kit::startTimer(60000, [&] { app.quit(0); }, false);
    app.run();
    return 0;
}
