// The RTF export and the Copy command on the 1,000-page document (7,500
// paragraphs of about 420 bytes with attribute codes, a tab and a
// page-number field), laid out beforehand in an offscreen editor:
//   - the export into memory and into a file (text mode, CR LF), in MB/s of
//     RTF written, beside the body writer on the same document and one
//     fwrite of the same RTF bytes;
//   - Select All and Copy into the in-memory clipboard and into Qt's (the
//     kit's own), in ms, beside the body writer's time.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <sstream>
#include <string>

#include "bench/kit_main.h"
#include "bench/thousand_pages.h"
#include "core/streams/stream.h"
#include "document/editor/doceditor.h"
#include "kit/system/application.h"
#include "kit/window/clipboard.h"
#include "kit/window/mdi.h"

namespace {

std::string scratch(const char* what) {
    return "/tmp/pelmor-bench-rtf-" + std::to_string(::getpid()) + what;
}

// The document read into an editor in a shown frame and laid out to its end.
struct Document : benchdoc::ThousandPageWindow {
    Document() {
        if (ok) settle();
    }
    // The layout and the queue worked off, the idle task gone.
    void settle() {
        editor->completePendingWork();
        while (editor->idleRegistered) kit::Application::instance()->runIdlePasses(1);
    }
};

Document& document(benchmark::State& state) {
    Document& doc = kitbench::once<Document>();
    if (!doc.ok) state.SkipWithError("the document did not read");
    return doc;
}

const std::string& rtfBytes(Document& doc) {
    static std::string bytes;
    if (bytes.empty()) {
        std::ostringstream out;
        doc.editor->exportRtf(out);
        bytes = out.str();
    }
    return bytes;
}

void BM_ExportRtfToMemory(benchmark::State& state) {
    Document& doc = document(state);
    if (!doc.ok) return;
    std::size_t size = 0;
    for (auto _ : state) {
        std::ostringstream out;
        if (!doc.editor->exportRtf(out)) state.SkipWithError("the export failed");
        size = out.str().size();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
    state.counters["pages"] = doc.editor->pageCount();
}
BENCHMARK(BM_ExportRtfToMemory)->Unit(benchmark::kMillisecond);

void BM_ExportRtfToFile(benchmark::State& state) {
    Document& doc = document(state);
    if (!doc.ok) return;
    const std::string path = scratch(".rtf");
    for (auto _ : state) {
        qFileStream out(path.c_str(), 's');
        if (!doc.editor->exportRtf(out) || !out.close()) state.SkipWithError("the export failed");
    }
    std::remove(path.c_str());
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * rtfBytes(doc).size()));
}
BENCHMARK(BM_ExportRtfToFile)->Unit(benchmark::kMillisecond);

// One fwrite of the same RTF bytes: the file system's share.
void BM_FwriteSameBytes(benchmark::State& state) {
    Document& doc = document(state);
    if (!doc.ok) return;
    const std::string& bytes = rtfBytes(doc);
    const std::string path = scratch(".raw");
    for (auto _ : state) {
        std::FILE* f = std::fopen(path.c_str(), "wb");
        benchmark::DoNotOptimize(std::fwrite(bytes.data(), 1, bytes.size(), f));
        std::fclose(f);
    }
    std::remove(path.c_str());
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_FwriteSameBytes)->Unit(benchmark::kMillisecond);

void BM_WriteBodySameDocument(benchmark::State& state) {
    Document& doc = document(state);
    if (!doc.ok) return;
    const std::string path = scratch(".body.out");
    std::int64_t size = 0;
    for (auto _ : state) {
        qFileStream out(path.c_str(), 'w');
        if (!doc.editor->writeBody(out)) state.SkipWithError("the body did not write");
        size = out.tell();
        out.close();
    }
    std::remove(path.c_str());
    state.SetBytesProcessed(state.iterations() * size);
}
BENCHMARK(BM_WriteBodySameDocument)->Unit(benchmark::kMillisecond);

// Select All and Copy; the wait cursor the copy leaves goes before the next.
void copyAll(benchmark::State& state, kit::Clipboard* clipboard) {
    Document& doc = document(state);
    if (!doc.ok) return;
    std::unique_ptr<kit::ScopedClipboard> scoped;
    if (clipboard) scoped = std::make_unique<kit::ScopedClipboard>(*clipboard);
    for (auto _ : state) {
        doc.editor->selectAll();
        doc.settle();
        doc.editor->copyToClipboard();
        doc.settle();
    }
    std::string text;
    kit::clipboard().text(text);
    state.counters["text MB"] = static_cast<double>(text.size()) / 1e6;
}

void BM_SelectAllCopyMemoryClipboard(benchmark::State& state) {
    kit::MemoryClipboard memory;
    copyAll(state, &memory);
}
BENCHMARK(BM_SelectAllCopyMemoryClipboard)->Unit(benchmark::kMillisecond);

void BM_SelectAllCopyQtClipboard(benchmark::State& state) { copyAll(state, nullptr); }
BENCHMARK(BM_SelectAllCopyQtClipboard)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return kitbench::run(argc, argv); }
