// libFuzzer target: any bytes, loaded by the line store as a plain-text file
// (text mode, as input files are opened) and read as a stored text body;
// each text that loads is saved and stored again and read back. The
// sanitizers judge the outcome; the readers may accept or refuse the bytes.
//
// The readers work on a file stream, so each input goes through one file of
// a folder private to this process (under /dev/shm where there is one).
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/streams/stream.h"
#include "text/store/textstream.h"

namespace {

std::string folder;
std::string inputPath;
std::string outputPath;

void removeFolder() {
    if (inputPath.empty()) return;
    std::remove(inputPath.c_str());
    std::remove(outputPath.c_str());
    ::rmdir(folder.c_str());
}

bool writeInput(const std::uint8_t* data, std::size_t size) {
    std::FILE* f = std::fopen(inputPath.c_str(), "wb");
    if (!f) return false;
    bool whole = size == 0 || std::fwrite(data, 1, size, f) == size;
    return std::fclose(f) == 0 && whole;
}

// The store's text written in its stored form and read back must be equal.
void storeAndReadBack(qTextStream& store) {
    {
        qFileStream out(outputPath.c_str(), 'w');
        store.writeLines(out);
        if (!out.close()) std::abort();
    }
    qTextStream copy(0, 1);
    qFileStream in(outputPath.c_str(), 'r');
    if (!copy.readLines(in) || copy.lineCount() != store.lineCount()) std::abort();
    for (int i = 0; i < store.lineCount(); ++i) {
        int n = store.lineLength(i);
        if (copy.lineLength(i) != n) std::abort();
        for (int k = 0; k < n; ++k)
            if (copy.charAt(i, k) != store.charAt(i, k)) std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    std::error_code ec;
    std::filesystem::path base = "/dev/shm";
    if (!std::filesystem::is_directory(base, ec)) base = std::filesystem::temp_directory_path();
    std::string pattern = (base / "pelmor-fuzz-text-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) {
        std::perror("fuzz_textstore: cannot make its private folder");
        std::exit(1);
    }
    folder = pattern;
    inputPath = folder + "/input";
    outputPath = folder + "/output";
    std::atexit(removeFolder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (!writeInput(data, size)) return 0;
    {
        qTextStream store(1, 1);
        qFileStream in(inputPath.c_str(), 't');
        if (store.loadText(in)) storeAndReadBack(store);
    }
    {
        qTextStream store(0, 1);
        qFileStream in(inputPath.c_str(), 'r');
        store.readLines(in);
        storeAndReadBack(store);
    }
    return 0;
}
