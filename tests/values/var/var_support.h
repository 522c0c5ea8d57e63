// Shared helpers of the variable-record tests: records that destroy
// themselves, element access by walking the nesting, and index frames.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "values/typecodes.h"
#include "values/value/qdata.h"
#include "values/var/exstack.h"
#include "values/var/var.h"

namespace vartest {

using Dims = std::vector<std::uint32_t>;
using VarPtr = std::unique_ptr<qVar>;

// A plain record of the type and shape with its zero value.
inline VarPtr make(int type, const Dims& dims, int kind = qVar::KIND_PLAIN) {
    VarPtr v(new qVar());
    if (!v) {
        ADD_FAILURE() << "the heap refused a record";
        return v;
    }
    int err = 0;
    // An empty dims makes a scalar: count 0 and an explicit null, since data() of an empty vector
    // need not be null.
    v->makeWithShape(kind, type, static_cast<int>(dims.size()), dims.empty() ? nullptr : dims.data(), &err);
    EXPECT_EQ(err, 0);
    return v;
}

// The flat leaf that holds the element at idx (all but its last position).
inline qData* leafAt(const qVar& v, const Dims& idx) {
    qData* d = v.value;
    // For idx {1, 0, 1} this steps into element 1, then element 0, and leaves the last 1 to
    // lastOf. The test is k + 1 < size() because size() - 1 would wrap for the empty index of a
    // scalar.
    for (std::size_t k = 0; k + 1 < idx.size(); ++k) d = d->getElementBuffer()[idx[k]];
    return d;
}
inline std::uint32_t lastOf(const Dims& idx) { return idx.empty() ? 0 : idx.back(); }

inline double re(const qVar& v, const Dims& idx = {}) {
    return static_cast<double>(leafAt(v, idx)->getRealAt(lastOf(idx)));
}
inline double im(const qVar& v, const Dims& idx = {}) {
    return static_cast<double>(leafAt(v, idx)->getImagAt(lastOf(idx)));
}
inline std::string str(const qVar& v, const Dims& idx = {}) { return leafAt(v, idx)->getStringAt(lastOf(idx)); }
inline int boolAt(const qVar& v, const Dims& idx = {}) { return leafAt(v, idx)->getBoolAt(lastOf(idx)); }

// The dimCount of the record picks the branch, so idx is ignored for a scalar. The three setters
// below work alike.
inline void setRe(qVar& v, const Dims& idx, double x) {
    if (v.dimCount == 0)
        v.value->setReal(x);
    else
        leafAt(v, idx)->setRealAt(lastOf(idx), &x);
}
inline void setIm(qVar& v, const Dims& idx, double x) {
    if (v.dimCount == 0)
        v.value->setImag(x);
    else
        leafAt(v, idx)->setImagAt(lastOf(idx), &x);
}
inline void setStr(qVar& v, const Dims& idx, const std::string& s) {
    if (v.dimCount == 0)
        v.value->setString(s);
    else
        leafAt(v, idx)->setStringAt(lastOf(idx), s);
}
inline void setBool(qVar& v, const Dims& idx, char b) {
    if (v.dimCount == 0)
        v.value->setBool(&b);
    else
        leafAt(v, idx)->setBoolAt(lastOf(idx), &b);
}

// Every index of a shape in row-major order.
inline std::vector<Dims> indexesOf(const Dims& dims) {
    std::vector<Dims> out;
    Dims idx(dims.size(), 0);
    for (;;) {
        // Stored before advancing, so an empty shape gives one empty index, the one a scalar
        // needs.
        out.push_back(idx);
        // Counts like an odometer: a place that reaches its dimension returns to 0 and carries to
        // the left. {2, 2} gives 00, 01, 10, 11, then k falls below 0 and the loop ends.
        // Dimensions must be at least 1, as a place is compared after it was raised.
        int k = static_cast<int>(dims.size()) - 1;
        while (k >= 0 && ++idx[k] == dims[k]) idx[k--] = 0;
        if (k < 0) return out;
    }
}

inline VarPtr real(double x) {
    VarPtr v = make(kTypeReal, {});
    v->value->setReal(x);
    return v;
}
inline VarPtr complexScalar(double r, double i) {
    VarPtr v = make(kTypeComplex, {});
    v->value->setReal(r);
    v->value->setImag(i);
    return v;
}
inline VarPtr realVector(std::initializer_list<double> xs) {
    VarPtr v = make(kTypeReal, {static_cast<std::uint32_t>(xs.size())});
    std::uint32_t i = 0;
    for (double x : xs) setRe(*v, {i++}, x);
    return v;
}

// A frame of the given subscripts (null: a whole dimension).
inline qIndexFrame frameOf(std::initializer_list<const qVar*> entries) {
    qIndexFrame f;
    f.count = static_cast<std::uint8_t>(entries.size());
    f.allScalar = 1;
    int k = 0;
    for (const qVar* e : entries) {
        // The frame borrows the records, so callers keep them alive while it is used. The cast is
        // there because entries takes non-const pointers.
        f.entries[k++] = const_cast<qVar*>(e);
        // One null or array entry clears the flag for the whole frame, as in {two, null}. Null is
        // tested first because it has no dimCount to read.
        if (!e || e->dimCount > 0) f.allScalar = 0;
    }
    return f;
}

}  // namespace vartest
