// libFuzzer target: any bytes as a stored equation, given to the engine as a
// document's equation object gives them: extents computed on the screen and
// the reference printer (recording displays, 96 and 600 dpi), measured and
// drawn on a recording display, with the fixed ink so the run does not
// depend on the installed fonts. Invalid bytes must stay exactly as they
// were; valid bytes written, read and written again give the same bytes;
// no operation reads more than its budget of characters.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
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

namespace {

std::unique_ptr<kit::Display> recordingScreen() {
    return std::make_unique<kit::RecordingDisplay>(kit::displaykind::window, 96);
}

struct World {
    World() {
        kit::RasterDisplay::setScreenInfoMakerForTesting(recordingScreen);
        setAppFaceList(&faces);
        doc.fontTable.appendFont("Times New Roman", 0);
        doc.fontTable.appendFont("Arial", 1);
        doc.fontTable.appendFont("Symbol", 2);
        doc.fontTable.appendFont("Courier New", 3);
        doc.setScreenDpi(96, 96);
        doc.setPrinterDpi(600, 600);
        doc.currentTextSize = 12;
        doc.printerDisplay = &printer;
        doc.drawDisplay = &screen;
        engine.setFont();
        engine.setInkForTesting(&ink);
    }
    kit::FaceList faces{{"Times New Roman", "Arial", "Symbol", "Courier New"}};
    kit::RecordingDisplay screen{kit::displaykind::window, 96};
    kit::RecordingDisplay printer{kit::displaykind::printer, 600};
    qDocInfo doc;
    qEqFixedInk ink;
    qEqEditor engine;
};

World* world = nullptr;

#define CHECK(condition)                                                        \
    do {                                                                        \
        if (!(condition)) {                                                     \
            std::fprintf(stderr, "equation_fuzz: %s does not hold\n", #condition); \
            std::abort();                                                       \
        }                                                                       \
    } while (0)

std::vector<std::uint8_t> bytesOf(const qTape& t) { return {t.buffer(), t.buffer() + t.position()}; }

void withinBudget() {
    CHECK(world->engine.lastCharsRead() <=
          static_cast<std::uint64_t>(qEqWriter::kReadBudget) * static_cast<std::uint64_t>(world->engine.lastLength()) + 8);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static kit::Application app(*argc, *argv);
    world = new World;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 8192) return 0;
    world->screen.clearLog();
    world->printer.clearLog();
    qTape tape(0);
    tape.writeBytes(data, static_cast<std::uint32_t>(size));
    const std::vector<std::uint8_t> before = bytesOf(tape);
    bool valid;
    {
        qEqWriter probe(tape, world->engine.templates(), &world->doc);
        valid = probe.isValid();
    }
    qEqExtents e;
    world->engine.computeExtent(tape, &world->doc, e);
    withinBudget();
    std::int32_t w = 0, h = 0, b = 0;
    const int measured = world->engine.measure(tape, &world->doc, w, h, b);
    withinBudget();
    world->engine.draw(tape, &world->doc, 2, 3);
    withinBudget();
    world->engine.drawScaled(tape, &world->doc, &world->printer, 5, 7);
    withinBudget();
    if (!valid) {
        CHECK(measured == 0);
        CHECK(bytesOf(tape) == before);
        return 0;
    }
    qEqWriter once(tape, world->engine.templates(), &world->doc);
    CHECK(once.isValid());
    qTape first(0);
    once.writeData(first);
    qEqWriter twice(first, world->engine.templates(), &world->doc);
    CHECK(twice.isValid());
    qTape second(0);
    twice.writeData(second);
    CHECK(bytesOf(first) == bytesOf(second));
    return 0;
}
