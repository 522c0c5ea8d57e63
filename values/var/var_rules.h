// Rules shared by the storing routines of qVar (assignments, sub-array
// assignments, the dimension statement and array building).
#pragma once

#include <cmath>
#include <cstdint>

#include "core/runtime/errors.h"
#include "values/typecodes.h"
#include "var.h"

namespace varrules {

// The type rule of every store into a typed variable: data files, strings
// and booleans take only their own type; a numeric variable takes any
// numeric value (and changes between real and complex with it). There is no
// conversion between booleans and numbers. An untyped variable takes anything.
inline bool accepts(int targetType, int sourceType) {
    if (targetType == 0) return true;
    if (!isNumericType(targetType)) return sourceType == targetType;
    return isNumericType(sourceType);
}

// Leaves v without value and without dimension list, whatever it held
// (a function reference gives up its reference words the record's own way).
// Name, flags, kind and type stay.
inline void dropValueAndList(qVar* v) {
    const std::uint8_t kind = v->kind;
    const std::uint8_t type = v->type;
    qVar empty(type);
    v->moveFrom(&empty);
    v->kind = kind;
    v->markChanged();
}

// How a subscript or size value reads as a position: integral (else 14
// "Index not integer"), not below the origin (else 15 "Index out of range")
// and below the capacity (else 28 "Variable capacity exceeded"). Compared in
// floating point before any conversion, so a NaN or an infinity never
// reaches an integer. Returns the error code, 0 with *position set.
inline int checkPosition(long double x, int origin, std::uint32_t* position) {
    if (std::floor(x) != x) return errIndexNotInteger;
    const long double p = x - static_cast<long double>(origin);
    if (p < 0) return errIndexOutOfRange;
    if (p >= static_cast<long double>(qVar::kMaxElements)) return errCapacityExceeded;
    *position = static_cast<std::uint32_t>(p);
    return 0;
}

}  // namespace varrules
