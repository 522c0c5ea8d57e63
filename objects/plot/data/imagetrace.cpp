/*
 * Handles the four references of an image's data, X, Y, matrix and colour map, and the ranges
 * taken from them. The axis ranges come from the X and Y vectors or, where one has no usable data,
 * from the matrix dimensions, with the orientation choosing which. Slots must be bound or read
 * before a range is asked for, since everything is measured on current.
 */
#include "objects/plot/data/imagetrace.h"

#include "core/runtime/saturate.h"
#include "core/streams/stream.h"
#include "objects/plot/data/datarange.h"
#include "values/var/var.h"

using boundvars::usable;

// Reads v without a null test: Slots::wants calls this only after usable has accepted the
// variable.
bool qImageTrace::wanted(int slot, const qVar* v) { return slot != Matrix || v->dimCount == 2; }

void qImageTrace::setReference(int k, const qString& text) {
    references[k] = text;
    // Images take no element index, but an index part in the text is still cut off the bare name.
    boundvars::splitReference(text, bareNames[k], nullptr);
}

template <class Stream>
Stream& qImageTrace::readRecord(Stream& s) {
    qString r[4];
    for (qString& t : r) s.readString(t);
    setXReference(r[0]);
    setYReference(r[1]);
    setMatrixReference(r[2]);
    setColorMapReference(r[3]);
    return s;
}

template <class Stream>
Stream& qImageTrace::writeRecord(Stream& s) const {
    // Writes in array order, so the slot numbers must follow the order readRecord expects: X, Y,
    // matrix, colour map.
    for (const qString& t : references) s.writeString(t);
    return s;
}

template qTape& qImageTrace::readRecord(qTape&);
template qTape& qImageTrace::writeRecord(qTape&) const;
template qFileStream& qImageTrace::readRecord(qFileStream&);
template qFileStream& qImageTrace::writeRecord(qFileStream&) const;

void qImageTrace::clearDataChanged() { slots().clearChangeMarks(); }
int qImageTrace::refersToVariable(const char* module, const char* name) const {
    return slots().refersTo(module, name);
}

void qImageTrace::reset() {
    slots().reset();
    for (int k = 0; k < 4; ++k) {
        references[k].clear();
        bareNames[k].clear();
    }
    xMinimum = xMaximum = yMinimum = yMaximum = valueMinimum = valueMaximum = 0;
}

void qImageTrace::getAxisRange(int slot, bool columns, long double* low, long double* high, double* min,
                               double* max) {
    const qVar* v = current[slot];
    if (usable(v)) {
        // A usable variable of two or more dimensions adds nothing, and the matrix size does not
        // replace it.
        if (v->dimCount > 1) return;
        const datarange::Range r = datarange::of(v->value, v->dims);
        if (!r.valid) return;
        *min = r.low;
        *max = r.high;
        datarange::merge(r, low, high);
        return;
    }
    const qVar* m = current[Matrix];
    if (!usable(m) || m->dimCount != 2) return;
    const long double count = m->dims[columns ? 1 : 0];
    // Four columns turn an empty (1, -1) into 0 to 4. The noted limits are then copied from the
    // widened accumulator, so one already at -2 to 3 gives -2 to 4, unlike the branch above, which
    // notes the variable's own range.
    if (*low > 0) *low = 0;
    if (*high < count) *high = count;
    *min = static_cast<double>(*low);
    *max = static_cast<double>(*high);
}

void qImageTrace::getXRange(long double* low, long double* high, int orientation) {
    // Orientations 0 and 2 lay the columns along x, 1 and 3 the rows.
    getAxisRange(X, orientation == 0 || orientation == 2, low, high, &xMinimum, &xMaximum);
}

void qImageTrace::getYRange(long double* low, long double* high, int orientation) {
    // The condition is the reverse of the one for X, so the axes take different dimensions: a
    // matrix of dims {3, 5} spans 5 along x and 3 along y in orientation 0, and the other way
    // round in orientation 1.
    getAxisRange(Y, !(orientation == 0 || orientation == 2), low, high, &yMinimum, &yMaximum);
}

void qImageTrace::getValueRange(long double* low, long double* high) {
    const qVar* m = current[Matrix];
    if (!usable(m) || m->dimCount != 2) return;
    const datarange::Range r = datarange::of(m->value, m->dims);
    // A matrix without a finite value leaves both the noted limits and the accumulator as they
    // were.
    if (!r.valid) return;
    valueMinimum = r.low;
    valueMaximum = r.high;
    datarange::merge(r, low, high);
}

std::uint32_t qImageTrace::getSavedSize() const {
    // Added up in 64 bits, so that large snapshots cannot wrap before the result is held at the
    // 32-bit end.
    std::uint64_t size = 20;
    for (const qString& t : references) size += t.size();
    if (frozen()) size += slots().dataSize();
    return truncateSaturated<std::uint32_t>(static_cast<long double>(size));
}
