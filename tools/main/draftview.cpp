// draftview: runs a program into a Draft in a window, as the program window
// runs it, and stays open with the output.
//
//   draftview PROGRAM.cvx
//
// The Draft starts empty. The program's slices run in the idle passes; an
// error shows its message box ("Error at line 3: Output error", ...). Once
// the run is over and painted, the file that the environment variable
// SCREENSHOT_READY names is created (scripts/screenshot.sh waits for it).
// The window stays open until it is closed.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "document/editor/doceditor.h"
#include "kit/application.h"
#include "kit/filenames.h"
#include "kit/mdi.h"
#include "kit/timer.h"
#include "tools/draftrun.h"

int main(int argc, char** argv) {
    kit::Application app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: draftview PROGRAM.cvx\n");
        return 2;
    }
    const std::string path = kit::nameFromFileSystem(argv[1]);
    kit::FrameWindow frame("Draft - " + path);
    frame.move(20, 20, 800, 600);
    frame.show(kit::showcmd::normal);
    app.setMainFrame(&frame);
    kit::ChildWindow child(frame);
    child.setTitle("Draft");
    child.show(kit::showcmd::maximised);

    auto draft = std::make_unique<qDocEditor>(child);
    if (draft->getCreateStatus() != 0) {
        std::fprintf(stderr, "draftview: the Draft cannot be made\n");
        return 1;
    }
    draft->makeDraft();
    draft->initEmptyDocument();
    draft->placeToFill();
    draft->show();
    draft->setFocus();

    tools::DraftRun run(*draft);
    if (!run.open(path)) {
        std::fprintf(stderr, "draftview: %s\n", run.failure().c_str());
        return 1;
    }
    run.start();

    // Once the run is over and its output painted, the screenshot may be
    // taken.
    const char* ready = std::getenv("SCREENSHOT_READY");
    bool announced = false;
    kit::startTimer(
        250,
        [&] {
            if (announced || run.running() || draft->isBusy()) return;
            draft->update();
            announced = true;
            std::printf("%s (%d slices)\n", run.finalStatus().c_str(), run.slices());
            std::fflush(stdout);
            if (ready) {
                if (std::FILE* f = std::fopen(ready, "w")) std::fclose(f);
            }
        },
        true);
    const int status = app.run();
    return status;
}
