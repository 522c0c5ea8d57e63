/*
 * Moves a paragraph's style and attributes to and from a file, out to a tape and between specs,
 * and frees its laid-out lines. A negative length ends a record right after the length, so no
 * format follows it.
 */
#include "document/para/paraspec.h"

#include "core/streams/stream.h"
#include "document/format/streamio.h"
#include "text/store/editstr.h"
#include "text/store/heapobject.h"

qDocLine* qDocLine::create() { return heapNew<qDocLine>(); }

void qDocLine::destroyChain(qDocLine* first) {
    while (first) {
        // Read before the free, because the line's memory is gone afterwards.
        qDocLine* next = first->next;
        heapDelete(first);
        first = next;
    }
}

qParaSpec::~qParaSpec() { clearLines(); }

void qParaSpec::clearLines() {
    qDocLine::destroyChain(lines);
    // Nulled so that a later call, such as the destructor's, does not free the chain twice.
    lines = nullptr;
}

void qParaSpec::copyFormat(const qParaSpec& other) {
    style = other.style;
    attr = other.attr;
    chars = other.chars;
}

int qParaSpec::readFromFile(qFileStream& in, std::int32_t& length) {
    if (docio::u8(in) != kTag || in.error()) return 0;
    const auto n = docio::get<std::int16_t>(in);
    if (in.error() || n < -1) return 0;
    // Set before the format is read, so a 0 returned further down can leave both the length and
    // the spec changed.
    length = n;
    if (n == -1) return 1;
    if (n > kMaxLength) return 0;
    style = docio::u8(in);
    if (in.error()) return 0;
    return attr.readFromFile(in) && chars.readFromFile(in) ? 1 : 0;
}

// The length is cut to 16 bits: 40000 would be written as -25536, which readFromFile refuses.
int qParaSpec::writeToFile(qFileStream& out, std::int32_t length) const {
    out.writeByte(kTag).writeRaw(static_cast<std::int16_t>(length));
    if (length < 0) return out.error() ? 0 : 1;
    out.writeByte(style);
    return attr.writeToFile(out) && chars.writeToFile(out) ? 1 : 0;
}

void qParaSpec::writeToTape(qTape& tape, std::int32_t length) const {
    tape.writeRaw(static_cast<std::int16_t>(length));
    if (length < 0) return;
    tape.writeByte(style);
    attr.writeToTape(tape);
    chars.writeToTape(tape);
}

void qParaSpec::writeEndToTape(qTape& tape) { tape.writeRaw(static_cast<std::int16_t>(-1)); }

qParaSpec* paraSpecOf(qEditLine* line) { return line ? dynamic_cast<qParaSpec*>(line->attachment) : nullptr; }
const qParaSpec* paraSpecOf(const qEditLine* line) {
    return line ? dynamic_cast<const qParaSpec*>(line->attachment) : nullptr;
}
