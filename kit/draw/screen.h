// The screen as the window system measures it.
#pragma once

#include "geometry.h"

namespace kit {

// The desktop's size in pixels; 640 x 480 when the platform reports none.
Size screenSize();

// Tests fix the size screenSize() answers; {0, 0} returns to the
// platform's.
void setScreenSizeForTesting(Size size);

// The part of the screen that windows may take: the screen less what the
// desktop keeps for its panels and docks. Dialogs and boxes stay inside it.
Rect workArea();

// Tests fix the rectangle workArea() answers; an empty one returns to the
// platform's.
void setWorkAreaForTesting(const Rect& area);

// The rectangle moved (its size kept) so that it lies inside `area` as far
// as it can: one larger than the area keeps its left and top edges on the
// area's, where a window's title bar and close box stay within reach.
Rect keptInside(const Rect& r, const Rect& area);

// Logical pixels per inch across and down (96 on most screens).
Size logicalDpi();

}  // namespace kit
