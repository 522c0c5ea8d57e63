// qDataArray: the value of arrays with two to eight dimensions. It is an
// array of element pointers: at depth 3 and more each element is a nested
// array one dimension smaller, at depth 2 each element is a flat leaf
// (qRealArray, qBoolArray, qComplexArray or qStrArray) holding one row of the
// innermost dimension. A matrix is an array of rows.
//
// The outermost array also keeps two leaf tables: pointers to every leaf's
// real (or boolean, or real-part, or character) buffer and to every complex
// leaf's imaginary-part buffer, in row-major leaf order. Fourier transforms
// and reductions along one dimension run over them without walking the
// nesting. The tables point into buffers the leaves own, so they go stale
// whenever leaves are replaced or reordered; the callers refresh them.
//
// Like every value the array does not know its shape: every operation gets
// dims and hands dims + 1 to its elements. It does remember how many element
// slots it allocated, so that a dimension list longer than the array never
// makes it read or free beyond them.
//
// Files: structure, building, tables, copies, resizing and conversions in
// dataarray_store.cpp; operations forwarded to the rows in
// dataarray_forward.cpp; the operations that do more per row (operands of
// different lengths, comparisons, logic, tests, searches, text and file
// forms) in dataarray_rows.cpp; matrix operations in dataarray_matrix.cpp;
// along-dimension operations, half swaps and transforms in
// dataarray_along.cpp; pictures and the diffraction integral in
// dataarray_picture.cpp.
#pragma once

#include <cstdint>

#include "values/value/qdata.h"

// The element-wise operations that only hand the call down to the rows, by
// shape of argument list. Each X-list is expanded once into declarations and
// once into the forwarding definitions.

// (dims)
#define QDATAARRAY_FORWARD_DIMS(X)                                                                         \
    X(negateInPlace) X(notInPlace) X(setAllTrue) X(absInPlace) X(absSquaredInPlace) X(argInPlace)           \
    X(conjugateInPlace) X(signInPlace) X(sqrtInPlace) X(lnInPlace) X(log10InPlace) X(sinInPlace)            \
    X(cosInPlace) X(tanInPlace) X(cotInPlace) X(secInPlace) X(cscInPlace) X(asinInPlace) X(acosInPlace)     \
    X(atanInPlace) X(acotInPlace) X(sinhInPlace) X(coshInPlace) X(tanhInPlace) X(cothInPlace)               \
    X(sechInPlace) X(cschInPlace) X(asinhInPlace) X(acoshInPlace) X(atanhInPlace) X(acothInPlace)           \
    X(expInPlace) X(randomInPlace) X(erfInPlace) X(gammaInPlace) X(lnGammaInPlace) X(syncLength) X(clear)

// (other, dims): the other operand row by row
#define QDATAARRAY_FORWARD_OTHER(X)                                                                        \
    X(addInPlace) X(subtractInPlace) X(multiplyInPlace) X(divideInPlace) X(modInPlace) X(powerInPlace)      \
    X(atan2InPlace) X(andInPlace) X(orInPlace) X(xorInPlace)

// (src, dims): the source row by row
#define QDATAARRAY_FORWARD_SOURCE(X)                                                                       \
    X(imagPartFrom) X(negateFrom) X(notFrom) X(absFrom) X(absSquaredFrom) X(argFrom) X(conjugateFrom)       \
    X(signFrom) X(sqrtFrom) X(lnFrom) X(log10From) X(sinFrom) X(cosFrom) X(tanFrom) X(cotFrom) X(secFrom)   \
    X(cscFrom) X(asinFrom) X(acosFrom) X(atanFrom) X(acotFrom) X(sinhFrom) X(coshFrom) X(tanhFrom)          \
    X(cothFrom) X(sechFrom) X(cschFrom) X(asinhFrom) X(acoshFrom) X(atanhFrom) X(acothFrom) X(expFrom)      \
    X(randomFrom) X(erfFrom) X(gammaFrom) X(lnGammaFrom) X(interleaveFrom) X(stringLengthsFrom)             \
    X(toUpperFrom) X(toLowerFrom) X(parseFrom) X(isOddFrom) X(isEvenFrom) X(positiveMaskFrom)               \
    X(nonNegativeMaskFrom) X(negativeMaskFrom) X(nonPositiveMaskFrom) X(zeroMaskFrom) X(nonZeroMaskFrom)    \
    X(divideByZeroFrom)

// (destination, dims) const: the destination row by row
#define QDATAARRAY_FORWARD_DESTINATION(X) X(deinterleaveInto) X(formatInto)

// (dims, step) and (src, dims, step)
#define QDATAARRAY_FORWARD_STEP(X) X(round) X(floor) X(ceil) X(trunc)

// (order, dims) and (order, src, dims)
#define QDATAARRAY_FORWARD_ORDER(X) X(besselJ) X(besselY) X(reservedOrderFnA) X(reservedOrderFnB)

// (dims, result) const: every row works on the same result holder
#define QDATAARRAY_FORWARD_HOLDER(X) X(maxInto) X(minInto) X(sumInto) X(productInto)

class qDataArray : public qData {
public:
    // An array object for a dimension list whose first entry is `count`:
    // count null elements, no tables. Invalid when the slots could not be had.
    explicit qDataArray(std::uint32_t count);
    // Frees the element slots and both tables, not the elements: the owner
    // calls release(dims) first.
    ~qDataArray() override;

    // --- leaf tables (only the outermost array keeps them) -----------------------
    double** leafRealTable() const { return leafRealTable_; }
    double** leafImagTable() const { return leafImagTable_; }
    std::uint32_t leafCount() const { return leafCount_; }
    std::uint32_t slotCount() const { return slotCount_; }

    // Stores and returns the leaf count of dims; 36 (and the partial product)
    // when the tables would pass the 32-bit size limit.
    std::uint32_t countLeaves(const std::uint32_t* dims, std::uint32_t depth, int typeCode, int* err);
    // Refills the existing tables in place, for the shape they were made for
    // (after the element pointers were exchanged).
    void recollectLeafBuffers(const std::uint32_t* dims);

    // --- access ------------------------------------------------------------------------
    int isValid() const override { return elements_ != nullptr; }
    qString& getString() const override;
    std::int8_t getBool() const override;
    long double getReal() const override;
    long double getImag() const override;
    qData* getElementAt(std::uint32_t i) const override;
    qData** getElementBuffer() const override { return elements_; }

    // --- whole-value tests ----------------------------------------------------------
    int isReal(const std::uint32_t* dims) const override;
    int isImaginary(const std::uint32_t* dims) const override;
    int anyNegative(const std::uint32_t* dims) const override;
    int anyNonPositive(const std::uint32_t* dims) const override;
    int anyAbsAboveOne(const std::uint32_t* dims) const override;
    int anyAbsAtLeastOne(const std::uint32_t* dims) const override;
    int anyAbsBelowOne(const std::uint32_t* dims) const override;
    int anyAbsAtMostOne(const std::uint32_t* dims) const override;

    // --- setters ----------------------------------------------------------------------
    void fillReal(const std::uint32_t* dims, const double* x) override;
    // Stores the pointer; the previous element is neither released nor destroyed.
    void setElementAt(std::uint32_t i, qData* element) override;

    // --- structure ----------------------------------------------------------------------
    void fillFrom(const std::uint32_t* dims, const qData* value) override;
    void leavesToComplex(const std::uint32_t* dims, std::uint32_t depth, int* err) override;
    void leavesToRealPart(const std::uint32_t* dims, std::uint32_t depth, int* err) override;
    void leavesToImagPart(const std::uint32_t* dims, std::uint32_t depth, int* err) override;
    void dropImagTable() override;
    void imagTableToReal() override;
    void buildLevel(const std::uint32_t* dims, std::uint32_t depth, int typeCode, double** realTable,
                    double** imagTable, std::uint32_t* index, int* err) override;
    void build(const std::uint32_t* dims, std::uint32_t depth, int typeCode, int* err) override;
    void collectLeafBuffers(const std::uint32_t* dims, double** realTable, double** imagTable,
                            std::uint32_t* index) const override;
    void rebuildLeafTables(const std::uint32_t* dims, std::uint32_t depth, int typeCode, int* err) override;

    // --- factories and storage -------------------------------------------------------------
    qData* newOfSameType(const std::uint32_t* dims, int* err) const override;
    qData* clone(const std::uint32_t* dims, int* err) const override;
    qData* cloneDeep(const std::uint32_t* dims, std::uint32_t depth, int typeCode, int* err) const override;
    void resize(const std::uint32_t* oldDims, const std::uint32_t* newDims, int* err) override;
    void resizeDeep(const std::uint32_t* oldDims, const std::uint32_t* newDims, std::uint32_t depth, int typeCode,
                    int* err) override;
    std::uint64_t byteSize(const std::uint32_t* dims) const override;

    // --- assignment and clearing ------------------------------------------------------------
    void assignFrom(const qData* src, const std::uint32_t* dims, const qData* mask, int sense) override;
    void release(const std::uint32_t* dims) override;
    void clearByMask(const std::uint32_t* dims, const qData* mask, int zeroWhereFalse) override;

    // --- operations handed down to the rows ------------------------------------------------
#define QDATAARRAY_DECLARE_DIMS(name) void name(const std::uint32_t* dims) override;
#define QDATAARRAY_DECLARE_OTHER(name) void name(const qData* other, const std::uint32_t* dims) override;
#define QDATAARRAY_DECLARE_SOURCE(name) void name(const qData* src, const std::uint32_t* dims) override;
#define QDATAARRAY_DECLARE_DESTINATION(name) void name(qData* dst, const std::uint32_t* dims) const override;
#define QDATAARRAY_DECLARE_STEP(name)                                     \
    void name##InPlace(const std::uint32_t* dims, double step) override; \
    void name##From(const qData* src, const std::uint32_t* dims, double step) override;
#define QDATAARRAY_DECLARE_ORDER(name)                                   \
    void name##InPlace(int order, const std::uint32_t* dims) override; \
    void name##From(int order, const qData* src, const std::uint32_t* dims) override;
#define QDATAARRAY_DECLARE_HOLDER(name) void name(const std::uint32_t* dims, qData* result) const override;
    QDATAARRAY_FORWARD_DIMS(QDATAARRAY_DECLARE_DIMS)
    QDATAARRAY_FORWARD_OTHER(QDATAARRAY_DECLARE_OTHER)
    QDATAARRAY_FORWARD_SOURCE(QDATAARRAY_DECLARE_SOURCE)
    QDATAARRAY_FORWARD_DESTINATION(QDATAARRAY_DECLARE_DESTINATION)
    QDATAARRAY_FORWARD_STEP(QDATAARRAY_DECLARE_STEP)
    QDATAARRAY_FORWARD_ORDER(QDATAARRAY_DECLARE_ORDER)
    QDATAARRAY_FORWARD_HOLDER(QDATAARRAY_DECLARE_HOLDER)
#undef QDATAARRAY_DECLARE_DIMS
#undef QDATAARRAY_DECLARE_OTHER
#undef QDATAARRAY_DECLARE_SOURCE
#undef QDATAARRAY_DECLARE_DESTINATION
#undef QDATAARRAY_DECLARE_STEP
#undef QDATAARRAY_DECLARE_ORDER
#undef QDATAARRAY_DECLARE_HOLDER

    void factorialInPlace(const std::uint32_t* dims, int* err) override;
    void factorialFrom(const qData* src, const std::uint32_t* dims, int* err) override;
    void polyvalInPlace(const qData* coeffs, const std::uint32_t* coeffDims, const std::uint32_t* dims) override;
    void polyvalFrom(const qData* coeffs, const std::uint32_t* coeffDims, const qData* src,
                     const std::uint32_t* dims) override;
    void interpolateLinearWithSlopesInPlace(const double* ys, const double* xs, std::uint32_t points,
                                            const double* slopes, const std::uint32_t* dims) override;
    void interpolateLinearWithSlopesFrom(const double* ys, const double* xs, std::uint32_t points,
                                         const double* slopes, const qData* src,
                                         const std::uint32_t* dims) override;
    void interpolateSplineWithTablesInPlace(const double* ys, const double* xs, std::uint32_t points,
                                            const double* b, const double* c, const double* d,
                                            const std::uint32_t* dims) override;
    void interpolateSplineWithTablesFrom(const double* ys, const double* xs, std::uint32_t points,
                                         const double* b, const double* c, const double* d, const qData* src,
                                         const std::uint32_t* dims) override;
    void integrateFunctionInPlace(qFunctionEvaluator* function, const qData* limit, const std::uint32_t* dims,
                                  double tolerance, int* err) override;
    void integrateFunctionFrom(qFunctionEvaluator* function, const qData* src, const qData* limit,
                               const std::uint32_t* dims, double tolerance, int* err) override;
    void differentiateFunctionInPlace(qFunctionEvaluator* function, const std::uint32_t* dims, int* err) override;
    void differentiateFunctionFrom(qFunctionEvaluator* function, const qData* src, const std::uint32_t* dims,
                                   int* err) override;
    void readFromInput(const std::uint32_t* dims, qInputReader* input) override;
    void readFromFile(const std::uint32_t* dims, qDataFile* file) override;
    void readStringFromInput(const std::uint32_t* dims, qInputReader* input) override;
    void readLineFromFile(const std::uint32_t* dims, qDataFile* file) override;
    void readFromTape(const std::uint32_t* dims, qTape& tape) override;
    void writeToTape(const std::uint32_t* dims, qTape& tape) const override;
    void parseTextAt(const std::uint32_t* dims, const qData* text, std::uint32_t* offset) override;

    // --- operations that do more than hand down -------------------------------------------
    void addFrom(const qData* a, const qData* b, const std::uint32_t* dimsA, const std::uint32_t* dimsB) override;
    void subtractFrom(const qData* a, const qData* b, const std::uint32_t* dimsA,
                      const std::uint32_t* dimsB) override;
    void multiplyFrom(const qData* a, const qData* b, const std::uint32_t* dimsA,
                      const std::uint32_t* dimsB) override;
    void divideFrom(const qData* a, const qData* b, const std::uint32_t* dimsA,
                    const std::uint32_t* dimsB) override;
    void modFrom(const qData* a, const qData* b, const std::uint32_t* dimsA, const std::uint32_t* dimsB) override;
    void powerFrom(const qData* a, const qData* b, const std::uint32_t* dimsA,
                   const std::uint32_t* dimsB) override;
    void atan2From(const qData* y, const qData* x, const std::uint32_t* dimsY, const std::uint32_t* dimsX) override;
    void greaterFrom(const qData* a, const qData* b, const std::uint32_t* dimsA,
                     const std::uint32_t* dimsB) override;
    void greaterOrEqualFrom(const qData* a, const qData* b, const std::uint32_t* dimsA,
                            const std::uint32_t* dimsB) override;
    void lessFrom(const qData* a, const qData* b, const std::uint32_t* dimsA, const std::uint32_t* dimsB) override;
    void lessOrEqualFrom(const qData* a, const qData* b, const std::uint32_t* dimsA,
                         const std::uint32_t* dimsB) override;
    void equalFrom(const qData* a, const qData* b, const std::uint32_t* dimsA, const std::uint32_t* dimsB) override;
    void notEqualFrom(const qData* a, const qData* b, const std::uint32_t* dimsA,
                      const std::uint32_t* dimsB) override;
    void andFrom(const qData* a, const qData* b, const std::uint32_t* dimsA, const std::uint32_t* dimsB) override;
    void orFrom(const qData* a, const qData* b, const std::uint32_t* dimsA, const std::uint32_t* dimsB) override;
    void xorFrom(const qData* a, const qData* b, const std::uint32_t* dimsA, const std::uint32_t* dimsB) override;
    int containsValue(const qData* value, const std::uint32_t* dims) const override;
    // out holds one index per dimension.
    void indexOfInto(const std::uint32_t* dims, const qData* value, std::uint32_t* out) const override;
    void minMax(const std::uint32_t* dims, double* min, double* max) const override;
    void minMaxWithErrors(const std::uint32_t* dims, const qData* errors, const std::uint32_t* errorsDims,
                          double* min, double* max) const override;
    // Outer operations, called on a matrix: `rows` rows, row i combining the
    // vector with element i of the scalar source.
    void scalarPlusArrayFrom(const qData* scalarSrc, std::uint32_t rows, const qData* arraySrc,
                             std::uint32_t length) override;
    void scalarMinusArrayFrom(const qData* scalarSrc, std::uint32_t rows, const qData* arraySrc,
                              std::uint32_t length) override;
    void scalarTimesArrayFrom(const qData* scalarSrc, std::uint32_t rows, const qData* arraySrc,
                              std::uint32_t length) override;
    void scalarOverArrayFrom(const qData* scalarSrc, std::uint32_t rows, const qData* arraySrc,
                             std::uint32_t length) override;
    void scalarPowArrayFrom(const qData* scalarSrc, std::uint32_t rows, const qData* arraySrc,
                            std::uint32_t length) override;
    void interpolateLinearInPlace(const double* ys, const double* xs, std::uint32_t points,
                                  const std::uint32_t* dims, int* err) override;
    void interpolateLinearFrom(const double* ys, const double* xs, std::uint32_t points, const qData* src,
                               const std::uint32_t* dims, int* err) override;
    void interpolateSplineInPlace(const double* ys, const double* xs, std::uint32_t points,
                                  const std::uint32_t* dims, int* err) override;
    void interpolateSplineFrom(const double* ys, const double* xs, std::uint32_t points, const qData* src,
                               const std::uint32_t* dims, int* err) override;
    void findRootInPlace(qFunctionEvaluator* function, const std::uint32_t* dims, double tolerance,
                         int* err) override;
    void findRootFrom(qFunctionEvaluator* function, const qData* src, const std::uint32_t* dims, double tolerance,
                      int* err) override;
    void setTextLength(const qData* length, const std::uint32_t* dims, const std::uint32_t* lengthDims) override;
    void findSubstringFrom(const qData* text, const qData* pattern, const std::uint32_t* dimsText,
                           const std::uint32_t* dimsPattern) override;
    void substringFrom(const qData* src, const qData* start, const qData* count, const std::uint32_t* dims,
                       const std::uint32_t* startDims, const std::uint32_t* countDims) override;
    void insertText(const qData* position, const qData* text, const std::uint32_t* dims,
                    const std::uint32_t* positionDims, const std::uint32_t* textDims) override;
    void deleteText(const qData* position, const qData* count, const std::uint32_t* dims,
                    const std::uint32_t* positionDims, const std::uint32_t* countDims) override;
    // One line per row: a carriage return after each element.
    void formatToStream(const std::uint32_t* dims, std::ostream& stream, const int* width,
                        const double* zeroThreshold) const override;
    void formatIntoText(const std::uint32_t* dims, qData* strDst, int precision, int width, int flags,
                        const double* zeroThreshold) const override;
    void writeToFile(const std::uint32_t* dims, qDataFile* file, int width,
                     const double* zeroThreshold) const override;
    int readFromFileStream(const std::uint32_t* dims, qFileStream& stream) override;
    int writeToFileStream(const std::uint32_t* dims, qFileStream& stream) const override;

    // --- matrices ---------------------------------------------------------------------------
    // Matrix times matrix, row by row; every plane of a deeper a times b.
    void matrixMultiplyFrom(const qData* a, const qData* b, const std::uint32_t* dimsA, const std::uint32_t* dimsB,
                            int dimCountA) override;
    // src to the power trunc(exponent): 0 the identity, negative the inverse
    // of the positive power. typeCode 5 (real) or 7 (complex).
    void matrixPowerFrom(const qData* src, const qData* exponent, const std::uint32_t* dims, int typeCode,
                         int* err) override;
    void invertInPlace(const std::uint32_t* dims, int* err) override;
    void invertFrom(const qData* src, const std::uint32_t* dims, int* err) override;
    // Sets entry (i, i) to 1 and touches nothing else.
    void setIdentity(const std::uint32_t* dims) override;
    // dims = [r + c + 1, c] for an r x c source: U, V and the singular values.
    void svdFrom(const qData* matrix, const std::uint32_t* dims, int* err) override;

    // --- along one dimension, half swaps, transforms -------------------------------------------
    // Called on the source (with its tables); dimIndex from 1 (outermost) to
    // depth, negative for complex data.
    void sumAlongFrom(std::uint32_t depth, const std::uint32_t* dims, qData* result,
                      const std::uint32_t* resultDims, int dimIndex, int* err) const override;
    void productAlongFrom(std::uint32_t depth, const std::uint32_t* dims, qData* result,
                          const std::uint32_t* resultDims, int dimIndex, int* err) const override;
    void swapHalvesInPlace(const std::uint32_t* dims) override;
    // dimIndex from 1 (the entries of the leaves) to depth (the outermost).
    void swapHalvesAlongInPlace(int dimIndex, std::uint32_t depth, const std::uint32_t* dims) override;
    void swapHalvesFrom(const qData* src, const std::uint32_t* dims) override;
    void swapHalvesAlongFrom(const qData* src, int dimIndex, std::uint32_t depth,
                             const std::uint32_t* dims) override;
    void fftInPlace(std::uint32_t depth, const std::uint32_t* dims, int direction, int* err) override;
    // dimIndex from 1, the outermost dimension.
    void fftAlongInPlace(int dimIndex, std::uint32_t depth, const std::uint32_t* dims, int direction,
                         int* err) override;

    // --- pictures and the diffraction integral ---------------------------------------------------
    // Called on a real matrix of the bitmap's height and width.
    void readImageFrom(const kit::Bitmap& bitmap, int* err) override;
    void diffractionIntegralFrom(const std::uint32_t* resultDims, const qData* field,
                                 const std::uint32_t* fieldDims, const qData* z, const qData* wavelength,
                                 const qData* xs, const qData* ys, const qData* xo, const qData* yo,
                                 int* err) override;

    // Element i, or null when i is not one of the slots.
    qData* rowAt(std::uint32_t i) const { return i < slotCount_ ? elements_[i] : nullptr; }
    // The number of rows an operation on dims visits: dims[0], but never
    // more than the slots this array has.
    std::uint32_t rowsOf(const std::uint32_t* dims) const;

private:
    void freeTables();
    void freeImagTable();
    // Replaces the slots by `count` slots, keeping the first ones; false on
    // failure (the array unchanged).
    bool reslot(std::uint32_t count);
    template <class MakeLeaf>
    void convertLeaves(const std::uint32_t* dims, std::uint32_t depth, int* err, MakeLeaf make);

    qData** elements_ = nullptr;
    double** leafRealTable_ = nullptr;
    double** leafImagTable_ = nullptr;
    std::uint32_t leafCount_ = 0;
    std::uint32_t slotCount_ = 0;
};

// Element i of an operand of a row-wise operation: a nested operand's row
// (null when it has none), any other value itself, so a scalar or a flat
// vector serves every row. A null operand stays null.
const qData* operandRow(const qData* operand, std::uint32_t i);
qData* operandRow(qData* operand, std::uint32_t i);
