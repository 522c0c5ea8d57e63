/*
 * Keeps an array of texts in one heap block, whose elements are constructed and destroyed by hand,
 * and beside it an optional table of pointers to their characters. The block, the table and count_
 * must agree: build and resize set them up, release takes them down, and methods that change texts
 * renew the table entries afterwards, because a changed text may have moved its characters. span
 * limits a caller's dimension to the elements held. room_ and tableRoom_ note the capacity of the
 * two blocks where growing left some spare, with 0 for none recorded.
 */
#include "strarray.h"

#include <algorithm>
#include <new>
#include <utility>

#include "core/runtime/heap.h"
#include "core/streams/stream.h"
#include "core/text/numtext.h"
#include "strtext.h"
#include "values/arraystore.h"
#include "values/value/mask.h"

namespace {

// The elements were made by placement new, so freeing the block alone would leak the buffers of
// the longer texts. count must be the number of constructed elements, not the block's room.
void destroy(qString* strings, std::uint32_t count) {
    for (std::uint32_t i = 0; i < count; ++i) strings[i].~qString();
    heap::free(strings);
}

// The count of an element-wise operation: the shortest of the lists given.
std::uint32_t shortest(std::uint32_t n, const std::uint32_t* argDims) {
    // A null list sets no limit: 5 elements with 3 arguments give 3, and without a list the count
    // stays 5.
    return argDims ? std::min(n, argDims[0]) : n;
}

// A mask acts on an array through its boolean buffer.
bool selects(const std::uint8_t* maskBytes, std::uint32_t i, int sense) {
    return maskBytes == nullptr || senseSelects(maskBytes[i], sense);
}

}  // namespace

// --- construction and storage ------------------------------------------------

qStrArray::qStrArray(std::uint32_t count, bool withTable) { build(count, nullptr, withTable); }

qStrArray::qStrArray(std::uint32_t count, const qString* source) { build(count, source, false); }

// release leaves null pointers and zero counts behind, so it does no harm if the array was
// released before.
qStrArray::~qStrArray() { release(nullptr); }

// Expects an array that holds nothing, as the constructors call it, since the members are
// overwritten and not freed. The false result is for the caller inside the class; users of a new
// array find out through validOrNull.
bool qStrArray::build(std::uint32_t count, const qString* source, bool withTable) {
    qString* strings = heap::allocArray<qString>(count, false);
    if (!strings) return false;
    // Counts the elements that exist so far. If constructing element 3 throws, made is 3 and
    // destroy ends exactly elements 0 to 2.
    std::uint32_t made = 0;
    try {
        for (; made < count; ++made) {
            if (source)
                new (&strings[made]) qString(source[made]);
            else
                new (&strings[made]) qString();
        }
    } catch (const std::bad_alloc&) {
        destroy(strings, made);
        return false;
    }
    // The members take the block only now, because release relies on count_ constructed texts at
    // strings_.
    strings_ = strings;
    count_ = count;
    if (withTable && !buildTable()) {
        // Nothing half-built: without its table the array is no array.
        release(nullptr);
        return false;
    }
    return true;
}

// The old table is freed only once the new one is there, so a failure leaves the old one in use.
// The new table is made for exactly count_ entries, hence the room of 0.
bool qStrArray::buildTable() {
    auto* table = static_cast<char**>(arraystore::allocElements(count_, sizeof(char*), true));
    if (!table) return false;
    heap::free(charTable_);
    charTable_ = table;
    tableRoom_ = 0;
    refreshTable();
    return true;
}

// A text's characters move when it outgrows its buffer, and a short text's also when the qString
// object itself moves. An entry that is not renewed after that would point at memory the text no
// longer uses.
void qStrArray::refreshTable(std::uint32_t from) {
    if (!charTable_) return;
    for (std::uint32_t i = from; i < count_; ++i) charTable_[i] = strings_[i].data();
}

// Null dims mean the whole array; a dimension of 10 over 4 elements gives 4, so loops stay inside
// the block.
std::uint32_t qStrArray::span(const std::uint32_t* dims) const { return dims ? std::min(dims[0], count_) : count_; }

// An index past the end yields the shared text instead of reading beyond the block, so
// element-wise operations can meet a shorter array. That object belongs to no array, so it must
// not be used for storing.
qString& qStrArray::getStringAt(std::uint32_t i) const {
    return i < count_ ? strings_[i] : sharedEmptyString();
}

void qStrArray::setStringAt(std::uint32_t i, const qString& text) {
    if (i >= count_) return;
    strings_[i] = text;
    // Only this text can have moved, so one entry is renewed instead of the whole table.
    refreshEntry(i);
}

// Adds one pointer per element at *index and advances it, so several leaves can fill one table in
// turn. The pointers hold only until the texts are next changed or moved.
void qStrArray::collectLeafBuffers(const std::uint32_t* dims, double** realTable, double**,
                                   std::uint32_t* index) const {
    // The leaf tables hold every leaf buffer as a double*, whatever it holds;
    // readers of a text leaf cast back to the characters.
    for (std::uint32_t i = 0, n = span(dims); i < n; ++i)
        realTable[(*index)++] = reinterpret_cast<double*>(strings_[i].data());
}

// Null dims give an array of no elements here, whereas clone takes them as the full count.
qData* qStrArray::newOfSameType(const std::uint32_t* dims, int* err) const {
    return validOrNull(new qStrArray(dims ? dims[0] : 0, false), err);
}

// The copy is sized by dims but filled only from elements that exist: a dimension of 5 over 3
// elements gives three copied texts and two empty ones. The copy has no character table; cloneDeep
// adds it.
qData* qStrArray::clone(const std::uint32_t* dims, int* err) const {
    qStrArray* copy = validOrNull(new qStrArray(dims ? dims[0] : count_, false), err);
    if (!copy) return nullptr;
    try {
        for (std::uint32_t i = 0, n = span(dims); i < n; ++i) copy->strings_[i] = strings_[i];
    } catch (const std::bad_alloc&) {
        // All elements of the copy were constructed beforehand, so the destructor can end them
        // whichever assignment failed.
        delete copy;
        valueerror::store(err, errMemory);
        return nullptr;
    }
    return copy;
}

// The table is built after the texts are copied, so its entries point at their final characters.
qData* qStrArray::cloneDeep(const std::uint32_t* dims, std::uint32_t, int, int* err) const {
    auto* copy = static_cast<qStrArray*>(clone(dims, err));
    if (copy && !copy->buildTable()) {
        delete copy;
        valueerror::store(err, errMemory);
        return nullptr;
    }
    return copy;
}

// Keeps the existing elements up to the smaller count. When growing, every allocation that can
// fail comes before the first element is moved, so after an error the elements and count_ are
// unchanged.
void qStrArray::resize(const std::uint32_t*, const std::uint32_t* newDims, int* err) {
    const std::uint32_t newCount = newDims ? newDims[0] : count_;
    if (strings_ && newCount == count_) return;
    if (strings_ && newCount < count_) {
        shrink(newCount);
        return;
    }
    // Growing: the elements move to a larger block unless they fit in the
    // room they have.
    const std::uint32_t held = std::max(room_, count_);
    // With a room of 8 and 5 elements, growing to 7 stays in the block and uses its spare; growing
    // to 9 exceeds held and needs a new block.
    std::uint32_t room = room_;
    qString* block = strings_;
    if (!strings_ || newCount > held) {
        room = strings_ ? arraystore::roomToGrow(room_, held, newCount) : newCount;
        block = static_cast<qString*>(arraystore::allocRoom(&room, newCount, sizeof(qString)));
        if (!block) {
            valueerror::store(err, errMemory);
            return;
        }
    }
    // An array that hands out a table keeps one for its new elements. Should
    // the table not grow, the elements keep their block and the table stays
    // as it was, whatever room it took.
    if (charTable_) {
        void* table = charTable_;
        // err may still hold an earlier code, so a flag of its own tells whether the table grew.
        int failed = 0;
        arraystore::resizeElements(&table, &tableRoom_, sizeof(char*), count_, newCount, &failed);
        charTable_ = static_cast<char**>(table);
        if (failed) {
            // The new block has no constructed elements yet and is freed as plain memory. If the
            // growth fitted the old room, block is strings_ itself and must stay.
            if (block != strings_) heap::free(block);
            valueerror::store(err, errMemory);
            return;
        }
    }
    // Moved elements hold their short texts at new addresses: their entries
    // are renewed with the new ones'.
    const std::uint32_t renewFrom = block != strings_ ? 0 : count_;
    // count_ must still be the old number here and in the next loop: it says how many texts to
    // move and where the new ones begin.
    if (block != strings_) moveStrings(block, count_);
    for (std::uint32_t i = count_; i < newCount; ++i) new (&block[i]) qString();
    // Raised only after the new elements exist, and before refreshTable, which runs up to count_.
    count_ = newCount;
    room_ = room;
    // Growing from 3 to 5 in place renews entries 3 and 4; after a move it renews 0 to 4.
    refreshTable(renewFrom);
}

void qStrArray::shrink(std::uint32_t newCount) {
    // The dropped texts are ended first, while count_ still tells where they stop; moveStrings
    // then deals with the kept ones only.
    for (std::uint32_t i = newCount; i < count_; ++i) strings_[i].~qString();
    // The spare goes back to the heap: the elements move to a block of just
    // their count, where the heap has one; if not, the larger block serves.
    if (auto* block = static_cast<qString*>(arraystore::allocElements(newCount, sizeof(qString), false)))
        moveStrings(block, newCount);
    if (charTable_) {
        void* table = charTable_;
        int ignored = 0;  // a shrink stands whatever the heap answers
        arraystore::resizeElements(&table, &tableRoom_, sizeof(char*), count_, newCount, &ignored);
        charTable_ = static_cast<char**>(table);
    }
    count_ = newCount;
    // From here the capacity counts as count_ alone, even if the larger block stayed, so the next
    // growth allocates anew.
    room_ = 0;
    refreshTable();
}

// block must be unconstructed memory with room for count elements, and the old block must hold
// exactly that many live ones. Each old element is ended right after its move, so the old block
// can be freed directly; destroy would end them a second time. The table is left to the callers,
// which renew it.
void qStrArray::moveStrings(qString* block, std::uint32_t count) {
    for (std::uint32_t i = 0; i < count; ++i) {
        new (&block[i]) qString(std::move(strings_[i]));
        strings_[i].~qString();
    }
    heap::free(strings_);
    strings_ = block;
}

// Where resize keeps the old elements after a failure, this releases the whole array, so an error
// leaves it with no elements at all. An unchanged count returns before anything is touched.
void qStrArray::resizeDeep(const std::uint32_t* oldDims, const std::uint32_t* newDims, std::uint32_t, int,
                           int* err) {
    if (strings_ && (!newDims || newDims[0] == count_)) return;
    // The outcome of this call decides, not a code the word held before.
    int failed = 0;
    resize(oldDims, newDims, &failed);
    // resize carries an existing table along, so one is built only where there was none.
    if (!failed && !charTable_ && !buildTable()) failed = errMemory;
    if (failed) {
        release(nullptr);
        valueerror::store(err, errMemory);
    }
}

// Charges each text as qStr::byteSize does: texts of 3 and 0 characters give 8 + 5 = 13.
std::uint64_t qStrArray::byteSize(const std::uint32_t* dims) const {
    std::uint64_t total = 0;
    for (std::uint32_t i = 0, n = span(dims); i < n; ++i) total += strings_[i].size() + 5;
    return total;
}

// No count is stored with the texts, so the array must be sized beforehand and read with the same
// number of elements that writeToTape was given.
void qStrArray::readFromTape(const std::uint32_t* dims, qTape& tape) {
    for (std::uint32_t i = 0, n = span(dims); i < n; ++i) tape.readString(strings_[i]);
    refreshTable();
}

void qStrArray::writeToTape(const std::uint32_t* dims, qTape& tape) const {
    for (std::uint32_t i = 0, n = span(dims); i < n; ++i) tape.writeString(strings_[i]);
}

int qStrArray::readFromFileStream(const std::uint32_t* dims, qFileStream& stream) {
    for (std::uint32_t i = 0, n = span(dims); i < n; ++i) stream.readString(strings_[i]);
    // Renewed before the error is reported, since texts read before a failure have already
    // changed.
    refreshTable();
    return stream.error() == 0;
}

int qStrArray::writeToFileStream(const std::uint32_t* dims, qFileStream& stream) const {
    for (std::uint32_t i = 0, n = span(dims); i < n; ++i) stream.writeString(strings_[i]);
    return stream.error() == 0;
}

// Needed after outside code has written characters straight into the buffers: if the third byte of
// a text of 8 became NUL, its length becomes 2.
void qStrArray::syncLength(const std::uint32_t* dims) {
    for (std::uint32_t i = 0, n = span(dims); i < n; ++i) strtext::cutAtNul(strings_[i]);
    refreshTable();
}

// --- assignment and clearing ---------------------------------------------------

void qStrArray::assignFrom(const qData* src, const std::uint32_t* dims, const qData* mask, int sense) {
    const std::uint8_t* maskBytes = mask ? mask->getBoolBuffer() : nullptr;
    // A mask without a boolean buffer cancels the assignment; going on would treat it as no mask
    // and overwrite everything.
    if (mask && !maskBytes) return;
    const std::uint32_t n = span(dims);
    // A source with a string buffer is paired with this array index by index; any other source
    // gives its one text to every selected element.
    if (src->getStringBuffer()) {
        for (std::uint32_t i = 0; i < n; ++i)
            if (selects(maskBytes, i, sense)) strings_[i] = src->getStringAt(i);
    } else {
        const qString value = src->getString();
        for (std::uint32_t i = 0; i < n; ++i)
            if (selects(maskBytes, i, sense)) strings_[i] = value;
    }
    refreshTable();
}

// Source element k goes to element start + k, and the mask is read at the target's index: with
// start 4 and k 1, mask byte 5 decides about element 5.
void qStrArray::assignRangeFrom(std::uint32_t start, const qData* src, std::uint32_t count, const qData* mask,
                                int sense) {
    const std::uint8_t* maskBytes = mask ? mask->getBoolBuffer() : nullptr;
    if (mask && !maskBytes) return;
    if (src->getStringBuffer()) {
        // k has 64 bits, so start + k cannot wrap round to the low elements when start is near the
        // top of the 32-bit range.
        for (std::uint64_t k = 0; k < count && start + k < count_; ++k) {
            const auto i = static_cast<std::uint32_t>(start + k);
            if (selects(maskBytes, i, sense)) strings_[i] = src->getStringAt(static_cast<std::uint32_t>(k));
        }
    } else if (start < count_ && selects(maskBytes, start, sense)) {
        // A source without a string buffer fills only the first place of the range; count plays no
        // part.
        strings_[start] = src->getString();
    }
    refreshTable();
}

void qStrArray::assignElementFrom(std::uint32_t i, const qData* src, std::uint32_t j) {
    if (i >= count_) return;
    strings_[i] = src->getStringAt(j);
    refreshEntry(i);
}

void qStrArray::fillFrom(const std::uint32_t* dims, const qData* value) {
    const qString text = value->getString();  // may be one of these elements
    for (std::uint32_t i = 0, n = span(dims); i < n; ++i) strings_[i] = text;
    refreshTable();
}

// destroy needs the old count_, so the fields are reset after it. The zeros let resize start
// afresh on a released array.
void qStrArray::release(const std::uint32_t*) {
    if (strings_) destroy(strings_, count_);
    heap::free(charTable_);
    strings_ = nullptr;
    charTable_ = nullptr;
    count_ = 0;
    room_ = 0;
    tableRoom_ = 0;
}

void qStrArray::clear(const std::uint32_t* dims) {
    // Clearing writes the decimal text of zero into the elements, whereas clearByMask makes the
    // selected ones empty.
    const qString zero = intToString(0, 10);
    for (std::uint32_t i = 0, n = span(dims); i < n; ++i) strings_[i] = zero;
    refreshTable();
}

void qStrArray::clearByMask(const std::uint32_t* dims, const qData* mask, int zeroWhereFalse) {
    const std::uint8_t* maskBytes = mask ? mask->getBoolBuffer() : nullptr;
    if (!maskBytes) return;
    for (std::uint32_t i = 0, n = span(dims); i < n; ++i)
        if (senseSelects(maskBytes[i], zeroWhereFalse)) strings_[i].clear();
    refreshTable();
}

// --- concatenation ---------------------------------------------------------------

void qStrArray::addInPlace(const qData* other, const std::uint32_t* dims) {
    // A qStr returns its text for every index, so a single string is appended to each element.
    for (std::uint32_t i = 0, n = span(dims); i < n; ++i) strings_[i] += other->getStringAt(i);
    refreshTable();
}

// Null dims mark a scalar operand, which is joined to every element of the other one. Two arrays
// are joined over their common length, and the rest comes from the longer one.
void qStrArray::addFrom(const qData* a, const qData* b, const std::uint32_t* dimsA, const std::uint32_t* dimsB) {
    // An operand may be this array: each sum is made aside, from the
    // operands' elements at the same index, before it is stored.
    const std::uint32_t nA = dimsA ? dimsA[0] : 1;
    const std::uint32_t nB = dimsB ? dimsB[0] : 1;
    const std::uint32_t n = std::min(count_, !dimsA ? nB : (!dimsB ? nA : std::max(nA, nB)));
    // Dimensions 3 and 5 give both = 3 and, in an array of at least 5, n = 5: elements 0 to 2 are
    // sums, 3 and 4 are copies. With a scalar operand n never exceeds both.
    const std::uint32_t both = !dimsA ? nB : (!dimsB ? nA : std::min(nA, nB));
    for (std::uint32_t i = 0; i < n; ++i) {
        if (i < both) {
            const qString& left = dimsA ? a->getStringAt(i) : a->getString();
            const qString& right = dimsB ? b->getStringAt(i) : b->getString();
            qString sum;
            sum.reserve(left.size() + right.size());
            sum += left;
            sum += right;
            strings_[i] = std::move(sum);
        } else {
            // Reached only with two arrays of different lengths, so the longer one has an element
            // here.
            strings_[i] = (nA > nB ? a : b)->getStringAt(i);
        }
    }
    refreshTable();
}

// --- comparisons, search and order ------------------------------------------------

namespace {

int order(const qString& a, const qString& b) { return strtext::compare(a, b); }

}  // namespace

// The forms without an index compare element 0 with the other value's single text; the At forms
// compare both sides at the same index.
int qStrArray::isGreater(const qData* o) const { return order(getStringAt(0), o->getString()) > 0; }
int qStrArray::isGreaterAt(const qData* o, std::uint32_t i) const {
    return order(getStringAt(i), o->getStringAt(i)) > 0;
}
int qStrArray::isGreaterOrEqual(const qData* o) const { return order(getStringAt(0), o->getString()) >= 0; }
int qStrArray::isGreaterOrEqualAt(const qData* o, std::uint32_t i) const {
    return order(getStringAt(i), o->getStringAt(i)) >= 0;
}
int qStrArray::isLess(const qData* o) const { return order(getStringAt(0), o->getString()) < 0; }
int qStrArray::isLessAt(const qData* o, std::uint32_t i) const { return order(getStringAt(i), o->getStringAt(i)) < 0; }
int qStrArray::isLessOrEqual(const qData* o) const { return order(getStringAt(0), o->getString()) <= 0; }
int qStrArray::isLessOrEqualAt(const qData* o, std::uint32_t i) const {
    return order(getStringAt(i), o->getStringAt(i)) <= 0;
}
int qStrArray::isEqual(const qData* o) const { return order(getStringAt(0), o->getString()) == 0; }
int qStrArray::isEqualAt(const qData* o, std::uint32_t i) const {
    return order(getStringAt(i), o->getStringAt(i)) == 0;
}
int qStrArray::isNotEqual(const qData* o) const { return order(getStringAt(0), o->getString()) != 0; }
int qStrArray::isNotEqualAt(const qData* o, std::uint32_t i) const {
    return order(getStringAt(i), o->getStringAt(i)) != 0;
}

// A miss gives the full dimension, which is never below span: for a dimension of 10 over 4
// elements, 10 < 4 is false.
int qStrArray::containsValue(const qData* value, const std::uint32_t* dims) const {
    return indexOf(dims, value) < span(dims);
}

// The text already in result competes with the elements, so the caller must seed it, and a maximum
// can be carried on over several arrays.
void qStrArray::maxInto(const std::uint32_t* dims, qData* result) const {
    for (std::uint32_t i = 0, n = span(dims); i < n; ++i)
        if (order(strings_[i], result->getString()) > 0) result->setString(strings_[i]);
}

// As in maxInto the seed takes part, so one that sorts before every element remains the answer.
void qStrArray::minInto(const std::uint32_t* dims, qData* result) const {
    for (std::uint32_t i = 0, n = span(dims); i < n; ++i)
        if (order(strings_[i], result->getString()) < 0) result->setString(strings_[i]);
}

// Returns the first match. A miss is the caller's dimension even if fewer elements are held, so
// callers must test against that dimension.
std::uint32_t qStrArray::indexOf(const std::uint32_t* dims, const qData* value) const {
    const qString& wanted = value->getString();
    for (std::uint32_t i = 0, n = span(dims); i < n; ++i)
        if (strings_[i] == wanted) return i;
    return dims ? dims[0] : count_;
}

void qStrArray::indexOfInto(const std::uint32_t* dims, const qData* value, std::uint32_t* out) const {
    *out = indexOf(dims, value);
}

// The strict comparison keeps the first of equal texts: b, c, c gives 1. An empty array also gives
// 0, so the count must be checked before the result is used as an index.
std::uint32_t qStrArray::indexOfMax(const std::uint32_t* dims) const {
    std::uint32_t best = 0;
    for (std::uint32_t i = 1, n = span(dims); i < n; ++i)
        if (order(strings_[i], strings_[best]) > 0) best = i;
    return best;
}

std::uint32_t qStrArray::indexOfMin(const std::uint32_t* dims) const {
    std::uint32_t best = 0;
    for (std::uint32_t i = 1, n = span(dims); i < n; ++i)
        if (order(strings_[i], strings_[best]) < 0) best = i;
    return best;
}

// Only the first span elements are ordered and the rest stay put. std::sort moves texts between
// elements, so the entries have to be renewed.
void qStrArray::sortInPlace(const std::uint32_t* dims) {
    std::sort(strings_, strings_ + span(dims), strtext::sortsBefore);
    refreshTable();
}

// The copying loop leaves the table stale, which is fine because sortInPlace renews it.
void qStrArray::sortFrom(const qData* src, const std::uint32_t* dims) {
    const std::uint32_t n = span(dims);
    for (std::uint32_t i = 0; i < n; ++i) strings_[i] = src->getStringAt(i);
    sortInPlace(dims);
}

// --- text operations ---------------------------------------------------------------

void qStrArray::setTextLength(const qData* length, const std::uint32_t* dims, const std::uint32_t* lengthDims) {
    // Elements beyond the list of lengths keep their text.
    for (std::uint32_t i = 0, n = shortest(span(dims), lengthDims); i < n; ++i)
        strtext::setLength(strings_[i], strtext::toInt(length->getRealAt(i)));
    refreshTable();
}

// The source may be this array, since each result depends only on the source element at the same
// index.
void qStrArray::toUpperFrom(const qData* src, const std::uint32_t* dims) {
    for (std::uint32_t i = 0, n = span(dims); i < n; ++i) strings_[i] = strtext::upper(src->getStringAt(i));
    refreshTable();
}

void qStrArray::toLowerFrom(const qData* src, const std::uint32_t* dims) {
    for (std::uint32_t i = 0, n = span(dims); i < n; ++i) strings_[i] = strtext::lower(src->getStringAt(i));
    refreshTable();
}

void qStrArray::substringFrom(const qData* src, const qData* start, const qData* count, const std::uint32_t* dims,
                              const std::uint32_t* startDims, const std::uint32_t* countDims) {
    const std::uint32_t all = span(dims);
    // The list of counts limits n only when a count is given: 5 elements, 3 starts and 2 counts
    // give 2, or 3 without counts.
    const std::uint32_t n = shortest(shortest(all, startDims), count ? countDims : nullptr);
    for (std::uint32_t i = 0; i < n; ++i) {
        const std::int32_t k = count ? strtext::toInt(count->getRealAt(i)) : 0;
        strings_[i] = strtext::substring(src->getStringAt(i), strtext::toInt(start->getRealAt(i)), count != nullptr, k);
    }
    // The result is written whole: elements without arguments are empty.
    for (std::uint32_t i = n; i < all; ++i) strings_[i].clear();
    refreshTable();
}

void qStrArray::insertText(const qData* position, const qData* text, const std::uint32_t* dims,
                           const std::uint32_t* positionDims, const std::uint32_t* textDims) {
    // Only elements that have both a position and a text are changed; unlike in substringFrom, the
    // others stay as they are.
    for (std::uint32_t i = 0, n = shortest(shortest(span(dims), positionDims), textDims); i < n; ++i) {
        const qString inserted = text->getStringAt(i);  // may be an element of this array
        strtext::insertAt(strings_[i], strtext::toInt(position->getRealAt(i)), inserted);
    }
    refreshTable();
}

void qStrArray::deleteText(const qData* position, const qData* count, const std::uint32_t* dims,
                           const std::uint32_t* positionDims, const std::uint32_t* countDims) {
    const std::uint32_t n = shortest(shortest(span(dims), positionDims), count ? countDims : nullptr);
    for (std::uint32_t i = 0; i < n; ++i) {
        // k is 0 both for a missing count and for a count of 0, so deleteAt is also told whether
        // one was given.
        const std::int32_t k = count ? strtext::toInt(count->getRealAt(i)) : 0;
        strtext::deleteAt(strings_[i], strtext::toInt(position->getRealAt(i)), count != nullptr, k);
    }
    refreshTable();
}
