/*
 * Implements the kit region on a QRegion held in a State that its Region owns. Rectangles are
 * clamped and converted, polygons are scanned into pixel spans and joined into bands, and the set
 * operations unwrap both operands, let Qt combine them and wrap the result through regionOf. The
 * constructors shown allocate a State, so the other methods use d_ without a null check.
 */
#include "kit/draw/region.h"

#include <QRect>
#include <QVector>

#include <algorithm>
#include <vector>

#include "kit/qt/draw/rect.h"
#include "kit/qt/draw/region.h"
#include "kit/qt/draw/scanline.h"

namespace kit {

namespace {

// Regions cover the device range of displays, +-(2^30 - 1), so their
// widths fit an int.
int inRange(int v) { return std::clamp(v, -(1 << 30) + 1, (1 << 30) - 1); }

QRect qrectOf(const Rect& r) {
    // Both ends are clamped before the subtraction: the widest result is 2^31 - 2, one below the
    // int limit.
    const int left = inRange(r.left), top = inRange(r.top);
    return QRect(left, top, inRange(r.right) - left, inRange(r.bottom) - top);
}

}  // namespace

Region::Region() : d_(std::make_unique<State>()) {}

Region::Region(const Rect& rect) : Region() {
    const QRect r = qrectOf(rect);
    // A reversed or empty rectangle leaves the region empty; its corners are not swapped.
    if (r.width() > 0 && r.height() > 0) d_->region = QRegion(r);
}

Region Region::polygon(const Point* points, int count, int fillMode) {
    if (!points || count < 3) return Region();
    // Rows with the same spans are joined into one band, which keeps the
    // region in the banded form Qt builds its own regions in.
    std::vector<QRect> rects;
    std::size_t bandStart = 0;
    int bandTop = 0;
    std::vector<std::pair<int, int>> row, previous;
    int rowY = INT32_MIN, previousY = INT32_MIN;
    auto closeRow = [&] {
        if (rowY == INT32_MIN) return;
        // A row extends the open band only if it lies directly below the last one with equal
        // spans. A polygon (0,0)-(4,3) gives 0..4 on rows 0, 1 and 2, hence one 4x3 rectangle.
        if (!previous.empty() && previousY == rowY - 1 && row == previous) {
            for (std::size_t i = bandStart; i < rects.size(); ++i) rects[i].setBottom(rowY);
        } else {
            bandStart = rects.size();
            bandTop = rowY;
            for (const auto& [x0, x1] : row) rects.push_back(QRect(x0, bandTop, x1 - x0, 1));
        }
        previous.swap(row);
        previousY = rowY;
        row.clear();
    };
    scan::PolygonScanner scanner;
    const int counts[1] = {count};
    scanner.scan(points, counts, 1, fillMode == polyfill::winding, INT32_MIN, INT32_MAX, [&](int y, int x0, int x1) {
        if (y != rowY) {
            closeRow();
            rowY = y;
        }
        // The scanner may emit touching spans such as [0,3) and [3,5); they become one, [0,5), so
        // that equal rows compare equal.
        if (!row.empty() && row.back().second == x0) row.back().second = x1;
        else row.emplace_back(x0, x1);
    });
    // No later row closes the last one.
    closeRow();
    QRegion q;
    if (!rects.empty()) q.setRects(rects.data(), static_cast<int>(rects.size()));
    return qt::regionOf(std::move(q));
}

Region::Region(const Region& other) : d_(std::make_unique<State>(*other.d_)) {}
Region& Region::operator=(const Region& other) {
    if (this != &other) *d_ = *other.d_;
    return *this;
}
// The moved-from region gets a fresh State, so it stays usable as an empty region.
Region::Region(Region&& other) noexcept : d_(std::make_unique<State>()) { std::swap(d_->region, other.d_->region); }
Region& Region::operator=(Region&& other) noexcept {
    // The source ends up with this region's former contents.
    std::swap(d_->region, other.d_->region);
    return *this;
}
Region::~Region() = default;

bool Region::isEmpty() const { return d_->region.isEmpty(); }

Rect Region::bounds() const {
    if (d_->region.isEmpty()) return Rect{};
    return qt::rectOf(d_->region.boundingRect());
}

bool Region::contains(int x, int y) const { return d_->region.contains(QPoint(x, y)); }
int Region::rectCount() const { return d_->region.rectCount(); }

Region Region::intersected(const Region& other) const { return qt::regionOf(d_->region.intersected(other.d_->region)); }
Region Region::united(const Region& other) const { return qt::regionOf(d_->region.united(other.d_->region)); }
Region Region::xored(const Region& other) const { return qt::regionOf(d_->region.xored(other.d_->region)); }
Region Region::translated(int dx, int dy) const { return qt::regionOf(d_->region.translated(dx, dy)); }

bool Region::operator==(const Region& other) const { return d_->region == other.d_->region; }

}  // namespace kit
