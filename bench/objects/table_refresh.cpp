// The refresh of a Report's bound objects: a 16 x 100 table and 100 value
// fields whose variables all changed, drawn on the raster display (the
// table painted into its kept drawing, which is then copied to the pane;
// each field's text rebuilt and drawn, on a window display), beside the same pane repainted with
// nothing changed (the kept drawing copied) and beside QPainter::drawText
// of the same cell texts into a QImage of the pane's size. Runs headless.
#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>
#include <QString>

#include <memory>
#include <string>
#include <vector>

#include "bench/kit_main.h"
#include "document/format/styletable.h"
#include "document/info/docinfo.h"
#include "kit/draw/bitmap.h"
#include "kit/draw/raster_display.h"
#include "objects/table/cellformat.h"
#include "objects/table/table.h"
#include "objects/value/valuetext.h"
#include "values/value/qdata.h"
#include "values/typecodes.h"
#include "values/var/var.h"

namespace {

// The two refresh benchmarks each build one Pane before their timed loop, so creating the
// document, the variables, the table and the fields is not measured. The changed case marks the
// variables and then the objects bound to them, draws through refresh, and clears the object marks
// before the next pass. The unchanged case calls refresh once ahead of the loop and then repeats
// the draws with nothing marked. The QPainter case needs no Pane and shares only the sizes and the
// cell formula.
constexpr int kColumns = 16, kRows = 100, kFields = 100;
constexpr int kWidth = 1600, kHeight = 2400;

struct Pane {
    Pane() : bitmap(kWidth, kHeight, 0xFFFFFF), raster(bitmap), window(kit::qt::makeWindowDisplay(raster.pixelStore())) {
        initDefaultFonts(doc.fontTable);
        doc.setScreenDpi(96, 96);
        doc.setPrinterDpi(600, 600);
        doc.colorTable.setEntry(0, 0, 0, 0);
        doc.colorTable.setEntry(1, 255, 255, 255);
        doc.drawDisplay = window.get();
        doc.currentFont = 0;
        doc.currentSize = 10;
        doc.currentStyle = 0x2A;
        int err = 0;
        const std::uint32_t dims[1] = {kRows};
        std::vector<qVar*> data;
        for (int c = 0; c < kColumns; ++c) {
            columns[c].makeWithShape(qVar::KIND_PLAIN, kTypeReal, 1, dims, &err);
            columns[c].flags = 1;
            double* v = columns[c].value->getRealBuffer();
            // The values run from 19753.0848 (c 15, r 0) down to 12.345678 (c 0, r 99), so the
            // texts differ in length. BM_QPainterTexts repeats this formula, and the two must stay
            // alike for the comparison to hold.
            for (int r = 0; r < kRows; ++r) v[r] = (c + 1) * 1234.5678 / (r + 1);
            data.push_back(&columns[c]);
        }
        table.reset(new qTable(&doc, true));
        table->setColumns(data.data(), nullptr, kColumns);
        table->rowCount = kRows;
        table->layout();
        for (int i = 0; i < kFields; ++i) {
            scalars[i].makeWithShape(qVar::KIND_PLAIN, kTypeReal, 0, nullptr, &err);
            scalars[i].value->setReal(i * 3.14159);
            fields.emplace_back(new qText(&doc, true));
            // The field holds the address of an array element inside the Pane, so a Pane must stay
            // where it was built and not be copied or moved.
            fields.back()->variable = &scalars[i];
            fields.back()->computeExtent(nullptr, nullptr, nullptr, nullptr, nullptr);
        }
    }
    void refresh(bool) {
        qDrawInfo info;
        info.owner = &doc;
        info.changedOnly = 1;
        info.update = {0, 0, kWidth, kHeight};
        table->draw(0, table->screenHeightPx, table->screenWidthPx, table->screenHeightPx, 0, info, 0);
        // The fields stand in one column 10 pixels right of the table, 22 pixels apart: field 0 at
        // 20, field 99 at 20 + 99 * 22 = 2198, still within kHeight.
        for (int i = 0; i < kFields; ++i) {
            qText& f = *fields[i];
            f.draw(table->screenWidthPx + 10, 20 + i * 22, f.outWidthPx, f.outHeightPx, 0, info, 0);
        }
    }
    // The order of the members matters. The raster is built on the bitmap and the window on the
    // raster's pixel store, and destruction in reverse removes the fields and the table before the
    // variables and the document whose addresses they were given.
    kit::Bitmap bitmap;
    kit::RasterDisplay raster;
    std::unique_ptr<kit::RasterDisplay> window;
    qDocInfo doc;
    qVar columns[kColumns];
    qVar scalars[kFields];
    std::unique_ptr<qTable> table;
    std::vector<std::unique_ptr<qText>> fields;
};

}  // namespace

// Marking and clearing happen inside the timed loop, so the figure includes 116 variable marks and
// 101 object marks a pass as well as the drawing.
void BM_RefreshAllChanged(benchmark::State& state) {
    Pane pane;
    for (auto _ : state) {
        for (int c = 0; c < kColumns; ++c) pane.columns[c].markChanged();
        for (int i = 0; i < kFields; ++i) pane.scalars[i].markChanged();
        pane.table->markDataChanged();
        for (auto& f : pane.fields) f->markDataChanged();
        pane.refresh(false);
        pane.table->clearDataChanged();
        for (auto& f : pane.fields) f->clearDataChanged();
    }
}
BENCHMARK(BM_RefreshAllChanged)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RepaintUnchanged(benchmark::State& state) {
    Pane pane;
    // This untimed draw leaves the table's drawing ready, so the loop does not pay for a first
    // paint.
    pane.refresh(false);
    qDrawInfo info;
    info.owner = &pane.doc;
    info.update = {0, 0, kWidth, kHeight};
    for (auto _ : state) {
        pane.table->draw(0, pane.table->screenHeightPx, pane.table->screenWidthPx, pane.table->screenHeightPx, 0, info,
                         0);
        for (auto& f : pane.fields) f->draw(pane.table->screenWidthPx + 10, 20, f->outWidthPx, f->outHeightPx, 0, info, 0);
    }
}
BENCHMARK(BM_RepaintUnchanged)->Unit(benchmark::kMillisecond)->UseRealTime();

// The texts are formatted before the loop, so a pass times only the fill, the painter's setup and
// end, and the 1600 drawText calls.
void BM_QPainterTexts(benchmark::State& state) {
    std::vector<QString> texts;
    cellformat::NumberText t;
    for (int c = 0; c < kColumns; ++c)
        for (int r = 0; r < kRows; ++r) {
            cellformat::formatCell((c + 1) * 1234.5678 / (r + 1), 0, 16, 2, 0, 2, t);
            texts.push_back(QString::fromLatin1(t.real.c_str()));
        }
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    for (auto _ : state) {
        image.fill(Qt::white);
        // The painter is local to the pass, so it has ended before the next pass fills the image
        // again.
        QPainter painter(&image);
        // The index follows the column-by-column order in which the texts were stored: text 100 is
        // column 1, row 0, and is drawn at x 100, y 20.
        int i = 0;
        for (int c = 0; c < kColumns; ++c)
            for (int r = 0; r < kRows; ++r) painter.drawText(c * 100, 20 + r * 22, texts[static_cast<std::size_t>(i++)]);
    }
}
BENCHMARK(BM_QPainterTexts)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) { return kitbench::run(argc, argv); }
