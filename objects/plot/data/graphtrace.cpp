/*
 * Handles one graph trace: its references, its saved form and its share of the axis ranges.
 * Setting a reference derives the bare name that binding uses and the index that picks a matrix
 * row; bindVariables must then run before the slots point to data. The merge functions read
 * current, so they measure the copies while frozen and the program's variables otherwise. They
 * note the trace's own limits and widen the accumulator shared by the axis.
 */
#include "objects/plot/data/graphtrace.h"

#include "core/runtime/saturate.h"
#include "core/streams/stream.h"
#include "objects/plot/data/datarange.h"
#include "values/value/qdata.h"
#include "values/var/var.h"

using boundvars::usable;
using datarange::Range;

// Only the text side changes here: current and saved keep their old pointers until the next
// binding.
void qGraphTrace::setReference(int k, const qString& text) {
    references[k] = text;
    boundvars::splitReference(text, bareNames[k], &indexes[k]);
}

template <class Stream>
Stream& qGraphTrace::readRecord(Stream& s) {
    qString y, x, e;
    s.readString(y).readString(x).readString(e).readString(nameText);
    // The setters rebuild the bare names and indexes, which are not stored. The string order must
    // match writeRecord.
    setYReference(y);
    setXReference(x);
    setErrorReference(e);
    return s;
}

template <class Stream>
Stream& qGraphTrace::writeRecord(Stream& s) const {
    return s.writeString(references[Y]).writeString(references[X]).writeString(references[E]).writeString(nameText);
}

template qTape& qGraphTrace::readRecord(qTape&);
template qTape& qGraphTrace::writeRecord(qTape&) const;
template qFileStream& qGraphTrace::readRecord(qFileStream&);
template qFileStream& qGraphTrace::writeRecord(qFileStream&) const;

void qGraphTrace::clearChangedMarks() { slots().clearChangeMarks(); }
int qGraphTrace::refersTo(const char* module, const char* name) const { return slots().refersTo(module, name); }

void qGraphTrace::reset() {
    slots().reset();
    for (int k = 0; k < 3; ++k) {
        references[k].clear();
        bareNames[k].clear();
        indexes[k] = 0;
    }
    nameText.clear();
    yMinimum = yMaximum = xMinimum = xMaximum = 0;
}

namespace {

// The data of a variable that a range is taken over: the whole value, or
// with two dimensions the row an index from 1 names. Variables of more
// dimensions take part in no range.
struct Selection {
    const qData* value = nullptr;
    const std::uint32_t* dims = nullptr;
    int dimCount = 0;  // of the selection: 0 scalar, 1 vector, 2 matrix
    bool some() const { return value != nullptr; }
};

Selection select(const qVar* v, std::uint32_t index) {
    if (!usable(v) || v->dimCount > 2) return {};
    if (v->dimCount < 2) return {v->value, v->dims, v->dimCount};
    // With dims {3, 5}, index 2 selects element 1, a vector of 5 values. Index 0, 4 or a negative
    // one taken as unsigned falls through to the whole matrix.
    if (index >= 1 && index <= v->dims[0]) {
        const qData* row = v->value->getElementAt(index - 1);
        return row ? Selection{row, v->dims + 1, 1} : Selection{};
    }
    return {v->value, v->dims, 2};
}

// The caller must pass a usable variable of two dimensions; nothing is checked here.
Selection firstRow(const qVar* v) {
    const qData* row = v->value->getElementAt(0);
    return row ? Selection{row, v->dims + 1, 1} : Selection{};
}

// Each row of a matrix with the same error vector.
Range rowsWithErrors(const Selection& y, const qVar* e) {
    // Starts invalid, so the first row with a valid range sets it and rows without one change
    // nothing.
    Range r;
    for (std::uint32_t i = 0; i < y.dims[0]; ++i)
        if (const qData* row = y.value->getElementAt(i))
            r = datarange::join(r, datarange::withErrors(row, y.dims + 1, e->value, e->dims));
    return r;
}

}  // namespace

void qGraphTrace::mergeYRange(long double* low, long double* high) {
    const Selection y = select(current[Y], indexes[Y]);
    if (!y.some()) return;
    const qVar* e = current[E];
    const bool withErrors = usable(e) && e->dimCount <= 2;
    Range r;
    // Errors that are unusable or have too many dimensions are ignored, and the plain values still
    // count.
    if (!withErrors || y.dimCount == 0) {
        r = datarange::of(y.value, y.dims);
    } else if (e->dimCount == 0) {
        r = datarange::withErrors(y.value, y.dims, e->value, nullptr);
    } else if (e->dimCount == 1) {
        r = y.dimCount == 1 ? datarange::withErrors(y.value, y.dims, e->value, e->dims) : rowsWithErrors(y, e);
    } else if (y.dimCount == 1) {
        // A single row of Y takes its bars from the first row of an error matrix. Without that row
        // the range stays invalid and nothing is merged.
        const Selection bars = firstRow(e);
        if (bars.some()) r = datarange::withErrors(y.value, y.dims, bars.value, bars.dims);
    } else {
        r = datarange::withErrors(y.value, y.dims, e->value, e->dims);
    }
    // The limits noted earlier are kept when nothing valid was found.
    if (!r.valid) return;
    yMinimum = r.low;
    yMaximum = r.high;
    datarange::merge(r, low, high);
}

void qGraphTrace::mergeXRange(long double* low, long double* high) {
    const qVar* x = current[X];
    const qVar* y = current[Y];
    if (usable(x)) {
        Selection s = select(x, indexes[X]);
        // A whole X matrix against a Y of fewer than two dimensions counts only by its first row.
        if (s.some() && x->dimCount == 2 && s.dimCount == 2 && usable(y) && y->dimCount < 2) s = firstRow(x);
        // X has data but no selection, for instance with three dimensions: the point numbers below
        // do not step in.
        if (!s.some()) return;
        const Range r = datarange::of(s.value, s.dims);
        if (!r.valid) return;
        xMinimum = r.low;
        xMaximum = r.high;
        datarange::merge(r, low, high);
        return;
    }
    if (!usable(y) || y->dimCount > 2) return;
    // From an empty (1, -1), a Y vector of 10 gives 1 to 10 and a 3 by 8 matrix 1 to 8, the last
    // dimension being the points. A scalar only lowers the low end. The trace's own X limits are
    // not set on this path.
    if (*low > 1) *low = 1;
    if (y->dimCount == 0) return;
    const long double count = y->dims[y->dimCount - 1];
    if (*high < count) *high = count;
}

std::uint32_t qGraphTrace::getSavedSize() const {
    std::uint64_t size = references[Y].size() + references[X].size() + references[E].size() + nameText.size() + 20;
    // The 1 is the mask byte, which dataSize leaves out.
    if (frozen()) size += 1 + slots().dataSize();
    return truncateSaturated<std::uint32_t>(static_cast<long double>(size));
}
