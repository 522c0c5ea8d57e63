// Dashed lines. The display's pens are always solid, so dashes are made
// here: qGraphLineStyle splits every segment of a polyline into pieces along
// a repeating pattern of dashes and gaps, drawing the dashes with lineTo and
// passing the gaps with moveTo. The pattern's position carries from one
// segment to the next, so a polyline of many short segments shows an even
// pattern; start() begins a polyline with a fresh one.
//
// The patterns, for a dash unit w (device units, from the line's width):
//   1 dashed          5w 5w
//   2 dotted          max(w,2) 3w
//   3 dash-dot        5w 3w max(w,2) 3w
//   4 dash-dot-dot    5w 3w max(w,2) 3w max(w,2) 3w
// Any other type draws solid lines. The unit is held between 1 and a limit
// (the drawing object's larger side), so a damaged width can neither make a
// pattern of period 0 nor one too long to count; distances are 64-bit.
//
// Renderers come from the system's heap, so a drawing that cannot get one
// falls back to solid lines (create() answers null).
#pragma once

#include <cstdint>
#include <memory>

namespace kit {
class Display;
}

class qGraphLineStyle {
public:
    static constexpr int kMaxElements = 6;

    // A renderer from the heap; null when there is no memory for it.
    static qGraphLineStyle* create(int unitLimit);
    static void destroy(qGraphLineStyle* style);
    struct Deleter {
        void operator()(qGraphLineStyle* s) const { destroy(s); }
    };
    using Owner = std::unique_ptr<qGraphLineStyle, Deleter>;

    explicit qGraphLineStyle(int unitLimit = 1 << 24);

    // Begins a polyline at (x, y) with the pattern of `type` and unit.
    void start(int type, int unit, int x, int y);
    // Takes (x, y) as the new end of the segment and answers in (x, y) the
    // first point where the pattern changes within it, or the end.
    void beginSegment(int& x, int& y);
    // Moves to the next element: 1 and its break point (or the end), or 0
    // when the segment is finished.
    int nextBreak(int& x, int& y);
    // Draws the dashed segment from the start point to (x, y). The caller
    // moved the display's position to the start point before the first
    // segment of a polyline and selected the pen.
    void lineTo(int x, int y, kit::Display& display);

    // Whether a pattern is in force (types 1-4).
    bool dashed() const { return elementCount > 0; }
    std::int64_t period() const { return elementCount ? cumulativeEnds[elementCount - 1] : 0; }

    // The state, which callers may read, and whose start point they may move
    // to continue the pattern from another place.
    int startX = 0, startY = 0;
    int endX = 0, endY = 0;
    std::int64_t dx = 0, dy = 0;
    std::int64_t segmentLength = 0;
    std::int64_t segmentStartDistance = 0;
    std::int64_t segmentEndDistance = 0;
    std::int64_t position = 0;
    std::int64_t cumulativeEnds[kMaxElements] = {};
    std::int64_t elementLengths[kMaxElements] = {};
    int elementIndex = 0;
    int elementCount = 0;
    int penDown = 1;
    int segmentDone = 0;

private:
    void pointAt(std::int64_t distance, int& x, int& y) const;
    int unitLimit_;
};
