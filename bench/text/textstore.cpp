// The line store beside a std::vector<std::string> doing the same work:
// loading a 10 MB plain-text file of 200,000 lines, 10^5 character inserts
// and 10^4 line splits at seeded random places, random line lookups, 10^5
// steps undone and redone (the vector keeps a log of inverse operations),
// and the heap bytes held after loading.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "bench/text_file.h"
#include "core/streams/stream.h"
#include "text/store/textstream.h"

namespace {

using benchtext::fileLines;
using benchtext::textFile;

// Each store benchmark is paired with a vector one that seeds its generator alike and draws the
// line before the column, so both sides follow the same random sequence over the same text. The
// edit benchmarks load a fresh copy with the timer paused in every pass, since the edits change
// it, and then time the edits. The lookup benchmarks change nothing and load once. The load
// benchmarks time the loading itself and take the difference of two heap readings as the size
// held.
std::size_t heapInUse() { return mallinfo2().uordblks; }

void loadStore(qTextStream& store) {
    qFileStream in(textFile().c_str(), 'r');
    store.loadText(in);
}

// The file is read in binary and split at each LF, so the CR of a CR LF ending is still on the
// line and is taken off here. Only one CR is removed, and an empty line is kept as an empty
// string.
std::vector<std::string> loadVector() {
    std::vector<std::string> lines;
    std::ifstream in(textFile(), std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(std::move(line));
    }
    return lines;
}

void BM_LoadStore(benchmark::State& state) {
    // Asking for the file before the loop keeps whatever its first call has to do out of the
    // timing.
    textFile();
    std::size_t held = 0;
    for (auto _ : state) {
        std::size_t before = heapInUse();
        qTextStream store(1, 1);
        loadStore(store);
        // The second reading is taken while the store is still alive; after the closing brace its
        // memory would no longer count. The counter reports the last pass, in units of 10^6 bytes.
        held = heapInUse() - before;
        benchmark::DoNotOptimize(store.lineCount());
    }
    state.counters["heapMB"] = double(held) / 1e6;
}

void BM_LoadVector(benchmark::State& state) {
    textFile();
    std::size_t held = 0;
    for (auto _ : state) {
        std::size_t before = heapInUse();
        auto lines = loadVector();
        held = heapInUse() - before;
        benchmark::DoNotOptimize(lines.size());
    }
    state.counters["heapMB"] = double(held) / 1e6;
}

void BM_CharInsertsStore(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        qTextStream store(1, 1);
        loadStore(store);
        std::mt19937 rng(7);
        state.ResumeTiming();
        for (int i = 0; i < 100000; ++i) {
            int line = int(rng() % unsigned(store.lineCount()));
            // The + 1 lets a character go in after the last one: a line of length 5 gives columns
            // 0 to 5. It also keeps the divisor from being zero on an empty line, which gives
            // column 0.
            int col = int(rng() % unsigned(store.lineLength(line) + 1));
            store.insertChar(line, col, char('a' + i % 26));
        }
        // Emptying the store is kept out of the insert time. The timer has to run again before the
        // pass ends, because the library stops it itself when the loop finishes.
        state.PauseTiming();
        store.clearAll();
        state.ResumeTiming();
    }
}

void BM_CharInsertsVector(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto lines = loadVector();
        std::mt19937 rng(7);
        state.ResumeTiming();
        for (int i = 0; i < 100000; ++i) {
            std::size_t line = rng() % lines.size();
            std::size_t col = rng() % (lines[line].size() + 1);
            lines[line].insert(lines[line].begin() + long(col), char('a' + i % 26));
        }
    }
}

void BM_LineSplitsStore(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        qTextStream store(1, 1);
        loadStore(store);
        std::mt19937 rng(11);
        state.ResumeTiming();
        for (int i = 0; i < 10000; ++i) {
            // The line count is read anew for every split, so lines made by earlier splits can be
            // chosen too.
            int line = int(rng() % unsigned(store.lineCount()));
            int col = int(rng() % unsigned(store.lineLength(line) + 1));
            store.insertChar(line, col, '\n');
        }
        state.PauseTiming();
        store.clearAll();
        state.ResumeTiming();
    }
}

void BM_LineSplitsVector(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto lines = loadVector();
        std::mt19937 rng(11);
        state.ResumeTiming();
        for (int i = 0; i < 10000; ++i) {
            std::size_t line = rng() % lines.size();
            std::size_t col = rng() % (lines[line].size() + 1);
            // The tail has to be copied before resize cuts it off: "hello" split at column 2
            // leaves "he" and puts "llo" on the next line.
            std::string tail = lines[line].substr(col);
            lines[line].resize(col);
            lines.insert(lines.begin() + long(line) + 1, std::move(tail));
        }
    }
}

void BM_RandomLineAtStore(benchmark::State& state) {
    qTextStream store(1, 1);
    loadStore(store);
    std::mt19937 rng(3);
    // The lengths are summed and the sum handed to DoNotOptimize so that the compiler cannot drop
    // the lookups.
    long sum = 0;
    for (auto _ : state) sum += store.lineLength(int(rng() % unsigned(fileLines)));
    benchmark::DoNotOptimize(sum);
}

void BM_RandomLineAtVector(benchmark::State& state) {
    auto lines = loadVector();
    std::mt19937 rng(3);
    long sum = 0;
    for (auto _ : state) sum += long(lines[rng() % lines.size()].size());
    benchmark::DoNotOptimize(sum);
}

// 10^5 steps of one typed character each, then all undone and all redone.
void BM_UndoRedoStore(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        qTextStream store(1, 1);
        loadStore(store);
        std::mt19937 rng(5);
        for (int i = 0; i < 100000; ++i) {
            int line = int(rng() % unsigned(store.lineCount()));
            store.insertChar(line, int(rng() % unsigned(store.lineLength(line) + 1)), 'q');
            // Ending the step after each character gives the undo loop single-character steps to
            // walk, matching the one log entry per character on the vector side.
            store.beginStep();
        }
        state.ResumeTiming();
        while (store.canUndo()) store.undo();
        while (store.canRedo()) store.redo();
        state.PauseTiming();
        store.clearAll();
        state.ResumeTiming();
    }
}

void BM_UndoRedoVector(benchmark::State& state) {
    struct Inverse {
        std::size_t line, col;
        char c;
    };
    for (auto _ : state) {
        state.PauseTiming();
        auto lines = loadVector();
        std::vector<Inverse> log;
        std::mt19937 rng(5);
        for (int i = 0; i < 100000; ++i) {
            std::size_t line = rng() % lines.size();
            std::size_t col = rng() % (lines[line].size() + 1);
            lines[line].insert(lines[line].begin() + long(col), 'q');
            log.push_back({line, col, 'q'});
        }
        state.ResumeTiming();
        // Undoing must go from the newest entry to the oldest, because a later insert shifts
        // earlier ones on its line. After a 'q' at column 3 and another at column 1, the first
        // stands at column 4; erasing column 1 first brings it back to 3, where its entry expects
        // it.
        for (auto it = log.rbegin(); it != log.rend(); ++it) lines[it->line].erase(it->col, 1);
        // Redoing goes forwards, so each column is again valid for the text as it stood when the
        // entry was logged.
        for (const Inverse& op : log) lines[op.line].insert(lines[op.line].begin() + long(op.col), op.c);
    }
}

}  // namespace

BENCHMARK(BM_LoadStore)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_LoadVector)->Unit(benchmark::kMillisecond)->Iterations(3);
// The count is fixed because the library would otherwise choose it from the measured time, which
// leaves out the paused loading, and could repeat the costly load many times.
BENCHMARK(BM_CharInsertsStore)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_CharInsertsVector)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_LineSplitsStore)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_LineSplitsVector)->Unit(benchmark::kMillisecond)->Iterations(3);
// A single lookup is very short, so the library is left to choose the number of passes.
BENCHMARK(BM_RandomLineAtStore);
BENCHMARK(BM_RandomLineAtVector);
BENCHMARK(BM_UndoRedoStore)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_UndoRedoVector)->Unit(benchmark::kMillisecond)->Iterations(3);
