// How an operation reads its mask. A mask is a boolean value (a scalar, which
// answers its one element for every index, or an array of the target's
// length) or null. Any non-zero mask byte is true.
#pragma once

#include <cstdint>

#include "values/value/qdata.h"

// Sense 0 acts where the mask element is true, a non-zero sense where it is
// false.
inline bool senseSelects(int maskElement, int sense) { return (maskElement != 0) == (sense == 0); }

// True when an operation under `mask` acts on element i; a null mask acts on
// every element whatever the sense.
inline bool maskSelects(const qData* mask, std::uint32_t i, int sense) {
    return mask == nullptr || senseSelects(mask->getBoolAt(i), sense);
}

// The rule of clearByMask: a non-zero zeroWhereFalse clears where the mask is
// false, 0 where it is true, so the flag reads as a sense. A null mask clears
// nothing: without a mask nothing says which elements to lose.
inline bool maskClears(const qData* mask, std::uint32_t i, int zeroWhereFalse) {
    return mask != nullptr && senseSelects(mask->getBoolAt(i), zeroWhereFalse);
}
