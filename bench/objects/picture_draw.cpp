// Picture drawing: a 4000 x 3000 bitmap picture shown at a quarter of its
// size (1000 x 750) on a window display: the first draw, which stretches
// the bitmap into the kept drawing, and a repaint, which only copies the
// kept drawing; and a page of the 600-dpi reference printer written as a
// PDF with the picture stretched straight into it. Beside them QPainter
// drawing a QImage of the same pixels without smoothing: scaled to the
// shown size, and a QImage of the shown size copied unscaled. Runs
// headless.
#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "bench/kit_main.h"
#include "document/info/docinfo.h"
#include "kit/draw/bitmap.h"
#include "kit/draw/raster_display.h"
#include "kit/print/print_job.h"
#include "kit/print/printer.h"
#include "objects/picture/picture.h"

namespace {

constexpr int kWidth = 4000, kHeight = 3000;
constexpr int kShownWidth = kWidth / 4, kShownHeight = kHeight / 4;

std::uint32_t colourAt(int x, int y) {
    return static_cast<std::uint32_t>(((x * 7) & 0xFF) << 16 | ((y * 5) & 0xFF) << 8 | ((x ^ y) & 0xFF));
}

kit::Bitmap* bigBitmap() {
    auto* b = new kit::Bitmap(kWidth, kHeight, 0);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) b->setPixel(x, y, colourAt(x, y));
    return b;
}

struct Scene {
    Scene()
        : canvas(kShownWidth + 20, kShownHeight + 20, 0xFFFFFF),
          pixels(canvas),
          window(kit::qt::makeWindowDisplay(pixels.pixelStore())) {
        doc.setScreenDpi(96, 96);
        doc.setPrinterDpi(600, 600);
        doc.drawDisplay = window.get();
        picture = std::make_unique<qPicture>(&doc, bigBitmap());
        info.owner = &doc;
        info.update = {0, 0, kShownWidth + 20, kShownHeight + 20};
    }
    void draw() { picture->draw(10, 10 + kShownHeight, kShownWidth, kShownHeight, 0, info, 0); }
    qDocInfo doc;
    kit::Bitmap canvas;
    kit::RasterDisplay pixels;
    std::unique_ptr<kit::RasterDisplay> window;
    std::unique_ptr<qPicture> picture;
    qDrawInfo info;
};

Scene& scene() {
    static Scene s;
    return s;
}

void BM_FirstDraw(benchmark::State& state) {
    Scene& s = scene();
    for (auto _ : state) {
        s.picture->dropCache();
        s.draw();
    }
}
BENCHMARK(BM_FirstDraw)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Repaint(benchmark::State& state) {
    Scene& s = scene();
    s.draw();
    for (auto _ : state) s.draw();
}
BENCHMARK(BM_Repaint)->Unit(benchmark::kMillisecond)->UseRealTime();

class Page : public kit::Printable {
public:
    explicit Page(Scene& s) : s_(s) {}
    bool printSetup(kit::Display&) override { return true; }
    bool printPage(kit::Display& printer) override {
        s_.doc.drawDisplay = &printer;
        // A quarter of the picture's 4000 x 3000 screen pixels on paper:
        // 1000 x 750 pixels at 96 dpi, 6250 x 4688 dots would pass the
        // page, so it is placed at 4000 x 3000 dots (169 x 127 mm).
        s_.picture->draw(300, 300 + kHeight, kWidth, kHeight, 0, s_.info, 0);
        s_.doc.drawDisplay = s_.window.get();
        return true;
    }
    bool nextPage() override { return false; }

private:
    Scene& s_;
};

void BM_PdfPage(benchmark::State& state) {
    Scene& s = scene();
    const std::string path = (std::filesystem::temp_directory_path() / "bench-picture.pdf").string();
    for (auto _ : state) {
        kit::PrinterDisplay printer{kit::PrinterSetup{}};
        Page page(s);
        kit::PrintJob job(printer, page);
        job.setOutputFile(path);
        if (!job.run()) state.SkipWithError("the print job failed");
    }
    std::remove(path.c_str());
}
BENCHMARK(BM_PdfPage)->Unit(benchmark::kMillisecond)->UseRealTime();

QImage image(int w, int h) {
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < w; ++x) line[x] = 0xFF000000u | colourAt(x, y);
    }
    return img;
}

// 0: the whole QImage scaled to the shown size; 1: a QImage of the shown
// size copied as it is.
void BM_QPainterDrawImage(benchmark::State& state) {
    const bool scaled = state.range(0) == 0;
    const QImage source = scaled ? image(kWidth, kHeight) : image(kShownWidth, kShownHeight);
    QImage target(kShownWidth + 20, kShownHeight + 20, QImage::Format_RGB32);
    for (auto _ : state) {
        QPainter painter(&target);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
        painter.drawImage(QRect(10, 10, kShownWidth, kShownHeight), source);
    }
}
BENCHMARK(BM_QPainterDrawImage)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) { return kitbench::run(argc, argv); }
