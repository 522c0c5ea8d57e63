// The boolean scalar: one byte, 0 false and 1 true. Every operation here
// stores 0 or 1; setBool, setBoolAt and a binary data file store the byte
// they are given, and any non-zero byte reads as true.
#pragma once

#include <cstdint>

#include "values/value/qdata.h"

// Keeps a truth value in one public signed byte and answers the qData interface on it as a value
// with a single element. The inline members read or replace that byte directly; the others are
// only declared here. Readers fall into two groups: getBool and getBoolAt hand out the raw byte,
// while getReal, the inline sign tests and notInPlace reduce it to zero or non-zero first.
// getStorage and getElementAt give access to this same object, so a write through either pointer
// is seen at once by the other members.
class qBool : public qData {
public:
    // The byte is stored as given and not reduced to 0 or 1, so qBool(2) holds 2: getBool returns
    // 2, getReal 1.0.
    explicit qBool(std::int8_t b = 0) : value(b) {}
    ~qBool() override = default;

    // Test this against 0 instead of comparing it with 1: a byte such as 2 can be held here and
    // still means true.
    std::int8_t value;

    // --- access -----------------------------------------------------------------------
    std::int8_t getBool() const override { return value; }
    // Goes through the zero test so that arithmetic sees exactly 0 or 1; a byte of 2 or of -1
    // counts as 1.0.
    long double getReal() const override { return value != 0 ? 1.0L : 0.0L; }
    // Only one byte stands behind this pointer, and it lives as long as this object does. The cast
    // drops const, so a write through the pointer changes a value that was reached as const.
    void* getStorage() const override { return const_cast<std::int8_t*>(&value); }
    std::int8_t getBoolAt(std::uint32_t) const override { return value; }
    long double getRealAt(std::uint32_t) const override { return getReal(); }
    // Returns this object and not a copy, whatever the index. The pointer must not be deleted as
    // if it were a separate element, and changes made through it change this value.
    qData* getElementAt(std::uint32_t) const override { return const_cast<qBool*>(this); }

    void setBool(const char* b) override;
    void setBoolAt(std::uint32_t i, const char* b) override;

    // --- factories, assignment, clearing -----------------------------------------------
    qData* newOfSameType(const std::uint32_t* dims, int* err) const override;
    qData* clone(const std::uint32_t* dims, int* err) const override;
    void assignFrom(const qData* src, const std::uint32_t* dims, const qData* mask, int sense) override;
    void assignFromElement(const qData* src, std::uint32_t j) override;
    void clear(const std::uint32_t*) override { value = 0; }
    void clearByMask(const std::uint32_t* dims, const qData* mask, int zeroWhereFalse) override;
    void setAllTrue(const std::uint32_t*) override { value = 1; }

    // --- sign tests ---------------------------------------------------------------------
    int isPositiveAt(std::uint32_t) const override { return value != 0; }
    // A constant, because true and false count as 1 and 0 and neither is below zero. Even a stored
    // byte of -1 answers 1 here and 0 in isNegativeAt.
    int isNonNegativeAt(std::uint32_t) const override { return 1; }
    int isNegativeAt(std::uint32_t) const override { return 0; }
    // With no negative values, non-positive comes down to being zero, so this gives the same
    // answer as isZeroAt.
    int isNonPositiveAt(std::uint32_t) const override { return value == 0; }
    int isZeroAt(std::uint32_t) const override { return value == 0; }
    int isNonZeroAt(std::uint32_t) const override { return value != 0; }

    // --- comparisons: bytes as signed numbers, so true > false --------------------------
    // The From forms ask their first operand, so its own class compares.
    int isGreater(const qData* other) const override;
    int isGreaterAt(const qData* other, std::uint32_t i) const override;
    void greaterFrom(const qData* a, const qData* b, const std::uint32_t* dimsA,
                     const std::uint32_t* dimsB) override;
    int isGreaterOrEqual(const qData* other) const override;
    int isGreaterOrEqualAt(const qData* other, std::uint32_t i) const override;
    void greaterOrEqualFrom(const qData* a, const qData* b, const std::uint32_t* dimsA,
                            const std::uint32_t* dimsB) override;
    int isLess(const qData* other) const override;
    int isLessAt(const qData* other, std::uint32_t i) const override;
    void lessFrom(const qData* a, const qData* b, const std::uint32_t* dimsA, const std::uint32_t* dimsB) override;
    int isLessOrEqual(const qData* other) const override;
    int isLessOrEqualAt(const qData* other, std::uint32_t i) const override;
    void lessOrEqualFrom(const qData* a, const qData* b, const std::uint32_t* dimsA,
                         const std::uint32_t* dimsB) override;
    int isEqual(const qData* other) const override;
    int isEqualAt(const qData* other, std::uint32_t i) const override;
    void equalFrom(const qData* a, const qData* b, const std::uint32_t* dimsA, const std::uint32_t* dimsB) override;
    int isNotEqual(const qData* other) const override;
    int isNotEqualAt(const qData* other, std::uint32_t i) const override;
    void notEqualFrom(const qData* a, const qData* b, const std::uint32_t* dimsA,
                      const std::uint32_t* dimsB) override;
    int containsValue(const qData* v, const std::uint32_t* dims) const override;

    // --- logic ----------------------------------------------------------------------------
    void andInPlace(const qData* other, const std::uint32_t* dims) override;
    void andFrom(const qData* a, const qData* b, const std::uint32_t* dimsA, const std::uint32_t* dimsB) override;
    void orInPlace(const qData* other, const std::uint32_t* dims) override;
    void orFrom(const qData* a, const qData* b, const std::uint32_t* dimsA, const std::uint32_t* dimsB) override;
    void xorInPlace(const qData* other, const std::uint32_t* dims) override;
    void xorFrom(const qData* a, const qData* b, const std::uint32_t* dimsA, const std::uint32_t* dimsB) override;
    // The comparison yields 0 or 1, so negating also normalises: a byte of 2 becomes 0, and a
    // second call gives 1, not 2. A bitwise complement would turn 1 into -2, which still reads as
    // true.
    void notInPlace(const std::uint32_t*) override { value = value == 0; }
    void notFrom(const qData* src, const std::uint32_t* dims) override;

    // --- reductions and integer tests ----------------------------------------------------
    void maxInto(const std::uint32_t* dims, qData* result) const override;
    void minInto(const std::uint32_t* dims, qData* result) const override;
    // True when src's number is an integer with its lowest bit set (odd)
    // or clear (even); false for both when it is no integer.
    void isOddFrom(const qData* src, const std::uint32_t* dims) override;
    void isEvenFrom(const qData* src, const std::uint32_t* dims) override;

    // --- text and storage forms: "1"/"0", or "T"/"F" on an output stream -----------------
    void parseText(const std::uint32_t* dims, const qString& text) override;
    // width may be null, which counts as width 0.
    void formatToStream(const std::uint32_t* dims, std::ostream& stream, const int* width,
                        const double* zeroThreshold) const override;
    // One byte, whatever dimensions are passed; it matches the single byte that the tape and file
    // stream forms transfer.
    std::uint64_t byteSize(const std::uint32_t*) const override { return sizeof value; }
    void readFromInput(const std::uint32_t* dims, qInputReader* input) override;
    void readFromFile(const std::uint32_t* dims, qDataFile* file) override;
    void writeToFile(const std::uint32_t* dims, qDataFile* file, int width,
                     const double* zeroThreshold) const override;
    // offset is both input and output: reading starts there, and it is moved past the characters
    // consumed, so repeated calls walk through one text.
    void parseTextAt(const std::uint32_t* dims, const qData* text, std::uint32_t* offset) override;
    void formatIntoText(const std::uint32_t* dims, qData* strDst, int precision, int width, int flags,
                        const double* zeroThreshold) const override;
    void readElementFromInput(std::uint32_t i, qInputReader* input) override;
    void readElementFromFile(std::uint32_t i, qDataFile* file) override;
    void writeElementToFile(std::uint32_t i, qDataFile* file, int width,
                            const double* zeroThreshold) const override;
    void readFromTape(const std::uint32_t* dims, qTape& tape) override;
    void writeToTape(const std::uint32_t* dims, qTape& tape) const override;
    // This and writeToFileStream return 1 when the stream reports error 0 after the transfer and 0
    // otherwise.
    int readFromFileStream(const std::uint32_t* dims, qFileStream& stream) override;
    int writeToFileStream(const std::uint32_t* dims, qFileStream& stream) const override;
};
