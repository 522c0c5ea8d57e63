#include "numformat.h"

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace numformat {

namespace detail {

void useDotDecimalPoint(qString& text, std::string_view localePoint) {
    if (localePoint.empty() || localePoint == ".") return;
    const std::size_t at = text.find(localePoint);
    if (at != qString::npos) text.replace(at, localePoint.size(), 1, '.');
}

}  // namespace detail

namespace {

// The number's text without padding, and the length of its leading sign.
struct NumberText {
    qString text;
    std::size_t signLength = 0;
};

NumberText numberText(long double value, const StreamFormat& format) {
    const bool upper = format.flags & fmtUppercase;
    const bool showPos = format.flags & fmtShowPos;
    NumberText n;

    // Infinities and NaNs are spelled here rather than by printf: printf
    // writes "-nan" for a NaN with its sign bit set (which 0/0 produces on
    // this processor), while the system writes every NaN as "nan".
    if (std::isnan(value) || std::isinf(value)) {
        if (std::isinf(value) && value < 0)
            n.text = '-';
        else if (showPos)
            n.text = '+';
        n.signLength = n.text.size();
        n.text += std::isnan(value) ? (upper ? "NAN" : "nan") : (upper ? "INF" : "inf");
        return n;
    }

    // Both or neither of the notation bits: general notation.
    const unsigned notation = format.flags & (fmtFixed | fmtScientific);
    char conversion = notation == fmtFixed ? 'f' : notation == fmtScientific ? 'e' : 'g';
    if (upper && conversion != 'f') conversion = conversion == 'e' ? 'E' : 'G';

    char pattern[12];
    char* p = pattern;
    *p++ = '%';
    if (showPos) *p++ = '+';
    if (format.flags & fmtShowPoint) *p++ = '#';
    std::memcpy(p, ".*L", 3);
    p += 3;
    *p++ = conversion;
    *p = '\0';

    const int precision = format.precision < 0 ? 6 : std::min(format.precision, maxPrecision);
    const int length = std::snprintf(nullptr, 0, pattern, precision, value);
    if (length <= 0) return n;  // not reached: a finite number always has digits
    n.text.resize(static_cast<std::size_t>(length) + 1);
    std::snprintf(n.text.data(), n.text.size(), pattern, precision, value);
    n.text.resize(static_cast<std::size_t>(length));

    // printf follows the locale of the environment (the platform sets it at
    // start-up); stored and printed numbers always use ".".
    detail::useDotDecimalPoint(n.text, std::localeconv()->decimal_point);

    if (n.text[0] == '-' || n.text[0] == '+') n.signLength = 1;
    return n;
}

void put(qString& out, std::string_view text) { out += text; }
void putFill(qString& out, char c, std::size_t count) { out.append(count, c); }
void put(BoundedText& out, std::string_view text) { out.write(text); }
void putFill(BoundedText& out, char c, std::size_t count) { out.writeFill(c, count); }

// Writes text padded to the width of format; sink is a qString or a
// BoundedText.
template <class Sink>
void emitPadded(Sink& sink, std::string_view text, std::size_t signLength,
                const StreamFormat& format) {
    const std::size_t width = static_cast<std::size_t>(std::clamp(format.width, 0, maxWidth));
    const std::size_t fillCount = width > text.size() ? width - text.size() : 0;
    if (fillCount == 0) {
        put(sink, text);
    } else if (format.flags & fmtLeft) {
        put(sink, text);
        putFill(sink, format.fill, fillCount);
    } else if (format.flags & fmtInternal) {
        put(sink, text.substr(0, signLength));
        putFill(sink, format.fill, fillCount);
        put(sink, text.substr(signLength));
    } else {
        putFill(sink, format.fill, fillCount);
        put(sink, text);
    }
}

}  // namespace

void appendReal(qString& out, long double value, const StreamFormat& format) {
    const NumberText n = numberText(value, format);
    emitPadded(out, n.text, n.signLength, format);
}

void appendPadded(qString& out, std::string_view text, const StreamFormat& format) {
    StreamFormat noInternal = format;
    noInternal.flags &= ~static_cast<unsigned>(fmtInternal);
    emitPadded(out, text, 0, noInternal);
}

BoundedText::BoundedText(char* buffer, std::size_t capacity)
    : buffer_(buffer), capacity_(capacity) {
    // Without room even for the terminator nothing can ever be written.
    if (capacity_ == 0)
        full_ = true;
    else
        buffer_[0] = '\0';
}

bool BoundedText::write(std::string_view text) {
    if (full_) return false;
    const std::size_t room = capacity_ - 1 - length_;
    const std::size_t n = std::min(room, text.size());
    std::memcpy(buffer_ + length_, text.data(), n);
    length_ += n;
    buffer_[length_] = '\0';
    if (n < text.size()) full_ = true;
    return !full_;
}

bool BoundedText::writeFill(char c, std::size_t count) {
    if (full_) return false;
    const std::size_t room = capacity_ - 1 - length_;
    const std::size_t n = std::min(room, count);
    std::memset(buffer_ + length_, c, n);
    length_ += n;
    buffer_[length_] = '\0';
    if (n < count) full_ = true;
    return !full_;
}

bool BoundedText::writeReal(long double value, const StreamFormat& format) {
    if (full_) return false;
    const NumberText n = numberText(value, format);
    emitPadded(*this, n.text, n.signLength, format);
    return !full_;
}

void BoundedText::clear() {
    if (capacity_ == 0) return;
    length_ = 0;
    full_ = false;
    buffer_[0] = '\0';
}

}  // namespace numformat
