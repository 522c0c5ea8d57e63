// A listing assembled beside the benchmark's user library, linked with the
// libraries bound, and run by an executor to its end: the program side of
// the library-call and call-back benchmarks.
#pragma once

#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include "interp/libraries/dllbind.h"
#include "interp/run/executor.h"
#include "interp/module/function.h"
#include "interp/module/module.h"
#include "interp/module/moduletree.h"
#include "interp/io/output.h"
#include "kit/dialogs/message.h"
#include "tools/listing/listing.h"
#include "app/files/progfile.h"
#include "values/value/qdata.h"

namespace benchprogram {

inline const std::string libraryFile = std::string(PELMOR_BENCH_USERLIB) + "/libbench.so";

class Program {
public:
    // `name` is the program file's name in a folder of the program's own,
    // where "bench.dll" finds its copy of libbench.so: benchmark programs
    // that run at the same time never write over a library another one has
    // loaded. On failure the state is told why and ok() is false.
    Program(benchmark::State& state, const std::string& listing, const std::string& name)
        : folder_(privateFolder()) {
        if (folder_.empty()) {
            state.SkipWithError("no folder for the program");
            return;
        }
        std::error_code copied;
        if (!std::filesystem::copy_file(libraryFile, folder_ / "libbench.so", copied)) {
            state.SkipWithError(("the user library was not copied: " + copied.message()).c_str());
            return;
        }
        const std::string path = (folder_ / name).string();
        std::string error;
        if (!tools::assembleListing(listing, path, error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        qExModule::dllBinder = &bindUserLibraries;
        kit::ScriptedAnswerer boxes;
        tree_ = std::make_unique<qProgramTree>(path);
        qString message;
        if (!progfile::readProgramFile(*tree_).bodyRead || !tree_->code() || !tree_->linkForRun(message)) {
            state.SkipWithError("the program does not link");
            return;
        }
        ok_ = true;
    }

    ~Program() {
        std::error_code ignored;
        if (!folder_.empty()) std::filesystem::remove_all(folder_, ignored);
    }
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    bool ok() const { return ok_; }
    qExecutor& ex() { return ex_; }

    // Runs the program from its start to its end; false on an error.
    bool run() {
        ex_.init(tree_->code(), folder_.string());
        int status = 0, r = 0;
        do {
            r = ex_.run(0, &status);
        } while (r == 0 && status != qExecutor::statusEnd);
        return r == 0;
    }

    double real(const char* name) {
        const qVar* v = tree_->code()->mainBody()->variableByName(name, false);
        return v && v->value ? static_cast<double>(v->value->getReal()) : 0.0;
    }

private:
    static std::filesystem::path privateFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "pelmor-bench-XXXXXX").string();
        return mkdtemp(pattern.data()) ? std::filesystem::path(pattern) : std::filesystem::path();
    }

    std::filesystem::path folder_;
    std::unique_ptr<qProgramTree> tree_;
    qTextOutput draft_;
    qExecutor ex_{&draft_, nullptr, nullptr};
    bool ok_ = false;
};

}  // namespace benchprogram
