// The shared number formatter of cells and fields (cellformat.h). The
// automatic format widens its precision with the integer digits so that
// "digits" counts the places after the point from 1 to below 100000.
#include "objects/table/cellformat.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/text/numformat.h"

namespace cellformat {

namespace {

int autoPrecision(long double a, int d) {
    if (a < 1) return d;
    if (a < 10 || a >= 100000) return d + 1;
    if (a < 100) return d + 2;
    if (a < 1000) return d + 3;
    if (a < 10000) return d + 4;
    return d + 5;
}

bool holdsExponent(const qString& text) { return std::strchr(text.c_str(), 'E') != nullptr; }

void stars(qString& text, int n) {
    text.clear();
    for (int i = 0; i < n; ++i) text += '*';
}

// The parts both users share: which parts are written, the sign, the
// magnitude of a second part.
void formatParts(long double re, long double im, int format, int digits, int wholeWidth, NumberText& out) {
    out.real.clear();
    out.imag.clear();
    out.sign = 0;
    if (!(re == 0 && im != 0)) appendPart(out.real, re, format, digits, wholeWidth);
    if (im != 0) {
        long double v = im;
        if (re != 0) {
            out.sign = im > 0 ? '+' : '-';
            v = std::fabs(im);
        }
        appendPart(out.imag, v, format, digits, wholeWidth);
    }
}

}  // namespace

void appendPart(qString& out, long double v, int format, int digits, int wholeWidth) {
    const int d = std::min(digits, kMaxDigits);
    // %f writes "inf" and "nan" in small letters, %E and %G in capitals.
    numformat::StreamFormat f;
    f.flags = numformat::fmtUppercase;
    if (format == Decimal) {
        f.flags = numformat::fmtFixed;
        f.precision = d;
    } else if (format != Auto) {
        f.flags |= numformat::fmtScientific;
        f.precision = d;
    } else {
        const long double a = std::fabs(v);
        if (wholeWidth >= 0 && d == 0 && a >= 1 && std::ceil(std::log10(a)) < wholeWidth - 1) {
            f.flags = numformat::fmtFixed;
            f.precision = 0;
        } else {
            f.precision = autoPrecision(a, d);
        }
    }
    // A negative precision stands for the omitted one (6), as in C; a
    // computed precision that only became negative through a negative
    // digit count is the same case.
    numformat::appendReal(out, v, f);
}

void formatCell(long double re, long double im, int width, int margin, int format, int digits, NumberText& out) {
    out.real.clear();
    out.imag.clear();
    out.sign = 0;
    const int avail = width - margin;
    const int room = (re == 0 || im == 0) ? avail : avail / 2 - 2;
    if (room < 1) {
        out.real = '*';
        return;
    }
    formatParts(re, im, format, digits, -1, out);
    std::int64_t need = static_cast<std::int64_t>(out.real.length()) + (holdsExponent(out.real) ? 2 : 0);
    if (!out.imag.empty())
        need += static_cast<std::int64_t>(out.imag.length()) + 4 + (holdsExponent(out.imag) ? 2 : 0);
    if (avail < need) {
        stars(out.real, room);
        if (!out.imag.empty()) stars(out.imag, room);
    }
}

void formatValue(long double re, long double im, int width, int format, int digits, NumberText& out) {
    if (format == Auto && re == 0 && im == 0) {
        out.real = '0';
        out.imag.clear();
        out.sign = 0;
        return;
    }
    formatParts(re, im, format, digits, std::max(0, width), out);
}

}  // namespace cellformat
