// Small writers of RTF text shared by the document's RTF forms: control
// words with decimal numbers (always in the "C" form, whatever the stream's
// locale or flags), and millimetres as twips.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string_view>

namespace rtf {

// floor(mm x 1440 / 25.4 + 0.5), held within i32 (NaN gives 0).
std::int32_t twips(double mm);

void word(std::ostream& out, std::string_view w);
// The word and the number right after it ("\fs24").
void word(std::ostream& out, std::string_view w, long long n);
void number(std::ostream& out, long long n);
// Text of the document's own (a face name): a backslash or a brace gets a
// backslash before it, a byte below 32 goes as \'hh, so that no name read
// from a file can end a group or start a control word.
void text(std::ostream& out, std::string_view t);
// Bytes as pairs of hexadecimal digits, a line break before every 127th
// byte (the form of a picture's data).
void hexLines(std::ostream& out, const std::uint8_t* bytes, std::size_t count);

}  // namespace rtf
