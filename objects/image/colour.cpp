// Palettes and packed colours of images; see colour.h.
#include "objects/image/colour.h"

#include <algorithm>
#include <cmath>

#include "core/runtime/heap.h"
#include "core/runtime/saturate.h"
#include "objects/image/matrix.h"
#include "objects/plot/data/boundvars.h"
#include "values/value/qdata.h"
#include "values/var/var.h"

namespace {

// The fraction is cut off and the result held to a byte: 300.7 gives 255 and -3 gives 0.
int byteOf(double v) { return std::clamp<std::int32_t>(truncateSaturated<std::int32_t>(v), 0, 255); }

}  // namespace

qImagePalette::qImagePalette(const qVar* v, bool direct) {
    // Each early return leaves the default 256 greys in force, because kind and count are set only
    // once a variable has passed its checks.
    if (direct || !boundvars::usable(v)) return;
    if (v->dimCount == 0) {
        // A single number is the length of the ramp. A negative one wraps to a large unsigned
        // value, so -1 ends as 256 entries.
        const auto n = static_cast<std::uint32_t>(truncateSaturated<std::int64_t>(v->value->getReal()));
        kind = greyRamp;
        count = n > 256 ? 256 : n;
        return;
    }
    if (!v->dims) return;
    if (v->dimCount == 1) {
        const double* buffer = v->value->getRealBuffer();
        if (v->dims[0] == 0 || !buffer) return;
        kind = greyTable;
        count = v->dims[0];
        // The table is borrowed, so the variable must keep this buffer for as long as the palette
        // is used.
        greys = buffer;
        return;
    }
    qImageMatrix m;
    if (v->dimCount != 2 || v->dims[1] != 3 || !readImageMatrix(v, &m) || m.rows == 0) return;
    // Only the row pointers are allocated, and the destructor frees them. If that fails, kind is
    // still the default and rows is not read by entry.
    rows = heap::allocArray<const double*>(m.rows, false);
    if (!rows) return;
    for (std::uint32_t r = 0; r < m.rows; ++r) rows[r] = m.row(r);
    kind = colourTable;
    count = m.rows;
}

qImagePalette::~qImagePalette() { heap::free(rows); }

kit::Color qImagePalette::entry(std::uint32_t i) const {
    switch (kind) {
    case greyRamp: {
        if (count >= 256) return kit::rgb(i & 255, i & 255, i & 255);
        if (count <= 1) return kit::rgb(0, 0, 0);
        // The ramp is spread over the full range from black to white: 5 entries give 0, 63, 127,
        // 191 and 255. A count of 1 was answered above, which keeps the divisor from being zero.
        const std::uint32_t g = i * 255u / (count - 1);
        return kit::rgb(g & 255, g & 255, g & 255);
    }
    case greyTable: {
        const int g = byteOf(greys[i]);
        return kit::rgb(g, g, g);
    }
    case colourTable: return kit::rgb(byteOf(rows[i][0]), byteOf(rows[i][1]), byteOf(rows[i][2]));
    default: return kit::rgb(i & 255, i & 255, i & 255);
    }
}

namespace imagecolour {

std::uint32_t packedOf(double value) {
    // The negated test also catches NaN. The limit lies just below 2 to the 63rd, so the signed
    // conversion that follows cannot overflow; a negative number keeps its two's complement bits,
    // and -1 reads as all ones.
    if (!(std::fabs(value) < 9.2e18)) return 0;
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(static_cast<std::int64_t>(value)));
}

std::uint32_t indexOf(double value, long double minimum, long double maximum, long double range,
                      std::uint32_t count) {
    if (count == 0) return 0;
    // An empty, reversed or NaN range takes the first entry, as does a value at or below the
    // minimum.
    if (!(range > 0) || minimum >= value) return 0;
    // A NaN value fails the comparison above and so arrives here, taking the last entry.
    if (maximum <= value || value != value) return count - 1;
    // On a scale of 0 to 10 with 4 entries, 5 gives 2 and 9.99 gives 3.996, which is cut to 3.
    const long double q = (value - minimum) / range * count;
    // Infinite ends can make this infinity divided by infinity.
    if (q != q) return 0;
    // value lies above minimum here, so q is not negative and cutting it
    // toward zero is its floor.
    const std::int64_t i = truncateSaturated<std::int64_t>(q);
    if (i < 0) return 0;
    // Rounding can bring the quotient up to count for a value just below the maximum, so the index
    // is held to the last entry.
    return static_cast<std::uint64_t>(i) >= count ? count - 1 : static_cast<std::uint32_t>(i);
}

// With weight 0.5, green 100 and blue 51 become 50 and 26. Green and blue stay within their bytes
// for weights from 0 to 1; a larger weight can carry into the next component.
long double scaleColor(double weight, double colour) {
    const std::uint32_t c = packedOf(colour);
    const long double w = weight;
    const auto part = [w](std::uint32_t x) { return std::floor(x * w + 0.5L); };
    return part(c >> 16) * 65536.0L + part((c >> 8) & 255) * 256.0L + part(c & 255);
}

// Components are added separately so that none carries into its neighbour: 200 and 100 give 255.
void addColor(double* sum, double colour) {
    const std::uint32_t x = packedOf(colour), y = packedOf(*sum);
    const std::uint32_t r = std::min<std::uint32_t>((x >> 16) + (y >> 16), 255);
    const std::uint32_t g = std::min<std::uint32_t>(((x >> 8) & 255) + ((y >> 8) & 255), 255);
    const std::uint32_t b = std::min<std::uint32_t>((x & 255) + (y & 255), 255);
    *sum = static_cast<double>((r << 16) + (g << 8) + b);
}

// The sums are only added to, so the caller sets them to zero first.
void accumulateColor(std::int64_t sums[3], double colour) {
    const std::uint32_t c = packedOf(colour);
    sums[0] += c >> 16;
    sums[1] += (c >> 8) & 255;
    sums[2] += c & 255;
}

}  // namespace imagecolour
