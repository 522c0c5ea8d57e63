// The image's matrix test; see matrix.h.
#include "objects/image/matrix.h"

#include "objects/plot/data/boundvars.h"
#include "values/value/qdata.h"
#include "values/var/var.h"

// Tests whether a variable holds a drawable matrix by asking each row for its buffer, through the
// same row call that the drawing code uses later.
const double* qImageMatrix::row(std::uint32_t r) const {
    const qData* element = value->getElementAt(r);
    return element ? element->getRealBuffer() : nullptr;
}

bool readImageMatrix(const qVar* v, qImageMatrix* out) {
    if (!boundvars::usable(v) || v->dimCount != 2 || !v->dims) return false;
    qImageMatrix m;
    m.value = v->value;
    m.rows = v->dims[0];
    m.columns = v->dims[1];
    // A matrix without columns passes with its rows untested; qRasterWalk::setUp then finds no
    // cells and draws nothing.
    if (m.columns > 0)
        for (std::uint32_t r = 0; r < m.rows; ++r)
            if (!m.row(r)) return false;
    if (out) *out = m;
    return true;
}
