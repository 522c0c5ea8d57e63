// Matrices: a matrix is a nested array of depth 2 whose leaves are its rows.
// The product and the power work row by row through the leaves' vector
// times matrix; inversion and the singular value decomposition hand the row
// buffers to the numerical library as row tables, in place.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/runtime/heap.h"
#include "core/runtime/saturate.h"
#include "dataarray.h"
#include "dataarray_leaves.h"
#include "dataarray_loop.h"
#include "values/numlib/linalg.h"

namespace {

// A temporary table of row-buffer pointers, freed on every path out.
class RowTable {
public:
    explicit RowTable(std::uint32_t rows) : rows_(heap::allocArray<double*>(std::max<std::uint32_t>(rows, 1), true)) {}
    ~RowTable() { heap::free(rows_); }
    RowTable(const RowTable&) = delete;
    RowTable& operator=(const RowTable&) = delete;

    bool ok() const { return rows_ != nullptr; }
    double** rows() const { return rows_; }

    // Fills the table with the real (or imaginary) buffers of the first n
    // rows of a matrix; false when a row or its buffer is missing.
    bool fill(const qData* matrix, std::uint32_t n, bool imaginary) {
        for (std::uint32_t i = 0; i < n; ++i) {
            const qData* row = operandRow(matrix, i);
            rows_[i] = row ? (imaginary ? row->getImagBuffer() : row->getRealBuffer()) : nullptr;
            if (!rows_[i]) return false;
        }
        return true;
    }

private:
    double** rows_;
};

bool isComplexMatrix(const qData* matrix) {
    const qData* first = operandRow(matrix, 0);
    return first && first->getImagBuffer() != nullptr;
}

}  // namespace

void qDataArray::matrixMultiplyFrom(const qData* a, const qData* b, const std::uint32_t* dimsA,
                                    const std::uint32_t* dimsB, int) {
    // Row i of the result is row i of a as a vector times the whole of b;
    // for a deeper a every plane is multiplied by b.
    forEachRow(*this, dimsA, [&](qData* row, std::uint32_t i) {
        if (const qData* x = operandRow(a, i)) row->matrixMultiplyFrom(x, b, dimsA + 1, dimsB, 1);
    });
}

void qDataArray::matrixPowerFrom(const qData* src, const qData* exponent, const std::uint32_t* dims, int typeCode,
                                 int* err) {
    // The exponent is counted in a 32-bit integer, as the interpreter
    // checks it; a value beyond that is held at its end, NaN counts as 0.
    const long long p = truncateSaturated<std::int32_t>(exponent->getReal());
    if (p == 0) {
        // The result may be a recycled temporary: everything off the
        // diagonal is written too.
        clear(dims);
        setIdentity(dims);
        return;
    }
    assignFrom(src, dims, nullptr, 0);
    const unsigned long long times = static_cast<unsigned long long>(p < 0 ? -p : p);
    if (times > 1) {
        qData* scratch = validOrNull(dataleaf::make(typeCode, dims[0]), err);
        if (scratch && !valueerror::stops(err)) {
            for (unsigned long long pass = 1; pass < times; ++pass) {
                forEachRow(*this, dims, [&](qData* row, std::uint32_t) {
                    scratch->matrixMultiplyFrom(row, src, dims, dims, 1);
                    row->assignFrom(scratch, dims + 1, nullptr, 0);
                });
            }
        }
        if (scratch) {
            scratch->release(dims);
            delete scratch;
        }
    }
    if (p < 0 && !valueerror::stops(err)) invertInPlace(dims, err);
}

namespace {

// out = the inverse of the square matrix src, which may be out itself.
void invert(qDataArray& out, const qData* src, const std::uint32_t* dims, int* err) {
    const std::uint32_t s = dims[0];
    const bool complex = isComplexMatrix(&out);
    RowTable inRe(s), outRe(s), inIm(complex ? s : 0), outIm(complex ? s : 0);
    if (!inRe.ok() || !outRe.ok() || !inIm.ok() || !outIm.ok()) {
        valueerror::store(err, valueerror::kMemoryAllocationFailed);
        return;
    }
    bool rows = inRe.fill(src, s, false) && outRe.fill(&out, s, false);
    if (complex) rows = rows && inIm.fill(src, s, true) && outIm.fill(&out, s, true);
    if (!rows) {
        valueerror::store(err, valueerror::kInternalError);
        return;
    }
    if (complex)
        invertMatrixComplex(inRe.rows(), inIm.rows(), outRe.rows(), outIm.rows(), s, err);
    else
        invertMatrix(inRe.rows(), outRe.rows(), s, err);
}

}  // namespace

void qDataArray::invertInPlace(const std::uint32_t* dims, int* err) { invert(*this, this, dims, err); }

// A matrix without an inverse leaves none: 0, as in a new result.
void qDataArray::invertFrom(const qData* src, const std::uint32_t* dims, int* err) {
    invert(*this, src, dims, err);
    if (valueerror::stops(err)) clear(dims);
}

void qDataArray::setIdentity(const std::uint32_t* dims) {
    const double one = 1.0;
    forEachRow(*this, dims, [&](qData* row, std::uint32_t i) {
        if (i < dims[1]) row->setRealAt(i, &one);
    });
}

void qDataArray::svdFrom(const qData* matrix, const std::uint32_t* dims, int* err) {
    const std::uint32_t c = dims[1];
    if (dims[0] < c + 1 || rowsOf(dims) != dims[0]) {
        valueerror::store(err, valueerror::kInternalError);
        return;
    }
    const std::uint32_t r = dims[0] - (c + 1);
    RowTable u(r), v(c);
    if (!u.ok() || !v.ok()) {
        valueerror::store(err, valueerror::kMemoryAllocationFailed);
        return;
    }
    if (!u.fill(this, r, false)) {
        valueerror::store(err, valueerror::kInternalError);
        return;
    }
    for (std::uint32_t i = 0; i < r; ++i) {
        const qData* from = operandRow(matrix, i);
        for (std::uint32_t j = 0; j < c; ++j) u.rows()[i][j] = from ? static_cast<double>(from->getRealAt(j)) : 0.0;
    }
    for (std::uint32_t j = 0; j < c; ++j) v.rows()[j] = rowAt(r + j)->getRealBuffer();
    double* w = rowAt(r + c)->getRealBuffer();
    bool ok = w != nullptr;
    for (std::uint32_t j = 0; j < c; ++j) ok = ok && v.rows()[j] != nullptr;
    if (!ok) {
        valueerror::store(err, valueerror::kInternalError);
        return;
    }
    svdDecompose(u.rows(), v.rows(), w, r, c, err);
}
