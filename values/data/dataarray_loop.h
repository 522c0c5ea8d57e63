// The row loop of nested arrays: every element-wise operation visits the
// rows dims[0] (never more than the array's slots) in order and hands each
// one dims + 1. Missing rows (an array whose building failed part way) are
// skipped. Nothing here looks at the error word: an error stored by one row
// stays in the word and the loop goes on.
#pragma once

#include <cstdint>

#include "dataarray.h"

template <class F>
void forEachRow(const qDataArray& array, const std::uint32_t* dims, F&& f) {
    const std::uint32_t n = array.rowsOf(dims);
    for (std::uint32_t i = 0; i < n; ++i) {
        if (qData* row = array.rowAt(i)) f(row, i);
    }
}

// The advanced dimension list of an operand, null for a scalar operand.
inline const std::uint32_t* innerDims(const std::uint32_t* dims) { return dims ? dims + 1 : nullptr; }
