/*
 * Carries out the operations of a single text value. The object holds one text, so the dims
 * arguments go unread and an element index matters at most to the other operand. Operands are
 * reached through the value interface (getString, getReal, getBool), while the text rules, such as
 * comparing, cutting and padding, come from strtext. An operand may be the very object being
 * changed, so routines that still need it after their first write work from a copy.
 */
#include "str.h"

#include "core/streams/stream.h"
#include "strtext.h"
#include "values/file/datafile.h"
#include "values/file/inputreader.h"
#include "values/value/mask.h"

namespace {

// The comparisons below test only the sign of this one result, so they all follow the same order
// and cannot contradict each other.
int order(const qString& a, const qData* other) { return strtext::compare(a, other->getString()); }
// The index picks an element of the other operand only; this side is the same text for every i, so
// one string can be compared with each element of an array.
int orderAt(const qString& a, const qData* other, std::uint32_t i) {
    return strtext::compare(a, other->getStringAt(i));
}

}  // namespace

qData* qStr::newOfSameType(const std::uint32_t*, int* err) const { return validOrNull(new qStr, err); }

// The cut is made on the copy, so the source keeps its bytes: a text of five bytes whose third is
// NUL is cloned as two characters and stays five long itself.
qData* qStr::clone(const std::uint32_t*, int* err) const {
    qString copy = text_;
    strtext::cutAtNul(copy);
    return validOrNull(new qStr(copy), err);
}

void qStr::readFromTape(const std::uint32_t*, qTape& tape) { tape.readString(text_); }

void qStr::writeToTape(const std::uint32_t*, qTape& tape) const { tape.writeString(text_); }

int qStr::readFromFileStream(const std::uint32_t*, qFileStream& stream) {
    stream.readString(text_);
    return stream.error() == 0;
}

int qStr::writeToFileStream(const std::uint32_t*, qFileStream& stream) const {
    stream.writeString(text_);
    return stream.error() == 0;
}

void qStr::syncLength(const std::uint32_t*) { strtext::cutAtNul(text_); }

// A mask that does not select leaves the old text in place; without a mask the assignment goes
// ahead whatever the sense is.
void qStr::assignFrom(const qData* src, const std::uint32_t*, const qData* mask, int sense) {
    if (mask && !senseSelects(mask->getBool(), sense)) return;
    text_ = src->getString();
}

// Unlike in assignFrom, a missing mask means that nothing happens.
void qStr::clearByMask(const std::uint32_t*, const qData* mask, int zeroWhereFalse) {
    // The mask's first element decides; the flag reads as a sense.
    if (mask && senseSelects(mask->getBool(), zeroWhereFalse)) text_.clear();
}

void qStr::addInPlace(const qData* other, const std::uint32_t*) { text_ += other->getString(); }

// The whole length is reserved before the first append, so the room depends on the total and not
// on how it is split: 10 + 10 and 1 + 19 characters both get the 30 that sumRoom(20) gives.
qString qStr::sum(const qString& a, const qString& b) {
    qString s;
    s.reserve(a.size() + b.size());
    s += a;
    s += b;
    return s;
}

void qStr::addFrom(const qData* a, const qData* b, const std::uint32_t*, const std::uint32_t*) {
    // Either operand may be this value: build aside, then take the result
    // with its room (a move would keep this text's own room for a short one).
    qString s = sum(a->getString(), b->getString());
    text_.swap(s);
}

int qStr::isGreater(const qData* other) const { return order(text_, other) > 0; }
int qStr::isGreaterAt(const qData* other, std::uint32_t i) const { return orderAt(text_, other, i) > 0; }
int qStr::isGreaterOrEqual(const qData* other) const { return order(text_, other) >= 0; }
int qStr::isGreaterOrEqualAt(const qData* other, std::uint32_t i) const { return orderAt(text_, other, i) >= 0; }
int qStr::isLess(const qData* other) const { return order(text_, other) < 0; }
int qStr::isLessAt(const qData* other, std::uint32_t i) const { return orderAt(text_, other, i) < 0; }
int qStr::isLessOrEqual(const qData* other) const { return order(text_, other) <= 0; }
int qStr::isLessOrEqualAt(const qData* other, std::uint32_t i) const { return orderAt(text_, other, i) <= 0; }
int qStr::isEqual(const qData* other) const { return order(text_, other) == 0; }
int qStr::isEqualAt(const qData* other, std::uint32_t i) const { return orderAt(text_, other, i) == 0; }
int qStr::isNotEqual(const qData* other) const { return order(text_, other) != 0; }
int qStr::isNotEqualAt(const qData* other, std::uint32_t i) const { return orderAt(text_, other, i) != 0; }

// The text counts as a list of one element, so it contains a value only by being equal to it.
int qStr::containsValue(const qData* value, const std::uint32_t*) const { return order(text_, value) == 0; }

void qStr::setTextLength(const qData* length, const std::uint32_t*, const std::uint32_t*) {
    strtext::setLength(text_, strtext::toInt(length->getReal()));
}

void qStr::toUpperFrom(const qData* src, const std::uint32_t*) { text_ = strtext::upper(src->getString()); }

void qStr::toLowerFrom(const qData* src, const std::uint32_t*) { text_ = strtext::lower(src->getString()); }

void qStr::substringFrom(const qData* src, const qData* start, const qData* count, const std::uint32_t*,
                         const std::uint32_t*, const std::uint32_t*) {
    // An absent count and a count of 0 both leave n at 0; the flag passed beside n tells them
    // apart.
    const std::int32_t n = count ? strtext::toInt(count->getReal()) : 0;
    text_ = strtext::substring(src->getString(), strtext::toInt(start->getReal()), count != nullptr, n);
}

void qStr::insertText(const qData* position, const qData* text, const std::uint32_t*, const std::uint32_t*,
                      const std::uint32_t*) {
    const qString inserted = text->getString();  // may be this value's own text
    strtext::insertAt(text_, strtext::toInt(position->getReal()), inserted);
}

void qStr::deleteText(const qData* position, const qData* count, const std::uint32_t*, const std::uint32_t*,
                      const std::uint32_t*) {
    const std::int32_t n = count ? strtext::toInt(count->getReal()) : 0;
    strtext::deleteAt(text_, strtext::toInt(position->getReal()), count != nullptr, n);
}

// Takes the next word from *offset on and stores the position reached, so repeated calls walk
// through the source. With the offset at or past the end, both the text and the offset stay as
// they were.
void qStr::parseTextAt(const std::uint32_t*, const qData* text, std::uint32_t* offset) {
    const qString source = text->getString();  // may be this value's own text
    if (*offset >= source.size()) return;
    std::size_t at = *offset;
    text_ = strtext::nextWord(source, &at);
    *offset = static_cast<std::uint32_t>(at);
}

void qStr::formatToStream(const std::uint32_t*, std::ostream& stream, const int* width, const double*) const {
    strtext::writePadded(stream, text_, width ? *width : 0);
}

// Appends to what the destination already holds. The padding is worked out from this text's own
// length, not the joined one, so each appended field gets its width by itself.
void qStr::formatIntoText(const std::uint32_t*, qData* strDst, int, int width, int, const double*) const {
    qString joined = strDst->getString();
    joined += text_;
    joined.append(strtext::paddingAfter(text_.size(), width), ' ');
    strDst->setString(joined);
}

void qStr::readFromInput(const std::uint32_t*, qInputReader* input) {
    input->skipInputBlanks(1);
    input->readWord(&text_);
}

// The null dims are harmless because readFromInput does not read them.
void qStr::readElementFromInput(std::uint32_t, qInputReader* input) { readFromInput(nullptr, input); }

// No blanks are skipped here, unlike in readFromInput, so leading blanks are left to
// readRestOfLine.
void qStr::readStringFromInput(const std::uint32_t*, qInputReader* input) { input->readRestOfLine(&text_); }

void qStr::readFromFile(const std::uint32_t*, qDataFile* file) { strtext::readScalarFromFile(file, text_); }

void qStr::readElementFromFile(std::uint32_t, qDataFile* file) { strtext::readScalarFromFile(file, text_); }

void qStr::readLineFromFile(const std::uint32_t*, qDataFile* file) {
    text_ = strtext::readLine(file->stream());
}

void qStr::writeToFile(const std::uint32_t*, qDataFile* file, int width, const double*) const {
    strtext::writeToFile(file, text_, width);
}

void qStr::writeElementToFile(std::uint32_t, qDataFile* file, int width, const double*) const {
    strtext::writeToFile(file, text_, width);
}
