// The ranges of the data that graphs and images draw, merged into an axis
// accumulator: (low, high) is empty while low > high (callers start with 1
// and -1); a range replaces an empty one and widens any other. A range
// spans the finite values of the data (NaNs and infinities, of the values
// and of their error bars, take no part), so that one overflowing point
// does not take its trace out of the scale.
#pragma once

#include <cstdint>

class qData;

namespace datarange {

struct Range {
    double low = 0, high = 0;
    bool valid = false;  // false: nothing to merge (no data, or no finite value)
};

// minMax of a value of the given dimensions (null for a scalar).
Range of(const qData* value, const std::uint32_t* dims);
// The values widened by half their error bars either way: errorDims null
// for one error for all.
Range withErrors(const qData* value, const std::uint32_t* dims, const qData* errors, const std::uint32_t* errorDims);
// The smaller low and the larger high of two ranges.
Range join(const Range& a, const Range& b);
// Merges a valid range into the accumulator.
void merge(const Range& r, long double* low, long double* high);

}  // namespace datarange
