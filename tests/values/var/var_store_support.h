// Shared pieces of the tests of the storing routines (assignments, sub-array
// assignments, the dimension statement): an operand stack with the error
// word and name slot beside it, and readers of whole vectors.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "values/var/exstack.h"
#include "values/var/var.h"
#include "var_support.h"

namespace storetest {

using namespace vartest;

// The interpreter's side of a call: its operand stack, error word and
// offending-name slot. A variable pushed with `table` stays the test's (it
// gets the table bits, as a program variable has); one pushed with `temp`
// belongs to the stack from then on.
struct Ops {
    qExStack stack{32};
    int err = 0;
    const char* name = nullptr;

    qVar* table(qVar& v) {
        v.flags |= qVar::VAR_IN_TABLE;
        stack.push(&v, &err);
        return &v;
    }
    qVar* temp(VarPtr v) {
        qVar* raw = v.release();
        stack.push(raw, &err);
        return raw;
    }
    int depth() const { return stack.topIndex() + 1; }
    std::string named() const { return name ? name : "(none)"; }
};

inline bool marked(const qVar& v) {
    return (v.flags & (qVar::VAR_CHANGED | qVar::VAR_STORED)) == (qVar::VAR_CHANGED | qVar::VAR_STORED);
}

// A program variable: a table record with a name for error messages.
inline VarPtr variable(VarPtr v, const char* displayName) {
    v->flags |= qVar::VAR_IN_TABLE;
    v->displayName = displayName;
    return v;
}

inline std::vector<double> reals(const qVar& v) {
    std::vector<double> out;
    if (v.dimCount == 0) return {re(v)};
    for (const Dims& idx : indexesOf(Dims(v.dims, v.dims + v.dimCount))) out.push_back(re(v, idx));
    return out;
}
inline std::vector<double> imags(const qVar& v) {
    std::vector<double> out;
    if (v.dimCount == 0) return {im(v)};
    for (const Dims& idx : indexesOf(Dims(v.dims, v.dims + v.dimCount))) out.push_back(im(v, idx));
    return out;
}
inline Dims shapeOf(const qVar& v) { return v.dims ? Dims(v.dims, v.dims + v.dimCount) : Dims{}; }

inline VarPtr boolVector(std::initializer_list<int> bits) {
    VarPtr v = make(kTypeBool, {static_cast<std::uint32_t>(bits.size())});
    std::uint32_t i = 0;
    for (int b : bits) setBool(*v, {i++}, static_cast<char>(b));
    return v;
}
inline VarPtr boolScalar(int b) {
    VarPtr v = make(kTypeBool, {});
    setBool(*v, {}, static_cast<char>(b));
    return v;
}
inline VarPtr string(const std::string& s) {
    VarPtr v = make(kTypeString, {});
    setStr(*v, {}, s);
    return v;
}

}  // namespace storetest
