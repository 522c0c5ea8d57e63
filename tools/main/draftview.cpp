// draftview: runs a program into a Draft in a window, as the program window
// runs it, and stays open with the output.
//
//   draftview PROGRAM.cvx
//
// The Draft starts as the program file holds it. The program's slices run in the idle passes; an
// error shows its message box ("Error at line 3: Output error", ...). Once
// the run is over and painted, the file that the environment variable
// SCREENSHOT_READY names is created (scripts/screenshot.sh waits for it).
// The window stays open until it is closed.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "core/streams/stream.h"
#include "document/editor/doceditor.h"
#include "kit/system/application.h"
#include "kit/system/filenames.h"
#include "kit/system/timer.h"
#include "kit/window/mdi.h"
#include "objects/registry.h"
#include "tools/draftrun.h"

int main(int argc, char** argv) {
    kit::Application app(argc, argv);
    registerObjectClasses();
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

    // The program first, for where its Draft lies; then the Draft read from
    // there (an empty one when it cannot be read).
    std::unique_ptr<qDocEditor> draft;
    std::unique_ptr<tools::DraftRun> run;
    {
        qDocEditor probe(child);
        tools::DraftRun opening(probe);
        if (!opening.open(path)) {
            std::fprintf(stderr, "draftview: %s\n", opening.failure().c_str());
            return 1;
        }
        draft = std::make_unique<qDocEditor>(child);
        if (draft->getCreateStatus() != 0) {
            std::fprintf(stderr, "draftview: the Draft cannot be made\n");
            return 1;
        }
        qFileStream in(path.c_str(), 'r');
        in.seek(opening.draftOffset());
        // The Draft's face goes over the stored style table, so after it.
        if (draft->readBody(in)) {
            draft->makeDraft();
        } else {
            std::fprintf(stderr, "draftview: the program's Draft cannot be read; an empty one is shown\n");
            draft = std::make_unique<qDocEditor>(child);
            draft->makeDraft();
            draft->initEmptyDocument();
        }
    }
    draft->placeToFill();
    draft->show();
    draft->setFocus();
    run = std::make_unique<tools::DraftRun>(*draft);
    if (!run->open(path)) {
        std::fprintf(stderr, "draftview: %s\n", run->failure().c_str());
        return 1;
    }
    run->start();

    // Once the run is over and its output painted, the screenshot may be
    // taken.
    const char* ready = std::getenv("SCREENSHOT_READY");
    bool announced = false;
    kit::startTimer(
        250,
        [&] {
            if (announced || run->running() || draft->isBusy()) return;
            draft->update();
            announced = true;
            std::printf("%s (%d slices)\n", run->finalStatus().c_str(), run->slices());
            std::fflush(stdout);
            if (ready) {
                if (std::FILE* f = std::fopen(ready, "w")) std::fclose(f);
            }
        },
        true);
    const int status = app.run();
    return status;
}
