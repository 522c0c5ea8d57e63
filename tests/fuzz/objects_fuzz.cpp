// libFuzzer target: any bytes, read as a graph's record after its type
// letter (or, behind a first byte 'P', as a picture's record): as a file
// record and as a tape record, frozen data included. A
// record that reads is written (with its data when it keeps them), read
// again and written again: the two writes must be equal. The sanitizers
// judge the reading.
//
// The file reader works on a file stream, so each input goes through one
// file of a folder private to this process (under /dev/shm where there is
// one).
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "core/stream.h"
#include "kit/application.h"
#include "objects/graph/graph.h"
#include "objects/picture/picture.h"
#include "tests/fuzz/fuzz_folder.h"

namespace {

using fuzzfolder::path;

std::unique_ptr<qObject> make(bool picture, qDocInfo& owner) {
    if (picture) return std::make_unique<qPicture>(&owner);
    return std::make_unique<qGraph>(&owner, false);
}

bool keepsData(qObject& o) {
    auto* graph = dynamic_cast<qGraph*>(&o);
    return graph && (graph->graphFlags & qGraph::keepData);
}

// Reads an object from the file `from` and writes it to `to`; false when the
// record is refused.
bool fileRound(bool picture, qDocInfo& owner, const char* from, const char* to) {
    std::unique_ptr<qObject> object = make(picture, owner);
    qObject& g = *object;
    {
        qFileStream in(path(from).c_str(), 'r');
        if (!g.readFromFile(in)) return false;
    }
    qFileStream out(path(to).c_str(), 'w');
    const int written = keepsData(g) ? g.writeToFileWithData(out) : g.writeToFile(out);
    if (!written || !out.close()) std::abort();
    return true;
}

// Reads an object from the bytes as a tape record and writes its tape record.
bool tapeRound(bool picture, qDocInfo& owner, std::vector<std::uint8_t> bytes, std::vector<std::uint8_t>& written) {
    std::unique_ptr<qObject> object = make(picture, owner);
    qObject& g = *object;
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

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    qDocInfo owner;
    const bool picture = size > 0 && data[0] == 'P';
    if (picture) {
        ++data;
        --size;
    }
    if (fuzzfolder::writeInput(data, size) && fileRound(picture, owner, "input", "first")) {
        if (!fileRound(picture, owner, "first", "second") ||
            fuzzfolder::readFile("first") != fuzzfolder::readFile("second"))
            std::abort();
    }
    std::vector<std::uint8_t> first, second;
    if (tapeRound(picture, owner, std::vector<std::uint8_t>(data, data + size), first)) {
        if (!tapeRound(picture, owner, first, second) || first != second) std::abort();
    }
    return 0;
}
