// Structure of nested arrays: making, building, counting and collecting the
// leaves, copies, resizing, release, and the in-place conversions of the
// leaves between real and complex.
#include <algorithm>
#include <cstring>

#include "core/runtime/heap.h"
#include "dataarray.h"
#include "dataarray_leaves.h"
#include "dataarray_loop.h"
#include "values/typecodes.h"

namespace {

// The leaf tables hold leafCount pointers of 4 bytes each in the stored
// layout; the bound keeps their size below 2^32 - 256. It stays a rule of
// the language even though the counts are computed in 64 bits here.
constexpr std::uint64_t kLeafCountLimit = 1073741760u;

// The table holds only pointers into buffers that the leaves own, so freeing a table never frees
// the numbers. Its entries mean something only after a collectLeafBuffers pass has written them.
double** allocTable(std::uint32_t count) {
    // One entry at least, so that an empty table is still a table.
    return heap::allocArray<double*>(std::max<std::uint32_t>(count, 1), false);
}

}  // namespace

// --- objects and access --------------------------------------------------------------

qDataArray::qDataArray(std::uint32_t count) {
    // The slots have to start out null: buildLevel takes any non-null slot for an existing element
    // and would release it. A count of 0 still gets one slot.
    elements_ = heap::allocArray<qData*>(std::max<std::uint32_t>(count, 1), true);
    // The count is set only once the slots exist, so after a failed allocation rowsOf yields 0 and
    // the loops over slotCount_ do nothing.
    if (elements_) slotCount_ = count;
}

// Frees the slot array and the tables but not the elements themselves, because releasing those
// takes the dims. An owner therefore calls release(dims) before delete, as cloneDeep and resize
// do.
qDataArray::~qDataArray() {
    heap::free(elements_);
    freeTables();
}

// Clamps the requested row count to the slots that exist: dims[0] = 5 on an array of 3 slots gives
// 3. Null dims or missing slots give 0, so a loop over the result is skipped.
std::uint32_t qDataArray::rowsOf(const std::uint32_t* dims) const {
    if (!elements_ || !dims) return 0;
    return std::min(dims[0], slotCount_);
}

// An operand that is not nested answers with itself for every i, which is how a single flat value
// or row is applied to each row of a nested target.
const qData* operandRow(const qData* operand, std::uint32_t i) {
    if (const auto* nested = dynamic_cast<const qDataArray*>(operand)) return nested->rowAt(i);
    return operand;
}

qData* operandRow(qData* operand, std::uint32_t i) {
    if (auto* nested = dynamic_cast<qDataArray*>(operand)) return nested->rowAt(i);
    return operand;
}

// The scalar getters descend along the first rows until a leaf answers; with no first row they
// give the shared empty string or 0.
qString& qDataArray::getString() const {
    if (qData* first = rowAt(0)) return first->getString();
    return sharedEmptyString();
}

std::int8_t qDataArray::getBool() const {
    const qData* first = rowAt(0);
    return first ? first->getBool() : 0;
}

long double qDataArray::getReal() const {
    const qData* first = rowAt(0);
    return first ? first->getReal() : 0.0L;
}

long double qDataArray::getImag() const {
    const qData* first = rowAt(0);
    return first ? first->getImag() : 0.0L;
}

qData* qDataArray::getElementAt(std::uint32_t i) const { return rowAt(i); }

// The slot is overwritten without releasing what it held, so the caller must have taken care of
// the old element. A stored element belongs to the array from then on and goes with release; for
// an index out of range nothing is stored and the caller keeps it.
void qDataArray::setElementAt(std::uint32_t i, qData* element) {
    if (i < slotCount_) elements_[i] = element;
}

// --- tables ----------------------------------------------------------------------------

void qDataArray::freeImagTable() {
    heap::free(leafImagTable_);
    leafImagTable_ = nullptr;
}

void qDataArray::freeTables() {
    heap::free(leafRealTable_);
    leafRealTable_ = nullptr;
    freeImagTable();
}

// For dims {3, 4, 5} and depth 3 a real array counts 3 * 4 = 12 leaves, one per innermost vector,
// while a string array counts all 60 strings.
std::uint32_t qDataArray::countLeaves(const std::uint32_t* dims, std::uint32_t depth, int typeCode, int* err) {
    // Every string is a table entry, so strings count the innermost
    // dimension too.
    const std::uint32_t factors = typeCode == kTypeString ? depth : (depth > 0 ? depth - 1 : 0);
    std::uint64_t count = 1;
    // Stopping at a zero product keeps the division in the limit check below from dividing by
    // zero; the count is then 0.
    for (std::uint32_t k = 0; k < factors && count != 0; ++k) {
        // Dividing the limit tests the product before it is formed. With 40000 by 40000, the
        // second step compares 40000 with 1073741760 / 40000 = 26843 and stores the error;
        // leafCount_ then holds only the partial product 40000, so callers must look at err before
        // using it.
        if (dims[k] > kLeafCountLimit / count) {
            valueerror::store(err, valueerror::kMemoryAllocationFailed);
            break;
        }
        count *= dims[k];
    }
    leafCount_ = static_cast<std::uint32_t>(count);
    return leafCount_;
}

void qDataArray::build(const std::uint32_t* dims, std::uint32_t depth, int typeCode, int* err) {
    if (valueerror::stops(err) || depth < 2) return;
    // The old tables go first, since buildLevel releases the elements whose buffers they list.
    freeTables();
    countLeaves(dims, depth, typeCode, err);
    if (valueerror::stops(err)) return;
    if (leafCount_ == 0) {
        valueerror::store(err, valueerror::kDimensionError);
        return;
    }
    leafRealTable_ = allocTable(leafCount_);
    if (typeCode == kTypeComplex) leafImagTable_ = allocTable(leafCount_);
    if (!leafRealTable_ || (typeCode == kTypeComplex && !leafImagTable_)) {
        freeTables();
        valueerror::store(err, valueerror::kMemoryAllocationFailed);
        return;
    }
    // One running index is shared by the whole recursion, so the leaves enter the tables in row
    // order, the last dimension but one varying fastest. The tables belong to this outermost
    // array; the children only write into them.
    std::uint32_t index = 0;
    buildLevel(dims, depth, typeCode, leafRealTable_, leafImagTable_, &index, err);
}

void qDataArray::buildLevel(const std::uint32_t* dims, std::uint32_t depth, int typeCode, double** realTable,
                            double** imagTable, std::uint32_t* index, int* err) {
    if (valueerror::stops(err) || depth < 2) return;
    if (depth == 2 && !dataleaf::hasLeafClass(typeCode)) return;
    const std::uint32_t n = rowsOf(dims);
    for (std::uint32_t i = 0; i < n; ++i) {
        // Building over an element that is already there would lose it.
        if (qData* old = elements_[i]) {
            // The old element is released with the new dims, one level in; release itself goes by
            // the slots that exist, not by the count in dims.
            old->release(dims + 1);
            delete old;
            elements_[i] = nullptr;
        }
        if (depth > 2) {
            auto* child = validOrNull(new qDataArray(dims[1]), err);
            if (!child) return;
            // The child is stored before its own level is built, so if that fails the partly built
            // branch still hangs on this array and a later release reaches it.
            elements_[i] = child;
            child->buildLevel(dims + 1, depth - 1, typeCode, realTable, imagTable, index, err);
            if (valueerror::stops(err)) return;
        } else {
            qData* leaf = validOrNull(dataleaf::make(typeCode, dims[1]), err);
            if (!leaf) return;
            elements_[i] = leaf;
            leaf->collectLeafBuffers(dims + 1, realTable, imagTable, index);
        }
    }
}

void qDataArray::collectLeafBuffers(const std::uint32_t* dims, double** realTable, double** imagTable,
                                    std::uint32_t* index) const {
    forEachRow(*this, dims, [&](qData* row, std::uint32_t) {
        row->collectLeafBuffers(dims + 1, realTable, imagTable, index);
    });
}

// Refills the existing tables after leaf buffers have moved, with leafCount_ itself serving as the
// running index. Nothing is reallocated, so the array must not have more leaves than the tables
// were made for.
void qDataArray::recollectLeafBuffers(const std::uint32_t* dims) {
    if (!leafRealTable_) return;
    leafCount_ = 0;
    collectLeafBuffers(dims, leafRealTable_, leafImagTable_, &leafCount_);
}

// Unlike build, this accepts a leaf count of 0 and leaves the elements alone; only the tables are
// made again to match them.
void qDataArray::rebuildLeafTables(const std::uint32_t* dims, std::uint32_t depth, int typeCode, int* err) {
    countLeaves(dims, depth, typeCode, err);
    if (valueerror::stops(err)) return;
    if (typeCode == kTypeComplexImagOnly && leafRealTable_) {
        // The leaves have just become complex: the real table still lists
        // their real-part buffers, only the imaginary table is new.
        freeImagTable();
        leafImagTable_ = allocTable(leafCount_);
        if (!leafImagTable_) {
            valueerror::store(err, valueerror::kMemoryAllocationFailed);
            return;
        }
    } else {
        const bool complex = typeCode == kTypeComplex || typeCode == kTypeComplexImagOnly;
        freeTables();
        leafRealTable_ = allocTable(leafCount_);
        if (complex) leafImagTable_ = allocTable(leafCount_);
        if (!leafRealTable_ || (complex && !leafImagTable_)) {
            freeTables();
            valueerror::store(err, valueerror::kMemoryAllocationFailed);
            return;
        }
    }
    // Both tables are filled again from the start, including a real table that was kept.
    std::uint32_t index = 0;
    collectLeafBuffers(dims, leafRealTable_, leafImagTable_, &index);
}

void qDataArray::dropImagTable() { freeImagTable(); }

// Companion of leavesToImagPart: the former imaginary buffers are now the real buffers of the new
// leaves, so their table can take over as it is. Only the old real table is freed, and the null
// keeps the two members from owning one table.
void qDataArray::imagTableToReal() {
    heap::free(leafRealTable_);
    leafRealTable_ = leafImagTable_;
    leafImagTable_ = nullptr;
}

// --- factories ---------------------------------------------------------------------------

qData* qDataArray::newOfSameType(const std::uint32_t* dims, int* err) const {
    // A failure in a deeper row does not undo the outer array: it comes back with null slots and
    // the error in err, so a non-null result alone does not mean success.
    if (valueerror::stops(err)) return nullptr;
    auto* made = validOrNull(new qDataArray(dims[0]), err);
    if (!made) return nullptr;
    for (std::uint32_t i = 0; i < dims[0]; ++i) {
        // Rows this array lacks (a new shape asked of a smaller array while
        // it is resized) are made after its first row.
        const qData* model = rowAt(i) ? rowAt(i) : rowAt(0);
        if (model) made->elements_[i] = model->newOfSameType(dims + 1, err);
    }
    return made;
}

qData* qDataArray::clone(const std::uint32_t* dims, int* err) const {
    if (valueerror::stops(err)) return nullptr;
    auto* made = validOrNull(new qDataArray(dims[0]), err);
    if (!made) return nullptr;
    forEachRow(*this, dims, [&](qData* row, std::uint32_t i) { made->elements_[i] = row->clone(dims + 1, err); });
    return made;
}

// clone copies only the nested elements, so the tables are built afterwards against the buffers of
// the copy.
qData* qDataArray::cloneDeep(const std::uint32_t* dims, std::uint32_t depth, int typeCode, int* err) const {
    auto* copy = static_cast<qDataArray*>(clone(dims, err));
    if (copy && !valueerror::stops(err)) copy->rebuildLeafTables(dims, depth, typeCode, err);
    // Covers both a clone that failed part way and a failed table build; release comes before
    // delete because the destructor leaves the elements behind.
    if (copy && valueerror::stops(err)) {
        copy->release(dims);
        delete copy;
        return nullptr;
    }
    return copy;
}

// --- resizing ------------------------------------------------------------------------------

bool qDataArray::reslot(std::uint32_t count) {
    auto** slots = heap::allocArray<qData*>(std::max<std::uint32_t>(count, 1), true);
    if (!slots) return false;
    std::copy_n(elements_, std::min(count, slotCount_), slots);
    heap::free(elements_);
    elements_ = slots;
    slotCount_ = count;
    return true;
}

void qDataArray::resize(const std::uint32_t* oldDims, const std::uint32_t* newDims, int* err) {
    if (valueerror::stops(err)) return;
    // The first row is the model for any rows added below, so an array without one cannot be
    // resized.
    if (!rowAt(0)) {
        valueerror::store(err, valueerror::kCompilerInternal);
        return;
    }
    const std::uint32_t oldCount = std::min(oldDims[0], slotCount_), newCount = newDims[0];
    const std::uint32_t keep = std::min(oldCount, newCount);
    if (newCount != oldCount) {
        // The new slots are obtained before any row is released, so a failure here leaves the
        // array whole in its old shape.
        auto** slots = heap::allocArray<qData*>(std::max<std::uint32_t>(newCount, 1), true);
        if (!slots) {
            valueerror::store(err, valueerror::kMemoryAllocationFailed);
            return;
        }
        for (std::uint32_t i = newCount; i < slotCount_; ++i) {
            if (qData* surplus = elements_[i]) {
                surplus->release(oldDims + 1);
                delete surplus;
            }
        }
        std::copy_n(elements_, keep, slots);
        heap::free(elements_);
        elements_ = slots;
        slotCount_ = newCount;
        // Added rows are made in the new inner shape at once, so the loop below has to resize only
        // the rows that were kept. Growing from 2 to 5 makes rows 2 to 4 here and resizes rows 1
        // and 0 there.
        for (std::uint32_t i = oldCount; i < newCount; ++i) elements_[i] = elements_[0]->newOfSameType(newDims + 1, err);
    }
    // Going downwards keeps one clear border: rows above i have the new shape, row i and those
    // below it the old one.
    for (std::uint32_t i = keep; i-- > 0;) {
        if (elements_[i]) elements_[i]->resize(oldDims + 1, newDims + 1, err);
        if (*err != valueerror::kMemoryAllocationFailed) continue;
        // The array cannot be left half resized: it gives up every element,
        // each released with the shape it has now.
        for (std::uint32_t j = 0; j < slotCount_; ++j) {
            if (qData* e = elements_[j]) {
                // If keep is 3 and row 1 fails, rows 0 and 1 are released with the old dims and
                // row 2 with the new. A memory failure while adding rows also ends here on the
                // first pass, with i at the last kept row.
                e->release(j <= i ? oldDims + 1 : newDims + 1);
                delete e;
            }
        }
        heap::free(elements_);
        elements_ = nullptr;
        slotCount_ = 0;
        return;
    }
}

void qDataArray::resizeDeep(const std::uint32_t* oldDims, const std::uint32_t* newDims, std::uint32_t depth,
                            int typeCode, int* err) {
    if (valueerror::stops(err)) return;
    resize(oldDims, newDims, err);
    // The tables still point at buffers from before the resize, so they are dropped on failure and
    // made again on success.
    if (valueerror::stops(err))
        freeTables();
    else
        rebuildLeafTables(newDims, depth, typeCode, err);
}

std::uint64_t qDataArray::byteSize(const std::uint32_t* dims) const {
    std::uint64_t total = 0;
    forEachRow(*this, dims, [&](qData* row, std::uint32_t) { total += row->byteSize(dims + 1); });
    return total;
}

// --- assignment, release ----------------------------------------------------------------------

void qDataArray::assignFrom(const qData* src, const std::uint32_t* dims, const qData* mask, int sense) {
    forEachRow(*this, dims, [&](qData* row, std::uint32_t i) {
        // A flat source or mask is reused for every row, a missing source row leaves the target
        // row as it was, and a null mask is passed down as null.
        const qData* from = operandRow(src, i);
        if (from) row->assignFrom(from, dims + 1, mask ? operandRow(mask, i) : nullptr, sense);
    });
}

void qDataArray::clearByMask(const std::uint32_t* dims, const qData* mask, int zeroWhereFalse) {
    forEachRow(*this, dims, [&](qData* row, std::uint32_t i) {
        row->clearByMask(dims + 1, operandRow(mask, i), zeroWhereFalse);
    });
}

// Null dims are allowed and are passed down as null. A second call finds no slots and does
// nothing. The leaf tables are left to freeTables or the destructor.
void qDataArray::release(const std::uint32_t* dims) {
    if (!elements_) return;
    // Every slot goes, whatever dims[0] says, so that nothing is left behind.
    for (std::uint32_t i = 0; i < slotCount_; ++i) {
        if (qData* e = elements_[i]) {
            e->release(dims ? dims + 1 : nullptr);
            delete e;
        }
    }
    heap::free(elements_);
    elements_ = nullptr;
    slotCount_ = 0;
}

// --- leaf conversions ----------------------------------------------------------------------------

template <class MakeLeaf>
void qDataArray::convertLeaves(const std::uint32_t* dims, std::uint32_t depth, int* err, MakeLeaf make) {
    // Walks down to the level where depth is 2 and offers each leaf to make, which returns a
    // replacement or null to keep the old one. A stored hard error ends the walk, with the leaves
    // already replaced staying replaced.
    const std::uint32_t n = rowsOf(dims);
    for (std::uint32_t i = 0; i < n && !valueerror::stops(err); ++i) {
        qData* old = elements_[i];
        if (!old) continue;
        if (depth > 2) {
            // The cast relies on depth matching the real nesting: above depth 2 each non-null slot
            // must hold a qDataArray.
            static_cast<qDataArray*>(old)->convertLeaves(dims + 1, depth - 1, err, make);
            continue;
        }
        if (qData* leaf = make(old, dims[1], err)) {
            // By now make has moved the wanted buffer into the new leaf and cleared the old leaf's
            // pointer to it, so deleting the old leaf cannot take that buffer along.
            delete old;
            elements_[i] = leaf;
        }
    }
}

// The leaf tables are not touched here; rebuildLeafTables with kTypeComplexImagOnly afterwards
// adds the imaginary one.
void qDataArray::leavesToComplex(const std::uint32_t* dims, std::uint32_t depth, int* err) {
    if (valueerror::stops(err) || depth < 2) return;
    convertLeaves(dims, depth, err, [](qData* old, std::uint32_t count, int* e) -> qData* {
        // Only real rows convert; a row that is complex already keeps its parts.
        if (!old->getRealBuffer() || old->getImagBuffer() || !old->getRealBufferRef()) return nullptr;
        qData* leaf = dataleaf::makeEmptyComplex();
        double* imag = leaf ? heap::allocArray<double>(std::max<std::uint32_t>(count, 1), true) : nullptr;
        // One test covers both a missing leaf and a missing buffer; deleting a null leaf does
        // nothing. The old row has not been changed yet and stays usable.
        if (!imag) {
            delete leaf;
            valueerror::store(e, valueerror::kMemoryAllocationFailed);
            return nullptr;
        }
        // The real buffer is handed over, not copied, so its address stays the same and real table
        // entries pointing at it remain right. It must be read before the old leaf's pointer is
        // cleared.
        leaf->setRealBuffer(old->getRealBuffer());
        leaf->setImagBuffer(imag);
        *old->getRealBufferRef() = nullptr;
        return leaf;
    });
}

// Rows without an imaginary buffer are real already and are kept. The real buffers keep their
// addresses, so afterwards only the imaginary table is out of date, which dropImagTable removes.
void qDataArray::leavesToRealPart(const std::uint32_t* dims, std::uint32_t depth, int* err) {
    if (valueerror::stops(err) || depth < 2) return;
    convertLeaves(dims, depth, err, [](qData* old, std::uint32_t, int* e) -> qData* {
        if (!old->getImagBuffer() || !old->getRealBufferRef()) return nullptr;
        qData* leaf = dataleaf::makeEmptyReal();
        if (!leaf) {
            valueerror::store(e, valueerror::kMemoryAllocationFailed);
            return nullptr;
        }
        leaf->setRealBuffer(old->getRealBuffer());
        *old->getRealBufferRef() = nullptr;
        return leaf;
    });
}

void qDataArray::leavesToImagPart(const std::uint32_t* dims, std::uint32_t depth, int* err) {
    if (valueerror::stops(err) || depth < 2) return;
    convertLeaves(dims, depth, err, [](qData* old, std::uint32_t, int* e) -> qData* {
        if (!old->getImagBuffer() || !old->getImagBufferRef()) return nullptr;
        qData* leaf = dataleaf::makeEmptyReal();
        if (!leaf) {
            valueerror::store(e, valueerror::kMemoryAllocationFailed);
            return nullptr;
        }
        // The imaginary buffer becomes the real buffer of the new leaf at the same address, which
        // is what lets imagTableToReal reuse the table without collecting again.
        leaf->setRealBuffer(old->getImagBuffer());
        *old->getImagBufferRef() = nullptr;
        return leaf;
    });
}
