// Conversions of a record's value between real and complex in place. The
// vector forms hand the existing buffer over to the new value instead of
// copying it; only a new imaginary buffer is ever allocated.
#include "core/runtime/errors.h"
#include "core/runtime/heap.h"
#include "values/complex/complex.h"
#include "values/complex/complexarray.h"
#include "values/real/qreal.h"
#include "values/real/realarray.h"
#include "values/typecodes.h"
#include "var.h"

namespace {

// Releases what the value holds, using its extents, before deleting the object, so dims must still
// describe the old value at this point. A null value is skipped.
void destroy(qData* value, const std::uint32_t* dims) {
    if (!value) return;
    value->release(dims);
    delete value;
}

}  // namespace

// The type changes even when the record has no value; after a stopping error nothing changes at
// all.
void qVar::promoteToComplex(int* err) {
    if (valueerror::stops(err)) return;
    // Kept because the next line overwrites type, and the test for an already complex value needs
    // the earlier one.
    const int oldType = type;
    type = kTypeComplex;
    // A complex value stays as it is: rebuilding it would drop its
    // imaginary parts.
    if (!value || oldType == kTypeComplex) return;
    qData* old = value;
    // Detached while the replacement is built, so the record never points at a destroyed value.
    value = nullptr;
    if (dimCount == 0) {
        auto* made = new qComplex(static_cast<double>(old->getReal()), static_cast<double>(old->getImag()));
        destroy(old, dims);
        value = qData::validOrNull(made, err);
    } else if (dimCount == 1) {
        auto* made = new qComplexArray();
        double* imag = made ? heap::allocArray<double>(dims[0]) : nullptr;
        if (made) {
            made->setRealBuffer(old->getRealBuffer());
            made->setImagBuffer(imag);
            // The buffer now belongs to the new value. Without this, destroying the old one would
            // take the buffer with it.
            old->setRealBuffer(nullptr);
        }
        destroy(old, dims);
        value = qData::validOrNull(made, err);
    } else {
        // With two or more dimensions the same object goes back into the record and its leaves are
        // converted in place. The tables over them are rebuilt only afterwards, and only if that
        // succeeded.
        value = old;
        value->leavesToComplex(dims, static_cast<std::uint32_t>(dimCount), err);
        if (value->isValid() && !isHardError(*err))
            value->rebuildLeafTables(dims, static_cast<std::uint32_t>(dimCount), kTypeComplexImagOnly, err);
    }
}

// A scalar 3+4i becomes 3. There is no shortcut for a value that is already real: a real vector
// just gets a new object around the same buffer.
void qVar::takeRealPart(int* err) {
    if (valueerror::stops(err)) return;
    type = kTypeReal;
    if (!value) return;
    qData* old = value;
    value = nullptr;
    if (dimCount == 0) {
        auto* made = new qReal();
        if (made) made->setReal(static_cast<double>(old->getReal()));
        destroy(old, dims);
        value = qData::validOrNull(made, err);
    } else if (dimCount == 1) {
        auto* made = new qRealArray();
        if (made) {
            made->setRealBuffer(old->getRealBuffer());
            old->setRealBuffer(nullptr);
        }
        destroy(old, dims);
        value = qData::validOrNull(made, err);
    } else {
        value = old;
        value->leavesToRealPart(dims, static_cast<std::uint32_t>(dimCount), err);
        // After a hard error the imaginary table is left in place.
        if (!isHardError(*err)) value->dropImagTable();
    }
    checkScalarClass();
}

// A scalar 3+4i becomes 4, and a real scalar takes whatever its getImag gives.
void qVar::takeImagPart(int* err) {
    if (valueerror::stops(err)) return;
    type = kTypeReal;
    if (!value) return;
    qData* old = value;
    value = nullptr;
    if (dimCount == 0) {
        auto* made = new qReal();
        if (made) made->setReal(static_cast<double>(old->getImag()));
        destroy(old, dims);
        value = qData::validOrNull(made, err);
    } else if (dimCount == 1) {
        qRealArray* made;
        if (double* imag = old->getImagBuffer()) {
            made = new qRealArray();
            if (made) {
                // The imaginary buffer becomes the real buffer of the result, while the old real
                // buffer stays with the old value and goes with it.
                made->setRealBuffer(imag);
                old->setImagBuffer(nullptr);
            }
        } else {
            // A real vector has no imaginary buffer to hand over: its
            // imaginary parts are all zero.
            made = new qRealArray(dims[0]);
        }
        destroy(old, dims);
        value = qData::validOrNull(made, err);
    } else {
        value = old;
        value->leavesToImagPart(dims, static_cast<std::uint32_t>(dimCount), err);
        // Here the imaginary table is the one to keep, so it takes the real role instead of being
        // dropped as in takeRealPart.
        if (!isHardError(*err)) value->imagTableToReal();
    }
    checkScalarClass();
}
