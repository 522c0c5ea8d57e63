// The stored form of an equation:
//   u32 len, len bytes of characters, len bytes of classes,
//   nudgesX, nudgesY, sizes, fonts (16-bit runs), styles, styleClasses and
//   the four embellishment arrays (8-bit runs),
//   i16 size, i16 storedGap, i8 zoom, u8 flags, i8 wordLimit,
//   i16 baseFontA, i16 baseFontB; little-endian.
// The length is checked against the bytes left before the scratch buffer is
// allocated (both lines must fit), every read is checked, and a writer whose
// data did not arrive whole is invalid.
#include <cstring>

#include "core/runtime/heap.h"
#include "core/streams/stream.h"
#include "equation/store/writer.h"

bool qEqWriter::readData(qTape& tape) {
    readWhole_ = false;
    std::uint32_t len = 0;
    tape.readRaw(len);
    if (tape.error()) return false;
    const std::uint32_t left = tape.capacity() - tape.position();
    if (len > left / 2 || len > static_cast<std::uint32_t>(kMaxLength)) return false;
    char* scratch = static_cast<char*>(heap::alloc(len == 0 ? 1 : len, false));
    if (!scratch) return false;
    tape.readBytes(scratch, len);
    bool lines = !tape.error() && putLine(0, scratch, static_cast<int>(len));
    if (lines) {
        tape.readBytes(scratch, len);
        lines = !tape.error() && putLine(1, scratch, static_cast<int>(len));
    }
    heap::free(scratch);
    if (!lines) return false;
    length_ = static_cast<int>(len);

    qRunLen<short>* shorts[] = {&nudgesX, &nudgesY, &sizes, &fonts};
    for (qRunLen<short>* a : shorts)
        if (!a->read(tape)) return false;
    qRunLen<char>* chars[] = {&styles, &styleClasses, &embellishments[0], &embellishments[1], &embellishments[2],
                              &embellishments[3]};
    for (qRunLen<char>* a : chars)
        if (!a->read(tape)) return false;
    std::int16_t sizeIn = 0, gapIn = 0, baseA = 0, baseB = 0;
    std::uint8_t zoomIn = 0, flagsIn = 0, limitIn = 0;
    tape.readRaw(sizeIn).readRaw(gapIn).readBytes(&zoomIn, 1).readBytes(&flagsIn, 1).readBytes(&limitIn, 1);
    tape.readRaw(baseA).readRaw(baseB);
    if (tape.error()) return false;
    size = sizeIn;
    storedGap = gapIn;
    zoom = static_cast<std::int8_t>(zoomIn);
    flags = flagsIn;
    wordLimit = static_cast<std::int8_t>(limitIn);
    baseFontA = baseA;
    baseFontB = baseB;
    autoSpacing = flags & 1;
    followDocumentSize = (flags >> 1) & 1;
    readWhole_ = true;
    return true;
}

void qEqWriter::writeData(qTape& tape) {
    const std::uint32_t len = static_cast<std::uint32_t>(length_);
    tape.writeRaw(len);
    if (len > 0) {
        tape.writeBytes(textAt(0, 0), len);
        tape.writeBytes(textAt(1, 0), len);
    }
    nudgesX.write(tape);
    nudgesY.write(tape);
    sizes.write(tape);
    fonts.write(tape);
    styles.write(tape);
    styleClasses.write(tape);
    for (auto& e : embellishments) e.write(tape);
    flags = static_cast<std::uint8_t>((flags & ~3u) | (autoSpacing ? 1 : 0) | (followDocumentSize ? 2 : 0));
    tape.writeRaw(size).writeRaw(storedGap).writeRaw(zoom).writeByte(flags).writeRaw(wordLimit);
    tape.writeRaw(baseFontA).writeRaw(baseFontB);
}

bool qEqWriter::rewrite(qTape& tape) {
    if (!readWhole_ || !tape.ownsBuffer()) return false;
    qTape fresh(0);
    writeData(fresh);
    if (fresh.error()) return false;
    tape.swap(fresh);
    return true;
}
