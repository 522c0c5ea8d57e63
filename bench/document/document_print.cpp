// Printing the 1,000-page document to PDF: the document laid out beforehand
// in an offscreen editor window on the application's printer (the 600 dpi
// PDF printer, A4, the installed fonts), then printed whole through the
// kit's print job, as the Print command does it (without the status box,
// whose idle passes only take turns with the pages). Counters: pages/s and
// the PDF's bytes per page.
//
// Beside it, Qt's QTextDocument::print into a QPdfWriter (600 dpi, A4,
// the same face and size, the texts with their codes stripped). The kit's
// printer alone (a page of plain runs through a job) is bench_kit_text's
// BM_PrinterPage. Qt stays on the benchmark's side.
#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QFont>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QTextDocument>
#include <QTextOption>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

#include "bench/kit_main.h"
#include "bench/thousand_pages.h"
#include "core/draw/printerdisplay.h"
#include "document/editor/doceditor.h"
#include "kit/fonts/font.h"
#include "kit/print/print_job.h"
#include "kit/system/application.h"
#include "kit/window/mdi.h"
#include "tools/listing/bodybuilder.h"

namespace {

kit::Application& app() { return *kit::Application::instance(); }

std::string scratch(const char* what) {
    const char* tmp = std::getenv("TMPDIR");
    return std::string(tmp ? tmp : "/tmp") + "/pelmor-bench-print-" + std::to_string(::getpid()) + what;
}

// The document laid out on the printer in a shown window.
struct PrintWindow {
    kit::FrameWindow frame{"bench"};
    qPrinterDisplay printer{kit::PrinterSetup{}};
    std::unique_ptr<qDocEditor> editor;
    bool ok = false;

    PrintWindow() {
        frame.move(0, 0, 1000, 800);
        frame.show(kit::showcmd::normal);
        editor = std::make_unique<qDocEditor>(frame, "/nonexistent-program-folder/");
        if (editor->getCreateStatus() != 0) return;
        editor->setPrinterDevice(&printer);
        editor->readPrinterGeometry();
        editor->placeToFill();
        editor->show();
        app().pumpEvents();
        ok = benchdoc::readThousandPages(*editor);
        while (ok && editor->idleRegistered) {
            if (!app().runIdlePasses(1)) app().pumpEvents();
        }
    }
};

void BM_DocumentPrintsToPdf(benchmark::State& state) {
    auto serif = kit::Font::create(kit::FontRequest{"Times New Roman", -100});
    if (!serif || serif->matchedFace() != "Liberation Serif") {
        state.SkipWithError("\"Times New Roman\" is not drawn with Liberation Serif here");
        return;
    }
    PrintWindow w;
    if (!w.ok) {
        state.SkipWithError("the document did not read");
        return;
    }
    const std::string file = scratch(".pdf");
    int pages = 0;
    for (auto _ : state) {
        w.editor->setPrintRange(true, false, 0, 0);
        kit::PrintJob job(w.printer, w.editor->printable());
        job.setTitle("Pelmor - Document: bench");
        job.setOutputFile(file);
        if (!job.run()) {
            state.SkipWithError(job.error().c_str());
            break;
        }
        pages = job.pageNumber();
        w.editor->endPrinting();
    }
    std::error_code error;
    const auto bytes = std::filesystem::file_size(file, error);
    std::remove(file.c_str());
    state.counters["pages"] = pages;
    state.counters["bytes/page"] = pages ? static_cast<double>(bytes) / pages : 0;
    state.counters["pages/s"] = benchmark::Counter(pages, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_DocumentPrintsToPdf)->Unit(benchmark::kMillisecond)->Iterations(2);

// Qt's own text document on the same texts, printed into a PDF writer at
// the same resolution and paper.
void BM_QTextDocumentPrintsToPdf(benchmark::State& state) {
    QTextDocument doc;
    QFont font(QStringLiteral("Times New Roman"));
    font.setPointSize(12);
    font.setKerning(false);
    doc.setDefaultFont(font);
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    doc.setDefaultTextOption(option);
    QString text;
    for (const std::string& p : benchdoc::paragraphs()) {
        if (!text.isEmpty()) text += QChar('\n');
        const std::string chars = tools::textOnly(p);
        text += QString::fromLatin1(chars.data(), static_cast<int>(chars.size()));
    }
    doc.setPlainText(text);
    int pages = 0;
    qint64 bytes = 0;
    for (auto _ : state) {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        writer.setResolution(600);
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                         QMarginsF(31.75, 25.4, 31.75, 25.4), QPageLayout::Millimeter));
        doc.print(&writer);
        // The pages printed are the page objects of the PDF (the document's
        // own count is of its unprinted layout).
        const QByteArray& pdf = buffer.data();
        pages = static_cast<int>(pdf.count("/Type /Page\n") + pdf.count("/Type /Page ") + pdf.count("/Type /Page/") +
                                 pdf.count("/Type /Page>"));
        bytes = pdf.size();
    }
    state.counters["pages"] = pages;
    state.counters["bytes/page"] = pages ? static_cast<double>(bytes) / pages : 0;
    state.counters["pages/s"] = benchmark::Counter(pages, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_QTextDocumentPrintsToPdf)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

int main(int argc, char** argv) { return kitbench::run(argc, argv); }
