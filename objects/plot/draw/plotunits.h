// Lengths of plots in device units: stored millimetres made whole pixels,
// the halves of a line's width that lie before and after its position, and
// the colours of the owner's colour table. A stored length comes from a
// file and may be damaged (1e30 mm, NaN): every conversion saturates and is
// held at the object's larger side, so no later sum overflows.
#pragma once

#include "document/info/docinfo.h"
#include <cstdint>
#include <memory>

#include "kit/draw/display_types.h"

namespace kit {
class Display;
class Bitmap;
class Font;
}  // namespace kit

namespace plotunits {

// ceil(0.9999 x units x mm) in whole units, 0 for mm <= 0, at most `cap`.
int ceilPx(double mm, double unitsPerMm, int cap);
// Device units of an object's length: an exact product is not raised to
// the next unit; 0 for mm <= 0 (and NaN).
std::int32_t devicePixels(double unitsPerMm, double mm);
// Whether a display is a window (objects keep their drawing for it).
bool isScreen(const kit::Display* display);

// A bitmap for an object's kept drawing, null when none can be had; one
// larger than 16 M pixels counts as one that cannot (a damaged size would
// otherwise take all the memory there is).
kit::Bitmap* newCacheBitmap(int width, int height);

// The font notices in a plot are written in ("Helv", 8 points at the
// display's resolution); null when it cannot be made.
std::unique_ptr<kit::Font> noticeFont(const kit::Display& display);

// A line width: ceilPx, but at least 1 (also for mm <= 0).
int snap(double mm, double unitsPerMm, int cap);
// The part of a width w before its position, and after it.
inline int h(int w) { return w / 2; }
inline int c(int w) { return w - 1 - w / 2; }

// The kit colour of a colour-table index of the owner (a negative index as
// 0; out of range, or no table, the default entry).
kit::Color colourOf(const qDocInfo* owner, int index);
// Whether two table entries have the same red, green and blue.
bool sameRgb(const qDocInfo* owner, int a, int b);

}  // namespace plotunits
