// Regions: sets of device pixels, as clip regions and as the areas that
// selections invert. A rectangle region holds the pixels a fill of the
// rectangle covers (right and bottom edges left out); a polygon region the
// pixels a polygon fill covers (their centres inside, by the fill mode).
// Regions are values; copies are cheap.
#pragma once

#include <memory>

#include "display_types.h"

namespace kit {

class Region {
public:
    // The empty region.
    Region();
    explicit Region(const Rect& rect);
    // The pixels that filling the polygon covers, with polyfill::alternate
    // or polyfill::winding (any other value counts as alternate).
    static Region polygon(const Point* points, int count, int fillMode = polyfill::alternate);

    Region(const Region& other);
    Region& operator=(const Region& other);
    Region(Region&& other) noexcept;
    Region& operator=(Region&& other) noexcept;
    ~Region();

    bool isEmpty() const;
    // The smallest rectangle holding the region; all zero when it is empty.
    Rect bounds() const;
    bool contains(int x, int y) const;
    // The number of rectangles the region is made of (0 when empty, 1 for a
    // rectangle).
    int rectCount() const;

    Region intersected(const Region& other) const;
    Region united(const Region& other) const;
    Region xored(const Region& other) const;
    Region translated(int dx, int dy) const;

    bool operator==(const Region& other) const;
    bool operator!=(const Region& other) const { return !(*this == other); }

    struct State;
    const State& state() const { return *d_; }

private:
    std::unique_ptr<State> d_;
};

}  // namespace kit
