// Painting a 1000 x 800 pane of text lines (the window demo's text pane,
// Courier New of 13 pixels, 120 characters a line): a one-line scroll (the
// pixels moved, the uncovered line painted) and a whole repaint, per
// operation. Runs headless.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "bench/kit_main.h"
#include "kit/system/application.h"
#include "kit/window/mdi.h"
#include "tools/window_demo.h"

namespace {

// Builds a frame, a child window and a text pane with a client area of 1000 x 800, on which the
// benchmarks then time scrolling and repainting. Each benchmark makes its own PaneSetup before its
// timed loop. The constructor pumps events through the application object, which kitbench::run
// creates before any benchmark starts. Each window is built on the one declared before it, and
// members are destroyed in reverse, so the order frame, child, pane must stay.
struct PaneSetup {
    std::unique_ptr<kit::FrameWindow> frame;
    std::unique_ptr<kit::ChildWindow> child;
    std::unique_ptr<tools::DemoTextPane> pane;

    PaneSetup() {
        std::vector<std::string> lines;
        std::string text;
        for (int i = 0; i < 20000; ++i) {
            char head[16];
            std::snprintf(head, sizeof head, "%05d ", i);
            text = head;
            while (text.size() < 120) text += "x = 1.25e-3 * y + z; ";
            // The number takes 6 characters and each filler 21, so the text reaches 132 and is cut
            // to 120.
            text.resize(120);
            lines.push_back(text);
        }
        frame = std::make_unique<kit::FrameWindow>("Pane benchmark");
        frame->move(0, 0, 1400, 1100);
        frame->show(kit::showcmd::normal);
        child = std::make_unique<kit::ChildWindow>(*frame);
        child->move(0, 0, 1300, 1000);
        child->show(kit::showcmd::normal);
        pane = std::make_unique<tools::DemoTextPane>(*child, std::move(lines));
        pane->show();
        // The scroll bar takes its room from the client area.
        kit::Rect place{0, 0, 1000, 800};
        // Each pass places the pane, lets the events run and adds what the client area lacks: a
        // width of 984 moves the right edge from 1000 to 1016. Once the size fits, further passes
        // change nothing.
        for (int i = 0; i < 3; ++i) {
            pane->placeAt(place);
            kit::Application::instance()->pumpEvents();
            const kit::Rect client = pane->clientRect();
            place.right += 1000 - client.width();
            place.bottom += 800 - client.height();
        }
        if (pane->clientRect() != kit::Rect{0, 0, 1000, 800}) std::fprintf(stderr, "pane is not 1000 x 800\n");
        pane->update();
    }
};

void BM_PaneScrollOneLine(benchmark::State& state) {
    PaneSetup setup;
    tools::DemoTextPane& pane = *setup.pane;
    // Stops 60 lines before the end: 20000 lines give 19940.
    const int last = static_cast<int>(pane.lines().size()) - 60;
    for (auto _ : state) {
        if (pane.top() >= last) {
            // The jump back to the top is no one-line scroll, so it is kept out of the time.
            state.PauseTiming();
            pane.scrollTo(0);
            state.ResumeTiming();
        }
        pane.scrollTo(pane.top() + 1);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PaneScrollOneLine)->Unit(benchmark::kMicrosecond);

void BM_PaneFullRepaint(benchmark::State& state) {
    PaneSetup setup;
    tools::DemoTextPane& pane = *setup.pane;
    for (auto _ : state) {
        // Marks the pane as needing paint on each pass, so that update() has the whole of it to
        // draw.
        pane.invalidate(false);
        pane.update();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PaneFullRepaint)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) { return kitbench::run(argc, argv); }
