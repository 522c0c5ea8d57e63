// One complex number: the value of a complex scalar variable and the complex
// operand or result temporary of every scalar operation with a complex side.
//
// Storage is the real part then the imaginary part, two doubles, and that is
// also the raw form on tapes and files (16 bytes, little-endian). The value
// ignores every dimension list and element index it is handed: it is its
// own only element. Another operand's parts are read through its getReal and
// getImag (or the ...At forms), so a real operand has imaginary part 0 and a
// boolean one is 0 or 1.
//
// Two ways of asking whether a part is zero or negative meet here:
// - the in-place forms look at their own parts by the high word
//   (values/signword.h, the complex family): -0 counts as zero and as
//   non-negative, and so do magnitudes below 2^-1042;
// - the from-source forms compare the source's parts with 0.0.
// The two can differ on -0 and on the tiniest subnormals; each operation
// says which it uses.
//
// Files: storage, access, tests, arithmetic and comparisons in
// complex_arith.cpp; text and file forms in complex_text.cpp; the elementary
// and special functions in complex_func.cpp.
#pragma once

#include <cstdint>

#include "complexkernels.h"
#include "values/value/qdata.h"

class qComplex : public qData {
public:
    qComplex() = default;
    qComplex(double re, double im) : re_(re), im_(im) {}
    ~qComplex() override = default;

    double re() const { return re_; }
    double im() const { return im_; }

    // --- access --------------------------------------------------------------
    long double getReal() const override { return re_; }
    long double getImag() const override { return im_; }
    // The address of the real part; the imaginary part follows it.
    void* getStorage() const override { return const_cast<double*>(&re_); }
    long double getRealAt(std::uint32_t) const override { return re_; }
    long double getImagAt(std::uint32_t) const override { return im_; }
    qData* getElementAt(std::uint32_t) const override { return const_cast<qComplex*>(this); }

    // --- whole-value tests -----------------------------------------------------
    // The imaginary (real) part's high word is 0: +0 qualifies, -0 does not.
    int isReal(const std::uint32_t* dims) const override;
    int isImaginary(const std::uint32_t* dims) const override;
    // The domain tests look at the real part only; a NaN counts as outside
    // [-1, 1] (above one, at least one) and never as inside.
    int anyNegative(const std::uint32_t* dims) const override;
    int anyNonPositive(const std::uint32_t* dims) const override;
    int anyAbsAboveOne(const std::uint32_t* dims) const override;
    int anyAbsAtLeastOne(const std::uint32_t* dims) const override;
    int anyAbsBelowOne(const std::uint32_t* dims) const override;
    int anyAbsAtMostOne(const std::uint32_t* dims) const override;

    // --- setters -------------------------------------------------------------------
    void setReal(double x) override { re_ = x; }
    void setImag(double x) override { im_ = x; }
    void fillReal(const std::uint32_t*, const double* x) override { re_ = *x; }
    void setRealAt(std::uint32_t, const double* x) override { re_ = *x; }
    void setImagAt(std::uint32_t, const double* x) override { im_ = *x; }

    // --- factories -----------------------------------------------------------------
    qData* newOfSameType(const std::uint32_t* dims, int* err) const override;
    qData* clone(const std::uint32_t* dims, int* err) const override;

    // --- assignment and clearing ---------------------------------------------------
    void assignFrom(const qData* src, const std::uint32_t* dims, const qData* mask, int sense) override;
    void assignFromElement(const qData* src, std::uint32_t j) override;
    void clear(const std::uint32_t* dims) override;
    void clearByMask(const std::uint32_t* dims, const qData* mask, int zeroWhereFalse) override;

    // --- arithmetic ------------------------------------------------------------------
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
    // Both parts are reduced by the divisor's real part.
    void modInPlace(const qData* other, const std::uint32_t* dims) override;
    void modFrom(const qData* a, const qData* b, const std::uint32_t* dimsA, const std::uint32_t* dimsB) override;
    void powerInPlace(const qData* other, const std::uint32_t* dims) override;
    void powerFrom(const qData* a, const qData* b, const std::uint32_t* dimsA,
                   const std::uint32_t* dimsB) override;
    // The unconjugated dot product of two complex vectors (a missing
    // imaginary buffer counts as zeros).
    void matrixMultiplyFrom(const qData* a, const qData* b, const std::uint32_t* dimsA, const std::uint32_t* dimsB,
                            int dimCountA) override;
    void factorialInPlace(const std::uint32_t* dims, int* err) override;
    void factorialFrom(const qData* src, const std::uint32_t* dims, int* err) override;
    void negateInPlace(const std::uint32_t* dims) override;
    void negateFrom(const qData* src, const std::uint32_t* dims) override;

    // --- sign tests ------------------------------------------------------------------
    int isPositiveAt(std::uint32_t i) const override;
    int isNonNegativeAt(std::uint32_t i) const override;
    int isNegativeAt(std::uint32_t i) const override;
    int isNonPositiveAt(std::uint32_t i) const override;
    int isZeroAt(std::uint32_t i) const override;
    int isNonZeroAt(std::uint32_t i) const override;

    // --- comparisons -----------------------------------------------------------------
    // The strict comparisons hold when either part satisfies them, the others
    // only when both do: 1 + 5i against 2 + 3i is both greater and less, and
    // neither greater-or-equal nor less-or-equal. (The interpreter lets only
    // all-real or all-imaginary operands reach the ordered ones.)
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

    // --- reductions ------------------------------------------------------------------
    void sumInto(const std::uint32_t* dims, qData* result) const override;
    void productInto(const std::uint32_t* dims, qData* result) const override;

    // --- unary numeric operations ----------------------------------------------------
    void conjugateInPlace(const std::uint32_t* dims) override;
    void conjugateFrom(const qData* src, const std::uint32_t* dims) override;
    void signInPlace(const std::uint32_t* dims) override;
    void signFrom(const qData* src, const std::uint32_t* dims) override;
    void roundInPlace(const std::uint32_t* dims, double step) override;
    void roundFrom(const qData* src, const std::uint32_t* dims, double step) override;
    void floorInPlace(const std::uint32_t* dims, double step) override;
    void floorFrom(const qData* src, const std::uint32_t* dims, double step) override;
    void ceilInPlace(const std::uint32_t* dims, double step) override;
    void ceilFrom(const qData* src, const std::uint32_t* dims, double step) override;
    void truncInPlace(const std::uint32_t* dims, double step) override;
    void truncFrom(const qData* src, const std::uint32_t* dims, double step) override;

    // --- elementary functions (complex_func.cpp) ---------------------------------------
    void sqrtInPlace(const std::uint32_t* dims) override;
    void sqrtFrom(const qData* src, const std::uint32_t* dims) override;
    void lnInPlace(const std::uint32_t* dims) override;
    void lnFrom(const qData* src, const std::uint32_t* dims) override;
    void log10InPlace(const std::uint32_t* dims) override;
    void log10From(const qData* src, const std::uint32_t* dims) override;
    void sinInPlace(const std::uint32_t* dims) override;
    void sinFrom(const qData* src, const std::uint32_t* dims) override;
    void cosInPlace(const std::uint32_t* dims) override;
    void cosFrom(const qData* src, const std::uint32_t* dims) override;
    void tanInPlace(const std::uint32_t* dims) override;
    void tanFrom(const qData* src, const std::uint32_t* dims) override;
    void cotInPlace(const std::uint32_t* dims) override;
    void cotFrom(const qData* src, const std::uint32_t* dims) override;
    void secInPlace(const std::uint32_t* dims) override;
    void secFrom(const qData* src, const std::uint32_t* dims) override;
    void cscInPlace(const std::uint32_t* dims) override;
    void cscFrom(const qData* src, const std::uint32_t* dims) override;
    void asinInPlace(const std::uint32_t* dims) override;
    void asinFrom(const qData* src, const std::uint32_t* dims) override;
    void acosInPlace(const std::uint32_t* dims) override;
    void acosFrom(const qData* src, const std::uint32_t* dims) override;
    void atanInPlace(const std::uint32_t* dims) override;
    void atanFrom(const qData* src, const std::uint32_t* dims) override;
    // The real parts only; the interpreter passes complex operands here only
    // when their imaginary parts are +0.
    void atan2InPlace(const qData* other, const std::uint32_t* dims) override;
    void atan2From(const qData* y, const qData* x, const std::uint32_t* dimsY, const std::uint32_t* dimsX) override;
    void acotInPlace(const std::uint32_t* dims) override;
    void acotFrom(const qData* src, const std::uint32_t* dims) override;
    void sinhInPlace(const std::uint32_t* dims) override;
    void sinhFrom(const qData* src, const std::uint32_t* dims) override;
    void coshInPlace(const std::uint32_t* dims) override;
    void coshFrom(const qData* src, const std::uint32_t* dims) override;
    void tanhInPlace(const std::uint32_t* dims) override;
    void tanhFrom(const qData* src, const std::uint32_t* dims) override;
    void cothInPlace(const std::uint32_t* dims) override;
    void cothFrom(const qData* src, const std::uint32_t* dims) override;
    void sechInPlace(const std::uint32_t* dims) override;
    void sechFrom(const qData* src, const std::uint32_t* dims) override;
    void cschInPlace(const std::uint32_t* dims) override;
    void cschFrom(const qData* src, const std::uint32_t* dims) override;
    void asinhInPlace(const std::uint32_t* dims) override;
    void asinhFrom(const qData* src, const std::uint32_t* dims) override;
    void acoshInPlace(const std::uint32_t* dims) override;
    void acoshFrom(const qData* src, const std::uint32_t* dims) override;
    void atanhInPlace(const std::uint32_t* dims) override;
    void atanhFrom(const qData* src, const std::uint32_t* dims) override;
    void acothInPlace(const std::uint32_t* dims) override;
    void acothFrom(const qData* src, const std::uint32_t* dims) override;
    void expInPlace(const std::uint32_t* dims) override;
    void expFrom(const qData* src, const std::uint32_t* dims) override;
    // Each part times its own draw of the runtime generator over 32767.
    void randomInPlace(const std::uint32_t* dims) override;
    void randomFrom(const qData* src, const std::uint32_t* dims) override;

    // --- special functions --------------------------------------------------------------
    void gammaInPlace(const std::uint32_t* dims) override;
    void gammaFrom(const qData* src, const std::uint32_t* dims) override;
    void lnGammaInPlace(const std::uint32_t* dims) override;
    void lnGammaFrom(const qData* src, const std::uint32_t* dims) override;

    // --- interpolation and polynomials: each part on its own in a real table ------------
    void interpolateLinearInPlace(const double* ys, const double* xs, std::uint32_t points,
                                  const std::uint32_t* dims, int* err) override;
    void interpolateLinearFrom(const double* ys, const double* xs, std::uint32_t points, const qData* src,
                               const std::uint32_t* dims, int* err) override;
    void interpolateSplineInPlace(const double* ys, const double* xs, std::uint32_t points,
                                  const std::uint32_t* dims, int* err) override;
    void interpolateSplineFrom(const double* ys, const double* xs, std::uint32_t points, const qData* src,
                               const std::uint32_t* dims, int* err) override;
    // Complex coefficients in ascending powers (a missing imaginary buffer
    // counts as zeros); no count makes the result the coefficient value.
    void polyvalInPlace(const qData* coeffs, const std::uint32_t* coeffDims, const std::uint32_t* dims) override;
    void polyvalFrom(const qData* coeffs, const std::uint32_t* coeffDims, const qData* src,
                     const std::uint32_t* dims) override;

    // --- linear algebra: a complex square matrix of dims[0] rows -------------------------
    void determinantFrom(const qData* matrix, const std::uint32_t* dims, int* err) override;
    void traceFrom(const qData* matrix, const std::uint32_t* dims) override;

    // --- text and file forms (complex_text.cpp) ------------------------------------------
    // "%G + %Gi": 1 - 2i gives "1 + -2i".
    void formatInto(qData* strDst, const std::uint32_t* dims) const override;
    void minMax(const std::uint32_t* dims, double* min, double* max) const override;
    void minMaxWithErrors(const std::uint32_t* dims, const qData* errors, const std::uint32_t* errorsDims,
                          double* min, double* max) const override;
    void parseText(const std::uint32_t* dims, const qString& text) override;
    // Real part in the field width, then the sign, the imaginary magnitude
    // and "i", padded to twice the width: "1.5-2i ".
    void formatToStream(const std::uint32_t* dims, std::ostream& stream, const int* width,
                        const double* zeroThreshold) const override;
    std::uint64_t byteSize(const std::uint32_t* dims) const override { return 16; }
    void readFromInput(const std::uint32_t* dims, qInputReader* input) override;
    void readFromFile(const std::uint32_t* dims, qDataFile* file) override;
    void writeToFile(const std::uint32_t* dims, qDataFile* file, int width,
                     const double* zeroThreshold) const override;
    void parseTextAt(const std::uint32_t* dims, const qData* text, std::uint32_t* offset) override;
    // The two parts as two numbers, each with its own sign and no "i".
    void formatIntoText(const std::uint32_t* dims, qData* strDst, int precision, int width, int flags,
                        const double* zeroThreshold) const override;
    void readElementFromInput(std::uint32_t i, qInputReader* input) override;
    void readElementFromFile(std::uint32_t i, qDataFile* file) override;
    void writeElementToFile(std::uint32_t i, qDataFile* file, int width,
                            const double* zeroThreshold) const override;
    void readFromTape(const std::uint32_t* dims, qTape& tape) override;
    void writeToTape(const std::uint32_t* dims, qTape& tape) const override;
    int readFromFileStream(const std::uint32_t* dims, qFileStream& stream) override;
    int writeToFileStream(const std::uint32_t* dims, qFileStream& stream) const override;

private:
    void set(qComplexPair z) {
        re_ = z.real();
        im_ = z.imag();
    }
    qComplexPair pair() const { return {re_, im_}; }
    // Reads the two parts from a text stream, each from the next number; a
    // part without one keeps its value, and so do the parts after it.
    void readParts(std::istream& in);

    double re_ = 0.0;
    double im_ = 0.0;
};

// Another operand's first element as a pair.
inline qComplexPair complexOperand(const qData* v) {
    return {static_cast<double>(v->getReal()), static_cast<double>(v->getImag())};
}
