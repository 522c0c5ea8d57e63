// How the complex array's operations read another value's elements: through
// its buffers when it has them, chosen once per operation, so the element
// loops run over plain memory. A complex array has both buffers, a real
// array only the real one (its imaginary parts are 0), a scalar neither (its
// value is read once and answers for every index).
#pragma once

#include <cstdint>

#include "complexkernels.h"
#include "values/value/qdata.h"

namespace complexarray {

struct Operand {
    const double* re = nullptr;
    const double* im = nullptr;
    double scalarRe = 0.0;
    double scalarIm = 0.0;

    explicit Operand(const qData* v) : re(v->getRealBuffer()), im(v->getImagBuffer()) {
        if (re == nullptr) {
            im = nullptr;
            scalarRe = static_cast<double>(v->getReal());
            scalarIm = static_cast<double>(v->getImag());
        }
    }

    bool isArray() const { return re != nullptr; }
    // A real array: a buffer of real parts and nothing else.
    bool isRealArray() const { return re != nullptr && im == nullptr; }
    double r(std::uint32_t i) const { return re ? re[i] : scalarRe; }
    double m(std::uint32_t i) const { return im ? im[i] : (re ? 0.0 : scalarIm); }
    qComplexPair at(std::uint32_t i) const { return {r(i), m(i)}; }
};

}  // namespace complexarray
