// The element-wise operations of nested arrays that only hand the call down:
// row i gets the same operation with dims + 1, every source operand replaced
// by its row i (a scalar or flat operand serves every row), every other
// argument unchanged.
#include "dataarray.h"
#include "dataarray_loop.h"

// Works by descent: a row that is itself nested runs this same definition again, and a leaf runs
// the version of its own class. With dims {2, 3, 4} the outer call visits 2 rows with {3, 4}, and
// each of them visits 3 leaves with {4}.
#define QDATAARRAY_DEFINE_DIMS(name) \
    void qDataArray::name(const std::uint32_t* dims) { \
        forEachRow(*this, dims, [&](qData* row, std::uint32_t) { row->name(dims + 1); }); \
    }

// The array itself is changed and other is only read. A row for which operandRow finds no partner
// keeps its values, and no error is stored for it.
#define QDATAARRAY_DEFINE_OTHER(name)                                                   \
    void qDataArray::name(const qData* other, const std::uint32_t* dims) {              \
        forEachRow(*this, dims, [&](qData* row, std::uint32_t i) {                      \
            if (const qData* o = operandRow(other, i)) row->name(o, dims + 1);          \
        });                                                                              \
    }

// The same loop, with the operand now supplying the row's input. A row without a source row is
// passed over, not cleared, so a reused result keeps its former values there.
#define QDATAARRAY_DEFINE_SOURCE(name)                                                  \
    void qDataArray::name(const qData* src, const std::uint32_t* dims) {                \
        forEachRow(*this, dims, [&](qData* row, std::uint32_t i) {                      \
            if (const qData* s = operandRow(src, i)) row->name(s, dims + 1);            \
        });                                                                              \
    }

// The roles are reversed: this array is const and dst is written. The loop still counts the rows
// of this array, not those of dst.
#define QDATAARRAY_DEFINE_DESTINATION(name)                                             \
    void qDataArray::name(qData* dst, const std::uint32_t* dims) const {                \
        forEachRow(*this, dims, [&](qData* row, std::uint32_t i) {                      \
            if (qData* d = operandRow(dst, i)) row->name(d, dims + 1);                  \
        });                                                                              \
    }

// Pastes InPlace and From onto the stem, so one list entry yields two methods, and a search for
// the full method name does not lead here.
#define QDATAARRAY_DEFINE_STEP(name)                                                    \
    void qDataArray::name##InPlace(const std::uint32_t* dims, double step) {            \
        forEachRow(*this, dims, [&](qData* row, std::uint32_t) { row->name##InPlace(dims + 1, step); }); \
    }                                                                                    \
    void qDataArray::name##From(const qData* src, const std::uint32_t* dims, double step) { \
        forEachRow(*this, dims, [&](qData* row, std::uint32_t i) {                      \
            if (const qData* s = operandRow(src, i)) row->name##From(s, dims + 1, step); \
        });                                                                              \
    }

#define QDATAARRAY_DEFINE_ORDER(name)                                                   \
    void qDataArray::name##InPlace(int order, const std::uint32_t* dims) {              \
        forEachRow(*this, dims, [&](qData* row, std::uint32_t) { row->name##InPlace(order, dims + 1); }); \
    }                                                                                    \
    void qDataArray::name##From(int order, const qData* src, const std::uint32_t* dims) { \
        forEachRow(*this, dims, [&](qData* row, std::uint32_t i) {                      \
            if (const qData* s = operandRow(src, i)) row->name##From(order, s, dims + 1); \
        });                                                                              \
    }

// Only dims advances: result is one object shared by the rows, and nothing here resets it between
// them. A leaf version that overwrote it would leave just the last row's outcome.
#define QDATAARRAY_DEFINE_HOLDER(name)                                                  \
    void qDataArray::name(const std::uint32_t* dims, qData* result) const {             \
        forEachRow(*this, dims, [&](qData* row, std::uint32_t) { row->name(dims + 1, result); }); \
    }

// The lists come from the headers, and each expands its definition once per name. A name has to
// stand in the list whose signature matches its declaration in the class, or the definition does
// not compile.
QDATAARRAY_FORWARD_DIMS(QDATAARRAY_DEFINE_DIMS)
QDATAARRAY_FORWARD_OTHER(QDATAARRAY_DEFINE_OTHER)
QDATAARRAY_FORWARD_SOURCE(QDATAARRAY_DEFINE_SOURCE)
QDATAARRAY_FORWARD_DESTINATION(QDATAARRAY_DEFINE_DESTINATION)
QDATAARRAY_FORWARD_STEP(QDATAARRAY_DEFINE_STEP)
QDATAARRAY_FORWARD_ORDER(QDATAARRAY_DEFINE_ORDER)
QDATAARRAY_FORWARD_HOLDER(QDATAARRAY_DEFINE_HOLDER)

// --- the same rule with argument lists of their own ------------------------------------

void qDataArray::fillReal(const std::uint32_t* dims, const double* x) {
    forEachRow(*this, dims, [&](qData* row, std::uint32_t) { row->fillReal(dims + 1, x); });
}

void qDataArray::fillFrom(const std::uint32_t* dims, const qData* value) {
    // value goes down whole, without operandRow: a nested value is not split over the rows here,
    // unlike src in the generated methods.
    forEachRow(*this, dims, [&](qData* row, std::uint32_t) { row->fillFrom(dims + 1, value); });
}

// Rows are overwritten one after another and not restored when a later one stores an error, so
// after a failure the array can be partly changed.
void qDataArray::factorialInPlace(const std::uint32_t* dims, int* err) {
    forEachRow(*this, dims, [&](qData* row, std::uint32_t) { row->factorialInPlace(dims + 1, err); });
}

void qDataArray::factorialFrom(const qData* src, const std::uint32_t* dims, int* err) {
    forEachRow(*this, dims, [&](qData* row, std::uint32_t i) {
        if (const qData* s = operandRow(src, i)) row->factorialFrom(s, dims + 1, err);
    });
}

// coeffs travels with its own coeffDims and neither is advanced, since the same polynomial serves
// each row. With dims {2, 3} and coeffDims {4}, both rows get {3} and {4}.
void qDataArray::polyvalInPlace(const qData* coeffs, const std::uint32_t* coeffDims, const std::uint32_t* dims) {
    forEachRow(*this, dims, [&](qData* row, std::uint32_t) { row->polyvalInPlace(coeffs, coeffDims, dims + 1); });
}

void qDataArray::polyvalFrom(const qData* coeffs, const std::uint32_t* coeffDims, const qData* src,
                             const std::uint32_t* dims) {
    forEachRow(*this, dims, [&](qData* row, std::uint32_t i) {
        if (const qData* s = operandRow(src, i)) row->polyvalFrom(coeffs, coeffDims, s, dims + 1);
    });
}

void qDataArray::interpolateLinearWithSlopesInPlace(const double* ys, const double* xs, std::uint32_t points,
                                                    const double* slopes, const std::uint32_t* dims) {
    forEachRow(*this, dims, [&](qData* row, std::uint32_t) {
        row->interpolateLinearWithSlopesInPlace(ys, xs, points, slopes, dims + 1);
    });
}

void qDataArray::interpolateLinearWithSlopesFrom(const double* ys, const double* xs, std::uint32_t points,
                                                 const double* slopes, const qData* src,
                                                 const std::uint32_t* dims) {
    forEachRow(*this, dims, [&](qData* row, std::uint32_t i) {
        if (const qData* s = operandRow(src, i))
            row->interpolateLinearWithSlopesFrom(ys, xs, points, slopes, s, dims + 1);
    });
}

void qDataArray::interpolateSplineWithTablesInPlace(const double* ys, const double* xs, std::uint32_t points,
                                                    const double* b, const double* c, const double* d,
                                                    const std::uint32_t* dims) {
    forEachRow(*this, dims, [&](qData* row, std::uint32_t) {
        // The table pointers are const and, like points, not advanced with the rows, so one set of
        // tables prepared before the call serves the entire array.
        row->interpolateSplineWithTablesInPlace(ys, xs, points, b, c, d, dims + 1);
    });
}

void qDataArray::interpolateSplineWithTablesFrom(const double* ys, const double* xs, std::uint32_t points,
                                                 const double* b, const double* c, const double* d,
                                                 const qData* src, const std::uint32_t* dims) {
    forEachRow(*this, dims, [&](qData* row, std::uint32_t i) {
        if (const qData* s = operandRow(src, i))
            row->interpolateSplineWithTablesFrom(ys, xs, points, b, c, d, s, dims + 1);
    });
}

void qDataArray::integrateFunctionInPlace(qFunctionEvaluator* function, const qData* limit,
                                          const std::uint32_t* dims, double tolerance, int* err) {
    forEachRow(*this, dims, [&](qData* row, std::uint32_t i) {
        // A scalar limit is shared by the rows, a nested one is taken row by row. Where its row is
        // missing, the row keeps its input values instead of an integral.
        if (const qData* l = operandRow(limit, i)) row->integrateFunctionInPlace(function, l, dims + 1, tolerance, err);
    });
}

void qDataArray::integrateFunctionFrom(qFunctionEvaluator* function, const qData* src, const qData* limit,
                                       const std::uint32_t* dims, double tolerance, int* err) {
    forEachRow(*this, dims, [&](qData* row, std::uint32_t i) {
        const qData* s = operandRow(src, i);
        const qData* l = operandRow(limit, i);
        // Both operands are needed, and each is split on its own: a nested src with a scalar limit
        // gives row i its own src row and the same limit.
        if (s && l) row->integrateFunctionFrom(function, s, l, dims + 1, tolerance, err);
    });
}

void qDataArray::differentiateFunctionInPlace(qFunctionEvaluator* function, const std::uint32_t* dims, int* err) {
    // The rows share one evaluator and take their turns in order; an error from row 0 does not
    // keep this loop from calling row 1.
    forEachRow(*this, dims, [&](qData* row, std::uint32_t) { row->differentiateFunctionInPlace(function, dims + 1, err); });
}

void qDataArray::differentiateFunctionFrom(qFunctionEvaluator* function, const qData* src,
                                           const std::uint32_t* dims, int* err) {
    forEachRow(*this, dims, [&](qData* row, std::uint32_t i) {
        if (const qData* s = operandRow(src, i)) row->differentiateFunctionFrom(function, s, dims + 1, err);
    });
}

// Readers and writers share their input, file or tape, so a nested value
// travels row after row in leaf order.

void qDataArray::readFromInput(const std::uint32_t* dims, qInputReader* input) {
    // The reader's position carries over between rows. A missing row consumes no input, so the
    // next existing row reads the entries meant for the missing one.
    forEachRow(*this, dims, [&](qData* row, std::uint32_t) { row->readFromInput(dims + 1, input); });
}

void qDataArray::readFromFile(const std::uint32_t* dims, qDataFile* file) {
    forEachRow(*this, dims, [&](qData* row, std::uint32_t) { row->readFromFile(dims + 1, file); });
}

void qDataArray::readStringFromInput(const std::uint32_t* dims, qInputReader* input) {
    forEachRow(*this, dims, [&](qData* row, std::uint32_t) { row->readStringFromInput(dims + 1, input); });
}

void qDataArray::readLineFromFile(const std::uint32_t* dims, qDataFile* file) {
    forEachRow(*this, dims, [&](qData* row, std::uint32_t) { row->readLineFromFile(dims + 1, file); });
}

void qDataArray::readFromTape(const std::uint32_t* dims, qTape& tape) {
    forEachRow(*this, dims, [&](qData* row, std::uint32_t) { row->readFromTape(dims + 1, tape); });
}

void qDataArray::writeToTape(const std::uint32_t* dims, qTape& tape) const {
    // No row count or extent is written at this level, so reading back needs the same dims. With
    // {2, 3}, row 0 is written in full before row 1.
    forEachRow(*this, dims, [&](qData* row, std::uint32_t) { row->writeToTape(dims + 1, tape); });
}

void qDataArray::parseTextAt(const std::uint32_t* dims, const qData* text, std::uint32_t* offset) {
    // offset points to one counter for the whole array: each row goes on in text where the row
    // before stopped. The caller sets the start, as nothing here resets it.
    forEachRow(*this, dims, [&](qData* row, std::uint32_t) { row->parseTextAt(dims + 1, text, offset); });
}
