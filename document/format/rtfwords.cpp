#include "document/format/rtfwords.h"

#include <charconv>
#include <cmath>

#include "core/runtime/saturate.h"

namespace rtf {

std::int32_t twips(double mm) {
    return truncateSaturated<std::int32_t>(std::floor(mm * 56.69291338582678 + 0.5));
}

void word(std::ostream& out, std::string_view w) { out.write(w.data(), static_cast<std::streamsize>(w.size())); }

void text(std::ostream& out, std::string_view t) {
    static constexpr char kHex[] = "0123456789abcdef";
    for (const char c : t) {
        const auto b = static_cast<unsigned char>(c);
        if (c == '\\' || c == '{' || c == '}') {
            out.put('\\');
            out.put(c);
        } else if (b < 32) {
            const char escaped[4] = {'\\', '\'', kHex[b >> 4], kHex[b & 15]};
            out.write(escaped, 4);
        } else {
            out.put(c);
        }
    }
}

void number(std::ostream& out, long long n) {
    char buffer[24];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, n);
    out.write(buffer, result.ptr - buffer);
}

void hexLines(std::ostream& out, const std::uint8_t* bytes, std::size_t count) {
    static constexpr char digits[] = "0123456789abcdef";
    for (std::size_t i = 0; i < count; ++i) {
        if (i % 127 == 0) out.put('\n');
        const char pair[2] = {digits[bytes[i] >> 4], digits[bytes[i] & 15]};
        out.write(pair, 2);
    }
}

void word(std::ostream& out, std::string_view w, long long n) {
    word(out, w);
    number(out, n);
}

}  // namespace rtf
