// Image drawing: a frozen 1000 x 1000 matrix through a 64-entry colour
// palette, shown on a window display. A frame is the refresh of a changed
// matrix: the raster redrawn into the kept bitmap (box, titles and axes
// kept) and the bitmap copied to the window. At zoom 1 and -2 the screen's
// own passes draw it; at a whole-page view of 0.4 and 2.5 times the screen
// scale the image is drawn directly and resampled. Beside them the peer:
// the same values mapped through the same palette into a QImage of the
// matrix's size, then drawn by QPainter::drawImage with smooth scaling at
// the raster's size. Frames per second; runs headless.
#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>

#include "bench/kit_main.h"
#include "document/format/styletable.h"
#include "document/info/docinfo.h"
#include "kit/draw/bitmap.h"
#include "kit/draw/raster_display.h"
#include "objects/image/image.h"
#include "values/value/qdata.h"
#include "values/typecodes.h"
#include "values/var/var.h"

namespace {

constexpr std::uint32_t kCells = 1000;
constexpr std::uint32_t kColours = 64;

// A smooth field, where neighbouring cells often share a colour, and the
// same field with noise of about three palette steps, where nearly every
// cell differs from the one before it.
bool noisy = false;
double valueAt(std::uint32_t r, std::uint32_t c) {
    return std::sin(r * 0.013) * std::cos(c * 0.021) + (noisy ? 0.001 * ((r * 31 + c * 17) % 97) : 0);
}

double paletteAt(std::uint32_t i, int part) {
    const double t = static_cast<double>(i) / (kColours - 1);
    return part == 0 ? 255 * t : part == 1 ? 255 * (1 - std::fabs(2 * t - 1)) : 255 * (1 - t);
}

std::unique_ptr<qVar> matrixVar(std::uint32_t rows, std::uint32_t columns, double (*at)(std::uint32_t, std::uint32_t)) {
    auto v = std::make_unique<qVar>();
    int err = 0;
    const std::uint32_t dims[2] = {rows, columns};
    v->makeWithShape(qVar::KIND_PLAIN, kTypeReal, 2, dims, &err);
    for (std::uint32_t r = 0; r < rows; ++r) {
        double* row = v->value->getElementAt(r)->getRealBuffer();
        for (std::uint32_t c = 0; c < columns; ++c) row[c] = at(r, c);
    }
    return v;
}

// An image of the matrix at a fixed zoom, laid out for the screen at 96
// dpi, then seen at `scale` times the screen scale.
struct Scene {
    Scene(int zoom, double scale, bool noise) {
        noisy = noise;
        initDefaultFonts(doc.fontTable);
        doc.setScreenDpi(96, 96);
        doc.setPrinterDpi(600, 600);
        doc.colorTable.setEntry(0, 0, 0, 0);
        doc.colorTable.setEntry(1, 255, 255, 255);
        matrix = matrixVar(kCells, kCells, valueAt);
        palette = matrixVar(kColours, 3, [](std::uint32_t i, std::uint32_t part) {
            return paletteAt(i, static_cast<int>(part));
        });
        image = std::make_unique<qImage>(&doc, nullptr, nullptr, matrix.get(), palette.get());
        image->imageFlags |= qImage::fixedZoom;
        image->zoom = static_cast<std::int16_t>(zoom);
        image->updateFromData();
        doc.pxPerMmX *= scale;
        doc.pxPerMmY *= scale;
        image->computeExtent(nullptr, nullptr, nullptr, nullptr, nullptr);
        width = image->screenWidthPx, height = image->screenHeightPx;
        canvas = std::make_unique<kit::Bitmap>(width + 20, height + 20, 0xFFFFFF);
        pixels = std::make_unique<kit::RasterDisplay>(*canvas);
        window = kit::qt::makeWindowDisplay(pixels->pixelStore());
        doc.drawDisplay = window.get();
        info.owner = &doc;
        info.update = {0, 0, width + 20, height + 20};
        draw(false);
    }
    // The refresh after a run slice in which the matrix changed.
    void refresh() {
        image->qObject::markDataChanged();
        image->changedParts |= qImage::matrixPart;
        draw(true);
    }
    void draw(bool changedOnly) {
        info.changedOnly = changedOnly ? 1 : 0;
        image->draw(10, 10 + height, width, height, 0, info, 0);
    }
    qDocInfo doc;
    std::unique_ptr<qVar> matrix, palette;
    std::unique_ptr<qImage> image;
    std::unique_ptr<kit::Bitmap> canvas;
    std::unique_ptr<kit::RasterDisplay> pixels, window;
    qDrawInfo info;
    int width = 0, height = 0;
};

void report(benchmark::State& state) {
    state.counters["frames/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// range(0): zoom 1 or -2 at the screen's scale; range(1): 0 smooth, 1 noisy.
void BM_RefreshOnScreen(benchmark::State& state) {
    Scene scene(static_cast<int>(state.range(0)), 1.0, state.range(1) != 0);
    for (auto _ : state) scene.refresh();
    state.counters["raster"] = scene.image->rasterWidth;
    report(state);
}
BENCHMARK(BM_RefreshOnScreen)->ArgsProduct({{1, -2}, {0, 1}})->Unit(benchmark::kMillisecond)->UseRealTime();

// range(0): the whole-page view's scale in tenths (4: cells 0.4 px, 25:
// cells 2.5 px), zoom 1; range(1): 0 smooth, 1 noisy.
void BM_ResampledView(benchmark::State& state) {
    Scene scene(1, state.range(0) / 10.0, state.range(1) != 0);
    for (auto _ : state) scene.refresh();
    report(state);
}
BENCHMARK(BM_ResampledView)->ArgsProduct({{4, 25}, {0, 1}})->Unit(benchmark::kMillisecond)->UseRealTime();

// The peer: map the values through the palette (the colour scale the
// matrix's own minimum and maximum, as the image's automatic scale) into a
// QImage, then draw it at `shown` pixels a side. range(0): the shown side
// (1000: zoom 1, 500: zoom -2, 400: c = 0.4, 2500: c = 2.5); the noisy
// field (the peer's speed does not depend on it).
void BM_QPainterDrawImage(benchmark::State& state) {
    const int shown = static_cast<int>(state.range(0));
    noisy = true;
    const std::unique_ptr<qVar> matrix = matrixVar(kCells, kCells, valueAt);
    QRgb colours[kColours];
    for (std::uint32_t i = 0; i < kColours; ++i)
        colours[i] = qRgb(static_cast<int>(paletteAt(i, 0)), static_cast<int>(paletteAt(i, 1)),
                          static_cast<int>(paletteAt(i, 2)));
    QImage source(kCells, kCells, QImage::Format_RGB32);
    QImage target(shown + 20, shown + 20, QImage::Format_RGB32);
    target.fill(Qt::white);
    for (auto _ : state) {
        double lo = HUGE_VAL, hi = -HUGE_VAL;
        for (std::uint32_t r = 0; r < kCells; ++r) {
            const double* row = matrix->value->getElementAt(r)->getRealBuffer();
            for (std::uint32_t c = 0; c < kCells; ++c) lo = std::min(lo, row[c]), hi = std::max(hi, row[c]);
        }
        const double q = hi > lo ? kColours / (hi - lo) : 0;
        for (std::uint32_t r = 0; r < kCells; ++r) {
            const double* row = matrix->value->getElementAt(r)->getRealBuffer();
            auto* line = reinterpret_cast<QRgb*>(source.scanLine(static_cast<int>(kCells - 1 - r)));
            for (std::uint32_t c = 0; c < kCells; ++c) {
                const int i = static_cast<int>((row[c] - lo) * q);
                line[c] = colours[std::clamp(i, 0, static_cast<int>(kColours) - 1)];
            }
        }
        QPainter painter(&target);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
        painter.drawImage(QRect(10, 10, shown, shown), source);
    }
    report(state);
}
BENCHMARK(BM_QPainterDrawImage)->Arg(1000)->Arg(500)->Arg(400)->Arg(2500)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) { return kitbench::run(argc, argv); }
