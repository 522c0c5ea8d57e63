#include "document/embed/outputobjects.h"

#include <algorithm>
#include <cstring>

#include "core/streams/stream.h"
#include "document/embed/keptobject.h"
#include "document/info/docinfo.h"
#include "values/value/qdata.h"
#include "values/typecodes.h"
#include "values/var/var.h"

namespace outputobjects {

namespace {

constexpr int kGraphStyles = 32;
constexpr int kMaxRows = 999;

// A usable graph variable: a valid value of a numeric type.
bool usableForGraph(const qVar* v) { return v && v->value && v->value->isValid() && isNumericType(v->type); }

// A column value with elements: a valid value of a string or a later type
// with at most two dimensions.
bool shownInTable(const qVar* v) { return v && v->value && v->value->isValid() && v->type >= kTypeString && v->dimCount <= 2; }

// The name a program variable is referred to by.
qString referenceOf(const qVar* v) {
    const char* name = v ? v->reportName() : nullptr;
    return name ? qString(name) : qString();
}

qString textOf(const qVar* v) {
    if (!v || !v->value || !v->value->isValid()) return qString();
    return v->value->getString();
}

// The variable with its dimensions and value (the snapshot of a kept
// record); the record's own flags as they were.
void writeSnapshot(qTape& tape, qVar* v) {
    const std::uint8_t flags = v->flags;
    v->flags |= qVar::VAR_WITH_DATA;
    v->writeToTape(tape);
    v->flags = flags;
}

void writeCommon(qTape& tape, qDocInfo* owner, std::uint8_t flags) {
    const double unit = owner && owner->unitsInch ? 25.4 : 25.0;
    tape.writeRaw(3 * unit).writeRaw(2 * unit).writeByte(flags);
}

void writeEmptyStrings(qTape& tape, int n) {
    for (int i = 0; i < n; ++i) tape.writeString(qString());
}

// An axis: no grid; an automatic scale with two subdivisions; both sides
// shown at 0.0 with ticks 5 and labels of two digits and factor 1, the
// labels of side 1 hidden.
void writeAxes(qTape& tape) {
    tape.writeByte(0);
    tape.writeByte(1);
    writeEmptyStrings(tape, 3);
    tape.writeByte(2);
    for (int side = 0; side < 2; ++side) {
        tape.writeByte(1).writeString("0.0").writeByte(5);
        tape.writeByte(side == 0 ? 1 : 0).writeByte(0).writeByte(2).writeString("1");
    }
}

// The reader of the kept record takes the bytes written so far.
qObject* keep(char letter, qDocInfo* owner, qTape& tape) {
    if (tape.error()) return nullptr;
    auto* object = new qKeptObject(letter, owner);
    if (!object) return nullptr;
    qTape in(tape.buffer(), tape.position());
    object->readFromTape(in);
    if (in.error() || in.position() != tape.position()) {
        delete object;
        return nullptr;
    }
    return object;
}

}  // namespace

qObject* makeGraph(qDocInfo* owner, qVar* const (*tables)[qOutputTarget::maxTraces], int count) {
    if (count < 1 || count > qOutputTarget::maxTraces) return nullptr;
    qTape tape(1024);
    writeCommon(tape, owner, 0);
    tape.writeRaw(static_cast<std::int16_t>(count));
    for (int i = 0; i < count; ++i) {
        for (int k = 0; k < 3; ++k) tape.writeString(referenceOf(tables[k][i]));
        tape.writeString(textOf(tables[3][i]));
    }
    for (int i = 0; i < kGraphStyles; ++i) {
        std::uint8_t style[qKeptObject::kGraphStyleBytes];
        defaultGraphStyle(i, owner, style);
        tape.writeBytes(style, sizeof style);
    }
    tape.writeByte(4);  // the data are kept
    // Layout: no shadow, thin border, background colour 1, bold 10-point
    // titles, 8-point tick labels, the seven lengths, colours 0, 2, 2, solid
    // grid lines.
    static constexpr std::uint8_t layout[52] = {
        0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00, 0x0A, 0x00, 0x00, 0x00, 0x00, 0x00, 0x08, 0x00, 0x00, 0x00, 0x00,
        0x80, 0x3E, 0xCD, 0xCC, 0xCC, 0x3D, 0xCD, 0xCC, 0xCC, 0x3D, 0x00, 0x00, 0x80, 0x3E, 0x00, 0x00, 0x80, 0x3E,
        0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x00, 0x3F, 0x00, 0x00, 0x02, 0x00, 0x02, 0x00, 0x00, 0x00};
    tape.writeBytes(layout, sizeof layout);
    tape.writeByte(0);
    writeEmptyStrings(tape, 4);
    writeAxes(tape);
    writeAxes(tape);
    // Legend: shown, in one column, inside the plot, top right, no offsets,
    // thin frame in colour 0 on the background, 8-point entries in font 1.
    static constexpr std::uint8_t legend[22] = {0x07, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                                                0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x01, 0x00, 0x08, 0x00, 0x00};
    tape.writeBytes(legend, sizeof legend);
    for (int i = 0; i < count; ++i) {
        std::uint8_t mask = 0;
        for (int k = 0; k < 3; ++k)
            if (usableForGraph(tables[k][i])) mask |= static_cast<std::uint8_t>(1u << k);
        tape.writeByte(mask);
        for (int k = 0; k < 3; ++k)
            if (mask & (1u << k)) writeSnapshot(tape, tables[k][i]);
    }
    return keep('G', owner, tape);
}

qObject* makeTable(qDocInfo* owner, qVar* const (*tables)[qOutputTarget::maxTraces], int count) {
    if (count < 1 || count > qOutputTarget::maxTraces) return nullptr;
    qTape tape(1024);
    writeCommon(tape, owner, qObject::kWidthLock | qObject::kSizeLock);
    tape.writeRaw(static_cast<std::int16_t>(count));
    std::int32_t rows = 0;
    for (int i = 0; i < count; ++i) {
        const qVar* data = tables[0][i];
        const qString reference = referenceOf(data);
        qString header = textOf(tables[1][i]);
        if (header.empty()) header = reference;
        tape.writeString(reference).writeString(header);
        tape.writeRaw(static_cast<std::int8_t>(16)).writeRaw(static_cast<std::int8_t>(2));
        tape.writeByte(0).writeRaw(static_cast<std::int8_t>(2));
        // A program's column names no sub-array, so a matrix shows nothing.
        if (shownInTable(data)) {
            const std::int64_t n = data->dimCount == 0 ? 1 : data->dimCount == 1 ? data->dims[0] : 0;
            rows = static_cast<std::int32_t>(std::max<std::int64_t>(rows, std::min<std::int64_t>(n, kMaxRows)));
        }
    }
    tape.writeByte(3);
    tape.writeRaw(static_cast<std::uint32_t>(0));
    tape.writeRaw(static_cast<std::int16_t>(rows));
    tape.writeByte(0).writeRaw(static_cast<std::int16_t>(0)).writeRaw(static_cast<std::int8_t>(10));
    tape.writeRaw(static_cast<std::int16_t>(0));
    tape.writeRaw(static_cast<std::int16_t>(1));
    tape.writeRaw(static_cast<std::int8_t>(3));
    for (int i = 0; i < count; ++i) {
        qVar* data = tables[0][i];
        const bool has = shownInTable(data);
        tape.writeByte(has ? 1 : 0);
        if (has) writeSnapshot(tape, data);
    }
    return keep('T', owner, tape);
}

}  // namespace outputobjects
