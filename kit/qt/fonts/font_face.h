// Kit-internal: a kit font as displays draw and measure it. The face is
// realised once per font and kept with it: the glyph of each of the 256
// byte values (Windows-1252 code points, or the face's own codes in a
// Symbol-encoded face), the whole-pixel advance of each byte, and the
// metrics. Measuring a text is a sum over the advance table. The table is
// read (each glyph loaded) the first time the font measures or draws a
// text; many fonts are only asked for their metrics.
#pragma once

#include <QFont>
#include <QRawFont>

#include <array>
#include <memory>

#include "kit/draw/display_types.h"
#include "kit/fonts/font.h"

namespace kit {

namespace qt {

struct FontFace {
    QRawFont raw;
    std::array<quint32, 256> glyphs{};
    bool glyphsRead = false;  // the glyphs of all 256 bytes were found
    std::array<int, 256> advances{};
    TextMetrics metrics;
    int em = 0;             // the character height in pixels
    bool symbol = false;    // bytes are the face's own codes
    double underlineOffset = 0;  // below the baseline, pixels
    double lineThickness = 1;
};

// The face with its advance table (faceOf, which reads the table the first
// time through measuredFaceOf), or only for its metrics, the table perhaps
// not read yet (metricsFaceOf).
const FontFace& faceOf(const Font& font);
const FontFace& measuredFaceOf(const Font& font);
const FontFace& metricsFaceOf(const Font& font);

// The width of `count` bytes: the sum of their advances.
inline int extentOf(const FontFace& face, const unsigned char* bytes, int count) {
    int width = 0;
    for (int i = 0; i < count; ++i) width += face.advances[bytes[i]];
    return width;
}

}  // namespace qt

struct Font::State {
    QFont font;
    mutable std::unique_ptr<qt::FontFace> face;
    mutable const qt::FontFace* measured = nullptr;  // the face once its advances are read
};

inline const qt::FontFace& qt::faceOf(const Font& font) {
    const qt::FontFace* face = font.state().measured;
    return face ? *face : measuredFaceOf(font);
}

}  // namespace kit
