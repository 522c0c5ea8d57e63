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
// Text as RTF text: the one escape of every writer of text (paragraphs,
// face names, table cells, variable texts, labels). A backslash or a brace
// gets a backslash before it and a control byte (below 32, and 127) goes as
// \'hh, so that no text read from a file or made by a program can end a
// group, start a control word or put a raw control byte into the file.
// Bytes from 0x80 are copied as they are: the document declares the ANSI
// code page, whose characters they are.
void text(std::ostream& out, std::string_view t);
// Bytes as pairs of hexadecimal digits, a line break before every 127th
// byte (the form of a picture's data).
void hexLines(std::ostream& out, const std::uint8_t* bytes, std::size_t count);

}  // namespace rtf
