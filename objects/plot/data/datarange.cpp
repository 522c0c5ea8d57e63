/*
 * Measures values through qData and combines the results as Range objects. The limits start as
 * NaN, so a measurement that finds nothing comes out as an invalid range, which join and merge
 * pass over. Callers can therefore chain these functions without testing for missing data.
 */
#include "objects/plot/data/datarange.h"

#include <cmath>
#include <limits>

#include "values/value/qdata.h"

namespace datarange {

namespace {

// The value routines leave the limits alone when there is nothing to
// measure: NaN marks that.
constexpr double kNone = std::numeric_limits<double>::quiet_NaN();

Range checked(double low, double high) { return {low, high, std::isfinite(low) && std::isfinite(high)}; }

}  // namespace

Range of(const qData* value, const std::uint32_t* dims) {
    double low = kNone, high = kNone;
    if (value) value->minMax(dims, &low, &high);
    return checked(low, high);
}

// Without errors the result is invalid even if the value has data; callers use of() for plain
// values.
Range withErrors(const qData* value, const std::uint32_t* dims, const qData* errors, const std::uint32_t* errorDims) {
    double low = kNone, high = kNone;
    if (value && errors) value->minMaxWithErrors(dims, errors, errorDims, &low, &high);
    return checked(low, high);
}

Range join(const Range& a, const Range& b) {
    if (!a.valid) return b;
    if (!b.valid) return a;
    return {a.low < b.low ? a.low : b.low, a.high > b.high ? a.high : b.high, true};
}

void merge(const Range& r, long double* low, long double* high) {
    if (!r.valid) return;
    // Equal limits count as a range of one point, not as empty. From (1, -1), merging 3 to 5 gives
    // 3 to 5, and merging 2 to 4 then gives 2 to 5.
    if (*low > *high) {
        *low = r.low;
        *high = r.high;
        return;
    }
    if (r.low < *low) *low = r.low;
    if (r.high > *high) *high = r.high;
}

}  // namespace datarange
