// The stream form of a variable record on files and tapes (layout in
// values/var/var.h). Both streams share one writer and one reader; they differ
// only in how the value's raw storage moves and in how the reader learns
// how many bytes are left.
//
// The reader trusts nothing it reads: the name must end in its 0, the
// dimension count must be 0 to 8, every extent must lie within the value
// limits, and the storage the extents imply must fit in the bytes that are
// left, all before anything is allocated for the value. A record that
// fails a check fails the read with the stream's error flag and leaves the
// record as it was.
#include <cstring>

#include "core/runtime/heap.h"
#include "core/streams/stream.h"
#include "values/typecodes.h"
#include "values/value/qdata.h"
#include "var.h"

namespace {

constexpr std::uint32_t kMaxStreamOffset = 0xFFFFFFFFu;

// --- what the two streams do differently ---------------------------------------------------------

// The byte `offset` bytes past the current position, read without moving;
// false when the stream ends before it. A file whose offsets pass the
// 32-bit range cannot hold it.
bool peekByte(qTape& tape, std::uint64_t offset, std::uint8_t* byte) {
    if (offset >= static_cast<std::uint64_t>(tape.capacity()) - tape.position()) return false;
    *byte = tape.buffer()[tape.position() + offset];
    return true;
}

bool peekByte(qFileStream& stream, std::uint64_t offset, std::uint8_t* byte) {
    const std::uint32_t at = stream.tell();
    if (stream.error() || offset > kMaxStreamOffset - at) return false;
    stream.seek(static_cast<std::uint32_t>(at + offset)).readByte(*byte);
    stream.seek(at);
    return stream.error() == 0;
}

// Whether count more bytes can be read: the last of them is there.
template <class Stream>
bool hasBytes(Stream& stream, std::uint64_t count) {
    std::uint8_t last = 0;
    return count == 0 || peekByte(stream, count - 1, &last);
}

void writeStorage(const qData* value, const std::uint32_t* dims, qTape& tape) { value->writeToTape(dims, tape); }
void writeStorage(const qData* value, const std::uint32_t* dims, qFileStream& stream) {
    value->writeToFileStream(dims, stream);
}
void readStorage(qData* value, const std::uint32_t* dims, qTape& tape) { value->readFromTape(dims, tape); }
void readStorage(qData* value, const std::uint32_t* dims, qFileStream& stream) {
    value->readFromFileStream(dims, stream);
}

// --- checks of a record's shape ----------------------------------------------------------------------

// The fewest stored bytes of one element of a type that has a value class
// for the dimension count; 0 when it has none. A string is at least its
// length word and its terminating 0.
std::uint64_t leastElementBytes(int type, int dimCount) {
    switch (type) {
        case kTypeString: return 3;
        case kTypeBool: return 1;
        case kTypeReal: return 8;
        case kTypeComplex: return 16;
        case kTypeBoolVector: return dimCount == 1 ? 1 : 0;
        default: return 0;
    }
}

// The least number of bytes the value of this shape takes on a stream, or 0
// when the shape cannot be a stored value (no value class, a zero extent,
// more elements than a variable can hold).
std::uint64_t leastStorageBytes(int type, int dimCount, const std::uint32_t* extents) {
    const std::uint64_t size = leastElementBytes(type, dimCount);
    if (size == 0) return 0;
    std::uint64_t elements = 1;
    for (int k = 0; k < dimCount; ++k) {
        if (extents[k] == 0 || extents[k] > qVar::kMaxElements) return 0;
        elements *= extents[k];
        if (elements > qVar::kMaxElements) return 0;
    }
    return elements * size;
}

// The name length as stored; -1 when the name is too long for its i16.
int storedNameLength(const char* name) {
    if (!name) return 0;
    const std::size_t length = std::strlen(name) + 1;
    return length > 32767 ? -1 : static_cast<int>(length);
}

}  // namespace

// --- writing ---------------------------------------------------------------------------------------------

std::uint64_t qVar::tapeSize() const {
    const int length = storedNameLength(name);
    std::uint64_t size = 2 + static_cast<std::uint64_t>(length > 0 ? length : 0) + 4;
    if (flags & VAR_WITH_DATA) {
        if (dimCount > 0) size += 4u * static_cast<std::uint64_t>(dimCount);
        if (type != kTypeFunctionRef && value) size += value->byteSize(dims);
    }
    return size;
}

namespace {

// Writes the record; false (with the stream's flag set) when the record
// cannot be written whole: a name too long for its length field, or data
// asked for without a valid value or a dimension list.
template <class Stream>
bool writeRecord(const qVar& var, Stream& stream) {
    const int length = storedNameLength(var.name);
    if (length < 0) {
        stream.setError();
        return false;
    }
    stream.writeRaw(static_cast<std::int16_t>(length));
    if (length > 0) stream.writeBytes(var.name, static_cast<std::uint32_t>(length));
    // The mark of an uncounted text vector is the running record's own.
    const std::uint8_t header[4] = {static_cast<std::uint8_t>(var.flags & ~qVar::VAR_TEXTS_UNCOUNTED), var.kind,
                                    var.type, static_cast<std::uint8_t>(var.dimCount)};
    stream.writeBytes(header, 4);
    if (!(var.flags & qVar::VAR_WITH_DATA)) return stream.error() == 0;

    const bool reference = var.type == kTypeFunctionRef;
    const bool listMissing = var.dimCount > 0 && !var.dims;
    if (listMissing || (!reference && !(var.value && var.value->isValid()))) {
        stream.setError();
        return false;
    }
    for (int k = 0; k < var.dimCount; ++k) {
        // The entry word of a function reference means something only in the
        // running program; stored, it is 0.
        const std::uint32_t word = (reference && k == qVar::kRefEntryWord) ? 0u : var.dims[k];
        stream.writeRaw(word);
    }
    if (!reference) writeStorage(var.value, var.dims, stream);
    return stream.error() == 0;
}

// The parts of a record read so far; they become the record's only when
// the whole record was read.
struct ReadRecord {
    char* name = nullptr;
    std::uint8_t header[4] = {};
    std::uint32_t* dims = nullptr;
    qData* value = nullptr;

    ~ReadRecord() {
        heap::free(name);
        if (value) {
            value->release(dims);
            delete value;
        }
        heap::free(dims);
    }
};

template <class Stream>
bool fail(Stream& stream) {
    stream.setError();
    return false;
}

template <class Stream>
bool readRecord(qVar& var, Stream& stream) {
    if (stream.error()) return false;
    std::int16_t length = 0;
    stream.readRaw(length);
    if (stream.error()) return false;
    if (length < 0) return fail(stream);

    ReadRecord read;
    if (length > 0) {
        std::uint8_t terminator = 1;
        if (!peekByte(stream, static_cast<std::uint64_t>(length) - 1, &terminator) || terminator != 0 ||
            !hasBytes(stream, static_cast<std::uint64_t>(length) + 4))
            return fail(stream);
        read.name = static_cast<char*>(heap::alloc(static_cast<std::size_t>(length), false));
        if (!read.name) return fail(stream);
        stream.readBytes(read.name, static_cast<std::uint32_t>(length));
        if (stream.error()) return false;
    }
    stream.readBytes(read.header, 4);
    if (stream.error()) return false;
    const std::uint8_t flags = read.header[0];
    const std::uint8_t type = read.header[2];
    const int dimCount = static_cast<std::int8_t>(read.header[3]);
    if (dimCount < 0 || dimCount > qVar::kMaxDimensions) return fail(stream);

    if (flags & qVar::VAR_WITH_DATA) {
        std::uint32_t words[qVar::kMaxDimensions] = {};
        const auto listBytes = static_cast<std::uint32_t>(4 * dimCount);
        if (dimCount > 0) {
            if (!hasBytes(stream, listBytes)) return fail(stream);
            stream.readBytes(words, listBytes);
            if (stream.error()) return false;
        }
        if (type == kTypeFunctionRef) {
            // A loaded reference never carries an entry: the interpreter
            // makes one when it links the program.
            if (dimCount > qVar::kRefEntryWord) words[qVar::kRefEntryWord] = 0;
        } else {
            const std::uint64_t least = leastStorageBytes(type, dimCount, words);
            if (least == 0 || !hasBytes(stream, least)) return fail(stream);
        }
        if (dimCount > 0) {
            read.dims = heap::allocArray<std::uint32_t>(static_cast<std::size_t>(dimCount), false);
            if (!read.dims) return fail(stream);
            std::memcpy(read.dims, words, listBytes);
        }
        if (type != kTypeFunctionRef) {
            // The value is made on a scratch record, which keeps the list
            // only while it is being built.
            qVar scratch(type);
            scratch.dimCount = static_cast<std::int8_t>(dimCount);
            scratch.dims = read.dims;
            int err = 0;
            scratch.createValue(&err);
            read.dims = scratch.dims;
            read.value = scratch.value;
            scratch.dims = nullptr;
            scratch.value = nullptr;
            if (err != 0 || !read.value) return fail(stream);
            readStorage(read.value, read.dims, stream);
            if (stream.error()) return false;
        }
    }

    // The record was read whole: what the variable held before goes.
    heap::free(var.name);
    if (var.type == kTypeFunctionRef && var.dims && var.dimCount > qVar::kRefEntryWord) {
        // The call-back the record's entry names goes, as when the record is
        // destroyed; the words are freed below.
        if (var.dims[qVar::kRefEntryWord] != 0 && qVar::releaseCallbackStub)
            qVar::releaseCallbackStub(var.dims[qVar::kRefEntryWord], &var);
    }
    if (var.value) {
        var.value->release(var.dims);
        delete var.value;
    }
    heap::free(var.dims);
    var.name = read.name;
    var.displayName = nullptr;
    var.flags = flags;
    var.kind = read.header[1];
    var.type = type;
    var.dimCount = static_cast<std::int8_t>(dimCount);
    var.dims = read.dims;
    var.value = read.value;
    read.name = nullptr;
    read.dims = nullptr;
    read.value = nullptr;
    var.checkScalarClass();
    return true;
}

}  // namespace

void qVar::writeToTape(qTape& tape) const { writeRecord(*this, tape); }

bool qVar::writeToFile(qFileStream& stream) const { return writeRecord(*this, stream); }

void qVar::readFromTape(qTape& tape) { readRecord(*this, tape); }

bool qVar::readFromFile(qFileStream& stream) { return readRecord(*this, stream); }
