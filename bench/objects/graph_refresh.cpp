// A graph's refresh while a program runs: one bound trace of 10^5 points in
// a 600 x 400 graph on a window, redrawn into its kept bitmap after its
// data changed, at redraw level 2 (fixed axes: the data area only) and
// level 1 (an automatic vertical axis: the axes area, the range merged and
// scaled anew), in refreshes per second; beside drawTraces alone on the
// same points and QPainter's polyline over them. The window is the
// screen's information display, which measures like a window and draws
// nothing, so the copy to the pane is not part of these figures.
//
// The program window's figures come from a listing that recomputes the
// trace and pauses 1,000 times, run by the real executor in the real
// program window (offscreen) through the message loop: the run in seconds,
// beside the same program with no graph in its Report, and the Report's
// refreshes alone (updateChangedObjects: the change check, the graph's
// redraw and the copy to the pane) timed inside the run, in refreshes/s.
#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>
#include <QPoint>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/base/commands.h"
#include "app/frame/docview.h"
#include "app/frame/mainframe.h"
#include "app/program/program.h"
#include "bench/brief.h"
#include "bench/kit_main.h"
#include "document/body/docmodel.h"
#include "kit/system/application.h"
#include "kit/dialogs/message.h"
#include "kit/testing.h"
#include "document/format/styletable.h"
#include "document/info/docinfo.h"
#include "kit/draw/bitmap.h"
#include "kit/draw/raster_display.h"
#include "objects/graph/graph.h"
#include "objects/graph/graphview.h"
#include "objects/graph/tracedraw.h"
#include "tools/listing/listing.h"
#include "values/value/qdata.h"
#include "values/typecodes.h"
#include "values/var/var.h"

namespace {

constexpr int kPoints = 100000;
constexpr int kWidth = 600, kHeight = 400;

struct Refresh {
    explicit Refresh(bool automaticY) : screen(kit::RasterDisplay::screenInfo()) {
        initDefaultFonts(doc.fontTable);
        doc.setScreenDpi(96, 96);
        doc.setPrinterDpi(600, 600);
        doc.colorTable.setEntry(0, 0, 0, 0);
        doc.colorTable.setEntry(1, 255, 255, 255);
        doc.colorTable.setEntry(2, 128, 128, 128);
        doc.drawDisplay = screen.get();
        int err = 0;
        const std::uint32_t dims[1] = {kPoints};
        y.makeWithShape(qVar::KIND_PLAIN, kTypeReal, 1, dims, &err);
        double* v = y.value->getRealBuffer();
        for (int i = 0; i < kPoints; ++i) v[i] = std::sin(i * 2 * M_PI / kPoints * 3);
        graph = std::make_unique<qGraph>(&doc, true);
        qVar* ys[] = {&y};
        qVar* none[] = {nullptr};
        graph->setTraces(ys, none, none, none, 1);
        graph->traces[0].current[qGraphTrace::Y] = &y;
        if (!automaticY) {
            graph->yAxes.scale.flags = 0;
            graph->yAxes.scale.minimumText = "-1";
            // One character is set as one: g++ 12 takes the optimised copy
            // of a one-character literal for an overlapping one (-Wrestrict).
            graph->yAxes.scale.maximumText = '1';
            graph->yAxes.scale.stepText = "0.5";
            graph->yAxes.parseTexts();
        }
        info.owner = &doc;
        info.update = {0, 0, kWidth, kHeight};
        graph->draw(0, kHeight, kWidth, kHeight, 0, info, 0);
        info.changedOnly = 1;
    }
    ~Refresh() {
        if (graph && graph->traceCount) graph->traces[0].current[qGraphTrace::Y] = nullptr;
    }
    void refresh() {
        graph->qObject::markDataChanged();
        graph->graphFlags |= qGraph::yChanged;
        graph->draw(0, kHeight, kWidth, kHeight, 0, info, 0);
    }
    qDocInfo doc;
    std::unique_ptr<kit::Display> screen;
    qVar y;
    std::unique_ptr<qGraph> graph;
    qDrawInfo info;
};

void report(benchmark::State& state, const char* name) {
    state.counters[name] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_Refresh(benchmark::State& state) {
    Refresh r(state.range(0) == 1);
    for (auto _ : state) r.refresh();
    if (r.graph->redrawLevel != (state.range(0) == 1 ? 1 : 2)) state.SkipWithError("unexpected redraw level");
    report(state, "refreshes/s");
}
// range(0): 2 fixed axes (level 2), 1 automatic vertical axis (level 1).
BENCHMARK(BM_Refresh)->Arg(2)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The traces alone, drawn into the graph's kept bitmap at its layout.
void BM_DrawTracesAlone(benchmark::State& state) {
    Refresh r(false);
    qGraph& g = *r.graph;
    std::unique_ptr<kit::Display> bitmap = r.screen->createBitmapDisplay(*g.cacheBitmap);
    g.display = bitmap.get();
    qPlotView view = plotViewOf(g);
    for (auto _ : state) {
        bitmap->saveState();
        bitmap->intersectClipRect(g.plotClipRect.left, g.plotClipRect.top, g.plotClipRect.right, g.plotClipRect.bottom);
        graphdraw::drawTraces(view, g.traces, g.styles, g.traceCount);
        bitmap->restoreState();
    }
    g.display = nullptr;
    report(state, "frames/s");
}
BENCHMARK(BM_DrawTracesAlone)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_QPainterPolyline(benchmark::State& state) {
    Refresh r(false);
    const qGraph& g = *r.graph;
    const double* v = r.y.value->getRealBuffer();
    std::vector<QPoint> points(kPoints);
    for (int i = 0; i < kPoints; ++i)
        points[i] = QPoint(g.dataRect.left + static_cast<int>(static_cast<double>(g.xPixelsPerUnit) * (i + 1)),
                           g.dataRect.bottom - static_cast<int>(static_cast<double>(g.yPixelsPerUnit) * (v[i] + 1)));
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    image.fill(Qt::white);
    for (auto _ : state) {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setPen(QPen(Qt::red, 1));
        painter.setClipRect(g.plotClipRect.left, g.plotClipRect.top, g.plotClipRect.right - g.plotClipRect.left,
                            g.plotClipRect.bottom - g.plotClipRect.top);
        painter.drawPolyline(points.data(), static_cast<int>(points.size()));
    }
    report(state, "frames/s");
}
BENCHMARK(BM_QPainterPolyline)->Unit(benchmark::kMillisecond)->UseRealTime();

// --- the program window -----------------------------------------------------

// The Report's view timing its object refreshes.
class TimedView final : public qDocumentView {
public:
    using qDocumentView::qDocumentView;
    void updateChangedObjects(bool redrawNow) override {
        const auto start = std::chrono::steady_clock::now();
        qDocumentView::updateChangedObjects(redrawNow);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        ++refreshes;
    }
    double seconds = 0;
    int refreshes = 0;
};

class TimedViews final : public qDocumentViews {
protected:
    std::unique_ptr<qDocView> makeView(std::unique_ptr<qAppDocument> document) override {
        return std::make_unique<TimedView>(std::move(document));
    }
};

// The program's pauses: 1,000, or 20 in a brief run.
const int kPauses = benchbrief::pick(1000, 20);

// y0 = sin(x w) over x = 0 .. 10^5 - 1 (three periods), then kPauses times
// y = y0 + i / 10^5 and a pause. `yaxis`: "" no graph in the Report; else
// the Report's graph of y over x with that vertical axis ("auto" or fixed)
// and an automatic horizontal one, which x, set once, keeps.
std::string pausingListing(const std::string& yaxis) {
    std::string l;
    if (yaxis.empty())
        l += "report \"A program that pauses\"\n";
    else
        l += "report \"\\o0\"\nreportobject graph y=y x=x yaxis=" + yaxis + " size=160,100\n";
    l += R"(program
  global zero real const = 0
  global one real const = 1
  global n real const = 100000
  global pauses real const = )" + std::to_string(kPauses) + R"(
  global w real const = 0.00018849555921538759
  proc MAIN main
    var x real
    var y0 real
    var y real
    var i real
    STATEMENT_LINE 0
    PUSH_GLOBAL zero
    PUSH_GLOBAL one
    PUSH_GLOBAL n
    BUILD_COUNTED_RANGE
    ASSIGN x
    PUSH_VAR x
    PUSH_GLOBAL w
    MUL
    SIN
    ASSIGN y0
    PUSH_GLOBAL zero
    ASSIGN i
top:
    STATEMENT_LINE 1
    PUSH_VAR i
    PUSH_GLOBAL pauses
    CMP_LT
    JUMP_IF_FALSE done
    STATEMENT_LINE 2
    PUSH_VAR i
    PUSH_GLOBAL n
    DIV
    PUSH_VAR y0
    ADD
    ASSIGN y
    STATEMENT_LINE 3
    PAUSE
    STATEMENT_LINE 4
    PUSH_GLOBAL one
    ADD_STORE i
    JUMP top
done:
    STATEMENT_LINE 5
    END_BODY
  endproc
end
)";
    return l;
}

// range(0): 0 no graph, 2 a graph with fixed axes (redrawn at level 2), 1
// a graph with an automatic vertical axis (level 1). Each iteration opens
// the program in a window of its own and runs it to its end through the
// message loop; the time is the run's.
void BM_PausingProgram(benchmark::State& state) {
    const int variant = static_cast<int>(state.range(0));
    kit::PrivateConfigFolder config;
    kit::ScriptedAnswerer boxes({}, kit::answer::no);
    TimedViews views;
    setViewFactory(&views);
    kit::Application& app = *kit::Application::instance();
    auto drain = [&app] {
        for (int i = 0; i < 50 && app.hasPendingEvents(); ++i) app.pumpEvents();
        app.pumpEvents();
        // A quit left by a closing frame would end the next loop at once.
        app.quit();
        app.run();
    };
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "pelmor_bench_graph_refresh";
    std::filesystem::create_directories(folder);
    const std::string file = (folder / ("pauses" + std::to_string(variant) + ".cvx")).string();
    std::string error;
    if (!tools::assembleListing(pausingListing(variant == 0 ? "" : variant == 2 ? "-1,1,0.5" : "auto"), file, error)) {
        state.SkipWithError(error.c_str());
        setViewFactory(nullptr);
        return;
    }
    auto frame = std::make_unique<qMain>("");
    drain();
    double refreshSeconds = 0;
    int refreshes = 0, level = -1;
    for (auto _ : state) {
        if (!frame->openProgram(file.c_str(), false, false) || !frame->activeProgram()) {
            state.SkipWithError("the program does not open");
            break;
        }
        qProgram& p = *frame->activeProgram();
        // The documents lay out what they were opened with first.
        for (int i = 0; i < 10000 && (p.report()->isBusy() || p.draft()->isBusy()); ++i) {
            app.pumpEvents();
            app.runIdlePasses(1);
        }
        drain();
        auto& report = static_cast<TimedView&>(*p.report());
        report.seconds = 0;
        report.refreshes = 0;
        const auto start = std::chrono::steady_clock::now();
        frame->sendCommand(cmd::run, 0);
        app.addIdleTask([&p, &app] {
            const qProgram::RunState& s = p.runState();
            if (s.executing || s.requestPending || (s.paused && s.runRequested)) return 0;
            app.quit();
            return 1;
        });
        app.run();
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        refreshSeconds += report.seconds;
        refreshes += report.refreshes;
        if (auto* g = dynamic_cast<qGraph*>(report.model().objects.liveObject(0))) level = g->redrawLevel;
    }
    frame.reset();
    drain();
    setViewFactory(nullptr);
    if (variant != 0 && level != variant) state.SkipWithError("unexpected redraw level");
    state.counters["refreshes"] = benchmark::Counter(refreshes, benchmark::Counter::kAvgIterations);
    if (variant != 0 && refreshSeconds > 0) state.counters["refreshes/s"] = refreshes / refreshSeconds;
}
BENCHMARK(BM_PausingProgram)->Arg(0)->Arg(2)->Arg(1)->Iterations(2)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) { return kitbench::run(argc, argv); }
