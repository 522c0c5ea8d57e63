// windemo: the window kit's demo (tools/window_demo.h) as a program, for a
// screenshot under a real X server, and the check of that screenshot.
//
//   windemo [DIR]
//       Shows the demo frame, clicks into the first pane and types there,
//       scrolls the second pane one line. Once that is painted it writes, when
//       DIR is given, DIR/panes.txt (a line per pane: the screen position and
//       size of its client area, then its caret's rectangle in the pane) and
//       DIR/pane1.png, DIR/pane2.png (the panes' pictures), and creates the
//       file that the environment variable SCREENSHOT_READY names, if set.
//       Runs a minute, or until it is ended.
//
//   windemo --check SCREEN.png DIR
//       Checks a screenshot: it is not one colour, and each pane's picture
//       is on it where panes.txt says, pixel for pixel, but for the caret
//       (which blinks); each picture holds text. Exit status 0 when it does.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "kit/system/application.h"
#include "kit/draw/bitmap.h"
#include "kit/window/caret.h"
#include "kit/system/filenames.h"
#include "kit/window/input.h"
#include "kit/window/scrollinfo.h"
#include "kit/testing.h"
#include "kit/system/timer.h"
#include "tools/window_demo.h"
#include "tools/screenshot_ready.h"

namespace {

using tools::DemoTextPane;

bool writeOutputs(tools::WindowDemo& demo, const std::string& dir) {
    std::FILE* f = kit::openFile(dir + "/panes.txt", "w");
    if (!f) return false;
    for (int i = 0; i < 2; ++i) {
        DemoTextPane& pane = demo.pane(i);
        const kit::Point origin = pane.clientToScreen({0, 0});
        const kit::Rect client = pane.clientRect();
        const kit::Point caret = pane.caret()->position();
        const kit::Size caretSize = pane.caret()->size();
        std::fprintf(f, "%d %d %d %d %d %d %d %d\n", origin.x, origin.y, client.width(), client.height(), caret.x,
                     caret.y, caretSize.width, caretSize.height);
        if (!pane.picture().save(dir + "/pane" + std::to_string(i + 1) + ".png")) {
            std::fclose(f);
            return false;
        }
    }
    return std::fclose(f) == 0;
}

int runDemo(int argc, char** argv) {
    kit::Application app(argc, argv);
    const std::string dir = argc > 1 ? kit::nameFromFileSystem(argv[1]) : std::string();
    tools::WindowDemo demo;
    DemoTextPane& first = demo.pane(0);
    DemoTextPane& second = demo.pane(1);
    int status = 0;

    // What a user would do: click into the first pane, type, scroll the other.
    app.post([&] {
        const int x = DemoTextPane::margin + 4 * first.charWidth() + 1;
        const int y = DemoTextPane::margin + 2 * first.lineHeight() + 2;
        app.postMouseForTesting(first, kit::MouseAction::press, x, y, 1);
        app.postMouseForTesting(first, kit::MouseAction::release, x, y, 1);
        for (const char* c = "Hello, window kit! "; *c; ++c)
            app.postKeyForTesting(0, 0, std::string_view(c, 1));
        app.post([&] { kit::scrollBarActionForTesting(second, kit::ScrollAxis::vertical, kit::sb::lineDown); });
    });
    // The window system shows the windows in its own time: the outputs are
    // written a moment later.
    kit::startTimer(
        1500,
        [&] {
            if (!dir.empty() && !writeOutputs(demo, dir)) {
                std::fprintf(stderr, "windemo: cannot write into %s\n", argv[1]);
                status = 1;
                app.quit(1);
                return;
            }
            // The caret starts a phase on, for the picture to come.
            first.caret()->hide();
            first.caret()->show();
            announceScreenshotReady("windemo");
        },
        false);
    kit::startTimer(60000, [&] { app.quit(status); }, false);
    app.run();
    return status;
}

int check(const std::string& screenFile, const std::string& dir) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    int argc = 1;
    char name[] = "windemo";
    char* argv[] = {name, nullptr};
    kit::Application app(argc, argv);

    kit::Bitmap screen;
    if (!screen.load(screenFile)) {
        std::fprintf(stderr, "windemo: %s is no picture\n", screenFile.c_str());
        return 1;
    }
    std::uint32_t corner = 0, p = 0;
    screen.pixel(0, 0, &corner);
    bool oneColour = true;
    for (int y = 0; y < screen.height() && oneColour; ++y)
        for (int x = 0; x < screen.width() && oneColour; ++x)
            if (screen.pixel(x, y, &p) && p != corner) oneColour = false;
    if (oneColour) {
        std::fprintf(stderr, "windemo: the screenshot is one colour (%06X)\n", corner);
        return 1;
    }

    std::FILE* f = kit::openFile(dir + "/panes.txt", "r");
    if (!f) {
        std::fprintf(stderr, "windemo: no %s/panes.txt\n", dir.c_str());
        return 1;
    }
    int failures = 0, panes = 0;
    int sx, sy, w, h, cx, cy, cw, ch;
    while (std::fscanf(f, "%d %d %d %d %d %d %d %d", &sx, &sy, &w, &h, &cx, &cy, &cw, &ch) == 8) {
        ++panes;
        kit::Bitmap picture;
        const std::string file = dir + "/pane" + std::to_string(panes) + ".png";
        if (!picture.load(file) || picture.width() != w || picture.height() != h) {
            std::fprintf(stderr, "windemo: %s is missing or not %d x %d\n", file.c_str(), w, h);
            ++failures;
            continue;
        }
        long differ = 0, text = 0, compared = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                if (x >= cx && x < cx + cw && y >= cy && y < cy + ch) continue;  // the caret blinks
                std::uint32_t want = 0, got = 0;
                picture.pixel(x, y, &want);
                ++compared;
                if (!screen.pixel(sx + x, sy + y, &got) || got != want) {
                    ++differ;
                } else if (want != DemoTextPane::backColor) {
                    ++text;
                }
            }
        std::printf("pane %d: %d x %d at (%d, %d): %ld pixels compared, %ld text pixels, %ld differ\n", panes, w, h,
                    sx, sy, compared, text, differ);
        if (differ != 0 || text < 1000) ++failures;
    }
    std::fclose(f);
    if (panes != 2) {
        std::fprintf(stderr, "windemo: panes.txt names %d panes, not 2\n", panes);
        return 1;
    }
    return failures == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    kit::failWritesPastFileSizeLimit();
    if (argc >= 2 && std::strcmp(argv[1], "--check") == 0) {
        if (argc != 4) {
            std::fprintf(stderr, "usage: windemo --check SCREEN.png DIR\n");
            return 2;
        }
        return check(kit::nameFromFileSystem(argv[2]), kit::nameFromFileSystem(argv[3]));
    }
    if (argc > 2) {
        std::fprintf(stderr, "usage: windemo [DIR] | windemo --check SCREEN.png DIR\n");
        return 2;
    }
    return runDemo(argc, argv);
}
