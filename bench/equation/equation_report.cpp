// A Report of 500 equations (the engine benchmark's template set, inline
// and displayed by turns), as the document drives its equation objects: all
// laid out again after a change of printer (the cache key changes, so the
// engine lays out each one on the screen and the printer), a repaint of all
// on a window from their kept pictures, and the RTF export of all as
// metafile pictures. Equations per second, with the installed faces.
#include <benchmark/benchmark.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "bench/brief.h"
#include "bench/kit_main.h"
#include "document/embed/object.h"
#include "document/format/facelookup.h"
#include "document/info/docinfo.h"
#include "equation/engine.h"
#include "equation/object/equation.h"
#include "kit/draw/bitmap.h"
#include "kit/draw/raster_display.h"
#include "tools/listing/eqbuilder.h"

namespace {

const int kEquations = benchbrief::pick(500, 20);
// A displayed equation's line: 150 mm, 3543 pixels of the 600-dpi printer.
constexpr double kLineMm = 150;
constexpr int kLineWidth = 3543;

struct Report {
    Report() {
        for (const std::string& face : tools::benchmarkFaces()) doc.fontTable.appendFont(face.c_str(), findFace(face.c_str()));
        doc.colorTable.setEntry(0, 0, 0, 0);
        doc.colorTable.setEntry(1, 255, 255, 255);
        doc.setScreenDpi(96, 96);
        doc.setPrinterDpi(600, 600);
        doc.currentTextSize = 12;
        window = kit::qt::makeWindowDisplay(bitmap.sharedState());
        doc.drawDisplay = window.get();
        engine.setFont();
        theEqEditor = &engine;
        const std::vector<std::string> set = tools::templateBenchmarkSet();
        for (int i = 0; i < kEquations; ++i) {
            const auto bytes = tools::equationBytes(set[i % set.size()]);
            auto e = std::make_unique<qEquation>(&doc);
            e->kind = i % 2;
            e->setFlagBit3(i % 2);
            // A displayed equation's line, as the document's layout gives it.
            if (e->displayed()) e->width = kLineMm;
            e->data.writeBytes(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
            equations.push_back(std::move(e));
        }
        layOut();
    }
    void layOut() {
        for (auto& e : equations) {
            int width = e->displayed() ? kLineWidth : 0, ascent, descent, screenWidth, screenDescent;
            e->computeExtent(&width, &ascent, &descent, &screenWidth, &screenDescent);
        }
    }
    void paint() {
        qDrawInfo info;
        info.owner = &doc;
        info.update = {0, 0, 1000, 400};
        int number = 0;
        for (auto& e : equations) {
            const int w = e->getWidthPx(window.get()), h = e->getHeightPx(window.get());
            const int depth = e->displayed() ? 0 : h - e->getBaselinePx(window.get());
            e->draw(4, 4 + h, w, h, depth, info, ++number);
        }
    }

    qDocInfo doc;
    qEqEditor engine;
    kit::Bitmap bitmap = kit::Bitmap::compatible(1000, 400);
    std::unique_ptr<kit::Display> window;
    std::vector<std::unique_ptr<qEquation>> equations;
};

Report& report() { return kitbench::once<Report>(); }

void BM_ComputeExtentAfterPrinterChange(benchmark::State& state) {
    Report& r = report();
    bool other = false;
    for (auto _ : state) {
        other = !other;
        r.doc.printerName = other ? "Other printer" : "";
        r.layOut();
    }
    r.doc.printerName = "";
    r.layOut();
    state.SetItemsProcessed(state.iterations() * kEquations);
}
BENCHMARK(BM_ComputeExtentAfterPrinterChange)->Unit(benchmark::kMillisecond);

void BM_RepaintFromKeptPictures(benchmark::State& state) {
    Report& r = report();
    r.paint();
    for (auto& e : r.equations)
        if (!e->cacheBitmap) {
            state.SkipWithError("an equation kept no picture");
            break;
        }
    for (auto _ : state) r.paint();
    state.SetItemsProcessed(state.iterations() * kEquations);
}
BENCHMARK(BM_RepaintFromKeptPictures)->Unit(benchmark::kMillisecond);

void BM_RtfExport(benchmark::State& state) {
    Report& r = report();
    std::size_t bytes = 0;
    for (auto _ : state) {
        std::ostringstream out;
        int number = 0;
        for (auto& e : r.equations) e->writeRtfNumbered(out, ++number);
        bytes = out.str().size();
        if (out.str().find("CANNOT") != std::string::npos) state.SkipWithError("an equation was not drawn");
    }
    state.SetItemsProcessed(state.iterations() * kEquations);
    state.counters["rtf_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_RtfExport)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return kitbench::run(argc, argv); }
