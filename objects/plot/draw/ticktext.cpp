// Tick-number texts and minor-tick offsets; see ticktext.h. The printf
// forms are the numformat writer's, which follows the C library's
// conversions digit for digit but always in the "C" locale.
#include "objects/plot/draw/ticktext.h"

#include <algorithm>
#include <cmath>

#include "core/runtime/heap.h"
#include "core/runtime/saturate.h"
#include "core/text/numformat.h"

namespace ticktext {

namespace {

// Writes tick numbers as text and computes where minor ticks stand between two major ones.
// tickText is the general entry: it turns a logarithmic exponent into its power of ten, applies
// the factor, and either picks an automatic form or appends the value with the label's own
// precision. minorTickOffsets is independent of the texts and hands its caller an allocated array.
void append(qString& text, long double value, int precision, unsigned flags) {
    numformat::StreamFormat format;
    format.precision = precision;
    format.flags = flags;
    numformat::appendReal(text, value, format);
}

constexpr unsigned kGeneral = numformat::fmtUppercase;
constexpr unsigned kExponent = numformat::fmtUppercase | numformat::fmtScientific;
constexpr unsigned kFixed = numformat::fmtFixed;

}  // namespace

void formatTickNumber(qString& text, long double value, int digits) {
    const long double a = std::fabs(value);
    int p;
    // The precision counts significant digits, so it grows with the digits before the point. With
    // digits = 2, 123.456 gets 5 and reads 123.46, while 123456 gets 3 and reads 1.23E+05.
    if (a < 1) p = digits;
    else if (a < 10) p = digits + 1;
    else if (a >= 100000 || a != a) p = digits + 1;
    else if (a < 100) p = digits + 2;
    else if (a < 1000) p = digits + 3;
    else if (a < 10000) p = digits + 4;
    else p = digits + 5;
    text.clear();
    append(text, value, p, kGeneral);
}

void formatLogTickNumber(qString& text, long double value) {
    text.clear();
    // Both bounds are exclusive: 10000 is written out, 100000 becomes 1E+05.
    if (value > 0.00001L && value < 100000) append(text, value, 6, kGeneral);
    else append(text, value, 0, kExponent);
}

void tickText(qString& text, long double value, int kind, int digits, long double factor, bool logarithmic) {
    const int d = std::min(digits, 16);
    if (logarithmic) {
        // A NaN is taken as exponent 0, since clamp would pass it on. Cutting toward zero makes
        // 2.9 into 100 and -2.9 into 0.01.
        const long double exponent = value != value ? 0 : std::clamp(value, -307.0L, 309.0L);
        value = std::pow(10.0L, static_cast<long double>(truncateSaturated<int>(exponent)));
    }
    value *= factor;
    if (kind == 0) {
        if (logarithmic) formatLogTickNumber(text, value);
        else formatTickNumber(text, value, d);
        return;
    }
    text.clear();
    append(text, value, d, kind == 1 || value == 0 ? kFixed : kExponent);
}

void minorTickOffsets(int subdivisions, long double step, bool logarithmic, long double unitsPerAxisUnit,
                      int** offsets, int* count) {
    *offsets = nullptr;
    *count = 0;
    if (subdivisions < 2 || step == 0 || step != step) return;
    int n = subdivisions - 1;
    if (logarithmic) {
        // A step of 3 decades with 10 subdivisions is cut to 2 ticks, one on each decade between.
        // A step of 1.5 leaves none, which the test below catches.
        if (step > 1 && n >= step) n = truncateSaturated<int>(step - 1);
        else if (step <= 1 && n > 1) n = 8;
    }
    if (n <= 0) return;
    int* out = heap::allocArray<int>(static_cast<std::size_t>(n));
    if (!out) return;
    const long double s = unitsPerAxisUnit;
    if (logarithmic && step == 1) {
        // A single tick within a decade stands at 5, as log10(5) is about 0.699.
        if (n < 2) out[0] = truncateSaturated<int>(s * 0.699L);
        else
            for (int i = 0; i < n; ++i) out[i] = truncateSaturated<int>(s * std::log10(2.0L + i) + 0.5L);
    } else {
        const long double d = s * step / (n + 1);
        long double at = 0;
        // The unrounded distance is summed and each tick rounded by itself, so errors do not build
        // up: 50 units in 4 parts give 13, 25 and 38.
        for (int i = 0; i < n; ++i) {
            at += d;
            out[i] = truncateSaturated<int>(at + 0.5L);
        }
    }
    *offsets = out;
    *count = n;
}

}  // namespace ticktext
