// The label markup reader; see markup_reader.h for the grammar.
#include "objects/label/markup_reader.h"

namespace label::markup {

namespace {
bool isDigit(char c) { return c >= '0' && c <= '9'; }
}  // namespace

// Each call consumes at least one character, so a loop over the tokens ends. The token is reset
// first, so nothing carries over from the call before. Its views point into the caller's text,
// which must outlive them.
bool Reader::next(Token& token) {
    token = Token{};
    if (at_ >= text_.size()) return false;
    if (text_[at_] != '\\') {
        const std::size_t end = text_.find('\\', at_);
        const std::size_t stop = end == std::string_view::npos ? text_.size() : end;
        token.text = text_.substr(at_, stop - at_);
        at_ = stop;
        return true;
    }
    const std::size_t backslash = at_++;
    if (at_ >= text_.size() || text_[at_] == '\\') {
        // "\\", or a backslash that ends the text: one backslash as text.
        token.text = text_.substr(backslash, 1);
        if (at_ < text_.size()) ++at_;
        return true;
    }
    const char c = text_[at_++];
    if ((c == 'u' && peek() == 'p') || (c == 'd' && peek() == 'n')) {
        ++at_;
        token.kind = c == 'u' ? Kind::up : Kind::down;
        const std::size_t first = at_;
        while (at_ < text_.size() && isDigit(text_[at_])) {
            if (at_ - first < 3) token.halfPoints = token.halfPoints * 10 + (text_[at_] - '0');
            ++at_;
        }
        token.digits = text_.substr(first, at_ - first);
        if (reading_ != Reading::rtf) take(' ');
        return true;
    }
    if (c == 's' && (peek() == 'p' || peek() == 'b')) {
        token.kind = text_[at_++] == 'p' ? Kind::superscript : Kind::subscript;
        if (reading_ == Reading::measure) token.off = take('0');
        take(' ');
        return true;
    }
    // The '0' is taken after any remaining command letter, so it also disappears after \n, where
    // it has no effect. It must be tried before the blank.
    token.off = take('0');
    take(' ');
    switch (c) {
    case 'b': token.kind = Kind::bold; break;
    case 'i': token.kind = Kind::italic; break;
    case 'u': token.kind = Kind::underline; break;
    case 'g': token.kind = Kind::symbol; break;
    case 's': token.kind = token.off ? Kind::baseline : Kind::normalSize; break;
    case 'n': token.kind = Kind::newLine; break;
    default: token.kind = Kind::other; break;
    }
    return true;
}

}  // namespace label::markup
