// The one reader of the label markup that measuring, drawing and RTF
// writing share. A label is ordinary text with backslash commands:
//
//   \\          a backslash as text
//   \b \i \u    bold, italic, underline on; with a '0' after them off
//   \g \g0      the Symbol font on; back to the label's own font
//   \sp \sb     superscript, subscript (small size, raised or lowered)
//   \s0         back to the normal size and the line's base position
//   \up k \dn k shift the rest of the line up or down by k half-points
//   \n          a new line
//
// One blank after a command (after its '0', after the digits of \up and
// \dn) belongs to the command. Any other character after a backslash makes
// a command without effect. The readers differ in three small points,
// which the reading names: measuring takes a '0' after \sp or \sb as a
// return to the base line, drawing and RTF show it as text; RTF keeps the
// digits of \up and \dn whole and leaves the blank after them in the text.
// A backslash that ends the text is a backslash shown as text. The reader
// never looks past the end of its text.
#pragma once

#include <string_view>

namespace label::markup {

enum class Reading { measure, draw, rtf };

enum class Kind {
    text,         // `text` is shown as it stands (a run, or one backslash)
    bold,         // `off` for the off form
    italic,
    underline,
    symbol,       // \g, `off` for \g0
    superscript,  // `off`: measuring read a '0' after it
    subscript,
    baseline,     // \s0
    normalSize,   // \s in any other form
    up,           // `halfPoints` (at most 3 digits), `digits` all of them
    down,
    newLine,
    other,        // a command without effect
};

struct Token {
    Kind kind = Kind::text;
    std::string_view text;
    bool off = false;
    int halfPoints = 0;
    std::string_view digits;
};

class Reader {
public:
    Reader(std::string_view text, Reading reading) : text_(text), reading_(reading) {}
    // The next token; false at the end of the text.
    bool next(Token& token);

private:
    char peek() const { return at_ < text_.size() ? text_[at_] : '\0'; }
    bool take(char c) {
        if (at_ < text_.size() && text_[at_] == c) return ++at_, true;
        return false;
    }

    std::string_view text_;
    Reading reading_;
    std::size_t at_ = 0;
};

}  // namespace label::markup
