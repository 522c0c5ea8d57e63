// qBoolArray: a vector of booleans, one byte per element (0 false, 1 true).
// It holds one-dimensional boolean variables, the leaf rows of nested
// boolean arrays, and every element-wise comparison and logical result.
// Its operations store only 0 and 1; any non-zero byte reads as true, and
// comparisons read the byte as a signed 8-bit integer.
//
// From forms write every element of their result (false where a rule says
// "not written"), so a recycled temporary never shows an earlier value.
#pragma once

#include <cstdint>

#include "values/value/qdata.h"

class qBoolArray : public qData {
public:
    // count false bytes; isValid answers 0 when the buffer could not be made.
    explicit qBoolArray(std::uint32_t count);
    qBoolArray() = default;
    ~qBoolArray() override;

    std::uint8_t* data() const { return bytes(); }

    // The elements the buffer has room for; 0: just its count.
    std::uint32_t room() const { return room_; }

    // --- access ---------------------------------------------------------------------
    int isValid() const override { return storage_ != nullptr; }
    std::int8_t getBool() const override { return static_cast<std::int8_t>(bytes()[0]); }
    std::int8_t getBoolAt(std::uint32_t i) const override { return static_cast<std::int8_t>(bytes()[i]); }
    long double getReal() const override { return getBool(); }
    long double getRealAt(std::uint32_t i) const override { return getBoolAt(i); }
    void* getStorage() const override { return storage_; }
    std::uint8_t* getBoolBuffer() const override { return bytes(); }
    qData* getElementAt(std::uint32_t) const override { return const_cast<qBoolArray*>(this); }
    // The address of the buffer field, through which a caller may take the
    // buffer over (it is typed as the real buffer's pointer, as every leaf
    // buffer is in the leaf tables).
    double** getRealBufferRef() override { return &storage_; }

    void setBool(const char* b) override { bytes()[0] = static_cast<std::uint8_t>(*b); }
    void setBoolAt(std::uint32_t i, const char* b) override { bytes()[i] = static_cast<std::uint8_t>(*b); }
    void fillFrom(const std::uint32_t* dims, const qData* value) override;
    void setAllTrue(const std::uint32_t* dims) override;
    void collectLeafBuffers(const std::uint32_t* dims, double** realTable, double** imagTable,
                            std::uint32_t* index) const override;

    // --- factories and storage ---------------------------------------------------------
    qData* newOfSameType(const std::uint32_t* dims, int* err) const override;
    qData* clone(const std::uint32_t* dims, int* err) const override;
    void resize(const std::uint32_t* oldDims, const std::uint32_t* newDims, int* err) override;
    std::uint64_t byteSize(const std::uint32_t* dims) const override;

    // --- assignment and clearing ---------------------------------------------------------
    void assignFrom(const qData* src, const std::uint32_t* dims, const qData* mask, int sense) override;
    void assignRangeFrom(std::uint32_t start, const qData* src, std::uint32_t count, const qData* mask,
                         int sense) override;
    void assignElementFrom(std::uint32_t i, const qData* src, std::uint32_t j) override;
    void release(const std::uint32_t* dims) override;
    void clear(const std::uint32_t* dims) override;
    void clearByMask(const std::uint32_t* dims, const qData* mask, int zeroWhereFalse) override;

    // --- sign tests and the masks made from them ----------------------------------------------
    int isPositiveAt(std::uint32_t i) const override { return bytes()[i]; }
    int isNonNegativeAt(std::uint32_t) const override { return 1; }
    int isNegativeAt(std::uint32_t) const override { return 0; }
    int isNonPositiveAt(std::uint32_t i) const override { return bytes()[i] == 0; }
    int isZeroAt(std::uint32_t i) const override { return bytes()[i] == 0; }
    int isNonZeroAt(std::uint32_t i) const override { return bytes()[i]; }
    void positiveMaskFrom(const qData* src, const std::uint32_t* dims) override;
    void nonNegativeMaskFrom(const qData* src, const std::uint32_t* dims) override;
    void negativeMaskFrom(const qData* src, const std::uint32_t* dims) override;
    void nonPositiveMaskFrom(const qData* src, const std::uint32_t* dims) override;
    void zeroMaskFrom(const qData* src, const std::uint32_t* dims) override;
    void nonZeroMaskFrom(const qData* src, const std::uint32_t* dims) override;

    // --- comparisons: bytes as signed integers against other's getBool(At) ------------------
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
    // Element-wise comparisons of any two values, by the first operand's own
    // tests; past the shorter operand the missing element counts as zero.
    void greaterFrom(const qData* a, const qData* b, const std::uint32_t* dimsA, const std::uint32_t* dimsB) override;
    void greaterOrEqualFrom(const qData* a, const qData* b, const std::uint32_t* dimsA,
                            const std::uint32_t* dimsB) override;
    void lessFrom(const qData* a, const qData* b, const std::uint32_t* dimsA, const std::uint32_t* dimsB) override;
    void lessOrEqualFrom(const qData* a, const qData* b, const std::uint32_t* dimsA,
                         const std::uint32_t* dimsB) override;
    void equalFrom(const qData* a, const qData* b, const std::uint32_t* dimsA, const std::uint32_t* dimsB) override;
    void notEqualFrom(const qData* a, const qData* b, const std::uint32_t* dimsA,
                      const std::uint32_t* dimsB) override;

    // --- logic ---------------------------------------------------------------------------------
    void andInPlace(const qData* other, const std::uint32_t* dims) override;
    void andFrom(const qData* a, const qData* b, const std::uint32_t* dimsA, const std::uint32_t* dimsB) override;
    void orInPlace(const qData* other, const std::uint32_t* dims) override;
    void orFrom(const qData* a, const qData* b, const std::uint32_t* dimsA, const std::uint32_t* dimsB) override;
    void xorInPlace(const qData* other, const std::uint32_t* dims) override;
    void xorFrom(const qData* a, const qData* b, const std::uint32_t* dimsA, const std::uint32_t* dimsB) override;
    void notInPlace(const std::uint32_t* dims) override;
    void notFrom(const qData* src, const std::uint32_t* dims) override;
    void isOddFrom(const qData* src, const std::uint32_t* dims) override;
    void isEvenFrom(const qData* src, const std::uint32_t* dims) override;

    // --- reductions, search and sorting -----------------------------------------------------------
    void maxInto(const std::uint32_t* dims, qData* result) const override;
    void minInto(const std::uint32_t* dims, qData* result) const override;
    std::uint32_t indexOf(const std::uint32_t* dims, const qData* value) const override;
    void indexOfInto(const std::uint32_t* dims, const qData* value, std::uint32_t* out) const override;
    // The first true (false) byte; dims[0] when there is none.
    std::uint32_t indexOfMax(const std::uint32_t* dims) const override;
    std::uint32_t indexOfMin(const std::uint32_t* dims) const override;
    void sortInPlace(const std::uint32_t* dims) override;
    void sortFrom(const qData* src, const std::uint32_t* dims) override;

    // --- text, file and raw forms -------------------------------------------------------------------
    void parseText(const std::uint32_t* dims, const qString& text) override;
    // "T" and "F".
    void formatToStream(const std::uint32_t* dims, std::ostream& stream, const int* width,
                        const double* zeroThreshold) const override;
    void readFromInput(const std::uint32_t* dims, qInputReader* input) override;
    void readFromFile(const std::uint32_t* dims, qDataFile* file) override;
    void writeToFile(const std::uint32_t* dims, qDataFile* file, int width,
                     const double* zeroThreshold) const override;
    void parseTextAt(const std::uint32_t* dims, const qData* text, std::uint32_t* offset) override;
    // "1" and "0".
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
    std::uint8_t* bytes() const { return reinterpret_cast<std::uint8_t*>(storage_); }

    // The byte buffer, kept under the pointer type that getRealBufferRef
    // hands out, so the field can be replaced through it.
    double* storage_ = nullptr;
    std::uint32_t room_ = 0;  // elements the buffer has room for; 0: just its count
};
