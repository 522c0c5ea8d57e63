// Trace drawing: one trace of 10^5 points in a 600 x 400 graph drawn on the
// raster display, smooth (a sine) and noisy (uniform values), solid,
// dashed and with markers, in frames per second; beside QPainter drawing
// the same device points on a QImage of that size with a 1-pixel pen and
// no antialiasing, once as one polyline and once as one drawLine per
// segment. Runs headless.
#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>
#include <QPoint>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "bench/brief.h"
#include "bench/kit_main.h"
#include "document/format/styletable.h"
#include "document/info/docinfo.h"
#include "kit/draw/bitmap.h"
#include "kit/draw/raster_display.h"
#include "objects/graph/tracedraw.h"
#include "objects/plot/settings/axes.h"
#include "objects/plot/data/graphtrace.h"
#include "objects/plot/settings/layout.h"
#include "objects/plot/draw/plotview.h"
#include "objects/plot/settings/tracestyle.h"
#include "values/value/qdata.h"
#include "values/typecodes.h"
#include "values/var/var.h"

namespace {

// Measures drawTraces against QPainter on identical data. Scene fills in by hand the document,
// trace, style and plot view that drawTraces reads, so a timed frame is only the clipping and the
// trace itself. The QPainter benchmark builds a Scene too, but only to take the device points from
// it before its loop. Neither loop clears its target, so each frame is painted over the last.
const int kPoints = benchbrief::pick(100000, 10000);
constexpr int kWidth = 600, kHeight = 400;

std::vector<double> values(bool noisy) {
    std::vector<double> v(kPoints);
    std::mt19937 random(7);
    std::uniform_real_distribution<double> any(-1, 1);
    // Three periods over the whole trace: with 100000 points, i = 25000 gives sin(1.5 pi) = -1.
    for (int i = 0; i < kPoints; ++i) v[i] = noisy ? any(random) : std::sin(i * 2 * M_PI / kPoints * 3);
    return v;
}

struct Scene {
    explicit Scene(bool noisy, int mode) : bitmap(kWidth, kHeight, 0xFFFFFF), raster(bitmap) {
        initDefaultFonts(doc.fontTable);
        doc.setScreenDpi(96, 96);
        doc.colorTable.setEntry(0, 0, 0, 0);
        doc.colorTable.setEntry(1, 255, 255, 255);
        doc.drawDisplay = &raster;
        int err = 0;
        const std::uint32_t dims[1] = {static_cast<std::uint32_t>(kPoints)};
        y.makeWithShape(qVar::KIND_PLAIN, kTypeReal, 1, dims, &err);
        const std::vector<double> v = values(noisy);
        std::copy(v.begin(), v.end(), y.value->getRealBuffer());
        trace.current[qGraphTrace::Y] = &y;
        style.flags = qGraphTraceStyle::styleLine;
        style.lineWidth = 0.25f;
        style.markerSize = 2.0f;
        style.markerColor = 1;
        if (mode == 1) style.lineType = 1;
        if (mode == 2) style.flags |= qGraphTraceStyle::styleMarkers;
        for (qGraphAxes* a : {&xAxes, &yAxes}) a->scale.flags = qGraphScale::scaleAutomatic | qGraphScale::scaleDataValid;
        xAxes.scale.minimum = 0, xAxes.scale.maximum = kPoints, xAxes.scale.step = kPoints / 5;
        yAxes.scale.minimum = -1, yAxes.scale.maximum = 1, yAxes.scale.step = 0.5;
        view.owner = &doc;
        view.display = &raster;
        view.layout = &layout;
        view.xAxes = &xAxes;
        view.yAxes = &yAxes;
        view.outerRect = {0, 0, kWidth, kHeight};
        view.dataRect = view.axisLineRect = {40, 20, 580, 370};
        view.plotClipRect = {40, 20, 581, 371};
        // Pixels of dataRect per data unit: 580 - 40 = 540 across kPoints, 370 - 20 = 350 over the
        // Y span of 2. A change to the rectangle or the axis limits must be carried over here.
        view.xPixelsPerUnit = 540.0L / kPoints;
        view.yPixelsPerUnit = 350.0L / 2;
    }
    // The trace only borrows y, a member of this Scene. Emptying the slot here means the trace's
    // own destructor, which runs later, finds no pointer to it.
    ~Scene() { trace.current[qGraphTrace::Y] = nullptr; }
    void draw() {
        // Saving and restoring around the clip keeps it from carrying over into the next frame.
        raster.saveState();
        raster.intersectClipRect(40, 20, 581, 371);
        graphdraw::drawTraces(view, &trace, &style, 1);
        raster.restoreState();
    }
    // The device points the trace maps to, for the QPainter reference.
    std::vector<QPoint> points() const {
        // There is no X data, so point i lies at x = i + 1; at 0.0054 pixels per unit, i = 999
        // gives 40 + floor(5.4) = 45. Device Y grows downwards, hence the subtraction: values -1,
        // 0 and 1 land on rows 370, 195 and 20.
        std::vector<QPoint> p(kPoints);
        const double* v = y.value->getRealBuffer();
        for (int i = 0; i < kPoints; ++i)
            p[i] = QPoint(40 + static_cast<int>(std::floor(static_cast<double>(view.xPixelsPerUnit) * (i + 1))),
                          370 - static_cast<int>(std::floor(static_cast<double>(view.yPixelsPerUnit) * (v[i] + 1))));
        return p;
    }
    qDocInfo doc;
    // The bitmap must stay declared before the raster, which is constructed on it.
    kit::Bitmap bitmap;
    kit::RasterDisplay raster;
    qVar y;
    qGraphTrace trace;
    qGraphTraceStyle style;
    qGraphLayout layout;
    qGraphAxes xAxes, yAxes;
    qPlotView view;
};

void report(benchmark::State& state) {
    state.counters["frames/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_DrawTraces(benchmark::State& state) {
    Scene scene(state.range(0) != 0, static_cast<int>(state.range(1)));
    for (auto _ : state) scene.draw();
    report(state);
}
// range(0): 0 smooth, 1 noisy; range(1): 0 solid, 1 dashed, 2 markers.
BENCHMARK(BM_DrawTraces)->ArgsProduct({{0, 1}, {0, 1, 2}})->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_QPainter(benchmark::State& state) {
    // The mode is fixed at 0 because points() does not depend on the style.
    Scene scene(state.range(0) != 0, 0);
    const std::vector<QPoint> points = scene.points();
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    image.fill(Qt::white);
    for (auto _ : state) {
        // Made anew in each pass, so starting and ending the painter counts towards the frame
        // time.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setPen(QPen(Qt::black, 1));
        // The same clip as Scene::draw, given as width and height: 581 - 40 = 541 and 371 - 20 =
        // 351.
        painter.setClipRect(40, 20, 541, 351);
        if (state.range(1) == 0) {
            painter.drawPolyline(points.data(), static_cast<int>(points.size()));
        } else {
            // Starts at 1 since each segment needs the point before it: 100000 points make 99999
            // calls.
            for (std::size_t i = 1; i < points.size(); ++i) painter.drawLine(points[i - 1], points[i]);
        }
    }
    report(state);
}
// range(0): 0 smooth, 1 noisy; range(1): 0 one polyline, 1 a line per segment.
BENCHMARK(BM_QPainter)->ArgsProduct({{0, 1}, {0, 1}})->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) { return kitbench::run(argc, argv); }
