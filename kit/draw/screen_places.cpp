// Where windows go on a desktop of several monitors, by the work areas the
// window system reports: how much of a rectangle the monitors show, and
// where a rectangle moves, or how it is cut, so that they show all of it.
// Dialogs and the frame go by the same search. Plain arithmetic, apart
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

namespace {

// The rooms of the desktop: every rectangle whose edges lie on the work
// areas' edges and that the work areas show whole. The edges cut the
// desktop into cells, a cell is shown when a work area holds it, and a
// table of sums over the cells tells how many of a rectangle's cells are
// shown at once. A desktop has a few monitors, so the rooms are few.
std::vector<Rect> roomsOf(const std::vector<Rect>& areas) {
    std::vector<int> xs, ys;
    for (const Rect& a : areas) {
        if (a.isEmpty()) continue;
        xs.insert(xs.end(), {a.left, a.right});
        ys.insert(ys.end(), {a.top, a.bottom});
    }
    for (std::vector<int>* edges : {&xs, &ys}) {
        std::sort(edges->begin(), edges->end());
        edges->erase(std::unique(edges->begin(), edges->end()), edges->end());
    }
    if (xs.size() < 2 || ys.size() < 2) return {};
    // shown[i][j]: the shown cells left of edge i and above edge j.
    const std::size_t nx = xs.size(), ny = ys.size();
    std::vector<std::vector<int>> shown(nx, std::vector<int>(ny, 0));
    for (std::size_t i = 1; i < nx; ++i) {
        for (std::size_t j = 1; j < ny; ++j) {
            const Point corner{xs[i - 1], ys[j - 1]};
            const bool held =
                std::any_of(areas.begin(), areas.end(), [corner](const Rect& a) { return a.contains(corner); });
            shown[i][j] = (held ? 1 : 0) + shown[i - 1][j] + shown[i][j - 1] - shown[i - 1][j - 1];
        }
    }
    std::vector<Rect> rooms;
    for (std::size_t l = 0; l < nx; ++l)
        for (std::size_t r = l + 1; r < nx; ++r)
            for (std::size_t t = 0; t < ny; ++t)
                for (std::size_t b = t + 1; b < ny; ++b)
                    if (shown[r][b] - shown[l][b] - shown[r][t] + shown[l][t] ==
                        static_cast<int>((r - l) * (b - t)))
                        rooms.push_back(Rect{xs[l], ys[t], xs[r], ys[b]});
    return rooms;
}

// The place nearest to `r` where the work areas show all of it; where none
// does, `r` made smaller across what no room holds, in the room that keeps
// the most of it, nearest to `r` there. A place inside a room is the room's
// nearest to `r` when `r` is kept inside it, and every place the work areas
// show whole lies inside a room. `r` itself on a desktop of no work area.
Rect bestPlace(const Rect& r, const std::vector<Rect>& areas) {
    std::optional<Rect> best;
    std::int64_t most = 0;
    double least = 0;
    for (const Rect& room : roomsOf(areas)) {
        const int w = std::min(r.width(), room.width()), h = std::min(r.height(), room.height());
        const Rect place = keptInside(Rect{r.left, r.top, r.left + w, r.top + h}, room);
        const std::int64_t kept = std::int64_t{w} * h;
        const double dx = static_cast<double>(place.left) - r.left, dy = static_cast<double>(place.top) - r.top;
        const double distance = dx * dx + dy * dy;
        if (!best || kept > most || (kept == most && distance < least)) {
            best = place;
            most = kept;
            least = distance;
        }
    }
    return best ? *best : r;
}

}  // namespace

Rect keptOnDesktop(const Rect& r, const Rect& area, const std::vector<Rect>& areas) {
    const Rect inArea = keptInside(r, area);
    if (r.width() <= area.width() && r.height() <= area.height()) return inArea;
    const Rect place = bestPlace(inArea, areas);
    return place.width() == r.width() && place.height() == r.height() ? place : inArea;
}

Rect shownWhole(const Rect& r, const std::vector<Rect>& areas) {
    if (r.isEmpty() || coveredArea(r, areas) == std::int64_t{r.width()} * r.height()) return r;
    return bestPlace(r, areas);
}

}  // namespace kit
