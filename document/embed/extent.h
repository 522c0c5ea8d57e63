// The device sizes of an object shown at a size in millimetres: on the
// owner's reference display (where layout measures) and on its screen. A
// length becomes ceil(0.9999 x units per mm x length) units, so that an
// exact product is not raised to the next unit; a length of 0 or less is 0.
// The objects whose size is only their width and height in millimetres
// share this, and answer their layout from it.
#pragma once

#include <cstdint>

class qDocInfo;

struct qObjectExtent {
    std::int32_t layoutWidth = 0;
    std::int32_t layoutHeight = 0;
    std::int32_t screenWidth = 0;
    std::int32_t screenHeight = 0;

    // The sizes of width x height mm for the owner (all 0 without one).
    static qObjectExtent of(const qDocInfo* owner, double widthMm, double heightMm);
    // The five outputs of computeExtent: layout width and ascent, no
    // descent, the screen width, no screen descent (null outputs skipped).
    void answer(int* width, int* ascent, int* descent, int* screenWidthOut, int* screenDescent) const;
};
