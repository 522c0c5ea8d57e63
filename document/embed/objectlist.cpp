/*
 * Keeps embedded objects in a growable table that owns them, and carries them to and from file
 * streams and tapes. Reading goes through one factory step that turns a type letter into an
 * object, which then reads its own record; writing puts out the letter and lets the object write
 * the rest. A spare entry outside the table stands in for an empty one when writing and takes
 * objects that are read just to be dropped, so it is emptied before each such use. Entries read
 * from a stream start with no flags, and several walks skip them until they are anchored.
 */
#include "document/embed/objectlist.h"

#include <cstring>

#include "core/runtime/heap.h"
#include "core/streams/stream.h"
#include "document/embed/factories.h"
#include "document/embed/object.h"
#include "document/format/streamio.h"

// --- qObjectIndexList -----------------------------------------------------------------------------

qObjectIndexList::~qObjectIndexList() { heap::free(indexes_); }

// Counts k from the entries in use, not from the capacity: with 5 used of 10, k 5 changes nothing
// and k 8 allocates 13. A failure leaves the old array and its contents untouched.
int qObjectIndexList::grow(int k) {
    if (k < 0) return 0;
    if (count_ + k <= capacity_) return 1;
    if (count_ + k > qObjectList::kMaxEntries) return 0;
    auto* grown = heap::allocArray<std::uint16_t>(static_cast<std::size_t>(count_ + k));
    if (!grown) return 0;
    if (count_) std::memcpy(grown, indexes_, sizeof(std::uint16_t) * static_cast<std::size_t>(count_));
    heap::free(indexes_);
    indexes_ = grown;
    capacity_ = static_cast<std::int16_t>(count_ + k);
    return 1;
}

int qObjectIndexList::add(std::uint16_t index) {
    if (count_ == capacity_ && !grow(10)) return 0;
    indexes_[count_++] = index;
    return 1;
}

void qObjectIndexList::writeToTape(qTape& tape) const {
    tape.writeRaw(count_);
    for (int i = 0; i < count_; ++i) tape.writeRaw(indexes_[i]);
}

int qObjectIndexList::readFromTape(qTape& tape) {
    const auto n = docio::get<std::int16_t>(tape);
    // The sign is tested before the cast, since a negative count would turn into a huge unsigned
    // one. Two bytes per index must still be on the tape, so a false count is refused before
    // memory is allocated for it.
    if (tape.error() || n < 0 || static_cast<std::uint64_t>(n) * 2 > docio::bytesLeft(tape)) {
        tape.setError();
        return 0;
    }
    // Emptied first, so that the read replaces the old indexes and grow asks for room for n in
    // all.
    count_ = 0;
    if (!grow(n)) return 0;
    for (int i = 0; i < n; ++i) indexes_[count_++] = docio::get<std::uint16_t>(tape);
    return tape.error() ? 0 : 1;
}

// --- qObjectList ------------------------------------------------------------------------------------

qObjectList::~qObjectList() {
    clear();
    dropScratch();
}

qObject* qObjectList::liveObject(int i) {
    qObjectEntry* e = entry(i);
    return e && e->isLive() ? e->object : nullptr;
}

// Leaves the spare entry with a null object, the state in which the writers put it out as a single
// 0 byte.
void qObjectList::dropScratch() {
    delete scratch_.object;
    scratch_.object = nullptr;
}

void qObjectList::clear() {
    for (int i = 0; i < count_; ++i) delete entries_[i].object;
    heap::free(entries_);
    entries_ = nullptr;
    capacity_ = 0;
    count_ = 0;
}

int qObjectList::grow(int k) {
    if (k < 0) return 0;
    if (count_ + k <= capacity_) return 1;
    if (count_ + k > kMaxEntries) return 0;
    auto* grown = heap::allocArray<qObjectEntry>(static_cast<std::size_t>(count_ + k));
    if (!grown) return 0;
    // The bytewise copy hands the object pointers to the new array, so the old one is freed
    // without deleting any object. Slots from count_ on must hold null or an owned object, because
    // add and readFromFile delete what they find there.
    if (count_) std::memcpy(static_cast<void*>(grown), entries_, sizeof(qObjectEntry) * static_cast<std::size_t>(count_));
    heap::free(entries_);
    entries_ = grown;
    capacity_ = static_cast<std::int16_t>(count_ + k);
    return 1;
}

// A free slot is one without the occupied bit, even if it holds an object. Entries just read have
// flags 0, so adding before they are marked would delete the first of them and take over its
// index.
int qObjectList::add(qObject* object) {
    for (int i = 0; i < count_; ++i) {
        if (entries_[i].flags & qObjectEntry::kOccupied) continue;
        delete entries_[i].object;
        entries_[i].object = object;
        entries_[i].flags = qObjectEntry::kOccupied | qObjectEntry::kAnchored;
        return i;
    }
    // The maximum limits appending alone; a free slot found above is reused even when the table is
    // full.
    if (count_ >= maxCount_) return -1;
    if (count_ == capacity_ && !grow(10)) return -1;
    qObjectEntry& e = entries_[count_];
    delete e.object;
    e.object = object;
    e.flags = object ? qObjectEntry::kOccupied | qObjectEntry::kAnchored : 0;
    return count_++;
}

namespace {

// Shared first half of both factories: empties the slot, reads the letter and makes the object
// without reading its record. A result of 1 with a null slot means an empty entry, so callers test
// the slot too. A result of 0 comes with the stream's error set.
template <class Stream>
int create(qObject** slot, Stream& in, qDocInfo* owner) {
    if (in.error()) return 0;
    delete *slot;
    *slot = nullptr;
    const std::uint8_t letter = docio::u8(in);
    if (in.error()) return 0;
    if (letter == 0) return 1;
    const qObjectMaker make = objectMaker(static_cast<char>(letter));
    qObject* object = make ? make(owner) : nullptr;
    if (!object) {
        // A letter that names no class (or an object that cannot be had):
        // the record's end is unknown, so nothing after it can be read.
        in.setError();
        return 0;
    }
    *slot = object;
    return 1;
}

}  // namespace

int qObjectList::createFromFile(qObject** slot, qFileStream& in, qDocInfo* owner) {
    if (!create(slot, in, owner) || !*slot) return in.error() ? 0 : 1;
    // The file reader can fail by its return value alone, so the error is also set on the stream
    // to stop further reading.
    if (!(*slot)->readFromFile(in) || in.error()) {
        delete *slot;
        *slot = nullptr;
        in.setError();
        return 0;
    }
    return 1;
}

int qObjectList::createFromTape(qObject** slot, qTape& tape, qDocInfo* owner) {
    if (!create(slot, tape, owner) || !*slot) return tape.error() ? 0 : 1;
    (*slot)->readFromTape(tape);
    if (tape.error()) {
        delete *slot;
        *slot = nullptr;
        return 0;
    }
    return 1;
}

int qObjectList::readFromFile(qFileStream& in) {
    // The old objects are gone even if the read then fails.
    clear();
    if (docio::u8(in) != kTag || in.error()) return 0;
    const auto k = docio::get<std::int16_t>(in);
    // Every entry takes at least one byte.
    if (in.error() || k < 0 || static_cast<std::uint64_t>(k) > docio::bytesLeft(in)) return 0;
    if (!grow(k)) return 0;
    for (int i = 0; i < k; ++i) {
        // count_ moves on after a successful read, so a failed entry stays outside the table.
        // Empty entries take a slot too: records G, 0, T land at indexes 0, 1 and 2.
        qObjectEntry& e = entries_[count_];
        if (!createFromFile(&e.object, in, owner_)) return 0;
        e.flags = 0;
        ++count_;
    }
    return in.error() ? 0 : 1;
}

int qObjectList::writeRecord(qFileStream& out, bool withData) {
    dropScratch();
    out.writeByte(kTag).writeRaw(count_);
    for (int i = 0; i < count_; ++i) {
        // An entry that is not anchored is written as the empty spare one, which keeps the later
        // indexes in place: three entries with the middle one unanchored give count 3, a record, a
        // 0 byte, a record.
        qObjectEntry& e = (entries_[i].flags & qObjectEntry::kAnchored) ? entries_[i] : scratch_;
        if (withData)
            writeEntryWithData(e, out);
        else
            writeEntry(e, out);
    }
    return out.error() ? 0 : 1;
}

int qObjectList::writeToFile(qFileStream& out) { return writeRecord(out, false); }
int qObjectList::writeToFileWithData(qFileStream& out) { return writeRecord(out, true); }

int qObjectList::writeEntry(qObjectEntry& e, qFileStream& out) {
    if (out.error()) return 0;
    if (!e.object) return out.writeByte(0).error() ? 0 : 1;
    out.writeByte(static_cast<std::uint8_t>(e.object->getTypeId()));
    return e.object->writeToFile(out);
}

int qObjectList::writeEntryWithData(qObjectEntry& e, qFileStream& out) {
    if (out.error()) return 0;
    if (!e.object) return out.writeByte(0).error() ? 0 : 1;
    out.writeByte(static_cast<std::uint8_t>(e.object->getTypeId()));
    return e.object->writeToFileWithData(out);
}

void qObjectList::writeTapeEntry(qObjectEntry& e, qTape& tape) {
    if (!e.object) {
        tape.writeByte(0);
        return;
    }
    tape.writeByte(static_cast<std::uint8_t>(e.object->getTypeId()));
    e.object->writeToTape(tape);
}

void qObjectList::writeToTape(qTape& tape, const qObjectIndexList& indexes) {
    dropScratch();
    for (int k = 0; k < indexes.count(); ++k) {
        const int i = indexes.at(k);
        // An index past the table still yields a 0 byte, because the reader expects one entry per
        // index.
        writeTapeEntry(i < count_ ? entries_[i] : scratch_, tape);
    }
}

void qObjectList::readFromTape(qTape& tape, const qObjectIndexList& indexes, int accept) {
    const int k = indexes.count();
    // Room for the whole batch is secured first; if that fails, the entries are read and dropped
    // as if not accepted, so the tape still moves past them. Accepted ones are appended: with 4
    // entries present, three new ones get indexes 4, 5 and 6.
    if (accept && grow(k)) {
        for (int i = 0; i < k; ++i) {
            qObjectEntry& e = entries_[count_];
            // The factory deletes what the slot holds, so it must start as null.
            e.object = nullptr;
            e.flags = 0;
            if (!createFromTape(&e.object, tape, owner_)) return;
            ++count_;
        }
        return;
    }
    for (int i = 0; i < k; ++i) {
        if (!createFromTape(&scratch_.object, tape, owner_)) break;
        dropScratch();
    }
    dropScratch();
}

std::uint32_t qObjectList::entrySavedSize(const qObjectEntry& e) {
    return e.object ? e.object->getSavedSize() + 1 : 1;
}

// Mirrors writeToTape entry by entry: an object saving 40 bytes plus one index past the table make
// 41 + 1 = 42.
std::uint32_t qObjectList::savedSize(const qObjectIndexList& indexes) {
    dropScratch();
    std::uint32_t size = 0;
    for (int k = 0; k < indexes.count(); ++k) {
        const int i = indexes.at(k);
        size += i < count_ ? entrySavedSize(entries_[i]) : 1;
    }
    return size;
}

// This walk and the next two test for an object alone, so they also reach entries not yet
// anchored; the walks from markDataChanged on take live entries.
void qObjectList::notifyScaleChanged() {
    for (int i = 0; i < count_; ++i)
        if (entries_[i].object) entries_[i].object->onScaleChanged();
}

void qObjectList::bindVariables(qExModule* scope) {
    for (int i = 0; i < count_; ++i)
        if (entries_[i].object) entries_[i].object->bindVariables(scope);
}

void qObjectList::clearDataChanged() {
    for (int i = 0; i < count_; ++i)
        if (entries_[i].object) entries_[i].object->clearDataChanged();
}

void qObjectList::markDataChanged() {
    for (int i = 0; i < count_; ++i)
        if (entries_[i].isLive()) entries_[i].object->markDataChanged();
}

void qObjectList::notifyOptionsChanged() {
    for (int i = 0; i < count_; ++i)
        if (entries_[i].isLive()) entries_[i].object->onOptionsChanged();
}

int qObjectList::anyDataShapeChanged() {
    for (int i = 0; i < count_; ++i)
        if (entries_[i].isLive() && entries_[i].object->isDataShapeChanged()) return 1;
    return 0;
}

int qObjectList::hasProgramObjects() {
    for (int i = 0; i < count_; ++i)
        if (entries_[i].isLive() && entries_[i].object->isProgramBound()) return 1;
    return 0;
}

int qObjectList::anyRefersToVariable(const char* module, const char* name) {
    for (int i = 0; i < count_; ++i)
        if (entries_[i].isLive() && entries_[i].object->refersToVariable(module, name)) return 1;
    return 0;
}

// Unlike the queries above, this does not stop at the first hit, since each live object has to be
// updated.
int qObjectList::updateFromData() {
    int changed = 0;
    for (int i = 0; i < count_; ++i)
        if (entries_[i].isLive() && entries_[i].object->updateFromData()) changed = 1;
    return changed;
}
