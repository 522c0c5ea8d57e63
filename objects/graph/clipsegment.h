// A line segment cut to a graph's data area in floating point, so that
// lines toward points far outside (or at infinity, or NaN) still leave the
// area at the right place. Coordinates are relative to the data area: x
// from its left edge rightward, y from its bottom edge upward, so the
// visible area is [0, width] x [0, height].
#pragma once

#include "kit/draw/geometry.h"

// 1 and the visible part of the segment from (xs, ys) to (xe, ye) in
// `start` and `end`, or 0 when nothing of it is visible. Only the ends
// flagged outside are moved; an end not flagged is taken as it stands
// (truncated). Coordinates beyond the largest double are held there, and a
// NaN counts as beyond the high edge. The results always lie within the
// area.
int clipSegment(int width, int height, long double xs, long double ys, long double xe, long double ye,
                kit::Point& start, kit::Point& end, bool startOutside, bool endOutside);
