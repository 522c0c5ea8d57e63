// Kit-internal: the Qt image behind a kit bitmap, for the kit code that
// works on its pixel rows directly. The image is 32 bits per pixel
// (Format_ARGB32, or Format_RGB32 for bitmaps made to be drawn into), one
// pixel per 32-bit word; a null image is the empty bitmap. A monochrome
// bitmap keeps only black and white pixels in the same form.
#pragma once

#include <QImage>

#include <cstdint>

#include "kit/draw/bitmap.h"
#include "kit/draw/display_types.h"

namespace kit {

struct Bitmap::State {
    QImage image;
    bool monochrome = false;
};

namespace qt {

QImage& imageOf(Bitmap& bitmap);
const QImage& imageOf(const Bitmap& bitmap);

// A pixel's colour shown over white by its opacity, as 0xRRGGBB.
inline Color overWhite(QRgb c) {
    const unsigned a = static_cast<unsigned>(qAlpha(c));
    if (a == 255) return c & 0xFFFFFFu;
    auto over = [a](int channel) { return (static_cast<unsigned>(channel) * a + 255u * (255u - a) + 127u) / 255u; };
    return (over(qRed(c)) << 16) | (over(qGreen(c)) << 8) | over(qBlue(c));
}

// The nearer of black and white to a colour.
inline Color nearestMono(Color c) {
    const int r = redOf(c), g = greenOf(c), b = blueOf(c);
    const int toBlack = r * r + g * g + b * b;
    const int toWhite = (255 - r) * (255 - r) + (255 - g) * (255 - g) + (255 - b) * (255 - b);
    return toWhite <= toBlack ? 0xFFFFFF : 0x000000;
}

}  // namespace qt

}  // namespace kit
