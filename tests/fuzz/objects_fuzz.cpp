// libFuzzer target: any bytes, read as the record of each object class
// after its type letter (a graph, a table, a variable text; behind a
// first byte 'P', a picture; behind a first byte 'I', an image), and as the
// kept record of the same letters that a document holds for a class it
// does not build: as a file record and as a tape record, frozen data
// included. A record that reads is written (with its data when it keeps
// them), read again and written again: the two writes must be equal. The
// object read from the file is then sized as the line breaking sizes it and
// drawn as a line of a window draws it, on a recording display; a picture
// first takes its natural size fitted to the page, as its size dialog and
// an insertion give it. Objects belong to a new document's rendering
// information. The sanitizers judge the reading, the sizing and the drawing.
//
// The file reader works on a file stream, so each input goes through one
// file of a folder private to this process (under /dev/shm where there is
// one).
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "core/streams/stream.h"
#include "document/body/docmodel.h"
#include "document/embed/keptobject.h"
#include "kit/draw/recording_display.h"
#include "kit/system/application.h"
#include "objects/graph/graph.h"
#include "objects/image/image.h"
#include "objects/table/table.h"
#include "objects/value/valuetext.h"
#include "objects/picture/picture.h"
#include "tests/fuzz/fuzz_folder.h"

namespace {

using fuzzfolder::folder;
using fuzzfolder::path;

// The classes read, each with the test of its keep-data flag and, for the
// picture, the size it takes before it is shown.
struct Kind {
    qObject* (*make)(qDocInfo* owner);
    bool (*keeps)(qObject& o);
    void (*resize)(qObject& o) = nullptr;
};

template <char Letter>
qObject* makeKept(qDocInfo* owner) {
    return new qKeptObject(Letter, owner);
}

bool keepsNone(qObject&) { return false; }

const Kind kinds[] = {
    {[](qDocInfo* o) -> qObject* { return new qGraph(o, false); },
     [](qObject& o) { return (static_cast<qGraph&>(o).graphFlags & qGraph::keepData) != 0; }},
    {[](qDocInfo* o) -> qObject* { return new qTable(o, false); },
     [](qObject& o) { return (static_cast<qTable&>(o).tableFlags & qTable::keepData) != 0; }},
    {[](qDocInfo* o) -> qObject* { return new qText(o, false); },
     [](qObject& o) { return (static_cast<qText&>(o).valueFlags & qText::keepData) != 0; }},
    {makeKept<'G'>, keepsNone},
    {makeKept<'T'>, keepsNone},
    {makeKept<'X'>, keepsNone},
};

// Pictures have seeds of their own, marked by a first byte 'P'.
const Kind pictureKinds[] = {
    {[](qDocInfo* o) -> qObject* { return new qPicture(o); }, keepsNone,
     [](qObject& o) {
         auto& picture = static_cast<qPicture&>(o);
         double w = picture.width, h = picture.height;
         picture.naturalSize(&w, &h);
         picture.fitToPage(w, h);
     }},
    {makeKept<'P'>, keepsNone},
};

// Images have seeds of their own, marked by a first byte 'I'.
const Kind imageKinds[] = {
    {[](qDocInfo* o) -> qObject* { return new qImage(o, false); },
     [](qObject& o) { return (static_cast<qImage&>(o).imageFlags & qImage::keepData) != 0; }},
    {makeKept<'I'>, keepsNone},
};

// Reads an object from the file `from` and writes it to `to`; null when
// the record is refused.
std::unique_ptr<qObject> fileRound(const Kind& kind, qDocInfo& owner, const char* from, const char* to) {
    std::unique_ptr<qObject> made(kind.make(&owner));
    qObject& g = *made;
    {
        qFileStream in(path(from).c_str(), 'r');
        if (!g.readFromFile(in)) return nullptr;
    }
    qFileStream out(path(to).c_str(), 'w');
    const int written = kind.keeps(g) ? g.writeToFileWithData(out) : g.writeToFile(out);
    if (!written || !out.close()) std::abort();
    return made;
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

// A window keeps a bitmap of an object's size: objects larger than 2000
// pixels on a side (half a metre) are sized but not drawn, as they take
// the fuzzer's time and find nothing a smaller one does not.
constexpr int kMostDrawnPx = 2000;

// Sizes the object as the line breaking does (offering no width) and draws
// it as a line of a window draws it, with its bottom at the display's.
void show(const Kind& kind, qObject& o, qDocInfo& owner) {
    if (kind.resize) kind.resize(o);
    kit::RecordingDisplay window(kit::displaykind::window, 96, kMostDrawnPx, kMostDrawnPx);
    kit::Display* const screen = owner.screenDisplay;
    owner.screenDisplay = &window;
    int width = 0, ascent = 0, descent = 0, screenWidth = 0, screenDescent = 0;
    o.computeExtent(&width, &ascent, &descent, &screenWidth, &screenDescent);
    const int w = o.getWidthPx(&window), h = o.getHeightPx(&window);
    if (w > 0 && h > 0 && w <= kMostDrawnPx && h <= kMostDrawnPx) {
        qDrawInfo info;
        info.owner = &owner;
        info.update = {0, 0, kMostDrawnPx, kMostDrawnPx};
        o.draw(0, kMostDrawnPx - 1, w, h, screenDescent, info, 0);
    }
    owner.screenDisplay = screen;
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
    qDocModel doc(folder() + "/");
    qDocInfo& owner = doc.docInfo;
    const char marked = size > 0 && (data[0] == 'P' || data[0] == 'I') ? static_cast<char>(data[0]) : 0;
    if (marked) {
        ++data;
        --size;
    }
    const bool stored = fuzzfolder::writeInput(data, size);
    auto round = [&](const Kind& kind) {
        if (stored) {
            if (std::unique_ptr<qObject> read = fileRound(kind, owner, "input", "first")) {
                if (!fileRound(kind, owner, "first", "second") ||
                    fuzzfolder::readFile("first") != fuzzfolder::readFile("second"))
                    std::abort();
                show(kind, *read, owner);
            }
        }
        std::vector<std::uint8_t> first, second;
        if (tapeRound(kind, owner, std::vector<std::uint8_t>(data, data + size), first)) {
            if (!tapeRound(kind, owner, first, second) || first != second) std::abort();
        }
    };
    if (marked == 'P') {
        for (const Kind& kind : pictureKinds) round(kind);
    } else if (marked == 'I') {
        for (const Kind& kind : imageKinds) round(kind);
    } else {
        for (const Kind& kind : kinds) round(kind);
    }
    return 0;
}
