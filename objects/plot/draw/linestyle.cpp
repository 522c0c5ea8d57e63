// The dash renderer; see linestyle.h. Points within a segment are found by
// integer division truncating toward zero, so the same polyline always
// breaks at the same pixels.
#include "objects/plot/draw/linestyle.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "core/runtime/heap.h"
#include "core/runtime/saturate.h"
#include "kit/draw/display.h"

// Splits each segment of a polyline at the points where the dash pattern changes. start() lays out
// the pattern, then lineTo() runs once per segment: beginSegment() finds the first break and
// nextBreak() the later ones, with pointAt() turning distances into pixels. Distances count from
// the start of the pattern cycle in which the segment began. segmentEndDistance, elementIndex and
// penDown carry the pattern on into the next segment, so start() has to come first.
qGraphLineStyle* qGraphLineStyle::create(int unitLimit) {
    void* block = heap::alloc(sizeof(qGraphLineStyle), false);
    return block ? new (block) qGraphLineStyle(unitLimit) : nullptr;
}

// The block came from heap::alloc, so the destructor is run by hand and the memory goes back
// through heap::free; a plain delete would not match.
void qGraphLineStyle::destroy(qGraphLineStyle* style) {
    if (!style) return;
    style->~qGraphLineStyle();
    heap::free(style);
}

qGraphLineStyle::qGraphLineStyle(int unitLimit) : unitLimit_(std::max(1, unitLimit)) {}

void qGraphLineStyle::start(int type, int unit, int x, int y) {
    startX = endX = x;
    startY = endY = y;
    dx = dy = segmentLength = segmentStartDistance = segmentEndDistance = position = 0;
    const std::int64_t w = std::clamp(unit, 1, unitLimit_);
    const std::int64_t dot = std::max<std::int64_t>(w, 2);
    std::int64_t pattern[kMaxElements] = {};
    switch (type) {
    case 1: elementCount = 2, pattern[0] = 5 * w, pattern[1] = 5 * w; break;
    case 2: elementCount = 2, pattern[0] = dot, pattern[1] = 3 * w; break;
    case 3: elementCount = 4, pattern[0] = 5 * w, pattern[1] = 3 * w, pattern[2] = dot, pattern[3] = 3 * w; break;
    case 4:
        elementCount = 6;
        pattern[0] = 5 * w, pattern[1] = 3 * w, pattern[2] = dot, pattern[3] = 3 * w, pattern[4] = dot;
        pattern[5] = 3 * w;
        break;
    default: elementCount = 0; break;
    }
    // Running ends of the elements, the last one in use being the period: type 3 with w = 1 has
    // lengths 5, 3, 2, 3 and ends 5, 8, 10, 13.
    std::int64_t end = 0;
    for (int i = 0; i < kMaxElements; ++i) {
        elementLengths[i] = pattern[i];
        end += pattern[i];
        cumulativeEnds[i] = i < elementCount ? end : 0;
    }
    elementIndex = 0;
    penDown = 1;
    segmentDone = 0;
}

// The product needs 128 bits, as dx and the distance can each reach about 2^32. segmentLength must
// not be 0; beginSegment() finishes such a segment before it gets here.
void qGraphLineStyle::pointAt(std::int64_t distance, int& x, int& y) const {
    // |distance| <= segmentLength, so the results lie between start and end.
    const __int128 along = distance;
    x = static_cast<int>(startX + static_cast<std::int64_t>(along * dx / segmentLength));
    y = static_cast<int>(startY + static_cast<std::int64_t>(along * dy / segmentLength));
}

void qGraphLineStyle::beginSegment(int& x, int& y) {
    endX = x;
    endY = y;
    const std::int64_t cycle = period();
    // With >=, an end exactly on the period wraps to 0, which fits the first element that
    // nextBreak() has already moved on to.
    if (cycle > 0 && segmentEndDistance >= cycle) segmentEndDistance %= cycle;
    segmentStartDistance = position = segmentEndDistance;
    dx = static_cast<std::int64_t>(endX) - startX;
    dy = static_cast<std::int64_t>(endY) - startY;
    const double length = std::sqrt(static_cast<double>(dx) * dx + static_cast<double>(dy) * dy);
    segmentLength = truncateSaturated<std::int64_t>(std::floor(length + 0.5));
    segmentEndDistance += segmentLength;
    if (segmentLength == 0 || elementCount == 0 || segmentEndDistance <= cumulativeEnds[elementIndex]) {
        segmentDone = 1;
        startX = endX;
        startY = endY;
        return;  // (x, y) keep the end
    }
    segmentDone = 0;
    position = cumulativeEnds[elementIndex];
    pointAt(position - segmentStartDistance, x, y);
}

int qGraphLineStyle::nextBreak(int& x, int& y) {
    if (elementCount == 0) return 0;
    if (segmentDone) {
        // A segment that ended exactly on an element's end hands the next
        // segment the following element.
        if (segmentEndDistance == cumulativeEnds[elementIndex] || segmentEndDistance == position) {
            elementIndex = (elementIndex + 1) % elementCount;
            penDown = !penDown;
        }
        return 0;
    }
    elementIndex = (elementIndex + 1) % elementCount;
    penDown = !penDown;
    position += elementLengths[elementIndex];
    segmentDone = position >= segmentEndDistance;
    if (segmentDone) {
        startX = x = endX;
        startY = y = endY;
    } else {
        pointAt(position - segmentStartDistance, x, y);
    }
    return 1;
}

void qGraphLineStyle::lineTo(int x, int y, kit::Display& display) {
    if (elementCount == 0) {
        display.lineTo(x, y);
        startX = endX = x;
        startY = endY = y;
        return;
    }
    beginSegment(x, y);
    // A zero-length segment must not reach nextBreak(): its end distance equals position, which
    // would count as an element's end and flip the pen.
    if (segmentLength <= 0) return;
    // With type 1 and w = 1, a first segment of length 12 draws to 5, moves to 10 and draws to 12;
    // the next segment goes on with the 3 units left of that dash.
    do {
        if (penDown) display.lineTo(x, y);
        else display.moveTo(x, y);
    } while (nextBreak(x, y));
}
