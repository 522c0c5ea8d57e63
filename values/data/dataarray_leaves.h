// The flat leaf classes of nested arrays, made by type code: the one place
// that knows which leaf class holds the rows of which element type.
#pragma once

#include <cstdint>

class qData;

namespace dataleaf {

// True for the type codes whose rows are leaves (2, 3, 5, 7); other codes
// make no leaf and leave the element null.
bool hasLeafClass(int typeCode);

// A leaf of `count` zero (false, empty) entries; null, or a value that is
// not valid, when its storage could not be had. Null for a type code
// without a leaf class.
qData* make(int typeCode, std::uint32_t count);

// Leaves without buffers, which take over a buffer of another leaf.
qData* makeEmptyReal();
qData* makeEmptyComplex();

}  // namespace dataleaf
