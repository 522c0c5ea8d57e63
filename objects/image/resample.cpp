// Resampling of an image's raster; see resample.h. Both passes walk lines
// of cells (rasterwalk.h) with a "split" state per direction: the whole
// device units the current cell still has and the fraction of the unit it
// shares with the next cell. Mapped values are blended as numbers, direct
// colours component by component with each component held at 255.
#include "objects/image/resample.h"

#include <algorithm>
#include <cmath>

#include "core/runtime/heap.h"
#include "core/runtime/saturate.h"
#include "objects/image/cellfill.h"
#include "objects/image/image.h"
#include "objects/image/rasterwalk.h"

namespace imageresample {

namespace {

// Paints cells whose size in device units need not be whole. From size 1 up, enlarge goes cell by
// cell and paints blocks; below 1, reduce goes unit by unit and gathers about 1/c cells per
// direction into one line of sums. Both let Split say where cell and unit borders meet, and hand
// values to Pass::fill, which turns outer and inner into x and y. The outer Split lives through a
// whole pass, while the inner one starts anew for each line, so that columns stay aligned. In
// reduce, emit must clear the sums before the next unit's shares go in.
std::int64_t floorToInt(long double v) { return truncateSaturated<std::int64_t>(std::floor(v)); }

// A direction's state: whole units and the shared fraction.
struct Split {
    std::int64_t whole;
    long double fraction;
    // The state of a cell that begins exactly on a unit border; reset returns to it whenever the
    // previous cell left no shared unit.
    std::int64_t startWhole;
    long double startFraction, size;

    Split(long double size, long double tolerance)
        : whole(floorToInt(size)), fraction(size - std::floor(size)), startWhole(whole), size(size) {
        // A size a hair above a whole number counts as whole: 3.0004 with tolerance 0.001 gives 3
        // units and no shared one, so split is not called and the surplus is dropped instead of
        // adding up.
        if (std::fabs(fraction) < tolerance) fraction = 0;
        startFraction = fraction;
    }
    void reset() { whole = startWhole, fraction = startFraction; }
    // Moves on to the next cell after a unit of which the current one filled p. The next cell has
    // already spent 1 - p there, so size 2.5 with p = 0.5 leaves 2.0: two whole units, no
    // fraction. Size 1.25 with p = 0.25 leaves 0.5, so whole can be 0. Sizes of at least 1 keep
    // the remainder from going negative.
    void split(long double p) {
        const long double r = size - (1 - p);
        whole = floorToInt(r);
        fraction = r - std::floor(r);
    }
};

// A weighted sum of cells: numbers, or the components of packed colours,
// summed exactly and rounded once (each held at 255) when the unit is
// filled, so a blend is within half a level of the true mean.
struct Mix {
    bool direct;
    long double number = 0, parts[3] = {0, 0, 0};
    void add(long double weight, double value) {
        if (!direct) {
            number += weight * value;
            return;
        }
        const std::uint32_t c = imagecolour::packedOf(value);
        parts[0] += weight * (c >> 16);
        parts[1] += weight * ((c >> 8) & 255);
        parts[2] += weight * (c & 255);
    }
    // Rounding waits until all shares are in: halves of 255 and 0 add up to 127.5 and give 128.
    // Mapped numbers are returned unrounded.
    double sum() const {
        if (!direct) return static_cast<double>(number);
        auto part = [](long double v) {
            return std::clamp<std::int64_t>(truncateSaturated<std::int64_t>(std::floor(v + 0.5L)), 0, 255);
        };
        return static_cast<double>(part(parts[0]) * 65536 + (part(parts[1]) << 8) + part(parts[2]));
    }
};

class Pass {
public:
    Pass(qImage& image, const qRasterWalk& w, qImageCellFill& fill, long double c)
        : w_(w), fill_(fill), c_(c), nO_(w.outerCount()), nI_(w.innerCount()) {
        const qPxRect& r = image.plotClipRect;
        const std::int64_t x0 = floorToInt(r.left + 0.5L + w.skipH * c);
        // The raster hangs from the bottom edge, so its top is found by going up over the visible
        // and the skipped cells, rounded to the nearest unit: bottom 100 and 10 cells of 2.5 start
        // at 75.
        const std::int64_t y0 = floorToInt(r.bottom + 0.5L - (w.skipV + w.vHi - w.vLo) * c);
        outerStart_ = w.columnsAcross ? y0 : x0;
        innerStart_ = w.columnsAcross ? x0 : y0;
    }

    // Fills outer o..o+oh x inner i..i+ih.
    void fill(double value, std::int64_t o, std::int64_t oh, std::int64_t i, std::int64_t ih) {
        if (w_.columnsAcross) fill_.fillCell(value, i, o, i + ih, o + oh);
        else fill_.fillCell(value, o, i, o + oh, i + ih);
    }

    const double* lineAt(std::int64_t position) const {
        return position >= 0 && position < nO_ ? w_.line(w_.outerIndex(position)) : nullptr;
    }
    double at(const double* row, std::int64_t j) const { return row[w_.innerIndex(j)]; }

    void enlarge() {
        const bool direct = fill_.direct();
        Split outer(c_, 0.001L);
        std::int64_t y = outerStart_;
        for (std::int64_t i = 0; i < nO_; ++i) {
            const double* L = lineAt(i);
            const double* L2 = i + 1 < nO_ ? lineAt(i + 1) : nullptr;
            if (!L) continue;
            if (outer.whole > 0) {
                // Restarted together with x for both bands of a line, so the whole-unit band and
                // the shared band below it break at the same columns.
                Split inner(c_, 0.001L);
                std::int64_t x = innerStart_;
                for (std::int64_t j = 0; j < nI_; ++j) {
                    const double e = at(L, j);
                    const bool next = j + 1 < nI_;
                    if (inner.whole > 0) {
                        fill(e, y, outer.whole, x, inner.whole);
                        x += inner.whole;
                    }
                    if (inner.fraction > 0) {
                        // Kept as a copy because split overwrites the fraction, while the weights
                        // of both cells in this unit come from the old one.
                        const long double p = inner.fraction;
                        Mix m{direct};
                        m.add(p, e);
                        if (next) {
                            m.add(1 - p, at(L, j + 1));
                            inner.split(p);
                        }
                        fill(m.sum(), y, outer.whole, x, 1);
                        x += 1;
                    } else {
                        inner.reset();
                    }
                }
                y += outer.whole;
            }
            if (outer.fraction > 0) {
                // The one-unit band this line shares with the next: q of it belongs to L, the rest
                // to L2. It is painted after the whole units, at the y they have advanced to.
                const long double q = outer.fraction;
                Split inner(c_, 0.001L);
                std::int64_t x = innerStart_;
                for (std::int64_t j = 0; j < nI_; ++j) {
                    const bool next = j + 1 < nI_;
                    if (inner.whole > 0) {
                        Mix m{direct};
                        m.add(q, at(L, j));
                        if (L2) m.add(1 - q, at(L2, j));
                        fill(m.sum(), y, 1, x, inner.whole);
                        x += inner.whole;
                    }
                    if (inner.fraction > 0) {
                        const long double p = inner.fraction;
                        Mix m{direct};
                        // Where both directions share a unit, four cells meet and their weights
                        // are products that sum to 1: q = 0.5 and p = 0.25 give 0.125 to each of
                        // the two cells at j and 0.375 to each of the two at j + 1.
                        m.add(q * p, at(L, j));
                        if (L2) m.add((1 - q) * p, at(L2, j));
                        if (next) {
                            m.add(q * (1 - p), at(L, j + 1));
                            if (L2) m.add((1 - q) * (1 - p), at(L2, j + 1));
                            inner.split(p);
                        }
                        fill(m.sum(), y, 1, x, 1);
                        x += 1;
                    } else {
                        inner.reset();
                    }
                }
                // Takes the share just painted off the next line, so this has to come before the
                // loop reaches that line and reads outer.whole.
                outer.split(q);
                y += 1;
            } else {
                outer.reset();
            }
        }
    }

    void reduce() {
        const bool direct = fill_.direct();
        const long double k = 1 / c_;
        // A partly covered unit at the end still gets its own sum: 11 cells of 0.4 span 4.4 units
        // and make 5.
        const std::int64_t M = truncateSaturated<std::int64_t>(std::ceil(nI_ * c_));
        if (M <= 0) return;
        // One of the two arrays is allocated, depending on the colour mode. The first line is
        // added without clearing them, so the code relies on allocArray handing out zeroed memory.
        double* sums = direct ? nullptr : heap::allocArray<double>(static_cast<std::size_t>(M));
        long double* parts = direct ? heap::allocArray<long double>(static_cast<std::size_t>(M) * 3) : nullptr;
        if (!sums && !parts) return;
        const std::int64_t innerMatrix = w_.innerMatrixCount();
        // The cells of one line with weight omega into the sums, in walking
        // order from the first visible slot (so the units line up with the
        // cells from the raster's edge, mirrored or not); a position whose
        // index lies outside the matrix ends the line.
        auto addLine = [&](const double* row, long double omega) {
            // Here the roles are swapped: the size is the number of cells per unit, so whole
            // counts full cells and fraction is the part of a cell split between two units.
            Split inner(k, 0.001L);
            long double carry = 0, carry3[3] = {0, 0, 0};
            std::int64_t j = 0;
            auto inside = [&](std::int64_t at) {
                const std::int64_t index = w_.innerIndex(at);
                return at < nI_ && index >= 0 && index < innerMatrix;
            };
            auto cell = [&](std::int64_t at) { return row[w_.innerIndex(at)]; };
            auto put = [&](std::int64_t u, long double weight, double v) {
                if (!direct) {
                    sums[u] = static_cast<double>(sums[u] + weight * v);
                    return;
                }
                const std::uint32_t cc = imagecolour::packedOf(v);
                parts[3 * u] += weight * (cc >> 16);
                parts[3 * u + 1] += weight * ((cc >> 8) & 255);
                parts[3 * u + 2] += weight * (cc & 255);
            };
            for (std::int64_t u = 0; u < M; ++u) {
                if (!inside(j)) break;
                for (std::int64_t t = 0; t < inner.whole && inside(j); ++t, ++j) put(u, omega, cell(j));
                if (direct) {
                    for (int q = 0; q < 3; ++q) parts[3 * u + q] += carry3[q];
                } else {
                    // The carry holds what the previous unit left of its split cell. It must be
                    // added before the code below replaces it with this unit's own remainder.
                    sums[u] = static_cast<double>(sums[u] + carry);
                }
                if (inner.fraction > 0 && inside(j)) {
                    // With 2.5 cells per unit, unit 0 takes cells 0 and 1 and half of cell 2; the
                    // other half is carried, and unit 1 adds cells 3 and 4 to it. Both units then
                    // hold a weight of 2.5.
                    const long double p = inner.fraction;
                    put(u, p * omega, cell(j));
                    if (direct) {
                        const std::uint32_t cc = imagecolour::packedOf(cell(j));
                        const long double w = (1 - p) * omega;
                        carry3[0] = w * (cc >> 16), carry3[1] = w * ((cc >> 8) & 255), carry3[2] = w * (cc & 255);
                    } else {
                        carry = (1 - p) * omega * cell(j);
                    }
                    inner.split(p);
                    ++j;
                } else {
                    carry = 0;
                    carry3[0] = carry3[1] = carry3[2] = 0;
                    inner.reset();
                }
            }
        };
        const std::int64_t outerMatrix = w_.outerMatrixCount();
        // Unlike lineAt, this is bounded by the matrix and not by the visible lines, so the last
        // unit may take in rows just past a fixed range while the matrix has them.
        auto lineOf = [&](std::int64_t position) -> const double* {
            const std::int64_t index = w_.outerIndex(position);
            return index >= 0 && index < outerMatrix ? w_.line(index) : nullptr;
        };
        // A full unit gathers a weight of k in each direction, k x k in all, so multiplying by c x
        // c turns the sum into a mean: 2.5 x 2.5 = 6.25, times 0.16, is 1.
        const long double norm = c_ * c_;
        std::int64_t lineNo = 0;
        // One output line from the sums, which it clears.
        auto emit = [&] {
            for (std::int64_t u = 0; u < M; ++u) {
                double value;
                if (direct) {
                    long double* s = parts + 3 * u;
                    auto part = [&](long double v) {
                        return std::min<std::int64_t>(truncateSaturated<std::int64_t>(std::floor(v * norm + 0.5L)), 255);
                    };
                    value = static_cast<double>(part(s[0]) * 65536 + (part(s[1]) << 8) + part(s[2]));
                    s[0] = s[1] = s[2] = 0;
                } else {
                    value = static_cast<double>(sums[u] * norm);
                    sums[u] = 0;
                }
                fill(value, outerStart_ + lineNo, 1, innerStart_ + u, 1);
            }
            ++lineNo;
        };
        Split outer(k, 0.001L);
        std::int64_t P = 0;
        bool carried = false;  // the last split line's remaining share is in the sums
        while (P < nO_) {
            for (std::int64_t t = 0; t < outer.whole; ++t)
                if (const double* row = lineOf(P + t)) addLine(row, 1);
            const long double q = outer.fraction;
            const double* splitLine = q > 0 ? lineOf(P + outer.whole) : nullptr;
            if (splitLine) addLine(splitLine, q);
            emit();
            carried = false;
            if (q > 0) {
                // This share belongs to the next output line, so it may go in only after emit has
                // written and cleared the sums.
                if (splitLine) addLine(splitLine, 1 - q), carried = true;
                // Saved because split replaces whole with the next unit's count, while P has to
                // move past the lines this unit used, plus the split one.
                const std::int64_t before = outer.whole;
                outer.split(q);
                P += before + 1;
            } else {
                // A step of at least 1 guarantees that P grows and the loop ends.
                P += std::max<std::int64_t>(outer.whole, 1);
                outer.reset();
            }
        }
        // The cells end inside a device unit: the share of the last split
        // line (with a fraction rounded just above a whole count, nearly all
        // of it) still makes that unit's line.
        if (carried) emit();
        heap::free(sums);
        heap::free(parts);
    }

private:
    const qRasterWalk& w_;
    qImageCellFill& fill_;
    long double c_;
    std::int64_t nO_, nI_;
    std::int64_t outerStart_ = 0, innerStart_ = 0;
};

}  // namespace

void resample(qImage& image, const qRasterWalk& walk, qImageCellFill& fill, double cellSize) {
    // Written as a negated comparison so that a NaN size is turned away along with zero and
    // negative ones; an infinite size is refused too.
    if (!(cellSize > 0) || !std::isfinite(cellSize)) return;
    Pass pass(image, walk, fill, cellSize);
    // The choice at 1 gives Split a size of at least 1 in either pass: c itself when enlarging, 1
    // / c when reducing.
    if (cellSize >= 1) pass.enlarge();
    else pass.reduce();
}

}  // namespace imageresample
