// Cutting a segment to the data area; see clipsegment.h. The line through
// both ends is taken in long double, whose range holds the products of two
// largest doubles, so no crossing overflows; every crossing reaches an
// integer through the saturating conversion and is held inside the area.
#include "objects/graph/clipsegment.h"

#include <algorithm>
#include <cfloat>

#include "core/runtime/saturate.h"

namespace {

constexpr long double kLargest = DBL_MAX;

long double held(long double v) {
    if (v != v) return kLargest;
    return std::clamp(v, -kLargest, kLargest);
}

int toInt(long double v, int high) { return std::clamp(truncateSaturated<int>(v), 0, std::max(0, high)); }

}  // namespace

int clipSegment(int width, int height, long double xs, long double ys, long double xe, long double ye,
                kit::Point& start, kit::Point& end, bool startOutside, bool endOutside) {
    const long double W = width, H = height;
    if (startOutside) xs = held(xs), ys = held(ys);
    if (endOutside) xe = held(xe), ye = held(ye);
    // An end taken as inside must still be a number.
    xs = xs != xs ? kLargest : xs, ys = ys != ys ? kLargest : ys;
    xe = xe != xe ? kLargest : xe, ye = ye != ye ? kLargest : ye;

    if (startOutside && endOutside &&
        ((xs < 0 && xe < 0) || (xs > W && xe > W) || (ys < 0 && ye < 0) || (ys > H && ye > H)))
        return 0;

    auto fix = [&](kit::Point& p, long double x, long double y) { p = {toInt(x, width), toInt(y, height)}; };
    if (!startOutside) fix(start, xs, ys);
    if (!endOutside) fix(end, xe, ye);

    if (static_cast<double>(xs) == static_cast<double>(xe)) {
        if (xs < 0 || xs > W || (ys < 0 && ye < 0) || (ys > H && ye > H)) return 0;
        if (startOutside) fix(start, xs, std::clamp(ys, 0.0L, H));
        if (endOutside) fix(end, xe, std::clamp(ye, 0.0L, H));
        return 1;
    }
    if (static_cast<double>(ys) == static_cast<double>(ye)) {
        if (ys < 0 || ys > H || (xs < 0 && xe < 0) || (xs > W && xe > W)) return 0;
        if (startOutside) fix(start, std::clamp(xs, 0.0L, W), ys);
        if (endOutside) fix(end, std::clamp(xe, 0.0L, W), ye);
        return 1;
    }

    const long double m = (ye - ys) / (xe - xs);
    const long double c = (xe * ys - xs * ye) / (xe - xs);
    const long double x0 = -c / m, xH = (H - c) / m, yW = W * m + c;
    long double px, py, qx, qy;
    if (m > 0) {
        if (c > H || yW < 0) return 0;
        if (c <= 0) px = x0, py = 0;
        else px = 0, py = c;
        if (xH >= W) qx = W, qy = yW;
        else qx = xH, qy = H;
    } else {
        if (c < 0 || yW > H) return 0;
        if (c >= H) px = xH, py = H;
        else px = 0, py = c;
        if (x0 >= W) qx = W, qy = yW;
        else qx = x0, qy = 0;
    }
    const bool leftward = xe <= xs;
    if (startOutside) fix(start, leftward ? qx : px, leftward ? qy : py);
    if (endOutside) fix(end, leftward ? px : qx, leftward ? py : qy);
    return 1;
}
