// Kit-internal: a kit font as displays draw and measure it. The face is
// realised once per font and kept with it: the glyph of each of the 256
// byte values (Windows-1252 code points, or the face's own codes in a
// Symbol-encoded face), the whole-pixel advance of each byte, and the
// metrics. Measuring a text is a sum over the advance table. A byte's
// advance is read from the face the first time the byte is measured: the
// glyph is loaded for it, and most texts use a few dozen of the 256.
#pragma once

#include <QFont>
#include <QRawFont>

#include <array>
#include <bitset>
#include <memory>

#include "kit/draw/display_types.h"
#include "kit/fonts/font.h"

namespace kit {

namespace qt {

struct FontFace {
    QRawFont raw;
    std::array<quint32, 256> glyphs{};
    TextMetrics metrics;
    int em = 0;             // the character height in pixels
    bool symbol = false;    // bytes are the face's own codes
    double underlineOffset = 0;  // below the baseline, pixels
    double lineThickness = 1;

    // The whole-pixel advance of a byte.
    int advance(unsigned char byte) const {
        if (!measured.test(byte)) measure(byte);
        return advances[byte];
    }

    mutable std::array<int, 256> advances{};
    mutable std::bitset<256> measured;

private:
    void measure(unsigned char byte) const;
};

const FontFace& faceOf(const Font& font);

// The width of `count` bytes: the sum of their advances.
inline int extentOf(const FontFace& face, const unsigned char* bytes, int count) {
    int width = 0;
    for (int i = 0; i < count; ++i) width += face.advance(bytes[i]);
    return width;
}

}  // namespace qt

struct Font::State {
    QFont font;
    mutable std::unique_ptr<qt::FontFace> face;
};

}  // namespace kit
