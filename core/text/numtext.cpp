#include "numtext.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <system_error>

static_assert(sizeof(int) == 4, "integer text assumes a 32-bit int");

namespace {

qString integerText(std::int32_t value, int radix) {
    if (radix < 2 || radix > 36) return {};
    static constexpr char digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    const bool negative = radix == 10 && value < 0;
    // Unsigned arithmetic gives both the magnitude of INT32_MIN and the
    // two's-complement pattern of the other radixes without overflow.
    std::uint32_t rest = static_cast<std::uint32_t>(value);
    if (negative) rest = 0u - rest;
    char buffer[33];  // 32 binary digits and a sign at most
    char* p = buffer + sizeof buffer;
    do {
        *--p = digits[rest % static_cast<std::uint32_t>(radix)];
        rest /= static_cast<std::uint32_t>(radix);
    } while (rest != 0);
    if (negative) *--p = '-';
    return qString(p, buffer + sizeof buffer);
}

int cappedPrecision(int precision) { return std::min(precision, maxNumberTextPrecision); }

template <class Real>
qString formatReal(Real value, std::chars_format format, int precision) {
    // Grows until the text fits; the capped precision bounds the length
    // (about 16500 digits plus the 4933 integer digits of the largest long
    // double), so the loop ends.
    qString text(64, '\0');
    for (;;) {
        auto result = std::to_chars(text.data(), text.data() + text.size(), value, format, precision);
        if (result.ec == std::errc()) {
            text.resize(static_cast<std::size_t>(result.ptr - text.data()));
            return text;
        }
        text.resize(text.size() * 2);
    }
}

// "%g" and "%0.*g": a precision of 0 asks for the plain "%g" form.
template <class Real>
qString generalText(Real value, int precision) {
    if (precision <= 0) precision = 6;
    return formatReal(value, std::chars_format::general, cappedPrecision(precision));
}

// "%*.*f": a negative width left-justifies, a negative precision means six.
template <class Real>
qString fixedText(Real value, int width, int precision) {
    if (precision < 0) precision = 6;
    qString text = formatReal(value, std::chars_format::fixed, cappedPrecision(precision));
    const bool leftJustify = width < 0;
    // Widths are compared as 64-bit so that INT_MIN negates safely.
    const std::int64_t wanted = std::min<std::int64_t>(leftJustify ? -std::int64_t{width} : width,
                                                      maxNumberTextPrecision);
    const std::int64_t length = static_cast<std::int64_t>(text.size());
    if (wanted > length) {
        const std::size_t pad = static_cast<std::size_t>(wanted - length);
        if (leftJustify)
            text.append(pad, ' ');
        else
            text.insert(0, pad, ' ');
    }
    return text;
}

// The limits live from program start, not only from initNumberLimits on: a
// zero upper limit would clamp every positive number to 0.
constexpr long double upperLimitValue = 1e309L;
long double upperLimit = upperLimitValue;
long double lowerLimit = 0.0L - upperLimitValue;

bool isDigit(char c) { return c >= '0' && c <= '9'; }
// White space as the "C" locale classifies it, whatever the current locale.
bool isSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Reads the longest decimal number at the start of `text` as the runtime's
// string-to-long-double conversion does, restricted to the plain decimal
// grammar. Returns 0 when the text does not begin with a number; an overflow
// gives a signed infinity and an underflow a signed zero, as the runtime does.
long double readDecimal(const char* text) {
    const char* p = text;
    while (isSpace(*p)) ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') negative = *p++ == '-';

    const char* start = p;
    // The decimal scale of the first non-zero digit, to tell an overflow from
    // an underflow when the conversion reports the value out of range.
    long scale = 0;
    bool seenNonZero = false;
    int digitCount = 0;
    for (; isDigit(*p); ++p, ++digitCount) {
        if (seenNonZero)
            ++scale;
        else if (*p != '0')
            seenNonZero = true;
    }
    if (*p == '.') {
        ++p;
        for (; isDigit(*p); ++p, ++digitCount) {
            if (!seenNonZero) {
                --scale;
                if (*p != '0') seenNonZero = true;
            }
        }
    }
    if (digitCount == 0) return 0.0L;

    if (*p == 'e' || *p == 'E') {
        const char* q = p + 1;
        bool negativeExponent = false;
        if (*q == '+' || *q == '-') negativeExponent = *q++ == '-';
        if (isDigit(*q)) {
            long exponent = 0;
            for (; isDigit(*q); ++q)
                if (exponent < 1000000) exponent = exponent * 10 + (*q - '0');
            scale += negativeExponent ? -exponent : exponent;
            p = q;
        }
    }

    long double magnitude = 0.0L;
    auto result = std::from_chars(start, p, magnitude, std::chars_format::general);
    if (result.ec == std::errc::result_out_of_range)
        magnitude = scale >= 0 ? std::numeric_limits<long double>::infinity() : 0.0L;
    return negative ? -magnitude : magnitude;
}

}  // namespace

qString intToString(int value, int radix) { return integerText(value, radix); }

qString longToString(std::int32_t value, int radix) { return integerText(value, radix); }

qString doubleToString(double value, int precision) { return generalText(value, precision); }

qString doubleToFixedString(double value, int width, int precision) {
    return fixedText(value, width, precision);
}

qString longDoubleToString(long double value, int precision) { return generalText(value, precision); }

qString longDoubleToFixedString(long double value, int width, int precision) {
    return fixedText(value, width, precision);
}

void initNumberLimits() {
    upperLimit = upperLimitValue;
    lowerLimit = 0.0L - upperLimit;
}

long double upperNumberLimit() { return upperLimit; }
long double lowerNumberLimit() { return lowerLimit; }

void parseClampedNumber(const char* text, qString& outText, long double* outValue) {
    if (!text) text = "";
    long double value = readDecimal(text);
    if (value > upperLimit) {
        value = upperLimit;
        outText = longDoubleToString(value, 0);
    } else if (value < lowerLimit) {
        value = lowerLimit;
        outText = longDoubleToString(value, 0);
    } else {
        outText = text;
    }
    if (outValue) *outValue = value;
}
