/*
 * A real vector on a heap buffer that the object owns and frees. Copies are built from dims[0] and
 * pass through validOrNull, while assignment and clearing change the buffer in place, element by
 * element, as the mask helpers decide.
 */
#include "values/support/test_vector.h"

#include <cstring>

#include "core/runtime/heap.h"
#include "values/value/mask.h"

qTestVector::qTestVector(std::uint32_t n) : buffer_(heap::allocArray<double>(n)), count_(n) {}

qTestVector::~qTestVector() { heap::free(buffer_); }

qData* qTestVector::newOfSameType(const std::uint32_t* dims, int* err) const {
    return validOrNull(new qTestVector(dims[0]), err);
}

qData* qTestVector::clone(const std::uint32_t* dims, int* err) const {
    qTestVector* copy = validOrNull(new qTestVector(dims[0]), err);
    // Copies the shorter of the two lengths, so neither buffer is overrun when the clone's size
    // differs from this vector's.
    if (copy) std::memcpy(copy->buffer_, buffer_, sizeof(double) * (dims[0] < count_ ? dims[0] : count_));
    return copy;
}

void qTestVector::assignFrom(const qData* src, const std::uint32_t* dims, const qData* mask, int sense) {
    for (std::uint32_t i = 0; i < dims[0]; ++i)
        if (maskSelects(mask, i, sense)) buffer_[i] = static_cast<double>(src->getRealAt(i));
}

void qTestVector::clearByMask(const std::uint32_t* dims, const qData* mask, int zeroWhereFalse) {
    for (std::uint32_t i = 0; i < dims[0]; ++i)
        if (maskClears(mask, i, zeroWhereFalse)) buffer_[i] = 0.0;
}
