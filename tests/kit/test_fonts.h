// Fonts for the display tests, by face, height and escapement.
#pragma once

#include <memory>

#include "kit/fonts/font.h"

inline std::unique_ptr<kit::Font> makeFont(const char* face, int height, int escapement = 0) {
    kit::FontRequest request;
    request.face = face;
    request.height = height;
    request.escapement = escapement;
    return kit::Font::create(request);
}
