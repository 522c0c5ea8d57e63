// The bytes of a plain text that are not characters: the control bytes 0-31
// and DEL (127). The input file keeps them as the file holds them, so a file
// opened and saved comes back byte for byte; what the user sees of them and
// what a running program reads of them is one rule, kept here so the editor,
// its printing and the program's reader agree:
// - TAB shows as the gap to the next tab stop, and a program reads it as one
//   blank (as the loader of the input file gave it before tabs were kept, so
//   a program that splits its lines on blanks reads what it always read);
// - every other control byte shows as '~' and reads as '~', the character
//   the loader put in its place before.
#pragma once

constexpr bool isControlByte(unsigned char b) { return b < 32 || b == 127; }

// The character a running program reads in place of the byte.
constexpr char readAsChar(char c) {
    const auto b = static_cast<unsigned char>(c);
    if (b == '\t') return ' ';
    return isControlByte(b) ? '~' : c;
}

// The character shown and printed for a byte that is not a TAB (a TAB shows
// as a gap of blanks, as wide as its tab stop makes it).
inline char shownChar(char c) { return isControlByte(static_cast<unsigned char>(c)) ? '~' : c; }
