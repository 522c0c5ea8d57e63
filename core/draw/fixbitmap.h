// Recolouring of bitmaps drawn in the standard grey button colours (button
// faces, tool-bar buttons, the ruler's markers) to the user's system colours
// for button faces, shadows and highlights.
#pragma once

#include <memory>

#include "kit/draw/bitmap.h"

// The bitmap resource whose top-left pixel is the light grey of the button
// face; the screen's reading of it is the reference colour of recolouring.
constexpr int kRulerMarkerBitmap = 9841;

// Recolours `bitmap` in place: light grey (as the reference reads it) takes
// the face colour, grey 128 the shadow colour, white the highlight colour;
// every other pixel stays. Nothing changes on a system with the standard
// colours, or for a null or empty bitmap.
class qFixBitmap {
public:
    explicit qFixBitmap(kit::Bitmap* bitmap);
};

// A new bitmap made from the program's bitmap resource, recoloured; null when
// the resource is unknown or the bitmap cannot be made. The caller owns it.
std::unique_ptr<kit::Bitmap> loadSysColorBitmap(int resourceId);

// The reference colour is read once per run and kept; tests that change the
// marker resource forget it with this.
void forgetFixBitmapReference();
