// libFuzzer target: any bytes, read as a document body the way a program
// window reads its Report. A body that reads is written, read again and
// written again: the two writes must be equal. The sanitizers judge the
// reading.
//
// The reader works on a file stream, so each input goes through one file of
// a folder private to this process (under /dev/shm where there is one).
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/stream.h"
#include "document/body/docmodel.h"
#include "objects/registry.h"

namespace {

std::string folder;

std::string path(const char* name) { return folder + "/" + name; }

void removeFolder() {
    if (folder.empty()) return;
    for (const char* name : {"input", "first", "second"}) std::remove(path(name).c_str());
    ::rmdir(folder.c_str());
}

bool writeInput(const std::uint8_t* data, std::size_t size) {
    std::FILE* f = std::fopen(path("input").c_str(), "wb");
    if (!f) return false;
    bool whole = size == 0 || std::fwrite(data, 1, size, f) == size;
    return std::fclose(f) == 0 && whole;
}

std::vector<std::uint8_t> readFile(const std::string& name) {
    std::vector<std::uint8_t> bytes;
    if (std::FILE* f = std::fopen(name.c_str(), "rb")) {
        std::uint8_t buf[4096];
        std::size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) bytes.insert(bytes.end(), buf, buf + n);
        std::fclose(f);
    }
    return bytes;
}

// Reads a body from `from` into a new document and writes it to `to`;
// false when the body is refused.
bool readAndWrite(const char* from, const char* to) {
    qDocModel doc(folder + "/");
    {
        qFileStream in(path(from).c_str(), 'r');
        if (!doc.readBody(in)) return false;
    }
    qFileStream out(path(to).c_str(), 'w');
    if (!doc.writeBody(out) || !out.close()) std::abort();
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    registerObjectClasses();
    std::error_code ec;
    std::filesystem::path base = "/dev/shm";
    if (!std::filesystem::is_directory(base, ec)) base = std::filesystem::temp_directory_path();
    std::string pattern = (base / "pelmor-fuzz-doc-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) {
        std::perror("fuzz_docbody: cannot make its private folder");
        std::exit(1);
    }
    folder = pattern;
    std::atexit(removeFolder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (!writeInput(data, size)) return 0;
    if (!readAndWrite("input", "first")) return 0;
    // What was written reads back, and writes the same bytes again.
    if (!readAndWrite("first", "second") || readFile(path("first")) != readFile(path("second"))) std::abort();
    return 0;
}
