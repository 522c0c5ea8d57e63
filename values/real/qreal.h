// The real scalar: one f64, the value of every scalar real variable and
// temporary of the interpreter. Intermediate results are kept in extended
// precision and rounded to f64 once, when they are stored. A From form
// reads its source's first element through getReal, so a boolean source
// gives 0 or 1 and a complex one its real part (its modulus for absFrom).
#pragma once

#include <cstdint>

#include "values/value/qdata.h"

// The element functions of a real value, each an InPlace/From pair over a
// kernel of values/real/realfunctions.h: the declarations and the definitions
// are both made from this one list.
#define QREAL_ELEMENT_FUNCTIONS(X) \
    X(sqrt, realfn::sqrt)           \
    X(ln, realfn::ln)               \
    X(log10, realfn::log10)         \
    X(sin, realfn::sin)             \
    X(cos, realfn::cos)             \
    X(tan, realfn::tan)             \
    X(cot, realfn::cot)             \
    X(sec, realfn::sec)             \
    X(csc, realfn::csc)             \
    X(asin, realfn::asin)           \
    X(acos, realfn::acos)           \
    X(atan, realfn::atan)           \
    X(acot, realfn::acot)           \
    X(sinh, realfn::sinh)           \
    X(cosh, realfn::cosh)           \
    X(tanh, realfn::tanh)           \
    X(coth, realfn::coth)           \
    X(sech, realfn::sech)           \
    X(csch, realfn::csch)           \
    X(asinh, realfn::asinh)         \
    X(acosh, realfn::acosh)         \
    X(atanh, realfn::atanh)         \
    X(acoth, realfn::acoth)         \
    X(exp, realfn::exp)             \
    X(random, realfn::random)

// Holds one number and answers the qData interface for it, so code written for values of many
// shapes can handle a scalar through the same calls. An InPlace form replaces value with a
// function of itself, while a From form reads its sources and overwrites value. The inline bodies
// ignore dims and index arguments, since one number fits every position. Where a method has an err
// argument, failures are reported through it, and the caller has to look there because value alone
// cannot show them. A calculus operation given a null function keeps value in place and stores 0
// in its From form.
class qReal : public qData {
public:
    // Being explicit, it keeps a bare number from turning silently into a temporary qReal where a
    // value object is expected. The default of 0.0 matches what several From forms store when they
    // have nothing to compute.
    explicit qReal(double x = 0.0) : value(x) {}
    ~qReal() override = default;

    // The only state the class adds. The special functions pass its address as both input and
    // output, and the table and calculus operations read it as the point to work at before
    // replacing it.
    double value;

    // --- access -----------------------------------------------------------------
    long double getReal() const override { return value; }
    // Gives out a writable address from a const method, so a write through it changes this number
    // without any setter. The pointer is good only as long as the object lives.
    void* getStorage() const override { return const_cast<double*>(&value); }
    // The index is ignored, so index 0 and index 7 give the same number. The polynomial relies on
    // this when its coefficients are a scalar: coefficient 2 with a count of 3 at x = 3 runs 2,
    // then 2 * 3 + 2 = 8, then 8 * 3 + 2 = 26.
    long double getRealAt(std::uint32_t) const override { return value; }
    // The element is this object itself and not a copy: a change made through the pointer changes
    // the scalar, and the caller must not delete it as if it were a separate value.
    qData* getElementAt(std::uint32_t) const override { return const_cast<qReal*>(this); }

    // --- whole-value tests ------------------------------------------------------------
    int isReal(const std::uint32_t*) const override { return 1; }
    // Like isReal, this is decided by the type and not by the number, so 0 and NaN also count as
    // real and not as imaginary.
    int isImaginary(const std::uint32_t*) const override { return 0; }
    int anyNegative(const std::uint32_t* dims) const override;
    int anyNonPositive(const std::uint32_t* dims) const override;
    int anyAbsAboveOne(const std::uint32_t* dims) const override;
    int anyAbsAtLeastOne(const std::uint32_t* dims) const override;
    int anyAbsBelowOne(const std::uint32_t* dims) const override;
    int anyAbsAtMostOne(const std::uint32_t* dims) const override;

    // --- setters ----------------------------------------------------------------------
    void setReal(double x) override { value = x; }
    void fillReal(const std::uint32_t* dims, const double* x) override;
    void setRealAt(std::uint32_t i, const double* x) override;

    // --- factories, assignment, clearing ---------------------------------------------
    qData* newOfSameType(const std::uint32_t* dims, int* err) const override;
    qData* clone(const std::uint32_t* dims, int* err) const override;
    void assignFrom(const qData* src, const std::uint32_t* dims, const qData* mask, int sense) override;
    void imagPartFrom(const qData* src, const std::uint32_t* dims) override;
    void assignFromElement(const qData* src, std::uint32_t j) override;
    // Never reads dims, so a null shape is fine. It stores +0.0, which also drops the sign of a
    // -0.0.
    void clear(const std::uint32_t* dims) override { value = 0.0; }
    void clearByMask(const std::uint32_t* dims, const qData* mask, int zeroWhereFalse) override;

    // --- arithmetic -------------------------------------------------------------------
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
    // The dot product of two vectors.
    void matrixMultiplyFrom(const qData* a, const qData* b, const std::uint32_t* dimsA, const std::uint32_t* dimsB,
                            int dimCountA) override;
    void factorialInPlace(const std::uint32_t* dims, int* err) override;
    void factorialFrom(const qData* src, const std::uint32_t* dims, int* err) override;
    // Flips the sign of zero too: 0.0 becomes -0.0, which compares equal to 0.0 although its high
    // word differs.
    void negateInPlace(const std::uint32_t* dims) override { value = -value; }
    void negateFrom(const qData* src, const std::uint32_t* dims) override;

    // --- sign tests (the high word, values/signword.h) --------------------------------
    int isPositiveAt(std::uint32_t i) const override;
    int isNonNegativeAt(std::uint32_t i) const override;
    int isNegativeAt(std::uint32_t i) const override;
    int isNonPositiveAt(std::uint32_t i) const override;
    int isZeroAt(std::uint32_t i) const override;
    int isNonZeroAt(std::uint32_t i) const override;

    // --- comparisons: x against the other operand's first (or i-th) element --------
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

    // --- reductions: the caller seeded result with x, 0 or 1 -------------------------
    void maxInto(const std::uint32_t* dims, qData* result) const override;
    void minInto(const std::uint32_t* dims, qData* result) const override;
    void sumInto(const std::uint32_t* dims, qData* result) const override;
    void productInto(const std::uint32_t* dims, qData* result) const override;

    // --- unary numeric operations ------------------------------------------------------
    void absInPlace(const std::uint32_t* dims) override;
    // |r|, or the modulus of a complex source.
    void absFrom(const qData* src, const std::uint32_t* dims) override;
    void absSquaredInPlace(const std::uint32_t* dims) override;
    void absSquaredFrom(const qData* src, const std::uint32_t* dims) override;
    void argInPlace(const std::uint32_t* dims) override;
    void argFrom(const qData* src, const std::uint32_t* dims) override;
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

    // --- elementary functions ---------------------------------------------------------
#define QREAL_DECLARE_PAIR(name, kernel)                      \
    void name##InPlace(const std::uint32_t* dims) override; \
    void name##From(const qData* src, const std::uint32_t* dims) override;
    // Each list entry becomes two overrides, so the 25 entries declare 50 methods here; the kernel
    // argument is unused at this point. A new entry also needs a matching pair of virtuals in
    // qData, or override stops the build.
    QREAL_ELEMENT_FUNCTIONS(QREAL_DECLARE_PAIR)
#undef QREAL_DECLARE_PAIR
    void atan2InPlace(const qData* other, const std::uint32_t* dims) override;
    void atan2From(const qData* y, const qData* x, const std::uint32_t* dimsY, const std::uint32_t* dimsX) override;

    // --- special functions (the numerical library, one point) -------------------------
    void erfInPlace(const std::uint32_t* dims) override;
    void erfFrom(const qData* src, const std::uint32_t* dims) override;
    void gammaInPlace(const std::uint32_t* dims) override;
    void gammaFrom(const qData* src, const std::uint32_t* dims) override;
    void lnGammaInPlace(const std::uint32_t* dims) override;
    void lnGammaFrom(const qData* src, const std::uint32_t* dims) override;
    void besselJInPlace(int order, const std::uint32_t* dims) override;
    void besselJFrom(int order, const qData* src, const std::uint32_t* dims) override;
    void besselYInPlace(int order, const std::uint32_t* dims) override;
    void besselYFrom(int order, const qData* src, const std::uint32_t* dims) override;
    void reservedOrderFnAInPlace(int order, const std::uint32_t* dims) override;
    void reservedOrderFnAFrom(int order, const qData* src, const std::uint32_t* dims) override;
    void reservedOrderFnBInPlace(int order, const std::uint32_t* dims) override;
    void reservedOrderFnBFrom(int order, const qData* src, const std::uint32_t* dims) override;

    // --- interpolation and polynomials ------------------------------------------------
    void interpolateLinearInPlace(const double* ys, const double* xs, std::uint32_t points,
                                  const std::uint32_t* dims, int* err) override;
    // Collects the failure in a local code that starts at 0, so a code already in err does not
    // turn a good result into 0; a table that is not monotonic does. With fewer than two points
    // the source's number is stored unchanged. For xs {0, 10}, ys {5, 25} and a source of 4, the
    // product is 4 * 20 = 80 and the result 5 + 80 / 10 = 13.
    void interpolateLinearFrom(const double* ys, const double* xs, std::uint32_t points, const qData* src,
                               const std::uint32_t* dims, int* err) override;
    // Builds the spline's coefficient arrays, evaluates at value and frees the arrays again, on
    // failure as well. Nothing is kept between calls, so a loop over many scalars pays for the
    // build each time. If err holds a stopping code after the build, the evaluation is skipped and
    // value stays as it was.
    void interpolateSplineInPlace(const double* ys, const double* xs, std::uint32_t points,
                                  const std::uint32_t* dims, int* err) override;
    // Tests the caller's own err word after the call, not a local code as interpolateLinearFrom
    // does. Any stopping code found there makes the result 0, so what err holds on entry can
    // matter here.
    void interpolateSplineFrom(const double* ys, const double* xs, std::uint32_t points, const qData* src,
                               const std::uint32_t* dims, int* err) override;
    // Starts from the highest coefficient and works down in extended precision, rounding once at
    // the end. Coefficients {1, 2, 3} at x = 2 give 3, then 3 * 2 + 2 = 8, then 8 * 2 + 1 = 17.
    // With a count of 1 the loop does not run and the result is that coefficient.
    void polyvalInPlace(const qData* coeffs, const std::uint32_t* coeffDims, const std::uint32_t* dims) override;
    // Same calculation at the source's number. Source and coefficients are all read before value
    // is written, so either of them may be this object.
    void polyvalFrom(const qData* coeffs, const std::uint32_t* coeffDims, const qData* src,
                     const std::uint32_t* dims) override;

    // --- calculus ---------------------------------------------------------------------
    void findZeroCrossingFrom(const qData* ys, const qData* xs, const std::uint32_t* dims, int* err) override;
    // The current value is the starting point of the search and is then replaced by what findRoot
    // returns. That store does not depend on err, so the caller must check err before using value
    // as a root. A null function leaves value alone.
    void findRootInPlace(qFunctionEvaluator* function, const std::uint32_t* dims, double tolerance,
                         int* err) override;
    // Starts the search at the source's number, which is left unchanged. A null function stores 0
    // and leaves err untouched, so this 0 cannot be told from a root at 0 by looking at err.
    void findRootFrom(qFunctionEvaluator* function, const qData* src, const std::uint32_t* dims, double tolerance,
                      int* err) override;
    // Takes dims[0] as the number of samples. If either bound is null, the other is ignored too
    // and the integral covers the whole table. Without both real buffers and dims the result is 0
    // and err is not touched. The value is cleared before the bounds are read, so neither bound
    // may be this object.
    void integrateSamplesDefiniteFrom(const qData* ys, const qData* xs, const std::uint32_t* dims,
                                      const qData* lower, const qData* upper, int* err) override;
    // The current value is the lower limit and limit the upper one: a value of 0 with a limit of 2
    // integrates from 0 to 2. The function is first evaluated at the lower limit, through a
    // variable that carries the argument in and the result out. If that fails, its code goes to
    // err and value keeps the lower limit.
    void integrateFunctionInPlace(qFunctionEvaluator* function, const qData* limit, const std::uint32_t* dims,
                                  double tolerance, int* err) override;
    // Takes the lower limit from src and the upper one from limit. The null test comes first, so
    // without a function neither of them is read, err is untouched and the result is 0.
    void integrateFunctionFrom(qFunctionEvaluator* function, const qData* src, const qData* limit,
                               const std::uint32_t* dims, double tolerance, int* err) override;
    // The point and the result share value: the derivative at the point replaces the point. A
    // caller that needs the point again must save it, since a second call would differentiate at
    // the first derivative. A null function leaves value alone.
    void differentiateFunctionInPlace(qFunctionEvaluator* function, const std::uint32_t* dims, int* err) override;
    // Reads the point from src, so the point survives the call. The returned derivative is stored
    // whatever err says; only a null function gives the fixed 0.
    void differentiateFunctionFrom(qFunctionEvaluator* function, const qData* src, const std::uint32_t* dims,
                                   int* err) override;

    // --- linear algebra: a matrix is a nested array of rows ---------------------------
    void determinantFrom(const qData* matrix, const std::uint32_t* dims, int* err) override;
    void traceFrom(const qData* matrix, const std::uint32_t* dims) override;

    // --- strings ----------------------------------------------------------------------
    void stringLengthsFrom(const qData* strSrc, const std::uint32_t* dims) override;
    void findSubstringFrom(const qData* text, const qData* pattern, const std::uint32_t* dimsText,
                           const std::uint32_t* dimsPattern) override;
    void parseFrom(const qData* strSrc, const std::uint32_t* dims) override;
    // "%G" of x.
    void formatInto(qData* strDst, const std::uint32_t* dims) const override;

    // --- range, text and file I/O -----------------------------------------------------
    void minMax(const std::uint32_t* dims, double* min, double* max) const override;
    void minMaxWithErrors(const std::uint32_t* dims, const qData* errors, const std::uint32_t* errorsDims,
                          double* min, double* max) const override;
    void parseText(const std::uint32_t* dims, const qString& text) override;
    void formatToStream(const std::uint32_t* dims, std::ostream& stream, const int* width,
                        const double* zeroThreshold) const override;
    // Counts the stored number only, not the whole object, which also carries what its virtual
    // methods need.
    std::uint64_t byteSize(const std::uint32_t*) const override { return sizeof value; }
    void readFromInput(const std::uint32_t* dims, qInputReader* input) override;
    void readFromFile(const std::uint32_t* dims, qDataFile* file) override;
    void writeToFile(const std::uint32_t* dims, qDataFile* file, int width,
                     const double* zeroThreshold) const override;
    void parseTextAt(const std::uint32_t* dims, const qData* text, std::uint32_t* offset) override;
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
};
