// qRealArray: a vector of f64, the value of one-dimensional real variables,
// the leaf rows of nested real arrays and the working vector of the
// numerical operations. The array keeps its buffer and the room the buffer
// has (an array grown element by element keeps spare room, see
// values/arraystore.h); every operation gets the element count as dims[0].
//
// Element loops run over the raw buffers. An operand that is a real array
// (or the real parts of a complex one) is read through its buffer, chosen
// once per operation; any other value through its element accessors, so a
// scalar answers its one value for every index.
//
// From forms write every element of their result. Where an operand is
// missing past the end of the shorter one, or a rule says "not written",
// the element is set to 0, which is what a freshly made result holds, so a
// recycled temporary never shows an earlier value.
#pragma once

#include <cstdint>

#include "qreal.h"
#include "values/value/qdata.h"

// Holds one block of f64 values and performs vector operations on it, with the element count
// supplied by the caller on each call instead of being stored. The in-place arithmetic takes this
// array as left operand and as target, while the From forms use it as target alone, so its buffer
// must already exist and be large enough. Arithmetic runs in long double and is narrowed to f64
// when stored. Reductions go the other way: they read the buffer and leave their answer in a
// result value, an index or a pair of doubles. Since neither the buffer nor an index is checked in
// the element accessors, a caller makes sure of isValid and of matching dims first.
class qRealArray : public qData {
public:
    // A buffer of count zeros; isValid answers 0 when it could not be made.
    explicit qRealArray(std::uint32_t count);
    // No buffer until setRealBuffer gives one (invalid until then).
    qRealArray() = default;
    ~qRealArray() override;

    // Const covers the object, not the elements: the pointer can be written through. It goes stale
    // when the buffer is replaced or resized, as findTrueFrom may do, so fetch it again after such
    // a call.
    double* data() const { return buffer_; }
    // The elements the buffer has room for; 0: just its count.
    std::uint32_t room() const { return room_; }

    // --- access -------------------------------------------------------------------
    int isValid() const override { return buffer_ != nullptr; }
    // Element 0 stands for the whole array where a single number is asked for. A missing buffer
    // answers 0 here, whereas getRealAt reads without that test.
    long double getReal() const override { return buffer_ ? buffer_[0] : 0.0L; }
    // No check of i or of the buffer: the array does not know its count, so the caller keeps i
    // below dims[0]. Widening from f64 to long double loses nothing.
    long double getRealAt(std::uint32_t i) const override { return buffer_[i]; }
    void* getStorage() const override { return buffer_; }
    // A non-null answer lets a loop read the doubles directly. minMaxWithErrors and the row lookup
    // of matrixMultiplyFrom rely on this: the first falls back to getRealAt on null, the second
    // treats the row as missing.
    double* getRealBuffer() const override { return buffer_; }
    // The elements are bare doubles without value objects of their own, so every index answers the
    // array itself, and the caller still has to pass the index to an At accessor. A flat array
    // used as a matrix therefore shows the same row for each index.
    qData* getElementAt(std::uint32_t) const override { return const_cast<qRealArray*>(this); }
    // Gives the address of the pointer field, so a caller can take the buffer out or put another
    // in. room_ does not follow such a write; setRealBuffer is the call that resets it.
    double** getRealBufferRef() override { return &buffer_; }

    // --- whole-value tests ---------------------------------------------------------
    int isReal(const std::uint32_t*) const override { return 1; }
    int isImaginary(const std::uint32_t*) const override { return 0; }
    // Strictly negative elements only: -0.0 passes (values/signword.h).
    int anyNegative(const std::uint32_t* dims) const override;
    // Like the other any tests it stops at the first element that matches, and an empty array
    // answers 0.
    int anyNonPositive(const std::uint32_t* dims) const override;
    // Exactly 1.0 and -1.0 pass: {0.5, 1.0} answers 0 and {0.5, -1.5} answers 1. The test is
    // written as a negated range check because a plain x > 1 || x < -1 would let a NaN through.
    int anyAbsAboveOne(const std::uint32_t* dims) const override;
    // Differs from anyAbsAboveOne at the ends alone: {0.5, 1.0} answers 1 here.
    int anyAbsAtLeastOne(const std::uint32_t* dims) const override;
    // Not the opposite of anyAbsAtLeastOne for a whole array: {0.5, 2.0} answers 1 to both, since
    // each looks for one matching element. A NaN does not match here.
    int anyAbsBelowOne(const std::uint32_t* dims) const override;
    // The ends count as inside, so {1.0, 3.0} answers 1, while an array of NaNs answers 0.
    int anyAbsAtMostOne(const std::uint32_t* dims) const override;

    // --- setters ---------------------------------------------------------------------
    void setReal(double x) override { buffer_[0] = x; }
    void fillReal(const std::uint32_t* dims, const double* x) override;
    // Writes without checking i, x or the buffer; the caller keeps i below the count.
    void setRealAt(std::uint32_t i, const double* x) override { buffer_[i] = *x; }
    // Adopts p without copying and without freeing the buffer it replaces:
    // whoever took that one out through getRealBufferRef owns it. The new
    // buffer is taken to hold just the elements the dims give.
    void setRealBuffer(double* p) override {
        buffer_ = p;
        // The room of the replaced buffer says nothing about the new one. Keeping the old figure
        // would claim spare elements that the adopted block may not have.
        room_ = 0;
    }
    void fillFrom(const std::uint32_t* dims, const qData* value) override;
    void collectLeafBuffers(const std::uint32_t* dims, double** realTable, double** imagTable,
                            std::uint32_t* index) const override;

    // --- factories and storage -------------------------------------------------------
    qData* newOfSameType(const std::uint32_t* dims, int* err) const override;
    qData* clone(const std::uint32_t* dims, int* err) const override;
    void resize(const std::uint32_t* oldDims, const std::uint32_t* newDims, int* err) override;
    std::uint64_t byteSize(const std::uint32_t* dims) const override;

    // --- assignment and clearing -----------------------------------------------------
    void assignFrom(const qData* src, const std::uint32_t* dims, const qData* mask, int sense) override;
    void imagPartFrom(const qData* src, const std::uint32_t* dims) override;
    void assignRangeFrom(std::uint32_t start, const qData* src, std::uint32_t count, const qData* mask,
                         int sense) override;
    void assignElementFrom(std::uint32_t i, const qData* src, std::uint32_t j) override;
    void release(const std::uint32_t* dims) override;
    void clear(const std::uint32_t* dims) override;
    void clearByMask(const std::uint32_t* dims, const qData* mask, int zeroWhereFalse) override;
    // Really divides by 0 instead of storing constants, so the floating-point status is raised
    // along with the result: 3 gives infinity, -3 gives minus infinity and 0 gives NaN.
    void divideByZeroFrom(const qData* src, const std::uint32_t* dims) override;

    // --- arithmetic ------------------------------------------------------------------
    void addInPlace(const qData* other, const std::uint32_t* dims) override;
    // Past the shorter operand the other's element is copied: {1, 2, 3} plus {10, 20} gives {11,
    // 22, 3}.
    void addFrom(const qData* a, const qData* b, const std::uint32_t* dimsA, const std::uint32_t* dimsB) override;
    // This array is the minuend: each element x becomes x - y.
    void subtractInPlace(const qData* other, const std::uint32_t* dims) override;
    // The two tails differ in sign. {5, 4} minus {2} gives {3, 4}, but {5} minus {2, 3} gives {3,
    // -3}, because the missing minuend counts as zero.
    void subtractFrom(const qData* a, const qData* b, const std::uint32_t* dimsA,
                      const std::uint32_t* dimsB) override;
    void multiplyInPlace(const qData* other, const std::uint32_t* dims) override;
    // Both tails are set to 0 without looking at the element that is there: {2, 3} times {4} gives
    // {8, 0}, and a NaN or an infinity in the tail also becomes 0.
    void multiplyFrom(const qData* a, const qData* b, const std::uint32_t* dimsA,
                      const std::uint32_t* dimsB) override;
    // There is no test for a zero divisor; the division itself yields the infinity or NaN and
    // raises the status.
    void divideInPlace(const qData* other, const std::uint32_t* dims) override;
    // The tails are not symmetric. {6, 1} over {3} gives {2, infinity}, as the second dividend is
    // divided by 0, while {6} over {3, 0} gives {2, 0}: a divisor without a dividend answers 0
    // whatever it is, even 0.
    void divideFrom(const qData* a, const qData* b, const std::uint32_t* dimsA,
                    const std::uint32_t* dimsB) override;
    // Both operands are narrowed to f64 before the remainder is taken, so extra long double digits
    // of the other value play no part.
    void modInPlace(const qData* other, const std::uint32_t* dims) override;
    // Where either operand is missing the element is 0: {7, 5} mod {4} gives {3, 0}.
    void modFrom(const qData* a, const qData* b, const std::uint32_t* dimsA, const std::uint32_t* dimsB) override;
    void powerInPlace(const qData* other, const std::uint32_t* dims) override;
    // A base without an exponent is raised to 0, and an exponent without a base gives 0: {2, 3} to
    // the {3} gives {8, 1}. A scalar exponent equal to 0, marked by null dimsB, takes the same
    // raise-to-0 rule for all elements, so pow is called for the zero bases alone.
    void powerFrom(const qData* a, const qData* b, const std::uint32_t* dimsA,
                   const std::uint32_t* dimsB) override;
    // k selects the element of scalarSrc that acts as the scalar. It is read once, before the
    // loop, so writing the result cannot change it halfway.
    void scalarPlusArrayFrom(const qData* scalarSrc, std::uint32_t k, const qData* arraySrc,
                             std::uint32_t length) override;
    // The scalar is the left operand: with scalar 10, {3, 12} gives {7, -2}.
    void scalarMinusArrayFrom(const qData* scalarSrc, std::uint32_t k, const qData* arraySrc,
                              std::uint32_t length) override;
    void scalarTimesArrayFrom(const qData* scalarSrc, std::uint32_t k, const qData* arraySrc,
                              std::uint32_t length) override;
    // The scalar is the dividend, with no check for zero elements: scalar 1 over {2, 0} gives
    // {0.5, infinity}.
    void scalarOverArrayFrom(const qData* scalarSrc, std::uint32_t k, const qData* arraySrc,
                             std::uint32_t length) override;
    // The scalar is the base and the array holds the exponents: scalar 2 with {3, 0} gives {8, 1}.
    void scalarPowArrayFrom(const qData* scalarSrc, std::uint32_t k, const qData* arraySrc,
                            std::uint32_t length) override;
    // Vector times matrix (dimCountA 1) or matrix times vector; a matrix is
    // a nested array whose elements are its rows.
    void matrixMultiplyFrom(const qData* a, const qData* b, const std::uint32_t* dimsA, const std::uint32_t* dimsB,
                            int dimCountA) override;
    // An element the factorial kernel rejects becomes 0 and the loop goes on, so the rest of the
    // array is still computed. All elements share the one err, which the caller has to look at to
    // tell such a 0 from a result.
    void factorialInPlace(const std::uint32_t* dims, int* err) override;
    // Same rule for rejected elements as in place; each source element is narrowed to f64 before
    // the kernel sees it.
    void factorialFrom(const qData* src, const std::uint32_t* dims, int* err) override;
    // Flips the sign instead of subtracting from zero, so 0.0 becomes -0.0.
    void negateInPlace(const std::uint32_t* dims) override;
    void negateFrom(const qData* src, const std::uint32_t* dims) override;

    // --- sign tests (the high word) ----------------------------------------------------
    int isPositiveAt(std::uint32_t i) const override;
    int isNonNegativeAt(std::uint32_t i) const override;
    int isNegativeAt(std::uint32_t i) const override;
    int isNonPositiveAt(std::uint32_t i) const override;
    int isZeroAt(std::uint32_t i) const override;
    int isNonZeroAt(std::uint32_t i) const override;

    // --- comparisons: element 0 (or i) against other's getReal (getRealAt(i)) ----------
    int isGreater(const qData* other) const override;
    // Compares in long double, since other answers in that type; its value is not rounded to f64
    // first.
    int isGreaterAt(const qData* other, std::uint32_t i) const override;
    // Not the negation of isLess: with a NaN on either side all the ordered tests answer 0.
    int isGreaterOrEqual(const qData* other) const override;
    int isGreaterOrEqualAt(const qData* other, std::uint32_t i) const override;
    int isLess(const qData* other) const override;
    int isLessAt(const qData* other, std::uint32_t i) const override;
    int isLessOrEqual(const qData* other) const override;
    int isLessOrEqualAt(const qData* other, std::uint32_t i) const override;
    // Exact equality, without tolerance: -0.0 equals 0.0, and a NaN equals nothing, itself
    // included.
    int isEqual(const qData* other) const override;
    int isEqualAt(const qData* other, std::uint32_t i) const override;
    // Answers 1 when either side is a NaN.
    int isNotEqual(const qData* other) const override;
    int isNotEqualAt(const qData* other, std::uint32_t i) const override;
    // Exact, unlike indexOf, so the two can disagree. An array holding only the f64 just below 1.0
    // does not contain 1.0 here, yet indexOf finds it. The value also keeps its long double digits
    // here, while indexOf rounds it to f64 first.
    int containsValue(const qData* value, const std::uint32_t* dims) const override;

    // --- reductions, search and sorting --------------------------------------------------
    void maxInto(const std::uint32_t* dims, qData* result) const override;
    // result is input as well as output: its present value starts the search, so the caller must
    // seed it. With seed 5, {7, NaN, 3} gives 3 and {7, 9} leaves 5. NaN elements are skipped, but
    // a NaN seed stays, because no quiet comparison beats it.
    void minInto(const std::uint32_t* dims, qData* result) const override;
    // The positions of the true mask elements; the buffer shrinks to their
    // count (at least one element stays allocated) and dims[0] becomes it.
    void findTrueFrom(std::uint32_t* dims, const qData* mask) override;
    // Answers the count when nothing matches, so test the result against dims[0] before using it
    // as an index. A nonzero value matches with a relative tolerance, and the first match wins;
    // zero is handled apart because the relative difference would divide by it.
    std::uint32_t indexOf(const std::uint32_t* dims, const qData* value) const override;
    // Stores the count in *out when the value is not found, just as indexOf returns it.
    void indexOfInto(const std::uint32_t* dims, const qData* value, std::uint32_t* out) const override;
    // The first of equal maxima wins: {NaN, 2, 5, 5} gives 2. An empty array also answers 0, so 0
    // alone does not prove that there is a maximum.
    std::uint32_t indexOfMax(const std::uint32_t* dims) const override;
    // Leading NaNs are passed over before the search starts. Otherwise a NaN in first place would
    // stay the best to the end, since no comparison with it succeeds. {NaN, 4, 1, 1} gives 2.
    std::uint32_t indexOfMin(const std::uint32_t* dims) const override;
    // Ascending; NaNs go to the end, -0.0 before +0.0.
    void sortInPlace(const std::uint32_t* dims) override;
    // Copies src into this buffer without a mask and sorts the copy, so the buffer must already
    // have room for the count.
    void sortFrom(const qData* src, const std::uint32_t* dims) override;
    // Adds to what result already holds: 10 with {1, 2} gives 13, so a plain sum needs a seed of
    // 0. The running sum stays in long double and is rounded to f64 once, at the end.
    void sumInto(const std::uint32_t* dims, qData* result) const override;
    // Multiplies onto the value in result, so a plain product needs a seed of 1; an empty array
    // leaves the seed, rounded to f64.
    void productInto(const std::uint32_t* dims, qData* result) const override;
    void minMax(const std::uint32_t* dims, double* min, double* max) const override;
    // An error is the full length of a bar centred on its element: 10 with error 4 spans 8 to 12.
    // Null errorsDims applies one error to all elements; otherwise elements past the end of the
    // errors get 0, so {10, 20} with {4} gives 8 to 12 and 20 to 20. An empty array returns at
    // once and leaves min and max untouched.
    void minMaxWithErrors(const std::uint32_t* dims, const qData* errors, const std::uint32_t* errorsDims,
                          double* min, double* max) const override;

    // --- unary numeric operations -------------------------------------------------------
    void absInPlace(const std::uint32_t* dims) override;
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

    // --- elementary functions (the scalar's kernels, element by element) --------------
#define QREALARRAY_DECLARE_PAIR(name, kernel)                 \
    void name##InPlace(const std::uint32_t* dims) override; \
    void name##From(const qData* src, const std::uint32_t* dims) override;
    // The list macro applies the declaring macro to each of its entries, so an entry added to the
    // list adds an InPlace and a From override here, and both then need a definition. The kernel
    // argument is unused in the declarations.
    QREAL_ELEMENT_FUNCTIONS(QREALARRAY_DECLARE_PAIR)
#undef QREALARRAY_DECLARE_PAIR
    void atan2InPlace(const qData* other, const std::uint32_t* dims) override;
    void atan2From(const qData* y, const qData* x, const std::uint32_t* dimsY, const std::uint32_t* dimsX) override;

    // --- special functions: one library call per vector ----------------------------------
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

    // --- interpolation, fits and polynomials ----------------------------------------------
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
    void fitLine(const qData* xs, const qData* ys, const qData* sigmas, const std::uint32_t* dims) override;
    void fitPolynomial(int toPowerBasis, std::uint32_t nTerms, const qData* xs, const qData* ys,
                       const qData* sigmas, const std::uint32_t* dims, int* err) override;
    void fitLinearCombination(const qData* basis, const qData* ys, const qData* sigmas, const std::uint32_t* dims,
                              int* err) override;
    void polyvalInPlace(const qData* coeffs, const std::uint32_t* coeffDims, const std::uint32_t* dims) override;
    void polyvalFrom(const qData* coeffs, const std::uint32_t* coeffDims, const qData* src,
                     const std::uint32_t* dims) override;

    // --- rearrangements and calculus ----------------------------------------------------------
    void swapHalvesInPlace(const std::uint32_t* dims) override;
    void swapHalvesAlongInPlace(int dimIndex, std::uint32_t dimCount, const std::uint32_t* dims) override;
    void swapHalvesFrom(const qData* src, const std::uint32_t* dims) override;
    void swapHalvesAlongFrom(const qData* src, int dimIndex, std::uint32_t dimCount,
                             const std::uint32_t* dims) override;
    void findRootInPlace(qFunctionEvaluator* function, const std::uint32_t* dims, double tolerance,
                         int* err) override;
    void findRootFrom(qFunctionEvaluator* function, const qData* src, const std::uint32_t* dims, double tolerance,
                      int* err) override;
    void integrateSamplesInPlace(const qData* xs, const std::uint32_t* dims, int* err) override;
    void integrateSamplesFrom(const qData* ys, const qData* xs, const std::uint32_t* dims, int* err) override;
    void integrateFunctionCumulativeInPlace(qFunctionEvaluator* function, const std::uint32_t* dims,
                                            double tolerance, int* err) override;
    void integrateFunctionCumulativeFrom(qFunctionEvaluator* function, const qData* src, const std::uint32_t* dims,
                                         double tolerance, int* err) override;
    void integrateFunctionInPlace(qFunctionEvaluator* function, const qData* limit, const std::uint32_t* dims,
                                  double tolerance, int* err) override;
    void integrateFunctionFrom(qFunctionEvaluator* function, const qData* src, const qData* limit,
                               const std::uint32_t* dims, double tolerance, int* err) override;
    void differentiateSamplesInPlace(const qData* xs, const std::uint32_t* dims, int* err) override;
    void differentiateSamplesFrom(const qData* ys, const qData* xs, const std::uint32_t* dims, int* err) override;
    void differentiateFunctionInPlace(qFunctionEvaluator* function, const std::uint32_t* dims, int* err) override;
    void differentiateFunctionFrom(qFunctionEvaluator* function, const qData* src, const std::uint32_t* dims,
                                   int* err) override;

    // --- linear systems and complex packing -------------------------------------------------
    void solveLinearFrom(const qData* matrix, const qData* rhs, const std::uint32_t* dims, int* err) override;
    void solveLeastSquaresFrom(const qData* matrix, const qData* rhs, const std::uint32_t* dims, int* err) override;
    void interleaveFrom(const qData* complexSrc, const std::uint32_t* dims) override;
    void deinterleaveInto(qData* complexDst, const std::uint32_t* dims) const override;

    // --- strings ---------------------------------------------------------------------------------
    void stringLengthsFrom(const qData* strSrc, const std::uint32_t* dims) override;
    void findSubstringFrom(const qData* text, const qData* pattern, const std::uint32_t* dimsText,
                           const std::uint32_t* dimsPattern) override;
    void parseFrom(const qData* strSrc, const std::uint32_t* dims) override;
    // String i of strDst becomes "%G" of element i.
    void formatInto(qData* strDst, const std::uint32_t* dims) const override;

    // --- text, file and raw forms -------------------------------------------------------------
    void parseText(const std::uint32_t* dims, const qString& text) override;
    void formatToStream(const std::uint32_t* dims, std::ostream& stream, const int* width,
                        const double* zeroThreshold) const override;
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

private:
    // Null until a buffer is made or adopted. findTrueFrom writes it back after its shrink,
    // because the resize works on a void* copy of the pointer and may move the block.
    double* buffer_ = nullptr;
    // Belongs to the present buffer_: findTrueFrom passes both to the resize by address so that
    // they can change together.
    std::uint32_t room_ = 0;  // elements the buffer has room for; 0: just its count
};
