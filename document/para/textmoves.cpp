/*
 * Moves a byte offset through paragraph text in which codes lie between the characters. Forward
 * moves parse from a position taken as the start of a unit, while backward moves look up the unit
 * that contains a byte. The visible steps and word moves are built on the helpers that pass
 * attribute codes, and wordForward combines skipBlanks and skipWord. Leaving the text gives -1 or
 * length + 1, and the next step or word move accepts these values and brings them back into range.
 */
#include "document/para/textmoves.h"

#include "document/encoding/numbers.h"
#include "document/encoding/scan.h"
#include "document/para/paraspec.h"
#include "text/store/editstr.h"

namespace doctext {

Para Para::of(const qEditLine& line) {
    return {reinterpret_cast<const std::uint8_t*>(line.text), line.length, paraSpecOf(&line) != nullptr};
}

namespace {

std::uint8_t at(const Para& p, std::int32_t i) { return byteAt(p.text, p.length, i); }
Unit unitFrom(const Para& p, std::int32_t i) { return unitAt(p.text, p.length, i); }
Unit unitOf(const Para& p, std::int32_t i) { return unitContaining(p.text, p.length, i); }

bool isField(UnitKind k) {
    return k == UnitKind::marker || k == UnitKind::object || k == UnitKind::equation || k == UnitKind::number ||
           k == UnitKind::pageNumber || k == UnitKind::date;
}
// Markers are left out because stepForward goes into their text character by character instead of
// jumping over them.
bool isSkippedWithField(UnitKind k) { return k == UnitKind::tab || (isField(k) && k != UnitKind::marker); }
bool isInvisible(UnitKind k) { return k == UnitKind::attribute || k == UnitKind::noOp; }

// A field code starts at i.
bool fieldStartsAt(const Para& p, std::int32_t i) {
    // The byte test is only a quick refusal; a parameter byte can also be below 32, so the unit's
    // start must match as well.
    if (i < 0 || i >= p.length || at(p, i) >= 32) return false;
    const Unit u = unitOf(p, i);
    return u.start == i && isField(u.kind);
}

}  // namespace

void skipCode(const Para& p, std::int32_t& pos) {
    if (pos >= p.length) {
        pos = p.length + 1;
        return;
    }
    if (pos < 0) return;
    const Unit u = unitFrom(p, pos);
    if (u.kind == UnitKind::character || u.kind == UnitKind::oneByte) return;
    pos = u.end;
}

// From a plain character this looks for the next 0 byte and lands behind it: with length 10 and a
// 0 at 6, position 3 becomes 7, and with no 0 it becomes 11.
void pastCodeEnd(const Para& p, std::int32_t& pos) {
    if (!p.hasSpec) return;
    if (pos >= p.length) {
        pos = p.length + 1;
        return;
    }
    if (pos < 0) pos = 0;
    const Unit u = unitOf(p, pos);
    if (u.kind != UnitKind::character && u.kind != UnitKind::noOp && u.kind != UnitKind::oneByte) {
        pos = u.end;
        return;
    }
    for (std::int32_t i = pos; i < p.length; ++i)
        if (p.text[i] == 0) {
            pos = i + 1;
            return;
        }
    pos = p.length + 1;
}

void skipAttributeCodes(const Para& p, std::int32_t& pos) {
    while (pos >= 0 && pos < p.length) {
        const Unit u = unitFrom(p, pos);
        if (!isInvisible(u.kind)) return;
        pos = u.end;
    }
}

void backOverAttributeCodes(const Para& p, std::int32_t& pos) {
    while (pos > 0 && pos <= p.length) {
        const Unit u = unitOf(p, pos - 1);
        // A position inside a code, not right behind it, stays where it is.
        if (u.end != pos || !isInvisible(u.kind)) return;
        pos = u.start;
    }
}

// Fields of attr for which no code occurs keep their values. A lone 0 byte is passed, but a no-op
// with another code ends the reading, unlike in skipAttributeCodes.
std::uint8_t readAttributeCodes(const Para& p, std::int32_t& pos, qCharAttr& attr) {
    while (pos >= 0 && pos < p.length) {
        const Unit u = unitFrom(p, pos);
        if (u.kind == UnitKind::attribute) {
            const std::uint8_t v = at(p, pos + 1);
            switch (u.code) {
                case codeFont: attr.font = decodeAttribute(v); break;
                case codeSize: attr.size = decodeAttribute(v); break;
                case codeStyle: attr.style = v; break;
                case codeOffset: attr.offset = decodeOffset(v); break;
                case codeColor: attr.color = decodeAttribute(v); break;
                default: break;
            }
        } else if (u.kind != UnitKind::noOp || u.code != 0) {
            break;
        }
        pos = u.end;
    }
    return at(p, pos);
}

// Steps through a marker's digits one by one. With the marker code at 4, digits at 5 and 6 and the
// closing 0 at 7, steps from 4 reach 6 and then 7; the next one leaves the marker and passes a
// visible unit behind it.
void stepForward(const Para& p, std::int32_t& pos) {
    const std::int32_t len = p.length;
    if (pos >= len) {
        pos = len + 1;
        return;
    }
    if (pos < 0) {
        pos = 0;
        return;
    }
    if (at(p, pos) == 0) ++pos;
    skipAttributeCodes(p, pos);
    if (pos < len && unitFrom(p, pos).kind == UnitKind::marker) ++pos;
    // A marker whose text begins with '-' or '_' is one symbol, so the step goes straight to its
    // closing 0.
    if (pos > 0 && pos < len && isMarkerCode(at(p, pos - 1)) && (at(p, pos) == '-' || at(p, pos) == '_')) {
        const std::int32_t z = markerEnd(p.text, len, pos - 1);
        if (z >= 0) {
            pos = z;
            return;
        }
    }
    if (pos < len) {
        const Unit u = unitFrom(p, pos);
        if (isSkippedWithField(u.kind)) {
            pos = u.end;
            return;
        }
    }
    ++pos;
}

// The reverse walk over the marker at 4 to 7 goes from 8 to 6, then 5, then 3 when plain text
// precedes it. The result is -1 when nothing visible is left before the position.
void stepBack(const Para& p, std::int32_t& pos) {
    const std::int32_t len = p.length;
    if (pos > len) pos = len;
    // Standing on the closing 0 of a code.
    if (pos >= 0 && pos < len && at(p, pos) == 0) {
        const Unit u = unitOf(p, pos);
        if (u.kind != UnitKind::noOp) {
            if (u.kind == UnitKind::marker) {
                const std::uint8_t c = at(p, u.start + 1);
                pos = c == '_' ? u.start + 1 : c == '-' ? u.start : pos - 1;
            } else {
                pos = u.start;
            }
            return;
        }
    }
    // Back over what takes no room (no-ops and attribute codes), then over
    // one visible unit.
    --pos;
    while (pos >= 0) {
        const Unit u = unitOf(p, pos);
        if (!isInvisible(u.kind) || u.end != pos + 1) break;
        pos = u.start - 1;
    }
    // The position was just behind the field's code byte, so the step leaves the field and takes
    // the unit before it.
    if (pos >= 0 && fieldStartsAt(p, pos)) {
        backOverAttributeCodes(p, pos);
        --pos;
    }
    if (pos >= 0 && at(p, pos) == 0) {
        const Unit u = unitOf(p, pos);
        if (u.kind == UnitKind::marker) {
            const std::uint8_t c = at(p, u.start + 1);
            pos = (c == '-' || c == '_') ? u.start + 1 : pos - 1;
        } else {
            pos = u.start;
        }
    }
    if (pos >= 0) backOverAttributeCodes(p, pos);
}

void skipBlanks(const Para& p, std::int32_t& pos) {
    if (pos < 0) pos = 0;
    while (pos < p.length) {
        const Unit u = unitFrom(p, pos);
        if (u.kind == UnitKind::character && u.code != ' ') break;
        if (isField(u.kind)) break;
        pos = u.end;
    }
    // Ends before the attribute codes that lead the next word, so the result can even lie before
    // the starting position.
    backOverAttributeCodes(p, pos);
}

// Attribute codes and fields count as part of the word; a space, a tab or a one-byte code ends it.
void skipWord(const Para& p, std::int32_t& pos) {
    if (pos < 0) pos = 0;
    for (;;) {
        if (pos >= p.length || at(p, pos) == ' ') break;
        while (pos < p.length && at(p, pos) > 32) ++pos;
        bool stop = false;
        while (pos < p.length && at(p, pos) < 32) {
            const Unit u = unitFrom(p, pos);
            if (u.kind == UnitKind::tab || u.kind == UnitKind::oneByte) {
                stop = true;
                break;
            }
            pos = u.end;
        }
        if (stop) break;
    }
    backOverAttributeCodes(p, pos);
}

void skipBlanksAndWord(const Para& p, std::int32_t& pos) {
    skipBlanks(p, pos);
    skipWord(p, pos);
}

void wordBack(const Para& p, std::int32_t& pos) {
    if (pos <= 0) {
        pos = -1;
        return;
    }
    if (!p.hasSpec) return;
    if (pos > p.length) pos = p.length;
    --pos;
    // Back over the gap before the word.
    for (;;) {
        while (pos > 0 && (at(p, pos) == ' ' || isOneByteCode(at(p, pos)))) --pos;
        if (at(p, pos) != 0) break;
        const Unit u = unitOf(p, pos);
        // A no-op is passed one byte at a time, any other code as a whole.
        const std::int32_t start = u.kind == UnitKind::noOp ? pos : u.start;
        if (start == 0) {
            pos = 0;
            break;
        }
        pos = start - 1;
        // A field ends the gap, since it belongs to the word; text directly before it is still
        // walked over below.
        if (isField(u.kind)) break;
    }
    // Back over the word.
    while (pos > 0) {
        while (pos > 0 && at(p, pos) > 32) --pos;
        if (pos == 0 && at(p, 0) > 32) break;
        // The walk began inside a field's text and has reached its code byte; the word may go on
        // before it.
        if (fieldStartsAt(p, pos)) {
            if (pos == 0) break;
            --pos;
            continue;
        }
        const std::uint8_t b = at(p, pos);
        if (b == ' ' || isOneByteCode(b)) {
            ++pos;
            break;
        }
        if (b != 0) break;
        const Unit u = unitOf(p, pos);
        if (u.kind == UnitKind::tab) {
            pos = u.end;
            break;
        }
        pos = u.kind == UnitKind::noOp ? pos - 1 : (u.start > 0 ? u.start - 1 : 0);
    }
}

// In "one two", position 1 goes over the rest of the word and the space to 4, and position 3 goes
// over the space alone to 4.
void wordForward(const Para& p, std::int32_t& pos) {
    if (pos >= p.length) {
        pos = p.length + 1;
        return;
    }
    if (!p.hasSpec) return;
    if (pos < 0) pos = 0;
    const std::int32_t from = pos;
    skipBlanks(p, pos);
    // If a space, tab or one-byte code was crossed, the position is already at the next word, and
    // skipping a word now would miss it.
    for (std::int32_t i = from; i < pos;) {
        const Unit u = unitFrom(p, i);
        if ((u.kind == UnitKind::character && u.code == ' ') || u.kind == UnitKind::oneByte || u.kind == UnitKind::tab)
            return;
        i = u.end;
    }
    skipWord(p, pos);
    skipBlanks(p, pos);
    // Only no-ops and attribute codes were left: the next word is in the
    // next paragraph.
    if (pos <= from) pos = p.length + 1;
}

void toFieldStart(const Para& p, std::int32_t& pos) {
    if (pos <= 0 || pos > p.length) return;
    const Unit u = unitOf(p, pos - 1);
    // With a field at 4 to 7, positions 5 to 7 go to its start, while 8, right behind it, stays.
    if (!isField(u.kind) || pos > u.end - 1) return;
    pos = u.start;
    backOverAttributeCodes(p, pos);
}

}  // namespace doctext
