// The raster of an image: the matrix's cells in the data area, turned and
// mirrored as the orientation and flags ask, cut to axes with a fixed
// range. On the screen at its own scale whole pixels make a cell (zoom k:
// k x k pixels) or whole cells make a pixel (zoom -k: the mean of k x k
// cells); on any other display the resampling passes work with the
// fractional cell size the drawing scaled to the device.
//
// Every buffer of a pass comes from the system heap, so a pass that cannot
// have its sums draws nothing rather than something wrong.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "core/runtime/heap.h"
#include "core/runtime/saturate.h"
#include "objects/image/cellfill.h"
#include "objects/image/image.h"
#include "objects/image/resample.h"
#include "objects/image/rasterwalk.h"
#include "objects/plot/draw/plotunits.h"

namespace {

std::int64_t floorToInt(long double v) { return truncateSaturated<std::int64_t>(std::floor(v)); }
std::int64_t ceilToInt(long double v) { return truncateSaturated<std::int64_t>(std::ceil(v)); }

// The visible slots of one direction with a fixed range lo..hi over the
// data range x0..x1 spread on n slots.
void visibleSlots(const qGraphScale& s, double x0, double x1, std::int64_t n, std::int64_t& first,
                  std::int64_t& end, std::int64_t& skip) {
    first = 0, end = n, skip = 0;
    const long double d = static_cast<long double>(x1) - x0;
    if ((s.flags & qGraphScale::scaleAutomatic) || !(d > 0)) return;
    const long double q = n / d;
    first = floorToInt((s.minimum - x0) * q);
    end = ceilToInt((s.maximum - x0) * q);
    if (first < 0) {
        skip = first == INT64_MIN ? INT64_MAX : -first;
        first = 0;
    }
    first = std::min(first, n);
    end = std::clamp<std::int64_t>(end, 0, n);
}

// a + b x c held in 64 bits; exact integer arithmetic where it cannot
// overflow (every position of a drawable raster), saturated beyond.
std::int64_t along(std::int64_t a, std::int64_t b, std::int64_t c) {
    constexpr std::int64_t kSmall = std::int64_t{1} << 31, kNear = std::int64_t{1} << 61;
    if (b > -kSmall && b < kSmall && c > -kSmall && c < kSmall && a > -kNear && a < kNear) return a + b * c;
    return truncateSaturated<std::int64_t>(static_cast<long double>(a) + static_cast<long double>(b) * c);
}

void undefinedImage(qImage& image) {
    kit::Display& d = *image.display;
    const qPxRect& t = image.innerRect;
    const qString& reference = image.trace.references[qImageTrace::Matrix];
    const std::size_t length = 18 + reference.size();
    char* text = static_cast<char*>(heap::alloc(length + 1, false));
    if (!text) return;
    std::memcpy(text, "undefined image (", 17);
    std::memcpy(text + 17, reference.data(), reference.size());
    text[17 + reference.size()] = ')';
    d.saveState();
    d.intersectClipRect(t.left, t.top, t.right, t.bottom);
    const std::unique_ptr<kit::Font> font = plotunits::noticeFont(d);
    if (font) d.pushFont(font.get());
    d.textOut(t.left, static_cast<int>((static_cast<long long>(t.top) + t.bottom) / 2 - 10), text,
              static_cast<int>(length));
    if (font) d.popFont();
    d.restoreState();
    heap::free(text);
}

// Zoom k > 0 on the screen: every visible cell a k x k block.
void enlarge(qImage& image, const qRasterWalk& w, qImageCellFill& fill, std::int64_t k) {
    const qPxRect& c = image.plotClipRect;
    const std::int64_t left0 = c.left, bottom0 = c.bottom;
    const std::int64_t nO = w.outerCount(), nI = w.innerCount();
    for (std::int64_t i = 0; i < nO; ++i) {
        const double* row = w.line(w.outerIndex(i));
        if (!row) continue;
        if (w.columnsAcross) {
            // Row of cells at vertical slot vHi - 1 - i.
            const std::int64_t top = bottom0 - (w.skipV + (w.vHi - 1 - i) - w.vLo + 1) * k;
            if (top >= c.bottom || top + k <= c.top) continue;
            for (std::int64_t j = 0; j < nI; ++j) {
                const std::int64_t left = along(left0, w.skipH + j, k);
                if (left >= c.right) break;
                if (left + k <= c.left) continue;
                fill.fillCell(row[w.innerIndex(j)], left, top, left + k, top + k);
            }
        } else {
            const std::int64_t left = along(left0, w.skipH + i, k);
            if (left >= c.right || left + k <= c.left) continue;
            for (std::int64_t j = 0; j < nI; ++j) {
                const std::int64_t top = bottom0 - along(0, w.skipV + (w.vHi - 1 - j) - w.vLo + 1, k);
                if (top >= c.bottom) continue;
                if (top + k <= c.top) break;
                fill.fillCell(row[w.innerIndex(j)], left, top, left + k, top + k);
            }
        }
    }
}

// Zoom -k on the screen: every output pixel the mean of a k x k block;
// only whole blocks across, the last line may cover fewer cells.
void reduce(qImage& image, const qRasterWalk& w, qImageCellFill& fill, std::int64_t k) {
    const std::int64_t nI = w.innerCount();
    const std::int64_t M = nI / k;
    if (M <= 0) return;
    const bool direct = fill.direct();
    double* sums = direct ? nullptr : heap::allocArray<double>(static_cast<std::size_t>(M));
    std::int64_t* parts = direct ? heap::allocArray<std::int64_t>(static_cast<std::size_t>(M) * 3) : nullptr;
    if (!sums && !parts) return;
    const qPxRect& c = image.plotClipRect;
    const std::int64_t x0 = c.left + w.skipH / k;
    const std::int64_t y0 = c.bottom - (w.skipV + w.vHi - w.vLo) / k;
    const long double scale = 1.0L / (static_cast<long double>(k) * k);
    const std::int64_t first = w.outerFirst(), end = w.outerEnd(), innerFirst = w.innerFirst();
    const std::int64_t innerLimit = innerFirst + M * k;
    std::int64_t lineNo = 0;
    for (std::int64_t p = first; p < end; p += k, ++lineNo) {
        std::int64_t lo, hi;  // outer indices of this step
        if (w.outerAscending()) lo = p, hi = std::min(p + k, w.outerMatrixCount());
        else lo = std::max<std::int64_t>(first + end - p - k, 0), hi = first + end - p;
        for (std::int64_t o = lo; o < hi; ++o) {
            const double* row = w.line(o);
            if (!row) continue;
            for (std::int64_t ix = innerFirst; ix < innerLimit; ++ix) {
                const std::int64_t b = (ix - innerFirst) / k;
                if (direct) imagecolour::accumulateColor(parts + 3 * b, row[ix]);
                else sums[b] += row[ix];
            }
        }
        for (std::int64_t e = 0; e < M; ++e) {
            const std::int64_t b = w.innerAscending() ? e : M - 1 - e;
            double value;
            if (direct) {
                std::int64_t* s = parts + 3 * b;
                auto part = [&](std::int64_t v) {
                    return std::min<std::int64_t>(truncateSaturated<std::int64_t>(std::floor(v * scale + 0.5L)), 255);
                };
                value = static_cast<double>(part(s[0]) * 65536 + (part(s[1]) << 8) + part(s[2]));
                s[0] = s[1] = s[2] = 0;
            } else {
                value = static_cast<double>(sums[b] * scale);
                sums[b] = 0;
            }
            const std::int64_t x = w.columnsAcross ? x0 + e : x0 + lineNo;
            const std::int64_t y = w.columnsAcross ? y0 + lineNo : y0 + e;
            fill.fillCell(value, x, y, x + 1, y + 1);
        }
    }
    heap::free(sums);
    heap::free(parts);
}

}  // namespace

bool qRasterWalk::setUp(qImage& image, const qImageMatrix& matrix) {
    m = matrix;
    const int o = image.orientationIndex();
    columnsAcross = o == 0 || o == 2;
    nH = columnsAcross ? m.columns : m.rows;
    nV = columnsAcross ? m.rows : m.columns;
    if (nH <= 0 || nV <= 0 || image.rasterWidth <= 0 || image.rasterHeight <= 0) return false;
    hAscending = (o == 0 || o == 1) != static_cast<bool>(image.imageFlags & qImage::mirrorHorizontal);
    vUpwards = (o == 0 || o == 3) != static_cast<bool>(image.imageFlags & qImage::mirrorVertical);
    visibleSlots(image.xAxes.scale, image.trace.xMinimum, image.trace.xMaximum, nH, hLo, hHi, skipH);
    visibleSlots(image.yAxes.scale, image.trace.yMinimum, image.trace.yMaximum, nV, vLo, vHi, skipV);
    return true;
}

void qImage::drawRaster() {
    if (!display) return;
    qImageMatrix matrix;
    if (!readImageMatrix(trace.current[qImageTrace::Matrix], &matrix)) {
        undefinedImage(*this);
        return;
    }
    qRasterWalk walk;
    if (!walk.setUp(*this, matrix)) return;
    qImageCellFill fill(*this);
    const bool screen = owner && plotunits::isScreen(owner->target()) && owner->pxPerMmY == owner->deviceYScale;
    if (screen) {
        if (zoom > 0) enlarge(*this, walk, fill, zoom);
        else if (zoom < 0) reduce(*this, walk, fill, -static_cast<std::int64_t>(zoom));
        return;
    }
    imageresample::resample(*this, walk, fill, zoomFactor);
}
