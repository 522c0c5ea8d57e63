// libFuzzer target: any bytes as a stored equation, given to the engine as a
// document's equation object gives them: extents computed on the screen and
// the reference printer, measured, drawn on the document's display and drawn
// scaled on a printer. Each input goes through the engine twice: on
// recording displays (96 and 600 dpi) with the fixed ink, so that the run
// does not depend on the installed fonts, and with the ink of the real
// glyphs (tests/fuzz/bounded_ink.h) on the offscreen platform's screen
// information and reference printer (drawn on a recording display of a
// window and on that printer).
// Invalid bytes must stay exactly as they were; valid bytes written, read
// and written again give the same bytes; no operation reads more than its
// budget of characters.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "core/streams/stream.h"
#include "document/format/facelookup.h"
#include "document/info/docinfo.h"
#include "equation/draw/fixedink.h"
#include "equation/engine.h"
#include "equation/store/writer.h"
#include "kit/draw/raster_display.h"
#include "kit/draw/recording_display.h"
#include "kit/fonts/facelist.h"
#include "kit/system/application.h"
#include "tests/fuzz/bounded_ink.h"

namespace {

std::unique_ptr<kit::Display> recordingScreen() {
    return std::make_unique<kit::RecordingDisplay>(kit::displaykind::window, 96);
}

// A document's rendering information and an engine, measuring with the
// fixed ink on recording displays or with the glyphs' ink on the platform's.
struct World {
    explicit World(bool fixed) : fixed(fixed) {
        doc.fontTable.appendFont("Times New Roman", 0);
        doc.fontTable.appendFont("Arial", 1);
        doc.fontTable.appendFont("Symbol", 2);
        doc.fontTable.appendFont("Courier New", 3);
        doc.setScreenDpi(96, 96);
        doc.setPrinterDpi(600, 600);
        doc.currentTextSize = 12;
        doc.drawDisplay = &screen;
        if (fixed) doc.printerDisplay = &printer;
        engine.setInkForTesting(fixed ? static_cast<qEqInk*>(&fixedInk) : &glyphInk);
        engine.setFont();
    }
    // The writer's own display is the platform's screen information unless
    // the recording one stands in for it.
    void enter() { kit::RasterDisplay::setScreenInfoMakerForTesting(fixed ? recordingScreen : nullptr); }

    bool fixed;
    kit::RecordingDisplay screen{kit::displaykind::window, 96};
    kit::RecordingDisplay printer{kit::displaykind::printer, 600};
    qDocInfo doc;
    qEqFixedInk fixedInk;
    qBoundedPixelInk glyphInk;
    qEqEditor engine;
};

World* worlds[2] = {};

#define CHECK(condition)                                                        \
    do {                                                                        \
        if (!(condition)) {                                                     \
            std::fprintf(stderr, "equation_fuzz: %s does not hold\n", #condition); \
            std::abort();                                                       \
        }                                                                       \
    } while (0)

std::vector<std::uint8_t> bytesOf(const qTape& t) { return {t.buffer(), t.buffer() + t.position()}; }

void withinBudget(const qEqEditor& engine) {
    CHECK(engine.lastCharsRead() <=
          static_cast<std::uint64_t>(qEqWriter::kReadBudget) * static_cast<std::uint64_t>(engine.lastLength()) + 8);
}

// Every operation of the engine on the tape in one world; 1 when measure
// found the equation valid.
int runEngine(World& world, qTape& tape) {
    world.enter();
    world.screen.clearLog();
    world.printer.clearLog();
    qEqEditor& engine = world.engine;
    qDocInfo* doc = &world.doc;
    qEqExtents e;
    engine.computeExtent(tape, doc, e);
    withinBudget(engine);
    std::int32_t w = 0, h = 0, b = 0;
    const int measured = engine.measure(tape, doc, w, h, b);
    withinBudget(engine);
    engine.draw(tape, doc, 2, 3);
    withinBudget(engine);
    engine.drawScaled(tape, doc, doc->printer(), 5, 7);
    withinBudget(engine);
    return measured;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static kit::Application app(*argc, *argv);
    static kit::FaceList faces{{"Times New Roman", "Arial", "Symbol", "Courier New"}};
    setAppFaceList(&faces);
    worlds[0] = new World(true);
    worlds[1] = new World(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 8192) return 0;
    qTape tape(0);
    tape.writeBytes(data, static_cast<std::uint32_t>(size));
    const std::vector<std::uint8_t> before = bytesOf(tape);
    World& fixed = *worlds[0];
    bool valid;
    {
        qEqWriter probe(tape, fixed.engine.templates(), &fixed.doc);
        valid = probe.isValid();
    }
    int measured = 0;
    for (World* world : worlds) measured |= runEngine(*world, tape);
    if (!valid) {
        CHECK(measured == 0);
        CHECK(bytesOf(tape) == before);
        return 0;
    }
    qEqWriter once(tape, fixed.engine.templates(), &fixed.doc);
    CHECK(once.isValid());
    qTape first(0);
    once.writeData(first);
    qEqWriter twice(first, fixed.engine.templates(), &fixed.doc);
    CHECK(twice.isValid());
    qTape second(0);
    twice.writeData(second);
    CHECK(bytesOf(first) == bytesOf(second));
    return 0;
}
