// The element loops of the real array, shared by its source files. An
// operand is read through its real buffer when it has one (chosen once per
// operation, so the loop runs over plain memory) and through getRealAt
// otherwise (a scalar, a boolean array). Results are kept in extended
// precision and rounded to f64 once, when stored.
#pragma once

#include <algorithm>
#include <cstdint>

#include "values/value/qdata.h"

namespace realloop {

// Element i of a value: from its buffer, or through the accessor.
struct FromBuffer {
    const double* p;
    long double operator()(std::uint32_t i) const { return p[i]; }
};
struct FromAccessor {
    const qData* v;
    long double operator()(std::uint32_t i) const { return v->getRealAt(i); }
};

// Calls f with the reader that fits src.
template <class F>
void withReader(const qData* src, F&& f) {
    if (const double* p = src->getRealBuffer())
        f(FromBuffer{p});
    else
        f(FromAccessor{src});
}

inline double stored(long double x) { return static_cast<double>(x); }

// out[i] = f(x[i]) for n elements of src.
template <class F>
void mapFrom(double* out, const qData* src, std::uint32_t n, F f) {
    withReader(src, [&](auto x) {
        for (std::uint32_t i = 0; i < n; ++i) out[i] = stored(f(x(i)));
    });
}

// out[i] = f(out[i]).
template <class F>
void mapInPlace(double* out, std::uint32_t n, F f) {
    for (std::uint32_t i = 0; i < n; ++i) out[i] = stored(f(static_cast<long double>(out[i])));
}

// this op= other over n elements: other is a scalar when it has no buffer.
template <class Op>
void binaryInPlace(double* out, const qData* other, std::uint32_t n, Op op) {
    if (const double* p = other->getRealBuffer()) {
        for (std::uint32_t i = 0; i < n; ++i) out[i] = stored(op(static_cast<long double>(out[i]), p[i]));
    } else {
        const long double s = other->getReal();
        for (std::uint32_t i = 0; i < n; ++i) out[i] = stored(op(static_cast<long double>(out[i]), s));
    }
}

// The two-operand frame of the from forms. A null dims marks a scalar
// operand, combined with every element of the other. Two arrays are
// combined over the common part; past the shorter one, tailA(a[i]) fills
// the elements that b lacks and tailB(b[i]) those that a lacks.
template <class Op, class TailA, class TailB>
void binaryFrom(double* out, const qData* a, const qData* b, const std::uint32_t* dimsA,
                const std::uint32_t* dimsB, Op op, TailA tailA, TailB tailB) {
    if (dimsA == nullptr && dimsB == nullptr) {
        out[0] = stored(op(a->getReal(), b->getReal()));
        return;
    }
    if (dimsA == nullptr) {
        const long double s = a->getReal();
        withReader(b, [&](auto y) {
            for (std::uint32_t i = 0; i < dimsB[0]; ++i) out[i] = stored(op(s, y(i)));
        });
        return;
    }
    if (dimsB == nullptr) {
        const long double s = b->getReal();
        withReader(a, [&](auto x) {
            for (std::uint32_t i = 0; i < dimsA[0]; ++i) out[i] = stored(op(x(i), s));
        });
        return;
    }
    const std::uint32_t na = dimsA[0], nb = dimsB[0];
    withReader(a, [&](auto x) {
        withReader(b, [&](auto y) {
            const std::uint32_t common = std::min(na, nb);
            for (std::uint32_t i = 0; i < common; ++i) out[i] = stored(op(x(i), y(i)));
            for (std::uint32_t i = common; i < na; ++i) out[i] = stored(tailA(x(i)));
            for (std::uint32_t i = common; i < nb; ++i) out[i] = stored(tailB(y(i)));
        });
    });
}

}  // namespace realloop
