// Lengths of plots in device units: stored millimetres made whole pixels,
// the halves of a line's width that lie before and after its position, and
// the colours of the owner's colour table. A stored length comes from a
// file and may be damaged (1e30 mm, NaN): every conversion saturates and is
// held at the object's larger side, so no later sum overflows.
#pragma once

#include "document/info/docinfo.h"
#include "kit/display_types.h"

namespace plotunits {

// ceil(0.9999 x units x mm) in whole units, 0 for mm <= 0, at most `cap`.
int ceilPx(double mm, double unitsPerMm, int cap);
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
