// A save of a 20 MB document over the file it replaces, as the window's
// Save does: the content written to the temporary file, given the old
// file's owner and mode, synced, the backup made and the new file put under
// the name, the folder synced. The file lies in the benchmark's folder on
// the disk it runs on (TMPDIR's, else /tmp), where the syncs wait for the
// disk; a second figure saves a file with a second name, which is
// rewritten in place after its old bytes went to the backup.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/files/safesave.h"
#include "bench/brief.h"
#include "core/streams/stream.h"
#include "kit/dialogs/message.h"

namespace {

namespace fs = std::filesystem;

// The benchmark's own folder, removed when the program ends.
struct Folder {
    fs::path path;
    Folder() {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/pelmor-bench-save-XXXXXX";
        if (::mkdtemp(pattern.data())) path = pattern;
    }
    ~Folder() {
        std::error_code ignored;
        if (!path.empty()) fs::remove_all(path, ignored);
    }
};

void saveOver(benchmark::State& state, bool secondName) {
    static Folder folder;
    if (folder.path.empty()) {
        state.SkipWithError("cannot make the benchmark's folder");
        return;
    }
    const std::size_t size = benchbrief::pick<std::size_t>(20u << 20, 64u << 10);
    const std::string content(size, 'x');
    const fs::path file = folder.path / (secondName ? "named.drf" : "plain.drf");
    // Each run of the benchmark starts from the same files.
    const fs::path alias = folder.path / "alias.drf";
    fs::remove(alias);
    fs::remove(file);
    std::ofstream(file, std::ios::binary) << "the old content";
    if (secondName) fs::create_hard_link(file, alias);
    const qFileName target(nullptr, file.c_str());
    kit::ScriptedAnswerer boxes;
    for (auto _ : state) {
        const int saved = safesave::save(target, "Draft", 'w', [&](qFileStream& out) {
            out.writeBytes(content.data(), static_cast<std::uint32_t>(content.size()));
            return out.error() == 0;
        });
        if (saved != 1) {
            state.SkipWithError("the save failed");
            break;
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(size));
}

void BM_SaveOver(benchmark::State& state) { saveOver(state, false); }
BENCHMARK(BM_SaveOver)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SaveOverAFileWithASecondName(benchmark::State& state) { saveOver(state, true); }
BENCHMARK(BM_SaveOverAFileWithASecondName)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
