// The screen as the window system measures it.
#pragma once

#include "geometry.h"

namespace kit {

// The desktop's size in pixels; 640 x 480 when the platform reports none.
Size screenSize();

// Tests fix the size screenSize() answers; {0, 0} returns to the
// platform's.
void setScreenSizeForTesting(Size size);

// Logical pixels per inch across and down (96 on most screens).
Size logicalDpi();

}  // namespace kit
