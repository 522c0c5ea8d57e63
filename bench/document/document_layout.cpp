// Laying out the main text of a 1,000-page document through the page
// driver, every line broken anew (the run of a whole section): on the 600
// dpi reference printer and the screen's information display with the
// installed fonts ("Times New Roman" is drawn with Liberation Serif), and on
// two recording displays with their fixed metrics. One core; the counter
// "pages/s" is the figure to read. Qt's own QTextLayout on the same texts is
// measured by the qtlayout tool beside it (Qt stays out of the system).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <unistd.h>

#include "bench/thousand_pages.h"
#include "document/body/docmodel.h"
#include "document/format/docoptions.h"
#include "kit/draw/recording_display.h"
#include "kit/fonts/font.h"
#include "kit/system/application.h"
#include "tools/listing/bodybuilder.h"
#include "tools/pagedriver.h"
#include "tools/pagepaint.h"

namespace {

std::unique_ptr<qDocModel> thousandPages() {
    const std::string scratch = "/tmp/pelmor-bench-layout-" + std::to_string(::getpid()) + ".body";
    return tools::modelFromBody(tools::bodyBytes(tools::plainBody(benchdoc::paragraphs())), scratch,
                                "/nonexistent-program-folder/");
}

void layOut(benchmark::State& state, qDocModel& model, kit::RecordingDisplay* screen,
            kit::RecordingDisplay* printer) {
    const std::vector<qEditLine*> paragraphs = tools::mainTextParagraphs(model);
    tools::PageDriver driver(model.docInfo);
    int pages = 0;
    for (auto _ : state) {
        pages = driver.run(paragraphs);
        if (screen) {
            state.PauseTiming();
            screen->clearLog();
            printer->clearLog();
            state.ResumeTiming();
        }
    }
    state.counters["pages"] = pages;
    state.counters["paragraphs"] = static_cast<double>(paragraphs.size());
    state.counters["pages/s"] = benchmark::Counter(pages, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_LayoutOnTheReferencePrinter(benchmark::State& state) {
    auto serif = kit::Font::create(kit::FontRequest{"Times New Roman", -100});
    if (!serif || serif->matchedFace() != "Liberation Serif") {
        state.SkipWithError("\"Times New Roman\" is not drawn with Liberation Serif here");
        return;
    }
    auto model = thousandPages();
    if (!model) {
        state.SkipWithError("the document did not read");
        return;
    }
    layOut(state, *model, nullptr, nullptr);
}
BENCHMARK(BM_LayoutOnTheReferencePrinter)->Unit(benchmark::kMillisecond);

void BM_LayoutOnRecordingDisplays(benchmark::State& state) {
    auto model = thousandPages();
    if (!model) {
        state.SkipWithError("the document did not read");
        return;
    }
    kit::RecordingDisplay screen(kit::displaykind::window, 96);
    kit::RecordingDisplay printer(kit::displaykind::printer, 600, 4961, 7016);
    model->docInfo.screenDisplay = &screen;
    model->docInfo.printerDisplay = model->docInfo.secondDisplay = &printer;
    layOut(state, *model, &screen, &printer);
}
BENCHMARK(BM_LayoutOnRecordingDisplays)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    kit::Application app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
