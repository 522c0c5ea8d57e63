// Kit-internal: the Qt image behind a kit bitmap, for the kit code that works
// on its pixel rows directly. The image is 32-bit ARGB (or RGB32), one pixel
// per 32-bit word; a null image is the empty bitmap.
#pragma once

#include <QImage>

namespace kit {
class Bitmap;
}

namespace kit::qt {

QImage& imageOf(Bitmap& bitmap);
const QImage& imageOf(const Bitmap& bitmap);

}  // namespace kit::qt
