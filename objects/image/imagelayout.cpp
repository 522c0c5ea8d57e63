// The image's sizes and scales: cell counts of the bound matrix, the zoom
// fitted to a preferred raster size, the axis and colour ranges with their
// steps, and the geometry of the box around the raster (axes, tick numbers,
// titles, border, shadow) with the object's size.
//
// Counts, zoom and raster sides are worked in 64 bits and then held in
// range (zoom within +-32767, raster sides within 32767 pixels), so a long
// thin matrix at a large zoom cannot wrap around. A user's step is checked
// as the graph checks it, so labelling an axis stays a bounded walk.
#include <algorithm>
#include <cmath>

#include "core/runtime/saturate.h"
#include "core/text/numtext.h"
#include "objects/graph/layoutunits.h"
#include "objects/image/image.h"
#include "objects/image/matrix.h"
#include "objects/label/number.h"
#include "objects/plot/draw/ticktext.h"

using namespace graphlayout;

namespace {

// Keeps data ranges within what a double can hold; infinite limits are pulled in to this value.
constexpr long double kLargest = 1e308L;
// The tick numbers of one axis measured at most (see the graph's layout).
constexpr int kMostMeasuredTicks = 100000;

bool automatic(const qGraphScale& s) { return s.flags & qGraphScale::scaleAutomatic; }

// The zoom that makes f screen pixels of a cell: whole pixels per cell
// from 1 up, whole cells per pixel (negative) below.
std::int16_t roundedZoom(long double f) {
    // Stays 1 when f is exactly 1. Otherwise 3.4 gives 3, and 0.3 gives -3, since 1 / 0.3 + 0.5 =
    // 3.83 is floored. 0.7 gives -1, which updateZoomFactor turns into the same factor as 1.
    long double z = 1;
    if (f > 1) z = std::floor(f + 0.5L);
    else if (f < 1) z = -std::floor(1 / f + 0.5L);
    // Clamped while still 64 bits wide, because casting a larger value to 16 bits would wrap and
    // could turn an enlargement into a reduction.
    return static_cast<std::int16_t>(std::clamp<std::int64_t>(truncateSaturated<std::int64_t>(z),
                                                              -qImage::kMostZoom, qImage::kMostZoom));
}

// Holds a computed side in 0 to kMostRaster; the cast to 32 bits comes after the clamp, so a huge
// product cannot wrap.
std::int32_t rasterSide(std::int64_t v) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, 0, qImage::kMostRaster));
}

// An inverted pair such as 1 and -1 stays inverted, so scaleAxis can still recognise an empty
// range after this call.
void clampRange(long double& lo, long double& hi) {
    lo = std::clamp(lo, -kLargest, kLargest);
    hi = std::clamp(hi, -kLargest, kLargest);
}

}  // namespace

// --- cells, zoom and raster --------------------------------------------------------------------

std::int32_t qImage::drawnRasterWidth() const { return std::min<std::int32_t>(rasterWidth, kMostRaster); }
// The limit applies to the returned value and leaves the field alone, so a larger stored side
// survives being drawn.
std::int32_t qImage::drawnRasterHeight() const { return std::min<std::int32_t>(rasterHeight, kMostRaster); }

// Orientations 0 and 1 run left to right unless mirrored, 2 and 3 right to left unless mirrored.
// Orientation 2 with the mirror bit set therefore runs left to right.
bool qImage::horizontalFlipped() const {
    const int o = orientationIndex();
    const bool mirrored = imageFlags & mirrorHorizontal;
    return o <= 1 ? mirrored : !mirrored;
}

// Besides returning the counts, this clears the remembered ones when there is no usable matrix.
// isDataShapeChanged then compares 0 with 0 and reports no change, and a matrix that appears later
// differs from 0 and gets its raster sized.
void qImage::getMatrixCells(std::int64_t* cellsX, std::int64_t* cellsY) {
    qImageMatrix m;
    if (!readImageMatrix(trace.current[qImageTrace::Matrix], &m)) {
        *cellsX = *cellsY = 0;
        lastCellsX = lastCellsY = 0;
        return;
    }
    // Orientations 1 and 3 swap the two directions: 50 rows of 100 columns are 100 by 50 cells at
    // orientation 0 and 50 by 100 at orientation 1.
    const int o = orientationIndex();
    const bool columnsAlongX = o == 0 || o == 2;
    *cellsX = columnsAlongX ? m.columns : m.rows;
    *cellsY = columnsAlongX ? m.rows : m.columns;
}

// Supplies the counts that updateFromData multiplies by the zoom, so a user range changes the
// raster's size and not the size of a cell.
void qImage::getScaledCells(std::int64_t* cellsX, std::int64_t* cellsY) {
    if (!isImageMatrix(trace.current[qImageTrace::Matrix])) {
        *cellsX = *cellsY = 256;
        return;
    }
    getMatrixCells(cellsX, cellsY);
    // Cells the user's range adds beyond the data, as many as fit an int.
    auto widen = [](std::int64_t& cells, const qGraphScale& s, long double lo, long double hi) {
        // An automatic axis spans exactly the data, so its count stands. An empty or single-point
        // data range also leaves it, which avoids dividing by zero.
        if (automatic(s) || !(hi - lo > 0)) return;
        // With 100 cells over data 0 to 10, a user range of 0 to 20 gives 100 * 20 / 10 = 200
        // cells, and 0 to 5 gives 50. fabs admits limits entered in reverse.
        const long double c = std::ceil(cells * std::fabs(s.maximum - s.minimum) / (hi - lo));
        cells = std::clamp<std::int64_t>(truncateSaturated<std::int64_t>(c), 0, INT32_MAX);
    };
    // Starts inverted, so a range that is not filled in fails the test in widen.
    long double lo = 1, hi = -1;
    trace.getXRange(&lo, &hi, orientationIndex());
    widen(*cellsX, xAxes.scale, lo, hi);
    lo = 1, hi = -1;
    trace.getYRange(&lo, &hi, orientationIndex());
    widen(*cellsY, yAxes.scale, lo, hi);
}

// Zoom 3 gives 3.0, -4 gives 0.25 and 0 gives 0.0. Must follow a change of zoom, since
// updateFromData works out the width from the factor.
void qImage::updateZoomFactor() { zoomFactor = zoom > 0 ? zoom : zoom < 0 ? 1.0 / -static_cast<double>(zoom) : 0.0; }

// Compares with the counts stored at the last resize. These are the matrix's own counts, so a
// changed user range alone does not register here.
int qImage::isDataShapeChanged() {
    std::int64_t x = 0, y = 0;
    getMatrixCells(&x, &y);
    return x != lastCellsX || y != lastCellsY ? 1 : 0;
}

// Resizes the raster when the matrix's shape has changed, then rebuilds scales and geometry in
// either case, since new values can move the axes without changing the shape.
int qImage::updateFromData() {
    std::int64_t ax = 0, ay = 0;
    getMatrixCells(&ax, &ay);
    if (ax != lastCellsX || ay != lastCellsY) {
        std::int64_t cx = 0, cy = 0;
        getScaledCells(&cx, &cy);
        // With a fixed zoom the cell size stays and the raster grows or shrinks with the matrix.
        if (!(imageFlags & fixedZoom)) {
            long double f = 1;
            // The height decides first: 100 cells and a preferred height of 300 give zoom 3.
            // Without a preferred height 256 is the goal, and without cells f stays 1.
            if (cy > 0) f = (preferredHeight > 0 ? preferredHeight : 256.0L) / cy;
            zoom = roundedZoom(f);
            updateZoomFactor();
            if (zoom != 0) {
                const long double w = std::floor(cx * static_cast<long double>(zoomFactor));
                const double text = owner ? owner->paperWidth - owner->margins[0] - owner->margins[2] : 0;
                const long double available = text > 0 ? std::ceil(0.9999L * unitsX(*this) * text) : 0;
                // The width matters when the raster overruns the text width between the margins.
                // Without a preferred width the zoom found from the height is kept, however wide
                // the result.
                if (w > available && cx > 0 && preferredWidth > 0) {
                    const long double f2 = available / cx;
                    long double z = 1;
                    // Rounds towards the smaller raster so that it fits, unlike roundedZoom. With
                    // 700 available, 200 cells give 3.5 and so zoom 3 (600 pixels), where rounding
                    // to nearest would give 4 (800). 2000 cells give -3, or 666 pixels.
                    if (f2 > 1) z = std::floor(f2);
                    else if (f2 < 1) z = -std::ceil(1 / f2);
                    const std::int16_t page = static_cast<std::int16_t>(
                        std::clamp<std::int64_t>(truncateSaturated<std::int64_t>(z), -kMostZoom, kMostZoom));
                    const std::int16_t wanted = roundedZoom(static_cast<long double>(preferredWidth) / cx);
                    // Zooms compare by size, as -4 (a quarter) is below -2 (a half). With a page
                    // zoom of 3, a wanted 2 yields 3, while a wanted 5 replaces a zoom of 6 and
                    // lets the image exceed the text width.
                    if (wanted <= page) zoom = page;
                    else if (wanted < zoom) zoom = wanted;
                    updateZoomFactor();
                }
            }
        }
        // A zoom of 0 matches neither branch and leaves the raster's sides as they were.
        if (zoom > 0) {
            rasterWidth = rasterSide(cx * zoom);
            rasterHeight = rasterSide(cy * zoom);
        } else if (zoom < 0) {
            // Integer division drops the remainder: 1000 cells at zoom -3 make 333 pixels.
            rasterWidth = rasterSide(cx / -zoom);
            rasterHeight = rasterSide(cy / -zoom);
        }
        // Stores the matrix's own counts, not the widened cx and cy, because isDataShapeChanged
        // compares against the former.
        lastCellsX = static_cast<std::int32_t>(std::min<std::int64_t>(ax, INT32_MAX));
        lastCellsY = static_cast<std::int32_t>(std::min<std::int64_t>(ay, INT32_MAX));
        savedWidth = rasterWidth;
        savedHeight = rasterHeight;
        // The first computed size becomes the preferred one. With 100 rows, 256 / 100 rounds to
        // zoom 3 and a height of 300; if the matrix later has 50 rows, the zoom becomes 6 and the
        // height stays 300.
        if (preferredWidth < 0) preferredWidth = rasterWidth;
        if (preferredHeight < 0) preferredHeight = rasterHeight;
    }
    // The scales come after the raster, whose sides give the axis lengths, and before the layout,
    // which measures tick numbers from the new limits and steps.
    scaleX();
    scaleY();
    computeLayout(true);
    return 1;
}

// --- scales ------------------------------------------------------------------------------------

namespace {

// The axis length the automatic scaling and the step check work with, mm.
long double axisLength(const qImage& image, bool vertical) {
    // Uses the drawn sides, so an oversized stored raster counts at its limit. 0 means the length
    // is unknown: no owner, no raster or no device scale.
    const qDocInfo* o = image.owner;
    if (!o) return 0;
    if (vertical) {
        const std::int32_t h = image.drawnRasterHeight();
        return h > 0 && o->pxPerMmY > 0 ? o->snapToDevice(h / o->pxPerMmY) : 0;
    }
    const std::int32_t w = image.drawnRasterWidth();
    return w > 0 && o->pxPerMmX > 0 ? w / o->pxPerMmX : 0;
}

// The step autoScale would choose for lo..hi on a user scale, its results
// kept.
long double trialStep(qGraphScale& s, long double lo, long double hi, long double length, bool vertical) {
    // An automatic scale already holds its step from the last scaleAxis run, so scaleX or scaleY
    // must have run for it to be current.
    if (automatic(s)) return s.autoStep;
    const long double keptMin = s.autoMinimum, keptMax = s.autoMaximum, keptStep = s.autoStep;
    // autoScale writes its results into the scale itself, hence the three values kept before and
    // restored after. Limits may come in either order.
    s.autoScale(std::min(lo, hi), std::max(lo, hi), length, vertical ? 1 : 0, vertical ? 0 : 1);
    const long double step = s.autoStep;
    s.autoMinimum = keptMin, s.autoMaximum = keptMax, s.autoStep = keptStep;
    return step;
}

// One axis: user limits in order with a checked step, or exactly the data
// range with the automatic scaling's step.
void scaleAxis(qImage& image, bool vertical) {
    // Besides the scale, this fills the image's xMin, xMax and xStep or their y counterparts,
    // which the layout and tick measuring read.
    qGraphScale& s = vertical ? image.yAxes.scale : image.xAxes.scale;
    const long double length = axisLength(image, vertical);
    long double lo = 1, hi = -1;
    if (vertical) image.trace.getYRange(&lo, &hi, image.orientationIndex());
    else image.trace.getXRange(&lo, &hi, image.orientationIndex());
    if (!automatic(s)) {
        long double a = s.minimum, b = s.maximum;
        // Reversed user limits are put in order and written back, so the later code can rely on
        // minimum being at most maximum.
        if (b < a) std::swap(a, b);
        const bool equal = a == b;
        long double d = 0;
        // Equal limits would give a range of zero and no pixel scale. 5 becomes 4.5 to 5.5 and 0
        // becomes -1 to 1; as the result is stored, the next call finds unequal limits.
        if (equal) {
            d = a == 0 ? 1.0L : std::fabs(a) * 0.1L;
            a -= d;
            b += d;
        }
        s.minimum = a;
        s.maximum = b;
        if (s.flags & qGraphScale::scaleAutomaticStep) {
            // The automatic step is entered as text and then checked in the same way as a step the
            // user typed.
            s.stepText = longDoubleToString(vertical ? image.autoStepY(a, b) : image.autoStepX(a, b), 0);
            s.checkManualStep(length);
        } else if (equal) {
            // The step equals half the opened range, so the original value gets a tick: 4.5, 5,
            // 5.5.
            s.step = d;
        } else {
            s.checkManualStep(length);
        }
    } else {
        clampRange(lo, hi);
        if (lo <= hi) {
            s.flags |= qGraphScale::scaleDataValid;
        } else {
            // An empty data range becomes 0 to 0 with the valid bit cleared; crossingOf reads that
            // bit before using a side's position.
            s.flags &= static_cast<std::uint8_t>(~qGraphScale::scaleDataValid);
            lo = hi = 0;
        }
        // Run for its step alone. Its limits are overwritten below with the exact data range, so
        // that the ends of the axis coincide with the edges of the raster.
        s.autoScale(lo, hi, length, vertical ? 1 : 0, vertical ? 0 : 1);
        s.autoMinimum = lo;
        s.autoMaximum = hi;
        s.minimum = lo;
        s.maximum = hi;
        s.step = s.autoStep;
    }
    (vertical ? image.yMin : image.xMin) = s.minimum;
    (vertical ? image.yMax : image.xMax) = s.maximum;
    (vertical ? image.yStep : image.xStep) = s.step;
}

}  // namespace

// Reads the raster's width, so it must follow a change of raster and precede updatePixelScales.
void qImage::scaleX() { scaleAxis(*this, false); }
void qImage::scaleY() { scaleAxis(*this, true); }

long double qImage::autoStepX(long double lo, long double hi) {
    return trialStep(xAxes.scale, lo, hi, axisLength(*this, false), false);
}
long double qImage::autoStepY(long double lo, long double hi) {
    return trialStep(yAxes.scale, lo, hi, axisLength(*this, true), true);
}

// User limits are merely put in order; automatic ones follow the matrix's values. draw() calls
// this before drawRaster when the matrix has changed, so the raster is coloured with current
// limits.
void qImage::updateColourScale() {
    qGraphScale& s = colourScale;
    if (!automatic(s)) {
        if (s.maximum < s.minimum) std::swap(s.minimum, s.maximum);
        return;
    }
    if (isImageMatrix(trace.current[qImageTrace::Matrix])) {
        long double lo = 1, hi = -1;
        trace.getValueRange(&lo, &hi);
        clampRange(lo, hi);
        s.autoMinimum = s.minimum = lo;
        s.autoMaximum = s.maximum = hi;
        s.flags |= qGraphScale::scaleDataValid;
    } else {
        // Without a matrix the limits collapse to 0 and the valid bit is cleared, so limits of an
        // earlier matrix do not linger.
        s.autoMinimum = s.autoMaximum = 0;
        s.minimum = s.maximum = 0;
        s.flags &= static_cast<std::uint8_t>(~qGraphScale::scaleDataValid);
    }
}

// A data rectangle 256 pixels wide over 0 to 10 gives 25.6. An empty range gives 0, which draw()
// takes as no grid along that axis, or as the raster alone when both are 0.
void qImage::updatePixelScales() {
    const long double dx = xMax - xMin, dy = yMax - yMin;
    xPixelsPerUnit = dx != 0 ? (std::int64_t{dataRect.right} - dataRect.left) / dx : 0;
    yPixelsPerUnit = dy != 0 ? (std::int64_t{dataRect.bottom} - dataRect.top) / dy : 0;
    // A tiny range can push the quotient to infinity; it is then treated like an empty one.
    if (!std::isfinite(xPixelsPerUnit)) xPixelsPerUnit = 0;
    if (!std::isfinite(yPixelsPerUnit)) yPixelsPerUnit = 0;
}

// draw() passes false because ScaledForDevice has already scaled the raster; true would let
// computeLayout apply the device ratio a second time.
void qImage::updateLayout(bool deviceRatio) {
    scaleX();
    scaleY();
    computeLayout(deviceRatio);
}

// --- tick numbers ------------------------------------------------------------------------------

int qImage::measureYTickLabels(const qGraphLabel& label) {
    if (!owner) return 0;
    long double v = yMin;
    const long double top = yMax, step = yStep;
    // User limits need not fall on a tick: with a minimum of 0.3 and a step of 0.5 the first
    // number is ceil(0.6) * 0.5 = 0.5. An automatic axis starts at its minimum.
    if (!automatic(yAxes.scale) && step > 0 && top - v > step) v = std::ceil(v / step) * step;
    if (v > top) return 0;
    // Values within a millionth of a step from zero are measured as 0, since accumulated rounding
    // could otherwise leave a long number such as 1e-17.
    const long double near = step * 1e-6L;
    int widest = 0;
    qString text;
    for (int n = 0; n < kMostMeasuredTicks; ++n) {
        const long double value = label.labelKind != 1 && std::fabs(v) < near ? 0.0L : v;
        ticktext::tickText(text, value, label.labelKind, label.labelDigits, label.factor, false);
        widest = std::max(widest, label::measureNumber(*owner, layout.numberFont, text));
        long double next = v + step;
        // The last step is cut short at the top, so the upper limit is measured too.
        if (next > top) next = top;
        // Ends the walk at the top, and also when the step is zero or too small to change v.
        if (next > v) v = next;
        else break;
    }
    return widest;
}

// Takes a single value because computeLayout needs just the two end numbers, whose halves stick
// out past the raster.
int qImage::measureXTickLabel(const qGraphLabel& label, long double value) {
    if (!owner) return 0;
    qString text;
    ticktext::tickText(text, value, label.labelKind, label.labelDigits, label.factor, false);
    return label::measureNumber(*owner, layout.numberFont, text);
}

// --- geometry ----------------------------------------------------------------------------------

namespace {

// Where a side crosses the other axis, and whether that lies strictly
// inside the range (rather than at the edge the side stands at).
struct Crossing {
    long double position = 0;
    bool inside = false;
};

// Here lo and hi belong to the other axis, and which is 0 for the left or bottom side, 1 for the
// right or top.
Crossing crossingOf(const qGraphAxis& side, int which, const qGraphScale& ownScale, long double lo, long double hi) {
    Crossing c;
    c.position = which == 0 ? lo : hi;
    if (side.flags & qGraphAxis::axisAtPosition) {
        const bool known = !automatic(ownScale) || (ownScale.flags & qGraphScale::scaleDataValid);
        // A position outside the range is held at its edge: over 0 to 10, a left side at -5 moves
        // to 0 and is not inside, while one at 3 stays and is.
        c.position = known ? std::clamp(side.position, std::min(lo, hi), std::max(lo, hi)) : 0;
    }
    c.inside = which == 0 ? c.position > lo : c.position < hi;
    return c;
}

// eps is worth a millionth of a pixel, so a product of 29.9999999 truncates to 30 and not 29.
std::int64_t offsetOf(long double perUnit, long double eps, long double position, long double low) {
    return std::clamp<std::int64_t>(truncateSaturated<std::int64_t>(perUnit * (eps + position - low)), INT32_MIN,
                                    INT32_MAX);
}

// Distances count outwards on all four sides, so positive values enlarge the rectangle.
void grow(qPxRect& r, std::int64_t left, std::int64_t top, std::int64_t right, std::int64_t bottom) {
    r = {coord(r.left - left), coord(r.top - top), coord(r.right + right), coord(r.bottom + bottom)};
}

}  // namespace

// Builds outwards from the raster: margins for ticks and numbers, titles, padding, then border and
// shadow. The raster starts at 0,0, so the surrounding rectangles have negative corners until step
// 15 shifts them. Limits and steps must be current, as updateLayout and updateFromData ensure.
void qImage::computeLayout(bool deviceRatio) {
    const double rx = unitsX(*this), ry = unitsY(*this);
    const int oneMmX = units(rx, 1), oneMmY = units(ry, 1);

    // 1. The raster, at the display's vertical scale when that differs from
    // the one it was laid out for (the whole-page view).
    long double w = drawnRasterWidth(), h = drawnRasterHeight();
    // Scales local copies and not the fields: at half the vertical scale a raster 300 wide is laid
    // out 150 wide, while rasterWidth stays 300.
    if (deviceRatio && owner && owner->deviceYScale > 0 && ry != owner->deviceYScale) {
        const long double ratio = ry / owner->deviceYScale;
        w = std::floor(w * ratio + 0.5L);
        h = std::floor(h * ratio + 0.5L);
    }
    if (rasterWidth > 0 && rasterHeight > 0)
        dataRect = {0, 0, coord(truncateSaturated<std::int64_t>(w)), coord(truncateSaturated<std::int64_t>(h))};
    else
        dataRect = {0, 0, 256, 256};

    // 2, 3.
    updatePixelScales();
    // A millionth of a pixel in axis units, for offsetOf; 0 when the axis has no pixel scale.
    const long double epsX = xPixelsPerUnit > 0 ? 1e-6L / xPixelsPerUnit : 0;
    const long double epsY = yPixelsPerUnit > 0 ? 1e-6L / yPixelsPerUnit : 0;
    const int labelH = labelHeight(*this);
    int halfLabelH = 0;
    std::int64_t bottomGap = oneMmY, topGap = oneMmY;

    // 4. Where each side crosses.
    const qGraphAxis &left = yAxes.side[0], &right = yAxes.side[1];
    const qGraphAxis &bottom = xAxes.side[0], &top = xAxes.side[1];
    // The left and right sides cross the horizontal range, the bottom and top sides the vertical
    // one.
    const Crossing cl = crossingOf(left, 0, yAxes.scale, xMin, xMax);
    const Crossing cr = crossingOf(right, 1, yAxes.scale, xMin, xMax);
    const Crossing cb = crossingOf(bottom, 0, xAxes.scale, yMin, yMax);
    const Crossing ct = crossingOf(top, 1, xAxes.scale, yMin, yMax);

    // 5, 6. The vertical axis's sides.
    std::int64_t leftTick = 0, leftMargin = 0, rightTick = 0, rightMargin = 0;
    if (shown(left)) {
        std::int64_t labelW = 0;
        // The comma puts both assignments under the if. halfLabelH is the part of a y number that
        // sticks out above or below the raster; step 7 reads it, so the vertical sides come first.
        if (labelsShown(left)) labelW = oneMmX + std::int64_t{measureYTickLabels(left.label)}, halfLabelH = labelH / 2;
        leftTick = tickRoom(*this, left, rx);
        leftMargin = leftTick + labelW;
    }
    if (shown(right)) {
        std::int64_t labelW = 0;
        if (labelsShown(right)) labelW = oneMmX + std::int64_t{measureYTickLabels(right.label)}, halfLabelH = labelH / 2;
        rightTick = tickRoom(*this, right, rx);
        rightMargin = rightTick + labelW;
    }

    // 7. The horizontal axis's sides and the half widths of its end labels.
    const bool flipped = horizontalFlipped();
    // The values standing at the left and right ends: with 0 to 10 flipped, the left end carries
    // 10.
    const long double leftmost = flipped ? xMax : xMin, rightmost = flipped ? xMin : xMax;
    std::int64_t endLeft = 0, endRight = 0;
    std::int64_t bottomTick = 0, bottomMargin = 0, topTick = 0, topMargin = 0;
    if (shown(bottom)) {
        std::int64_t labelHeightHere = 0;
        if (labelsShown(bottom)) {
            // At a corner the lowest y number hangs half its height below the raster. With 4
            // pixels to the millimetre and a half height of 6, the gap grows from 4 to 6 to clear
            // it. An axis inside the raster keeps the plain gap.
            if (!cb.inside && oneMmY < halfLabelH) bottomGap = halfLabelH;
            labelHeightHere = labelH + bottomGap;
            endRight = measureXTickLabel(bottom.label, rightmost) / 2;
            endLeft = measureXTickLabel(bottom.label, leftmost) / 2;
        }
        bottomTick = tickRoom(*this, bottom, ry);
        bottomMargin = bottomTick + labelHeightHere;
    }
    if (shown(top)) {
        std::int64_t labelHeightHere = 0;
        if (labelsShown(top)) {
            if (!ct.inside && oneMmY < halfLabelH) topGap = halfLabelH;
            labelHeightHere = labelH + topGap;
            // Both horizontal sides can carry numbers, so the wider overhang counts.
            endRight = std::max<std::int64_t>(endRight, measureXTickLabel(top.label, rightmost) / 2);
            endLeft = std::max<std::int64_t>(endLeft, measureXTickLabel(top.label, leftmost) / 2);
        }
        topTick = tickRoom(*this, top, ry);
        topMargin = topTick + labelHeightHere;
    }

    // 8.
    leftMargin = std::max(leftMargin, endLeft);
    // Even without an axis on the right, the last x number needs room for its outer half.
    rightMargin = std::max(rightMargin, endRight);
    bottomMargin = std::max<std::int64_t>(bottomMargin, halfLabelH);
    topMargin = std::max<std::int64_t>(topMargin, halfLabelH);

    // 9. The axis lines.
    axisLineRect = dataRect;
    // A hidden side is put at the opposite edge, so that tickLabelRect below reserves no band
    // outside the raster for it.
    if (!shown(left)) axisLineRect.left = coord(dataRect.right - 1LL);
    else if (cl.inside) axisLineRect.left = coord(dataRect.left + offsetOf(xPixelsPerUnit, epsX, cl.position, xMin));
    if (!shown(right)) axisLineRect.right = coord(dataRect.left + 1LL);
    else if (cr.inside) axisLineRect.right = coord(dataRect.left + offsetOf(xPixelsPerUnit, epsX, cr.position, xMin));
    // Vertical offsets are subtracted from the bottom because pixels grow downwards: over 0 to 10
    // and 200 pixels, an axis at 2.5 lies 50 pixels above the bottom.
    if (!shown(bottom)) axisLineRect.bottom = coord(dataRect.top + 1LL);
    else if (cb.inside) axisLineRect.bottom = coord(dataRect.bottom - offsetOf(yPixelsPerUnit, epsY, cb.position, yMin));
    if (!shown(top)) axisLineRect.top = coord(dataRect.bottom - 1LL);
    else if (ct.inside) axisLineRect.top = coord(dataRect.bottom - offsetOf(yPixelsPerUnit, epsY, ct.position, yMin));

    // 10.
    tickLabelRect = {coord(axisLineRect.left - leftTick - oneMmX + 1), coord(axisLineRect.top - topTick - topGap + 1),
                     coord(axisLineRect.right + rightTick + oneMmX - 1),
                     coord(axisLineRect.bottom + bottomTick + bottomGap - 1)};

    // 11, 12, 13. Titles, the axes' area and the box.
    const int leftTitle = titleRoom(*this, qGraphTitles::left, rx);
    const int rightTitle = titleRoom(*this, qGraphTitles::right, rx);
    const int bottomTitle = titleRoom(*this, qGraphTitles::bottom, ry);
    const int topTitle = titleRoom(*this, qGraphTitles::top, ry);
    axesAreaRect = dataRect;
    // An axis inside the raster has its numbers over the cells, so its full margin is not reserved
    // and the overhang of the end numbers suffices. With a margin of 40 and an overhang of 10, the
    // left grows by 40 at the edge and by 10 inside.
    grow(axesAreaRect, !cl.inside && leftMargin > endLeft ? leftMargin : endLeft,
         !ct.inside && topMargin > halfLabelH ? topMargin : halfLabelH,
         !cr.inside && rightMargin > endRight ? rightMargin : endRight,
         !cb.inside && bottomMargin > halfLabelH ? bottomMargin : halfLabelH);
    innerRect = axesAreaRect;
    grow(innerRect, leftTitle, topTitle, rightTitle, bottomTitle);
    outerRect = innerRect;
    const int twoMmX = units(rx, 2), twoMmY = units(ry, 2);
    // The 2 mm padding is added in a direction when something stands outside the raster there; a
    // bare raster keeps a box of its own size.
    if (outerRect.left != dataRect.left || outerRect.right != dataRect.right) grow(outerRect, twoMmX, 0, twoMmX, 0);
    if (outerRect.top != dataRect.top || outerRect.bottom != dataRect.bottom) grow(outerRect, 0, twoMmY, 0, twoMmY);

    // 14. Border and shadow.
    static constexpr float kBorderMm[] = {0.25f, 1.0f, 2.0f};
    // Border kinds from 3 up mean no border, and the test also keeps the index within the table.
    // The limit of 32767 is what the 16-bit field holds.
    borderWidth = static_cast<std::int16_t>(layout.borderKind < 3 ? std::min(units(rx, kBorderMm[layout.borderKind]), 32767) : 0);
    shadowWidth = static_cast<std::int16_t>((layout.flags & qGraphLayout::layoutShadow) ? std::min(oneMmX, 32767) : 0);

    // 15. The box begins inside the border.
    const std::int64_t dx = std::int64_t{borderWidth} - outerRect.left, dy = std::int64_t{borderWidth} - outerRect.top;
    // Shifts all the rectangles together so the box's corner lands at borderWidth: with a left of
    // -40 and a border of 2, they move by 42. plotClipRect is copied afterwards and so is not in
    // the list.
    for (qPxRect* r : {&outerRect, &axesAreaRect, &innerRect, &tickLabelRect, &axisLineRect, &dataRect})
        *r = {coord(r->left + dx), coord(r->top + dy), coord(r->right + dx), coord(r->bottom + dy)};
    plotClipRect = dataRect;
    // Gives the axes' clip area about half a millimetre more at the top. Done after the box is
    // formed, so it does not enlarge the object.
    axesAreaRect.top = coord(axesAreaRect.top - truncateSaturated<std::int64_t>(std::ceil(0.49995L * ry)));

    // 16. The object's size.
    const std::int64_t frame = 2 * std::int64_t{borderWidth} + shadowWidth;
    const std::int64_t W = widthOf(outerRect) + frame, H = heightOf(outerRect) + frame;
    // Converts pixels back to the object's units. The height is also snapped to the device by the
    // owner, so without an owner it becomes 0.
    setWidth(W > 0 && rx > 0 ? W / rx : 0);
    setHeight(H > 0 && ry > 0 && owner ? owner->snapToDevice(H / ry) : 0);
}
