// The equation engine: the one object through which documents mark and
// re-map an equation's fonts, compute its extents for the screen and the
// printer, measure it and draw it. No equation stays in memory: each
// operation builds a writer over the equation's stored bytes, works and
// discards it. The engine keeps only what is costly to find again: the
// template table, two font caches (screen, printer) and the ink of the
// reference glyphs per display kind.
//
// An equation whose bytes are damaged is invalid: measure answers 0, draw
// draws nothing, out-values stay, and its bytes are never rewritten.
#pragma once

#include <cstdint>
#include <map>
#include <memory>

#include "core/draw/fontserver.h"
#include "equation/store/types.h"

class qDocInfo;
class qEqInk;
class qEqTemplates;
class qEqWriter;
class qFontTable;
class qTape;
namespace kit {
class Display;
class Font;
}  // namespace kit

struct qEqExtents {
    std::int32_t printerWidth = 0, printerHeight = 0, printerBaseline = 0;
    std::int32_t screenWidth = 0, screenHeight = 0, screenBaseline = 0;
    std::int32_t baseSize = 0;
    std::int32_t follows = 0;
};

class qEqEditor {
public:
    qEqEditor();
    ~qEqEditor();
    qEqEditor(const qEqEditor&) = delete;
    qEqEditor& operator=(const qEqEditor&) = delete;

    // The template table was made whole.
    bool isReady() const;

    void markUsedFonts(qTape& tape, qDocInfo* doc);
    // Only data read whole is written back (then even when no index
    // changed).
    void remapFonts(qTape& tape, qDocInfo* doc, const qFontTable& target, const qFontTable& source);
    // Out-values untouched when the equation is invalid.
    void computeExtent(qTape& tape, qDocInfo* doc, qEqExtents& out);
    int measure(qTape& tape, qDocInfo* doc, std::int32_t& width, std::int32_t& height, std::int32_t& baseline);
    // Centred on the document's output display, with the margins given.
    void draw(qTape& tape, qDocInfo* doc, std::int32_t marginX, std::int32_t marginY);
    // With the top-left at (x, y) plus the margin, on the display given.
    void drawScaled(qTape& tape, qDocInfo* doc, kit::Display* display, std::int32_t x, std::int32_t y);
    // Binds both font caches to the application's face list.
    void setFont();
    // The entry point without arguments: nothing to do.
    int idle() { return 0; }

    // --- for the layout ------------------------------------------------------------
    kit::Font* screenFontFor(int id, int size, std::uint8_t style);
    kit::Font* printerFontFor(int id, int size, std::uint8_t style);
    int loadScreenSizes(qEqWriter& w) const;
    int loadPrinterSizes(qEqWriter& w) const;
    void storeScreenSizes(const qEqWriter& w);
    void storePrinterSizes(const qEqWriter& w);
    // The pixels a glyph touches in the writer's current font (relative to
    // its cell's top-left, right and bottom inclusive), scanned once per
    // font and glyph for the screen's fonts and the printer's.
    bool glyphInk(qEqWriter& w, std::uint8_t glyph, qEqRect& r);

    qEqTemplates* templates() const { return templates_; }
    const qEqSizeTables* screenSizes() const { return screenSizes_; }
    const qEqSizeTables* printerSizes() const { return printerSizes_; }
    qFontServer& screenFonts() { return screenFonts_; }
    qFontServer& printerFonts() { return printerFonts_; }

    // Tests replace the ink (not owned; null returns to the pixel scans)
    // and read how many characters the last operation's writer read.
    void setInkForTesting(qEqInk* ink) {
        testInk_ = ink;
        glyphInk_.clear();
    }
    std::uint64_t lastCharsRead() const { return lastCharsRead_; }
    int lastLength() const { return lastLength_; }

private:
    enum class Pass { screen, printer, drawn, scaled };
    qEqWriter* makeWriter(qTape& tape, qDocInfo* doc);
    void dropWriter(qEqWriter* w);
    // Lays the writer out on the displays of a pass; false when the box
    // came out past the range an equation may have.
    bool layoutOn(qEqWriter& w, qDocInfo* doc, kit::Display* measureOn, kit::Display* drawOn, Pass pass,
                  std::int32_t x, std::int32_t y);
    void release(qEqWriter& w, kit::Display* measureOn, kit::Display* drawOn);
    qEqInk* inkInUse();

    qEqTemplates* templates_ = nullptr;
    qEqSizeTables* screenSizes_ = nullptr;
    qEqSizeTables* printerSizes_ = nullptr;
    qFontServer screenFonts_;
    qFontServer printerFonts_;
    std::unique_ptr<qEqInk> pixelInk_;
    qEqInk* testInk_ = nullptr;
    std::map<std::uint64_t, qEqRect> glyphInk_;
    std::uint64_t lastCharsRead_ = 0;
    int lastLength_ = 0;
};

// The application's one engine, made and destroyed by the shell.
extern qEqEditor* theEqEditor;
