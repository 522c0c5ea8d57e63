// Kit-internal: the Qt image behind a kit bitmap.
#pragma once

#include <QImage>

#include "kit/bitmap.h"

namespace kit {

struct Bitmap::State {
    QImage image;
};

}  // namespace kit
