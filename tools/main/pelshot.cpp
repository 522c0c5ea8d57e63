// pelshot: Pelmor run as a person would run it, with nobody at the screen.
//
//   pelshot [--png FILE] [--report] PROGRAM
//
// Builds the frame as pelmor's main does (with a private settings folder),
// opens PROGRAM, sends Run by its command id and lets the program run to
// its end in the window. While it runs, once its Draft holds a few lines,
// the window is photographed into FILE (with --png) and the file that the
// environment variable SCREENSHOT_READY names is created (scripts/
// screenshot.sh photographs the screen then). At the end the Draft's text
// goes to standard output. With --report the program is not run: once its
// Report has been painted the window is photographed and the ready file
// made, and pelshot ends there.
//
// Exit status: 0 when the program ended normally; 3 when a message box
// came up (an error; its text goes to standard error and the box is
// answered as a person closing it would); 1 when the file did not open or
// the run did not end within two minutes; 2 for a wrong command line.
#include <cstdio>
#include <cstring>
#include <string>

#include "app/commands.h"
#include "app/mainframe.h"
#include "app/program.h"
#include "app/views.h"
#include "kit/application.h"
#include "kit/clock.h"
#include "kit/filenames.h"
#include "kit/message.h"
#include "kit/testing.h"
#include "kit/timer.h"

namespace {

constexpr kit::Millis limitMs = 120000;
// Lines of the Draft before the picture is taken.
constexpr std::size_t linesBeforePicture = 6;

std::size_t lineCount(const std::string& text) {
    std::size_t n = 0;
    for (char c : text) n += c == '\n';
    return n;
}

}  // namespace

int main(int argc, char** argv) {
    kit::PrivateConfigFolder config;
    kit::Application app(argc, argv);
    std::string png, program;
    bool reportOnly = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--png") == 0 && i + 1 < argc)
            png = kit::nameFromFileSystem(argv[++i]);
        else if (std::strcmp(argv[i], "--report") == 0)
            reportOnly = true;
        else if (program.empty() && argv[i][0] != '-')
            program = kit::nameFromFileSystem(argv[i]);
        else
            program.clear(), i = argc;
    }
    if (program.empty()) {
        std::fprintf(stderr, "usage: pelshot [--png FILE] [--report] PROGRAM\n");
        return 2;
    }

    // The boxes a person would have to answer are collected instead.
    kit::ScriptedAnswerer boxes({}, kit::answer::ok);
    qMain frame(program);
    qProgram* window = frame.activeProgram();
    if (frame.initStatus() != 0 || !window || window->isDocumentOnly()) {
        for (const kit::ShownMessage& box : boxes.shown()) std::fprintf(stderr, "%s\n", box.text.c_str());
        std::fprintf(stderr, "pelshot: %s did not open as a program\n", program.c_str());
        return 1;
    }
    if (reportOnly) {
        // A few turns of the event loop show the window; the Report is then
        // painted before the picture is taken.
        int ticks = 0;
        int status = 0;
        kit::startTimer(
            50,
            [&] {
                if (++ticks == 6) {
                    if (window->report()) window->report()->update();
                    if (!png.empty() && !kit::saveWindowPicture(frame, png)) {
                        std::fprintf(stderr, "pelshot: cannot write %s\n", png.c_str());
                        status = 1;
                    }
                    if (const char* ready = std::getenv("SCREENSHOT_READY"))
                        if (std::FILE* f = kit::openFile(ready, "w")) std::fclose(f);
                    for (const kit::ShownMessage& box : boxes.shown()) {
                        std::fprintf(stderr, "%s: %s\n", box.caption.c_str(), box.text.c_str());
                        status = 3;
                    }
                }
                // Kept on screen a little for the screenshot of the whole
                // screen, then ended.
                if (ticks < 200) return;
                app.quit(status);
            },
            true);
        app.run();
        return status;
    }
    frame.postCommand(cmd::run);

    const kit::Millis start = kit::nowMs();
    bool started = false, photographed = false;
    int status = 0;
    kit::startTimer(
        50,
        [&] {
            const qProgram::RunState& s = window->runState();
            if (s.executing || s.paused || s.requestPending) started = true;
            const std::string text = window->draft()->plainText();
            if (started && !photographed && lineCount(text) >= linesBeforePicture) {
                photographed = true;
                if (!png.empty() && !kit::saveWindowPicture(frame, png))
                    std::fprintf(stderr, "pelshot: cannot write %s\n", png.c_str());
                if (const char* ready = std::getenv("SCREENSHOT_READY"))
                    if (std::FILE* f = kit::openFile(ready, "w")) std::fclose(f);
            }
            const bool ended = started && !s.executing && !s.requestPending && !s.paused;
            const bool stuck = !boxes.shown().empty() || kit::nowMs() - start > limitMs;
            if (!ended && !stuck) return;
            std::fputs(text.c_str(), stdout);
            if (!text.empty() && text.back() != '\n') std::fputc('\n', stdout);
            for (const kit::ShownMessage& box : boxes.shown()) {
                std::fprintf(stderr, "%s: %s\n", box.caption.c_str(), box.text.c_str());
                status = 3;
            }
            if (status == 0 && !ended) {
                std::fprintf(stderr, "pelshot: the program did not end within %u s\n", limitMs / 1000);
                status = 1;
            }
            app.quit(status);
        },
        true);
    app.run();
    return status;
}
