// libFuzzer target: any bytes, read as the record of each object class
// after its type letter (a graph, a table, a variable text; behind a
// first byte 'P', a picture; behind a first byte 'I', an image): as a file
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

#include "core/streams/stream.h"
#include "kit/system/application.h"
#include "objects/graph/graph.h"
#include "objects/image/image.h"
#include "objects/table/table.h"
#include "objects/value/valuetext.h"
#include "objects/picture/picture.h"
#include "tests/fuzz/fuzz_folder.h"

namespace {

using fuzzfolder::path;

// The classes read, each with the test of its keep-data flag.
struct Kind {
    qObject* (*make)(qDocInfo* owner);
    bool (*keeps)(qObject& o);
};

const Kind kinds[] = {
    {[](qDocInfo* o) -> qObject* { return new qGraph(o, false); },
     [](qObject& o) { return (static_cast<qGraph&>(o).graphFlags & qGraph::keepData) != 0; }},
    {[](qDocInfo* o) -> qObject* { return new qTable(o, false); },
     [](qObject& o) { return (static_cast<qTable&>(o).tableFlags & qTable::keepData) != 0; }},
    {[](qDocInfo* o) -> qObject* { return new qText(o, false); },
     [](qObject& o) { return (static_cast<qText&>(o).valueFlags & qText::keepData) != 0; }},
};

// Pictures have seeds of their own, marked by a first byte 'P'.
const Kind pictureKind = {[](qDocInfo* o) -> qObject* { return new qPicture(o); },
                           [](qObject&) { return false; }};

// Images have seeds of their own, marked by a first byte 'I'.
const Kind imageKind = {[](qDocInfo* o) -> qObject* { return new qImage(o, false); },
                        [](qObject& o) { return (static_cast<qImage&>(o).imageFlags & qImage::keepData) != 0; }};

// Reads an object from the file `from` and writes it to `to`; false when
// the record is refused.
bool fileRound(const Kind& kind, qDocInfo& owner, const char* from, const char* to) {
    std::unique_ptr<qObject> made(kind.make(&owner));
    qObject& g = *made;
    {
        qFileStream in(path(from).c_str(), 'r');
        if (!g.readFromFile(in)) return false;
    }
    qFileStream out(path(to).c_str(), 'w');
    const int written = kind.keeps(g) ? g.writeToFileWithData(out) : g.writeToFile(out);
    if (!written || !out.close()) std::abort();
    return true;
}

// Reads an object from the bytes as a tape record and writes its tape
// record.
bool tapeRound(const Kind& kind, qDocInfo& owner, std::vector<std::uint8_t> bytes, std::vector<std::uint8_t>& written) {
    std::unique_ptr<qObject> made(kind.make(&owner));
    qObject& g = *made;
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
    const char marked = size > 0 && (data[0] == 'P' || data[0] == 'I') ? static_cast<char>(data[0]) : 0;
    if (marked) {
        ++data;
        --size;
    }
    const bool stored = fuzzfolder::writeInput(data, size);
    auto round = [&](const Kind& kind) {
        if (stored && fileRound(kind, owner, "input", "first")) {
            if (!fileRound(kind, owner, "first", "second") ||
                fuzzfolder::readFile("first") != fuzzfolder::readFile("second"))
                std::abort();
        }
        std::vector<std::uint8_t> first, second;
        if (tapeRound(kind, owner, std::vector<std::uint8_t>(data, data + size), first)) {
            if (!tapeRound(kind, owner, first, second) || first != second) std::abort();
        }
    };
    if (marked) {
        round(marked == 'P' ? pictureKind : imageKind);
    } else {
        for (const Kind& kind : kinds) round(kind);
    }
    return 0;
}
