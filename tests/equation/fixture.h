// What the equation tests share: an engine over the fixed ink, a document
// whose fonts are the usual four faces of a new document, recording
// displays standing for the screen (96 dpi) and the printer (600 dpi), and
// the stored bytes of equations written in the builder's notation.
//
// Numbers of the recording display (kit/draw/recording_display.h) for a font of
// character height E: internal leading E/5, descent E/4, ascent E+E/5-E/4,
// every byte E/2 wide. 12 points are 16 pixels at 96 dpi (E 16: leading 3,
// descent 4, ascent 15, width 8) and 100 dots at 600 dpi (E 100: 20, 25, 95,
// 50).
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/streams/stream.h"
#include "document/format/facelookup.h"
#include "document/info/docinfo.h"
#include "equation/draw/fixedink.h"
#include "equation/engine.h"
#include "equation/store/group.h"
#include "equation/store/writer.h"
#include "kit/draw/raster_display.h"
#include "kit/draw/recording_display.h"
#include "kit/fonts/facelist.h"
#include "tools/listing/eqbuilder.h"

namespace eqtest {

// Face-list positions of the four faces (the list is sorted).
constexpr int kArial = 0, kCourier = 1, kSymbol = 2, kTimes = 3;

inline std::unique_ptr<kit::Display> recordingScreen() {
    return std::make_unique<kit::RecordingDisplay>(kit::displaykind::window, 96);
}

// A tape holding bytes as an equation object keeps them: written, with the
// position at their end.
inline std::unique_ptr<qTape> tapeOf(const std::vector<std::uint8_t>& bytes) {
    auto tape = std::make_unique<qTape>(0);
    if (!bytes.empty()) tape->writeBytes(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    return tape;
}

inline std::vector<std::uint8_t> bytesOf(const qTape& tape) {
    return std::vector<std::uint8_t>(tape.buffer(), tape.buffer() + tape.position());
}

// An engine over the real fonts of the installed faces: a document with the
// four faces of a new document, the screen at 96 dpi and the printer at
// 600, 12 points, for the tests that read the pixels drawn.
class InstalledFacesTest : public ::testing::Test {
protected:
    void SetUp() override {
        faces = kit::FaceList::installed();
        setAppFaceList(&faces);
        doc = std::make_unique<qDocInfo>();
        for (const char* face : {"Times New Roman", "Arial", "Symbol", "Courier New"})
            doc->fontTable.appendFont(face, findFace(face));
        doc->setScreenDpi(96, 96);
        doc->setPrinterDpi(600, 600);
        doc->currentTextSize = 12;
        engine = std::make_unique<qEqEditor>();
        engine->setFont();
    }
    void TearDown() override {
        engine.reset();
        doc.reset();
        setAppFaceList(nullptr);
    }

    kit::FaceList faces;
    std::unique_ptr<qDocInfo> doc;
    std::unique_ptr<qEqEditor> engine;
};

class EquationTest : public ::testing::Test {
protected:
    void SetUp() override {
        kit::RasterDisplay::setScreenInfoMakerForTesting(recordingScreen);
        faces = kit::FaceList({"Arial", "Courier New", "Symbol", "Times New Roman"});
        setAppFaceList(&faces);
        doc = std::make_unique<qDocInfo>();
        doc->fontTable.appendFont("Times New Roman", kTimes);
        doc->fontTable.appendFont("Arial", kArial);
        doc->fontTable.appendFont("Symbol", kSymbol);
        doc->fontTable.appendFont("Courier New", kCourier);
        doc->setScreenDpi(96, 96);
        doc->setPrinterDpi(600, 600);
        doc->currentTextSize = 12;
        doc->printerDisplay = &printer;
        doc->drawDisplay = &screen;
        engine = std::make_unique<qEqEditor>();
        engine->setFont();
        engine->setInkForTesting(&ink);
    }
    void TearDown() override {
        engine.reset();
        doc.reset();
        setAppFaceList(nullptr);
        kit::RasterDisplay::setScreenInfoMakerForTesting(nullptr);
    }

    // A full writer over the bytes, with the displays and scales of the
    // engine's screen pass (its zoom as stored).
    std::unique_ptr<qEqWriter> writerFor(const qTape& tape) {
        auto w = std::make_unique<qEqWriter>(tape, engine->templates(), doc.get());
        w->engine = engine.get();
        w->ink = &ink;
        w->measureDisplay = w->ownDisplay.get();
        w->drawDisplay = &screen;
        w->unitsPerMmX = doc->pxPerMmX;
        w->unitsPerMmY = doc->pxPerMmY;
        return w;
    }

    kit::FaceList faces;
    std::unique_ptr<qDocInfo> doc;
    std::unique_ptr<qEqEditor> engine;
    qEqFixedInk ink;
    kit::RecordingDisplay screen{kit::displaykind::window, 96};
    kit::RecordingDisplay printer{kit::displaykind::printer, 600};
};

}  // namespace eqtest
