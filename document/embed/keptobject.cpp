/*
 * Loads, keeps and saves an embedded object's record without interpreting it. A read first lets
 * the base class take the common fields, then runs KeptWalk from that point to find the record's
 * end, and takeBytes copies the span into bytes_. The walk also notes where a graph's styles lie,
 * because files and tapes hold different numbers of them; writeToFile, writeToTape and
 * getSavedSize use those notes to drop or add styles. Errors travel through the stream's error
 * state, which the walk tests before it trusts a value it has read.
 */
#include "document/embed/keptobject.h"

#include <cmath>
#include <cstring>
#include <ostream>

#include "core/runtime/heap.h"
#include "core/streams/stream.h"
#include "document/embed/extent.h"
#include "document/format/palette.h"
#include "document/format/rtfwords.h"
#include "document/format/streamio.h"
#include "values/var/var.h"

namespace {

constexpr int kGraphStyleBytes = qKeptObject::kGraphStyleBytes;
// Both the highest trace count accepted and the number of styles in a tape record.
constexpr int kGraphMaxTraces = 32;
constexpr int kTableMaxColumns = 127;

// These overload pairs give files and tapes one set of names, so that the templates below serve
// both.
std::uint32_t position(qFileStream& s) { return s.tell(); }
std::uint32_t position(qTape& t) { return t.position(); }

void readVar(qVar& v, qFileStream& s) { v.readFromFile(s); }
void readVar(qVar& v, qTape& t) { v.readFromTape(t); }

void skipBytes(qFileStream& s, std::uint32_t n) { s.skip(n); }
void skipBytes(qTape& t, std::uint32_t n) { t.skip(n); }

}  // namespace

// Fills the 19 bytes by offset; memcpy is used because the floats and 16-bit values fall on odd
// offsets. Style 9, for example, gets codes 4, 1 and 2 and palette colour 9. With an owner the
// call may change its colour table, since the first colour is stored as the index addColor
// returns; without one the index is -1.
void defaultGraphStyle(int i, qDocInfo* owner, std::uint8_t out[qKeptObject::kGraphStyleBytes]) {
    std::memset(out, 0, qKeptObject::kGraphStyleBytes);
    out[0] = 0x05;
    out[2] = static_cast<std::uint8_t>(i % 5);
    out[3] = static_cast<std::uint8_t>(i % 8);
    out[4] = static_cast<std::uint8_t>(i % 7);
    const float lineWidth = 0.25f, markerSize = 2.0f;
    std::memcpy(out + 5, &lineWidth, 4);
    std::memcpy(out + 9, &markerSize, 4);
    const std::uint32_t c = i == 0 ? 0x000000 : qColorPalette::paletteColor(8 + i % 8);
    std::int16_t first = owner ? static_cast<std::int16_t>(owner->colorTable.addColor(
                                     static_cast<std::uint8_t>(c >> 16), static_cast<std::uint8_t>(c >> 8),
                                     static_cast<std::uint8_t>(c)))
                               : -1;
    const std::int16_t one = 1;
    std::memcpy(out + 13, &first, 2);
    std::memcpy(out + 15, &one, 2);
    std::memcpy(out + 17, &one, 2);
}

// Walks one record on a stream, reading and dropping its fields; the bytes
// are taken afterwards from where the walk started to where it ended.
template <class Stream>
struct KeptWalk {
    // Members are initialised in declaration order and end is computed from s, so s has to stay
    // ahead of it.
    Stream& s;
    qKeptObject& object;
    bool tape;
    // Where the stream ends, asked once: asking a file each time would
    // drop its read buffer at every field.
    std::uint64_t end = static_cast<std::uint64_t>(position(s)) + docio::bytesLeft(s);

    // Returns false so that a check can both mark the stream and leave in one statement.
    bool fail() {
        s.setError();
        return false;
    }
    bool ok() const { return s.error() == 0; }
    // Gives 0 once the stream has failed, so a size check made after an error cannot pass on a
    // stale position.
    std::uint64_t left() {
        const std::uint64_t at = position(s);
        return ok() && at < end ? end - at : 0;
    }

    // The count stays 64 bits wide until it has been compared with the bytes left, so a large sum
    // is refused rather than cut to 32 bits first.
    bool skip(std::uint64_t n) {
        if (!ok() || n > left()) return fail();
        if (n > 0) skipBytes(s, static_cast<std::uint32_t>(n));
        return ok();
    }
    std::uint8_t u8() { return docio::u8(s); }
    template <class T>
    T get() {
        return docio::get<T>(s);
    }
    // The length excludes the closing NUL, hence n + 1. The sum is made in unsigned int, so a
    // length of 65535 skips 65536 bytes instead of wrapping to 0.
    bool string() {
        const auto n = get<std::uint16_t>();
        return ok() && skip(n + 1u);
    }
    bool strings(int n) {
        for (int i = 0; i < n; ++i)
            if (!string()) return false;
        return true;
    }
    // A variable has no length in front of it here, so it is read into a temporary just to move
    // the stream past it.
    bool variable() {
        if (!ok()) return false;
        qVar v;
        readVar(v, s);
        return ok();
    }
    // Variables of a frozen-data record: a mask and one variable per bit.
    bool frozenData(int bits) {
        // A mask of 5 with three bits means two variables, for bits 0 and 2. Mask bits at or above
        // the given count are ignored.
        const std::uint8_t mask = u8();
        for (int b = 0; b < bits && ok(); ++b)
            if (mask & (1u << b)) variable();
        return ok();
    }
    bool scale() { return skip(1) && strings(3) && skip(1); }
    bool side() { return skip(1) && string() && skip(4) && string(); }
    bool axes() { return skip(1) && scale() && side() && side(); }
    bool titles() { return skip(1) && strings(4); }

    bool equation() {
        // The result can be dropped: a failed skip sets the stream's error, which the ok() below
        // catches before n is used.
        skip(1);
        const auto n = get<std::uint32_t>();
        return ok() && skip(n);
    }

    bool variableText() {
        const std::uint8_t keep = u8();
        if (!string() || !skip(3)) return false;
        if (keep == 0) return true;
        const std::uint8_t has = u8();
        return ok() && (has == 0 || variable());
    }

    bool table() {
        // The ten bytes are two empty strings of three bytes each (length and NUL) plus the four
        // single bytes. Testing the product first refuses an impossible count before the loop
        // starts.
        const auto columns = get<std::int16_t>();
        // A column record takes at least ten bytes.
        if (!ok() || columns < 0 || columns > kTableMaxColumns || static_cast<std::uint64_t>(columns) * 10 > left())
            return fail();
        for (int c = 0; c < columns; ++c)
            if (!strings(2) || !skip(4)) return false;
        const std::uint8_t flags = u8();
        if (!skip(4 + 2 + 6 + 2 + 1)) return false;
        if (flags & 1)
            for (int c = 0; c < columns && ok(); ++c)
                if (u8() != 0) variable();
        return ok();
    }

    // Besides walking, this records the style block's place in the object. The offset counts from
    // start, the same origin as bytes_, so it can index the kept bytes directly.
    bool graph(std::uint32_t start) {
        const auto traces = get<std::int16_t>();
        // Four empty strings of three bytes each make twelve bytes the least a trace can take.
        if (!ok() || traces < 0 || traces > kGraphMaxTraces || static_cast<std::uint64_t>(traces) * 12 > left())
            return fail();
        if (!strings(4 * traces)) return false;
        object.graphTraces_ = traces;
        object.graphStyleOffset_ = position(s) - start;
        // A file with 5 traces holds 16 styles and one with 20 holds 20; a tape holds 32 in both
        // cases.
        object.graphStyles_ = tape ? kGraphMaxTraces : (traces > 16 ? traces : 16);
        if (!skip(static_cast<std::uint64_t>(object.graphStyles_) * kGraphStyleBytes)) return false;
        const std::uint8_t keep = u8();
        if (!skip(52) || !titles() || !axes() || !axes() || !skip(22)) return false;
        if (keep != 0)
            for (int t = 0; t < traces && ok(); ++t) frozenData(3);
        return ok();
    }

    bool image() {
        if (!strings(4)) return false;
        const std::uint8_t flags = u8();
        if (!skip(1 + 2 + 8 + 16 + 52) || !titles() || !axes() || !axes() || !scale()) return false;
        return (flags & 0x08) == 0 || frozenData(4);
    }

    bool picture() {
        const auto kind = static_cast<std::int8_t>(u8());
        const auto pathLength = get<std::uint16_t>();
        if (!ok() || !skip(pathLength + 1u)) return false;
        // A linked picture ends after its path. An empty path still has its NUL, which the skip
        // above has passed.
        if (pathLength != 0) return true;
        if (kind == 0 || kind == 1) {
            const auto h = get<std::uint32_t>();
            if (!ok() || h == 0) return ok();
            // The lower limit also keeps h - 24 below from wrapping, and guarantees that the 24
            // bytes read next belong to the header.
            if (h < 40 || h > left()) return fail();
            std::uint8_t header[24];
            s.readBytes(header, sizeof header);
            std::uint32_t bits = 0;
            std::memcpy(&bits, header + 20, 4);
            // 24 header bytes are already consumed. With h = 40 and 1000 bytes of bits, 16 + 1000
            // = 1016 remain to be skipped; the 64-bit sum cannot wrap.
            return ok() && skip(static_cast<std::uint64_t>(h - 24) + bits);
        }
        if (kind == 2) {
            const auto size = get<std::uint32_t>();
            // The 12 bytes are the mapping mode and the two extents, which are there only when the
            // size is not 0.
            return ok() && (size == 0 || skip(12 + static_cast<std::uint64_t>(size)));
        }
        return true;
    }

    bool walk(std::uint32_t start) {
        switch (object.getTypeId()) {
            case 'E': return equation();
            case 'X': return variableText();
            case 'T': return table();
            case 'G': return graph(start);
            case 'I': return image();
            case 'P': return picture();
            default: return fail();
        }
    }
};

// The owner is only referred to; the destructor frees the kept bytes and leaves the owner alone.
qKeptObject::qKeptObject(char letter, qDocInfo* owner) : letter_(letter), owner_(owner) {}

qKeptObject::~qKeptObject() { release(); }

// Also clears the graph notes, so that an object read a second time does not apply an earlier
// record's style layout to new bytes.
void qKeptObject::release() {
    heap::free(bytes_);
    bytes_ = nullptr;
    size_ = 0;
    graphStyleOffset_ = 0;
    graphStyles_ = 0;
    graphTraces_ = 0;
}

namespace {

template <class Stream>
bool takeBytes(Stream& s, std::uint32_t start, std::uint8_t*& bytes, std::uint32_t& size);

template <>
bool takeBytes(qFileStream& s, std::uint32_t start, std::uint8_t*& bytes, std::uint32_t& size) {
    // The walk has left the stream at the record's end. The bytes are read again from start, which
    // puts the stream back at that end, ready for whatever follows.
    const std::uint32_t end = s.tell();
    if (s.error() || end < start) return false;
    size = end - start;
    // An empty record still asks for one byte, so a null pointer can be taken as a failed
    // allocation.
    bytes = static_cast<std::uint8_t*>(heap::alloc(size ? size : 1, false));
    if (!bytes) return false;
    s.seek(start).readBytes(bytes, size);
    return s.error() == 0;
}

template <>
bool takeBytes(qTape& t, std::uint32_t start, std::uint8_t*& bytes, std::uint32_t& size) {
    size = t.position() - start;
    bytes = static_cast<std::uint8_t*>(heap::alloc(size ? size : 1, false));
    if (!bytes) return false;
    // A tape's content is in memory, so the span is copied from its buffer and the position does
    // not move.
    if (size) std::memcpy(bytes, t.buffer() + start, size);
    return true;
}

}  // namespace

// Returns 1 on success. The walk must start right after the common record, since start is the
// origin of both bytes_ and the style offset. A failed copy also sets the stream's error, just as
// a broken layout does.
int qKeptObject::readFromFile(qFileStream& in) {
    release();
    if (!qObject::readFromFile(in)) return 0;
    const std::uint32_t start = in.tell();
    KeptWalk<qFileStream> walk{in, *this, false};
    if (in.error() || !walk.walk(start) || !takeBytes(in, start, bytes_, size_)) {
        in.setError();
        return 0;
    }
    return 1;
}

// Has no result: the caller learns of a failure from the tape's error state.
void qKeptObject::readFromTape(qTape& tape) {
    release();
    qObject::readFromTape(tape);
    if (tape.error()) return;
    const std::uint32_t start = tape.position();
    KeptWalk<qTape> walk{tape, *this, true};
    if (!walk.walk(start) || !takeBytes(tape, start, bytes_, size_)) tape.setError();
}

int qKeptObject::writeToFile(qFileStream& out) {
    if (!qObject::writeToFile(out)) return 0;
    // A file graph with 32 traces comes here too; kept is then 32, and the two writes join without
    // a gap. With 5 tape traces, 16 styles (304 bytes) are written and the other 16 are left out.
    if (letter_ == 'G' && graphStyles_ == kGraphMaxTraces) {
        // Read from a tape: a file holds max(16, traces) styles.
        const int kept = graphTraces_ > 16 ? graphTraces_ : 16;
        out.writeBytes(bytes_, graphStyleOffset_ + static_cast<std::uint32_t>(kept) * kGraphStyleBytes);
        const std::uint32_t after = graphStyleOffset_ + kGraphMaxTraces * kGraphStyleBytes;
        out.writeBytes(bytes_ + after, size_ - after);
    } else if (size_) {
        out.writeBytes(bytes_, size_);
    }
    return out.error() ? 0 : 1;
}

void qKeptObject::writeToTape(qTape& tape) {
    qObject::writeToTape(tape);
    if (letter_ == 'G' && graphStyles_ < kGraphMaxTraces) {
        // Read from a file: a tape holds all 32 styles.
        const std::uint32_t stored = graphStyleOffset_ + static_cast<std::uint32_t>(graphStyles_) * kGraphStyleBytes;
        tape.writeBytes(bytes_, stored);
        // Numbering goes on from the stored count, so a graph with 16 styles gets defaults 16 to
        // 31, placed between its own styles and the rest of the record.
        for (int i = graphStyles_; i < kGraphMaxTraces; ++i) {
            std::uint8_t style[kGraphStyleBytes];
            defaultGraphStyle(i, owner_, style);
            tape.writeBytes(style, kGraphStyleBytes);
        }
        tape.writeBytes(bytes_ + stored, size_ - stored);
    } else if (size_) {
        tape.writeBytes(bytes_, size_);
    }
}

// Must agree with writeToTape: 16 stored styles add 16 * 19 = 304 bytes to the common and kept
// bytes.
std::uint32_t qKeptObject::getSavedSize() {
    std::uint32_t size = kTapeSize + size_;
    if (letter_ == 'G' && graphStyles_ < kGraphMaxTraces)
        size += static_cast<std::uint32_t>(kGraphMaxTraces - graphStyles_) * kGraphStyleBytes;
    return size;
}

// Appends to text rather than replacing it.
void qKeptObject::getTypeName(qString& text) {
    if (letter_ == 'E' && size_ > 0 && bytes_[0] == 0) {
        text += "Expression";
        return;
    }
    const char* name = objectTypeName(letter_);
    if (name) text += name;
    // Byte 0 is the kind, bytes 1 and 2 the path length, and the path starts at byte 3. The length
    // is checked against the kept size before the path is read.
    if (letter_ == 'P' && size_ >= 3) {
        std::uint16_t n = 0;
        std::memcpy(&n, bytes_ + 1, 2);
        if (n > 0 && 3u + n <= size_) text += " [" + qString(reinterpret_cast<const char*>(bytes_ + 3), n) + "]";
    }
}

// Stores the sizes that getWidthPx and getHeightPx return later; until this has run, both give 0.
void qKeptObject::computeExtent(int* w, int* ascent, int* descent, int* screenWidth, int* screenDescent) {
    const qObjectExtent e = qObjectExtent::of(owner_, width, height);
    layoutWidthPx = e.layoutWidth;
    layoutHeightPx = e.layoutHeight;
    screenWidthPx = e.screenWidth;
    screenHeightPx = e.screenHeight;
    e.answer(w, ascent, descent, screenWidth, screenDescent);
}

// Tables and variable texts write nothing and still return 1 while the stream is good.
int qKeptObject::writeRtf(std::ostream& out) {
    switch (letter_) {
        case 'G': rtf::word(out, "CANNOT DRAW GRAPH"); break;
        case 'I': rtf::word(out, "CANNOT DRAW IMAGE"); break;
        case 'P': rtf::word(out, "CANNOT DRAW PICTURE"); break;
        case 'E': rtf::word(out, "CANNOT DRAW EQUATION"); break;
        default: break;
    }
    return out.good() ? 1 : 0;
}
