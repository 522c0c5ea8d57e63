// The status bar's setters on a shown bar in an offscreen frame, as the
// editors call them on every caret move and the run control at every state
// change: the same value again (a comparison, nothing drawn), a new value
// (the buffer and one label of the line), and the same new values with the
// bar hidden (the buffer alone).
#include <benchmark/benchmark.h>

#include "app/bars/statusbar.h"
#include "bench/kit_main.h"
#include "kit/system/application.h"
#include "kit/window/mdi.h"
#include "kit/window/strip.h"

namespace {

struct Frame {
    kit::FrameWindow frame{"bench"};
    qProgStatusBar status{frame};

    explicit Frame(bool shown) {
        frame.move(0, 0, 1000, 700);
        frame.show(kit::showcmd::normal);
        if (shown) {
            status.createLine();
            status.strip().show();
            status.show();
        }
        kit::Application::instance()->pumpEvents();
    }
};

void BM_SameLineColumn(benchmark::State& state) {
    Frame f(true);
    f.status.showLineColumn(120, 14);
    for (auto _ : state) f.status.showLineColumn(120, 14);
}
BENCHMARK(BM_SameLineColumn);

void BM_NewLineColumn(benchmark::State& state) {
    Frame f(state.range(0) != 0);
    int line = 0;
    for (auto _ : state) f.status.showLineColumn(++line & 0xFFFF, 14);
}
BENCHMARK(BM_NewLineColumn)->Arg(1)->Arg(0)->ArgName("shown");

void BM_SameRunState(benchmark::State& state) {
    Frame f(true);
    f.status.showRunning();
    for (auto _ : state) f.status.showRunning();
}
BENCHMARK(BM_SameRunState);

void BM_RunStateChange(benchmark::State& state) {
    Frame f(true);
    bool paused = false;
    for (auto _ : state) {
        paused = !paused;
        if (paused) f.status.showPaused(false);
        else f.status.showRunning();
    }
}
BENCHMARK(BM_RunStateChange);

void BM_SameInsertMode(benchmark::State& state) {
    Frame f(true);
    for (auto _ : state) f.status.showInsertMode(true);
}
BENCHMARK(BM_SameInsertMode);

// A new value with the line's repaint handled each time, as between two
// key presses.
void BM_NewLineColumnPainted(benchmark::State& state) {
    Frame f(true);
    kit::Application& app = *kit::Application::instance();
    int line = 0;
    for (auto _ : state) {
        f.status.showLineColumn(++line & 0xFFFF, 14);
        app.pumpEvents();
    }
}
BENCHMARK(BM_NewLineColumnPainted);

}  // namespace

int main(int argc, char** argv) { return kitbench::run(argc, argv); }
