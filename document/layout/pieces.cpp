/*
 * Splits a paragraph's bytes into units and pieces and supplies the text that fields and markers
 * show. PieceScanner::next sends each byte below 32 to unitAt and jumps to the unit's end, while
 * other bytes are gathered into runs. The remaining functions take a unit found that way and read
 * its argument bytes from the same text.
 */
#include "document/layout/pieces.h"

#include <cstdio>
#include <cstring>

#include "document/encoding/codes.h"
#include "document/encoding/numbers.h"
#include "document/info/date.h"

namespace doclayout {

using doctext::Unit;
using doctext::UnitKind;

Unit unitAt(const std::uint8_t* text, std::int32_t len, std::int32_t pos) {
    Unit u = doctext::unitAt(text, len, pos);
    if (u.kind != UnitKind::noOp || u.code == 0 || pos < 0 || pos >= len) return u;
    const doctext::CodeInfo info = doctext::codeInfo(u.code);
    // A length of 0 means no fixed length, as for a marker, which ends at its closing 0.
    if (info.length < 2 && info.length != 0) return u;  // no code, or a one-byte code
    const std::int32_t rest = len - pos - 1;
    // A later 0 means the code is damaged inside the paragraph, so it stays a one-byte no-op.
    if (rest > 0 && std::memchr(text + pos + 1, 0, static_cast<std::size_t>(rest))) return u;
    // No 0 follows: a marker without its end, or a fixed code whose end lies
    // beyond the paragraph (it could not have fitted otherwise).
    u.end = len;
    return u;
}

Unit unitContaining(const std::uint8_t* text, std::int32_t len, std::int32_t i) {
    if (i < 0 || i >= len) return doctext::unitAt(text, len, i);
    // The search starts before i, so when i is itself a closing 0 the result is the unit it
    // closes. Parsing from i directly could take an argument byte for a code.
    std::int32_t from = i - 1;
    while (from >= 0 && text[from] != 0) --from;
    Unit u = unitAt(text, len, from + 1);
    while (u.end <= i) u = unitAt(text, len, u.end);
    return u;
}

void clearStrayBytes(std::uint8_t* text, std::int32_t len) {
    for (std::int32_t pos = 0; pos < len;) {
        const Unit u = unitAt(text, len, pos);
        // A damaged code that does exist also gives a one-byte no-op, but keeps its byte.
        if (u.kind == UnitKind::noOp && u.end - u.start == 1 && doctext::isNoCode(u.code)) text[pos] = 0;
        pos = u.end;
    }
}

Piece PieceScanner::next() {
    Piece p;
    p.start = pos_;
    // The position stays put, so further calls return the end piece again.
    if (pos_ >= limit_) {
        p.end = pos_;
        return p;
    }
    const std::uint8_t b = text_[pos_];
    if (b < 32) {
        p.kind = PieceKind::code;
        // Read against the paragraph's length, not the limit: a code may end beyond the limit, and
        // the next call then reports the end.
        p.unit = unitAt(text_, len_, pos_);
        pos_ = p.unit.end;
        p.end = pos_;
        return p;
    }
    // The first byte is taken unseen, so every piece moves the scan forward.
    std::int32_t i = pos_ + 1;
    if (join_) {
        while (i < limit_ && text_[i] >= 32) ++i;
        p.kind = PieceKind::text;
    } else if (b == ' ') {
        while (i < limit_ && text_[i] == ' ') ++i;
        p.kind = PieceKind::blanks;
    } else {
        while (i < limit_ && text_[i] > 32) ++i;
        p.kind = PieceKind::text;
    }
    pos_ = i;
    p.end = i;
    return p;
}

void applyAttributeCode(qCharAttr& a, const std::uint8_t* text, std::int32_t len, const Unit& u) {
    const std::uint8_t v = doctext::byteAt(text, len, u.start + 1);
    switch (u.code) {
        case doctext::codeFont: a.font = doctext::decodeAttribute(v); break;
        case doctext::codeSize: a.size = doctext::decodeAttribute(v); break;
        // The style byte is stored as it stands; the other fields are decoded.
        case doctext::codeStyle: a.style = v; break;
        case doctext::codeOffset: a.offset = doctext::decodeOffset(v); break;
        case doctext::codeColor: a.color = doctext::decodeAttribute(v); break;
        default: break;
    }
}

namespace {

ItemText fromBytes(const std::uint8_t* bytes, std::int32_t n) {
    ItemText t;
    t.external = reinterpret_cast<const char*>(bytes);
    // A marker unit of one byte would give 1 - 2 = -1 characters.
    t.length = n < 0 ? 0 : n;
    return t;
}

ItemText fromLiteral(const char* s) {
    ItemText t;
    t.external = s;
    t.length = static_cast<int>(std::strlen(s));
    return t;
}

}  // namespace

bool isSymbolMarker(const std::uint8_t* text, std::int32_t len, const Unit& u) {
    if (u.kind != UnitKind::marker) return false;
    const std::uint8_t c = doctext::byteAt(text, len, u.start + 1);
    // More than two bytes means at least one character between the code and its closing byte.
    return (c == '-' || c == '_') && u.end - u.start > 2;
}

int markerNumber(const std::uint8_t* text, std::int32_t len, const Unit& u) {
    int n = 0;
    for (std::int32_t i = u.start + 1; i < u.end - 1 && i < len; ++i) {
        const std::uint8_t c = text[i];
        if (c < '0' || c > '9') break;
        // Digits stop counting once n has nine, so the largest result is 999999999 and int cannot
        // overflow. "12ab" gives 12.
        if (n < 100000000) n = n * 10 + (c - '0');
    }
    return n;
}

int anchorIndex(const std::uint8_t* text, std::int32_t len, const Unit& u) {
    const std::int32_t at = u.kind == UnitKind::equation ? u.start + 3 : u.start + 1;
    const int v = doctext::numberAt(text, len, at);
    return doctext::isValidNumber(v) ? v : -1;
}

ItemText itemText(const std::uint8_t* text, std::int32_t len, const Unit& u, const FieldContext& context) {
    switch (u.kind) {
        case UnitKind::marker: {
            const std::uint8_t c = doctext::byteAt(text, len, u.start + 1);
            if (u.end - u.start > 2 && c == '-') return fromLiteral("?");
            if (u.end - u.start > 2 && c == '_') return fromLiteral("_");
            // Leaves out the code and the closing byte: a unit of 5 bytes shows 3. The result
            // points into the paragraph and holds only while that text stays in place.
            return fromBytes(text + u.start + 1, u.end - u.start - 2);
        }
        case UnitKind::number: {
            const doctext::FieldText f = doctext::numberFieldText(u.code, doctext::numberAt(text, len, u.start + 1));
            ItemText t;
            // Copied, because the field text is a local that ends with this case.
            std::memcpy(t.buffer, f.text, sizeof f.text);
            t.length = f.length;
            return t;
        }
        case UnitKind::pageNumber: {
            // A fixed width keeps line breaks independent of the page a line lands on.
            if (context.measureOnly) return fromLiteral(" 9");
            ItemText t;
            const int n = std::snprintf(t.buffer, sizeof t.buffer, "%2d", context.pageNumber);
            t.length = n < 0 ? 0 : n;
            return t;
        }
        case UnitKind::date: {
            // The result keeps only a pointer to the formatted text, so the formatter is static
            // and outlives the call.
            static qDate dates;
            // Formats are stored from 32 up, clear of the code bytes: 35 is format 3.
            const int format = static_cast<int>(doctext::byteAt(text, len, u.start + 1)) - 32;
            const char* s = dates.getFormatted(format);
            return s ? fromLiteral(s) : ItemText{};
        }
        default: return ItemText{};
    }
}

}  // namespace doclayout
