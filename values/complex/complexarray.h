// qComplexArray: a vector of complex numbers, kept as two parallel f64
// buffers, the real parts and the imaginary parts. It is the value of a
// one-dimensional complex variable, the leaf row of a nested complex array
// and the result of element-wise operations with a complex vector result.
// Keeping the parts apart lets other code take either one over as a plain
// real vector (the variable record, the nested arrays' leaf tables, the real
// array's modulus and phase).
//
// As every array, it does not know its length: dims[0] is the element count
// of both buffers.
//
// Zero and sign tests of a part read the high word (values/signword.h, the
// complex family): -0.0 counts as zero and as non-negative. Some rules
// compare a part with 0.0 instead; each operation says which it uses.
//
// Operands of other classes are classed by their buffers: a complex array
// has both, a real array only the real one (its imaginary parts are 0), a
// scalar neither (its value is read once through getReal and getImag).
//
// From forms write every element of their result; where a rule leaves an
// element "not written" it gets 0, which a fresh result holds anyway, so a
// recycled temporary never shows an earlier value.
//
// Files: storage, access, assignment, tests and searches in
// complexarray_store.cpp; text and data-file forms in complexarray_text.cpp;
// arithmetic in complexarray_arith.cpp; the element functions in
// complexarray_func.cpp; interpolation, calculus, linear solving, the half
// swap and the Fourier transform in complexarray_numeric.cpp.
#pragma once

#include <cstdint>

#include "complexkernels.h"
#include "values/value/qdata.h"

class qComplexArray : public qData {
public:
    // No buffers: not valid until both are handed in.
    qComplexArray() = default;
    // n zeros in each buffer; isValid answers 0 when either could not be made.
    explicit qComplexArray(std::uint32_t n);
    ~qComplexArray() override;

    double* realData() const { return realBuffer_; }
    double* imagData() const { return imagBuffer_; }
    // The elements both buffers have room for; 0: just their count.
    std::uint32_t room() const { return room_; }

    // --- access -------------------------------------------------------------------
    int isValid() const override { return realBuffer_ != nullptr && imagBuffer_ != nullptr; }
    long double getReal() const override { return realBuffer_[0]; }
    long double getImag() const override { return imagBuffer_[0]; }
    long double getRealAt(std::uint32_t i) const override { return realBuffer_[i]; }
    long double getImagAt(std::uint32_t i) const override { return imagBuffer_[i]; }
    qData* getElementAt(std::uint32_t) const override { return const_cast<qComplexArray*>(this); }
    double* getRealBuffer() const override { return realBuffer_; }
    double* getImagBuffer() const override { return imagBuffer_; }
    double** getRealBufferRef() override { return &realBuffer_; }
    double** getImagBufferRef() override { return &imagBuffer_; }

    // --- whole-value tests ---------------------------------------------------------
    int isReal(const std::uint32_t* dims) const override;
    int isImaginary(const std::uint32_t* dims) const override;
    // The domain tests look at the real parts only; a NaN counts as outside
    // [-1, 1].
    int anyNegative(const std::uint32_t* dims) const override;
    int anyNonPositive(const std::uint32_t* dims) const override;
    int anyAbsAboveOne(const std::uint32_t* dims) const override;
    int anyAbsAtLeastOne(const std::uint32_t* dims) const override;
    int anyAbsBelowOne(const std::uint32_t* dims) const override;
    int anyAbsAtMostOne(const std::uint32_t* dims) const override;

    // --- setters -------------------------------------------------------------------
    void setReal(double x) override { realBuffer_[0] = x; }
    void setImag(double x) override { imagBuffer_[0] = x; }
    void fillReal(const std::uint32_t* dims, const double* x) override;
    void setRealAt(std::uint32_t i, const double* x) override { realBuffer_[i] = *x; }
    void setImagAt(std::uint32_t i, const double* x) override { imagBuffer_[i] = *x; }
    // Adopts p without copying and without freeing the buffer it replaces:
    // whoever took that one out owns it. The new buffer is taken to hold
    // just the elements the dims give.
    void setRealBuffer(double* p) override {
        realBuffer_ = p;
        room_ = 0;
    }
    void setImagBuffer(double* p) override {
        imagBuffer_ = p;
        room_ = 0;
    }
    void fillFrom(const std::uint32_t* dims, const qData* value) override;
    void collectLeafBuffers(const std::uint32_t* dims, double** realTable, double** imagTable,
                            std::uint32_t* index) const override;

    // --- factories and storage -------------------------------------------------------
    qData* newOfSameType(const std::uint32_t* dims, int* err) const override;
    qData* clone(const std::uint32_t* dims, int* err) const override;
    // Both buffers change length or neither does: on 36 the value is whole at
    // its old length.
    void resize(const std::uint32_t* oldDims, const std::uint32_t* newDims, int* err) override;
    std::uint64_t byteSize(const std::uint32_t* dims) const override;

    // --- assignment and clearing -----------------------------------------------------
    // Without a mask the source's buffers are copied as blocks (a scalar
    // source changes nothing: scalars are spread by fillFrom).
    void assignFrom(const qData* src, const std::uint32_t* dims, const qData* mask, int sense) override;
    void assignRangeFrom(std::uint32_t start, const qData* src, std::uint32_t count, const qData* mask,
                         int sense) override;
    void assignElementFrom(std::uint32_t i, const qData* src, std::uint32_t j) override;
    void release(const std::uint32_t* dims) override;
    void clear(const std::uint32_t* dims) override;
    void clearByMask(const std::uint32_t* dims, const qData* mask, int zeroWhereFalse) override;
    void divideByZeroFrom(const qData* src, const std::uint32_t* dims) override;

    // --- arithmetic (complexarray_arith.cpp) -------------------------------------------
    void addInPlace(const qData* other, const std::uint32_t* dims) override;
    void addFrom(const qData* a, const qData* b, const std::uint32_t* dimsA, const std::uint32_t* dimsB) override;
    void subtractInPlace(const qData* other, const std::uint32_t* dims) override;
    void subtractFrom(const qData* a, const qData* b, const std::uint32_t* dimsA,
                      const std::uint32_t* dimsB) override;
    void multiplyInPlace(const qData* other, const std::uint32_t* dims) override;
    void multiplyFrom(const qData* a, const qData* b, const std::uint32_t* dimsA,
                      const std::uint32_t* dimsB) override;
    void divideInPlace(const qData* other, const std::uint32_t* dims) override;
    void divideFrom(const qData* a, const qData* b, const std::uint32_t* dimsA,
                    const std::uint32_t* dimsB) override;
    void modInPlace(const qData* other, const std::uint32_t* dims) override;
    void modFrom(const qData* a, const qData* b, const std::uint32_t* dimsA, const std::uint32_t* dimsB) override;
    void powerInPlace(const qData* other, const std::uint32_t* dims) override;
    void powerFrom(const qData* a, const qData* b, const std::uint32_t* dimsA,
                   const std::uint32_t* dimsB) override;
    void scalarPlusArrayFrom(const qData* scalarSrc, std::uint32_t k, const qData* arraySrc,
                             std::uint32_t length) override;
    void scalarMinusArrayFrom(const qData* scalarSrc, std::uint32_t k, const qData* arraySrc,
                              std::uint32_t length) override;
    void scalarTimesArrayFrom(const qData* scalarSrc, std::uint32_t k, const qData* arraySrc,
                              std::uint32_t length) override;
    void scalarOverArrayFrom(const qData* scalarSrc, std::uint32_t k, const qData* arraySrc,
                             std::uint32_t length) override;
    void scalarPowArrayFrom(const qData* scalarSrc, std::uint32_t k, const qData* arraySrc,
                            std::uint32_t length) override;
    // dimCountA 1: row vector a times the matrix b (rows b.getElementAt(j));
    // otherwise the matrix a times the column vector b.
    void matrixMultiplyFrom(const qData* a, const qData* b, const std::uint32_t* dimsA, const std::uint32_t* dimsB,
                            int dimCountA) override;
    void factorialInPlace(const std::uint32_t* dims, int* err) override;
    void factorialFrom(const qData* src, const std::uint32_t* dims, int* err) override;
    void negateInPlace(const std::uint32_t* dims) override;
    void negateFrom(const qData* src, const std::uint32_t* dims) override;

    // --- sign predicates (both parts, the complex family's tests) -------------------------
    int isPositiveAt(std::uint32_t i) const override;
    int isNonNegativeAt(std::uint32_t i) const override;
    int isNegativeAt(std::uint32_t i) const override;
    int isNonPositiveAt(std::uint32_t i) const override;
    int isZeroAt(std::uint32_t i) const override;
    int isNonZeroAt(std::uint32_t i) const override;

    // --- comparisons: both parts take part --------------------------------------------------
    int isGreater(const qData* other) const override;
    int isGreaterAt(const qData* other, std::uint32_t i) const override;
    int isGreaterOrEqual(const qData* other) const override;
    int isGreaterOrEqualAt(const qData* other, std::uint32_t i) const override;
    int isLess(const qData* other) const override;
    int isLessAt(const qData* other, std::uint32_t i) const override;
    int isLessOrEqual(const qData* other) const override;
    int isLessOrEqualAt(const qData* other, std::uint32_t i) const override;
    int isEqual(const qData* other) const override;
    int isEqualAt(const qData* other, std::uint32_t i) const override;
    int isNotEqual(const qData* other) const override;
    int isNotEqualAt(const qData* other, std::uint32_t i) const override;
    int containsValue(const qData* value, const std::uint32_t* dims) const override;

    // --- reductions and search --------------------------------------------------------------
    // Each part matches the target's part: a target 0.0 only a part whose
    // high word is 0 (+0.0, not -0.0), any other within a relative 2^-52.
    std::uint32_t indexOf(const std::uint32_t* dims, const qData* value) const override;
    void indexOfInto(const std::uint32_t* dims, const qData* value, std::uint32_t* out) const override;
    void sumInto(const std::uint32_t* dims, qData* result) const override;
    void productInto(const std::uint32_t* dims, qData* result) const override;

    // --- unary numeric operations --------------------------------------------------------------
    void conjugateInPlace(const std::uint32_t* dims) override;
    void conjugateFrom(const qData* src, const std::uint32_t* dims) override;
    void signInPlace(const std::uint32_t* dims) override;
    void signFrom(const qData* src, const std::uint32_t* dims) override;
    // Each part on its own.
    void roundInPlace(const std::uint32_t* dims, double step) override;
    void roundFrom(const qData* src, const std::uint32_t* dims, double step) override;
    void floorInPlace(const std::uint32_t* dims, double step) override;
    void floorFrom(const qData* src, const std::uint32_t* dims, double step) override;
    void ceilInPlace(const std::uint32_t* dims, double step) override;
    void ceilFrom(const qData* src, const std::uint32_t* dims, double step) override;
    void truncInPlace(const std::uint32_t* dims, double step) override;
    void truncFrom(const qData* src, const std::uint32_t* dims, double step) override;

    // --- elementary functions (complexarray_func.cpp) -------------------------------------------
    // An element with a zero imaginary part whose real part lies in the real
    // function's domain takes the real function; every other element the
    // complex kernel.
#define QCOMPLEXARRAY_FUNCTIONS(X) \
    X(sqrt) X(ln) X(log10) X(sin) X(cos) X(tan) X(cot) X(sec) X(csc) X(asin) X(acos) X(atan) X(acot) \
    X(sinh) X(cosh) X(tanh) X(coth) X(sech) X(csch) X(asinh) X(acosh) X(atanh) X(acoth) X(exp)
#define QCOMPLEXARRAY_DECLARE_PAIR(name)                    \
    void name##InPlace(const std::uint32_t* dims) override; \
    void name##From(const qData* src, const std::uint32_t* dims) override;
    QCOMPLEXARRAY_FUNCTIONS(QCOMPLEXARRAY_DECLARE_PAIR)
#undef QCOMPLEXARRAY_DECLARE_PAIR
    // The real parts only.
    void atan2InPlace(const qData* other, const std::uint32_t* dims) override;
    void atan2From(const qData* y, const qData* x, const std::uint32_t* dimsY, const std::uint32_t* dimsX) override;
    // Each part times its own draw of the runtime generator over 32767.
    void randomInPlace(const std::uint32_t* dims) override;
    void randomFrom(const qData* src, const std::uint32_t* dims) override;
    void gammaInPlace(const std::uint32_t* dims) override;
    void gammaFrom(const qData* src, const std::uint32_t* dims) override;
    void lnGammaInPlace(const std::uint32_t* dims) override;
    void lnGammaFrom(const qData* src, const std::uint32_t* dims) override;

    // --- numerical operations (complexarray_numeric.cpp) --------------------------------------
    // Real-valued routines take the real parts and the imaginary parts
    // separately, with the same table or grid.
    void interpolateLinearInPlace(const double* ys, const double* xs, std::uint32_t points,
                                  const std::uint32_t* dims, int* err) override;
    void interpolateLinearFrom(const double* ys, const double* xs, std::uint32_t points, const qData* src,
                               const std::uint32_t* dims, int* err) override;
    void interpolateLinearWithSlopesInPlace(const double* ys, const double* xs, std::uint32_t points,
                                            const double* slopes, const std::uint32_t* dims) override;
    void interpolateLinearWithSlopesFrom(const double* ys, const double* xs, std::uint32_t points,
                                         const double* slopes, const qData* src,
                                         const std::uint32_t* dims) override;
    void interpolateSplineInPlace(const double* ys, const double* xs, std::uint32_t points,
                                  const std::uint32_t* dims, int* err) override;
    void interpolateSplineFrom(const double* ys, const double* xs, std::uint32_t points, const qData* src,
                               const std::uint32_t* dims, int* err) override;
    void interpolateSplineWithTablesInPlace(const double* ys, const double* xs, std::uint32_t points,
                                            const double* b, const double* c, const double* d,
                                            const std::uint32_t* dims) override;
    void interpolateSplineWithTablesFrom(const double* ys, const double* xs, std::uint32_t points,
                                         const double* b, const double* c, const double* d, const qData* src,
                                         const std::uint32_t* dims) override;
    void polyvalInPlace(const qData* coeffs, const std::uint32_t* coeffDims, const std::uint32_t* dims) override;
    void polyvalFrom(const qData* coeffs, const std::uint32_t* coeffDims, const qData* src,
                     const std::uint32_t* dims) override;
    void swapHalvesInPlace(const std::uint32_t* dims) override;
    void swapHalvesAlongInPlace(int dimIndex, std::uint32_t dimCount, const std::uint32_t* dims) override;
    void swapHalvesFrom(const qData* src, const std::uint32_t* dims) override;
    void swapHalvesAlongFrom(const qData* src, int dimIndex, std::uint32_t dimCount,
                             const std::uint32_t* dims) override;
    // Unscaled in both directions; the length must be a power of two (17).
    void fftInPlace(std::uint32_t dimCount, const std::uint32_t* dims, int direction, int* err) override;
    // A vector has one dimension only: the same transform.
    void fftAlongInPlace(int dimIndex, std::uint32_t dimCount, const std::uint32_t* dims, int direction,
                         int* err) override;
    void integrateSamplesInPlace(const qData* xs, const std::uint32_t* dims, int* err) override;
    void integrateSamplesFrom(const qData* ys, const qData* xs, const std::uint32_t* dims, int* err) override;
    void differentiateSamplesInPlace(const qData* xs, const std::uint32_t* dims, int* err) override;
    void differentiateSamplesFrom(const qData* ys, const qData* xs, const std::uint32_t* dims, int* err) override;
    // matrix: a nested array of dims[0] rows, real or complex.
    void solveLinearFrom(const qData* matrix, const qData* rhs, const std::uint32_t* dims, int* err) override;

    // --- text, file and raw forms (complexarray_text.cpp) --------------------------------------
    // String i of strDst becomes "%G + %Gi": 1 - 2i gives "1 + -2i".
    void formatInto(qData* strDst, const std::uint32_t* dims) const override;
    void minMax(const std::uint32_t* dims, double* min, double* max) const override;
    void minMaxWithErrors(const std::uint32_t* dims, const qData* errors, const std::uint32_t* errorsDims,
                          double* min, double* max) const override;
    void parseText(const std::uint32_t* dims, const qString& text) override;
    // Each element "re±|im|i" takes two fields of the width, counted from the
    // column where the text began.
    void formatToStream(const std::uint32_t* dims, std::ostream& stream, const int* width,
                        const double* zeroThreshold) const override;
    void readFromInput(const std::uint32_t* dims, qInputReader* input) override;
    void readFromFile(const std::uint32_t* dims, qDataFile* file) override;
    void writeToFile(const std::uint32_t* dims, qDataFile* file, int width,
                     const double* zeroThreshold) const override;
    void parseTextAt(const std::uint32_t* dims, const qData* text, std::uint32_t* offset) override;
    // The parts as plain numbers, each with its own sign and no "i".
    void formatIntoText(const std::uint32_t* dims, qData* strDst, int precision, int width, int flags,
                        const double* zeroThreshold) const override;
    void readElementFromInput(std::uint32_t i, qInputReader* input) override;
    void readElementFromFile(std::uint32_t i, qDataFile* file) override;
    void writeElementToFile(std::uint32_t i, qDataFile* file, int width,
                            const double* zeroThreshold) const override;
    // The n real parts as one block, then the n imaginary parts.
    void readFromTape(const std::uint32_t* dims, qTape& tape) override;
    void writeToTape(const std::uint32_t* dims, qTape& tape) const override;
    int readFromFileStream(const std::uint32_t* dims, qFileStream& stream) override;
    int writeToFileStream(const std::uint32_t* dims, qFileStream& stream) const override;

private:
    qComplexPair at(std::uint32_t i) const { return {realBuffer_[i], imagBuffer_[i]}; }
    void put(std::uint32_t i, qComplexPair z) {
        realBuffer_[i] = z.real();
        imagBuffer_[i] = z.imag();
    }

    double* realBuffer_ = nullptr;
    double* imagBuffer_ = nullptr;
    std::uint32_t room_ = 0;  // elements both buffers have room for; 0: just their count
};
