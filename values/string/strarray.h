// qStrArray: a vector of strings.
//
// Besides its elements an array may keep a table of character pointers, one
// per element, that outside code (user libraries called by the program)
// reads and writes as a plain array of NUL-terminated C strings. Every
// operation that changes, replaces or reorders elements leaves entry i
// pointing at the current characters of element i; syncLength brings the
// lengths back in line after outside code wrote into the characters.
//
// The element count comes with every call as dims[0], as for every value;
// the array also remembers how many elements it built, so that it can free
// them and never reads or writes past them whatever dims says. An array
// grown element by element keeps spare room in its element block and in its
// table, as the flat arrays do (values/arraystore.h); the room holds no
// element.
#pragma once

#include <cstdint>

#include "core/text/qstring.h"
#include "values/value/qdata.h"

class qStrArray : public qData {
public:
    // count empty elements, with a character table when asked. A failed
    // allocation leaves the array invalid (isValid 0).
    qStrArray(std::uint32_t count, bool withTable);
    // count copies of source[0..count), without a table.
    qStrArray(std::uint32_t count, const qString* source);
    ~qStrArray() override;

    std::uint32_t count() const { return count_; }
    // The table handed to outside code: null, or one pointer per element.
    char** charTable() const { return charTable_; }

    // --- access --------------------------------------------------------------
    int isValid() const override { return strings_ != nullptr; }
    qString& getString() const override { return getStringAt(0); }
    qString& getStringAt(std::uint32_t i) const override;
    qData* getElementAt(std::uint32_t) const override { return const_cast<qStrArray*>(this); }
    qString* getStringBuffer() const override { return strings_; }
    void setString(const qString& text) override { setStringAt(0, text); }
    void setStringAt(std::uint32_t i, const qString& text) override;
    void collectLeafBuffers(const std::uint32_t* dims, double** realTable, double** imagTable,
                            std::uint32_t* index) const override;

    // --- factories and storage ------------------------------------------------
    qData* newOfSameType(const std::uint32_t* dims, int* err) const override;
    qData* clone(const std::uint32_t* dims, int* err) const override;
    // A clone that carries a character table.
    qData* cloneDeep(const std::uint32_t* dims, std::uint32_t depth, int typeCode, int* err) const override;
    void resize(const std::uint32_t* oldDims, const std::uint32_t* newDims, int* err) override;
    // resize, then a character table for the new count; on failure the array
    // is released and 36 stored.
    void resizeDeep(const std::uint32_t* oldDims, const std::uint32_t* newDims, std::uint32_t depth, int typeCode,
                    int* err) override;
    std::uint64_t byteSize(const std::uint32_t* dims) const override;
    void readFromTape(const std::uint32_t* dims, qTape& tape) override;
    void writeToTape(const std::uint32_t* dims, qTape& tape) const override;
    int readFromFileStream(const std::uint32_t* dims, qFileStream& stream) override;
    int writeToFileStream(const std::uint32_t* dims, qFileStream& stream) const override;
    void syncLength(const std::uint32_t* dims) override;

    // --- what the texts take --------------------------------------------------
    // The heap bytes of the texts as the variable holding the array last
    // counted them (qVar::heldBytes), so that a variable whose texts did not
    // change since is not walked again; whether the count is still right is
    // the variable's to say. False when none is kept (none made, or one of
    // 4 GiB or more).
    bool keptTextBytes(std::uint64_t* bytes) const {
        if (textBytes_ == noTextBytes) return false;
        *bytes = textBytes_;
        return true;
    }
    void keepTextBytes(std::uint64_t bytes) const {
        textBytes_ = bytes < noTextBytes ? static_cast<std::uint32_t>(bytes) : noTextBytes;
    }

    // --- assignment and clearing ---------------------------------------------
    // Masks act through their boolean buffer; a mask without one selects
    // nothing.
    void assignFrom(const qData* src, const std::uint32_t* dims, const qData* mask, int sense) override;
    void assignRangeFrom(std::uint32_t start, const qData* src, std::uint32_t count, const qData* mask,
                         int sense) override;
    void assignElementFrom(std::uint32_t i, const qData* src, std::uint32_t j) override;
    void fillFrom(const std::uint32_t* dims, const qData* value) override;
    void release(const std::uint32_t* dims) override;
    // Every element becomes "0".
    void clear(const std::uint32_t* dims) override;
    void clearByMask(const std::uint32_t* dims, const qData* mask, int zeroWhereFalse) override;

    // --- concatenation ---------------------------------------------------------
    void addInPlace(const qData* other, const std::uint32_t* dims) override;
    // A null dims marks a scalar operand; of two vectors the longer one's
    // tail is copied.
    void addFrom(const qData* a, const qData* b, const std::uint32_t* dimsA, const std::uint32_t* dimsB) override;

    // --- truth tests -------------------------------------------------------------
    int isPositiveAt(std::uint32_t i) const override { return !getStringAt(i).empty(); }
    int isNonNegativeAt(std::uint32_t) const override { return 1; }
    int isNegativeAt(std::uint32_t) const override { return 0; }
    int isNonPositiveAt(std::uint32_t i) const override { return getStringAt(i).empty(); }
    int isZeroAt(std::uint32_t i) const override { return getStringAt(i).empty(); }
    int isNonZeroAt(std::uint32_t i) const override { return !getStringAt(i).empty(); }

    // --- comparisons, search and order ------------------------------------------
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
    // The caller seeds result with element 0.
    void maxInto(const std::uint32_t* dims, qData* result) const override;
    void minInto(const std::uint32_t* dims, qData* result) const override;
    std::uint32_t indexOf(const std::uint32_t* dims, const qData* value) const override;
    void indexOfInto(const std::uint32_t* dims, const qData* value, std::uint32_t* out) const override;
    std::uint32_t indexOfMax(const std::uint32_t* dims) const override;
    std::uint32_t indexOfMin(const std::uint32_t* dims) const override;
    // Ascending by the bytes before each text's first NUL; not stable.
    void sortInPlace(const std::uint32_t* dims) override;
    void sortFrom(const qData* src, const std::uint32_t* dims) override;

    // --- text operations ------------------------------------------------------------
    // Element-wise over the shortest of the counts given (a null count list
    // marks a scalar argument, which serves every element).
    void setTextLength(const qData* length, const std::uint32_t* dims, const std::uint32_t* lengthDims) override;
    void toUpperFrom(const qData* src, const std::uint32_t* dims) override;
    void toLowerFrom(const qData* src, const std::uint32_t* dims) override;
    void substringFrom(const qData* src, const qData* start, const qData* count, const std::uint32_t* dims,
                       const std::uint32_t* startDims, const std::uint32_t* countDims) override;
    void insertText(const qData* position, const qData* text, const std::uint32_t* dims,
                    const std::uint32_t* positionDims, const std::uint32_t* textDims) override;
    void deleteText(const qData* position, const qData* count, const std::uint32_t* dims,
                    const std::uint32_t* positionDims, const std::uint32_t* countDims) override;

    // --- text forms and input (values/string/strarrayio.cpp) ------------------------------------
    // One word of the text per element; elements past the last word empty.
    void parseText(const std::uint32_t* dims, const qString& text) override;
    void parseTextAt(const std::uint32_t* dims, const qData* text, std::uint32_t* offset) override;
    void formatToStream(const std::uint32_t* dims, std::ostream& stream, const int* width,
                        const double* zeroThreshold) const override;
    void formatIntoText(const std::uint32_t* dims, qData* strDst, int precision, int width, int flags,
                        const double* zeroThreshold) const override;
    void readFromInput(const std::uint32_t* dims, qInputReader* input) override;
    void readElementFromInput(std::uint32_t i, qInputReader* input) override;
    void readStringFromInput(const std::uint32_t* dims, qInputReader* input) override;
    void readFromFile(const std::uint32_t* dims, qDataFile* file) override;
    void readElementFromFile(std::uint32_t i, qDataFile* file) override;
    void readLineFromFile(const std::uint32_t* dims, qDataFile* file) override;
    void writeToFile(const std::uint32_t* dims, qDataFile* file, int width,
                     const double* zeroThreshold) const override;
    void writeElementToFile(std::uint32_t i, qDataFile* file, int width,
                            const double* zeroThreshold) const override;

private:
    // The number of elements an operation over dims may touch.
    std::uint32_t span(const std::uint32_t* dims) const;
    // Builds `count` elements (copies of source when given) and, when asked,
    // a table; on failure frees what was made and returns false.
    using qData::build;
    bool build(std::uint32_t count, const qString* source, bool withTable);
    // A new table for the current elements, replacing any old one; false
    // (and the old table kept) when it cannot be allocated.
    bool buildTable();
    void refreshEntry(std::uint32_t i) {
        if (charTable_ && i < count_) charTable_[i] = strings_[i].data();
    }
    // The entries of the elements from `from` on.
    void refreshTable(std::uint32_t from = 0);
    // resize to fewer elements: it stands whatever the heap answers.
    void shrink(std::uint32_t newCount);
    // Moves the first `count` elements into `block`, which takes the old
    // block's place.
    void moveStrings(qString* block, std::uint32_t count);

    qString* strings_ = nullptr;
    char** charTable_ = nullptr;
    std::uint32_t count_ = 0;
    std::uint32_t room_ = 0;       // elements strings_ has room for; 0: just count_
    std::uint32_t tableRoom_ = 0;  // entries charTable_ has room for; 0: just count_
    // See keptTextBytes; in the room the fields above leave, so that an
    // array takes no more than it did.
    static constexpr std::uint32_t noTextBytes = UINT32_MAX;
    mutable std::uint32_t textBytes_ = noTextBytes;
};
