// Text on displays: measuring words and 80-byte lines with the kit's
// per-byte advance tables beside Qt's own string advance on the same
// strings, and drawing a page of 60 lines of 12 runs (three fonts, two
// colours) on a raster display and on the reference printer (a 600 dpi PDF)
// beside Qt's own PDF writer drawing the same page. Runs headless.
#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QFile>
#include <QFont>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QString>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/kit_main.h"
#include "kit/draw/bitmap.h"
#include "kit/draw/raster_display.h"
#include "kit/fonts/font.h"
#include "kit/fonts/text_codec.h"
#include "kit/print/print_job.h"
#include "kit/print/printer.h"
#include "kit/system/application.h"

namespace {

std::vector<std::string> words() {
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
        if (line.size() + w.size() + 1 > 80) {
            line.resize(80, ' ');
            out.push_back(line);
            line.clear();
        }
        line += w + " ";
    }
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
    f.setKerning(false);
    return f;
}

QString qstring(const std::string& s) {
    const std::u16string u = kit::toUtf16(s);
    return QString::fromUtf16(u.data(), static_cast<qsizetype>(u.size()));
}

void BM_KitExtentWords(benchmark::State& state) {
    auto f = font("Times New Roman", -16);
    auto screen = kit::RasterDisplay::screenInfo();
    screen->pushFont(f.get());
    const std::vector<std::string> ws = words();
    for (auto _ : state)
        for (const std::string& w : ws) benchmark::DoNotOptimize(screen->textExtent(w.data(), static_cast<int>(w.size())));
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(ws.size()));
}
BENCHMARK(BM_KitExtentWords);

void BM_QtAdvanceWords(benchmark::State& state) {
    const QFontMetricsF metrics(qfont("Liberation Serif", 16));
    std::vector<QString> ws;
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

// The page: 60 lines of 12 runs, the runs taking three fonts and two
// colours in turn; measured as the layout would, drawn at the measured
// positions. Sizes are given at 96 pixels per inch and scaled to the
// display's resolution.
class Page {
public:
    explicit Page(int dpi)
        : dpi_(dpi), serif_(font("Times New Roman", -px(13))), sans_(font("Arial", -px(13))),
          mono_(font("Courier New", -px(13))), words_(words()) {}

    void draw(kit::Display& display) const {
        const kit::Font* fonts[3] = {serif_.get(), sans_.get(), mono_.get()};
        display.setBackgroundMode(kit::bkmode::transparent);
        std::size_t w = 0;
        for (int line = 0; line < 60; ++line) {
            int x = px(48);
            const int y = px(48) + line * px(17);
            for (int run = 0; run < 12; ++run) {
                const std::string& text = words_[w++ % words_.size()];
                display.pushFont(fonts[run % 3]);
                display.setTextColor(run % 2 ? 0x000080 : 0x000000);
                const int n = static_cast<int>(text.size());
                display.textOut(x, y, text.data(), n);
                x += display.textExtent(text.data(), n).cx + px(4);
                display.popFont();
            }
        }
    }

    // The same page drawn with Qt's own calls: its fonts, its string
    // advances, its text drawing (at the baseline).
    void drawWithQt(QPainter& painter) const {
        const QFont fonts[3] = {qfont("Liberation Serif", px(13)), qfont("Liberation Sans", px(13)),
                                qfont("Liberation Mono", px(13))};
        const QFontMetricsF metrics[3] = {QFontMetricsF(fonts[0]), QFontMetricsF(fonts[1]), QFontMetricsF(fonts[2])};
        std::size_t w = 0;
        for (int line = 0; line < 60; ++line) {
            qreal x = px(48);
            const qreal y = px(48) + line * px(17);
            for (int run = 0; run < 12; ++run) {
                const QString text = qstring(words_[w++ % words_.size()]);
                painter.setFont(fonts[run % 3]);
                painter.setPen(QColor(run % 2 ? 0x000080 : 0x000000));
                painter.drawText(QPointF(x, y + metrics[run % 3].ascent()), text);
                x += metrics[run % 3].horizontalAdvance(text) + px(4);
            }
        }
    }

private:
    int px(int at96) const { return at96 * dpi_ / 96; }

    int dpi_;
    std::unique_ptr<kit::Font> serif_, sans_, mono_;
    std::vector<std::string> words_;
};

void pagesPerSecond(benchmark::State& state) {
    state.SetItemsProcessed(state.iterations());
    state.counters["pages/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// One A4 page at 96 pixels per inch on a bitmap.
void BM_RasterPage(benchmark::State& state) {
    const Page text(96);
    kit::Bitmap page = kit::Bitmap::compatible(794, 1123);
    kit::RasterDisplay display(page);
    for (auto _ : state) {
        display.fillRect({0, 0, 794, 1123}, kit::Brush::solid(0xFFFFFF));
        text.draw(display);
    }
    pagesPerSecond(state);
}
BENCHMARK(BM_RasterPage)->Unit(benchmark::kMillisecond);

// Documents of this many pages are printed one after the other, so the
// time of opening and writing a document counts too.
constexpr int kPagesPerDocument = 50;

// The page on the reference printer, through print jobs that write their
// PDF files.
class EndlessPages : public kit::Printable {
public:
    explicit EndlessPages(const Page& page) : page_(page) {}
    bool printSetup(kit::Display&) override { return true; }
    bool printPage(kit::Display& printer) override {
        page_.draw(printer);
        return true;
    }
    bool nextPage() override { return true; }

private:
    const Page& page_;
};

void BM_PrinterPage(benchmark::State& state) {
    const Page text(600);
    kit::PrinterDisplay printer{kit::PrinterSetup{}};
    EndlessPages view(text);
    const std::string file = std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") + "/pelmor-bench.pdf";
    std::unique_ptr<kit::PrintJob> job;
    int pages = 0;
    for (auto _ : state) {
        if (!job) {
            job = std::make_unique<kit::PrintJob>(printer, view);
            job->setOutputFile(file);
            job->start();
        } else {
            job->printNextPage();
        }
        if (++pages % kPagesPerDocument == 0) {
            job->end();
            job.reset();
        }
    }
    if (job) job->end();
    std::remove(file.c_str());
    pagesPerSecond(state);
}
BENCHMARK(BM_PrinterPage)->Unit(benchmark::kMillisecond);

// The same page with Qt's PDF writer and its own text calls, into memory,
// its documents written to a file as the printer's are.
void BM_QtPdfWriterPage(benchmark::State& state) {
    const Page text(600);
    const QString file = QString::fromLocal8Bit(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") +
                         QStringLiteral("/pelmor-bench-qt.pdf");
    std::unique_ptr<QBuffer> buffer;
    std::unique_ptr<QPdfWriter> writer;
    std::unique_ptr<QPainter> painter;
    auto finish = [&] {
        painter->end();
        QFile out(file);
        if (out.open(QIODevice::WriteOnly)) out.write(buffer->data());
        painter.reset();
        writer.reset();
        buffer.reset();
    };
    int pages = 0;
    for (auto _ : state) {
        if (!painter) {
            buffer = std::make_unique<QBuffer>();
            buffer->open(QIODevice::WriteOnly);
            writer = std::make_unique<QPdfWriter>(buffer.get());
            writer->setResolution(600);
            writer->setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
            painter = std::make_unique<QPainter>(writer.get());
        } else {
            writer->newPage();
        }
        text.drawWithQt(*painter);
        if (++pages % kPagesPerDocument == 0) finish();
    }
    if (painter) finish();
    QFile::remove(file);
    pagesPerSecond(state);
}
BENCHMARK(BM_QtPdfWriterPage)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return kitbench::run(argc, argv); }
