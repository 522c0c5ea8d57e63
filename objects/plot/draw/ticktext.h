// The texts of tick numbers and the places of minor ticks. The layout
// measures tick numbers by the same formatting routines that the axes draw
// them with, so both always see the same text for the same value. Texts
// grow with the value (the fixed-point form of 1e300 has 301 digits) and
// are written in the "C" locale whatever the environment.
#pragma once

#include "core/text/qstring.h"

namespace ticktext {

// The automatic tick number: "%.*LG" with a precision that keeps `digits`
// decimals below 100000 (digits, +1 below 10, ... +5 below 100000) and
// turns into the exponent form from 100000 on (digits + 1; also a NaN).
// A negative precision acts as an omitted one.
void formatTickNumber(qString& text, long double value, int digits);
// The automatic number of a logarithmic axis (a power of ten): "%LG" when
// 0.00001 < value < 100000, else "%.0LE".
void formatLogTickNumber(qString& text, long double value);

// The text a tick value is drawn with, by the label's kind (0 automatic,
// 1 fixed-point "%.*Lf", any other "%.*LE" except that 0 is written fixed)
// and digits (above 16 counted as 16). On a logarithmic axis the value is
// an exponent: it is held to -307..309, cut toward zero and made a power of
// ten first. The factor multiplies the value before it is written.
void tickText(qString& text, long double value, int kind, int digits, long double factor, bool logarithmic);

// The offsets of the minor ticks between two major ticks, in device units
// from the major tick toward growing values: `subdivisions` intervals of a
// step, on a logarithmic axis one per decade for steps above one decade or
// the places of 2 .. 9 within a decade of one. `unitsPerStep` is device
// units per axis unit. The array comes from the system's heap (the caller
// frees it with heap::free); null and 0 when there are none or no memory.
void minorTickOffsets(int subdivisions, long double step, bool logarithmic, long double unitsPerAxisUnit,
                      int** offsets, int* count);

}  // namespace ticktext
