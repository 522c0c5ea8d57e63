// Numbers with raised exponents; see number.h. Measuring and drawing share
// one layout routine, so a number always takes the width it was measured
// at.
#include "objects/label/number.h"

#include <cmath>
#include <cstring>

#include "kit/draw/display.h"
#include "objects/label/labelfont.h"

namespace label {

// Works in the caller's buffer, so the exponent pointer is valid only as long as that buffer is.
// "2E-05" ends as mantissa "2" and exponent "-5".
void splitExponent(char* text, char** exponent, int* mantissaLength, int* exponentLength) {
    const std::size_t length = std::strlen(text);
    // The exponent follows the last 'E', the mantissa stops at the first. An 'E' that is only the
    // first character does not count.
    const char* last = std::strrchr(text, 'E');
    *exponent = nullptr;
    *exponentLength = 0;
    if (!last || last == text) {
        *mantissaLength = static_cast<int>(length);
    } else {
        const std::size_t lastAt = static_cast<std::size_t>(last - text);
        const std::size_t firstAt = static_cast<std::size_t>(std::strchr(text, 'E') - text);
        for (std::size_t i = firstAt; i <= lastAt; ++i)
            if (text[i] == 'E') text[i] = '\0';
        *mantissaLength = static_cast<int>(firstAt);
        std::size_t at = lastAt + 1;
        const char sign = text[at];
        if (sign == '+' || sign == '-') ++at;
        std::size_t zeros = 0;
        while (text[at] == '0') ++at, ++zeros;
        // The loop has run onto the terminator, so one step back keeps a zero: "1E+00" gives the
        // exponent "0".
        if (text[at] == '\0' && zeros > 0) --at;  // an exponent of zeros keeps one
        char* start = text + at;
        // There is always room, because the sign itself lies before the first kept digit. In
        // "2E-05" the '-' replaces the 0 before the 5; without leading zeros it overwrites itself.
        if (sign == '-') *--start = '-';  // the byte before the first kept digit
        *exponent = start;
        *exponentLength = static_cast<int>(text + length - start);
    }
    // "1 x 10^n" is written "10^n"; a plain 1 stays a 1.
    if (!*exponent) return;
    // Comes after the split because only a number with an exponent may lose its 1: "1E+03" becomes
    // 10 to the 3, while "1" returned above.
    if (*mantissaLength == 1 && text[0] == '1') {
        *mantissaLength = 0;
    } else if (*mantissaLength == 2 && text[0] == '-' && text[1] == '1') {
        text[1] = '\0';
        *mantissaLength = 1;
    }
}

SplitNumber splitNumber(std::string_view text) {
    // Only the bytes up to a NUL take part, as in the text routines.
    std::string copy(text.substr(0, std::min(text.size(), text.find('\0'))));
    char* exponent = nullptr;
    int mantissaLength = 0, exponentLength = 0;
    splitExponent(copy.data(), &exponent, &mantissaLength, &exponentLength);
    SplitNumber split;
    split.mantissa.assign(copy.data(), static_cast<std::size_t>(mantissaLength));
    // The pointer refers to the local copy, so the characters are taken over before the copy goes.
    if (exponent) {
        split.hasExponent = true;
        split.exponent.assign(exponent, static_cast<std::size_t>(exponentLength));
    }
    return split;
}

namespace {

// On a window the raised digits never go below 7: size 10 gives 6 elsewhere but 7 there.
int exponentSize(int size, bool window) {
    int small = static_cast<int>(std::floor(size * 0.6 + 0.5));
    if (window && small < 7) small = 7;
    return small;
}

// Lays the number out on the measuring display and, when `display` is
// given, draws it there at (x, y) with the alignment applied.
int layNumber(qDocInfo& owner, kit::Display* display, const qObjectFontSpec& spec, int x, int y, int alignment,
              std::string_view text) {
    kit::Display* measure = measuringDisplay(owner);
    if (!measure) return 0;
    const SplitNumber n = splitNumber(text);
    measure->lock();

    qObjectFontSpec small = spec;
    // The kind of the measuring display decides, not that of the one drawn on, so measuring and
    // drawing choose the same exponent size.
    small.size = static_cast<std::int8_t>(exponentSize(spec.size, measure->kind() == kit::displaykind::window));
    qObjectFontSpec symbol = spec;
    symbol.font = kSymbolFontIndex;

    // Each piece gets its own short-lived font, gone before the next is measured. If it cannot be
    // made, the piece is measured in whatever font was selected before.
    auto extent = [&](const qObjectFontSpec& s, std::string_view t) {
        LabelFont font(owner, 0, measure);
        font.select(s);
        return extentOf(*measure, t);
    };
    const int wm = n.mantissa.empty() ? 0 : extent(spec, n.mantissa).cx;
    int w10 = 0, h10 = 0, we = 0, wx = 0, hx = 0;
    if (n.hasExponent) {
        const kit::Extent ten = extent(spec, "10");
        w10 = ten.cx;
        h10 = ten.cy;
        we = n.exponent.empty() ? 0 : extent(small, n.exponent).cx;
        if (n.showsTimes()) {
            const kit::Extent times = extent(symbol, std::string_view(&kTimesSign, 1));
            wx = times.cx;
            hx = times.cy;
        }
    }
    // Parts that are not shown stay 0. For "1.50E+03" with widths of 24 for the mantissa, 6 for
    // the sign, 12 for "10" and 5 for the "3", the number is 47 wide.
    const int width = wm + wx + w10 + we;

    if (display) {
        // The shift needs the complete width, so all measuring comes before any drawing. Centring
        // a width of 47 moves x left by 23.
        if (alignment == 1) x -= width;
        else if (alignment == 2) x -= width / 2;
        auto draw = [&](const qObjectFontSpec& s, int tx, int ty, std::string_view t) {
            if (t.empty()) return;
            LabelFont font(owner, 0, display);
            font.select(s);
            display->textOut(tx, ty, t.data(), static_cast<int>(t.size()));
        };
        draw(spec, x, y, n.mantissa);
        if (n.hasExponent) {
            // Lines up the bottoms of the two cells: with "10" 20 high and the sign 24 high, the
            // sign starts 4 above y.
            if (n.showsTimes()) draw(symbol, x + wm, y + h10 - hx, std::string_view(&kTimesSign, 1));
            draw(spec, x + wm + wx, y, "10");
            // The exponent starts above the line's top by 13% of the height of "10", 3 for a
            // height of 20, so the drawing reaches above y.
            const int rise = static_cast<int>(std::floor(h10 * 0.13 + 0.5));
            draw(small, x + wm + wx + w10, y - rise, n.exponent);
        }
    }
    measure->unlock();
    return width;
}

}  // namespace

int measureNumber(qDocInfo& owner, const qObjectFontSpec& spec, std::string_view text) {
    return layNumber(owner, nullptr, spec, 0, 0, 0, text);
}

int drawNumber(qDocInfo& owner, kit::Display& display, const qObjectFontSpec& spec, int x, int y, int alignment,
               std::string_view text) {
    return layNumber(owner, &display, spec, x, y, alignment, text);
}

void writeRtfNumber(std::ostream& out, std::string_view text, int fieldWidth) {
    const SplitNumber n = splitNumber(text);
    // The padding counts the original characters up to a NUL, not the shortened form: "1.50E+03"
    // in a field of 10 gets 2 blanks.
    const std::size_t whole = std::min(text.size(), text.find('\0'));
    // The comparison comes first because the unsigned subtraction would wrap round for a text
    // longer than its field.
    if (fieldWidth > 0 && static_cast<std::size_t>(fieldWidth) > whole)
        out << std::string(static_cast<std::size_t>(fieldWidth) - whole, ' ');
    out << n.mantissa;
    if (!n.hasExponent) return;
    // The braces confine the font change, and below the superscript, to their group, so no closing
    // words are needed.
    if (n.showsTimes()) out << "{\\f2 " << kTimesSign << '}';
    out << "10{\\super " << n.exponent << '}';
}

}  // namespace label
