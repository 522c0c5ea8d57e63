// Operations along one dimension: sums and products over the leaf tables,
// the exchange of halves that centres a spectrum, and the Fourier
// transforms, which hand the leaf tables to the library.
//
// The leaf tables list the rows in row-major order, so the rows that differ
// only in the index of dimension d (1 the outermost, D the innermost of D)
// lie S1 rows apart, S1 being the product of the extents between d and the
// innermost; they run over without recursion and without temporaries.
#include <algorithm>
#include <utility>

#include "dataarray.h"
#include "dataarray_loop.h"
#include "values/numlib/fft.h"

namespace {

// Where a reduction writes: the result's row tables and their count.
struct ResultRows {
    double** re = nullptr;
    double** im = nullptr;
    std::uint32_t count = 0;
};

// A nested result brings its leaf tables; a flat result (the source was a
// matrix) is one row, reached through the address of its buffer pointers.
ResultRows resultRowsOf(qData* result, std::uint32_t depth) {
    ResultRows rows;
    if (depth >= 3) {
        if (const auto* nested = dynamic_cast<const qDataArray*>(result)) {
            rows.re = nested->leafRealTable();
            rows.im = nested->leafImagTable();
            rows.count = rows.re ? nested->leafCount() : 0;
        }
    } else {
        rows.re = result->getRealBufferRef();
        rows.im = result->getImagBufferRef();
        rows.count = rows.re ? 1 : 0;
    }
    return rows;
}

enum class Reduce { Sum, Product };

void reduceAlong(const qDataArray& source, std::uint32_t depth, const std::uint32_t* dims, qData* result,
                 const std::uint32_t* resultDims, int dimIndex, int* err, Reduce reduce) {
    const bool complex = dimIndex < 0;
    double** srcRe = source.leafRealTable();
    double** srcIm = source.leafImagTable();
    const ResultRows out = resultRowsOf(result, depth);
    if (!srcRe || (complex && !srcIm) || !out.re || (complex && !out.im)) {
        valueerror::store(err, valueerror::kInternalError);
        return;
    }
    const std::uint32_t d = static_cast<std::uint32_t>(complex ? -static_cast<long long>(dimIndex) : dimIndex);
    if (depth < 2 || d < 1 || d > depth) {
        valueerror::store(err, valueerror::kDimensionError);
        return;
    }
    const std::uint32_t sourceRows = source.leafCount();
    const std::uint32_t length = resultDims[depth - 2];
    const long double seed = reduce == Reduce::Sum ? 0.0L : 1.0L;

    // Combines the source entries at (row, entry) pairs handed over by
    // `visit` into result entry k of result row u, in extended precision.
    auto combine = [&](std::uint32_t u, std::uint32_t k, auto visit) {
        long double re = seed, im = 0.0L;
        visit([&](std::uint32_t s, std::uint32_t e) {
            const long double a = srcRe[s][e];
            const long double b = complex ? srcIm[s][e] : 0.0L;
            if (reduce == Reduce::Sum) {
                re += a;
                im += b;
            } else if (complex) {
                const long double r = re * a - im * b;
                im = re * b + im * a;
                re = r;
            } else {
                re *= a;
            }
        });
        out.re[u][k] = static_cast<double>(re);
        if (complex) out.im[u][k] = static_cast<double>(im);
    };

    if (d == depth) {
        // Every source row collapses into one result entry, in order.
        const std::uint32_t inner = dims[depth - 1];
        std::uint32_t s = 0;
        for (std::uint32_t u = 0; u < out.count; ++u) {
            for (std::uint32_t k = 0; k < length && s < sourceRows; ++k, ++s) {
                combine(u, k, [&](auto add) {
                    for (std::uint32_t e = 0; e < inner; ++e) add(s, e);
                });
            }
        }
        return;
    }
    std::uint64_t stride = 1;
    for (std::uint32_t k = d; k + 1 < depth; ++k) stride *= dims[k];
    const std::uint64_t extent = dims[d - 1], block = stride * extent;
    for (std::uint32_t u = 0; u < out.count; ++u) {
        const std::uint64_t first = (u / stride) * block + (u % stride);
        if (extent > 0 && first + (extent - 1) * stride >= sourceRows) break;
        for (std::uint32_t k = 0; k < length; ++k) {
            combine(u, k, [&](auto add) {
                for (std::uint64_t j = 0; j < extent; ++j) add(static_cast<std::uint32_t>(first + j * stride), k);
            });
        }
    }
}

// Exchanges the first h pointers with the h starting at ceil(count / 2); the
// middle one of an odd count stays.
void swapHalves(qData** slots, std::uint32_t count) {
    const std::uint32_t h = count / 2, g = count - h;
    for (std::uint32_t i = 0; i < h; ++i) std::swap(slots[i], slots[g + i]);
}

}  // namespace

void qDataArray::sumAlongFrom(std::uint32_t depth, const std::uint32_t* dims, qData* result,
                              const std::uint32_t* resultDims, int dimIndex, int* err) const {
    reduceAlong(*this, depth, dims, result, resultDims, dimIndex, err, Reduce::Sum);
}

void qDataArray::productAlongFrom(std::uint32_t depth, const std::uint32_t* dims, qData* result,
                                  const std::uint32_t* resultDims, int dimIndex, int* err) const {
    reduceAlong(*this, depth, dims, result, resultDims, dimIndex, err, Reduce::Product);
}

// Exchanging element pointers reorders the leaves: the leaf tables are stale
// afterwards until recollectLeafBuffers runs.

void qDataArray::swapHalvesInPlace(const std::uint32_t* dims) {
    swapHalves(elements_, rowsOf(dims));
    forEachRow(*this, dims, [&](qData* row, std::uint32_t) { row->swapHalvesInPlace(dims + 1); });
}

void qDataArray::swapHalvesAlongInPlace(int dimIndex, std::uint32_t depth, const std::uint32_t* dims) {
    if (dimIndex < 1) return;
    const auto d = static_cast<std::uint32_t>(dimIndex);
    if (d < depth) {
        forEachRow(*this, dims,
                   [&](qData* row, std::uint32_t) { row->swapHalvesAlongInPlace(dimIndex, depth - 1, dims + 1); });
    } else if (d == depth) {
        swapHalves(elements_, rowsOf(dims));
    }
}

void qDataArray::swapHalvesFrom(const qData* src, const std::uint32_t* dims) {
    const std::uint32_t count = rowsOf(dims), h = count / 2, g = count - h;
    auto moveRow = [&](std::uint32_t to, std::uint32_t from) {
        qData* row = rowAt(to);
        const qData* s = operandRow(src, from);
        if (row && s) row->swapHalvesFrom(s, dims + 1);
    };
    for (std::uint32_t i = 0; i < h; ++i) {
        moveRow(i, g + i);
        moveRow(g + i, i);
    }
    if (g > h) moveRow(h, h);
}

void qDataArray::swapHalvesAlongFrom(const qData* src, int dimIndex, std::uint32_t depth,
                                     const std::uint32_t* dims) {
    assignFrom(src, dims, nullptr, 0);
    swapHalvesAlongInPlace(dimIndex, depth, dims);
}

void qDataArray::fftInPlace(std::uint32_t depth, const std::uint32_t* dims, int direction, int* err) {
    if (!leafRealTable_ || !leafImagTable_) {
        valueerror::store(err, valueerror::kInternalError);
        return;
    }
    fftAllDimensions(leafCount_, depth, dims, leafRealTable_, leafImagTable_, direction, err);
}

void qDataArray::fftAlongInPlace(int dimIndex, std::uint32_t depth, const std::uint32_t* dims, int direction,
                                 int* err) {
    if (!leafRealTable_ || !leafImagTable_) {
        valueerror::store(err, valueerror::kInternalError);
        return;
    }
    fftAlongDimension(static_cast<std::uint32_t>(dimIndex), leafCount_, depth, dims, leafRealTable_,
                      leafImagTable_, direction, err);
}
