// Text on displays: measuring words and 80-byte lines with the kit's
// per-byte advance tables beside Qt's own string advance on the same
// strings, and drawing a page of 60 lines of 12 runs (three fonts, two
// colours) on a raster display. Runs headless.
#include <benchmark/benchmark.h>

#include <QFont>
#include <QFontMetricsF>
#include <QString>

#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/kit_main.h"
#include "kit/application.h"
#include "kit/bitmap.h"
#include "kit/font.h"
#include "kit/raster_display.h"
#include "kit/text_codec.h"

namespace {

// Gives the same words, or lines packed from them, to the kit's textExtent and to Qt's
// horizontalAdvance in paired benchmarks, and draws a page of them on a raster display. The
// generator has a fixed seed, so every call returns the same 400 words and the two sides of a pair
// measure equal text. Fonts, strings and displays are made before the timed loops. The items
// reported are words, lines or pages, according to the benchmark.
std::vector<std::string> words() {
    // A hex escape takes in all hex digits after it, so a word with a letter from a to f right
    // after an escape must be split into two literals.
    static const char* const kWords[] = {
        "the", "value", "of", "integral", "converges", "matrix", "eigenvalues", "x", "1.5e-3", "T\xE9l\xE9phone",
        "\x93quoted\x94", "AVAWAY", "Wa,", "and", "spectral", "density", "per", "unit", "frequency", "42",
    };
    std::vector<std::string> out;
    std::mt19937 random(7);
    for (int i = 0; i < 400; ++i) out.push_back(kWords[random() % (sizeof kWords / sizeof *kWords)]);
    return out;
}

std::vector<std::string> lines() {
    std::vector<std::string> out;
    std::string line;
    for (const std::string& w : words()) {
        // The 1 is for the space after the word. A line of 76 bytes still takes "the" (76 + 3 + 1
        // = 80), but with "value" it would reach 82, so it is padded and stored first.
        if (line.size() + w.size() + 1 > 80) {
            line.resize(80, ' ');
            out.push_back(line);
            line.clear();
        }
        line += w + " ";
    }
    // An unfinished last line is dropped, so every line returned has exactly 80 bytes, the length
    // BM_KitExtentLines passes without asking.
    return out;
}

std::unique_ptr<kit::Font> font(const char* face, int height) {
    kit::FontRequest request;
    request.face = face;
    request.height = height;
    return kit::Font::create(request);
}

QFont qfont(const char* family, int pixels) {
    QFont f(QString::fromLatin1(family));
    f.setPixelSize(pixels);
    // Kerning would narrow pairs such as those in AVAWAY, and Qt's width would no longer be a
    // plain sum of advances like the kit's.
    f.setKerning(false);
    return f;
}

QString qstring(const std::string& s) {
    const std::u16string u = kit::toUtf16(s);
    // fromUtf16 copies the characters, so u may go out of scope here.
    return QString::fromUtf16(u.data(), static_cast<qsizetype>(u.size()));
}

void BM_KitExtentWords(benchmark::State& state) {
    auto f = font("Times New Roman", -16);
    auto screen = kit::RasterDisplay::screenInfo();
    // The display gets a bare pointer while f keeps ownership. f is declared first and so is
    // destroyed after the display.
    screen->pushFont(f.get());
    const std::vector<std::string> ws = words();
    for (auto _ : state)
        for (const std::string& w : ws) benchmark::DoNotOptimize(screen->textExtent(w.data(), static_cast<int>(w.size())));
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(ws.size()));
}
BENCHMARK(BM_KitExtentWords);

void BM_QtAdvanceWords(benchmark::State& state) {
    // Liberation Serif has the same character widths as Times New Roman, and 16 pixels correspond
    // to the -16 asked of the kit.
    const QFontMetricsF metrics(qfont("Liberation Serif", 16));
    std::vector<QString> ws;
    // Converted ahead of the timing, so Qt is not charged for the change from bytes to UTF-16.
    for (const std::string& w : words()) ws.push_back(qstring(w));
    for (auto _ : state)
        for (const QString& w : ws) benchmark::DoNotOptimize(metrics.horizontalAdvance(w));
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(ws.size()));
}
BENCHMARK(BM_QtAdvanceWords);

void BM_KitExtentLines(benchmark::State& state) {
    auto f = font("Times New Roman", -16);
    auto screen = kit::RasterDisplay::screenInfo();
    screen->pushFont(f.get());
    const std::vector<std::string> ls = lines();
    for (auto _ : state)
        for (const std::string& l : ls) benchmark::DoNotOptimize(screen->textExtent(l.data(), 80));
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(ls.size()));
}
BENCHMARK(BM_KitExtentLines);

void BM_QtAdvanceLines(benchmark::State& state) {
    const QFontMetricsF metrics(qfont("Liberation Serif", 16));
    std::vector<QString> ls;
    for (const std::string& l : lines()) ls.push_back(qstring(l));
    for (auto _ : state)
        for (const QString& l : ls) benchmark::DoNotOptimize(metrics.horizontalAdvance(l));
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(ls.size()));
}
BENCHMARK(BM_QtAdvanceLines);

// One A4 page at 96 pixels per inch: 60 lines of 12 runs, the runs taking
// three fonts and two colours in turn; measured as the layout would, drawn
// at the measured positions.
void BM_RasterPage(benchmark::State& state) {
    auto serif = font("Times New Roman", -13), sans = font("Arial", -13), mono = font("Courier New", -13);
    const kit::Font* fonts[3] = {serif.get(), sans.get(), mono.get()};
    const std::vector<std::string> ws = words();
    kit::Bitmap page = kit::Bitmap::compatible(794, 1123);
    kit::RasterDisplay display(page);
    display.setBackgroundMode(kit::bkmode::transparent);
    for (auto _ : state) {
        // Clearing the page is part of the timed work; without it each pass would draw over the
        // text of the last.
        display.fillRect({0, 0, 794, 1123}, kit::Brush::solid(0xFFFFFF));
        // Restarting at 0 makes all passes draw the same page. Its 60 * 12 = 720 runs exceed the
        // 400 words, so run 400 takes word 0 again.
        std::size_t w = 0;
        for (int line = 0; line < 60; ++line) {
            int x = 48;
            const int y = 48 + line * 17;
            for (int run = 0; run < 12; ++run) {
                const std::string& text = ws[w++ % ws.size()];
                // Each push is matched by the popFont at the end of the run, or the font stack
                // would grow by 720 entries a page.
                display.pushFont(fonts[run % 3]);
                display.setTextColor(run % 2 ? 0x000080 : 0x000000);
                const int n = static_cast<int>(text.size());
                display.textOut(x, y, text.data(), n);
                // Measured before popFont, while the run's own font is still selected; the 4 is
                // the gap in pixels to the next run.
                x += display.textExtent(text.data(), n).cx + 4;
                display.popFont();
            }
        }
    }
    state.SetItemsProcessed(state.iterations());
    // The iteration count is divided by the elapsed time: 50 pages in 0.1 s show as 500.
    state.counters["pages/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RasterPage)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return kitbench::run(argc, argv); }
