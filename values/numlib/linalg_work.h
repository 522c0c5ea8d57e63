// Work memory and small arithmetic shared by the linear-algebra routines.
// Internal to the numerical library: callers use linalg.h.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>

#include "core/runtime/errors.h"
#include "core/runtime/heap.h"
#include "core/runtime/workers.h"
#include "values/numlib/linalg_tuning.h"

namespace linalg_detail {

// The error codes the routines store.
constexpr int kNotConverging = errNotConverging;  // 3
constexpr int kSingular = errSingularMatrix;      // 24
constexpr int kNoMemory = errMemory;              // 36

// 2^-52: the smallest ratio of the smallest to the largest pivot (LU) or
// singular value (least squares) that still counts as non-singular.
constexpr double kSingularRatio = 2.220446049250313e-16;

// A work vector from the heap, not zero-filled (every element is written
// before it is read), freed when the owner leaves scope.
template <class T>
class WorkVector {
public:
    explicit WorkVector(std::size_t count) : data_(heap::allocArray<T>(count, false)) {}
    ~WorkVector() { heap::free(data_); }
    WorkVector(const WorkVector&) = delete;
    WorkVector& operator=(const WorkVector&) = delete;

    explicit operator bool() const { return data_ != nullptr; }
    T* get() const { return data_; }
    T& operator[](std::size_t i) const { return data_[i]; }

private:
    T* data_;
};

// A work matrix as a row table: the table first, then the rows one by one.
// When a row cannot be had, the rows already taken are given back in reverse
// order, then the table, and the matrix reports failure.
template <class T>
class WorkRows {
public:
    WorkRows(std::uint32_t rows, std::uint32_t cols) : count_(rows) {
        table_ = heap::allocArray<T*>(rows, false);
        if (!table_) return;
        for (std::uint32_t i = 0; i < rows; ++i) {
            table_[i] = heap::allocArray<T>(cols, false);
            if (!table_[i]) {
                count_ = i;
                release();
                return;
            }
        }
    }
    ~WorkRows() { release(); }
    WorkRows(const WorkRows&) = delete;
    WorkRows& operator=(const WorkRows&) = delete;

    explicit operator bool() const { return table_ != nullptr; }
    T** get() const { return table_; }
    T* operator[](std::size_t i) const { return table_[i]; }

private:
    void release() {
        if (!table_) return;
        for (std::uint32_t i = count_; i-- > 0;) heap::free(table_[i]);
        heap::free(table_);
        table_ = nullptr;
    }

    T** table_ = nullptr;
    std::uint32_t count_;
};

// sqrt(a^2 + b^2) by scaling with the larger magnitude, so neither square can
// overflow or underflow; used for the moduli of complex elements as well.
template <class T>
inline T scaledModulus(T a, T b) {
    a = std::fabs(a);
    b = std::fabs(b);
    if (a == 0) return b;
    if (b == 0) return a;
    // inf/inf would give NaN below; the modulus of an infinite part is infinite.
    if (std::isinf(a) || std::isinf(b)) return a + b;
    if (b >= a) {
        T r = a / b;
        return b * std::sqrt(1 + r * r);
    }
    T r = b / a;
    return a * std::sqrt(1 + r * r);
}

// Complex quotient (ar + i ai) / (br + i bi) by Smith's scaled method, which
// keeps the intermediate products in range.
template <class T>
inline void divideScaled(T ar, T ai, T br, T bi, T& qr, T& qi) {
    if (std::fabs(br) >= std::fabs(bi)) {
        T r = bi / br;
        T d = br + bi * r;
        qr = (ar + ai * r) / d;
        qi = (ai - ar * r) / d;
    } else {
        T r = br / bi;
        T d = bi + br * r;
        qr = (ar * r + ai) / d;
        qi = (ai * r - ar) / d;
    }
}

// The tiling in force (linalg_tuning.h), in range.
LinalgTiling currentTiling();

// Runs task(t) for t = 0 .. count-1, spread over the worker threads when
// `pairs` (the multiply-add pairs of the whole list) is worth waking them
// for; otherwise on the calling thread, in order.
template <class F>
void forEachTask(std::size_t count, double pairs, F&& task) {
    if (pairs < currentTiling().threadedFrom || count < 2) {
        for (std::size_t t = 0; t < count; ++t) task(t);
        return;
    }
    workers::forEach(count, task);
}

// Replaces b (s values) by the solution of A x = b from the real LU factors
// and permutation of A. Sums run in extended precision; each b[i] is stored
// as f64. Leading zeros of the permuted b are skipped in the forward pass.
void luSubstitute(long double* const* lu, const std::uint32_t* index, double* b,
                  std::uint32_t s);

// luSubstitute for `count` right-hand sides at once (at most
// substitutionBlock()), side c at x + c * s; each side gets exactly the
// operations luSubstitute gives it alone.
void luSubstituteBlock(long double* const* lu, const std::uint32_t* index, double* x,
                       std::uint32_t s, std::uint32_t count);
// The same for luSubstituteComplex.
void luSubstituteComplexBlock(long double* const* luRe, long double* const* luIm,
                              const std::uint32_t* index, double* xRe, double* xIm,
                              std::uint32_t s, std::uint32_t count);
// Right-hand sides one task substitutes together.
std::uint32_t substitutionBlock();

}  // namespace linalg_detail
