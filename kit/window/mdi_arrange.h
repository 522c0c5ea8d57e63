// The arithmetic of the MDI client's Cascade, Tile and Arrange Icons, kept
// apart from the windows so that it reads (and is tested) on its own.
#pragma once

#include <vector>

#include "kit/draw/geometry.h"

namespace kit {

// Cascade: window i at (i × step, i × step) from the area's corner, every
// window of the size that keeps the last one inside: the area less
// (count − 1) × step each way, but never less than half the area; when the
// windows would leave the area, the offsets start again from the corner.
std::vector<Rect> cascadeRects(const Rect& area, int count, int step);

// Tile: a grid of ceil(sqrt(count)) columns and as many rows as needed,
// filled row by row; the last row's windows share its whole width. Cell
// edges are at k × width / columns (and likewise down), so the cells cover
// the area without gaps.
std::vector<Rect> tileRects(const Rect& area, int count);

// Arrange Icons: minimised windows of the icon size in a row along the
// bottom edge from the left, starting a row above when a row is full.
std::vector<Rect> iconRects(const Rect& area, int count, Size icon);

// The rows that `count` icons take in an area of that width.
int iconRows(const Rect& area, int count, Size icon);

}  // namespace kit
