// A save of a document over the file it replaces, as the window's Save
// does, by both of the save's roads: a plain file is replaced (the content
// written to a temporary file, synced, the old file kept as the backup and
// the new one renamed over the name, the folder synced); a file with a
// second name is rewritten in place (its old bytes copied to the backup and
// synced, then the file rewritten from the temporary and synced). Each road
// saves 20 MB and 200 MB, in a folder on the disk the benchmark runs on
// (TMPDIR's, else /tmp), where the syncs wait for the disk, and in one on
// tmpfs (/dev/shm), where they return at once and the time is that of
// moving the bytes. Beside the time, `writes` counts the write calls one
// save makes: the kernel's count of this thread's write-like calls (write,
// pwrite, copy_file_range, each one call whatever it moves; a
// copy_file_range that finds nothing left to copy is not counted), read
// from /proc/thread-self/io before and after each save.
#include <benchmark/benchmark.h>
#include <linux/magic.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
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

enum class Road { replace, inPlace };

// The benchmark's own folder under `parent`, removed when the program ends.
struct Folder {
    fs::path path;
    explicit Folder(const std::string& parent) {
        std::string pattern = parent + "/pelmor-bench-save-XXXXXX";
        if (::mkdtemp(pattern.data())) path = pattern;
    }
    ~Folder() {
        std::error_code ignored;
        if (!path.empty()) fs::remove_all(path, ignored);
    }
};

std::string diskFolder() {
    const char* tmp = std::getenv("TMPDIR");
    return tmp && *tmp ? tmp : "/tmp";
}

constexpr const char* kMemoryFolder = "/dev/shm";

bool memoryFolderIsTmpfs() {
    struct statfs info {};
    return ::statfs(kMemoryFolder, &info) == 0 && info.f_type == TMPFS_MAGIC;
}

// The kernel's count of this thread's write-like calls so far; -1 where
// the system does not keep it.
std::int64_t writeCalls() {
    std::ifstream io("/proc/thread-self/io");
    std::string key;
    std::int64_t value = 0;
    while (io >> key >> value) {
        if (key == "syscw:") return value;
    }
    return -1;
}

// The benchmark's folder on the disk or on tmpfs, made at its first use.
const Folder& folderOn(bool inMemory) {
    if (inMemory) {
        static const Folder memory(kMemoryFolder);
        return memory;
    }
    static const Folder disk(diskFolder());
    return disk;
}

// One save of `content` over `target`; false when it failed.
bool saveOnce(const qFileName& target, const std::string& content) {
    return safesave::save(target, "Draft", 'w', [&](qFileStream& out) {
               out.writeBytes(content.data(), static_cast<std::uint32_t>(content.size()));
               return out.error() == 0;
           }) == 1;
}

void saveOver(benchmark::State& state, Road road, bool inMemory) {
    const Folder& folder = folderOn(inMemory);
    if (folder.path.empty()) {
        state.SkipWithError("cannot make the benchmark's folder");
        return;
    }
    const auto megabytes = static_cast<std::size_t>(state.range(0));
    // Briefly, a kilobyte for each of the megabytes asked for.
    const std::size_t size = benchbrief::pick<std::size_t>(megabytes << 20, megabytes << 10);
    const std::string content(size, 'x');
    const bool secondName = road == Road::inPlace;
    const fs::path file = folder.path / (secondName ? "named.drf" : "plain.drf");
    // Each run of the benchmark starts from the same files: the file at its
    // full size, and after one save that is not timed, a backup as large as
    // it, which every timed save parks, replaces and removes.
    const fs::path alias = folder.path / "alias.drf";
    std::error_code ignored;
    for (const fs::path& old : {alias, file, folder.path / (secondName ? "named~.drf" : "plain~.drf")})
        fs::remove(old, ignored);
    std::ofstream(file, std::ios::binary) << std::string(size, 'o');
    if (secondName) fs::create_hard_link(file, alias);
    const qFileName target(nullptr, file.c_str());
    kit::ScriptedAnswerer boxes;
    if (!saveOnce(target, content)) {
        state.SkipWithError("the save failed");
        return;
    }
    std::int64_t writes = 0;
    bool counted = true;
    for (auto _ : state) {
        state.PauseTiming();
        const std::int64_t before = writeCalls();
        state.ResumeTiming();
        const bool saved = saveOnce(target, content);
        state.PauseTiming();
        const std::int64_t after = writeCalls();
        state.ResumeTiming();
        if (!saved) {
            state.SkipWithError("the save failed");
            break;
        }
        counted = counted && before >= 0 && after >= before;
        writes += after - before;
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(size));
    if (counted)
        state.counters["writes"] = benchmark::Counter(static_cast<double>(writes), benchmark::Counter::kAvgIterations);
    state.SetLabel(folder.path.parent_path().string());
}

// The figures by road and folder, each at 20 and 200 MB; the tmpfs ones
// only where /dev/shm is a tmpfs.
[[maybe_unused]] const bool registered = [] {
    struct Figure {
        const char* name;
        Road road;
        bool inMemory;
    };
    const bool tmpfs = memoryFolderIsTmpfs();
    if (!tmpfs) std::fprintf(stderr, "%s is not a tmpfs here: the tmpfs figures are skipped\n", kMemoryFolder);
    for (const Figure& f : {Figure{"BM_Replace/disk", Road::replace, false},
                            Figure{"BM_InPlace/disk", Road::inPlace, false},
                            Figure{"BM_Replace/tmpfs", Road::replace, true},
                            Figure{"BM_InPlace/tmpfs", Road::inPlace, true}}) {
        if (f.inMemory && !tmpfs) continue;
        const Road road = f.road;
        const bool inMemory = f.inMemory;
        benchmark::RegisterBenchmark(f.name, [road, inMemory](benchmark::State& state) { saveOver(state, road, inMemory); })
            ->ArgName("MB")
            ->Arg(20)
            ->Arg(200)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    }
    return true;
}();

}  // namespace
