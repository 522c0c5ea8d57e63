// A graph's refresh while a program runs: one bound trace of 10^5 points in
// a 600 x 400 graph on a window, redrawn into its kept bitmap after its
// data changed, at redraw level 2 (fixed axes: the data area only) and
// level 1 (an automatic vertical axis: the axes area, the range merged and
// scaled anew), in refreshes per second; beside drawTraces alone on the
// same points and QPainter's polyline over them. The window is the
// screen's information display, which measures like a window and draws
// nothing, so the copy to the pane is not part of the figures.
#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>
#include <QPoint>

#include <cmath>
#include <memory>
#include <vector>

#include "bench/kit_main.h"
#include "document/format/styletable.h"
#include "document/info/docinfo.h"
#include "kit/bitmap.h"
#include "kit/raster_display.h"
#include "objects/graph/graph.h"
#include "objects/graph/graphview.h"
#include "objects/graph/tracedraw.h"
#include "values/qdata.h"
#include "values/typecodes.h"
#include "values/var.h"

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
            graph->yAxes.scale.maximumText = "1";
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
        graph->qObject::checkDataChanged();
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

}  // namespace

int main(int argc, char** argv) { return kitbench::run(argc, argv); }
