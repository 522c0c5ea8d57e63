// libFuzzer target: any bytes, read as a graph's or an image's record after
// its type letter (an input that starts with 'I' is an image's record after
// that byte, any other a graph's): as a file record and as a tape record,
// frozen data included. A
// record that reads is written (with its data when it keeps them), read
// again and written again: the two writes must be equal. The sanitizers
// judge the reading.
//
// The file reader works on a file stream, so each input goes through one
// file of a folder private to this process (under /dev/shm where there is
// one).
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "core/stream.h"
#include "kit/application.h"
#include "objects/graph/graph.h"
#include "objects/image/image.h"
#include "tests/fuzz/fuzz_folder.h"

namespace {

using fuzzfolder::path;

bool keepsData(qGraph& g) { return g.graphFlags & qGraph::keepData; }
bool keepsData(qImage& im) { return im.imageFlags & qImage::keepData; }

// Reads an object from the file `from` and writes it to `to`; false when
// the record is refused.
template <class Object>
bool fileRound(qDocInfo& owner, const char* from, const char* to) {
    Object g(&owner, false);
    {
        qFileStream in(path(from).c_str(), 'r');
        if (!g.readFromFile(in)) return false;
    }
    qFileStream out(path(to).c_str(), 'w');
    const int written = keepsData(g) ? g.writeToFileWithData(out) : g.writeToFile(out);
    if (!written || !out.close()) std::abort();
    return true;
}

// Reads an object from the bytes as a tape record and writes its tape
// record.
template <class Object>
bool tapeRound(qDocInfo& owner, std::vector<std::uint8_t> bytes, std::vector<std::uint8_t>& written) {
    Object g(&owner, false);
    qTape in(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    g.readFromTape(in);
    if (in.error()) return false;
    qTape out(g.getSavedSize());
    g.writeToTape(out);
    // The saved size sizes a tape before the write: it never falls short.
    if (out.error() || out.position() > g.getSavedSize()) std::abort();
    written.assign(out.buffer(), out.buffer() + out.position());
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    // Graphs measure their legends and labels as they are read: the fonts
    // need the window system, here the offscreen one.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static kit::Application app(*argc, *argv);
    fuzzfolder::make("objects");
    return 0;
}

template <class Object>
void rounds(const std::uint8_t* data, std::size_t size) {
    qDocInfo owner;
    if (fuzzfolder::writeInput(data, size) && fileRound<Object>(owner, "input", "first")) {
        if (!fileRound<Object>(owner, "first", "second") ||
            fuzzfolder::readFile("first") != fuzzfolder::readFile("second"))
            std::abort();
    }
    std::vector<std::uint8_t> first, second;
    if (tapeRound<Object>(owner, std::vector<std::uint8_t>(data, data + size), first)) {
        if (!tapeRound<Object>(owner, first, second) || first != second) std::abort();
    }
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 0 && data[0] == 'I') rounds<qImage>(data + 1, size - 1);
    else rounds<qGraph>(data, size);
    return 0;
}
