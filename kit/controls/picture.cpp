// The places of a picture are read once; a check walks text and places side
// by side, leaving out empty digit places, and so costs one pass over each.
#include "picture.h"

namespace kit {

PictureFormat::PictureFormat(std::string_view picture) {
    for (std::size_t i = 0; i < picture.size(); ++i) {
        const char c = picture[i];
        if (c == '\'') {
            // A quoted run: every character up to the closing quote (or the
            // picture's end) stands for itself.
            for (++i; i < picture.size() && picture[i] != '\''; ++i) places_.push_back(Place{false, picture[i]});
        } else if (c == '9') {
            places_.push_back(Place{true, 0});
        } else {
            // An unquoted character outside the syntax stands for itself too.
            places_.push_back(Place{false, c});
        }
    }
}

bool PictureFormat::matches(std::string_view text) const {
    if (text.size() > maxPictureText) return false;
    std::size_t place = 0;
    for (const char c : text) {
        const bool isDigit = c >= '0' && c <= '9';
        // Empty digit places are passed over up to the first place the
        // character may fill; a literal place that it does not fill ends the
        // match.
        while (place < places_.size()) {
            const Place& p = places_[place];
            if (p.digit ? isDigit : c == p.literal) break;
            if (!p.digit) return false;
            ++place;
        }
        if (place == places_.size()) return false;
        ++place;
    }
    return true;
}

}  // namespace kit
