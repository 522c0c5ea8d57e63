// Kit-internal: a kit font as displays draw and measure it. The face is
// realised once per font and kept with it: the glyph of each of the 256
// byte values (Windows-1252 code points, or the face's own codes in a
// Symbol-encoded face), the whole-pixel advance of each byte, and the
// metrics. Measuring a text is a sum over the advance table. Reading an
// advance loads its glyph, so the table is read as texts need it: the bytes
// of each text measured or drawn that are not read yet, until the face has
// measured often enough to be worth reading whole (many fonts are only
// asked for their metrics, many only measure a word or two).
#pragma once

#include <QFont>
#include <QRawFont>

#include <array>
#include <cstdint>
#include <memory>

#include "kit/draw/display_types.h"
#include "kit/fonts/font.h"

namespace kit {

namespace qt {

struct FontFace {
    QRawFont raw;
    std::array<quint32, 256> glyphs{};
    bool glyphsRead = false;  // the glyphs of all 256 bytes were found
    // The advances read so far: all of them once `complete`, else the bytes
    // whose bit is set in `read`; the others are 0.
    mutable std::array<int, 256> advances{};
    mutable bool complete = false;
    mutable std::array<std::uint64_t, 4> read{};
    mutable int partialReads = 0;
    TextMetrics metrics;
    int em = 0;             // the character height in pixels
    bool symbol = false;    // bytes are the face's own codes
    double underlineOffset = 0;  // below the baseline, pixels
    double lineThickness = 1;
};

// The font's face, realised the first time it is asked for.
const FontFace& faceOf(const Font& font);
const FontFace& realiseFace(const Font& font);

// Reads the advances of those of `count` bytes that are not read yet.
void readAdvances(const FontFace& face, const unsigned char* bytes, int count);

// Makes the advances of `count` bytes readable in face.advances.
inline void needAdvances(const FontFace& face, const unsigned char* bytes, int count) {
    if (!face.complete) readAdvances(face, bytes, count);
}

// The width of `count` bytes: the sum of their advances.
inline int extentOf(const FontFace& face, const unsigned char* bytes, int count) {
    needAdvances(face, bytes, count);
    int width = 0;
    for (int i = 0; i < count; ++i) width += face.advances[bytes[i]];
    return width;
}

}  // namespace qt

struct Font::State {
    QFont font;
    mutable std::unique_ptr<qt::FontFace> face;
};

inline const qt::FontFace& qt::faceOf(const Font& font) {
    const qt::FontFace* face = font.state().face.get();
    return face ? *face : realiseFace(font);
}

}  // namespace kit
