// Reading and writing the body of a 1,000-page document beside one fread of
// the same file. The document: 7,500 main-text paragraphs of about 420
// bytes (six lines of 70 characters, about 7.5 paragraphs a page), each with
// attribute codes, a tab and a page-number field, in the formats a saved
// document holds.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bench/thousand_pages.h"
#include "core/streams/stream.h"
#include "document/body/docmodel.h"
#include "tools/listing/bodybuilder.h"

namespace {

// Feeds only the "paragraphs" counter; the document's real length comes from
// benchdoc::paragraphs(), so the two must be kept in step.
constexpr int kParagraphs = 7500;

// Builds the file on the first call and returns the remembered path afterwards, so all the
// benchmarks here work on the same bytes. The process id in the name keeps programs running side
// by side apart.
const std::string& bodyFile() {
    static std::string path;
    if (!path.empty()) return path;
    path = "/tmp/pelmor-bench-body-" + std::to_string(::getpid()) + ".bin";
    // A body with seven empty sections, then the paragraphs added.
    const std::string empty = path + ".empty";
    {
        qFileStream out(empty.c_str(), 'w');
        qDocModel blank("");
        blank.makeEmptySection(qSection::headerNormal);
        for (int s = 1; s < kSectionCount; ++s) blank.makeEmptySection(sectionAtStoreIndex(s));
        blank.writeBody(out);
        out.close();
    }
    qDocModel doc("");
    {
        qFileStream in(empty.c_str(), 'r');
        doc.readBody(in);
    }
    std::remove(empty.c_str());
    // `line` moves on by one with each insertion, so every paragraph goes in after the one before
    // it and the texts keep their order.
    int line = doc.mainTextStart();
    for (const std::string& text : benchdoc::paragraphs())
        doc.insertParagraphAfter(line++, text.data(), static_cast<int>(text.size()));
    qFileStream out(path.c_str(), 'w');
    doc.writeBody(out);
    out.close();
    // Registered after the static `path` was constructed, so at exit the handler runs before the
    // string is destroyed and can still read it.
    std::atexit([] { std::remove(path.c_str()); });
    return path;
}

// Each benchmark calls this ahead of its loop, which also gets the file built outside the timed
// part.
long fileSize() {
    std::FILE* f = std::fopen(bodyFile().c_str(), "rb");
    std::fseek(f, 0, SEEK_END);
    const long n = std::ftell(f);
    std::fclose(f);
    return n;
}

void BM_FreadWholeFile(benchmark::State& state) {
    const long size = fileSize();
    std::vector<char> buffer(static_cast<std::size_t>(size));
    for (auto _ : state) {
        std::FILE* f = std::fopen(bodyFile().c_str(), "rb");
        benchmark::DoNotOptimize(std::fread(buffer.data(), 1, buffer.size(), f));
        std::fclose(f);
    }
    state.SetBytesProcessed(state.iterations() * size);
}
BENCHMARK(BM_FreadWholeFile)->Unit(benchmark::kMillisecond);

// Each pass times a new model and stream from construction to destruction, not the parsing alone.
void BM_ReadBody(benchmark::State& state) {
    const long size = fileSize();
    for (auto _ : state) {
        qDocModel doc("");
        qFileStream in(bodyFile().c_str(), 'r');
        if (!doc.readBody(in)) state.SkipWithError("the body did not read");
        benchmark::DoNotOptimize(doc.lineCount());
    }
    state.SetBytesProcessed(state.iterations() * size);
    state.counters["paragraphs"] = kParagraphs;
}
BENCHMARK(BM_ReadBody)->Unit(benchmark::kMillisecond);

// The model is read once, untimed. Closing the stream belongs to the timed pass, and a failed
// close counts as a failed write.
void BM_WriteBody(benchmark::State& state) {
    const long size = fileSize();
    qDocModel doc("");
    {
        qFileStream in(bodyFile().c_str(), 'r');
        doc.readBody(in);
    }
    const std::string out = bodyFile() + ".out";
    for (auto _ : state) {
        qFileStream stream(out.c_str(), 'w');
        if (!doc.writeBody(stream) || !stream.close()) state.SkipWithError("the body did not write");
    }
    std::remove(out.c_str());
    state.SetBytesProcessed(state.iterations() * size);
}
BENCHMARK(BM_WriteBody)->Unit(benchmark::kMillisecond);

}  // namespace
