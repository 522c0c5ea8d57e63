// The screen as the window system measures it.
#pragma once

#include "kit/geometry.h"

namespace kit {

// The desktop's size in pixels; 640 x 480 when the platform reports none.
Size screenSize();

// Logical pixels per inch across and down (96 on most screens).
Size logicalDpi();

}  // namespace kit
