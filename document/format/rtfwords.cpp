/*
 * Writes the pieces from which the RTF writers build their output: control words, numbers, escaped
 * text and hexadecimal data. Everything goes out through unformatted stream calls, so width, base
 * or locale settings of the stream have no effect. Callers pass control words through word, which
 * does not escape, and document text through text, which does.
 */
#include "document/format/rtfwords.h"

#include <charconv>
#include <cmath>

#include "core/runtime/saturate.h"

namespace rtf {

std::int32_t twips(double mm) {
    // Rounds to the nearest twip: 10 mm is 566.93 and gives 567, and -10 mm gives -567.
    return truncateSaturated<std::int32_t>(std::floor(mm * 56.69291338582678 + 0.5));
}

void word(std::ostream& out, std::string_view w) { out.write(w.data(), static_cast<std::streamsize>(w.size())); }

namespace {

constexpr char kHex[] = "0123456789abcdef";

bool needsEscape(unsigned char b) { return b == '\\' || b == '{' || b == '}' || b < 32 || b == 127; }

}  // namespace

void text(std::ostream& out, std::string_view t) {
    std::size_t at = 0;
    while (at < t.size()) {
        // The bytes that need no escape go out as one block.
        std::size_t run = at;
        while (run < t.size() && !needsEscape(static_cast<unsigned char>(t[run]))) ++run;
        if (run > at) out.write(t.data() + at, static_cast<std::streamsize>(run - at));
        if (run == t.size()) break;
        const auto b = static_cast<unsigned char>(t[run]);
        // Only bytes that need an escape get here, so a printable one is a backslash or a brace.
        // The text a{b followed by a tab becomes a\{b\'09.
        if (b >= 32 && b != 127) {
            const char escaped[2] = {'\\', t[run]};
            out.write(escaped, 2);
        } else {
            const char escaped[4] = {'\\', '\'', kHex[b >> 4], kHex[b & 15]};
            out.write(escaped, 4);
        }
        at = run + 1;
    }
}

void number(std::ostream& out, long long n) {
    // A 64-bit number takes at most 20 characters with its sign, so to_chars cannot run out of
    // room.
    char buffer[24];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, n);
    out.write(buffer, result.ptr - buffer);
}

void hexLines(std::ostream& out, const std::uint8_t* bytes, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        // True for byte 0 as well, so the data begins on a new line; a count of 0 writes nothing.
        if (i % 127 == 0) out.put('\n');
        const char pair[2] = {kHex[bytes[i] >> 4], kHex[bytes[i] & 15]};
        out.write(pair, 2);
    }
}

void word(std::ostream& out, std::string_view w, long long n) {
    word(out, w);
    number(out, n);
}

}  // namespace rtf
