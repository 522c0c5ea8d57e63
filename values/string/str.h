// qStr: the language's string scalar, one text of single bytes.
//
// Everything a string does not do (arithmetic other than concatenation,
// numeric functions) keeps the harmless defaults of qData. Positions and
// counts given as values are truncated toward zero and clamped to the text;
// the text operations report no errors.
#pragma once

#include "core/text/qstring.h"
#include "values/value/qdata.h"

class qStr : public qData {
public:
    qStr() = default;
    explicit qStr(const qString& text) : text_(text) {}

    // --- access --------------------------------------------------------------
    qString& getString() const override { return text_; }
    qString& getStringAt(std::uint32_t) const override { return text_; }
    // The characters, which outside code may overwrite within the length
    // (syncLength follows).
    void* getStorage() const override { return text_.data(); }
    qData* getElementAt(std::uint32_t) const override { return const_cast<qStr*>(this); }
    void setString(const qString& text) override { text_ = text; }
    void setStringAt(std::uint32_t, const qString& text) override { text_ = text; }

    // --- factories and storage ------------------------------------------------
    qData* newOfSameType(const std::uint32_t* dims, int* err) const override;
    // The copy ends at the text's first NUL.
    qData* clone(const std::uint32_t* dims, int* err) const override;
    std::uint64_t byteSize(const std::uint32_t* dims) const override { return text_.size() + 5; }
    void readFromTape(const std::uint32_t* dims, qTape& tape) override;
    void writeToTape(const std::uint32_t* dims, qTape& tape) const override;
    int readFromFileStream(const std::uint32_t* dims, qFileStream& stream) override;
    int writeToFileStream(const std::uint32_t* dims, qFileStream& stream) const override;
    void syncLength(const std::uint32_t* dims) override;

    // --- assignment and clearing ---------------------------------------------
    // With a mask, its first element decides for the whole text.
    void assignFrom(const qData* src, const std::uint32_t* dims, const qData* mask, int sense) override;
    void assignFromElement(const qData* src, std::uint32_t j) override { text_ = src->getStringAt(j); }
    void release(const std::uint32_t*) override { text_.clear(); }
    void clear(const std::uint32_t*) override { text_.clear(); }
    void clearByMask(const std::uint32_t* dims, const qData* mask, int zeroWhereFalse) override;

    // --- concatenation ---------------------------------------------------------
    void addInPlace(const qData* other, const std::uint32_t* dims) override;
    // This value becomes a + b in a text of its own, built by sum().
    void addFrom(const qData* a, const qData* b, const std::uint32_t* dimsA, const std::uint32_t* dimsB) override;
    // a + b in a new text. A recursion's level is charged the room its texts
    // hold, so whatever puts a sum into a variable must leave it the room
    // this gives, or keep a room that equals it (sumRoom).
    static qString sum(const qString& a, const qString& b);
    // The room sum() gives a text of n characters: the C++ library's room
    // for a short text, else room for n made at least twice that (the
    // library's growth from the short room), as a test checks. The short
    // room is written out: not every compiler takes an empty string's
    // capacity as a constant, and the test compares it with the library's.
    static constexpr std::size_t shortRoom = 15;
    static constexpr std::size_t sumRoom(std::size_t n) {
        return n <= shortRoom ? shortRoom : n < 2 * shortRoom ? 2 * shortRoom : n;
    }

    // --- truth tests: a text is "non-zero" when it is not empty ----------------
    int isPositiveAt(std::uint32_t) const override { return !text_.empty(); }
    int isNonNegativeAt(std::uint32_t) const override { return 1; }
    int isNegativeAt(std::uint32_t) const override { return 0; }
    int isNonPositiveAt(std::uint32_t) const override { return text_.empty(); }
    int isZeroAt(std::uint32_t) const override { return text_.empty(); }
    int isNonZeroAt(std::uint32_t) const override { return !text_.empty(); }

    // --- comparisons (byte-wise, values/string/strtext.h) --------------------------------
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
    void maxInto(const std::uint32_t* dims, qData* result) const override { result->setString(text_); }
    void minInto(const std::uint32_t* dims, qData* result) const override { result->setString(text_); }

    // --- text operations ----------------------------------------------------------
    void setTextLength(const qData* length, const std::uint32_t* dims, const std::uint32_t* lengthDims) override;
    void toUpperFrom(const qData* src, const std::uint32_t* dims) override;
    void toLowerFrom(const qData* src, const std::uint32_t* dims) override;
    void substringFrom(const qData* src, const qData* start, const qData* count, const std::uint32_t* dims,
                       const std::uint32_t* startDims, const std::uint32_t* countDims) override;
    void insertText(const qData* position, const qData* text, const std::uint32_t* dims,
                    const std::uint32_t* positionDims, const std::uint32_t* textDims) override;
    void deleteText(const qData* position, const qData* count, const std::uint32_t* dims,
                    const std::uint32_t* positionDims, const std::uint32_t* countDims) override;

    // --- text forms and input -------------------------------------------------------
    void parseText(const std::uint32_t* dims, const qString& text) override { text_ = text; }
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
    mutable qString text_;
};
