/*
 * Cuts paragraph bytes into units by the length codeInfo gives for the first byte: negative for a
 * no-op, 1 for a bare code, 0 for a marker, otherwise a fixed length. Every unit ends past its
 * start, so loops over units advance.
 */
#include "document/encoding/scan.h"

namespace doctext {

namespace {

Unit single(std::int32_t pos, std::uint8_t b, UnitKind kind) { return {pos, pos + 1, kind, b}; }

}  // namespace

Unit codeUnitAt(const std::uint8_t* text, std::int32_t len, std::int32_t pos) {
    if (pos < 0 || pos >= len) return single(pos, 0, UnitKind::noOp);
    const std::uint8_t b = text[pos];
    if (b >= 32) return single(pos, b, UnitKind::character);
    const CodeInfo info = codeInfo(b);
    if (info.length < 0 || b == 0) return single(pos, b, UnitKind::noOp);
    if (info.length == 1) return single(pos, b, info.kind);
    if (info.length == 0) {
        const std::int32_t z = markerEnd(text, len, pos);
        if (z < 0) return single(pos, b, UnitKind::noOp);
        return {pos, z + 1, UnitKind::marker, b};
    }
    const std::int32_t last = pos + info.length - 1;
    // With length 4 at offset 10, last is 13 and the unit ends at 14; offsets 11 and 12 must not
    // be 0.
    if (last >= len || text[last] != 0) return single(pos, b, UnitKind::noOp);
    for (std::int32_t k = pos + 1; k < last; ++k)
        if (text[k] == 0) return single(pos, b, UnitKind::noOp);
    return {pos, last + 1, info.kind, b};
}

bool fits(const std::uint8_t* text, std::int32_t len, std::int32_t pos) {
    const Unit u = unitAt(text, len, pos);
    return u.kind != UnitKind::character && u.kind != UnitKind::noOp;
}

std::int32_t markerEnd(const std::uint8_t* text, std::int32_t len, std::int32_t pos) {
    if (pos < 0 || pos >= len || !isMarkerCode(text[pos])) return -1;
    for (std::int32_t k = pos + 1; k < len; ++k) {
        // An empty marker fits: its 0 stands at pos + 1.
        if (text[k] == 0) return k;
        if (text[k] < 32) return -1;
    }
    return -1;
}

Unit unitContaining(const std::uint8_t* text, std::int32_t len, std::int32_t i) {
    if (i < 0 || i >= len) return single(i, 0, UnitKind::noOp);
    // Starting at i - 1 keeps a 0 at i with the code it closes; with no earlier 0, the parse
    // begins at offset 0.
    std::int32_t from = i - 1;
    while (from >= 0 && text[from] != 0) --from;
    Unit u = unitAt(text, len, from + 1);
    while (u.end <= i) u = unitAt(text, len, u.end);
    return u;
}

}  // namespace doctext
