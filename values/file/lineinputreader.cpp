#include "lineinputreader.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstddef>

#include "core/text/controlbytes.h"

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool isSign(char c) { return c == '+' || c == '-'; }
// What a byte of a line is to a program: white space (a blank, or a TAB,
// which it reads as one), and whether it reads as another character
// (core/text/controlbytes.h). No byte it reads as another is a digit,
// letter, sign or point, nor white space but the TAB, so the scans test the
// line's own bytes; only a text handed to the program may need mapping.
enum : std::uint8_t { whiteByte = 1, mappedByte = 2 };

constexpr std::array<std::uint8_t, 256> byteKinds = [] {
    std::array<std::uint8_t, 256> kinds{};
    for (int b = 0; b < 256; ++b) {
        const char byte = static_cast<char>(b);
        const char read = readAsChar(byte);
        kinds[b] = static_cast<std::uint8_t>((read == ' ' ? whiteByte : 0) | (read != byte ? mappedByte : 0));
    }
    return kinds;
}();

std::uint8_t kindOf(char c) { return byteKinds[static_cast<unsigned char>(c)]; }
bool isBlank(char c) { return (kindOf(c) & whiteByte) != 0; }

// part as a program reads it, for a part that holds a byte the program
// reads as another: mapped in the pass that copies.
void copyMapped(qString* out, std::string_view part) {
    out->resize(part.size());
    char* to = out->data();
    for (const char c : part) *to++ = readAsChar(c);
}

bool startsDigit(std::string_view s, std::size_t i) { return isDigit(s[i]); }

// A sign followed by ".5" starts a number too: otherwise the scan would stop
// at the point and "-.5" would be read as 0.5.
bool startsNumber(std::string_view s, std::size_t i) {
    char c = s[i];
    if (isDigit(c)) return true;
    if ((isSign(c) || c == '.') && i + 1 < s.size() && isDigit(s[i + 1])) return true;
    return isSign(c) && i + 2 < s.size() && s[i + 1] == '.' && isDigit(s[i + 2]);
}

// The decimal order of a token whose value is out of the double range, to
// tell an overflow (huge) from an underflow (tiny).
long orderOfMagnitude(std::string_view t) {
    std::size_t i = 0;
    if (i < t.size() && isSign(t[i])) ++i;
    long integerDigits = 0, leadingFractionZeros = 0;
    bool significant = false, point = false;
    for (; i < t.size() && (isDigit(t[i]) || t[i] == '.'); ++i) {
        if (t[i] == '.') { point = true; continue; }
        if (t[i] != '0') significant = true;
        if (!point) { if (significant) ++integerDigits; }
        else if (!significant && integerDigits == 0) ++leadingFractionZeros;
    }
    long exponent = 0;
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        ++i;
        bool negative = i < t.size() && t[i] == '-';
        if (i < t.size() && isSign(t[i])) ++i;
        for (; i < t.size() && isDigit(t[i]); ++i) exponent = std::min(exponent * 10 + (t[i] - '0'), 100000L);
        if (negative) exponent = -exponent;
    }
    return exponent + (integerDigits > 0 ? integerDigits : -leadingFractionZeros);
}

// The C runtime's text-to-double conversion of a number token, independent
// of the process locale: what does not convert gives 0.0, an overflow the
// signed infinity, an underflow a signed zero.
double convertNumber(std::string_view token) {
    std::string_view t = token;
    if (!t.empty() && t.front() == '+') t.remove_prefix(1);
    double value = 0.0;
    auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), value, std::chars_format::general);
    (void)end;
    if (ec == std::errc::invalid_argument) return 0.0;
    if (ec == std::errc::result_out_of_range) {
        bool negative = !t.empty() && t.front() == '-';
        double magnitude = orderOfMagnitude(t) > 0 ? HUGE_VAL : 0.0;
        return negative ? -magnitude : magnitude;
    }
    return value;
}

}  // namespace

void qLineInputReader::rewind() {
    line_ = 0;
    column_ = 0;
    endOfInput_ = false;
}

std::string_view qLineInputReader::currentLine() const {
    if (pastLastLine()) return {};
    return lineText(line_);
}

void qLineInputReader::nextInputLine() {
    if (line_ < lineCount()) ++line_;
    column_ = 0;
}

template <class StartsToken>
int qLineInputReader::skipTo(StartsToken startsToken) {
    for (;;) {
        if (pastLastLine()) {
            endOfInput_ = true;
            return 0;
        }
        std::string_view s = currentLine();
        if (column_ >= s.size()) {
            nextInputLine();
            continue;
        }
        if (startsToken(s, column_)) return 1;
        if (isLetter(s[column_])) {
            // A word is skipped whole, so "x2" does not yield 2, and with it
            // the character that ends it on its line: "x-5" yields 5.
            ++column_;
            while (column_ < s.size() && (isLetter(s[column_]) || isDigit(s[column_]))) ++column_;
            if (column_ < s.size()) ++column_;
        } else {
            ++column_;
        }
    }
}

int qLineInputReader::skipToNumber() { return skipTo(startsNumber); }

int qLineInputReader::skipToDigit() { return skipTo(startsDigit); }

void qLineInputReader::readNumber(double* out) {
    std::string_view s = currentLine();
    std::size_t start = std::min<std::size_t>(column_, s.size());
    std::size_t i = start;
    bool point = false, exponent = false;
    if (i < s.size() && isSign(s[i])) ++i;
    while (i < s.size()) {
        char c = s[i];
        if (isDigit(c)) {
            ++i;
        } else if (c == '.' && !point && !exponent) {
            point = true;
            ++i;
        } else if ((c == 'e' || c == 'E') && !exponent) {
            exponent = true;
            ++i;
            if (i < s.size() && isSign(s[i])) ++i;
        } else {
            break;
        }
    }
    endOfInput_ = i == start;
    if (i == start) {
        *out = 0.0;
        return;
    }
    *out = convertNumber(s.substr(start, i - start));
    column_ = static_cast<std::uint32_t>(i);
}

void qLineInputReader::readChar(char* out) {
    std::string_view s = currentLine();
    if (column_ >= s.size()) {
        *out = '0';
        endOfInput_ = true;
        return;
    }
    *out = readAsChar(s[column_++]);
}

void qLineInputReader::skipInputBlanks(int crossLines) {
    while (!pastLastLine()) {
        std::string_view s = currentLine();
        while (column_ < s.size() && isBlank(s[column_])) ++column_;
        if (column_ < s.size() || crossLines == 0) return;
        nextInputLine();
    }
}

void qLineInputReader::readWord(qString* out) {
    std::string_view s = currentLine();
    std::size_t start = std::min<std::size_t>(column_, s.size());
    std::size_t end = start;
    // The scan for the word's end tells too whether it holds a byte to map:
    // it stops at any byte that is not plain.
    bool mapped = false;
    for (;;) {
        while (end < s.size() && kindOf(s[end]) == 0) ++end;
        if (end == s.size() || isBlank(s[end])) break;
        mapped = true;
        ++end;
    }
    const std::string_view word = s.substr(start, end - start);
    if (mapped)
        copyMapped(out, word);
    else
        out->assign(word);
    endOfInput_ = end == start;
    column_ = static_cast<std::uint32_t>(std::max<std::size_t>(end, column_));
}

void qLineInputReader::readRestOfLine(qString* out) {
    if (pastLastLine()) {
        out->clear();
        endOfInput_ = true;
        return;
    }
    std::string_view s = currentLine();
    std::string_view rest = s.substr(std::min<std::size_t>(column_, s.size()));
    if (std::any_of(rest.begin(), rest.end(), [](char c) { return (kindOf(c) & mappedByte) != 0; }))
        copyMapped(out, rest);
    else
        out->assign(rest);
    endOfInput_ = out->empty() && !s.empty();
    nextInputLine();
}

void qLineInputReader::seekInput(std::int32_t line, std::int32_t column) {
    const std::uint32_t count = lineCount();
    const std::uint32_t wanted = line < 0 ? 0 : static_cast<std::uint32_t>(line);
    if (wanted >= count) {
        line_ = count;
        column_ = 0;
        return;
    }
    line_ = wanted;
    column_ = column < 0 ? 0 : static_cast<std::uint32_t>(column);
    if (column_ > lineText(line_).size()) nextInputLine();
}

bool qLineInputReader::atLastLineEnd() const {
    const std::uint32_t count = lineCount();
    if (line_ >= count) return true;
    if (line_ + 1 != count) return false;
    // The line's length taken before the column is read: the column then
    // need not be kept across the call.
    const std::size_t length = lineText(line_).size();
    return column_ >= length;
}
