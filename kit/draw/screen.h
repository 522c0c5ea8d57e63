// The screen as the window system measures it.
#pragma once

#include <cstdint>
#include <vector>

#include "geometry.h"

namespace kit {

// The desktop's size in pixels; 640 x 480 when the platform reports none.
Size screenSize();

// Tests fix the size screenSize() answers; {0, 0} returns to the
// platform's.
void setScreenSizeForTesting(Size size);

// The part of the screen that windows may take: the screen less what the
// desktop keeps for its panels and docks. Of the primary screen.
Rect workArea();

// On a desktop of several screens: the rectangle of the screen that holds
// the centre of `r` (the screen nearest to it when none does; the primary
// screen for an empty rectangle), and that screen's work area. A dialog or
// box stays inside the work area of the screen of what it is centred on.
Rect screenOf(const Rect& r);
Rect workAreaOf(const Rect& r);
// The work areas of every screen of the desktop, the primary one first.
std::vector<Rect> workAreas();

// Tests fix the rectangle workArea() and workAreaOf() answer; an empty one
// returns to the platform's.
void setWorkAreaForTesting(const Rect& area);

// The rectangle moved (its size kept) so that it lies inside `area` as far
// as it can: one larger than the area keeps its left and top edges on the
// area's, where a window's title bar and close box stay within reach.
Rect keptInside(const Rect& r, const Rect& area);

// How many pixels of `r` the work areas `areas` show together (one that
// several hold counts once).
std::int64_t coveredArea(const Rect& r, const std::vector<Rect>& areas);

// Where a dialog goes whose place on its monitor is `r`: moved inside the
// monitor's work area `area` when it fits there; larger than it, to the
// place nearest to that where the work areas `areas` (the desktop's) show
// all of it, reaching onto the monitors beside its own, so that its title
// bar and its buttons are on the screens. Where no place shows all of it,
// it keeps its left and top edges on `area`'s.
Rect keptOnDesktop(const Rect& r, const Rect& area, const std::vector<Rect>& areas);

// Where a window goes whose place is `r` (with its frame) so that the work
// areas `areas` show all of it: `r` itself when they do, across several
// monitors too; else the nearest place where they do (as a dialog larger
// than its monitor goes); where none does, it is made smaller across what
// no place holds, as little as it can be, and put nearest to `r` there.
Rect shownWhole(const Rect& r, const std::vector<Rect>& areas);

// Logical pixels per inch across and down (96 on most screens).
Size logicalDpi();

}  // namespace kit
