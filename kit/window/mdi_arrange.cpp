/*
 * Computes window rectangles from an area and a count alone, keeping no state. Entry i of a result
 * belongs to window i, in the area's own coordinates, and a count of zero or less gives none.
 * iconRows and iconRects work out the icons per row by the same formula, so change both together.
 */
#include "mdi_arrange.h"

#include <algorithm>
#include <cmath>

namespace kit {

std::vector<Rect> cascadeRects(const Rect& area, int count, int step) {
    std::vector<Rect> rects;
    if (count <= 0) return rects;
    step = std::max(step, 1);
    const int w = std::max(area.width() - (count - 1) * step, area.width() / 2);
    const int h = std::max(area.height() - (count - 1) * step, area.height() / 2);
    // Offsets that keep the window inside: 0 .. the slack, in whole steps.
    const int stepsAcross = std::max((area.width() - w) / step, 0) + 1;
    const int stepsDown = std::max((area.height() - h) / step, 0) + 1;
    // The tighter direction sets the cycle. In a 100 x 100 area with step 20, ten windows are 50
    // square, giving 50 / 20 + 1 = 3 offsets, so window 3 returns to the corner.
    const int cycle = std::min(stepsAcross, stepsDown);
    for (int i = 0; i < count; ++i) {
        const int k = i % cycle;
        const int x = area.left + k * step;
        const int y = area.top + k * step;
        rects.push_back(Rect{x, y, x + w, y + h});
    }
    return rects;
}

std::vector<Rect> tileRects(const Rect& area, int count) {
    std::vector<Rect> rects;
    if (count <= 0) return rects;
    // The loops below correct any rounding of the root.
    int columns = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(count))));
    while (columns * columns < count) ++columns;
    while ((columns - 1) * (columns - 1) >= count) --columns;
    const int rows = (count + columns - 1) / columns;
    const int width = area.width(), height = area.height();
    for (int i = 0; i < count; ++i) {
        const int row = i / columns;
        // Five windows make 3 columns and 2 rows; the last row's two get half the width each.
        const int inRow = row == rows - 1 ? count - row * columns : columns;
        const int col = i % columns;
        // Multiplying before dividing makes neighbours share an edge: width 100 in three gives 0,
        // 33, 66, 100.
        const int left = area.left + col * width / inRow;
        const int right = area.left + (col + 1) * width / inRow;
        const int top = area.top + row * height / rows;
        const int bottom = area.top + (row + 1) * height / rows;
        rects.push_back(Rect{left, top, right, bottom});
    }
    return rects;
}

int iconRows(const Rect& area, int count, Size icon) {
    if (count <= 0) return 0;
    const int perRow = std::max(area.width() / std::max(icon.width, 1), 1);
    return (count + perRow - 1) / perRow;
}

std::vector<Rect> iconRects(const Rect& area, int count, Size icon) {
    std::vector<Rect> rects;
    const int perRow = std::max(area.width() / std::max(icon.width, 1), 1);
    for (int i = 0; i < count; ++i) {
        const int row = i / perRow, col = i % perRow;
        const int x = area.left + col * icon.width;
        const int y = area.bottom - (row + 1) * icon.height;
        rects.push_back(Rect{x, y, x + icon.width, y + icon.height});
    }
    return rects;
}

}  // namespace kit
