// Background pagination in the document editor: the 1,000-page document in
// an offscreen editor window (on the 600 dpi reference printer with the
// installed fonts), driven only by idle passes, as the main loop would
// drive it:
//   - from scratch: the whole main text broken anew;
//   - after a page-1 paragraph grows by two lines: every later page moves
//     (a page of this document holds eight paragraphs of six lines and has
//     room for one line more, so a single line would fit in its slack);
//   - after a change that keeps the paragraph's height: the run stops as
//     soon as the positions meet the old layout again.
// Counters: pages/s, the idle passes of one pagination and its longest pass
// (ms, the mean over the iterations). Beside them the page driver (the paragraph layout in one call) on
// the same document and displays, and Qt's QTextDocument paginating the same
// texts (codes stripped) in the same face, size, column and page height:
// from scratch and after an insert at the start. Qt stays on the
// benchmark's side: the system's libraries do not use it.
#include <benchmark/benchmark.h>

#include <QAbstractTextDocumentLayout>
#include <QFont>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextOption>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <unistd.h>

#include "bench/kit_main.h"
#include "bench/thousand_pages.h"
#include "core/streams/stream.h"
#include "document/editor/doceditor.h"
#include "document/para/paraspec.h"
#include "kit/fonts/font.h"
#include "kit/system/application.h"
#include "kit/window/mdi.h"
#include "text/store/editstr.h"
#include "tools/listing/bodybuilder.h"
#include "tools/pagedriver.h"

namespace {

kit::Application& app() { return *kit::Application::instance(); }

// A shown frame with an editor filling it, holding the 1,000-page document
// laid out once.
struct EditorWindow : benchdoc::ThousandPageWindow {
    EditorWindow() {
        if (ok) idleUntilDone();
    }

    struct Passes {
        int passes = 0;
        double longest = 0;  // seconds
    };

    // Idle passes until the editor's task is gone; events that arrive
    // meanwhile are handled between passes (a pass does nothing while one
    // waits).
    Passes idleUntilDone() {
        Passes out;
        while (editor->idleRegistered) {
            const auto start = std::chrono::steady_clock::now();
            const int ran = app().runIdlePasses(1);
            const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            if (ran) {
                ++out.passes;
                out.longest = std::max(out.longest, seconds);
            } else {
                app().pumpEvents();
            }
        }
        return out;
    }

    int paragraph(int k) const { return editor->mainTextStart() + k; }
};



// longest: the longest passes of all iterations added up (seconds).
void report(benchmark::State& state, int pages, const EditorWindow::Passes& p, double longest) {
    state.counters["pages"] = pages;
    state.counters["passes"] = p.passes;
    state.counters["longest pass ms"] = benchmark::Counter(longest * 1000, benchmark::Counter::kAvgIterations);
    state.counters["pages/s"] = benchmark::Counter(pages, benchmark::Counter::kIsIterationInvariantRate);
}

// A new window for a benchmark, or null with the benchmark skipped.
std::unique_ptr<EditorWindow> readyWindow(benchmark::State& state) {
    auto serif = kit::Font::create(kit::FontRequest{"Times New Roman", -100});
    if (!serif || serif->matchedFace() != "Liberation Serif") {
        state.SkipWithError("\"Times New Roman\" is not drawn with Liberation Serif here");
        return nullptr;
    }
    auto w = std::make_unique<EditorWindow>();
    if (w->ok) return w;
    state.SkipWithError("the document did not read");
    return nullptr;
}

void BM_EditorPaginatesFromScratch(benchmark::State& state) {
    const std::unique_ptr<EditorWindow> w = readyWindow(state);
    if (!w) return;
    EditorWindow::Passes p;
    double longest = 0;
    for (auto _ : state) {
        w->editor->restartSection(6);  // the main text, every line broken anew
        p = w->idleUntilDone();
        longest += p.longest;
    }
    report(state, w->editor->pageCount(), p, longest);
}
BENCHMARK(BM_EditorPaginatesFromScratch)->Unit(benchmark::kMillisecond);

// What the paragraph on page 1 gains at its end: two lines of its own.
constexpr char kLine[] = "\rgrown\rgrown";
constexpr int kLineLength = sizeof kLine - 1;

void BM_EditorAfterAParagraphGrowsTwoLines(benchmark::State& state) {
    const std::unique_ptr<EditorWindow> w = readyWindow(state);
    if (!w) return;
    qDocEditor& e = *w->editor;
    const int p = w->paragraph(1);
    EditorWindow::Passes passes;
    double longest = 0;
    for (auto _ : state) {
        qEditLine* line = e.lineRecord(p);
        line->insertChars(line->length, kLine, kLineLength, false);
        e.restartAtParagraph(p, p);
        passes = w->idleUntilDone();
        longest += passes.longest;
        state.PauseTiming();
        line = e.lineRecord(p);
        line->deleteChars(line->length - kLineLength, kLineLength);
        e.restartAtParagraph(p, p);
        w->idleUntilDone();
        state.ResumeTiming();
    }
    report(state, e.pageCount(), passes, longest);
}
BENCHMARK(BM_EditorAfterAParagraphGrowsTwoLines)->Unit(benchmark::kMillisecond);

void BM_EditorAfterASameHeightChange(benchmark::State& state) {
    const std::unique_ptr<EditorWindow> w = readyWindow(state);
    if (!w) return;
    qDocEditor& e = *w->editor;
    const int p = w->paragraph(1);
    EditorWindow::Passes passes;
    double longest = 0;
    for (auto _ : state) {
        // A letter of the first line's text replaced by itself: the same
        // breaks, the same height.
        qEditLine* line = e.lineRecord(p);
        const char c = line->text[10];
        line->deleteChars(10, 1);
        line->insertChars(10, &c, 1, false);
        e.restartAtParagraph(p, p);
        passes = w->idleUntilDone();
        longest += passes.longest;
    }
    state.counters["passes"] = passes.passes;
    state.counters["longest pass ms"] = benchmark::Counter(longest * 1000, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_EditorAfterASameHeightChange)->Unit(benchmark::kMicrosecond);

// The page driver on the editor's own paragraphs and displays.
void BM_PageDriverOnTheSameDocument(benchmark::State& state) {
    const std::unique_ptr<EditorWindow> w = readyWindow(state);
    if (!w) return;
    qDocEditor& e = *w->editor;
    const std::vector<qEditLine*> paragraphs = tools::mainTextParagraphs(e);
    tools::PageDriver driver(e.docInfo);
    driver.widowControl = e.widowControl;
    driver.orphanControl = e.orphanControl;
    int pages = 0;
    for (auto _ : state) pages = driver.run(paragraphs);
    state.counters["pages"] = pages;
    state.counters["pages/s"] = benchmark::Counter(pages, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_PageDriverOnTheSameDocument)->Unit(benchmark::kMillisecond);

// --- Qt's QTextDocument on the same texts ------------------------------------------------------------

// 12 points on the 600 dpi reference printer: 100 pixels; the column of
// 146.5 mm (3460 dots) and the text height of a page, 246.2 mm (5816 dots).
std::unique_ptr<QTextDocument> qtDocument() {
    auto doc = std::make_unique<QTextDocument>();
    QFont font(QStringLiteral("Times New Roman"));
    font.setPixelSize(100);
    font.setKerning(false);
    doc->setDefaultFont(font);
    doc->setDocumentMargin(0);
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    doc->setDefaultTextOption(option);
    doc->setPageSize(QSizeF(3460, 5816));
    QString text;
    for (const std::string& p : benchdoc::paragraphs()) {
        if (!text.isEmpty()) text += QChar(QChar::ParagraphSeparator);
        const std::string chars = tools::textOnly(p);
        text += QString::fromLatin1(chars.data(), static_cast<int>(chars.size()));
    }
    doc->setPlainText(text.replace(QChar(QChar::ParagraphSeparator), QChar('\n')));
    return doc;
}

void BM_QTextDocumentPaginatesFromScratch(benchmark::State& state) {
    std::unique_ptr<QTextDocument> doc = qtDocument();
    int pages = 0;
    for (auto _ : state) {
        doc->markContentsDirty(0, doc->characterCount());
        pages = doc->pageCount();
    }
    state.counters["pages"] = pages;
    state.counters["pages/s"] = benchmark::Counter(pages, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_QTextDocumentPaginatesFromScratch)->Unit(benchmark::kMillisecond);

void BM_QTextDocumentAfterAnInsertAtTheStart(benchmark::State& state) {
    std::unique_ptr<QTextDocument> doc = qtDocument();
    int pages = doc->pageCount();
    QTextCursor cursor(doc.get());
    for (auto _ : state) {
        cursor.setPosition(0);
        cursor.insertText(QStringLiteral("grown "));
        pages = doc->pageCount();
        state.PauseTiming();
        cursor.setPosition(0);
        cursor.setPosition(6, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
        doc->pageCount();
        state.ResumeTiming();
    }
    state.counters["pages"] = pages;
}
BENCHMARK(BM_QTextDocumentAfterAnInsertAtTheStart)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return kitbench::run(argc, argv); }
