// The complex array's storage: making, copying and resizing the two
// buffers, element access, assignment with and without masks, the raw
// forms, and the tests, comparisons and searches.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "complexarray.h"
#include "complexarray_operand.h"
#include "core/runtime/heap.h"
#include "core/streams/stream.h"
#include "values/arraystore.h"
#include "values/errorword.h"
#include "values/signword.h"
#include "values/value/finiterange.h"
#include "values/value/mask.h"

using arraystore::countOf;
using complexarray::Operand;

namespace {

// With zeroFill false the block's contents must be written before anything reads them. A null
// result means the heap refused, and the callers have to look for it.
double* allocParts(std::uint32_t n, bool zeroFill) {
    return static_cast<double*>(arraystore::allocElements(n, sizeof(double), zeroFill));
}

// Null comes back both for no mask and for a mask without bytes. Where the two cases differ, the
// caller has to test the mask pointer itself.
const std::uint8_t* maskBytes(const qData* mask) { return mask ? mask->getBoolBuffer() : nullptr; }

// The search's match of one part: a zero target only by a part whose high
// word is exactly 0, any other within a relative 2^-52. An infinite or NaN
// target matches nothing (its relative difference is NaN); it is answered
// before the arithmetic, which would raise the invalid flag, and the test
// compares quietly, so a search leaves no flag behind.
bool partMatches(double x, long double v) {
    // The test is on bits, not on value: -0.0 carries its sign in the high word and so does not
    // match, while a positive denormal below 2^-1042 has only low bits and does.
    if (v == 0.0L) return signword::highUnsigned(x) == 0;
    if (!std::isfinite(v)) return false;
    // The comparison is strict and relative to the target: for v = 1, x = 1 - 2^-53 matches and x
    // = 1 + 2^-52 does not. A NaN element makes isless answer false, so it matches no target.
    return std::isless(std::fabs((v - x) / v), 2.220446049250313e-16L);
}

}  // namespace

// Either allocation can fail on its own, so a new value is usable only after its validity has been
// checked, as newOfSameType does through validOrNull.
qComplexArray::qComplexArray(std::uint32_t n) : realBuffer_(allocParts(n, true)), imagBuffer_(allocParts(n, true)) {}

// The dimensions are not known here, and release does not read them.
qComplexArray::~qComplexArray() { release(nullptr); }

// Pointers and room are reset together, so a release followed by the destructor frees nothing
// twice and no room is claimed for blocks that are gone.
void qComplexArray::release(const std::uint32_t*) {
    heap::free(realBuffer_);
    heap::free(imagBuffer_);
    realBuffer_ = nullptr;
    imagBuffer_ = nullptr;
    room_ = 0;
}

// --- factories and storage -----------------------------------------------------------------

qData* qComplexArray::newOfSameType(const std::uint32_t* dims, int* err) const {
    return validOrNull(new qComplexArray(countOf(dims)), err);
}

// The blocks are left unfilled because the copy below overwrites all n elements. The source's
// room_ is not carried over: the new blocks are requested for n elements, without its spare.
qData* qComplexArray::clone(const std::uint32_t* dims, int* err) const {
    const std::uint32_t n = countOf(dims);
    qComplexArray* copy = new qComplexArray();
    if (copy) {
        copy->realBuffer_ = allocParts(n, false);
        // When the real block failed the second is not even requested; the null pointer then marks
        // the copy invalid, which also keeps the memcpy calls away from it.
        copy->imagBuffer_ = copy->realBuffer_ ? allocParts(n, false) : nullptr;
        if (copy->isValid() && n > 0) {
            std::memcpy(copy->realBuffer_, realBuffer_, n * sizeof(double));
            std::memcpy(copy->imagBuffer_, imagBuffer_, n * sizeof(double));
        }
    }
    return validOrNull(copy, err);
}

// Each part is resized through a local pointer and a local room; room_ is written only when the
// outcome for both is known, because it has to be true of both buffers at once.
void qComplexArray::resize(const std::uint32_t* oldDims, const std::uint32_t* newDims, int* err) {
    const std::uint32_t oldCount = countOf(oldDims), newCount = countOf(newDims);
    // Both parts move by the same rule from the same room, so they end with
    // the same room unless the heap had the spare for one part only.
    std::uint32_t realRoom = room_, imagRoom = room_;
    // A local flag keeps the outcome of these calls apart from whatever err already holds.
    int failed = 0;
    void* re = realBuffer_;
    arraystore::resizeElements(&re, &realRoom, sizeof(double), oldCount, newCount, &failed);
    // The pointer is stored back before the outcome is examined, since the call may have moved the
    // block.
    realBuffer_ = static_cast<double*>(re);
    void* im = imagBuffer_;
    if (failed == 0) arraystore::resizeElements(&im, &imagRoom, sizeof(double), oldCount, newCount, &failed);
    imagBuffer_ = static_cast<double*>(im);
    if (failed == 0) {
        // The smaller room is the only one both blocks can honour. With 8 spare in the real block
        // and 0 in the imaginary one, recording 8 would let a later growth run past the imaginary
        // block.
        room_ = std::min(realRoom, imagRoom);
        return;
    }
    // Only a growth fails. When the real part had already grown, it goes
    // back to its old length where the heap allows (a block it keeps larger
    // still holds the old elements in front), so the value stays whole at
    // its old length and the two parts never disagree.
    if (realRoom != room_) {
        // The counts are swapped, because the real block now has the new length. The outcome is
        // not examined: either block that can result holds the old elements.
        arraystore::resizeElements(&re, &realRoom, sizeof(double), newCount, oldCount, &failed);
        realBuffer_ = static_cast<double*>(re);
    }
    // Claiming no spare is true of both blocks whatever sizes they ended with.
    room_ = 0;
    valueerror::store(err, valueerror::kMemoryAllocationFailed);
}

std::uint64_t qComplexArray::byteSize(const std::uint32_t* dims) const {
    // Two doubles of 8 bytes per element. The product is formed in 64 bits: 2^28 elements already
    // take 2^32 bytes, which a 32-bit product would turn into 0.
    return 16ull * countOf(dims);
}

// The tables receive the buffers themselves, not copies, so the entries go stale at the next
// resize or release. The index is shared with the caller and moves on by one per complex array,
// keeping both tables in step.
void qComplexArray::collectLeafBuffers(const std::uint32_t*, double** realTable, double** imagTable,
                                       std::uint32_t* index) const {
    realTable[*index] = realBuffer_;
    imagTable[*index] = imagBuffer_;
    ++*index;
}

// The real parts come first as one block, then the imaginary parts, in the order writeToTape puts
// them. No count is stored, so the buffers must already have the length dims gives.
void qComplexArray::readFromTape(const std::uint32_t* dims, qTape& tape) {
    const std::uint64_t bytes = 8ull * countOf(dims);
    arraystore::readRaw(tape, realBuffer_, bytes);
    arraystore::readRaw(tape, imagBuffer_, bytes);
}

void qComplexArray::writeToTape(const std::uint32_t* dims, qTape& tape) const {
    const std::uint64_t bytes = 8ull * countOf(dims);
    arraystore::writeRaw(tape, realBuffer_, bytes);
    arraystore::writeRaw(tape, imagBuffer_, bytes);
}

// The layout is that of the tape form, all real parts before all imaginary ones, and must stay in
// step with writeToFileStream.
int qComplexArray::readFromFileStream(const std::uint32_t* dims, qFileStream& stream) {
    const std::uint64_t bytes = 8ull * countOf(dims);
    arraystore::readRaw(stream, realBuffer_, bytes);
    return arraystore::readRaw(stream, imagBuffer_, bytes);
}

int qComplexArray::writeToFileStream(const std::uint32_t* dims, qFileStream& stream) const {
    const std::uint64_t bytes = 8ull * countOf(dims);
    arraystore::writeRaw(stream, realBuffer_, bytes);
    return arraystore::writeRaw(stream, imagBuffer_, bytes);
}

// --- setters and assignment ----------------------------------------------------------------------

void qComplexArray::fillReal(const std::uint32_t* dims, const double* x) {
    // Only the real parts are set; the imaginary parts keep what they held.
    const std::uint32_t n = countOf(dims);
    for (std::uint32_t i = 0; i < n; ++i) realBuffer_[i] = *x;
}

void qComplexArray::fillFrom(const std::uint32_t* dims, const qData* value) {
    // Both parts are read before the first write, so a value that shares these buffers cannot
    // change halfway through the fill.
    const double re = static_cast<double>(value->getReal());
    const double im = static_cast<double>(value->getImag());
    const std::uint32_t n = countOf(dims);
    for (std::uint32_t i = 0; i < n; ++i) {
        realBuffer_[i] = re;
        imagBuffer_[i] = im;
    }
}

void qComplexArray::assignElementFrom(std::uint32_t i, const qData* src, std::uint32_t j) {
    realBuffer_[i] = static_cast<double>(src->getRealAt(j));
    imagBuffer_[i] = static_cast<double>(src->getImagAt(j));
}

void qComplexArray::assignFrom(const qData* src, const std::uint32_t* dims, const qData* mask, int sense) {
    const std::uint32_t n = countOf(dims);
    const Operand from(src);
    if (mask == nullptr) {
        // Without a mask whole buffers are moved, and a part for which src has no buffer keeps its
        // present values. memmove allows the two blocks to overlap.
        if (from.re && from.re != realBuffer_ && n > 0) std::memmove(realBuffer_, from.re, n * sizeof(double));
        if (from.im && from.im != imagBuffer_ && n > 0) std::memmove(imagBuffer_, from.im, n * sizeof(double));
        return;
    }
    const std::uint8_t* bytes = maskBytes(mask);
    // A mask that has no bytes selects nothing, unlike a null mask, which was handled above as a
    // full copy.
    if (bytes == nullptr) return;
    for (std::uint32_t i = 0; i < n; ++i) {
        if (!senseSelects(bytes[i], sense)) continue;
        // Reading through the operand lets a scalar answer for every selected index and gives a
        // real array imaginary parts 0.
        realBuffer_[i] = from.r(i);
        imagBuffer_[i] = from.m(i);
    }
}

// The mask is indexed by destination and the source from 0: with start 3 and count 2, source
// elements 0 and 1 go to elements 3 and 4 under mask bytes 3 and 4. Nothing here checks the range
// against the array's length.
void qComplexArray::assignRangeFrom(std::uint32_t start, const qData* src, std::uint32_t count, const qData* mask,
                                    int sense) {
    const std::uint8_t* bytes = maskBytes(mask);
    // From here on, null bytes can only mean that no mask was given, which the selection below
    // takes as everything selected.
    if (mask != nullptr && bytes == nullptr) return;
    const auto selected = [&](std::uint32_t i) { return bytes == nullptr || senseSelects(bytes[i], sense); };
    const Operand from(src);
    if (!from.isArray()) {
        // A scalar sets the first element of the range and nothing else.
        if (selected(start)) {
            realBuffer_[start] = from.scalarRe;
            imagBuffer_[start] = from.scalarIm;
        }
        return;
    }
    for (std::uint32_t k = 0; k < count; ++k) {
        if (!selected(start + k)) continue;
        realBuffer_[start + k] = from.re[k];
        imagBuffer_[start + k] = from.im ? from.im[k] : 0.0;
    }
}

void qComplexArray::clear(const std::uint32_t* dims) {
    const std::size_t bytes = static_cast<std::size_t>(countOf(dims)) * sizeof(double);
    // memset needs valid pointers even for a length of 0, so an empty array leaves first.
    if (bytes == 0) return;
    std::memset(realBuffer_, 0, bytes);
    std::memset(imagBuffer_, 0, bytes);
}

void qComplexArray::clearByMask(const std::uint32_t* dims, const qData* mask, int zeroWhereFalse) {
    const std::uint8_t* bytes = maskBytes(mask);
    // No mask means nothing is cleared here, whereas assignRangeFrom treats a missing mask as
    // selecting all.
    if (bytes == nullptr) return;
    const std::uint32_t n = countOf(dims);
    for (std::uint32_t i = 0; i < n; ++i) {
        if (!senseSelects(bytes[i], zeroWhereFalse)) continue;
        realBuffer_[i] = 0.0;
        imagBuffer_[i] = 0.0;
    }
}

// --- whole-value tests -------------------------------------------------------------------------------

namespace {

// Stops at the first hit and answers 0 for an empty array, so the callers that negate it answer 1
// there: an empty array counts as both real and imaginary.
template <class Test>
int anyOf(const double* parts, std::uint32_t n, Test test) {
    for (std::uint32_t i = 0; i < n; ++i)
        if (test(parts[i])) return 1;
    return 0;
}

}  // namespace

int qComplexArray::isReal(const std::uint32_t* dims) const {
    return !anyOf(imagBuffer_, countOf(dims), signword::partIsNonZero);
}

int qComplexArray::isImaginary(const std::uint32_t* dims) const {
    return !anyOf(realBuffer_, countOf(dims), signword::partIsNonZero);
}

int qComplexArray::anyNegative(const std::uint32_t* dims) const {
    // This and the other ordering tests over the whole array look at the real parts alone, while
    // the element predicates further down use both parts.
    return anyOf(realBuffer_, countOf(dims), signword::partIsNegative);
}

int qComplexArray::anyNonPositive(const std::uint32_t* dims) const {
    return anyOf(realBuffer_, countOf(dims), signword::partIsNonPositive);
}

int qComplexArray::anyAbsAboveOne(const std::uint32_t* dims) const {
    // The comparisons are negated so that a NaN counts as above one. This is the exact opposite of
    // the test in anyAbsAtMostOne, so an element satisfies one of the two and never both.
    return anyOf(realBuffer_, countOf(dims), [](double x) { return !(1.0 >= x) || !(x >= -1.0); });
}

int qComplexArray::anyAbsAtLeastOne(const std::uint32_t* dims) const {
    // NaN is named explicitly because it fails both comparisons; anyAbsBelowOne leaves it out, so
    // these two tests also split the elements between them.
    return anyOf(realBuffer_, countOf(dims), [](double x) { return x >= 1.0 || x <= -1.0 || std::isnan(x); });
}

int qComplexArray::anyAbsBelowOne(const std::uint32_t* dims) const {
    return anyOf(realBuffer_, countOf(dims), [](double x) { return -1.0 < x && x < 1.0; });
}

int qComplexArray::anyAbsAtMostOne(const std::uint32_t* dims) const {
    return anyOf(realBuffer_, countOf(dims), [](double x) { return -1.0 <= x && x <= 1.0; });
}

// --- element predicates -----------------------------------------------------------------------------

int qComplexArray::isPositiveAt(std::uint32_t i) const {
    // The strict sign tests need one part and the non-strict ones need both. For 1 - 2i,
    // isPositiveAt and isNegativeAt both hold, while isNonNegativeAt and isNonPositiveAt both
    // fail.
    return signword::partIsPositive(realBuffer_[i]) || signword::partIsPositive(imagBuffer_[i]);
}

int qComplexArray::isNonNegativeAt(std::uint32_t i) const {
    return signword::partIsNonNegative(realBuffer_[i]) && signword::partIsNonNegative(imagBuffer_[i]);
}

int qComplexArray::isNegativeAt(std::uint32_t i) const {
    return signword::partIsNegative(realBuffer_[i]) || signword::partIsNegative(imagBuffer_[i]);
}

int qComplexArray::isNonPositiveAt(std::uint32_t i) const {
    return signword::partIsNonPositive(realBuffer_[i]) && signword::partIsNonPositive(imagBuffer_[i]);
}

int qComplexArray::isZeroAt(std::uint32_t i) const {
    return signword::partIsZero(realBuffer_[i]) && signword::partIsZero(imagBuffer_[i]);
}

int qComplexArray::isNonZeroAt(std::uint32_t i) const {
    return signword::partIsNonZero(realBuffer_[i]) || signword::partIsNonZero(imagBuffer_[i]);
}

// --- comparisons ----------------------------------------------------------------------------------------

namespace {

// Both parts take part, each compared as a plain number: the order is a
// partial one, so "greater" and "less" can both hold.
struct Pair {
    // Long double keeps another value's parts at the precision its getters return; this array's
    // doubles widen to it exactly.
    long double re, im;
};

// Compared quietly: a NaN part raises no invalid flag.
bool lessOrEqual(Pair a, Pair b) { return std::islessequal(a.re, b.re) && std::islessequal(a.im, b.im); }
// 0.0 equals -0.0 here, and a NaN part makes the pair unequal even to itself.
bool equal(Pair a, Pair b) { return a.re == b.re && a.im == b.im; }

Pair firstOf(const qData* v) { return {v->getReal(), v->getImag()}; }
Pair elementOf(const qData* v, std::uint32_t i) { return {v->getRealAt(i), v->getImagAt(i)}; }

}  // namespace

// Each use defines two methods: one compares element 0 with the other value's own value, so the
// array must not be empty, and the At form compares index i on both sides. The test expression
// relies on the names me and them.
#define QCOMPLEXARRAY_COMPARISON(name, test)                                                  \
    int qComplexArray::name(const qData* other) const {                                       \
        const Pair me{realBuffer_[0], imagBuffer_[0]}, them = firstOf(other);                 \
        return (test) ? 1 : 0;                                                                \
    }                                                                                         \
    int qComplexArray::name##At(const qData* other, std::uint32_t i) const {                  \
        const Pair me{realBuffer_[i], imagBuffer_[i]}, them = elementOf(other, i);            \
        return (test) ? 1 : 0;                                                                \
    }

// Greater is the negation of less-or-equal, not a strict order. For 1 + 5i against 2 + 3i neither
// pair is less or equal, so isGreater and isLess both give 1 and the two OrEqual forms give 0. A
// NaN part has the same effect.
QCOMPLEXARRAY_COMPARISON(isGreater, !lessOrEqual(me, them))
QCOMPLEXARRAY_COMPARISON(isGreaterOrEqual, lessOrEqual(them, me))
QCOMPLEXARRAY_COMPARISON(isLess, !lessOrEqual(them, me))
QCOMPLEXARRAY_COMPARISON(isLessOrEqual, lessOrEqual(me, them))
QCOMPLEXARRAY_COMPARISON(isEqual, equal(me, them))
QCOMPLEXARRAY_COMPARISON(isNotEqual, !equal(me, them))
#undef QCOMPLEXARRAY_COMPARISON

int qComplexArray::containsValue(const qData* value, const std::uint32_t* dims) const {
    // The match is exact, without the tolerance indexOf allows, so the two can disagree: an
    // element -0.0 + 0i contains the value 0 here, but indexOf does not find it.
    const Pair v = firstOf(value);
    const std::uint32_t n = countOf(dims);
    for (std::uint32_t i = 0; i < n; ++i)
        if (equal({realBuffer_[i], imagBuffer_[i]}, v)) return 1;
    return 0;
}

// --- searches and ranges -----------------------------------------------------------------------------------

std::uint32_t qComplexArray::indexOf(const std::uint32_t* dims, const qData* value) const {
    // The first element whose parts both match wins, each part judged by its own relative
    // tolerance. The count n means not found, so an empty array answers 0 and the result must be
    // compared with the count before it is used as an index.
    const Pair v = firstOf(value);
    const std::uint32_t n = countOf(dims);
    for (std::uint32_t i = 0; i < n; ++i)
        if (partMatches(realBuffer_[i], v.re) && partMatches(imagBuffer_[i], v.im)) return i;
    return n;
}

void qComplexArray::indexOfInto(const std::uint32_t* dims, const qData* value, std::uint32_t* out) const {
    *out = indexOf(dims, value);
}

void qComplexArray::minMax(const std::uint32_t* dims, double* min, double* max) const {
    const std::uint32_t n = countOf(dims);
    qFiniteRange range;
    // Only the real parts enter the range. For an empty array nothing is added, yet store still
    // runs.
    for (std::uint32_t i = 0; i < n; ++i) range.add(realBuffer_[i]);
    range.store(min, max);
}

void qComplexArray::minMaxWithErrors(const std::uint32_t* dims, const qData* errors, const std::uint32_t* errorsDims,
                                     double* min, double* max) const {
    const std::uint32_t n = countOf(dims);
    // Here an empty array, or no errors, leaves min and max as the caller set them.
    if (n == 0 || errors == nullptr) return;
    const double* bars = errors->getRealBuffer();
    const std::uint32_t barCount = errorsDims ? errorsDims[0] : 0;
    // An empty error array has no first value to read.
    const double first = errorsDims && barCount == 0 ? 0.0 : static_cast<double>(errors->getReal());
    // Without dimensions the single error value serves every point. With them, points past the
    // last bar get 0: three bars for five points leave points 3 and 4 without an extent.
    const auto barAt = [&](std::uint32_t i) -> double {
        if (errorsDims == nullptr || i == 0) return first;
        if (i >= barCount) return 0.0;
        // An error array without a buffer of reals is read element by element through its getter.
        return bars ? bars[i] : static_cast<double>(errors->getRealAt(i));
    };
    qFiniteRange range;
    for (std::uint32_t i = 0; i < n; ++i) {
        const double e = barAt(i);
        // The error is the full height of the bar, centred on the point: a value of 10 with an
        // error of 4 spans 8 to 12.
        const double v = realBuffer_[i] - 0.5 * e;
        range.addPoint(realBuffer_[i], v, v + e);
    }
    range.store(min, max);
}
