// Kit-internal: a Qt rectangle as a kit one (right and bottom exclusive).
#pragma once

#include <QRect>

#include "kit/draw/geometry.h"

namespace kit::qt {

inline Rect rectOf(const QRect& r) { return Rect{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()}; }

}  // namespace kit::qt
