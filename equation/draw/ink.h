// Where the ink of a glyph lies. Accents, big operators and a few composed
// signs are placed by the ink of their glyphs, not by their text cells; the
// layout asks this small interface for it. qEqPixelInk finds ink by drawing
// the glyph into a monochrome bitmap made from the measuring display and
// scanning its bits or pixels; the fixed table of equation/draw/fixedink.h stands
// in for it where layout must not depend on installed fonts.
//
// Every answer is for the font currently selected on the writer's measuring
// display, in its device units, relative to the top-left of the glyph's text
// cell drawn at (0, 0). An answer of false means no bitmap could be made (no
// display, no memory, or a size past kMaxBitmapSide / kMaxBitmapPixels): the
// caller then measures nothing and keeps what it had.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "equation/store/types.h"
#include "kit/draw/bitmap.h"

class qEqWriter;
namespace kit {
class Display;
}

class qEqInk {
public:
    // Ink bitmaps are made up to this size; larger glyphs are not scanned.
    static constexpr int kMaxBitmapSide = 8192;
    static constexpr std::int64_t kMaxBitmapPixels = 4 * 1024 * 1024;
    static bool bitmapAllowed(int width, int height) {
        return width > 0 && height > 0 && width <= kMaxBitmapSide && height <= kMaxBitmapSide &&
               std::int64_t{width} * height <= kMaxBitmapPixels;
    }

    virtual ~qEqInk() = default;

    // A bitmap of width x height that the following inkRect calls share;
    // false when it cannot be made (inkRect then makes its own).
    virtual bool openBitmap(qEqWriter& w, int width, int height) = 0;
    virtual void closeBitmap() = 0;
    // The ink of an ordinary character, sampled: its top row less the
    // font's internal leading, and the column accents centre on.
    virtual bool charInk(qEqWriter& w, std::uint8_t c, int& inkTop, int& inkCentre) = 0;
    // The ink rectangle (right and bottom inclusive), scanned from the bits
    // or, when those cannot be had, from pixels at steps of extent / divisor.
    // A glyph without ink gives an all-zero rectangle.
    virtual bool inkRect(qEqWriter& w, std::uint8_t c, qEqRect& r, int divisor) = 0;
    // Every pixel the glyph's drawing touches, however lightly (right and
    // bottom inclusive; all zero without any): pieces drawn over each
    // other add their light edges up to ink, so the room a glyph takes is
    // more than its ink alone.
    virtual bool touchedRect(qEqWriter& w, std::uint8_t c, qEqRect& r) = 0;
};

// The index, from the most significant bit of the first byte, of the first
// (last) set bit of a 32-bit scan-line word; 32 when none is set.
int firstSetBit(const std::uint8_t* word);
int lastSetBit(const std::uint8_t* word);

class qEqPixelInk : public qEqInk {
public:
    qEqPixelInk();
    ~qEqPixelInk() override;
    bool openBitmap(qEqWriter& w, int width, int height) override;
    void closeBitmap() override;
    bool charInk(qEqWriter& w, std::uint8_t c, int& inkTop, int& inkCentre) override;
    bool inkRect(qEqWriter& w, std::uint8_t c, qEqRect& r, int divisor) override;
    bool touchedRect(qEqWriter& w, std::uint8_t c, qEqRect& r) override;

    // The ink rectangle of monochrome rows (bit 1 white), from their words:
    // false when no bit is ink.
    static bool scanRows(const kit::MonoRows& rows, qEqRect& r);
    // The sampled scan of an ordinary character drawn at (0, 0) in an area
    // of width x height (the advance and a half, the cell's height): the ink
    // top less the leading and the accent centre. `ink` tells a pixel.
    static void sampleChar(const std::function<bool(int, int)>& ink, int advance, int width, int height,
                           int leading, int& inkTop, int& inkCentre);

    struct Scratch;

private:
    std::unique_ptr<Scratch> open_;
};
