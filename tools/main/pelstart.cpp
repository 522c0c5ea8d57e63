// pelstart: the start-up of Pelmor, for the start-up figure.
//
//   pelstart PROGRAM
//
// Builds the frame as pelmor's main does (with a private settings folder),
// opening PROGRAM, and quits at the first idle pass that finds the frame
// painted and every document idle: the window is up, the program's
// documents laid out. scripts/startup.sh times the whole process.
#include <cstdio>

#include "app/base/views.h"
#include "app/frame/mainframe.h"
#include "app/program/program.h"
#include "kit/system/application.h"
#include "kit/testing.h"

int main(int argc, char** argv) {
    kit::PrivateConfigFolder config;
    kit::Application app(argc, argv);
    const CommandLine line = commandLineOf(argc, argv);
    qMain frame(line.text, line.unnamable);
    const kit::FirstPaintWatch painted(frame);
    if (frame.initStatus() != 0 || frame.programCount() == 0) {
        std::fprintf(stderr, "pelstart: nothing opened\n");
        return 1;
    }
    app.addIdleTask([&] {
        if (!painted.painted()) return 0;
        for (qProgram* p : frame.programs())
            for (qDocView* d : {p->report(), p->draft()})
                if (d && d->isBusy()) return 0;
        app.quit(0);
        return 1;
    });
    return app.run();
}
