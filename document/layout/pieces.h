// How the layout reads a paragraph: its units, and the pieces that line
// breaking, positions and drawing walk a line in. The three consumers scan
// through this one reader, so they cannot disagree about where a word, a
// run of blanks or a code begins and ends.
//
// Units are the model's (document/encoding/scan.h), with one addition: a
// code cut off by the paragraph's end (its bytes would run past the end and
// no 0 follows it) runs to the end as one no-op, so nothing after its code
// byte is read as text and nothing is ever written past the paragraph. A
// code that is damaged inside the paragraph stays the model's one-byte no-op.
#pragma once

#include <cstdint>

#include "document/encoding/fieldtext.h"
#include "document/encoding/scan.h"
#include "document/format/charattr.h"

class qDocInfo;

namespace doclayout {

// The unit that starts at pos, truncated codes running to the end.
doctext::Unit unitAt(const std::uint8_t* text, std::int32_t len, std::int32_t pos);
// The unit that holds byte i (parsed forward from the last 0 before i).
doctext::Unit unitContaining(const std::uint8_t* text, std::int32_t len, std::int32_t i);

// Overwrites with 0 every byte below 32 that is no code (a line feed that
// reached a paragraph, say), as the line breaker does when it meets one. One
// pass from the start clears them all: a code that fits once a stray byte
// after it became its closing 0 takes in no other stray byte, and the units
// after that 0 stay as they were. The paragraph layout clears a paragraph
// before it breaks its first line, so no code grows across a line's end
// after the line was laid out.
void clearStrayBytes(std::uint8_t* text, std::int32_t len);

enum class PieceKind : std::uint8_t {
    text,    // characters: bytes above 32, or (blanks joined) 32 and above
    blanks,  // a run of blanks (only when blanks are not joined)
    code,    // one unit below 32 (a no-op included)
    end,     // the limit was reached
};

struct Piece {
    PieceKind kind = PieceKind::end;
    std::int32_t start = 0;
    std::int32_t end = 0;
    doctext::Unit unit;  // a code's unit
};

// The pieces of [from, limit) in order. With joinBlanks, blanks belong to
// the words around them; without, each run of blanks is a piece of its own.
class PieceScanner {
public:
    PieceScanner(const std::uint8_t* text, std::int32_t len, std::int32_t from, std::int32_t limit, bool joinBlanks)
        : text_(text), len_(len), limit_(limit > len ? len : limit), pos_(from < 0 ? 0 : from), join_(joinBlanks) {}

    Piece next();
    std::int32_t position() const { return pos_; }

private:
    const std::uint8_t* text_;
    std::int32_t len_;
    std::int32_t limit_;
    std::int32_t pos_;
    bool join_;
};

// Sets the field of the attribute that an attribute code (codes 1 to 5)
// changes; 255 gives the field's inherit marker.
void applyAttributeCode(qCharAttr& attr, const std::uint8_t* text, std::int32_t len, const doctext::Unit& u);

// The text a field or marker shows and is measured by.
struct ItemText {
    char buffer[40] = {};
    const char* external = nullptr;  // text kept elsewhere (the paragraph, a literal)
    int length = 0;
    const char* data() const { return external ? external : buffer; }
};

// How page-number fields read: the line breaker measures every page number
// as " 9"; positions and drawing show the page's own number ("%2d").
struct FieldContext {
    bool measureOnly = true;
    std::int32_t pageNumber = 0;  // page index + the document's page-number base
};

// The text of a marker ("?" for a "-" marker, "_" for a "_" marker, else its
// own text), a number field ("Figure 12"), a page number or a date (empty
// for a format without text). Empty for any other unit.
ItemText itemText(const std::uint8_t* text, std::int32_t len, const doctext::Unit& u, const FieldContext& context);

// Whether a marker shows "?" or "_" (its text starts with '-' or '_'): those
// are drawn in the marker colour and count as one unit for the caret.
bool isSymbolMarker(const std::uint8_t* text, std::int32_t len, const doctext::Unit& u);
// The number written in a marker's text (its leading digits), 0 for none.
int markerNumber(const std::uint8_t* text, std::int32_t len, const doctext::Unit& u);
// The object-list index an anchor names (bytes 1-2 of code 21, 3-4 of code
// 22); -1 when the bytes hold no valid number.
int anchorIndex(const std::uint8_t* text, std::int32_t len, const doctext::Unit& u);

}  // namespace doclayout
