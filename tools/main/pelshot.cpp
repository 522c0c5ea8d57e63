// pelshot: Pelmor run as a person would run it, with nobody at the screen.
//
//   pelshot [--png FILE] [--report | --print | --print-dialog] PROGRAM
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
// With --print the picture is taken later: after the run the Draft is
// printed through the Print command (the Print dialog answered with OK,
// Print to File with the program's name and ".pdf" in its folder), and the
// "Printing" box is photographed while it shows the first page; the box
// then stays up a few seconds for the camera of scripts/screenshot.sh.
// With --print-dialog the documents' Print dialog is photographed instead,
// as Print shows it after the run, and nothing is printed.
//
// Exit status: 0 when the program ended normally; 3 when a message box
// came up (an error; its text goes to standard error and the box is
// answered as a person closing it would); 1 when the file did not open or
// the run did not end within two minutes; 2 for a wrong command line.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include "app/base/commands.h"
#include "app/frame/mainframe.h"
#include "app/print/printdialogs.h"
#include "app/print/printmanager.h"
#include "app/program/program.h"
#include "app/base/views.h"
#include "kit/system/application.h"
#include "kit/system/clock.h"
#include "kit/dialogs/filedialog.h"
#include "kit/system/filenames.h"
#include "kit/dialogs/formdialog.h"
#include "kit/controls/tabcontrol.h"
#include "kit/dialogs/message.h"
#include "kit/testing.h"
#include "kit/system/timer.h"

namespace {

constexpr kit::Millis limitMs = 120000;
// Lines of the Draft before the picture is taken.
constexpr std::size_t linesBeforePicture = 6;

// The picture: into FILE (with --png), and the file SCREENSHOT_READY names.
void photograph(kit::Window& window, const std::string& png) {
    if (!png.empty() && !kit::saveWindowPicture(window, png))
        std::fprintf(stderr, "pelshot: cannot write %s\n", png.c_str());
    if (const char* ready = std::getenv("SCREENSHOT_READY"))
        if (std::FILE* f = kit::openFile(ready, "w")) std::fclose(f);
}

// Events handled for a while (n steps of 20 ms): a window just shown is
// framed and painted, a picture stays on the screen for the camera outside.
void pumpFor(int steps) {
    for (int i = 0; i < steps; ++i) {
        kit::Application::instance()->pumpEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

void holdForCamera() {
    if (std::getenv("SCREENSHOT_READY")) pumpFor(150);
}

// The Draft printed through the Print command, the status box photographed
// at its first page. Answers the PDF's name.
std::string printDraft(qMain& frame, qProgram& window, const std::string& png) {
    window.tabs()->selectTab(qProgram::draftTab);
    // Print goes to the view with the focus, as the user's click gives it.
    window.draft()->window().setFocus();
    pumpFor(10);
    kit::ScriptedDialogs dialogs;
    dialogs.push(kit::DialogStep{{}, {}, 1});
    std::string pdf;
    kit::ScriptedFileChooser chooser([&](bool, const kit::FileDialogRequest& request) {
        pdf = request.initialName;
        kit::removeFile(pdf);
        return kit::FileChoice{true, pdf, 0};
    });
    bool shot = false;
    setPrintStatusWatcher([&](qPrintStatusDlg& status, int) {
        if (shot) return;
        shot = true;
        status.showModeless();
        // The box on the screen before the picture, and long enough for a
        // camera outside.
        pumpFor(25);
        photograph(status, png);
        holdForCamera();
    });
    if (window.draft()->window().hasFocus()) {
        frame.sendCommand(cmd::print, 0);
    } else {
        // Without a window manager no window is active and no view has the
        // focus: the Draft prints as the command would print it.
        const qFileName& name = window.programFileName();
        window.draft()->print(name.name + name.ext);
    }
    setPrintStatusWatcher(nullptr);
    return pdf;
}

// The documents' Print dialog as the Print command shows it.
void photographPrintDialog(qProgram& window, const std::string& png) {
    if (!thePrintManager) return;
    qPrintDlg dialog(&window, *thePrintManager, 1, "Print Document");
    dialog.showModeless();
    pumpFor(25);
    photograph(dialog, png);
    holdForCamera();
    dialog.cancel();
}

std::size_t lineCount(const std::string& text) {
    std::size_t n = 0;
    for (char c : text) n += c == '\n';
    return n;
}

}  // namespace

int main(int argc, char** argv) {
    kit::failWritesPastFileSizeLimit();
    kit::PrivateConfigFolder config;
    kit::Application app(argc, argv);
    std::string png, program;
    bool reportOnly = false, print = false, printDialog = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--png") == 0 && i + 1 < argc)
            png = kit::nameFromFileSystem(argv[++i]);
        else if (std::strcmp(argv[i], "--report") == 0)
            reportOnly = true;
        else if (std::strcmp(argv[i], "--print") == 0)
            print = true;
        else if (std::strcmp(argv[i], "--print-dialog") == 0)
            printDialog = true;
        else if (program.empty() && argv[i][0] != '-')
            program = kit::nameFromFileSystem(argv[i]);
        else
            program.clear(), i = argc;
    }
    if (program.empty()) {
        std::fprintf(stderr, "usage: pelshot [--png FILE] [--report | --print | --print-dialog] PROGRAM\n");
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
                    photograph(frame, png);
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
    bool started = false, photographed = false, printing = false;
    int status = 0;
    kit::startTimer(
        50,
        [&] {
            // The timer keeps firing inside the print's own loops.
            if (printing) return;
            const qProgram::RunState& s = window->runState();
            if (s.executing || s.paused || s.requestPending) started = true;
            const std::string text = window->draft()->plainText();
            if (!print && !printDialog && started && !photographed && lineCount(text) >= linesBeforePicture) {
                photographed = true;
                photograph(frame, png);
            }
            const bool ended = started && !s.executing && !s.requestPending && !s.paused;
            const bool stuck = !boxes.shown().empty() || kit::nowMs() - start > limitMs;
            if (!ended && !stuck) return;
            if (printDialog && ended && boxes.shown().empty()) {
                printing = true;
                photographPrintDialog(*window, png);
            }
            if (print && ended && boxes.shown().empty()) {
                printing = true;
                const std::string pdf = printDraft(frame, *window, png);
                std::fprintf(stderr, "pelshot: the Draft was printed to %s\n", pdf.c_str());
            }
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
