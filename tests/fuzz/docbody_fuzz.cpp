// libFuzzer target: any bytes, read as a document body the way a program
// window reads its Report, then laid out and shown as the window shows it.
// A body that reads is written, read again and written again: the two
// writes must be equal. The body first read is then laid out whole (the
// headers and footers, the main text in pages, every anchored object sized
// by the line breaking, equations by the engine with the ink of the real
// glyphs of tests/fuzz/bounded_ink.h) and its first pages are painted on a
// recording display that stands for a window at 96 dpi, every object on
// them drawn. The sanitizers judge the reading, the layout and the
// painting.
//
// The reader works on a file stream, so each input goes through one file of
// a folder private to this process (under /dev/shm where there is one).
#include <cmath>
#include <cstdint>
#include <memory>

#include "core/streams/stream.h"
#include "kit/draw/recording_display.h"
#include "tests/fuzz/document_target.h"
#include "tools/pagepaint.h"

namespace {

using fuzzfolder::folder;
using fuzzfolder::path;

// A window shows a few pages at a time: painting stops after these.
constexpr int kPaintedPages = 6;
constexpr int kWindowDpi = 96;

// Reads a body from `from` into a new document and writes it to `to`; null
// when the body is refused.
std::unique_ptr<qDocModel> readAndWrite(const char* from, const char* to) {
    auto doc = std::make_unique<qDocModel>(folder() + "/");
    {
        qFileStream in(path(from).c_str(), 'r');
        if (!doc->readBody(in)) return nullptr;
    }
    qFileStream out(path(to).c_str(), 'w');
    if (!doc->writeBody(out) || !out.close()) std::abort();
    return doc;
}

int windowPixels(double mm) { return static_cast<int>(std::ceil(mm * kWindowDpi / 25.4)); }

void layOutAndPaint(qDocModel& doc) {
    tools::DocumentLayout layout(doc);
    const int pages = layout.layOut();
    if (!fuzzdoc::paintable(doc)) return;
    kit::RecordingDisplay window(kit::displaykind::window, kWindowDpi, windowPixels(doc.docInfo.paperWidth),
                                 windowPixels(doc.docInfo.paperHeight));
    for (int page = 0; page < pages && page < kPaintedPages; ++page) {
        layout.paintPage(page, window);
        window.clearLog();
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzzdoc::start(argc, argv, "doc");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (!fuzzfolder::writeInput(data, size)) return 0;
    const std::unique_ptr<qDocModel> doc = readAndWrite("input", "first");
    if (!doc) return 0;
    // What was written reads back, and writes the same bytes again.
    if (!readAndWrite("first", "second") || fuzzfolder::readFile("first") != fuzzfolder::readFile("second")) std::abort();
    layOutAndPaint(*doc);
    return 0;
}
