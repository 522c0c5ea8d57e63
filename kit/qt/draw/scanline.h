// Kit-internal: the pixel coverage of the shapes displays draw, as spans of
// rows. Coordinates are device pixels with pixel (i, j) at the point (i, j)
// (its centre). A shape covers a pixel when the pixel's centre lies inside
// it or on its left or top boundary: on a row the chord [a, b] of a shape
// covers the pixels a <= i < b, and a shape covers the rows from its top up
// to, not including, its bottom. Filled rectangles therefore leave out their
// right and bottom edges, and shapes that touch share no pixel.
//
// Each routine calls emit(y, x0, x1) for the pixels x0 <= x < x1 of row y;
// the filled shapes go in increasing y over the rows from `rowFrom` up to
// `rowTo` (exclusive), lines follow their direction.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "kit/draw/display_types.h"

namespace kit::scan {

// ceil(a / b) for b > 0.
inline std::int64_t ceilDiv(std::int64_t a, std::int64_t b) {
    const std::int64_t q = a / b;
    return (a % b != 0 && a > 0) ? q + 1 : q;
}

// ceil(v) as an int, held inside the int range.
inline int ceilInt(double v) {
    const double c = std::ceil(v);
    if (!(c > -2147483647.0)) return -2147483647;
    if (c > 2147483647.0) return 2147483647;
    return static_cast<int>(c);
}

inline int clampToInt(std::int64_t v) {
    return static_cast<int>(std::clamp<std::int64_t>(v, -2147483647, 2147483647));
}

// A polygon of one or more closed contours with integer vertices, filled
// even-odd or non-zero (winding). The arithmetic is exact.
class PolygonScanner {
public:
    template <class Emit>
    void scan(const Point* points, const int* counts, int contours, bool winding, int rowFrom, int rowTo,
              Emit&& emit) {
        edges_.clear();
        int top = rowTo, bottom = rowFrom;
        const Point* contour = points;
        for (int c = 0; c < contours; ++c) {
            const int n = counts[c];
            for (int i = 0; i < n; ++i) {
                const Point& a = contour[i];
                const Point& b = contour[(i + 1) % n];
                if (a.y == b.y) continue;
                Edge e;
                if (a.y < b.y) e = Edge{a.x, a.y, b.x, b.y, 1};
                else e = Edge{b.x, b.y, a.x, a.y, -1};
                edges_.push_back(e);
                top = std::min(top, static_cast<int>(e.y0));
                bottom = std::max(bottom, static_cast<int>(e.y1));
            }
            contour += n;
        }
        top = std::max(top, rowFrom);
        bottom = std::min(bottom, rowTo);
        for (int y = top; y < bottom; ++y) {
            crossings_.clear();
            for (const Edge& e : edges_) {
                if (y < e.y0 || y >= e.y1) continue;
                // Device coordinates lie within +-2^30: the product fits.
                const std::int64_t x = e.x0 + ceilDiv((y - e.y0) * (e.x1 - e.x0), e.y1 - e.y0);
                crossings_.push_back(Crossing{x, e.dir});
            }
            std::sort(crossings_.begin(), crossings_.end(),
                      [](const Crossing& a, const Crossing& b) { return a.x < b.x; });
            int wind = 0;
            for (std::size_t k = 0; k + 1 < crossings_.size(); ++k) {
                wind = winding ? wind + crossings_[k].dir : wind ^ 1;
                if (wind != 0 && crossings_[k].x < crossings_[k + 1].x)
                    emit(y, clampToInt(crossings_[k].x), clampToInt(crossings_[k + 1].x));
            }
        }
    }

private:
    struct Edge {
        std::int64_t x0, y0, x1, y1;
        int dir;
    };
    struct Crossing {
        std::int64_t x;
        int dir;
    };
    std::vector<Edge> edges_;
    std::vector<Crossing> crossings_;
};

// An axis-parallel ellipse with centre (cx, cy) and radii (rx, ry), all
// multiples of one half, given doubled: 2cx, 2cy, 2rx, 2ry. The chords are
// found in floating point and, for radii below 2^27, made exact by an
// integer test of their ends.
template <class Emit>
void ellipse(std::int64_t cx2, std::int64_t cy2, std::int64_t rx2, std::int64_t ry2, int rowFrom, int rowTo,
             Emit&& emit) {
    if (rx2 <= 0 || ry2 <= 0) return;
    using Wide = __int128;
    constexpr std::int64_t kExactLimit = std::int64_t{1} << 28;
    const bool exact = rx2 <= kExactLimit && ry2 <= kExactLimit;
    const Wide a2 = static_cast<Wide>(rx2) * rx2, b2 = static_cast<Wide>(ry2) * ry2;
    const Wide limit = a2 * b2;
    // (2i - 2cx)^2 b^2 + (2j - 2cy)^2 a^2 against a^2 b^2, doubled lengths;
    // the left end of a chord is in, the right end out.
    auto inside = [&](std::int64_t i, Wide rowTerm) {
        const Wide x = static_cast<Wide>(2 * i - cx2);
        const Wide q = x * x * b2 + rowTerm - limit;
        return q < 0 || (q == 0 && x < 0);
    };
    const double cx = cx2 / 2.0, cy = cy2 / 2.0, rx = rx2 / 2.0, ry = ry2 / 2.0;
    const int first = std::max(rowFrom, ceilInt(cy - ry));
    const int last = std::min(rowTo, ceilInt(cy + ry));
    for (int y = first; y < last; ++y) {
        const double t = (y - cy) / ry;
        const double s = rx * std::sqrt(std::max(0.0, 1.0 - t * t));
        std::int64_t x0 = ceilInt(cx - s);
        std::int64_t x1 = ceilInt(cx + s);
        if (exact) {
            // The estimate is off by a pixel at most.
            const Wide dy = static_cast<Wide>(2 * static_cast<std::int64_t>(y) - cy2);
            const Wide rowTerm = dy * dy * a2;
            for (int k = 0; k < 2 && inside(x0 - 1, rowTerm); ++k) --x0;
            for (int k = 0; k < 2 && x0 < x1 && !inside(x0, rowTerm); ++k) ++x0;
            for (int k = 0; k < 2 && inside(x1, rowTerm); ++k) ++x1;
            for (int k = 0; k < 2 && x1 > x0 && !inside(x1 - 1, rowTerm); ++k) --x1;
        }
        if (x0 < x1) emit(y, clampToInt(x0), clampToInt(x1));
    }
}

// A segment from a to b with round ends, `width` pixels across: the points
// within width / 2 of the segment.
template <class Emit>
void capsule(Point a, Point b, int width, int rowFrom, int rowTo, Emit&& emit) {
    if (width <= 0) return;
    const double r = width / 2.0;
    const double ax = a.x, ay = a.y, bx = b.x, by = b.y;
    const double dx = bx - ax, dy = by - ay;
    const double len2 = dx * dx + dy * dy;
    const int first = std::max(rowFrom, ceilInt(std::min(ay, by) - r));
    const int last = std::min(rowTo, ceilInt(std::max(ay, by) + r));
    for (int y = first; y < last; ++y) {
        double lo = HUGE_VAL, hi = -HUGE_VAL;
        auto cap = [&](double px, double py) {
            const double v = y - py;
            const double h = r * r - v * v;
            if (h < 0) return;
            const double s = std::sqrt(h);
            lo = std::min(lo, px - s);
            hi = std::max(hi, px + s);
        };
        cap(ax, ay);
        cap(bx, by);
        if (len2 > 0) {
            // The band: |cross(p - a, d)| <= r |d| and 0 <= dot(p - a, d) <= |d|^2,
            // each linear in x on this row.
            double bandLo = -HUGE_VAL, bandHi = HUGE_VAL;
            auto constrain = [&](double k, double c, double lower, double upper) {
                // lower <= k x + c <= upper
                if (k == 0) {
                    if (c < lower || c > upper) bandLo = HUGE_VAL, bandHi = -HUGE_VAL;
                    return;
                }
                double u = (lower - c) / k, v = (upper - c) / k;
                if (u > v) std::swap(u, v);
                bandLo = std::max(bandLo, u);
                bandHi = std::min(bandHi, v);
            };
            const double vy = y - ay;
            const double rl = r * std::sqrt(len2);
            // cross = (x - ax) dy - vy dx
            constrain(dy, -ax * dy - vy * dx, -rl, rl);
            // dot = (x - ax) dx + vy dy
            constrain(dx, -ax * dx + vy * dy, 0, len2);
            if (bandLo <= bandHi) {
                lo = std::min(lo, bandLo);
                hi = std::max(hi, bandHi);
            }
        }
        if (!(lo <= hi)) continue;
        const int x0 = ceilInt(lo), x1 = ceilInt(hi);
        if (x0 < x1) emit(y, x0, x1);
    }
}

// A line one pixel wide from a to b, b left out (the next line starts
// there). Only the steps inside the columns [0, width) (x-major lines) or
// rows [0, height) (y-major lines) are made, so a line far outside costs
// nothing. Rows of an x-major line come as runs.
template <class Emit>
void thinLine(Point a, Point b, int width, int height, Emit&& emit) {
    using Wide = __int128;
    const std::int64_t dx = static_cast<std::int64_t>(b.x) - a.x, dy = static_cast<std::int64_t>(b.y) - a.y;
    const std::int64_t adx = dx < 0 ? -dx : dx, ady = dy < 0 ? -dy : dy;
    const std::int64_t n = std::max(adx, ady);
    if (n == 0) return;
    // The minor coordinate at step k is the nearest to k * d / n, halves rounded up.
    auto minor = [n](std::int64_t k, std::int64_t d) {
        const Wide num = 2 * static_cast<Wide>(k) * d + n;
        const Wide den = 2 * static_cast<Wide>(n);
        return static_cast<std::int64_t>(num >= 0 ? num / den : -((-num + den - 1) / den));
    };
    // The steps whose major coordinate lies in [0, extent).
    auto stepsInside = [n](std::int64_t start, int step, int extent, std::int64_t* from, std::int64_t* to) {
        std::int64_t lo, hi;  // k with 0 <= start + step * k < extent
        if (step > 0) lo = -start, hi = extent - 1 - start;
        else lo = start - (extent - 1), hi = start;
        *from = std::max<std::int64_t>(lo, 0);
        *to = std::min<std::int64_t>(hi + 1, n);
    };
    std::int64_t from = 0, to = 0;
    if (adx >= ady) {
        const int sx = dx < 0 ? -1 : 1;
        stepsInside(a.x, sx, width, &from, &to);
        if (from >= to) return;
        std::int64_t runStart = from;
        std::int64_t runY = minor(from, dy);
        for (std::int64_t k = from + 1; k <= to; ++k) {
            std::int64_t yk = 0;
            bool flush = k == to;
            if (!flush) {
                yk = minor(k, dy);
                flush = yk != runY;
            }
            if (flush) {
                const std::int64_t xa = a.x + sx * runStart, xb = a.x + sx * (k - 1);
                const std::int64_t row = a.y + runY;
                if (row >= 0 && row < height)
                    emit(static_cast<int>(row), static_cast<int>(std::min(xa, xb)), static_cast<int>(std::max(xa, xb) + 1));
                runStart = k;
                runY = yk;
            }
        }
    } else {
        const int sy = dy < 0 ? -1 : 1;
        stepsInside(a.y, sy, height, &from, &to);
        for (std::int64_t k = from; k < to; ++k) {
            const std::int64_t x = a.x + minor(k, dx);
            if (x >= 0 && x < width) emit(static_cast<int>(a.y + sy * k), static_cast<int>(x), static_cast<int>(x + 1));
        }
    }
}

}  // namespace kit::scan
