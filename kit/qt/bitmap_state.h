// Kit-internal: the pixels behind a kit bitmap. The image is 32 bits per
// pixel (Format_RGB32, or ARGB32 with every pixel opaque), one pixel per
// 32-bit word; a null image is the empty bitmap. A monochrome bitmap keeps
// only black and white pixels in the same form.
#pragma once

#include <QImage>

#include <cstdint>

#include "kit/bitmap.h"
#include "kit/display_types.h"

namespace kit {

struct Bitmap::State {
    QImage image;
    bool monochrome = false;
};

namespace qt {

// The nearer of black and white to a colour.
inline Color nearestMono(Color c) {
    const int r = redOf(c), g = greenOf(c), b = blueOf(c);
    const int toBlack = r * r + g * g + b * b;
    const int toWhite = (255 - r) * (255 - r) + (255 - g) * (255 - g) + (255 - b) * (255 - b);
    return toWhite <= toBlack ? 0xFFFFFF : 0x000000;
}

}  // namespace qt

}  // namespace kit
