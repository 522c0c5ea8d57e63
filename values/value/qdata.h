// The value interface. Every value of the language (real, boolean, complex,
// string, their arrays, nested arrays, open data files) is a qData, and the
// interpreter computes only through the operations below. A class overrides
// what makes sense for it and inherits a harmless default for the rest:
// nothing happens, or a neutral result comes back, and no error is stored.
//
// Conventions of the whole set:
// - Shape. A value keeps only its elements. Whatever needs the shape gets
//   `dims`, a list of u32 owned by the variable record: dims[0] is the element
//   count of a flat array; a nested array hands dims + 1 to its rows. Scalars
//   ignore dims (null or any list may be passed).
// - In place and from. xxxInPlace(..., dims) replaces the value's own
//   elements by f(elements); xxxFrom(src, ..., dims) stores f(src) into this
//   value, and a binary xxxFrom(a, b, dimsA, dimsB) stores a op b. The class
//   of the *result* implements a From form. Both forms of a pair compute the
//   same function. A From form writes its whole result: the target may be a
//   recycled temporary that still holds an earlier value.
// - Operands of element-wise binary operations: a scalar operand applies to
//   every element; elements missing from the shorter operand count as zero.
// - Masks are a boolean value (scalar or array of the same length) or null,
//   with a sense: null acts everywhere; otherwise element i is acted on where
//   the mask's element i is true (sense 0) or false (sense non-zero). See
//   values/value/mask.h.
// - Errors go to `err` (values/errorword.h): stored, never cleared.
// - Accessors are const and hand out the value's storage (texts and buffers),
//   which the caller may write through; const only says that the call itself
//   changes nothing. The caller does not keep such references beyond the
//   value's life.
// - Reals come back as long double; double arguments are passed by value.
// - Type codes, where an operation takes one: values/typecodes.h.
//
// Life cycle: a value is made by its class's constructor or by newOfSameType
// / clone of an existing value; the maker checks isValid (validOrNull below)
// and treats a value without its storage as an allocation failure (36).
// Objects come from the system heap through the class allocation operators,
// so an injected allocation failure gives a null object rather than an
// exception. A value is destroyed only through its virtual destructor.
//
// The operations appear in the order of the virtual table, family by family:
// 300 slots, the destructor last.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>

#include "core/text/qstring.h"
#include "values/errorword.h"

class qData;
class qDataFile;
class qFileStream;
class qTape;
class qInputReader;
class qFunctionEvaluator;
namespace kit { class Bitmap; }

class qData {
public:
    // --- allocation ------------------------------------------------------------
    // Value objects live on the system heap. operator new is noexcept, so a
    // failed allocation makes `new` yield null without running the constructor.
    static void* operator new(std::size_t bytes) noexcept;
    static void operator delete(void* p) noexcept;
    static void* operator new[](std::size_t) = delete;
    static void operator delete[](void*) = delete;

    // Completes the making of a value: a null or invalid value is destroyed,
    // 36 stored and null returned; a valid one is returned unchanged.
    template <class T>
    static T* validOrNull(T* made, int* err);

    // The text that the string accessors of a value without texts return. It
    // is handed out as a writable reference, so it is emptied again on every
    // hand-out: text written into it by a caller is dropped, not shared.
    static qString& sharedEmptyString();

    qData(const qData&) = delete;
    qData& operator=(const qData&) = delete;

    // --- validity and access (slots 0-17) ------------------------------------
    virtual int isValid() const { return 1; }
    virtual qString& getString() const { return sharedEmptyString(); }
    virtual std::int8_t getBool() const { return 0; }
    virtual long double getReal() const { return 0.0L; }
    virtual long double getImag() const { return 0.0L; }
    virtual void* getStorage() const { return nullptr; }
    virtual qString& getStringAt(std::uint32_t i) const { return sharedEmptyString(); }
    virtual std::int8_t getBoolAt(std::uint32_t i) const { return 0; }
    virtual long double getRealAt(std::uint32_t i) const { return 0.0L; }
    virtual long double getImagAt(std::uint32_t i) const { return 0.0L; }
    virtual qData* getElementAt(std::uint32_t i) const { return nullptr; }
    virtual std::uint8_t* getBoolBuffer() const { return nullptr; }
    virtual double* getRealBuffer() const { return nullptr; }
    virtual double* getImagBuffer() const { return nullptr; }
    virtual qString* getStringBuffer() const { return nullptr; }
    virtual qData** getElementBuffer() const { return nullptr; }
    // Addresses of the buffer pointers, so that a caller can replace a buffer.
    virtual double** getRealBufferRef() { return nullptr; }
    virtual double** getImagBufferRef() { return nullptr; }

    // --- whole-value tests (slots 18-25): non-zero or 0 ------------------------
    virtual int isReal(const std::uint32_t* dims) const { return 0; }
    virtual int isImaginary(const std::uint32_t* dims) const { return 0; }
    virtual int anyNegative(const std::uint32_t* dims) const { return 0; }
    virtual int anyNonPositive(const std::uint32_t* dims) const { return 0; }
    virtual int anyAbsAboveOne(const std::uint32_t* dims) const { return 0; }
    virtual int anyAbsAtLeastOne(const std::uint32_t* dims) const { return 0; }
    virtual int anyAbsBelowOne(const std::uint32_t* dims) const { return 0; }
    virtual int anyAbsAtMostOne(const std::uint32_t* dims) const { return 0; }

    // --- setters (slots 26-37) ---------------------------------------------------
    virtual void setString(const qString& text) {}
    virtual void setBool(const char* b) {}
    virtual void setReal(double x) {}
    virtual void setImag(double x) {}
    virtual void setStringAt(std::uint32_t i, const qString& text) {}
    virtual void setBoolAt(std::uint32_t i, const char* b) {}
    virtual void fillReal(const std::uint32_t* dims, const double* x) {}
    virtual void setRealAt(std::uint32_t i, const double* x) {}
    virtual void setImagAt(std::uint32_t i, const double* x) {}
    // The value takes ownership of the buffer; nothing is copied.
    virtual void setRealBuffer(double* p) {}
    virtual void setImagBuffer(double* p) {}
    virtual void setElementAt(std::uint32_t i, qData* element) {}

    // --- filling and nested-array structure (slots 38-47) ------------------------
    // The leaf tables hold one pointer per leaf buffer (real, boolean or text
    // buffers alike), typed as double* whatever the buffer holds.
    virtual void fillFrom(const std::uint32_t* dims, const qData* value) {}
    virtual void leavesToComplex(const std::uint32_t* dims, std::uint32_t depth, int* err) {}
    virtual void leavesToRealPart(const std::uint32_t* dims, std::uint32_t depth, int* err) {}
    virtual void leavesToImagPart(const std::uint32_t* dims, std::uint32_t depth, int* err) {}
    virtual void dropImagTable() {}
    virtual void imagTableToReal() {}
    virtual void buildLevel(const std::uint32_t* dims, std::uint32_t depth, int typeCode, double** realTable,
                            double** imagTable, std::uint32_t* index, int* err) {}
    virtual void build(const std::uint32_t* dims, std::uint32_t depth, int typeCode, int* err) {}
    virtual void collectLeafBuffers(const std::uint32_t* dims, double** realTable, double** imagTable,
                                    std::uint32_t* index) const {}
    virtual void rebuildLeafTables(const std::uint32_t* dims, std::uint32_t depth, int typeCode, int* err) {}

    // --- factories and storage (slots 48-52) -------------------------------------
    // A new value of the same class with the shape of dims: every element zero
    // (false, empty) / a copy. Null and 36 when an allocation fails.
    virtual qData* newOfSameType(const std::uint32_t* dims, int* err) const { return nullptr; }
    virtual qData* clone(const std::uint32_t* dims, int* err) const { return nullptr; }
    virtual qData* cloneDeep(const std::uint32_t* dims, std::uint32_t depth, int typeCode, int* err) const {
        return clone(dims, err);
    }
    // New elements are zero; 36 on failure, the value then as it was.
    virtual void resize(const std::uint32_t* oldDims, const std::uint32_t* newDims, int* err) {}
    virtual void resizeDeep(const std::uint32_t* oldDims, const std::uint32_t* newDims, std::uint32_t depth,
                            int typeCode, int* err) {
        resize(oldDims, newDims, err);
    }

    // --- assignment and clearing (slots 53-61) -----------------------------------
    virtual void assignFrom(const qData* src, const std::uint32_t* dims, const qData* mask, int sense) {}
    virtual void imagPartFrom(const qData* src, const std::uint32_t* dims) {}
    virtual void assignRangeFrom(std::uint32_t start, const qData* src, std::uint32_t count, const qData* mask,
                                 int sense) {}
    virtual void assignFromElement(const qData* src, std::uint32_t j) {}
    virtual void assignElementFrom(std::uint32_t i, const qData* src, std::uint32_t j) {}
    virtual void release(const std::uint32_t* dims) {}
    virtual void clear(const std::uint32_t* dims) {}
    // Zeroes where the mask is false (zeroWhereFalse non-zero) or true (0).
    virtual void clearByMask(const std::uint32_t* dims, const qData* mask, int zeroWhereFalse) {}
    // this[i] = src[i] / 0.0: the elements that a shorter divisor lacks.
    virtual void divideByZeroFrom(const qData* src, const std::uint32_t* dims) {}

    // --- arithmetic (slots 62-84) ------------------------------------------------
    virtual void addInPlace(const qData* other, const std::uint32_t* dims) {}
    virtual void addFrom(const qData* a, const qData* b, const std::uint32_t* dimsA, const std::uint32_t* dimsB) {}
    virtual void subtractInPlace(const qData* other, const std::uint32_t* dims) {}
    virtual void subtractFrom(const qData* a, const qData* b, const std::uint32_t* dimsA,
                              const std::uint32_t* dimsB) {}
    virtual void multiplyInPlace(const qData* other, const std::uint32_t* dims) {}
    virtual void multiplyFrom(const qData* a, const qData* b, const std::uint32_t* dimsA,
                              const std::uint32_t* dimsB) {}
    virtual void divideInPlace(const qData* other, const std::uint32_t* dims) {}
    virtual void divideFrom(const qData* a, const qData* b, const std::uint32_t* dimsA, const std::uint32_t* dimsB) {}
    virtual void modInPlace(const qData* other, const std::uint32_t* dims) {}
    virtual void modFrom(const qData* a, const qData* b, const std::uint32_t* dimsA, const std::uint32_t* dimsB) {}
    virtual void powerInPlace(const qData* other, const std::uint32_t* dims) {}
    virtual void powerFrom(const qData* a, const qData* b, const std::uint32_t* dimsA, const std::uint32_t* dimsB) {}
    // With s = element k of scalarSrc, for i below length:
    virtual void scalarPlusArrayFrom(const qData* scalarSrc, std::uint32_t k, const qData* arraySrc,
                                     std::uint32_t length) {}  // array[i] + s
    virtual void scalarMinusArrayFrom(const qData* scalarSrc, std::uint32_t k, const qData* arraySrc,
                                      std::uint32_t length) {}  // s - array[i]
    virtual void scalarTimesArrayFrom(const qData* scalarSrc, std::uint32_t k, const qData* arraySrc,
                                      std::uint32_t length) {}  // array[i] * s
    virtual void scalarOverArrayFrom(const qData* scalarSrc, std::uint32_t k, const qData* arraySrc,
                                     std::uint32_t length) {}  // s / array[i]
    virtual void scalarPowArrayFrom(const qData* scalarSrc, std::uint32_t k, const qData* arraySrc,
                                    std::uint32_t length) {}  // s to the power array[i]
    // Sums of products over the shared dimension; dimCountA 1: a is a vector.
    virtual void matrixMultiplyFrom(const qData* a, const qData* b, const std::uint32_t* dimsA,
                                    const std::uint32_t* dimsB, int dimCountA) {}
    virtual void matrixPowerFrom(const qData* src, const qData* exponent, const std::uint32_t* dims, int typeCode,
                                 int* err) {}
    virtual void factorialInPlace(const std::uint32_t* dims, int* err) {}
    virtual void factorialFrom(const qData* src, const std::uint32_t* dims, int* err) {}
    virtual void negateInPlace(const std::uint32_t* dims) {}
    virtual void negateFrom(const qData* src, const std::uint32_t* dims) {}

    // --- sign tests and masks (slots 85-96) ---------------------------------------
    // The tests read the high word of the element (values/signword.h); the
    // mask operations store a boolean result of src's shape.
    virtual int isPositiveAt(std::uint32_t i) const { return 0; }
    virtual void positiveMaskFrom(const qData* src, const std::uint32_t* dims) {}
    virtual int isNonNegativeAt(std::uint32_t i) const { return 0; }
    virtual void nonNegativeMaskFrom(const qData* src, const std::uint32_t* dims) {}
    virtual int isNegativeAt(std::uint32_t i) const { return 0; }
    virtual void negativeMaskFrom(const qData* src, const std::uint32_t* dims) {}
    virtual int isNonPositiveAt(std::uint32_t i) const { return 0; }
    virtual void nonPositiveMaskFrom(const qData* src, const std::uint32_t* dims) {}
    virtual int isZeroAt(std::uint32_t i) const { return 0; }
    virtual void zeroMaskFrom(const qData* src, const std::uint32_t* dims) {}
    virtual int isNonZeroAt(std::uint32_t i) const { return 0; }
    virtual void nonZeroMaskFrom(const qData* src, const std::uint32_t* dims) {}

    // --- comparisons (slots 97-115) -----------------------------------------------
    // isXxx compares first elements, isXxxAt element i with other's element i;
    // the From forms store a boolean result element by element.
    virtual int isGreater(const qData* other) const { return 0; }
    virtual int isGreaterAt(const qData* other, std::uint32_t i) const { return 0; }
    virtual void greaterFrom(const qData* a, const qData* b, const std::uint32_t* dimsA, const std::uint32_t* dimsB) {}
    virtual int isGreaterOrEqual(const qData* other) const { return 0; }
    virtual int isGreaterOrEqualAt(const qData* other, std::uint32_t i) const { return 0; }
    virtual void greaterOrEqualFrom(const qData* a, const qData* b, const std::uint32_t* dimsA,
                                    const std::uint32_t* dimsB) {}
    virtual int isLess(const qData* other) const { return 0; }
    virtual int isLessAt(const qData* other, std::uint32_t i) const { return 0; }
    virtual void lessFrom(const qData* a, const qData* b, const std::uint32_t* dimsA, const std::uint32_t* dimsB) {}
    virtual int isLessOrEqual(const qData* other) const { return 0; }
    virtual int isLessOrEqualAt(const qData* other, std::uint32_t i) const { return 0; }
    virtual void lessOrEqualFrom(const qData* a, const qData* b, const std::uint32_t* dimsA,
                                 const std::uint32_t* dimsB) {}
    virtual int isEqual(const qData* other) const { return 0; }
    virtual int isEqualAt(const qData* other, std::uint32_t i) const { return 0; }
    virtual void equalFrom(const qData* a, const qData* b, const std::uint32_t* dimsA, const std::uint32_t* dimsB) {}
    virtual int isNotEqual(const qData* other) const { return 0; }
    virtual int isNotEqualAt(const qData* other, std::uint32_t i) const { return 0; }
    virtual void notEqualFrom(const qData* a, const qData* b, const std::uint32_t* dimsA,
                              const std::uint32_t* dimsB) {}
    // Some element equals the first element of value.
    virtual int containsValue(const qData* value, const std::uint32_t* dims) const { return 0; }

    // --- logic (slots 116-123) ----------------------------------------------------
    virtual void andInPlace(const qData* other, const std::uint32_t* dims) {}
    virtual void andFrom(const qData* a, const qData* b, const std::uint32_t* dimsA, const std::uint32_t* dimsB) {}
    virtual void orInPlace(const qData* other, const std::uint32_t* dims) {}
    virtual void orFrom(const qData* a, const qData* b, const std::uint32_t* dimsA, const std::uint32_t* dimsB) {}
    virtual void xorInPlace(const qData* other, const std::uint32_t* dims) {}
    virtual void xorFrom(const qData* a, const qData* b, const std::uint32_t* dimsA, const std::uint32_t* dimsB) {}
    virtual void notInPlace(const std::uint32_t* dims) {}
    virtual void notFrom(const qData* src, const std::uint32_t* dims) {}

    // --- reductions and search (slots 124-136) ------------------------------------
    // result is seeded by the caller (first element, 0 or 1) and updated.
    virtual void maxInto(const std::uint32_t* dims, qData* result) const {}
    virtual void minInto(const std::uint32_t* dims, qData* result) const {}
    // Writes the count of true elements into dims[0] as the buffer shrinks.
    virtual void findTrueFrom(std::uint32_t* dims, const qData* mask) {}
    // dims[0] when no element equals the first element of value.
    virtual std::uint32_t indexOf(const std::uint32_t* dims, const qData* value) const { return 0; }
    virtual void indexOfInto(const std::uint32_t* dims, const qData* value, std::uint32_t* out) const {}
    virtual std::uint32_t indexOfMax(const std::uint32_t* dims) const { return 0; }
    virtual std::uint32_t indexOfMin(const std::uint32_t* dims) const { return 0; }
    virtual void sortInPlace(const std::uint32_t* dims) {}
    virtual void sortFrom(const qData* src, const std::uint32_t* dims) {}
    virtual void sumInto(const std::uint32_t* dims, qData* result) const {}
    // Called on the source of depth `depth`: the sums (products) along one
    // dimension go into result; a negative dimIndex means complex data.
    virtual void sumAlongFrom(std::uint32_t depth, const std::uint32_t* dims, qData* result,
                              const std::uint32_t* resultDims, int dimIndex, int* err) const {}
    virtual void productInto(const std::uint32_t* dims, qData* result) const {}
    virtual void productAlongFrom(std::uint32_t depth, const std::uint32_t* dims, qData* result,
                                  const std::uint32_t* resultDims, int dimIndex, int* err) const {}

    // --- unary numeric operations (slots 137-154) ---------------------------------
    virtual void absInPlace(const std::uint32_t* dims) {}
    virtual void absFrom(const qData* src, const std::uint32_t* dims) {}
    virtual void absSquaredInPlace(const std::uint32_t* dims) {}
    virtual void absSquaredFrom(const qData* src, const std::uint32_t* dims) {}
    virtual void argInPlace(const std::uint32_t* dims) {}
    virtual void argFrom(const qData* src, const std::uint32_t* dims) {}
    virtual void conjugateInPlace(const std::uint32_t* dims) {}
    virtual void conjugateFrom(const qData* src, const std::uint32_t* dims) {}
    virtual void signInPlace(const std::uint32_t* dims) {}
    virtual void signFrom(const qData* src, const std::uint32_t* dims) {}
    // To a multiple of step: nearest (halves away from zero), below, above,
    // toward zero.
    virtual void roundInPlace(const std::uint32_t* dims, double step) {}
    virtual void roundFrom(const qData* src, const std::uint32_t* dims, double step) {}
    virtual void floorInPlace(const std::uint32_t* dims, double step) {}
    virtual void floorFrom(const qData* src, const std::uint32_t* dims, double step) {}
    virtual void ceilInPlace(const std::uint32_t* dims, double step) {}
    virtual void ceilFrom(const qData* src, const std::uint32_t* dims, double step) {}
    virtual void truncInPlace(const std::uint32_t* dims, double step) {}
    virtual void truncFrom(const qData* src, const std::uint32_t* dims, double step) {}

    // --- elementary functions (slots 155-206) -------------------------------------
    virtual void sqrtInPlace(const std::uint32_t* dims) {}
    virtual void sqrtFrom(const qData* src, const std::uint32_t* dims) {}
    virtual void lnInPlace(const std::uint32_t* dims) {}
    virtual void lnFrom(const qData* src, const std::uint32_t* dims) {}
    virtual void log10InPlace(const std::uint32_t* dims) {}
    virtual void log10From(const qData* src, const std::uint32_t* dims) {}
    virtual void sinInPlace(const std::uint32_t* dims) {}
    virtual void sinFrom(const qData* src, const std::uint32_t* dims) {}
    virtual void cosInPlace(const std::uint32_t* dims) {}
    virtual void cosFrom(const qData* src, const std::uint32_t* dims) {}
    virtual void tanInPlace(const std::uint32_t* dims) {}
    virtual void tanFrom(const qData* src, const std::uint32_t* dims) {}
    virtual void cotInPlace(const std::uint32_t* dims) {}
    virtual void cotFrom(const qData* src, const std::uint32_t* dims) {}
    virtual void secInPlace(const std::uint32_t* dims) {}
    virtual void secFrom(const qData* src, const std::uint32_t* dims) {}
    virtual void cscInPlace(const std::uint32_t* dims) {}
    virtual void cscFrom(const qData* src, const std::uint32_t* dims) {}
    virtual void asinInPlace(const std::uint32_t* dims) {}
    virtual void asinFrom(const qData* src, const std::uint32_t* dims) {}
    virtual void acosInPlace(const std::uint32_t* dims) {}
    virtual void acosFrom(const qData* src, const std::uint32_t* dims) {}
    virtual void atanInPlace(const std::uint32_t* dims) {}
    virtual void atanFrom(const qData* src, const std::uint32_t* dims) {}
    virtual void atan2InPlace(const qData* other, const std::uint32_t* dims) {}  // atan2(this, other)
    virtual void atan2From(const qData* y, const qData* x, const std::uint32_t* dimsY, const std::uint32_t* dimsX) {}
    virtual void acotInPlace(const std::uint32_t* dims) {}
    virtual void acotFrom(const qData* src, const std::uint32_t* dims) {}
    virtual void sinhInPlace(const std::uint32_t* dims) {}
    virtual void sinhFrom(const qData* src, const std::uint32_t* dims) {}
    virtual void coshInPlace(const std::uint32_t* dims) {}
    virtual void coshFrom(const qData* src, const std::uint32_t* dims) {}
    virtual void tanhInPlace(const std::uint32_t* dims) {}
    virtual void tanhFrom(const qData* src, const std::uint32_t* dims) {}
    virtual void cothInPlace(const std::uint32_t* dims) {}
    virtual void cothFrom(const qData* src, const std::uint32_t* dims) {}
    virtual void sechInPlace(const std::uint32_t* dims) {}
    virtual void sechFrom(const qData* src, const std::uint32_t* dims) {}
    virtual void cschInPlace(const std::uint32_t* dims) {}
    virtual void cschFrom(const qData* src, const std::uint32_t* dims) {}
    virtual void asinhInPlace(const std::uint32_t* dims) {}
    virtual void asinhFrom(const qData* src, const std::uint32_t* dims) {}
    virtual void acoshInPlace(const std::uint32_t* dims) {}
    virtual void acoshFrom(const qData* src, const std::uint32_t* dims) {}
    virtual void atanhInPlace(const std::uint32_t* dims) {}
    virtual void atanhFrom(const qData* src, const std::uint32_t* dims) {}
    virtual void acothInPlace(const std::uint32_t* dims) {}
    virtual void acothFrom(const qData* src, const std::uint32_t* dims) {}
    virtual void expInPlace(const std::uint32_t* dims) {}
    virtual void expFrom(const qData* src, const std::uint32_t* dims) {}
    // x times a uniform random number in [0, 1] from the runtime generator.
    virtual void randomInPlace(const std::uint32_t* dims) {}
    virtual void randomFrom(const qData* src, const std::uint32_t* dims) {}

    // --- special functions (slots 207-220) ----------------------------------------
    virtual void erfInPlace(const std::uint32_t* dims) {}
    virtual void erfFrom(const qData* src, const std::uint32_t* dims) {}
    virtual void gammaInPlace(const std::uint32_t* dims) {}
    virtual void gammaFrom(const qData* src, const std::uint32_t* dims) {}
    virtual void lnGammaInPlace(const std::uint32_t* dims) {}
    virtual void lnGammaFrom(const qData* src, const std::uint32_t* dims) {}
    virtual void besselJInPlace(int order, const std::uint32_t* dims) {}
    virtual void besselJFrom(int order, const qData* src, const std::uint32_t* dims) {}
    virtual void besselYInPlace(int order, const std::uint32_t* dims) {}
    virtual void besselYFrom(int order, const qData* src, const std::uint32_t* dims) {}
    // Two pairs whose library routines are empty: the value stays as it is,
    // and no statement of the language reaches them.
    virtual void reservedOrderFnAInPlace(int order, const std::uint32_t* dims) {}
    virtual void reservedOrderFnAFrom(int order, const qData* src, const std::uint32_t* dims) {}
    virtual void reservedOrderFnBInPlace(int order, const std::uint32_t* dims) {}
    virtual void reservedOrderFnBFrom(int order, const qData* src, const std::uint32_t* dims) {}

    // --- interpolation, fits and polynomials (slots 221-233) ----------------------
    // The tables ys and xs are `points` long; xs strictly monotonic, else 5.
    virtual void interpolateLinearInPlace(const double* ys, const double* xs, std::uint32_t points,
                                          const std::uint32_t* dims, int* err) {}
    virtual void interpolateLinearFrom(const double* ys, const double* xs, std::uint32_t points, const qData* src,
                                       const std::uint32_t* dims, int* err) {}
    virtual void interpolateLinearWithSlopesInPlace(const double* ys, const double* xs, std::uint32_t points,
                                                    const double* slopes, const std::uint32_t* dims) {}
    virtual void interpolateLinearWithSlopesFrom(const double* ys, const double* xs, std::uint32_t points,
                                                 const double* slopes, const qData* src,
                                                 const std::uint32_t* dims) {}
    virtual void interpolateSplineInPlace(const double* ys, const double* xs, std::uint32_t points,
                                          const std::uint32_t* dims, int* err) {}
    virtual void interpolateSplineFrom(const double* ys, const double* xs, std::uint32_t points, const qData* src,
                                       const std::uint32_t* dims, int* err) {}
    virtual void interpolateSplineWithTablesInPlace(const double* ys, const double* xs, std::uint32_t points,
                                                    const double* b, const double* c, const double* d,
                                                    const std::uint32_t* dims) {}
    virtual void interpolateSplineWithTablesFrom(const double* ys, const double* xs, std::uint32_t points,
                                                 const double* b, const double* c, const double* d,
                                                 const qData* src, const std::uint32_t* dims) {}
    // [intercept, slope]; weighted by 1/sigma^2 when sigmas is not null.
    virtual void fitLine(const qData* xs, const qData* ys, const qData* sigmas, const std::uint32_t* dims) {}
    virtual void fitPolynomial(int toPowerBasis, std::uint32_t nTerms, const qData* xs, const qData* ys,
                               const qData* sigmas, const std::uint32_t* dims, int* err) {}
    virtual void fitLinearCombination(const qData* basis, const qData* ys, const qData* sigmas,
                                      const std::uint32_t* dims, int* err) {}
    // Coefficients in ascending powers; a null coeffDims or a zero count
    // makes the result the first coefficient.
    virtual void polyvalInPlace(const qData* coeffs, const std::uint32_t* coeffDims, const std::uint32_t* dims) {}
    virtual void polyvalFrom(const qData* coeffs, const std::uint32_t* coeffDims, const qData* src,
                             const std::uint32_t* dims) {}

    // --- signal processing and calculus (slots 234-253) ---------------------------
    // The user-function operations evaluate the program's function through
    // `function` on batches of points; they stop at the first code it stores.
    virtual void swapHalvesInPlace(const std::uint32_t* dims) {}
    virtual void swapHalvesAlongInPlace(int dimIndex, std::uint32_t dimCount, const std::uint32_t* dims) {}
    virtual void swapHalvesFrom(const qData* src, const std::uint32_t* dims) {}
    virtual void swapHalvesAlongFrom(const qData* src, int dimIndex, std::uint32_t dimCount,
                                     const std::uint32_t* dims) {}
    virtual void fftInPlace(std::uint32_t dimCount, const std::uint32_t* dims, int direction, int* err) {}
    // dimIndex counts from 1, the outermost dimension.
    virtual void fftAlongInPlace(int dimIndex, std::uint32_t dimCount, const std::uint32_t* dims, int direction,
                                 int* err) {}
    virtual void findZeroCrossingFrom(const qData* ys, const qData* xs, const std::uint32_t* dims, int* err) {}
    virtual void findRootInPlace(qFunctionEvaluator* function, const std::uint32_t* dims, double tolerance,
                                 int* err) {}
    virtual void findRootFrom(qFunctionEvaluator* function, const qData* src, const std::uint32_t* dims,
                              double tolerance, int* err) {}
    virtual void integrateSamplesInPlace(const qData* xs, const std::uint32_t* dims, int* err) {}
    virtual void integrateSamplesFrom(const qData* ys, const qData* xs, const std::uint32_t* dims, int* err) {}
    virtual void integrateFunctionCumulativeInPlace(qFunctionEvaluator* function, const std::uint32_t* dims,
                                                    double tolerance, int* err) {}
    virtual void integrateFunctionCumulativeFrom(qFunctionEvaluator* function, const qData* src,
                                                 const std::uint32_t* dims, double tolerance, int* err) {}
    // Over the whole range when lower is null, else from lower to upper.
    virtual void integrateSamplesDefiniteFrom(const qData* ys, const qData* xs, const std::uint32_t* dims,
                                              const qData* lower, const qData* upper, int* err) {}
    virtual void integrateFunctionInPlace(qFunctionEvaluator* function, const qData* limit,
                                          const std::uint32_t* dims, double tolerance, int* err) {}
    virtual void integrateFunctionFrom(qFunctionEvaluator* function, const qData* src, const qData* limit,
                                       const std::uint32_t* dims, double tolerance, int* err) {}
    virtual void differentiateSamplesInPlace(const qData* xs, const std::uint32_t* dims, int* err) {}
    virtual void differentiateSamplesFrom(const qData* ys, const qData* xs, const std::uint32_t* dims, int* err) {}
    virtual void differentiateFunctionInPlace(qFunctionEvaluator* function, const std::uint32_t* dims, int* err) {}
    virtual void differentiateFunctionFrom(qFunctionEvaluator* function, const qData* src,
                                           const std::uint32_t* dims, int* err) {}

    // --- linear algebra (slots 254-264): matrices are nested arrays of rows -------
    virtual void determinantFrom(const qData* matrix, const std::uint32_t* dims, int* err) {}
    virtual void traceFrom(const qData* matrix, const std::uint32_t* dims) {}
    virtual void invertInPlace(const std::uint32_t* dims, int* err) {}
    virtual void invertFrom(const qData* src, const std::uint32_t* dims, int* err) {}
    virtual void setIdentity(const std::uint32_t* dims) {}
    virtual void solveLinearFrom(const qData* matrix, const qData* rhs, const std::uint32_t* dims, int* err) {}
    virtual void solveLeastSquaresFrom(const qData* matrix, const qData* rhs, const std::uint32_t* dims, int* err) {}
    // m + k + 1 rows for an m-by-k matrix: U, V, then the singular values.
    virtual void svdFrom(const qData* matrix, const std::uint32_t* dims, int* err) {}
    virtual void diffractionIntegralFrom(const std::uint32_t* resultDims, const qData* field,
                                         const std::uint32_t* fieldDims, const qData* z, const qData* wavelength,
                                         const qData* xs, const qData* ys, const qData* xo, const qData* yo,
                                         int* err) {}
    // Real arrays: this[2i] = re[i], this[2i + 1] = im[i], and back.
    virtual void interleaveFrom(const qData* complexSrc, const std::uint32_t* dims) {}
    virtual void deinterleaveInto(qData* complexDst, const std::uint32_t* dims) const {}

    // --- strings (slots 265-276) ------------------------------------------------------
    virtual void stringLengthsFrom(const qData* strSrc, const std::uint32_t* dims) {}
    virtual void setTextLength(const qData* length, const std::uint32_t* dims, const std::uint32_t* lengthDims) {}
    virtual void toUpperFrom(const qData* src, const std::uint32_t* dims) {}
    virtual void toLowerFrom(const qData* src, const std::uint32_t* dims) {}
    // Position from 0 of the pattern in the text, -1 when absent.
    virtual void findSubstringFrom(const qData* text, const qData* pattern, const std::uint32_t* dimsText,
                                   const std::uint32_t* dimsPattern) {}
    // To the end of the text when count is null.
    virtual void substringFrom(const qData* src, const qData* start, const qData* count, const std::uint32_t* dims,
                               const std::uint32_t* startDims, const std::uint32_t* countDims) {}
    virtual void insertText(const qData* position, const qData* text, const std::uint32_t* dims,
                            const std::uint32_t* positionDims, const std::uint32_t* textDims) {}
    virtual void deleteText(const qData* position, const qData* count, const std::uint32_t* dims,
                            const std::uint32_t* positionDims, const std::uint32_t* countDims) {}
    virtual void parseFrom(const qData* strSrc, const std::uint32_t* dims) {}
    virtual void formatInto(qData* strDst, const std::uint32_t* dims) const {}
    virtual void isOddFrom(const qData* src, const std::uint32_t* dims) {}
    virtual void isEvenFrom(const qData* src, const std::uint32_t* dims) {}

    // --- picture, range, text and file I/O (slots 277-298) ----------------------------
    virtual void readImageFrom(const kit::Bitmap& bitmap, int* err) {}
    virtual void minMax(const std::uint32_t* dims, double* min, double* max) const {}
    // The smallest x - e/2 and the largest x + e/2, e the matching error bar.
    virtual void minMaxWithErrors(const std::uint32_t* dims, const qData* errors, const std::uint32_t* errorsDims,
                                  double* min, double* max) const {}
    virtual void setAllTrue(const std::uint32_t* dims) {}
    virtual void parseText(const std::uint32_t* dims, const qString& text) {}
    // Sets only the field width on the stream and uses its other settings.
    virtual void formatToStream(const std::uint32_t* dims, std::ostream& stream, const int* width,
                                const double* zeroThreshold) const {}
    // Size of the raw storage in bytes.
    virtual std::uint64_t byteSize(const std::uint32_t* dims) const { return 0; }
    virtual void readFromInput(const std::uint32_t* dims, qInputReader* input) {}
    // Raw bytes when the file is binary, else text.
    virtual void readFromFile(const std::uint32_t* dims, qDataFile* file) {}
    virtual void writeToFile(const std::uint32_t* dims, qDataFile* file, int width,
                             const double* zeroThreshold) const {}
    // Starts at *offset and advances it by the characters consumed.
    virtual void parseTextAt(const std::uint32_t* dims, const qData* text, std::uint32_t* offset) {}
    // Appends the elements as text to the string of strDst.
    virtual void formatIntoText(const std::uint32_t* dims, qData* strDst, int precision, int width, int flags,
                                const double* zeroThreshold) const {}
    virtual void readElementFromInput(std::uint32_t i, qInputReader* input) {}
    virtual void readElementFromFile(std::uint32_t i, qDataFile* file) {}
    virtual void writeElementToFile(std::uint32_t i, qDataFile* file, int width,
                                    const double* zeroThreshold) const {}
    virtual void readStringFromInput(const std::uint32_t* dims, qInputReader* input) {}
    virtual void readLineFromFile(const std::uint32_t* dims, qDataFile* file) {}
    // Raw storage at its in-memory width, no header and no length. The tape
    // forms leave the failure in the tape's flag; the file-stream forms
    // return 1 while the stream's flag is clear.
    virtual void readFromTape(const std::uint32_t* dims, qTape& tape) {}
    virtual void writeToTape(const std::uint32_t* dims, qTape& tape) const {}
    virtual int readFromFileStream(const std::uint32_t* dims, qFileStream& stream) { return 0; }
    virtual int writeToFileStream(const std::uint32_t* dims, qFileStream& stream) const { return 0; }
    // Strings: recomputes the lengths after outside code wrote the characters.
    virtual void syncLength(const std::uint32_t* dims) {}

    // --- destruction (slot 299) ---------------------------------------------------
    // Frees the storage, then the object (through operator delete above).
    virtual ~qData() = default;

protected:
    qData() = default;
};

template <class T>
T* qData::validOrNull(T* made, int* err) {
    if (made && made->isValid()) return made;
    delete made;
    valueerror::store(err, valueerror::kMemoryAllocationFailed);
    return nullptr;
}
