// The picture check of edit fields that take numbers: a picture is a row of
// places, where '9' is a place for one digit and a character between single
// quotes stands for itself. A text passes while it fills a leading part of
// the picture in order, digit places allowed to stay empty: the user types
// a number from its first character on, and every step on the way has to
// pass, so "12", "12." and "12.5" all pass "9999'.'99". A literal may not be
// skipped: a text that goes on after a literal's place must hold it there,
// so the picture also caps the digits before and after it. Texts longer than
// maxPictureText never pass.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kit {

inline constexpr std::size_t maxPictureText = 256;

class PictureFormat {
public:
    explicit PictureFormat(std::string_view picture);

    // Whether `text` (Windows-1252) passes; the empty text always does.
    bool matches(std::string_view text) const;

private:
    struct Place {
        bool digit = false;
        char literal = 0;
    };
    std::vector<Place> places_;
};

}  // namespace kit
