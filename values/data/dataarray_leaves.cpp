/*
 * Turns a type code into a new flat array object that holds one row of that element type;
 * hasLeafClass and make must list the same codes, or a code reported as having a leaf class would
 * still yield null.
 */
#include "dataarray_leaves.h"

#include "values/bool/boolarray.h"
#include "values/complex/complexarray.h"
#include "values/real/realarray.h"
#include "values/string/strarray.h"
#include "values/typecodes.h"

namespace dataleaf {

bool hasLeafClass(int typeCode) {
    return typeCode == kTypeString || typeCode == kTypeBool || typeCode == kTypeReal || typeCode == kTypeComplex;
}

qData* make(int typeCode, std::uint32_t count) {
    switch (typeCode) {
        case kTypeString: return new qStrArray(count, false);
        case kTypeBool: return new qBoolArray(count);
        case kTypeReal: return new qRealArray(count);
        case kTypeComplex: return new qComplexArray(count);
        default: return nullptr;
    }
}

qData* makeEmptyReal() { return new qRealArray(); }
qData* makeEmptyComplex() { return new qComplexArray(); }

}  // namespace dataleaf
