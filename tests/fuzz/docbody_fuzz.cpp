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
#include <cstdlib>
#include <memory>

#include "core/streams/stream.h"
#include "document/body/docmodel.h"
#include "document/embed/object.h"
#include "equation/engine.h"
#include "equation/object/register.h"
#include "kit/draw/recording_display.h"
#include "kit/system/application.h"
#include "objects/registry.h"
#include "tests/fuzz/bounded_ink.h"
#include "tests/fuzz/fuzz_folder.h"
#include "tools/pagepaint.h"

namespace {

using fuzzfolder::folder;
using fuzzfolder::path;

// A window shows a few pages at a time: painting stops after these. A
// document whose paper or objects pass 600 mm on a side is laid out but not
// painted: a window would keep a bitmap of such an object's size, which
// takes the fuzzer's time and finds nothing a smaller one does not.
constexpr int kPaintedPages = 6;
constexpr double kMostPaintedMm = 600;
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

bool paintable(qDocModel& doc) {
    for (double paper : {doc.docInfo.paperWidth, doc.docInfo.paperHeight})
        if (!(paper > 0 && paper <= kMostPaintedMm)) return false;
    for (int i = 0; i < doc.objects.count(); ++i) {
        qObject* o = doc.objects.liveObject(i);
        if (o && !(o->getWidth() <= kMostPaintedMm && o->getHeight() <= kMostPaintedMm)) return false;
    }
    return true;
}

int windowPixels(double mm) { return static_cast<int>(std::ceil(mm * kWindowDpi / 25.4)); }

void layOutAndPaint(qDocModel& doc) {
    tools::DocumentLayout layout(doc);
    const int pages = layout.layOut();
    if (!paintable(doc)) return;
    kit::RecordingDisplay window(kit::displaykind::window, kWindowDpi, windowPixels(doc.docInfo.paperWidth),
                                 windowPixels(doc.docInfo.paperHeight));
    for (int page = 0; page < pages && page < kPaintedPages; ++page) {
        layout.paintPage(page, window);
        window.clearLog();
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    // Graphs measure their legends and labels as they are read, equations
    // their glyphs' ink: the fonts need the window system, here the
    // offscreen one.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static kit::Application app(*argc, *argv);
    registerObjectClasses();
    registerEquationObject();
    static qEqEditor engine;
    static qBoundedPixelInk ink;
    engine.setInkForTesting(&ink);
    engine.setFont();
    theEqEditor = &engine;
    fuzzfolder::make("doc");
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
