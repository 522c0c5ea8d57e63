// Reading 10^6 numbers, as cvrun runs a program: from a 7 MB input file
// through the input-file view (INPUT_READ_NUMBER a line at a time and in one
// op, INPUT_READ_VALUES as a 100,000 x 10 table), beside the same numbers
// read from the same file as a text data file by the data-file ops (a line
// at a time and in one op). Each run loads the input file into a fresh
// input view (or opens the data file) and runs the program to its end; the
// figure is numbers per second of the whole run. "load" is the input view
// taking the file alone.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "bench/kit_main.h"
#include "tools/inputview.h"
#include "tools/listing/listing.h"
#include "tools/runner.h"

namespace {

namespace fs = std::filesystem;

constexpr int lines = 100000;
constexpr int perLine = 10;
constexpr double numbers = static_cast<double>(lines) * perLine;

fs::path folder() { return fs::temp_directory_path() / "pelmor_bench_input"; }

// The sums the programs check: of every number, and of the last line's.
double allSum = 0;
double lastLineSum = 0;

// 100,000 lines of ten numbers "dd.ddd" (from 10.000 to 99.999), blanks
// between them and CR LF after: 7,000,000 bytes.
const std::string& inputFile() {
    static const std::string path = [] {
        fs::create_directories(folder());
        const std::string p = (folder() / "numbers.txt").string();
        std::ofstream out(p, std::ios::binary);
        std::mt19937 random(33);
        char cell[16];
        for (int i = 0; i < lines; ++i) {
            lastLineSum = 0;
            for (int k = 0; k < perLine; ++k) {
                const int thousandths = 10000 + static_cast<int>(random() % 90000);
                std::snprintf(cell, sizeof cell, "%d.%03d", thousandths / 1000, thousandths % 1000);
                out << cell << (k + 1 < perLine ? " " : "\r\n");
                allSum += thousandths / 1000.0;
                lastLineSum += thousandths / 1000.0;
            }
        }
        return p;
    }();
    return path;
}

// A program of the declarations and ops; a failure to assemble is empty.
std::string program(const std::string& name, const std::string& ops) {
    const std::string listing =
        "program\n  proc MAIN main\n    var v real\n    var m real\n    var f datafile\n    var i real\n"
        "    var total real\n"
        "    var zero real const = 0\n    var one real const = 1\n    var ten real const = 10\n"
        "    var million real const = 1000000\n    var count real const = 100000\n"
        "    var file string const = \"numbers.txt\"\n    STATEMENT_LINE 0\n    PUSH_VAR zero\n    ASSIGN i\n" +
        ops +
        // The sum of what was read is kept; the values go, so that the
        // report does not print a million numbers.
        "    STATEMENT_LINE 3\n    PUSH_VAR m\n    PUSH_VAR v\n    RELEASE_VARS 2\n    END_BODY\n  endproc\nend\n";
    fs::create_directories(folder());
    const std::string path = (folder() / name).string();
    std::string error;
    return tools::assembleListing(listing, path, error) ? path : std::string();
}

// v (n zeros) and m (rows x columns zeros).
std::string vectorOf(const char* n) {
    return std::string("    PUSH_VAR ") + n + "\n    PUSH_INDEX_FRAME 1\n    PUSH_VAR zero\n    DIMENSION v\n";
}

// Ops run `count` times.
std::string loop(const std::string& body) {
    return "top:\n    STATEMENT_LINE 1\n" + body +
           "    PUSH_VAR one\n    ADD_STORE i\n    PUSH_VAR i\n    PUSH_VAR count\n    CMP_LT\n    JUMP_IF_TRUE top\n"
           "    STATEMENT_LINE 2\n";
}

// The sum of v (or m) into total.
std::string sumOf(const char* name) { return std::string("    PUSH_VAR ") + name + "\n    SUM 0\n    ASSIGN total\n"; }

// `expected` is one of the sums, known once the file was written.
void run(benchmark::State& state, const std::string& path, bool viaInputView, const double& expected) {
    inputFile();
    if (path.empty()) {
        state.SkipWithError("the program does not assemble");
        return;
    }
    for (auto _ : state) {
        const tools::RunReport report = tools::runProgramFile(path, 0, viaInputView ? inputFile() : std::string());
        if (report.finalStatus != "End of program") {
            state.SkipWithError((report.failure + report.finalStatus).c_str());
            return;
        }
        std::string total;
        for (const std::string& v : report.variables)
            if (v.rfind("total = ", 0) == 0) total = v.substr(8);
        if (std::abs(std::atof(total.c_str()) - expected) > 1e-6 * expected) {
            state.SkipWithError(("the sum read is " + total).c_str());
            return;
        }
    }
    state.counters["numbers/s"] = benchmark::Counter(numbers, benchmark::Counter::kIsIterationInvariantRate);
}

void InputReadNumberPerLine(benchmark::State& state) {
    static const std::string path = program(
        "input_lines.cvx",
        vectorOf("ten") + loop("    PUSH_VAR v\n    SET_LIST_COUNT 1\n    INPUT_READ_NUMBER\n") + sumOf("v"));
    run(state, path, true, lastLineSum);
}

void InputReadNumberOneOp(benchmark::State& state) {
    static const std::string path =
        program("input_all.cvx",
                vectorOf("million") + "    PUSH_VAR v\n    SET_LIST_COUNT 1\n    INPUT_READ_NUMBER\n" + sumOf("v"));
    run(state, path, true, allSum);
}

void InputReadValuesTable(benchmark::State& state) {
    static const std::string path =
        program("input_table.cvx", "    PUSH_VAR count\n    PUSH_VAR ten\n    PUSH_INDEX_FRAME 2\n    PUSH_VAR zero\n"
                                   "    DIMENSION m\n    PUSH_VAR m\n    SET_LIST_COUNT 1\n    INPUT_READ_VALUES\n" +
                                       sumOf("m") + "    PUSH_VAR total\n    SUM 0\n    ASSIGN total\n");
    run(state, path, true, allSum);
}

void DataFileReadPerLine(benchmark::State& state) {
    static const std::string path = program(
        "file_lines.cvx", vectorOf("ten") + "    PUSH_VAR file\n    OPEN_DATA_FILE f\n" +
                              loop("    PUSH_VAR v\n    SET_LIST_COUNT 1\n    READ_FILE_VALUES f\n") +
                              "    CLOSE_DATA_FILE f\n" + sumOf("v"));
    run(state, path, false, lastLineSum);
}

void DataFileReadOneOp(benchmark::State& state) {
    static const std::string path =
        program("file_all.cvx", vectorOf("million") + "    PUSH_VAR file\n    OPEN_DATA_FILE f\n    PUSH_VAR v\n"
                                                      "    SET_LIST_COUNT 1\n    READ_FILE_VALUES f\n    CLOSE_DATA_FILE f\n" +
                                    sumOf("v"));
    run(state, path, false, allSum);
}

void InputViewLoad(benchmark::State& state) {
    const std::string& path = inputFile();
    for (auto _ : state) {
        tools::InputView view;
        std::string why;
        if (!view.load(path, why)) {
            state.SkipWithError(("the input file does not load: " + why).c_str());
            return;
        }
    }
    state.counters["MB/s"] = benchmark::Counter(7.0, benchmark::Counter::kIsIterationInvariantRate);
}

BENCHMARK(InputReadNumberPerLine)->Unit(benchmark::kMillisecond);
BENCHMARK(InputReadNumberOneOp)->Unit(benchmark::kMillisecond);
BENCHMARK(InputReadValuesTable)->Unit(benchmark::kMillisecond);
BENCHMARK(DataFileReadPerLine)->Unit(benchmark::kMillisecond);
BENCHMARK(DataFileReadOneOp)->Unit(benchmark::kMillisecond);
BENCHMARK(InputViewLoad)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return kitbench::run(argc, argv); }
