// The equation engine on a flat equation of 25 runs (letters, operators,
// digits in three classes): its writer made from the stored bytes, measured,
// and drawn scaled on a raster display, per second, cold (a new engine, so
// the reference glyphs are scanned and the fonts made again) and warm. The
// real faces and the pixel scans of the ink are used, as on a screen. The
// raster display is a window's (kind 1: the engine keeps the reference
// glyphs between drawings) or a bitmap's (kind 2: they are scanned at every
// drawing, as the engine keeps them for screens and printers only).
// tools/main/qtglyphs.cpp draws the same glyph runs with QPainter, for
// comparison.
//
// The template set (tools::templateBenchmarkSet: a fraction, a root with an
// index, a sum and an integral with limits, a fenced 3 x 3 array, an
// over-arrow and scripts, over eight faces) is measured and drawn the same
// way, one item per equation; its goal is 2,000 equations a second warm.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "bench/kit_main.h"
#include "core/streams/stream.h"
#include "document/format/facelookup.h"
#include "document/info/docinfo.h"
#include "equation/engine.h"
#include "equation/store/writer.h"
#include "kit/draw/bitmap.h"
#include "kit/draw/raster_display.h"
#include "kit/fonts/facelist.h"
#include "tools/listing/eqbuilder.h"

namespace {

struct World {
    World() {
        faces = kit::FaceList::installed();
        setAppFaceList(&faces);
        for (const std::string& face : tools::benchmarkFaces()) doc.fontTable.appendFont(face.c_str(), findFace(face.c_str()));
        doc.setScreenDpi(96, 96);
        doc.setPrinterDpi(600, 600);
        doc.currentTextSize = 12;
        const auto bytes = tools::equationBytes(tools::flatBenchmarkEquation());
        tape.writeBytes(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
        for (const std::string& notation : tools::templateBenchmarkSet()) {
            const auto b = tools::equationBytes(notation);
            set.push_back(std::make_unique<qTape>(0));
            set.back()->writeBytes(b.data(), static_cast<std::uint32_t>(b.size()));
        }
    }
    kit::FaceList faces;
    qDocInfo doc;
    qTape tape{0};
    std::vector<std::unique_ptr<qTape>> set;
    kit::Bitmap bitmap = kit::Bitmap::compatible(800, 100);
};

World& world() {
    static World w;
    return w;
}

void BM_WriterFromBytes(benchmark::State& state) {
    World& w = world();
    qEqEditor engine;
    for (auto _ : state) {
        qEqWriter writer(w.tape, engine.templates(), &w.doc);
        benchmark::DoNotOptimize(writer.isValid());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_WriterFromBytes);

void BM_MeasureWarm(benchmark::State& state) {
    World& w = world();
    qEqEditor engine;
    engine.setFont();
    std::int32_t width, height, baseline;
    engine.measure(w.tape, &w.doc, width, height, baseline);
    for (auto _ : state) benchmark::DoNotOptimize(engine.measure(w.tape, &w.doc, width, height, baseline));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MeasureWarm);

// A raster display of the kind given, drawing into the world's bitmap.
std::unique_ptr<kit::Display> rasterOf(World& w, int kind) {
    if (kind == kit::displaykind::window) return kit::qt::makeWindowDisplay(w.bitmap.sharedState());
    return std::make_unique<kit::RasterDisplay>(w.bitmap);
}

void BM_DrawScaledWarm(benchmark::State& state) {
    World& w = world();
    qEqEditor engine;
    engine.setFont();
    auto display = rasterOf(w, static_cast<int>(state.range(0)));
    engine.drawScaled(w.tape, &w.doc, display.get(), 4, 4);
    for (auto _ : state) engine.drawScaled(w.tape, &w.doc, display.get(), 4, 4);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DrawScaledWarm)->Arg(kit::displaykind::window)->Arg(kit::displaykind::bitmap);

// The goal's figure: measure and draw, one equation each.
void BM_MeasureAndDrawWarm(benchmark::State& state) {
    World& w = world();
    qEqEditor engine;
    engine.setFont();
    auto owned = rasterOf(w, static_cast<int>(state.range(0)));
    kit::Display& display = *owned;
    std::int32_t width, height, baseline;
    engine.measure(w.tape, &w.doc, width, height, baseline);
    engine.drawScaled(w.tape, &w.doc, &display, 4, 4);
    for (auto _ : state) {
        engine.measure(w.tape, &w.doc, width, height, baseline);
        engine.drawScaled(w.tape, &w.doc, &display, 4, 4);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MeasureAndDrawWarm)->Arg(kit::displaykind::window)->Arg(kit::displaykind::bitmap);

void BM_MeasureAndDrawCold(benchmark::State& state) {
    World& w = world();
    auto owned = rasterOf(w, kit::displaykind::window);
    kit::Display& display = *owned;
    std::int32_t width, height, baseline;
    for (auto _ : state) {
        qEqEditor engine;
        engine.setFont();
        engine.measure(w.tape, &w.doc, width, height, baseline);
        engine.drawScaled(w.tape, &w.doc, &display, 4, 4);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MeasureAndDrawCold);

// The template set, warm: each equation measured and drawn scaled.
void BM_TemplateSetMeasureAndDrawWarm(benchmark::State& state) {
    World& w = world();
    qEqEditor engine;
    engine.setFont();
    auto owned = rasterOf(w, static_cast<int>(state.range(0)));
    kit::Display& display = *owned;
    // The number of equations that measured.
    auto measureAndDraw = [&] {
        std::int32_t width, height, baseline;
        int measured = 0;
        for (auto& tape : w.set) {
            measured += engine.measure(*tape, &w.doc, width, height, baseline) != 0;
            engine.drawScaled(*tape, &w.doc, &display, 4, 4);
        }
        return measured;
    };
    if (measureAndDraw() != static_cast<int>(w.set.size())) state.SkipWithError("an equation does not measure");
    for (auto _ : state) benchmark::DoNotOptimize(measureAndDraw());
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(w.set.size()));
}
BENCHMARK(BM_TemplateSetMeasureAndDrawWarm)->Arg(kit::displaykind::window)->Arg(kit::displaykind::bitmap);

// The set's layouts alone, on the screen and the printer, as a change of
// printer asks for them.
void BM_TemplateSetComputeExtent(benchmark::State& state) {
    World& w = world();
    qEqEditor engine;
    engine.setFont();
    qEqExtents e;
    for (auto _ : state)
        for (auto& tape : w.set) engine.computeExtent(*tape, &w.doc, e);
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(w.set.size()));
}
BENCHMARK(BM_TemplateSetComputeExtent);

}  // namespace

int main(int argc, char** argv) { return kitbench::run(argc, argv); }
