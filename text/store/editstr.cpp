/*
 * Keeps a line's characters in one heap buffer and edits them there or in a replacement buffer.
 * Insertions meet in put, which alone grows the buffer, while deleteChars and compact give slack
 * back. A replacement is filled before the old buffer is freed, so a refused allocation leaves the
 * characters as they were. A line that becomes empty through deletion or trimming drops its buffer
 * too. The line record adds an attachment and a line-end mark, which travel with the buffer when a
 * record is moved.
 */
#include "editstr.h"

#include <algorithm>
#include <cstring>

#include "core/runtime/heap.h"
#include "core/streams/stream.h"
#include "lineinfo.h"

namespace {
constexpr char LF = '\n';
}

// The result exceeds len until the cap applies: for len 300 the step is 16 and the capacity 16 *
// 19 = 304; for 32667 the step is 1024, and 32768 is cut to 32667.
std::int32_t qEditStr::capacityFor(std::int32_t len) {
    std::int32_t step = blockSize(len);
    return std::min(step * (len / step + 1), maxLength);
}

qEditStr::~qEditStr() { heap::free(text); }

void qEditStr::freeText() {
    heap::free(text);
    text = nullptr;
    length = 0;
    capacity = 0;
}

// The buffer held here is not freed, so a target that still had one would leak it.
void qEditStr::takeChars(qEditStr& from) {
    text = from.text;
    length = from.length;
    capacity = from.capacity;
    from.text = nullptr;
    from.length = 0;
    from.capacity = 0;
}

// Callers must rule out a negative pos. With "abc", pos 5 and one character, the tail is 0, two
// blanks fill columns 3 and 4, and the new length is 6.
int qEditStr::put(std::int32_t pos, const char* chars, std::int32_t len, bool keepTail) {
    std::int32_t tail = keepTail && pos < length ? length - pos : 0;
    std::int32_t newLength = pos + len + tail;
    if (newLength > maxLength) return 2;
    if (newLength > capacity) {
        std::int32_t grown = capacityFor(newLength);
        auto* block = static_cast<char*>(heap::alloc(grown, false));
        if (!block) return 4;
        std::int32_t head = std::min<std::int32_t>(pos, length);
        if (head > 0) std::memcpy(block, text, head);
        if (pos > length) std::memset(block + length, ' ', pos - length);
        if (len > 0) std::memcpy(block + pos, chars, len);
        if (tail > 0) std::memcpy(block + pos + len, text + pos, tail);
        heap::free(text);
        text = block;
        capacity = static_cast<std::int16_t>(grown);
    } else {
        // The tail has to move before the new characters are written, as they land on its old
        // place.
        if (tail > 0) std::memmove(text + pos + len, text + pos, tail);
        if (pos > length) std::memset(text + length, ' ', pos - length);
        if (len > 0) std::memmove(text + pos, chars, len);
    }
    length = static_cast<std::int16_t>(newLength);
    // Dropping the tail can leave the line much shorter than its buffer.
    if (!keepTail) compact();
    return 0;
}

int qEditStr::insertChar(std::int32_t pos, char c, bool checkNewline) {
    if (pos < 0) return 1;
    if (checkNewline && c == LF) {
        // A line end at or past the last character would cut nothing, so it is refused; elsewhere
        // it cuts the line at pos.
        if (pos >= length) return 1;
        deleteChars(pos, length - pos);
        return 0;
    }
    return put(pos, &c, 1, true);
}

int qEditStr::insertChars(std::int32_t pos, const char* chars, std::int32_t len, bool checkNewline) {
    if (!chars || len < 1 || pos < 0) return 1;
    if (checkNewline && chars[len - 1] == LF) {
        if (len == 1) return insertChar(pos, LF, true);
        // The final LF is not stored but ends the line: "XY\n" put at 2 into "abcdef" gives
        // "abXY".
        return put(pos, chars, len - 1, false);
    }
    return put(pos, chars, len, true);
}

int qEditStr::setChar(std::int32_t i, char c, bool checkNewline) {
    if (i < 0 || (checkNewline && c == LF)) return 1;
    if (i < length) {
        text[i] = c;
        return 0;
    }
    // Past the end this becomes an insertion, which fills the gap with blanks.
    return insertChar(i, c, checkNewline);
}

int qEditStr::appendChar(char c) {
    if (length >= maxLength) return 1;
    return insertChar(length, c, true);
}

int qEditStr::prependChar(char c) {
    if (length >= maxLength) return 1;
    return insertChar(0, c, true);
}

void qEditStr::deleteChars(std::int32_t pos, std::int32_t len) {
    if (pos < 0 || pos >= length || len < 1) return;
    std::int32_t removed = std::min<std::int32_t>(len, length - pos);
    std::int32_t newLength = length - removed;
    if (newLength == 0) {
        freeText();
        return;
    }
    std::int32_t tail = length - pos - removed;
    // Slack of more than one step is given back: with capacity 304, cutting 300 characters to 280
    // passes 280 + 16, so the buffer shrinks to 288.
    if (capacity > newLength + blockSize(newLength)) {
        std::int32_t shrunk = capacityFor(newLength);
        if (auto* block = static_cast<char*>(heap::alloc(shrunk, false))) {
            std::memcpy(block, text, pos);
            std::memcpy(block + pos, text + pos + removed, tail);
            heap::free(text);
            text = block;
            capacity = static_cast<std::int16_t>(shrunk);
            length = static_cast<std::int16_t>(newLength);
            return;
        }
        // Without memory for a smaller buffer the old one serves.
    }
    std::memmove(text + pos, text + pos + removed, tail);
    length = static_cast<std::int16_t>(newLength);
}

int qEditStr::trimTrailingBlanks() {
    int removed = 0;
    while (length > 0 && text[length - 1] == ' ') {
        --length;
        ++removed;
    }
    // A line of blanks alone reaches length 0 here, and compact then frees its buffer.
    if (removed > 0) compact();
    return removed;
}

void qEditStr::compact() {
    if (length == 0) {
        freeText();
        return;
    }
    if (capacity <= length + blockSize(length)) return;
    std::int32_t shrunk = capacityFor(length);
    auto* block = static_cast<char*>(heap::alloc(shrunk, false));
    if (!block) return;
    std::memcpy(block, text, length);
    heap::free(text);
    text = block;
    capacity = static_cast<std::int16_t>(shrunk);
}

int qEditStr::read(qFileStream& in, std::int32_t len) {
    if (in.error() || len < 1) return 1;
    if (len > maxLength) return 2;
    // Codes 1 and 2 are answered before this point and keep the old text; any later failure leaves
    // the line empty.
    freeText();
    std::int32_t size = capacityFor(len);
    auto* block = static_cast<char*>(heap::alloc(size, false));
    if (!block) return 4;
    in.readBytes(block, static_cast<std::uint32_t>(len));
    if (in.error()) {
        heap::free(block);
        return -1;
    }
    text = block;
    capacity = static_cast<std::int16_t>(size);
    length = static_cast<std::int16_t>(len);
    return 0;
}

// Only the characters are written, neither their count nor a line end. An empty line writes
// nothing and answers 1.
int qEditStr::write(qFileStream& out) const {
    if (length == 0) return 1;
    if (out.error()) return -1;
    out.writeBytes(text, static_cast<std::uint32_t>(length));
    return out.error() ? -1 : 0;
}

// --- qEditLine ----------------------------------------------------------------

qEditLine::~qEditLine() { delete attachment; }

void qEditLine::release() {
    delete attachment;
    attachment = nullptr;
    noLineEnd = false;
    freeText();
}

void qEditLine::moveFrom(qEditLine& from) {
    takeChars(from);
    attachment = from.attachment;
    from.attachment = nullptr;
    noLineEnd = from.noLineEnd;
    from.noLineEnd = false;
}

void qEditLine::attach(qLineInfo* info) {
    // Attaching the held object again must do nothing, or it would be destroyed and then kept.
    if (info == attachment) return;
    delete attachment;
    attachment = info;
}
