// The real array's storage: making, copying and resizing the buffer,
// element access, masked assignment and the conversions from strings.
#include <cstring>
#include <sstream>

#include "core/runtime/heap.h"
#include "realarray.h"
#include "realarray_loops.h"
#include "values/arraystore.h"
#include "values/file/scanners.h"
#include "values/formatscratch.h"
#include "values/value/mask.h"

using arraystore::countOf;

namespace {

// Only a boolean array selects element by element; any other mask value
// leaves the target alone.
const std::uint8_t* maskBytes(const qData* mask) { return mask ? mask->getBoolBuffer() : nullptr; }

bool selects(const std::uint8_t* bytes, std::uint32_t i, int sense) { return senseSelects(bytes[i], sense); }

}  // namespace

// This form takes an element count and leaves the pointer unchecked; newOfSameType passes the
// finished object through validOrNull, which also receives the error word.
qRealArray::qRealArray(std::uint32_t count)
    : buffer_(static_cast<double*>(arraystore::allocElements(count, sizeof(double), true))) {}

// release ignores its dimensions argument, so null is enough here.
qRealArray::~qRealArray() { release(nullptr); }

// The pointer and the room are reset together with the free. The destructor calls this again even
// after an explicit release, and must not then find the address of a block already given back.
void qRealArray::release(const std::uint32_t*) {
    heap::free(buffer_);
    buffer_ = nullptr;
    room_ = 0;
}

// --- factories and storage ---------------------------------------------------------------

qData* qRealArray::newOfSameType(const std::uint32_t* dims, int* err) const {
    // Only the element count is taken over, not the values; clone is the one that copies them.
    return validOrNull(new qRealArray(countOf(dims)), err);
}

// The dimensions must be those of this array, because n elements are read from its own buffer.
qData* qRealArray::clone(const std::uint32_t* dims, int* err) const {
    const std::uint32_t n = countOf(dims);
    qRealArray* copy = new qRealArray();
    // Allocated here instead of through the counting constructor, which passes true as the last
    // argument: the copy below overwrites all n elements anyway.
    if (copy) copy->buffer_ = static_cast<double*>(arraystore::allocElements(n, sizeof(double), false));
    // A failed allocation skips the copy and leaves validOrNull to deal with the object. The test
    // on n keeps memcpy away from an empty array, whose pointers need not be valid.
    if (copy && copy->buffer_ && n > 0) std::memcpy(copy->buffer_, buffer_, n * sizeof(double));
    return validOrNull(copy, err);
}

void qRealArray::resize(const std::uint32_t* oldDims, const std::uint32_t* newDims, int* err) {
    // The helper takes a void**, and a double* member cannot be passed as one, so the pointer
    // travels through a local and is stored back afterwards. The block may have moved, so
    // addresses taken from the buffer before a resize must not be used after it.
    void* p = buffer_;
    arraystore::resizeElements(&p, &room_, sizeof(double), countOf(oldDims), countOf(newDims), err);
    buffer_ = static_cast<double*>(p);
}

std::uint64_t qRealArray::byteSize(const std::uint32_t* dims) const {
    // Widened before the multiplication, so the product is 64 bits whatever the size of size_t:
    // 536870912 elements give 4294967296 bytes, one more than 32 bits can hold.
    return static_cast<std::uint64_t>(countOf(dims)) * sizeof(double);
}

void qRealArray::collectLeafBuffers(const std::uint32_t*, double** realTable, double**,
                                    std::uint32_t* index) const {
    // Hands out the live buffer, not a copy, and moves the shared index on by one so that the next
    // leaf fills the next slot. The table for imaginary parts is left alone.
    realTable[(*index)++] = buffer_;
}

// --- setters and assignment ----------------------------------------------------------------

void qRealArray::fillReal(const std::uint32_t* dims, const double* x) {
    const std::uint32_t n = countOf(dims);
    for (std::uint32_t i = 0; i < n; ++i) buffer_[i] = *x;
}

void qRealArray::fillFrom(const std::uint32_t* dims, const qData* value) {
    // fillReal stores what it is given, so the scalar has to pass through realloop::stored first,
    // once for the whole fill.
    const double x = realloop::stored(value->getReal());
    fillReal(dims, &x);
}

// A source with a real buffer is copied element by element; one without is a scalar spread over
// the target. Without a mask every element is set. An array source and a boolean mask must each
// cover all n elements.
void qRealArray::assignFrom(const qData* src, const std::uint32_t* dims, const qData* mask, int sense) {
    const std::uint32_t n = countOf(dims);
    const double* from = src->getRealBuffer();
    // The 0.0 is only a filler for array sources and is never stored, since s is read only when
    // from is null.
    const double s = from ? 0.0 : realloop::stored(src->getReal());
    if (mask == nullptr) {
        if (from == nullptr)
            fillReal(dims, &s);
        else if (from != buffer_ && n > 0)
            std::memmove(buffer_, from, n * sizeof(double));
        return;
    }
    const std::uint8_t* bytes = maskBytes(mask);
    if (bytes == nullptr) return;
    // Unselected elements keep their values: with target 1, 2, 3, source 7, 8, 9 and only index 1
    // selected, the result is 1, 8, 3.
    for (std::uint32_t i = 0; i < n; ++i)
        if (selects(bytes, i, sense)) buffer_[i] = from ? from[i] : s;
}

void qRealArray::assignRangeFrom(std::uint32_t start, const qData* src, std::uint32_t count, const qData* mask,
                                 int sense) {
    const std::uint8_t* bytes = maskBytes(mask);
    // After this test a null bytes pointer can only mean that no mask was given, which the code
    // below treats as everything selected.
    if (mask != nullptr && bytes == nullptr) return;
    const double* from = src->getRealBuffer();
    if (from == nullptr) {
        // A scalar sets only the first element of the range.
        if (bytes == nullptr || selects(bytes, start, sense)) buffer_[start] = realloop::stored(src->getReal());
        return;
    }
    // The source is indexed from 0 but the mask by target position: with start 4 and count 3,
    // from[0] to from[2] go to elements 4 to 6, tested against mask bytes 4 to 6. The caller must
    // keep start + count within the target and the mask.
    for (std::uint32_t k = 0; k < count; ++k)
        if (bytes == nullptr || selects(bytes, start + k, sense)) buffer_[start + k] = from[k];
}

void qRealArray::assignElementFrom(std::uint32_t i, const qData* src, std::uint32_t j) {
    buffer_[i] = realloop::stored(src->getRealAt(j));
}

void qRealArray::imagPartFrom(const qData* src, const std::uint32_t* dims) {
    const double* im = src->getImagBuffer();
    const std::uint32_t n = countOf(dims);
    if (im == nullptr) {
        // A real source has no imaginary parts: they are all zero.
        std::memset(buffer_, 0, n * sizeof(double));
        return;
    }
    // memmove, because it stays correct even if the source's imaginary buffer overlaps this one.
    std::memmove(buffer_, im, n * sizeof(double));
}

// A real number is its own conjugate, so this is a plain copy; with no mask the sense 0 is not
// looked at.
void qRealArray::conjugateFrom(const qData* src, const std::uint32_t* dims) { assignFrom(src, dims, nullptr, 0); }

// All bits zero is 0.0 in the IEEE format, so the bytes can be cleared directly.
void qRealArray::clear(const std::uint32_t* dims) { std::memset(buffer_, 0, countOf(dims) * sizeof(double)); }

void qRealArray::clearByMask(const std::uint32_t* dims, const qData* mask, int zeroWhereFalse) {
    const std::uint8_t* bytes = maskBytes(mask);
    // A null mask clears nothing here, whereas in assignFrom it means the whole array.
    if (bytes == nullptr) return;
    const std::uint32_t n = countOf(dims);
    for (std::uint32_t i = 0; i < n; ++i)
        if (selects(bytes, i, zeroWhereFalse)) buffer_[i] = 0.0;
}

// --- strings ----------------------------------------------------------------------------------

void qRealArray::stringLengthsFrom(const qData* strSrc, const std::uint32_t* dims) {
    const std::uint32_t n = countOf(dims);
    const qString* texts = strSrc->getStringBuffer();
    for (std::uint32_t i = 0; i < n; ++i)
        buffer_[i] = static_cast<double>((texts ? texts[i] : strSrc->getStringAt(i)).size());
}

void qRealArray::findSubstringFrom(const qData* text, const qData* pattern, const std::uint32_t* dimsText,
                                   const std::uint32_t* dimsPattern) {
    const std::uint32_t nt = countOf(dimsText);
    // Null pattern dimensions mean one pattern for all texts. Otherwise text i is paired with
    // pattern i: with 5 texts and 3 patterns, 0 to 2 are searched and 3 and 4 get -1.
    const std::uint32_t n = dimsPattern ? std::min(nt, dimsPattern[0]) : nt;
    for (std::uint32_t i = 0; i < n; ++i) {
        const qString& p = dimsPattern ? pattern->getStringAt(i) : pattern->getString();
        const std::size_t at = text->getStringAt(i).find(p);
        // Positions count from 0, so "nan" in "banana" gives 2.
        buffer_[i] = at == qString::npos ? -1.0 : static_cast<double>(at);
    }
    // Texts without a pattern of their own are not searched: -1, absent,
    // whatever the result held (0 would read as found at the start).
    for (std::uint32_t i = n; i < nt; ++i) buffer_[i] = -1.0;
}

void qRealArray::parseFrom(const qData* strSrc, const std::uint32_t* dims) {
    const std::uint32_t n = countOf(dims);
    for (std::uint32_t i = 0; i < n; ++i) {
        const qString& text = strSrc->getStringAt(i);
        // Skips blanks and the control codes 9 to 13, tab to carriage return. In an all-blank text
        // start ends at size(), where substr still validly gives an empty string.
        std::size_t start = 0;
        while (start < text.size() && (text[start] == ' ' || (text[start] >= 9 && text[start] <= 13))) ++start;
        // A text that does not start with a number gives 0, as in a new
        // result, whatever a recycled one held.
        std::istringstream in(text.substr(start));
        // Declared inside the loop so that a number from one text cannot carry over to the next.
        double x = 0.0;
        readNumber(in, &x);
        buffer_[i] = x;
    }
}

void qRealArray::formatInto(qData* strDst, const std::uint32_t* dims) const {
    if (strDst == nullptr) return;
    const std::uint32_t n = countOf(dims);
    // "%G": six significant digits, capital exponent letter, INF and NAN.
    const numformat::StreamFormat g{6, 0, numformat::fmtUppercase, ' '};
    for (std::uint32_t i = 0; i < n; ++i) {
        // Requested anew for each element, as every one becomes a string of its own;
        // formatIntoText asks once because its numbers gather in one text.
        numformat::BoundedText& scratch = formatScratch();
        scratch.writeReal(buffer_[i], g);
        strDst->setStringAt(i, qString(scratch.view()));
    }
}
