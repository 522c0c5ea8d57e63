// Marked-up labels: titles, legend entries, table texts and variable texts
// carry backslash commands for bold, italic, underline, the Symbol font,
// superscript, subscript, shifts and new lines (markup_reader.h). They are
// measured, drawn (also turned by a quarter turn either way) and written as
// RTF by three readers of the one grammar.
#pragma once

#include <ostream>
#include <string_view>

#include "document/info/docinfo.h"
#include "kit/draw/geometry.h"
#include "objects/records/font.h"

namespace kit {
class Display;
}

namespace label {

// The extent of the marked-up text in the font of `spec` made at the
// escapement (tenths of a degree), relative to the point it is drawn at,
// unturned: it starts as (0, 0, 0, text height); a superscript reaches
// above 0, a subscript or a second line below the height. All zero when the
// fonts cannot be made.
kit::Rect measureMarkupText(qDocInfo& owner, const qObjectFontSpec& spec, int escapement, std::string_view text);

// Draws the marked-up text with its first line's top-left corner at (x, y).
// Escapement 0 writes left to right, 900 upward and any other (2700)
// downward; the text's lines and shifts keep their places relative to the
// writing direction.
void drawMarkupText(qDocInfo& owner, kit::Display& display, const qObjectFontSpec& spec, int escapement,
                    std::string_view text, int x, int y);

// The same with an object's 6-byte font (its first four bytes count).
inline kit::Rect measureMarkupText(qDocInfo& owner, const qObjectFont& font, int escapement, std::string_view text) {
    return measureMarkupText(owner, font.spec(), escapement, text);
}
inline void drawMarkupText(qDocInfo& owner, kit::Display& display, const qObjectFont& font, int escapement,
                           std::string_view text, int x, int y) {
    drawMarkupText(owner, display, font.spec(), escapement, text, x, y);
}

// The RTF form, in the RTF font `fontNumber` (the label's own font); every
// state the text leaves open is closed at its end.
void writeRtfMarkupText(std::ostream& out, std::string_view text, int fontNumber);

}  // namespace label
