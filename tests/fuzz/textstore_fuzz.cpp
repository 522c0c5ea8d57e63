// libFuzzer target: any bytes, loaded by the line store as a plain-text file
// (in a binary mode, as input files are opened) and read as a stored text
// body; each text that loads is stored again and read back, and saved as
// plain text: a file whose lines all end alike saves as its own bytes, any
// other loads from its saved form as it loaded. The sanitizers judge the
// rest; the readers may accept or refuse the bytes.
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

// Whether the bytes hold both kinds of line end (LF alone and CR LF).
bool mixedLineEnds(const std::uint8_t* data, std::size_t size) {
    bool lf = false, crLf = false;
    for (std::size_t i = 0; i < size; ++i)
        if (data[i] == '\n') (i > 0 && data[i - 1] == '\r' ? crLf : lf) = true;
    return lf && crLf;
}

std::string readOutput() {
    std::string bytes;
    if (std::FILE* f = std::fopen(outputPath.c_str(), "rb")) {
        char buf[4096];
        std::size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) bytes.append(buf, n);
        std::fclose(f);
    }
    return bytes;
}

// The lines of `again` are those of `store`, but that a line of `store`
// that ends in a CR byte may come back without it: written with an LF line
// end, the CR and the LF read as a CR LF line end.
bool sameLines(qTextStream& store, qTextStream& again) {
    if (store.lineCount() != again.lineCount()) return false;
    for (int i = 0; i < store.lineCount(); ++i) {
        int n = store.lineLength(i);
        if (again.lineLength(i) == n - 1 && store.charAt(i, n - 1) == '\r') --n;
        if (again.lineLength(i) != n) return false;
        for (int k = 0; k < n; ++k)
            if (store.charAt(i, k) != again.charAt(i, k)) return false;
    }
    return true;
}

// The text saved as plain text: the input's own bytes, or (lines ending
// both ways, saved with one line end) a file that loads as the same lines.
void saveAndCompare(qTextStream& store, const std::uint8_t* data, std::size_t size) {
    {
        qFileStream out(outputPath.c_str(), 'w');
        if (!store.saveText(out) || !out.close()) std::abort();
    }
    if (!mixedLineEnds(data, size)) {
        if (readOutput() != std::string(reinterpret_cast<const char*>(data), size)) std::abort();
        return;
    }
    qTextStream again(1, 1);
    qFileStream in(outputPath.c_str(), 'r');
    if (!again.loadText(in) || !sameLines(store, again)) std::abort();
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
        qFileStream in(inputPath.c_str(), 'r');
        if (store.loadText(in)) {
            saveAndCompare(store, data, size);
            storeAndReadBack(store);
        }
    }
    {
        qTextStream store(0, 1);
        qFileStream in(inputPath.c_str(), 'r');
        store.readLines(in);
        storeAndReadBack(store);
    }
    return 0;
}
