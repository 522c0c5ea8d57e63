// The boolean array's storage, assignment, and its text and raw forms.
#include <cstring>
#include <istream>
#include <ostream>
#include <sstream>

#include "boolarray.h"
#include "core/runtime/heap.h"
#include "core/streams/stream.h"
#include "values/arraystore.h"
#include "values/file/datafile.h"
#include "values/file/inputreader.h"
#include "values/file/scanners.h"
#include "values/file/streamnumber.h"
#include "values/formatscratch.h"
#include "values/value/mask.h"

using arraystore::countOf;

namespace {

// Null means either no mask or a mask without a boolean buffer; callers that treat the two
// differently test the mask pointer as well.
const std::uint8_t* maskBytes(const qData* mask) { return mask ? mask->getBoolBuffer() : nullptr; }

// Compares before narrowing: 256 gives 1, where a plain cast to a byte would give 0.
std::uint8_t truth(int b) { return b != 0 ? 1 : 0; }

// Reads digits into x[0..n) from the stream, '0' false and any other digit
// true; returns the count read (the rest keep their bytes).
std::uint32_t readDigits(std::istream& in, std::uint8_t* x, std::uint32_t n) {
    for (std::uint32_t i = 0; i < n; ++i) {
        if (!skipToNextDigit(in)) return i;
        // Each digit is an element of its own, so "102" reads as true, false, true.
        x[i] = truth(in.get() != '0');
    }
    return n;
}

void writeOne(std::ostream& stream, int width, const char* text) {
    stream.width(width);
    streamnumber::writePadded(stream, text);
    // Without a field width nothing would keep neighbouring values apart, so a blank follows each
    // one.
    if (width == 0) stream.put(' ');
}

}  // namespace

// The pointer is typed double*, but the block holds one byte per element, zero for false; sizes
// and offsets here count bytes.
qBoolArray::qBoolArray(std::uint32_t count)
    : storage_(static_cast<double*>(arraystore::allocElements(count, 1, true))) {}

qBoolArray::~qBoolArray() { release(nullptr); }

// The dims are not needed, as the block is one flat run with nothing to free per element. Clearing
// the pointer keeps the destructor from freeing the same block again.
void qBoolArray::release(const std::uint32_t*) {
    heap::free(storage_);
    storage_ = nullptr;
    room_ = 0;
}

// --- factories and storage -------------------------------------------------------------------

qData* qBoolArray::newOfSameType(const std::uint32_t* dims, int* err) const {
    return validOrNull(new qBoolArray(countOf(dims)), err);
}

qData* qBoolArray::clone(const std::uint32_t* dims, int* err) const {
    const std::uint32_t n = countOf(dims);
    qBoolArray* copy = new qBoolArray();
    // Sized by the count alone, so spare room in the source is not carried over; no zero fill,
    // because the copy overwrites the elements.
    if (copy) copy->storage_ = static_cast<double*>(arraystore::allocElements(n, 1, false));
    if (copy && copy->storage_ && n > 0) std::memcpy(copy->storage_, storage_, n);
    return validOrNull(copy, err);
}

// The block may move, so the pointer is stored back; after a failed growth it is still the old
// one. Growing from 4 to 6 is exact and sets the room to 6; growing on to 7 takes room for 6 + 3 =
// 9, so 8 and 9 then need no heap.
void qBoolArray::resize(const std::uint32_t* oldDims, const std::uint32_t* newDims, int* err) {
    void* p = storage_;
    arraystore::resizeElements(&p, &room_, 1, countOf(oldDims), countOf(newDims), err);
    storage_ = static_cast<double*>(p);
}

std::uint64_t qBoolArray::byteSize(const std::uint32_t* dims) const { return countOf(dims); }

void qBoolArray::collectLeafBuffers(const std::uint32_t*, double** realTable, double**,
                                    std::uint32_t* index) const {
    // Adds one entry and moves the caller's index on. The entry is the array's own block, so it
    // goes stale when a resize moves that block.
    realTable[(*index)++] = storage_;
}

// --- assignment ------------------------------------------------------------------------------------

void qBoolArray::fillFrom(const std::uint32_t* dims, const qData* value) {
    std::memset(storage_, static_cast<std::uint8_t>(value->getBool()), countOf(dims));
}

void qBoolArray::setAllTrue(const std::uint32_t* dims) { std::memset(storage_, 1, countOf(dims)); }

// A source with a boolean buffer is copied element by element; one without gives its single value
// to every selected element. No mask selects everything, but a mask that has no boolean buffer
// selects nothing.
void qBoolArray::assignFrom(const qData* src, const std::uint32_t* dims, const qData* mask, int sense) {
    const std::uint32_t n = countOf(dims);
    std::uint8_t* out = bytes();
    const std::uint8_t* from = src->getBoolBuffer();
    const std::uint8_t s = from ? 0 : static_cast<std::uint8_t>(src->getBool());
    if (mask == nullptr) {
        if (from == nullptr)
            std::memset(out, s, n);
        else if (from != out && n > 0)
            std::memmove(out, from, n);
        return;
    }
    const std::uint8_t* m = maskBytes(mask);
    if (m == nullptr) return;
    for (std::uint32_t i = 0; i < n; ++i)
        if (senseSelects(m[i], sense)) out[i] = from ? from[i] : s;
}

// The target and the mask are indexed from start, the source from 0: start 5 and count 3 write
// elements 5 to 7 from source elements 0 to 2. The caller must keep start + count within the
// array, as nothing here checks it.
void qBoolArray::assignRangeFrom(std::uint32_t start, const qData* src, std::uint32_t count, const qData* mask,
                                 int sense) {
    const std::uint8_t* m = maskBytes(mask);
    if (mask != nullptr && m == nullptr) return;
    std::uint8_t* out = bytes();
    const std::uint8_t* from = src->getBoolBuffer();
    // A single value goes to the element at start only, whatever count says.
    if (from == nullptr) {
        if (m == nullptr || senseSelects(m[start], sense)) out[start] = static_cast<std::uint8_t>(src->getBool());
        return;
    }
    for (std::uint32_t k = 0; k < count; ++k)
        if (m == nullptr || senseSelects(m[start + k], sense)) out[start + k] = from[k];
}

void qBoolArray::assignElementFrom(std::uint32_t i, const qData* src, std::uint32_t j) {
    bytes()[i] = static_cast<std::uint8_t>(src->getBoolAt(j));
}

void qBoolArray::clear(const std::uint32_t* dims) { std::memset(storage_, 0, countOf(dims)); }

// Unlike in assignFrom, a missing mask selects nothing here and the array stays as it is.
void qBoolArray::clearByMask(const std::uint32_t* dims, const qData* mask, int zeroWhereFalse) {
    const std::uint8_t* m = maskBytes(mask);
    if (m == nullptr) return;
    const std::uint32_t n = countOf(dims);
    std::uint8_t* out = bytes();
    for (std::uint32_t i = 0; i < n; ++i)
        if (senseSelects(m[i], zeroWhereFalse)) out[i] = 0;
}

// --- text forms ----------------------------------------------------------------------------------------

void qBoolArray::parseText(const std::uint32_t* dims, const qString& text) {
    const std::uint32_t n = countOf(dims);
    std::istringstream in(text);
    const std::uint32_t read = readDigits(in, bytes(), n);
    // Elements the text has no digit for become false: "10" read into four elements gives 1, 0, 0,
    // 0. The count read never exceeds n, so the difference cannot wrap.
    std::memset(bytes() + read, 0, n - read);
}

// Reads from *offset and moves it past what was consumed, so that successive calls walk through
// one text. With "1 0 1", offset 2 and two elements, the rest "0 1" is read whole and the offset
// becomes 5. Elements without a digit keep their values, unlike in parseText.
void qBoolArray::parseTextAt(const std::uint32_t* dims, const qData* text, std::uint32_t* offset) {
    const qString& all = text->getString();
    if (all.size() <= *offset) return;
    std::istringstream in(all.substr(*offset));
    readDigits(in, bytes(), countOf(dims));
    // The buffer is asked directly because tellg answers -1 once the stream has failed, as it may
    // after running out of digits. A negative position counts the whole rest as consumed.
    const std::streamoff taken = in.rdbuf()->pubseekoff(0, std::ios_base::cur, std::ios_base::in);
    *offset += taken < 0 ? static_cast<std::uint32_t>(all.size() - *offset) : static_cast<std::uint32_t>(taken);
}

// Writes letters, whereas formatIntoText and writeToFile write the digits that the reading methods
// look for.
void qBoolArray::formatToStream(const std::uint32_t* dims, std::ostream& stream, const int* width,
                                const double*) const {
    const int w = width ? *width : 0;
    const std::uint32_t n = countOf(dims);
    for (std::uint32_t i = 0; i < n; ++i) writeOne(stream, w, bytes()[i] ? "T" : "F");
}

void qBoolArray::formatIntoText(const std::uint32_t* dims, qData* strDst, int, int width, int,
                                const double*) const {
    if (strDst == nullptr) return;
    numformat::BoundedText& scratch = formatScratch();
    // The flags play no part: the digit stands at the right of its field.
    const std::size_t padding = width > 1 ? static_cast<std::size_t>(width - 1) : 0;
    const std::uint32_t n = countOf(dims);
    // Stops once the scratch buffer is full, so a long array is cut off there. Width 4 gives three
    // blanks and the digit, width 1 the bare digits side by side, and width 0 a blank after each
    // digit.
    for (std::uint32_t i = 0; i < n && !scratch.full(); ++i) {
        scratch.writeFill(' ', padding);
        scratch.write(bytes()[i] ? "1" : "0");
        if (width == 0) scratch.write(" ");
    }
    // Appends, so text already in the destination stays in front.
    strDst->getString().append(scratch.view());
}

namespace {
// The next digit of the run-time input into *b; 0 at the end of the input.
int readDigit(qInputReader* input, std::uint8_t* b) {
    if (!input->skipToDigit()) return 0;
    char c = '0';
    input->readChar(&c);
    *b = truth(c != '0');
    return 1;
}
}  // namespace

void qBoolArray::readFromInput(const std::uint32_t* dims, qInputReader* input) {
    if (input == nullptr) return;
    const std::uint32_t n = countOf(dims);
    // The work is done in the condition: the loop ends at the first missing digit, and the
    // elements from there on keep their values.
    for (std::uint32_t i = 0; i < n && readDigit(input, bytes() + i); ++i) {
    }
}

void qBoolArray::readElementFromInput(std::uint32_t i, qInputReader* input) {
    if (input) readDigit(input, bytes() + i);
}

void qBoolArray::readFromFile(const std::uint32_t* dims, qDataFile* file) {
    if (file == nullptr) return;
    const std::uint32_t n = countOf(dims);
    // The binary form is the bare element bytes without a count, so the dims must already match
    // what writeToFile wrote.
    if (file->isBinary())
        file->stream().read(reinterpret_cast<char*>(bytes()), n);
    else
        readDigits(file->stream(), bytes(), n);
}

void qBoolArray::readElementFromFile(std::uint32_t i, qDataFile* file) {
    if (file) readDigits(file->stream(), bytes() + i, 1);
}

void qBoolArray::writeToFile(const std::uint32_t* dims, qDataFile* file, int width, const double*) const {
    if (file == nullptr) return;
    const std::uint32_t n = countOf(dims);
    // The width has no meaning for raw bytes and is ignored.
    if (file->isBinary()) {
        file->stream().write(reinterpret_cast<const char*>(bytes()), n);
        return;
    }
    for (std::uint32_t i = 0; i < n; ++i) writeOne(file->stream(), width, bytes()[i] ? "1" : "0");
}

void qBoolArray::writeElementToFile(std::uint32_t i, qDataFile* file, int width, const double*) const {
    if (file) writeOne(file->stream(), width, bytes()[i] ? "1" : "0");
}

// No count is on the tape, so the caller has to size the array as it was when written. Nothing is
// returned; a failure shows only in the tape's error state.
void qBoolArray::readFromTape(const std::uint32_t* dims, qTape& tape) {
    arraystore::readRaw(tape, storage_, countOf(dims));
}

void qBoolArray::writeToTape(const std::uint32_t* dims, qTape& tape) const {
    arraystore::writeRaw(tape, storage_, countOf(dims));
}

// Returns 1 while the stream's error flag is clear, else 0, after which the elements may be only
// partly replaced.
int qBoolArray::readFromFileStream(const std::uint32_t* dims, qFileStream& stream) {
    return arraystore::readRaw(stream, storage_, countOf(dims));
}

int qBoolArray::writeToFileStream(const std::uint32_t* dims, qFileStream& stream) const {
    return arraystore::writeRaw(stream, storage_, countOf(dims));
}
