// The type codes of values and variables. The nested-array operations that
// build, copy or convert leaves receive one, since a value does not store
// its own type.
#pragma once

enum qTypeCode : int {
    kTypeDataFile = 1,
    kTypeString = 2,
    kTypeBool = 3,
    kTypeReal = 5,
    // Only as an argument of rebuildLeafTables: leaves just made complex, so
    // only a new imaginary table is needed.
    kTypeComplexImagOnly = 6,
    kTypeComplex = 7,
    // A variable naming a program function for a user library; it has no value.
    kTypeFunctionRef = 16,
    // A one-dimensional boolean array; also a structure passed to a user library.
    kTypeBoolVector = 17,
};

// Whether a code counts as numeric for the type rules and the matrix kind:
// every code above the boolean's, so real and complex and the codes after
// them; data files, strings and booleans do not.
inline constexpr bool isNumericType(int code) { return code > kTypeBool; }
