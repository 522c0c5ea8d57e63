// Where windows go on a desktop of several monitors, by the work areas the
// window system reports: how much of a rectangle the monitors show, and
// where a rectangle moves so that they show it. Plain arithmetic, apart
// from the window system, so that any desktop can be given to it.
#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

#include "kit/draw/screen.h"

namespace kit {

Rect keptInside(const Rect& r, const Rect& area) {
    const int left = std::max(std::min(r.left, area.right - r.width()), area.left);
    const int top = std::max(std::min(r.top, area.bottom - r.height()), area.top);
    return Rect{left, top, left + r.width(), top + r.height()};
}

std::int64_t coveredArea(const Rect& r, const std::vector<Rect>& areas) {
    // The parts of the areas inside `r`, and the cells their edges cut `r`
    // into: a cell is shown when a part holds it. A desktop has a few
    // monitors, so the cells are few.
    std::vector<Rect> parts;
    std::vector<int> xs{r.left, r.right}, ys{r.top, r.bottom};
    for (const Rect& a : areas) {
        const Rect part{std::max(a.left, r.left), std::max(a.top, r.top), std::min(a.right, r.right),
                        std::min(a.bottom, r.bottom)};
        if (part.isEmpty()) continue;
        parts.push_back(part);
        xs.insert(xs.end(), {part.left, part.right});
        ys.insert(ys.end(), {part.top, part.bottom});
    }
    for (std::vector<int>* edges : {&xs, &ys}) {
        std::sort(edges->begin(), edges->end());
        edges->erase(std::unique(edges->begin(), edges->end()), edges->end());
    }
    std::int64_t shown = 0;
    for (std::size_t i = 0; i + 1 < xs.size(); ++i) {
        for (std::size_t j = 0; j + 1 < ys.size(); ++j) {
            const Point corner{xs[i], ys[j]};
            if (std::any_of(parts.begin(), parts.end(), [corner](const Rect& p) { return p.contains(corner); }))
                shown += (std::int64_t{xs[i + 1]} - xs[i]) * (std::int64_t{ys[j + 1]} - ys[j]);
        }
    }
    return shown;
}

Rect keptOnDesktop(const Rect& r, const Rect& area, const std::vector<Rect>& areas) {
    const Rect inArea = keptInside(r, area);
    if (r.width() <= area.width() && r.height() <= area.height()) return inArea;
    // The places where the work areas show the whole rectangle are bounded
    // by its edges lying on theirs: the nearest of them has its left edge
    // where it is now or where a work area's left or right edge puts it,
    // and its top edge likewise.
    const int w = r.width(), h = r.height();
    std::vector<int> lefts{inArea.left}, tops{inArea.top};
    for (const Rect& a : areas) {
        lefts.insert(lefts.end(), {a.left, a.right - w});
        tops.insert(tops.end(), {a.top, a.bottom - h});
    }
    const std::int64_t whole = std::int64_t{w} * h;
    std::optional<Rect> nearest;
    double least = 0;
    for (const int left : lefts) {
        for (const int top : tops) {
            const Rect place{left, top, left + w, top + h};
            if (coveredArea(place, areas) != whole) continue;
            const double dx = static_cast<double>(left) - inArea.left, dy = static_cast<double>(top) - inArea.top;
            if (!nearest || dx * dx + dy * dy < least) {
                nearest = place;
                least = dx * dx + dy * dy;
            }
        }
    }
    return nearest ? *nearest : inArea;
}

}  // namespace kit
