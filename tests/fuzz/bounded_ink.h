// The ink of the real glyphs for the fuzz targets that lay equations out:
// the pixel ink for every glyph up to kMostPixels tall in its display's
// units; a larger glyph answers as when no bitmap can be made, which the
// layout takes in its stride (it measures nothing and keeps what it had).
// The pixel ink draws each glyph it scans into a bitmap twice the glyph's
// size, and scans the reference glyphs again for every new size: an
// equation of hundreds of points, or one that follows a paragraph of that
// size, would take seconds of the fuzzer's time for every input and find
// nothing a smaller one does not.
#pragma once

#include <algorithm>
#include <cstdint>

#include "equation/draw/ink.h"
#include "equation/store/writer.h"
#include "kit/draw/display.h"

class qBoundedPixelInk : public qEqInk {
public:
    static constexpr int kMostPixels = 160;

    bool openBitmap(qEqWriter& w, int width, int height) override {
        return std::max(width, height) <= kMostPixels && pixel_.openBitmap(w, width, height);
    }
    void closeBitmap() override { pixel_.closeBitmap(); }
    bool charInk(qEqWriter& w, std::uint8_t c, int& inkTop, int& inkCentre) override {
        return small(w) && pixel_.charInk(w, c, inkTop, inkCentre);
    }
    bool inkRect(qEqWriter& w, std::uint8_t c, qEqRect& r, int divisor) override {
        return small(w) && pixel_.inkRect(w, c, r, divisor);
    }
    bool touchedRect(qEqWriter& w, std::uint8_t c, qEqRect& r) override {
        return small(w) && pixel_.touchedRect(w, c, r);
    }

private:
    // The font selected on the measuring display is small enough.
    static bool small(qEqWriter& w) {
        return w.measureDisplay && w.measureDisplay->textMetrics().height <= kMostPixels;
    }

    qEqPixelInk pixel_;
};
