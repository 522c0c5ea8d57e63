#include "scanners.h"

#include <cfloat>
#include <charconv>
#include <cmath>
#include <istream>
#include <string>

namespace {

constexpr int kEnd = std::char_traits<char>::eof();

bool isLetter(int c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool isDigit(int c) { return c >= '0' && c <= '9'; }

// Running off the end of the text is what a stream's own reading reports as
// end of file; callers of the data-file reads test for it.
int atEnd(std::istream& in) {
    in.setstate(std::ios_base::eofbit);
    return 0;
}

// Gives characters back to the stream, the last taken first. A string
// buffer always can; a file buffer may hold only one character of put-back
// room at the edge of its buffer, so a failed put-back falls back to moving
// the position, which counts bytes and is exact over signs and points.
bool giveBack(std::streambuf* sb, const char* taken, int count) {
    for (int i = count - 1; i >= 0; --i) {
        if (sb->sputbackc(taken[i]) != kEnd) continue;
        const auto moved = sb->pubseekoff(-(i + 1), std::ios_base::cur, std::ios_base::in);
        return moved != std::streampos(std::streamoff(-1));
    }
    return true;
}

template <bool withSigns>
int skipTo(std::istream& in) {
    std::streambuf* sb = in.rdbuf();
    if (sb == nullptr) return 0;
    for (;;) {
        int c = sb->sgetc();
        if (c == kEnd) return atEnd(in);
        if (isLetter(c)) {
            // The word goes whole, together with the character that ends it.
            do c = sb->snextc();
            while (c != kEnd && (isLetter(c) || isDigit(c)));
            if (c == kEnd) return atEnd(in);
            sb->sbumpc();
            continue;
        }
        if (isDigit(c)) return 1;
        if (withSigns && (c == '+' || c == '-' || c == '.')) {
            const char lead = static_cast<char>(c);
            const int next = sb->snextc();
            if (isDigit(next)) {
                giveBack(sb, &lead, 1);  // should it fail, the digit still follows
                return 1;
            }
            if (next == kEnd) return atEnd(in);
            if (lead != '.' && next == '.') {
                // "-.5": a sign, a point and a digit make a number as well.
                const int after = sb->snextc();
                if (isDigit(after)) {
                    const char taken[2] = {lead, '.'};
                    giveBack(sb, taken, 2);
                    return 1;
                }
                continue;  // the point went with the sign, as any follower does
            }
            sb->sbumpc();  // the character after the sign or point goes too
            continue;
        }
        sb->sbumpc();
    }
}

// The decimal order of magnitude of a token that no floating type can hold:
// positive for too large, otherwise too small.
long decimalOrder(const std::string& token) {
    long order = 0;
    bool seenPoint = false, seenNonZero = false;
    std::size_t i = (token[0] == '-' || token[0] == '+') ? 1 : 0;
    for (; i < token.size() && token[i] != 'e' && token[i] != 'E'; ++i) {
        const char ch = token[i];
        if (ch == '.') {
            seenPoint = true;
        } else if (!seenNonZero && ch == '0') {
            if (seenPoint) --order;
        } else {
            seenNonZero = true;
            if (!seenPoint) ++order;
        }
    }
    if (i < token.size()) {
        long exponent = 0;
        const char* first = token.data() + i + 1;
        const bool negative = *first == '-';
        if (*first == '+' || *first == '-') ++first;
        for (; first < token.data() + token.size(); ++first) {
            if (exponent < 1000000000L) exponent = exponent * 10 + (*first - '0');
        }
        order += negative ? -exponent : exponent;
    }
    return order;
}

double convert(const std::string& token) {
    // from_chars reads no leading "+" and no locale.
    const char* first = token.data() + (token[0] == '+' ? 1 : 0);
    const char* last = token.data() + token.size();
    const bool negative = token[0] == '-';
    double d = 0.0;
    const auto r = std::from_chars(first, last, d);
    if (r.ec == std::errc()) return d;
    // Out of the double's range: the extended type tells overflow from
    // underflow for all but absurd exponents and rounds a subnormal.
    long double ld = 0.0L;
    const auto wide = std::from_chars(first, last, ld);
    if (wide.ec != std::errc()) {
        if (decimalOrder(token) > 0) return negative ? -DBL_MAX : DBL_MAX;
        return negative ? -0.0 : 0.0;
    }
    d = static_cast<double>(ld);
    if (std::isinf(d)) return negative ? -DBL_MAX : DBL_MAX;
    return d;
}

}  // namespace

int skipToNextNumber(std::istream& in) { return skipTo<true>(in); }

int skipToNextDigit(std::istream& in) { return skipTo<false>(in); }

int readNumber(std::istream& in, double* out) {
    std::streambuf* sb = in.rdbuf();
    if (sb == nullptr) return 0;
    std::string token;
    bool mantissaDigits = false, point = false, exponent = false;
    int c = sb->sgetc();
    if (c == '+' || c == '-') {
        token += static_cast<char>(c);
        c = sb->snextc();
    }
    for (;;) {
        if (isDigit(c)) {
            if (!exponent) mantissaDigits = true;
        } else if (c == '.' && !point && !exponent) {
            point = true;
        } else if ((c == 'e' || c == 'E') && !exponent && mantissaDigits) {
            exponent = true;
        } else if ((c == '+' || c == '-') && exponent && (token.back() == 'e' || token.back() == 'E')) {
            // the exponent's sign
        } else {
            break;
        }
        token += static_cast<char>(c);
        c = sb->snextc();
    }
    if (c == kEnd) in.setstate(std::ios_base::eofbit);
    if (!mantissaDigits) return 0;
    *out = convert(token);
    return 1;
}
